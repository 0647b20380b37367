/*
 * Tests a bounded queue. A requested capacity of 3 reports 4. Pushes are refused rather than
 * growing once the queue is full, values leave in push order over repeated fill-and-drain laps,
 * and two concurrent producers feeding one consumer lose nothing and keep each producer's order.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/FixedQueue.h"

TEST (FixedQueue, KeepsOrderRefusesWhenFullAndReusesItsSlots)
{
    FixedQueue<int> queue (3); // rounded up to 4
    EXPECT_EQ (queue.capacity(), 4u);
    int value = -1;
    EXPECT_FALSE (queue.pop (value));

    // Three laps carry the read and write positions past the end of the storage, so later laps
    // prove that slots are reused. Values are 10 * lap + i, so lap 2 pushes 20 to 23 and a stale
    // value from an earlier lap would show.
    for (int lap = 0; lap < 3; ++lap)
    {
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE (queue.push (10 * lap + i));
        EXPECT_FALSE (queue.push (99)) << "a full queue refuses, it does not grow";
        for (int i = 0; i < 4; ++i)
        {
            ASSERT_TRUE (queue.pop (value));
            EXPECT_EQ (value, 10 * lap + i);
        }
        EXPECT_FALSE (queue.pop (value));
    }
}

// Two producers (the engine's listener on the audio thread and the editor, say) and one
// consumer: every value arrives once, and each producer's values keep their order.
TEST (FixedQueue, TwoProducersOneConsumerLoseNothing)
{
    struct Item
    {
        int producer = 0;
        int sequence = 0;
    };
    // 64 slots against 40000 items means producers often meet a full queue and must retry.
    FixedQueue<Item> queue (64);
    constexpr int perProducer = 20000;

    // A refused push is retried after yielding, so the producer itself never drops an item.
    auto produce = [&queue] (int producer) {
        for (int i = 0; i < perProducer; ++i)
            while (! queue.push ({ producer, i }))
                std::this_thread::yield();
    };
    std::thread first (produce, 0), second (produce, 1);

    int next[2] = { 0, 0 };
    int received = 0;
    bool ordered = true;
    while (received < 2 * perProducer)
    {
        Item item;
        if (! queue.pop (item))
        {
            std::this_thread::yield();
            continue;
        }
        // Each producer's sequence must arrive as 0, 1, 2 and so on, tracked separately in
        // next[producer]. A skip, repeat or swap clears ordered for the rest of the run.
        ordered = ordered && item.sequence == next[item.producer];
        next[item.producer] = item.sequence + 1;
        ++received;
    }
    first.join();
    second.join();

    EXPECT_TRUE (ordered);
    // next reaches perProducer only if each producer's last item, 19999, arrived last.
    EXPECT_EQ (next[0], perProducer);
    EXPECT_EQ (next[1], perProducer);
}
