// The queue between two pipeline stages: order, back pressure, the end of the stream, and an
// abort that must leave no thread waiting. Threads wait only on the queue itself; a test that
// hangs here is a queue that failed to wake a side.
#include "vemto/BoundedQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using vemto::BoundedQueue;

TEST(ConverterQueue, items_come_out_in_the_order_they_went_in) {
    BoundedQueue<int> queue(3);
    for (int item : {7, 8, 9}) ASSERT_TRUE(queue.Push(item));
    for (int expected : {7, 8, 9}) {
        int item = 0;
        ASSERT_TRUE(queue.Pop(item));
        EXPECT_EQ(item, expected);
    }
}

TEST(ConverterQueue, a_full_queue_holds_the_producer_back) {
    for (size_t capacity : {0, 1, 2, 5}) {
        SCOPED_TRACE(capacity);
        const size_t held = capacity ? capacity : 1;  // a queue always holds at least one item
        const int count = 2000;
        BoundedQueue<int> queue(capacity);
        std::atomic<int> pushed{0};
        std::thread producer([&] {
            for (int item = 0; item < count; ++item) {
                if (!queue.Push(item)) return;
                pushed.fetch_add(1);
            }
            queue.Close();
        });
        int popped = 0;
        int item = -1;
        std::string fault;
        while (fault.empty() && queue.Pop(item)) {
            if (item != popped)
                fault = "item " + std::to_string(item) + " came out as number " + std::to_string(popped);
            ++popped;
            // Pushes that finished can be at most the items taken plus what the queue holds.
            const int ahead = pushed.load();
            if (ahead > popped + static_cast<int>(held))
                fault =
                    std::to_string(ahead) + " pushes finished after " + std::to_string(popped) + " items were taken";
        }
        if (!fault.empty()) queue.Abort();
        producer.join();
        ASSERT_EQ(fault, "");
        EXPECT_EQ(popped, count);
        EXPECT_TRUE(queue.Drained());
    }
}

TEST(ConverterQueue, close_lets_the_consumer_drain_then_see_the_end) {
    BoundedQueue<int> queue(4);
    ASSERT_TRUE(queue.Push(1));
    ASSERT_TRUE(queue.Push(2));
    queue.Close();
    EXPECT_FALSE(queue.Push(3)) << "nothing enters a closed queue";
    EXPECT_FALSE(queue.Drained()) << "items are still waiting";
    int item = 0;
    ASSERT_TRUE(queue.Pop(item));
    EXPECT_EQ(item, 1);
    ASSERT_TRUE(queue.Pop(item));
    EXPECT_EQ(item, 2);
    EXPECT_FALSE(queue.Pop(item));
    EXPECT_FALSE(queue.Pop(item)) << "the end stays the end";
    EXPECT_TRUE(queue.Drained());
}

TEST(ConverterQueue, close_wakes_a_consumer_waiting_on_an_empty_queue) {
    BoundedQueue<int> queue(2);
    std::atomic<bool> waiting{false};
    bool popped = true;
    std::thread consumer([&] {
        int item = 0;
        waiting = true;
        popped = queue.Pop(item);
    });
    while (!waiting) std::this_thread::yield();
    queue.Close();
    consumer.join();
    EXPECT_FALSE(popped);
}

TEST(ConverterQueue, abort_wakes_both_sides_and_drops_what_it_holds) {
    // The producer waits on a full queue and the consumer on an empty one; one abort each must
    // release them, and the items held must be destroyed at once, not when the queue goes.
    BoundedQueue<std::shared_ptr<int>> full(2);
    BoundedQueue<std::shared_ptr<int>> empty(2);
    auto first = std::make_shared<int>(1);
    std::weak_ptr<int> held = first;
    ASSERT_TRUE(full.Push(std::move(first)));
    ASSERT_TRUE(full.Push(std::make_shared<int>(2)));
    std::atomic<int> started{0};
    bool pushed = true;
    bool popped = true;
    std::thread producer([&] {
        started.fetch_add(1);
        pushed = full.Push(std::make_shared<int>(3));
    });
    std::thread consumer([&] {
        std::shared_ptr<int> item;
        started.fetch_add(1);
        popped = empty.Pop(item);
    });
    while (started.load() < 2) std::this_thread::yield();
    full.Abort();
    empty.Abort();
    producer.join();
    consumer.join();
    EXPECT_FALSE(pushed);
    EXPECT_FALSE(popped);
    EXPECT_TRUE(held.expired()) << "an aborted queue still holds its items";

    std::shared_ptr<int> item;
    EXPECT_FALSE(full.Pop(item)) << "nothing comes out of an aborted queue";
    EXPECT_FALSE(full.Push(std::make_shared<int>(4)));
    EXPECT_FALSE(full.Drained()) << "an abort is not a finished stream";
}

TEST(ConverterQueue, abort_after_close_drops_the_rest) {
    BoundedQueue<int> queue(3);
    ASSERT_TRUE(queue.Push(1));
    queue.Close();
    queue.Abort();
    int item = 0;
    EXPECT_FALSE(queue.Pop(item));
    EXPECT_FALSE(queue.Drained());
}
