#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <thread>
#include <vector>

#include "Runtime/Allocator/Heaps/OwnershipPageTable.h"

// The table never touches the addresses it marks, so made-up addresses test it fully.
namespace
{
const void* At(uint64_t address)
{
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(address));
}

constexpr uint64_t kFullPathBytes = OwnershipPageTable::kRootNodeBytes + OwnershipPageTable::kSecondNodeBytes
    + OwnershipPageTable::kThirdNodeBytes + OwnershipPageTable::kLeafNodeBytes;
constexpr uint64_t kWindow = uint64_t(1) << 32;

// 511 leaves that stay in use elsewhere: with one idle leaf, the next new leaf sweeps, and only the
// idle one goes.
constexpr uint64_t kBusyBase = 0x5000'0000;
constexpr uint64_t kBusyStretch = 8 * 1024;

void MarkBusyLeaves(OwnershipPageTable& table)
{
    for (uint64_t leaf = 1; leaf < 512; ++leaf)
        ASSERT_EQ(table.Mark(At(kBusyBase + leaf * kBusyStretch)), OwnershipPageTable::kMarked);
}

void ClearBusyLeaves(OwnershipPageTable& table)
{
    for (uint64_t leaf = 1; leaf < 512; ++leaf)
        ASSERT_TRUE(table.Clear(At(kBusyBase + leaf * kBusyStretch)));
}
}

struct OwnershipPageTableTestAccess
{
    using LeafNode = OwnershipPageTable::LeafNode;

    // The leaf this thread last updated for the address's stretch in the table.
    static const LeafNode* RememberedLeaf(const OwnershipPageTable& table, const void* pointer)
    {
        const auto* entry = table.RememberedEntry(reinterpret_cast<uintptr_t>(pointer));
        return entry != nullptr ? static_cast<const LeafNode*>(entry->leaf) : nullptr;
    }

    // Moves a linked leaf on to its last incarnation, as if it had been made again that often.
    static void AgeToLastIncarnation(const LeafNode* leaf)
    {
        using namespace OwnershipPageTableDetail;
        LeafNode* aged = const_cast<LeafNode*>(leaf);
        uint64_t state = aged->state.load();
        aged->state.store((state & ~(uint64_t(0x7F) << kStateIncarnationShift)) | (kIncarnationMask & 0x7F) << kStateIncarnationShift);
        for (auto& word : aged->words)
            word.store((word.load() & (kMarkBits | kClosed)) | kIncarnationMask << kWordIncarnationShift);
    }
};

TEST(OwnershipPageTable, MarksAreExactToTheSixteenByteSlot)
{
    OwnershipPageTable table;
    const uint64_t marked[] = { 0x10000, 0x10020, 0x7fff0, 0x5'1234'5670, 0x7f12'3456'7890 };
    for (uint64_t address : marked)
        ASSERT_EQ(table.Mark(At(address)), OwnershipPageTable::kMarked);
    for (uint64_t address : marked)
    {
        EXPECT_TRUE(table.IsMarked(At(address))) << std::hex << address;
        EXPECT_FALSE(table.IsMarked(At(address + 16))) << std::hex << address;
        EXPECT_FALSE(table.IsMarked(At(address - 16))) << std::hex << address;
        // The same low bits in another 4 GiB window are another address.
        EXPECT_FALSE(table.IsMarked(At(address ^ (uint64_t(3) << 33)))) << std::hex << address;
    }
    EXPECT_FALSE(table.IsMarked(nullptr));
    EXPECT_TRUE(table.Clear(At(0x10020)));
    EXPECT_FALSE(table.Clear(At(0x10020)));
    EXPECT_FALSE(table.IsMarked(At(0x10020)));
    EXPECT_TRUE(table.IsMarked(At(0x10000)));
}

TEST(OwnershipPageTable, NodesLiveExactlyAsLongAsTheyHoldMarks)
{
    OwnershipPageTable table;
    table.Mark(At(0x10000));
    EXPECT_EQ(table.GetNodeBytes(), kFullPathBytes);

    const struct { uint64_t address; uint64_t addedBytes; } neighbours[] = {
        { 0x10010, 0 },                                                                      // same leaf
        { 0x12000, OwnershipPageTable::kLeafNodeBytes },                                      // next 8 KiB
        { 0x50000, OwnershipPageTable::kThirdNodeBytes + OwnershipPageTable::kLeafNodeBytes }, // next 256 KiB
        { 0x2010000, OwnershipPageTable::kSecondNodeBytes + OwnershipPageTable::kThirdNodeBytes + OwnershipPageTable::kLeafNodeBytes },
    };
    for (const auto& neighbour : neighbours)
    {
        uint64_t before = table.GetNodeBytes();
        table.Mark(At(neighbour.address));
        EXPECT_EQ(table.GetNodeBytes() - before, neighbour.addedBytes) << std::hex << neighbour.address;
        table.Clear(At(neighbour.address));
        EXPECT_EQ(table.GetNodeBytes(), before) << std::hex << neighbour.address;
    }
    table.Clear(At(0x10000));
    EXPECT_EQ(table.GetNodeBytes(), 0u);
}

