/*
 * Checks the queue's growth and element order, first with pushes and pops on one thread, then with
 * a producer thread running against a consuming test thread.
 */
#include "Runtime/PreloadManager/ChunkedQueue.h"

#include <gtest/gtest.h>

#include "Runtime/Threads/Thread.h"

TEST(ChunkedQueueTest, ChunksStartAt1024AndDoubleWhileOrderIsKept)
{
    ChunkedQueue<int32_t> queue(kMemTempAlloc);
    EXPECT_EQ(queue.GetWriteChunkCapacity(), 1024u);
    for (int32_t i = 0; i < 1024; ++i)
        queue.Push(i);
    EXPECT_EQ(queue.GetWriteChunkCapacity(), 1024u);
    queue.Push(1024);
    EXPECT_EQ(queue.GetWriteChunkCapacity(), 2048u);
    // 1024 already took the first slot of the 2048 chunk, so 1025 to 3071 fill it up and 3072, the
    // last value pushed, finds it full and opens the 4096 chunk.
    for (int32_t i = 1025; i < 1024 + 2048 + 1; ++i)
        queue.Push(i);
    EXPECT_EQ(queue.GetWriteChunkCapacity(), 4096u);

    for (int32_t expected = 0; expected < 1024 + 2048 + 1; ++expected)
    {
        int32_t* front = queue.Peek();
        ASSERT_NE(front, nullptr);
        ASSERT_EQ(*front, expected);
        queue.Pop();
    }
    EXPECT_TRUE(queue.IsEmpty());
}

namespace
{
struct ProducerWork
{
    ChunkedQueue<int32_t>* queue;
    int32_t count;
};

void* Produce(void* userData)
{
    ProducerWork& work = *static_cast<ProducerWork*>(userData);
    for (int32_t i = 0; i < work.count; ++i)
        work.queue->Push(i);
    return nullptr;
}
}

TEST(ChunkedQueueTest, ConsumerOnAnotherThreadSeesEveryElementInOrder)
{
    // Chunks are freed on the other thread, so not from a thread's temporary memory.
    ChunkedQueue<int32_t> queue(kMemDefault);
    ProducerWork work { &queue, 20000 };
    Thread producer;
    ASSERT_EQ(producer.Start(Produce, &work), 0);
    int32_t expected = 0;
    while (expected < work.count)
    {
        int32_t* front = queue.Peek();
        // Null only means that the consumer has caught up for now, so the loop spins until all
        // 20000 values have arrived.
        if (front == nullptr)
            continue;
        ASSERT_EQ(*front, expected);
        queue.Pop();
        ++expected;
    }
    producer.Join(false);
    EXPECT_TRUE(queue.IsEmpty());
}
