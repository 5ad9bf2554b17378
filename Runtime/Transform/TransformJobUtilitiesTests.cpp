#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/JobTestHelpers.h"
#include "Runtime/Jobs/WorkRanges.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformJobUtilities.h"

namespace
{
TransformHierarchy* FakeHierarchy(uintptr_t address)
{
    return reinterpret_cast<TransformHierarchy*>(address);
}

TEST(TransformJobUtilities, SortOrdersByHierarchyAddressThenIndex)
{
    TransformHierarchy* h1 = FakeHierarchy(0x1000);
    TransformHierarchy* h2 = FakeHierarchy(0x2000);
    TransformAccess accesses[] = { { h2, 5 }, { h1, 9 }, { h1, 2 } };
    uint32_t order[3];
    SortTransformAccessOrder(accesses, order, 3);
    EXPECT_EQ(std::vector<uint32_t>(order, order + 3), (std::vector<uint32_t> { 2, 1, 0 }));

    ApplyTransformAccessOrder(order, accesses, 3);
    EXPECT_EQ(accesses[0], (TransformAccess { h1, 2 }));
    EXPECT_EQ(accesses[1], (TransformAccess { h1, 9 }));
    EXPECT_EQ(accesses[2], (TransformAccess { h2, 5 }));
}

TEST(TransformJobUtilities, SplitNeverDividesAHierarchy)
{
    TransformHierarchy* a = FakeHierarchy(0x10);
    TransformHierarchy* b = FakeHierarchy(0x20);
    TransformHierarchy* c = FakeHierarchy(0x30);
    struct Case
    {
        std::vector<TransformHierarchy*> pointers;
        uint32_t wanted;
        std::vector<std::pair<int64_t, int64_t>> ranges;  // start, count
    };
    const Case cases[] = {
        { std::vector<TransformHierarchy*>(10, a), 4, { { 0, 10 } } },
        { { a, a, b, b, c, c }, 3, { { 0, 2 }, { 2, 2 }, { 4, 2 } } },
        { { a, a, a, b, c, c }, 3, { { 0, 3 }, { 3, 3 } } },
        { { nullptr, nullptr, a, b, b, c }, 2, { { 2, 3 }, { 5, 1 } } },
        { { nullptr, nullptr }, 2, {} },
        { {}, 2, {} },
    };
    for (const Case& test : cases)
    {
        WorkRange ranges[8];
        const int32_t count = SplitTransformRangesByHierarchy(test.pointers.data(), uint32_t(test.pointers.size()), test.wanted, ranges);
        std::vector<std::pair<int64_t, int64_t>> got;
        for (int32_t index = 0; index < count; ++index)
        {
            got.emplace_back(ranges[index].startIndex, ranges[index].itemCount);
            EXPECT_EQ(ranges[index].rangeCount, count);
        }
        EXPECT_EQ(got, test.ranges) << "case with " << test.pointers.size() << " entries";
    }
}

TEST(TransformJobUtilities, CollectHierarchyFencesSkipsEmptyAndRepeatedFencesAndClearsThem)
{
    JobTestHelpers::Gate gate;
    JobFence first;
    JobFence second;
    ScheduleJob(first, JobTestHelpers::WaitAtGate, &gate);
    ScheduleJob(second, JobTestHelpers::WaitAtGate, &gate);

    TransformHierarchy* hierarchies[4];
    for (TransformHierarchy*& hierarchy : hierarchies)
        hierarchy = TransformHierarchy::Create(1, kMemTransform);
    hierarchies[0]->fence = first;
    hierarchies[1]->fence = first;
    hierarchies[3]->fence = second;

    JobFence collected[4];
    ASSERT_EQ(CollectHierarchyFences(hierarchies, 4, collected), 2);
    EXPECT_EQ(collected[0], first);
    EXPECT_EQ(collected[1], second);
    for (TransformHierarchy* hierarchy : hierarchies)
        EXPECT_EQ(hierarchy->fence.group, nullptr);

    gate.open = true;
    CompleteJobFences(collected, 2);
    for (TransformHierarchy* hierarchy : hierarchies)
        TransformHierarchy::Destroy(hierarchy);
}
}
