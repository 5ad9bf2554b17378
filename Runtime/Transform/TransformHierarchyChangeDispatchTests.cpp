#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Transform/TransformTestHierarchies.h"

namespace
{
// What the recording systems received, one call per element.
std::vector<std::vector<uint32_t>> s_CallsA;
std::vector<std::vector<uint32_t>> s_CallsB;

void Record(std::vector<std::vector<uint32_t>>& calls, const TransformAccess* transforms, uint32_t count)
{
    std::vector<uint32_t> indices;
    for (uint32_t position = 0; position < count; ++position)
        indices.push_back(transforms[position].index);
    calls.push_back(indices);
}

void RecordA(const TransformAccess* transforms, uint32_t count)
{
    Record(s_CallsA, transforms, count);
}

void RecordB(const TransformAccess* transforms, uint32_t count)
{
    Record(s_CallsB, transforms, count);
}

typedef std::vector<std::vector<uint32_t>> Calls;

class TransformHierarchyChangeDispatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_CallsA.clear();
        s_CallsB.clear();
        systemA = TransformHierarchyChangeDispatch::RegisterSystem("TestHierarchyA", kHierarchyMoved | kHierarchyParentChanged, RecordA);
        systemB = TransformHierarchyChangeDispatch::RegisterSystem("TestHierarchyB", kHierarchyDestroyed, RecordB);
        ASSERT_GE(systemA, 0);
        ASSERT_GE(systemB, 0);
    }

    void TearDown() override
    {
        TransformHierarchy::Destroy(hierarchy);
        TransformHierarchyChangeDispatch::UnregisterSystem(systemA);
        TransformHierarchyChangeDispatch::UnregisterSystem(systemB);
    }

    void Watch(TransformHierarchySystemHandle handle, std::initializer_list<uint32_t> indices)
    {
        for (uint32_t index : indices)
            TransformHierarchyChangeDispatch::SetSystemInterested(*hierarchy, index, handle, true);
    }

    TransformHierarchySystemHandle systemA = -1;
    TransformHierarchySystemHandle systemB = -1;
    TransformHierarchy* hierarchy = nullptr;
};

TEST_F(TransformHierarchyChangeDispatchTest, RegistrationFillsThirtyOneSlotsAndReusesTheFirstFreed)
{
    std::vector<TransformHierarchySystemHandle> extra;
    ConsoleCapture console;
    for (TransformHierarchySystemHandle handle; (handle = TransformHierarchyChangeDispatch::RegisterSystem("Extra", 1, RecordA)) >= 0;)
        extra.push_back(handle);
    EXPECT_EQ(gTransformHierarchyChangeDispatch->registeredSystems, 0x7FFFFFFFu);
    EXPECT_TRUE(console.Contains("TransformHierarchyChangeDispatch only supports up to 31 systems"));

    const TransformHierarchySystemHandle freedSlot = systemB;
    TransformHierarchyChangeDispatch::UnregisterSystem(systemB);
    EXPECT_EQ(systemB, -1);
    EXPECT_EQ(gTransformHierarchyChangeDispatch->systems[freedSlot].eventMask, 0u);
    EXPECT_STREQ(gTransformHierarchyChangeDispatch->systems[freedSlot].name.c_str(), "");
    systemB = TransformHierarchyChangeDispatch::RegisterSystem("TestHierarchyB", kHierarchyDestroyed, RecordB);
    EXPECT_EQ(systemB, freedSlot);

    for (TransformHierarchySystemHandle& handle : extra)
        TransformHierarchyChangeDispatch::UnregisterSystem(handle);
}

// Tree: 0 -> {1 -> {2, 3}, 4}.
TEST_F(TransformHierarchyChangeDispatchTest, EachWalkCallsMatchingSystemsWithTheirInterestedTransforms)
{
    hierarchy = BuildTestHierarchy({ -1, 0, 1, 1, 0 });
    Watch(systemA, { 0, 1, 3, 4 });
    Watch(systemB, { 2 });
    EXPECT_TRUE(TransformHierarchyChangeDispatch::IsSystemInterested(*hierarchy, 3, systemA));
    EXPECT_FALSE(TransformHierarchyChangeDispatch::IsSystemInterested(*hierarchy, 2, systemA));

    struct Case
    {
        const char* what;
        void (*notify)(TransformHierarchy&, uint32_t);
        Calls expectedA;
        Calls expectedB;
    };
    const Case cases[] = {
        { "transform", [](TransformHierarchy& h, uint32_t events) { TransformHierarchyChangeDispatch::NotifyTransform(h, 3, events); }, { { 3 } }, {} },
        { "subtree", [](TransformHierarchy& h, uint32_t events) { TransformHierarchyChangeDispatch::NotifySubtree(h, 1, events); }, { { 1, 3 } }, { { 2 } } },
        { "ancestors", [](TransformHierarchy& h, uint32_t events) { TransformHierarchyChangeDispatch::NotifyAncestors(h, 3, events); }, { { 3, 1, 0 } }, {} },
        { "nobody", [](TransformHierarchy& h, uint32_t events) { TransformHierarchyChangeDispatch::NotifyAncestors(h, -1, events); }, {}, {} },
    };
    for (const Case& test : cases)
    {
        s_CallsA.clear();
        s_CallsB.clear();
        test.notify(*hierarchy, kHierarchyParentChanged | kHierarchyDestroyed);
        EXPECT_EQ(s_CallsA, test.expectedA) << test.what;
        EXPECT_EQ(s_CallsB, test.expectedB) << test.what;
    }

    // An event no system asked for calls nobody.
    s_CallsA.clear();
    TransformHierarchyChangeDispatch::NotifySubtree(*hierarchy, 0, kHierarchyChildrenChanged);
    EXPECT_TRUE(s_CallsA.empty());

    TransformHierarchyChangeDispatch::SetSystemInterested(*hierarchy, 3, systemA, false);
    TransformHierarchyChangeDispatch::NotifyTransform(*hierarchy, 3, kHierarchyMoved);
    EXPECT_TRUE(s_CallsA.empty());
}

// 200 entries need more than the stack part of the scratch array.
TEST_F(TransformHierarchyChangeDispatchTest, LargeSubtreeNotifiesEveryInterestedTransform)
{
    hierarchy = BuildChainTestHierarchy(201);
    std::vector<uint32_t> expected;
    for (uint32_t index = 1; index <= 200; ++index)
    {
        TransformHierarchyChangeDispatch::SetSystemInterested(*hierarchy, index, systemA, true);
        expected.push_back(index);
    }
    TransformHierarchyChangeDispatch::NotifySubtree(*hierarchy, 1, kHierarchyMoved);
    EXPECT_EQ(s_CallsA, Calls { expected });

    s_CallsA.clear();
    TransformHierarchyChangeDispatch::NotifyAncestors(*hierarchy, 200, kHierarchyMoved);
    ASSERT_EQ(s_CallsA.size(), 1u);
    EXPECT_EQ(s_CallsA[0].size(), 200u);
    EXPECT_EQ(s_CallsA[0].front(), 200u);
    EXPECT_EQ(s_CallsA[0].back(), 1u);
}
}
