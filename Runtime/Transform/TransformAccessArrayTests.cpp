/*
 * Exercises the access array against small hand-built hierarchies instead of going through
 * transform setters. The storage slots are filled with produced transforms because the registry
 * finds array slots by instance id. A test adds accesses, alters the storage or raises a hierarchy
 * event itself, then reads back the array's slots, its dirty flag and the interest bits in the
 * hierarchy. The arrays are reached through the global dispatcher, so its two systems must already
 * be registered when a test runs.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformAccessArray.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Transform/TransformTestHierarchies.h"

namespace
{
// Two three-slot hierarchies whose slots are owned by real transforms.
class TransformAccessArrayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (TransformHierarchy*& hierarchy : hierarchies)
        {
            hierarchy = BuildFlatTestHierarchy(3);
            for (uint32_t index = 0; index < 3; ++index)
            {
                Transform* transform = static_cast<Transform*>(Object::Produce(&Transform::s_TypeRecord, &Transform::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
                hierarchy->transforms[index] = transform;
                transforms.push_back(transform);
            }
        }
    }

    // The vector, not the hierarchy slots, decides what is destroyed: MoveSlot nulls one slot and
    // overwrites another, so a walk over the slots would miss the transform that was overwritten.
    void TearDown() override
    {
        for (TransformHierarchy* hierarchy : hierarchies)
            TransformHierarchy::Destroy(hierarchy);
        for (Transform* transform : transforms)
            Object::DestroySingleObject(transform);
    }

    // What a move of the transform does to the storage: it lands in another slot, keeping its
    // hierarchy-system interest.
    void MoveSlot(const TransformAccess& from, const TransformAccess& to)
    {
        to.hierarchy->transforms[to.index] = from.hierarchy->transforms[from.index];
        to.hierarchy->hierarchySystemInterest[to.index] = from.hierarchy->hierarchySystemInterest[from.index];
        from.hierarchy->transforms[from.index] = nullptr;
        from.hierarchy->hierarchySystemInterest[from.index] = 0;
    }

    TransformHierarchy* hierarchies[2] = {};
    std::vector<Transform*> transforms;
};

bool IsRegistered(const char* name, uint32_t events)
{
    for (const TransformHierarchyChangeDispatch::System& system : gTransformHierarchyChangeDispatch->systems)
    {
        // The mask has to match exactly, so a system that also listens to a further event fails
        // the check.
        if (strcmp(system.name.c_str(), name) == 0)
            return system.eventMask == events;
    }
    return false;
}

TEST_F(TransformAccessArrayTest, SystemsAreRegisteredAtStartUp)
{
    EXPECT_TRUE(IsRegistered("kTransformAccessArrayChangeHandle", kHierarchyMoved));
    EXPECT_TRUE(IsRegistered("kTransformAccessArrayDestroyHandle", kHierarchyDestroyed));
}

TEST_F(TransformAccessArrayTest, OneMoveRewritesTheSlotsOfEveryArrayHoldingTheTransform)
{
    TransformAccessArray first;
    TransformAccessArray second;
    const TransformAccess from { hierarchies[0], 1 };
    const TransformAccess to { hierarchies[1], 2 };
    const int32_t firstSlot = first.AddTransform(from);
    // A second transform in the same array, which gets slot 1 and must come through the move of
    // its neighbour unchanged.
    first.AddTransform(TransformAccess { hierarchies[0], 2 });
    const int32_t secondSlot = second.AddTransform(from);
    EXPECT_NE(hierarchies[0]->hierarchySystemInterest[1], 0u);

    // The storage is changed before the event is raised, because the event names the transform by
    // its new place.
    MoveSlot(from, to);
    TransformHierarchyChangeDispatch::NotifyTransform(*to.hierarchy, to.index, kHierarchyMoved);

    EXPECT_EQ(first.GetAccess(firstSlot), to);
    EXPECT_EQ(second.GetAccess(secondSlot), to);
    EXPECT_EQ(first.GetAccess(1), (TransformAccess { hierarchies[0], 2 }));
    EXPECT_TRUE(first.m_Dirty);
    EXPECT_TRUE(second.m_Dirty);
}

TEST_F(TransformAccessArrayTest, DestructionEmptiesTheSlotsAndDropsInterest)
{
    TransformAccessArray array;
    const TransformAccess held { hierarchies[0], 1 };
    const int32_t slot = array.AddTransform(held);

    // A transform that no array holds changes nothing.
    TransformAccessArray::UpdateRegisteredSlots(hierarchies[1]->transforms[0]->GetInstanceID(), TransformAccess(), true);
    EXPECT_FALSE(array.m_Dirty);

    // The event starts at slot 0 while the array holds slot 1, so the walk has to reach a
    // descendant.
    TransformHierarchyChangeDispatch::NotifySubtree(*hierarchies[0], 0, kHierarchyDestroyed);
    EXPECT_EQ(array.GetAccess(slot), TransformAccess());
    EXPECT_TRUE(array.m_Dirty);
    EXPECT_EQ(hierarchies[0]->hierarchySystemInterest[1], 0u);

    // The registry forgot it: a later move of the same transform reaches nobody.
    array.m_Dirty = false;
    TransformAccessArray::UpdateRegisteredSlots(hierarchies[0]->transforms[1]->GetInstanceID(), held, false);
    EXPECT_FALSE(array.m_Dirty);
}

TEST_F(TransformAccessArrayTest, RemovalKeepsOtherSlotsAndTheLastHolderClearsInterest)
{
    TransformAccessArray first;
    TransformAccessArray second;
    const TransformAccess shared { hierarchies[0], 1 };
    const int32_t sharedSlot = first.AddTransform(shared);
    const int32_t otherSlot = first.AddTransform(TransformAccess { hierarchies[1], 0 });
    second.AddTransform(shared);
    // The refused access takes no position: two adds and one removal leave the length of 1 checked
    // below.
    EXPECT_EQ(first.AddTransform(TransformAccess()), -1);

    first.RemoveTransform(sharedSlot);
    EXPECT_EQ(first.GetLength(), 1u);
    // The other access moved from position 1 to position 0 when the first was removed, yet its
    // slot number still finds it.
    EXPECT_EQ(first.GetAccess(otherSlot), (TransformAccess { hierarchies[1], 0 }));
    EXPECT_EQ(first.GetAccess(sharedSlot), TransformAccess());
    // The second array still holds the transform, so the interest bits have to stay.
    EXPECT_NE(hierarchies[0]->hierarchySystemInterest[1], 0u);

    {
        // Leaving the scope runs the destructor, which must release the transform as an explicit
        // removal would.
        TransformAccessArray scoped;
        scoped.AddTransform(TransformAccess { hierarchies[1], 2 });
    }
    EXPECT_EQ(hierarchies[1]->hierarchySystemInterest[2], 0u);

    second.RemoveTransform(0);
    EXPECT_EQ(hierarchies[0]->hierarchySystemInterest[1], 0u);
}
}