TEST(OwnershipPageTable, HighWindowsShareRegionsUntilTheyRunOut)
{
    OwnershipPageTable table;
    const uint64_t base = 0x1000'0000'0000;
    ASSERT_EQ(table.Mark(At(0x20000)), OwnershipPageTable::kMarked);  // below 4 GiB: region 0
    for (int window = 1; window < OwnershipPageTable::kRegionCount; ++window)
    {
        ASSERT_EQ(table.Mark(At(base + window * kWindow + 0x100)), OwnershipPageTable::kMarked) << window;
        ASSERT_EQ(table.Mark(At(base + window * kWindow + 0x200)), OwnershipPageTable::kMarked) << window;
    }
    uint64_t nodeBytes = table.GetNodeBytes();
    const void* oneWindowTooMany = At(base + OwnershipPageTable::kRegionCount * kWindow);
    EXPECT_EQ(table.Mark(oneWindowTooMany), OwnershipPageTable::kNoRegionLeft);
    EXPECT_FALSE(table.IsMarked(oneWindowTooMany));
    EXPECT_EQ(table.GetNodeBytes(), nodeBytes);
    // Low addresses and windows already held still work.
    EXPECT_EQ(table.Mark(At(0x30000)), OwnershipPageTable::kMarked);
    EXPECT_EQ(table.Mark(At(base + 7 * kWindow + 0x300)), OwnershipPageTable::kMarked);

    // A window whose last mark goes away gives its region to the next new window.
    table.Clear(At(base + 5 * kWindow + 0x100));
    EXPECT_EQ(table.Mark(oneWindowTooMany), OwnershipPageTable::kNoRegionLeft);
    table.Clear(At(base + 5 * kWindow + 0x200));
    EXPECT_EQ(table.Mark(oneWindowTooMany), OwnershipPageTable::kMarked);
    EXPECT_TRUE(table.IsMarked(oneWindowTooMany));
    EXPECT_FALSE(table.IsMarked(At(base + 5 * kWindow + 0x100)));
    for (int window = 1; window < OwnershipPageTable::kRegionCount; ++window)
    {
        if (window == 5)
            continue;
        EXPECT_TRUE(table.IsMarked(At(base + window * kWindow + 0x200))) << window;
    }
}

TEST(OwnershipPageTable, DetachedMarkKeepsItsNodesUntilReleased)
{
    OwnershipPageTable table;
    const void* moving = At(0x10000);
    table.Mark(moving);
    ASSERT_TRUE(table.Detach(moving));
    EXPECT_FALSE(table.IsMarked(moving));
    EXPECT_EQ(table.GetNodeBytes(), kFullPathBytes);
    table.Reattach(moving);
    EXPECT_TRUE(table.IsMarked(moving));

    // While detached, another block may take the same address; releasing leaves its mark alone.
    ASSERT_TRUE(table.Detach(moving));
    EXPECT_EQ(table.Mark(moving), OwnershipPageTable::kMarked);
    table.ReleaseDetached(moving);
    EXPECT_TRUE(table.IsMarked(moving));
    EXPECT_TRUE(table.Clear(moving));
    EXPECT_EQ(table.GetNodeBytes(), 0u);

    EXPECT_FALSE(table.Detach(moving));
}

