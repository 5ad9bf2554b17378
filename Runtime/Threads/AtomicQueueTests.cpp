#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"

namespace
{
void* Payload(intptr_t value)
{
    return reinterpret_cast<void*>(value);
}

intptr_t PayloadOf(const AtomicNode* node)
{
    return reinterpret_cast<intptr_t>(node->data[0]);
}

// Nodes come from the heap, as in engine use: a dequeue hands out the previous dummy and the
// last enqueued node becomes the queue's dummy, which the queue frees when it is destroyed.
struct QueueFixture : testing::Test
{
    void SetUp() override
    {
        queue = CreateAtomicQueue(kMemThread);
        for (AtomicNode*& node : nodes)
            node = NewObjectWithLabel<AtomicNode>(kMemThread);
    }

    void TearDown() override
    {
        std::set<AtomicNode*> held(std::begin(nodes), std::end(nodes));
        while (AtomicNode* node = queue->Dequeue())
            held.insert(node);
        held.insert(dequeued.begin(), dequeued.end());
        if (lastEnqueued != nullptr)
            held.erase(lastEnqueued);
        DestroyAtomicQueue(queue, kMemThread);
        for (AtomicNode* node : held)
            DeleteObjectWithLabel(node, kMemThread);
    }

    void Enqueue(AtomicNode* node)
    {
        queue->Enqueue(node);
        lastEnqueued = node;
    }

    AtomicNode* Dequeue()
    {
        AtomicNode* node = queue->Dequeue();
        if (node != nullptr)
            dequeued.insert(node);
        return node;
    }

    AtomicQueue* queue = nullptr;
    AtomicNode* nodes[4] = {};
    AtomicNode* lastEnqueued = nullptr;
    std::set<AtomicNode*> dequeued;
};
}

TEST_F(QueueFixture, DequeuesPayloadsInOrderFromNodesShiftedOneBack)
{
    for (int i = 0; i < 3; ++i)
    {
        nodes[i]->data[0] = Payload(i + 1);
        Enqueue(nodes[i]);
    }
    std::set<AtomicNode*> returned;
    for (int expected = 1; expected <= 3; ++expected)
    {
        AtomicNode* node = Dequeue();
        ASSERT_NE(node, nullptr);
        EXPECT_NE(node, nodes[2]);  // the last node carries no payload out: it is the dummy now
        EXPECT_EQ(PayloadOf(node), expected);
        returned.insert(node);
    }
    EXPECT_EQ(returned.size(), 3u);
    EXPECT_EQ(Dequeue(), nullptr);
    EXPECT_TRUE(queue->IsEmpty());
}

TEST_F(QueueFixture, EmptyQueueAndChains)
{
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(Dequeue(), nullptr);

    nodes[0]->data[0] = Payload(10);
    Enqueue(nodes[0]);
    for (int i = 1; i < 4; ++i)
        nodes[i]->data[0] = Payload(10 + i);
    SetNodeLink(nodes[1], nodes[2]);
    SetNodeLink(nodes[2], nodes[3]);
    queue->EnqueueChain(nodes[1], nodes[3]);
    lastEnqueued = nodes[3];
    EXPECT_FALSE(queue->IsEmpty());
    for (int expected = 10; expected < 14; ++expected)
    {
        AtomicNode* node = Dequeue();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(PayloadOf(node), expected);
    }
    EXPECT_TRUE(queue->IsEmpty());
}

TEST(AtomicQueue, RecordAndItsLinesAreAligned)
{
    AtomicQueue* queue = CreateAtomicQueue(kMemThread);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(queue) % 64, 0u);
    DestroyAtomicQueue(queue, kMemThread);
    DestroyAtomicQueue(nullptr, kMemThread);
}

// The nodes still queued are the caller's: destroying frees only the queue's dummy and record.
TEST(AtomicQueue, DestroyingANonEmptyQueueFreesOnlyWhatTheQueueHolds)
{
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemThread);
    ASSERT_NE(allocator, nullptr);
    const int32_t countBefore = allocator->GetAllocationCount();
    ConsoleCapture console;
    AtomicNode callerNodes[2] = {};
    AtomicQueue* queue = CreateAtomicQueue(kMemThread);
    queue->Enqueue(&callerNodes[0]);
    queue->Enqueue(&callerNodes[1]);
    DestroyAtomicQueue(queue, kMemThread);
    EXPECT_EQ(allocator->GetAllocationCount(), countBefore);
    EXPECT_EQ(console.Text(), "");
}

// Producers take nodes from a shared free stack and enqueue numbered payloads; consumers
// dequeue and push whatever node they get back onto the free stack. The few nodes are
// recycled thousands of times each while other threads may still hold stale views of them.
TEST(AtomicQueue, ConcurrentProducersAndConsumersDeliverEveryPayloadExactlyOnce)
{
    const int kPoolSize = 16;
    const int kProducerCount = 3;
    const int kConsumerCount = 3;
    const int kPerProducer = 30000;
    const int kTotal = kProducerCount * kPerProducer;

    AtomicQueue* queue = CreateAtomicQueue(kMemThread);
    AtomicStack* freeNodes = CreateAtomicStack();
    std::vector<AtomicNode> pool(kPoolSize);
    for (AtomicNode& node : pool)
        freeNodes->Push(&node);

    std::vector<std::atomic<int>> received(kTotal);
    std::atomic<int> consumed = 0;
    std::vector<std::thread> threads;
    for (int p = 0; p < kProducerCount; ++p)
        threads.emplace_back([&, p]() {
            for (int i = 0; i < kPerProducer; ++i)
            {
                AtomicNode* node;
                while ((node = freeNodes->Pop()) == nullptr)
                    std::this_thread::yield();
                // A late consumer may still be reading this recycled node's words; it drops them.
                __atomic_store_n(&node->data[0], Payload(p * kPerProducer + i), __ATOMIC_RELAXED);
                queue->Enqueue(node);
            }
        });
    for (int c = 0; c < kConsumerCount; ++c)
        threads.emplace_back([&]() {
            while (consumed.load() < kTotal)
            {
                AtomicNode* node = queue->Dequeue();
                if (node == nullptr)
                {
                    std::this_thread::yield();
                    continue;
                }
                received[PayloadOf(node)]++;
                consumed++;
                freeNodes->Push(node);
            }
        });
    for (std::thread& thread : threads)
        thread.join();

    int wrongCounts = 0;
    for (std::atomic<int>& count : received)
        wrongCounts += count.load() != 1;
    EXPECT_EQ(wrongCounts, 0);
    EXPECT_TRUE(queue->IsEmpty());

    // The queue keeps one node as its dummy, so the free stack holds as many nodes as the pool.
    std::set<AtomicNode*> freeSet;
    for (AtomicNode* node = freeNodes->PopAll(); node != nullptr && freeSet.size() <= kPoolSize; node = node->next)
        freeSet.insert(node);
    EXPECT_EQ(freeSet.size(), size_t(kPoolSize));

    // Destroying frees the queue's dummy: make sure that is the node it was created with and
    // not one of the pool's, which may have ended up as the dummy.
    for (AtomicNode* node : freeSet)
    {
        if (node >= pool.data() && node < pool.data() + kPoolSize)
            continue;
        queue->Enqueue(node);
        AtomicNode* previousDummy = queue->Dequeue();
        EXPECT_TRUE(previousDummy >= pool.data() && previousDummy < pool.data() + kPoolSize);
        EXPECT_EQ(freeSet.count(previousDummy), 0u);
    }
    DestroyAtomicQueue(queue, kMemThread);
    DestroyAtomicStack(freeNodes);
}
