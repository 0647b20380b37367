/*
 * Tests an unbounded queue whose stored values are Counted objects, so the live tally shows when
 * nodes are freed. The tests cover an empty consume, order, the freeing of consumed nodes on the
 * next produce, the freeing of leftovers by the destructor, and order under one producer and one
 * consumer thread. Each test compares the tally with its value from before the queue's scope.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/LockFreeQueue.h"

namespace
{
// Counts live instances so the test sees every node freed.
struct Counted
{
    // Atomic because the stress test creates and destroys instances on two threads at once.
    static std::atomic<int> live;
    int value = 0;
    Counted() { ++live; }
    explicit Counted (int v) : value (v) { ++live; }
    // Copies count as instances too, so any copy held inside a node is in the tally.
    Counted (const Counted& other) : value (other.value) { ++live; }
    Counted& operator= (const Counted&) = default;
    ~Counted() { --live; }
};
std::atomic<int> Counted::live { 0 };
} // namespace

TEST (LockFreeQueue, EmptyQueueYieldsNothing)
{
    LockFreeQueue<int> queue;
    int value = -1;
    EXPECT_FALSE (queue.consume (value));
    // A failed consume leaves the output variable untouched.
    EXPECT_EQ (value, -1);
}

TEST (LockFreeQueue, KeepsOrderAndTrimsConsumedNodes)
{
    const int before = Counted::live.load();
    {
        LockFreeQueue<Counted> queue;
        for (int i = 0; i < 5; ++i)
            queue.produce (Counted (i));

        Counted out;
        for (int i = 0; i < 5; ++i)
        {
            ASSERT_TRUE (queue.consume (out));
            EXPECT_EQ (out.value, i);
        }
        EXPECT_FALSE (queue.consume (out));

        // The next produce frees the consumed nodes before the divider: the last node taken
        // (the divider) and the new one remain, plus `out`.
        queue.produce (Counted (99));
        // The temporary Counted (99) was already destroyed at the end of its full expression, so
        // only objects held by the queue and `out` remain.
        EXPECT_EQ (Counted::live.load() - before, 3);
    }
    // Leaving the scope destroys the queue, which frees its remaining nodes, and destroys `out`,
    // so the tally returns to where it started.
    EXPECT_EQ (Counted::live.load(), before);
}

TEST (LockFreeQueue, DestructorFreesUnconsumedNodes)
{
    const int before = Counted::live.load();
    {
        LockFreeQueue<Counted> queue;
        for (int i = 0; i < 100; ++i)
            queue.produce (Counted (i));
    }
    // The destructor alone must free all 100 unconsumed values.
    EXPECT_EQ (Counted::live.load(), before);
}

TEST (LockFreeQueue, TwoThreadStressKeepsOrderAndLosesNothing)
{
    constexpr int count = 200000;
    const int before = Counted::live.load();
    {
        LockFreeQueue<Counted> queue;
        std::atomic<bool> orderBroken { false };

        // The consumer expects 0 to count - 1 in sequence and yields whenever the queue is
        // momentarily empty. It stops only after count values, so the join below waits for every
        // item.
        std::thread consumer ([&] {
            Counted out;
            int expected = 0;
            while (expected < count)
            {
                if (! queue.consume (out))
                {
                    std::this_thread::yield();
                    continue;
                }
                if (out.value != expected)
                    orderBroken = true;
                ++expected;
            }
        });

        for (int i = 0; i < count; ++i)
            queue.produce (Counted (i));

        consumer.join();
        EXPECT_FALSE (orderBroken.load());

        Counted out;
        // Once the consumer has taken everything, nothing must be left over.
        EXPECT_FALSE (queue.consume (out));
    }
    EXPECT_EQ (Counted::live.load(), before);
}
