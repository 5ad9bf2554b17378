/*
 * Checks the pointer-and-tag head, first one operation at a time and then under contention. The
 * step-by-step tests store a known pair, operate on it and read both halves back. The last test
 * lets threads push under one tag while the main thread moves it, then compares each push's answer
 * with the chain taken.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicTaggedHead.h"

namespace
{
struct TaggedHeadFixture : testing::Test
{
    AtomicTaggedHead head;
    AtomicNode nodes[3] = {};
};
}

TEST_F(TaggedHeadFixture, StoreLoadAndClearKeepPointerAndTagApart)
{
    // The tag's hex digits all differ and its top bit is set, so halves swapped or cut to 32 bits
    // would not compare equal.
    const uint64_t tag = 0xFEDCBA9876543210ull;
    head.Store(&nodes[0], tag);
    TaggedPointer value = head.Load();
    EXPECT_EQ(value.pointer, &nodes[0]);
    EXPECT_EQ(value.tag, tag);
    EXPECT_EQ(head.LoadPointer(), &nodes[0]);
    EXPECT_EQ(head.LoadTag(), tag);
    head.Clear();
    EXPECT_EQ(head.LoadPointer(), nullptr);
    EXPECT_EQ(head.LoadTag(), 0u);
}

// The halves read alone, and the pointer replaced under a tag that stays, agree with the pair.
TEST_F(TaggedHeadFixture, HalvesReadAloneAndPointerStoredUnderTheSameTag)
{
    const uint64_t tag = 0x8000000000000003ull;
    head.Store(&nodes[0], tag);
    TaggedPointer guess = head.LoadGuess();
    EXPECT_EQ(guess.pointer, &nodes[0]);
    EXPECT_EQ(guess.tag, tag);
    head.StorePointerKeepTag(&nodes[1]);
    TaggedPointer value = head.Load();
    EXPECT_EQ(value.pointer, &nodes[1]);
    EXPECT_EQ(value.tag, tag);
    // The claim compares the whole pair, so it succeeds only if the new pointer stands beside the
    // unchanged tag.
    EXPECT_EQ(head.ClaimIfEqual(&nodes[1], tag), &nodes[1]);
    EXPECT_EQ(head.LoadTag(), tag + 1);
}

TEST_F(TaggedHeadFixture, PushIfTagLinksTheChainInFrontWhileTheTagHolds)
{
    head.Store(&nodes[0], 7);
    nodes[1].next = &nodes[2];
    // The link passed is that of the chain's last node, so the push writes &nodes[0] there and the
    // list reads 1, 2, 0.
    EXPECT_TRUE(head.PushIfTag(&nodes[1], reinterpret_cast<void**>(&nodes[2].next), 7));
    EXPECT_EQ(head.LoadPointer(), &nodes[1]);
    EXPECT_EQ(head.LoadTag(), 7u);
    EXPECT_EQ(nodes[2].next, &nodes[0]);
}

TEST_F(TaggedHeadFixture, PushIfTagWithAMovedTagLeavesTheListUnchanged)
{
    head.Store(&nodes[0], 8);
    // With tag 8 against 7 the push loop is never entered, so even the node's own link stays
    // unwritten.
    EXPECT_FALSE(head.PushIfTag(&nodes[1], reinterpret_cast<void**>(&nodes[1].next), 7));
    EXPECT_EQ(head.LoadPointer(), &nodes[0]);
    EXPECT_EQ(head.LoadTag(), 8u);
    EXPECT_EQ(nodes[1].next, nullptr);
}

TEST_F(TaggedHeadFixture, ClaimIfEqualTakesTheListAndAdvancesTheTag)
{
    head.Store(&nodes[0], 3);
    EXPECT_EQ(head.ClaimIfEqual(&nodes[0], 2), nullptr);
    EXPECT_EQ(head.ClaimIfEqual(&nodes[0], 3), &nodes[0]);
    EXPECT_EQ(head.LoadPointer(), nullptr);
    EXPECT_EQ(head.LoadTag(), 4u);
}

TEST_F(TaggedHeadFixture, ClaimIfEqualAfterAnotherThreadPushedGivesNull)
{
    head.Store(&nodes[0], 5);
    TaggedPointer seen = head.Load();
    // The push keeps the tag at 5, so the changed pointer alone makes the claim fail.
    std::thread pusher([&]() { head.PushIfTag(&nodes[1], reinterpret_cast<void**>(&nodes[1].next), 5); });
    pusher.join();
    EXPECT_EQ(head.ClaimIfEqual(seen.pointer, seen.tag), nullptr);
    EXPECT_EQ(head.LoadPointer(), &nodes[1]);
    EXPECT_EQ(nodes[1].next, &nodes[0]);
}

TEST_F(TaggedHeadFixture, ExchangeClearReturnsTheListAndSetsTheNewTag)
{
    head.Store(&nodes[2], 11);
    EXPECT_EQ(head.ExchangeClear(20), &nodes[2]);
    EXPECT_EQ(head.LoadPointer(), nullptr);
    EXPECT_EQ(head.LoadTag(), 20u);
}

// Pushers race one another and a thread that ends the tag's turn; every push that answered
// true must be on the list taken at the end or the one claimed, and none that answered false.
TEST(AtomicTaggedHead, ConcurrentPushesAreAllKeptUntilTheTagMoves)
{
    const int kThreadCount = 4;
    const int kPerThread = 2000;
    AtomicTaggedHead head;
    head.Store(nullptr, 1);
    std::vector<AtomicNode> nodes(kThreadCount * kPerThread);
    std::vector<std::atomic<int>> pushed(nodes.size());
    std::atomic<int> started = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreadCount; ++t)
        threads.emplace_back([&, t]() {
            started++;
            for (int i = 0; i < kPerThread; ++i)
            {
                // Ranges do not overlap (0 to 1999 for the first thread, 6000 to 7999 for the
                // last), so no node is pushed twice.
                const int index = t * kPerThread + i;
                nodes[index].data[0] = reinterpret_cast<void*>(intptr_t(index));
                pushed[index] = head.PushIfTag(&nodes[index], reinterpret_cast<void**>(&nodes[index].next), 1) ? 1 : 0;
            }
        });
    while (started.load() < kThreadCount)
        std::this_thread::yield();
    // Pushes under tag 1 fail from here on, so the taken chain is final.
    AtomicNode* firstTurn = static_cast<AtomicNode*>(head.ExchangeClear(2));
    for (std::thread& thread : threads)
        thread.join();

    std::vector<int> found(nodes.size(), 0);
    for (AtomicNode* node = firstTurn; node != nullptr; node = node->next)
        found[intptr_t(node->data[0])]++;
    EXPECT_EQ(head.LoadPointer(), nullptr);
    EXPECT_EQ(head.LoadTag(), 2u);
    int mismatches = 0;
    // A kept node gives 1 and 1, a refused one 0 and 0; a node met twice would count 2 and also
    // mismatch.
    for (size_t i = 0; i < nodes.size(); ++i)
        mismatches += found[i] != pushed[i].load();
    EXPECT_EQ(mismatches, 0);
}
