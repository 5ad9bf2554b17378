#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Testing/WaitUntil.h"
#include "Runtime/Threads/AtomicStack.h"

namespace
{
struct StackFixture : testing::Test
{
    void SetUp() override { stack = CreateAtomicStack(); }
    void TearDown() override { DestroyAtomicStack(stack); }

    AtomicStack* stack = nullptr;
    AtomicNode nodes[4] = {};
};
}

TEST_F(StackFixture, PopOnEmptyGivesNullAndLeavesTheStackEmpty)
{
    EXPECT_TRUE(stack->IsEmpty());
    EXPECT_EQ(stack->Pop(), nullptr);
    EXPECT_EQ(stack->PopAll(), nullptr);
    EXPECT_TRUE(stack->IsEmpty());
}

TEST_F(StackFixture, PopAllReturnsTheWholeChainLastInFirstOut)
{
    for (AtomicNode& node : nodes)
        stack->Push(&node);
    AtomicNode* chain = stack->PopAll();
    EXPECT_TRUE(stack->IsEmpty());
    ASSERT_EQ(chain, &nodes[3]);
    EXPECT_EQ(chain->next, &nodes[2]);
    EXPECT_EQ(chain->next->next, &nodes[1]);
    EXPECT_EQ(chain->next->next->next, &nodes[0]);
    EXPECT_EQ(chain->next->next->next->next, nullptr);
}

TEST_F(StackFixture, PushChainPutsTheChainOnTopInItsOwnOrder)
{
    stack->Push(&nodes[0]);
    SetNodeLink(&nodes[1], &nodes[2]);
    SetNodeLink(&nodes[2], &nodes[3]);
    stack->PushChain(&nodes[1], &nodes[3]);
    for (int expected : { 1, 2, 3, 0 })
        EXPECT_EQ(stack->Pop(), &nodes[expected]);
    EXPECT_EQ(stack->Pop(), nullptr);
}

TEST(AtomicStack, HeadSitsAloneOnItsCacheLine)
{
    AtomicStack* stack = CreateAtomicStack();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(stack) % 64, 0u);
    DestroyAtomicStack(stack);
    DestroyAtomicStack(nullptr);
}

// Threads pop one or two nodes at a time and push them back in another order: the pattern in
// which a head popped and pushed back between a pop's read and its update would corrupt a
// list without a version. Every node must be held by one thread at a time and end up on the
// stack exactly once.
TEST(AtomicStack, ConcurrentPopsAndPushesKeepEveryNodeExactlyOnce)
{
    const int kNodeCount = 64;
    const int kThreadCount = 4;
    const int kRounds = 50000;
    std::vector<AtomicNode> nodes(kNodeCount);
    std::vector<std::atomic<int>> held(kNodeCount);
    AtomicStack* stack = CreateAtomicStack();
    for (int i = 0; i < kNodeCount; ++i)
    {
        nodes[i].data[0] = reinterpret_cast<void*>(intptr_t(i));
        stack->Push(&nodes[i]);
    }

    std::atomic<int> doubleHolds = 0;
    auto take = [&]() {
        AtomicNode* node = stack->Pop();
        if (node != nullptr && held[intptr_t(node->data[0])].exchange(1) != 0)
            doubleHolds++;
        return node;
    };
    auto give = [&](AtomicNode* node) {
        if (node == nullptr)
            return;
        held[intptr_t(node->data[0])].store(0);
        stack->Push(node);
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreadCount; ++t)
        threads.emplace_back([&]() {
            for (int round = 0; round < kRounds; ++round)
            {
                AtomicNode* first = take();
                AtomicNode* second = take();
                give(first);
                give(second);
            }
        });
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(doubleHolds.load(), 0);
    std::vector<int> seen(kNodeCount, 0);
    int length = 0;
    for (AtomicNode* node = stack->PopAll(); node != nullptr && length <= kNodeCount; node = node->next, ++length)
        seen[intptr_t(node->data[0])]++;
    EXPECT_EQ(length, kNodeCount);
    EXPECT_EQ(seen, std::vector<int>(kNodeCount, 1));
    DestroyAtomicStack(stack);
}

// A late reader may reach a node through the link of the node pushed after it, with nothing but
// that link ordering what it reads (the job pools' read-ahead does). The link must carry the node
// below as its pusher left it: here a thread started before the nodes exist, and handed the top
// without any ordering, walks the links and reads each node's words.
TEST(AtomicStack, ALinkCarriesTheNodeBelowAsItsPusherLeftIt)
{
    const int kNodes = 64;
    AtomicStack* stack = CreateAtomicStack();
    std::atomic<AtomicNode*> handedOver = nullptr;
    std::atomic<int> carried = 0;
    std::thread reader([&]() {
        AtomicNode* node = nullptr;
        if (!WaitUntil([&]() { return (node = handedOver.load(std::memory_order_relaxed)) != nullptr; }))
            return;
        for (AtomicNode* next; (next = __atomic_load_n(&node->next, __ATOMIC_ACQUIRE)) != nullptr; node = next)
        {
            if (next->data[0] != next)
                return;
            carried.fetch_add(1, std::memory_order_relaxed);
        }
    });

    std::vector<AtomicNode> nodes(kNodes);
    for (AtomicNode& node : nodes)
    {
        node.data[0] = &node;
        stack->Push(&node);
    }
    handedOver.store(&nodes.back(), std::memory_order_relaxed);
    reader.join();
    EXPECT_EQ(carried.load(), kNodes - 1);
    EXPECT_EQ(stack->PopAll(), &nodes.back());
    DestroyAtomicStack(stack);
}
