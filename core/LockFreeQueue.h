// Single-producer single-consumer linked queue between the audio thread and the message thread.
//
// The list always runs from `first` to `last`. `divider` marks the last node the consumer has
// taken: the node after it is the next to hand out, and the queue is empty exactly when
// `divider == last`. The producer is the only one that writes `first`, `last` and the `next`
// link of the newest node; the consumer only writes `divider`. A new node becomes visible to
// the consumer through the store to `last`, after its value and link are written; the consumer
// copies a value out before it moves `divider` past it, so when the producer trims the nodes
// before `divider` nobody can still be reading them.
//
// Every produce allocates one node and frees the nodes consumed since the last produce. There
// is no capacity limit. A queue always keeps at least one node.
#pragma once

#include <atomic>

template <typename T>
class LockFreeQueue
{
public:
    LockFreeQueue()
    {
        first = new Node (T());
        divider.store (first);
        last.store (first);
    }

    ~LockFreeQueue()
    {
        while (first != nullptr)
        {
            Node* node = first;
            first = node->next;
            delete node;
        }
    }

    LockFreeQueue (const LockFreeQueue&) = delete;
    LockFreeQueue& operator= (const LockFreeQueue&) = delete;

    // Producer side only.
    void produce (const T& value)
    {
        Node* node = new Node (value);
        last.load()->next = node;
        last.store (node);

        while (first != divider.load())
        {
            Node* consumed = first;
            first = first->next;
            delete consumed;
        }
    }

    // Consumer side only. Returns false when nothing is waiting.
    bool consume (T& result)
    {
        Node* taken = divider.load();
        if (taken != last.load())
        {
            Node* next = taken->next;
            result = next->value;
            divider.store (next);
            return true;
        }
        return false;
    }

private:
    struct Node
    {
        explicit Node (const T& v) : value (v) {}
        T value;
        Node* next = nullptr;
    };

    Node* first = nullptr;           // oldest node still allocated; producer only
    std::atomic<Node*> divider { nullptr }; // last node the consumer has taken
    std::atomic<Node*> last { nullptr };    // newest node
};