// Emptied leaves stay linked for reuse until a sweep, which runs when a new leaf is needed and the
// idle ones outnumber those in use; none of it may show in the marks or the node bytes.
TEST(OwnershipPageTable, IdleLeavesAreSweptWithoutChangingWhatIsMarked)
{
    OwnershipPageTable table;
    constexpr uint64_t kStretch = 8 * 1024;
    constexpr uint64_t kLeaves = 4096;  // 32 MiB of address space, far past the sweep's slack
    for (uint64_t leaf = 0; leaf < kLeaves; ++leaf)
        ASSERT_EQ(table.Mark(At(0x4000'0000 + leaf * kStretch)), OwnershipPageTable::kMarked);
    const uint64_t heldBytes = table.GetNodeBytes();
    for (uint64_t leaf = 0; leaf < kLeaves; ++leaf)
        ASSERT_TRUE(table.Clear(At(0x4000'0000 + leaf * kStretch)));
    EXPECT_EQ(table.GetNodeBytes(), 0u);

    // Reusing the idle leaves, then making new ones elsewhere, which sweeps the idle ones away.
    for (uint64_t leaf = 0; leaf < kLeaves; leaf += 2)
        ASSERT_EQ(table.Mark(At(0x4000'0000 + leaf * kStretch + 0x10)), OwnershipPageTable::kMarked);
    for (uint64_t leaf = 0; leaf < kLeaves; ++leaf)
        ASSERT_EQ(table.Mark(At(0x9000'0000 + leaf * kStretch)), OwnershipPageTable::kMarked);
    for (uint64_t leaf = 0; leaf < kLeaves; ++leaf)
    {
        EXPECT_EQ(table.IsMarked(At(0x4000'0000 + leaf * kStretch + 0x10)), leaf % 2 == 0) << leaf;
        EXPECT_FALSE(table.IsMarked(At(0x4000'0000 + leaf * kStretch))) << leaf;
        EXPECT_TRUE(table.IsMarked(At(0x9000'0000 + leaf * kStretch))) << leaf;
    }
    // Both ranges span one second-level node and 128 third-level ones; the first uses half its leaves.
    const uint64_t rangeBytes = heldBytes - OwnershipPageTable::kRootNodeBytes;
    EXPECT_EQ(table.GetNodeBytes(), heldBytes + rangeBytes - kLeaves / 2 * OwnershipPageTable::kLeafNodeBytes);
    for (uint64_t leaf = 0; leaf < kLeaves; ++leaf)
    {
        if (leaf % 2 == 0)
        {
            ASSERT_TRUE(table.Clear(At(0x4000'0000 + leaf * kStretch + 0x10)));
        }
        ASSERT_TRUE(table.Clear(At(0x9000'0000 + leaf * kStretch)));
    }
    EXPECT_EQ(table.GetNodeBytes(), 0u);
}

// Threads empty and refill the same leaves while another makes leaves in new stretches, so sweeps
// run while leaves go idle and come back; every mark answers as its owner left it, and once the
// threads are done the node bytes are those of the marks left.
TEST(OwnershipPageTable, LeavesGoIdleAndComeBackWhileSweepsRun)
{
    OwnershipPageTable table;
    constexpr int kWorkers = 4;
    constexpr int kSharedLeaves = 8;
    constexpr int kRounds = 4000;
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    for (int worker = 0; worker < kWorkers; ++worker)
    {
        threads.emplace_back([&table, &failed, worker] {
            for (int round = 0; round < kRounds; ++round)
            {
                // Each worker owns one 16-byte slot per shared leaf.
                const void* slot = At(0x2000'0000 + (round % kSharedLeaves) * 8192 + worker * 16);
                if (table.Mark(slot) != OwnershipPageTable::kMarked || !table.IsMarked(slot) || !table.Clear(slot) || table.IsMarked(slot))
                    failed = true;
            }
        });
    }
    threads.emplace_back([&table, &failed] {
        for (int round = 0; round < kRounds; ++round)
        {
            const void* fresh = At(0x6000'0000 + uint64_t(round) * 8192);
            if (table.Mark(fresh) != OwnershipPageTable::kMarked || !table.Clear(fresh))
                failed = true;
        }
    });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(failed);
    EXPECT_EQ(table.GetNodeBytes(), 0u);
    table.Mark(At(0x2000'0000));
    EXPECT_EQ(table.GetNodeBytes(), kFullPathBytes);
}

// Each thread remembers the window it last found in a table. A table made where a destroyed one
// lived, and a window node that a sweep recycled for another window, must not answer through it.
TEST(OwnershipPageTable, RememberedWindowsNeverAnswerForAnotherTableOrWindow)
{
    const void* marked = At(0x4000'0000 + 0x12'3450);
    alignas(OwnershipPageTable) unsigned char storage[sizeof(OwnershipPageTable)];
    OwnershipPageTable* first = new (storage) OwnershipPageTable();
    ASSERT_EQ(first->Mark(marked), OwnershipPageTable::kMarked);
    ASSERT_TRUE(first->IsMarked(marked));
    first->~OwnershipPageTable();
    OwnershipPageTable* second = new (storage) OwnershipPageTable();
    EXPECT_FALSE(second->IsMarked(marked));
    EXPECT_FALSE(second->Clear(marked));
    EXPECT_EQ(second->Mark(marked), OwnershipPageTable::kMarked);
    EXPECT_TRUE(second->IsMarked(marked));
    second->~OwnershipPageTable();

    // Idle leaves across 4 MiB of one window, enough for the next new leaf to sweep them; the sweep
    // puts the window's node aside and the next new window takes it. The same offset in that
    // window reaches the same slot under the recycled node.
    OwnershipPageTable table;
    constexpr uint64_t kStretch = 8 * 1024;
    constexpr uint64_t kOldWindow = 0x4000'0000;
    constexpr uint64_t kSweepingWindow = 0x8000'0000;
    constexpr uint64_t kNewWindow = 0xC000'0000;
    for (uint64_t leaf = 0; leaf < 512; ++leaf)
        ASSERT_EQ(table.Mark(At(kOldWindow + leaf * kStretch)), OwnershipPageTable::kMarked);
    for (uint64_t leaf = 0; leaf < 512; ++leaf)
        ASSERT_TRUE(table.Clear(At(kOldWindow + leaf * kStretch)));
    ASSERT_EQ(table.Mark(At(kSweepingWindow)), OwnershipPageTable::kMarked);
    ASSERT_EQ(table.Mark(At(kNewWindow)), OwnershipPageTable::kMarked);
    const uint64_t pathBytes = OwnershipPageTable::kSecondNodeBytes + OwnershipPageTable::kThirdNodeBytes + OwnershipPageTable::kLeafNodeBytes;
    EXPECT_EQ(table.GetNodeBytes(), OwnershipPageTable::kRootNodeBytes + 2 * pathBytes);

    EXPECT_FALSE(table.IsMarked(At(kOldWindow)));
    EXPECT_FALSE(table.Clear(At(kOldWindow)));
    EXPECT_FALSE(table.Detach(At(kOldWindow)));
    ASSERT_EQ(table.Mark(At(kOldWindow)), OwnershipPageTable::kMarked);
    EXPECT_TRUE(table.IsMarked(At(kOldWindow)));
    EXPECT_TRUE(table.IsMarked(At(kNewWindow)));
    EXPECT_TRUE(table.Clear(At(kNewWindow)));
    EXPECT_TRUE(table.IsMarked(At(kOldWindow)));
    EXPECT_TRUE(table.Clear(At(kOldWindow)));
    EXPECT_TRUE(table.Clear(At(kSweepingWindow)));
    EXPECT_EQ(table.GetNodeBytes(), 0u);
}

// Each thread also remembers the leaves it last updated, by stretch. A remembered leaf that a
// sweep retired and handed to another stretch in the same cache entry (4 MiB away) must answer
// only for that stretch. A leaf at its last incarnation is never made again: its next would be its
// first again, which a thread may still remember from long ago.
TEST(OwnershipPageTable, RememberedLeavesNeverAnswerForAnotherStretch)
{
    for (bool lastIncarnation : { false, true })
    {
        SCOPED_TRACE(lastIncarnation ? "leaf at its last incarnation" : "leaf made again");
        OwnershipPageTable table;
        const void* old = At(0x4000'0000);
        const void* sameEntry = At(0x4000'0000 + 4 * 1024 * 1024);
        ASSERT_EQ(table.Mark(old), OwnershipPageTable::kMarked);
        const auto* oldLeaf = OwnershipPageTableTestAccess::RememberedLeaf(table, old);
        ASSERT_NE(oldLeaf, nullptr);
        if (lastIncarnation)
        {
            OwnershipPageTableTestAccess::AgeToLastIncarnation(oldLeaf);
            EXPECT_TRUE(table.IsMarked(old));
        }
        ASSERT_TRUE(table.Clear(old));
        MarkBusyLeaves(table);
        ASSERT_EQ(table.Mark(sameEntry), OwnershipPageTable::kMarked);
        EXPECT_EQ(OwnershipPageTableTestAccess::RememberedLeaf(table, sameEntry) == oldLeaf, !lastIncarnation);

        EXPECT_FALSE(table.IsMarked(old));
        EXPECT_FALSE(table.Clear(old));
        EXPECT_TRUE(table.IsMarked(sameEntry));
        ASSERT_EQ(table.Mark(old), OwnershipPageTable::kMarked);
        EXPECT_TRUE(table.IsMarked(old));
        EXPECT_TRUE(table.Clear(sameEntry));
        EXPECT_FALSE(table.IsMarked(sameEntry));
        EXPECT_TRUE(table.IsMarked(old));
        EXPECT_TRUE(table.Clear(old));
        ClearBusyLeaves(table);
        EXPECT_EQ(table.GetNodeBytes(), 0u);
    }
}
