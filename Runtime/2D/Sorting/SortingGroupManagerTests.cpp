/*
 * Covers the sorting group manager in a player where no group registers, and the packing of sort
 * keys. The first test drives the manager through its player loop slot, as a frame would, and then
 * through its public calls.
 */
#include "Runtime/2D/Sorting/SortingGroupManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"

namespace
{
// "PostLateUpdate/SortingGroupsUpdate" in the default loop.
const uint32_t kSortingGroupsStep = 88;

TEST(SortingGroupManager, WithoutGroupsTheStepLeavesTheRecordsAndCopiesAreEmpty)
{
    SortingGroupManager* manager = GetSortingGroupManager();
    ASSERT_NE(manager, nullptr);
    // Fatal on null, because the next statement calls through this slot.
    ASSERT_NE(GetPlayerLoopStepTable().nativeSteps[kSortingGroupsStep], nullptr);
    GetPlayerLoopStepTable().nativeSteps[kSortingGroupsStep]();
    EXPECT_TRUE(manager->GetRecords().empty());
    dynamic_array<SortingGroupRecord> copied;
    // Three entries go in first, so the copy has to empty its destination.
    copied.resize_initialized(3);
    manager->CopyRecords(copied);
    EXPECT_TRUE(copied.empty());
    // No group to mark: neither the past-the-end id nor "none" changes anything.
    manager->MarkGroupDirty(0);
    manager->MarkGroupDirty(kNoSortingGroup);
    EXPECT_TRUE(manager->GetGroups().empty());
}

TEST(SortingGroupManager, SortKeysPackLayerAndOrderAsUnsignedHalves)
{
    struct Case
    {
        int16_t layer, order;
        uint32_t high, low;
    };
    // Both halves are offset by 32768: layer -1 gives 32767 and order 5 gives 32773, so a negative
    // layer sorts below layer 0 in an unsigned comparison.
    for (const Case& test : { Case { 0, 0, 32768, 32768 }, Case { -1, 5, 32767, 32773 } })
    {
        const uint32_t key = MakeSortingKey(test.layer, test.order);
        EXPECT_EQ(key >> 16, test.high);
        EXPECT_EQ(key & 0xFFFF, test.low);
    }
}
}
