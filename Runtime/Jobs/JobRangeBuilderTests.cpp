/*
 * Checks how items are cut into ranges and buckets, mostly with buckets of 4 items so that the
 * split can be followed by hand. Each test gives a builder its own empty arrays, then compares
 * what Add returns with what the arrays hold. Elements without items and a bucket size of 0 are
 * covered too.
 */
#include <gtest/gtest.h>

#include "Runtime/Jobs/JobRangeBuilder.h"
#include "Runtime/Testing/ConsoleCapture.h"

namespace
{
TEST(JobRangeBuilder, ElementsSpreadOverBucketsAndBucketsShareElements)
{
    dynamic_array<JobRangeBucket> buckets;
    dynamic_array<WorkRange> ranges;
    dynamic_array<int32_t> owners;
    JobRangeBuilder builder(buckets, 4);

    JobRangeBuilder::AddResult first = builder.Add(6, ranges, owners);
    JobRangeBuilder::AddResult second = builder.Add(3, ranges, owners);
    EXPECT_EQ(first.firstRange, 0);
    EXPECT_EQ(first.rangeCount, 2);
    EXPECT_EQ(second.firstRange, 2);
    EXPECT_EQ(second.rangeCount, 2);

    // Start and item count of each range. The first element's 6 items fill bucket 0 with 4 and put
    // 2 in bucket 1; the second's 3 items take the 2 places left there and open bucket 2 for the
    // last one.
    const int64_t expectedRanges[][2] = { { 0, 4 }, { 4, 2 }, { 0, 2 }, { 2, 1 } };
    const int32_t expectedOwners[] = { 0, 0, 1, 1 };
    ASSERT_EQ(ranges.size(), 4u);
    ASSERT_EQ(owners.size(), 4u);
    for (size_t index = 0; index < 4; ++index)
    {
        EXPECT_EQ(ranges[index].startIndex, expectedRanges[index][0]) << index;
        EXPECT_EQ(ranges[index].itemCount, expectedRanges[index][1]) << index;
        EXPECT_EQ(owners[index], expectedOwners[index]) << index;
    }

    // First range and range count: bucket 1 covers ranges 1 and 2, the tail of element 0 and the
    // head of element 1.
    const int64_t expectedBuckets[][2] = { { 0, 1 }, { 1, 2 }, { 3, 1 } };
    ASSERT_EQ(builder.GetBucketCount(), 3);
    ASSERT_EQ(buckets.size(), 3u);
    for (size_t index = 0; index < 3; ++index)
    {
        EXPECT_EQ(buckets[index].firstRange, expectedBuckets[index][0]) << index;
        EXPECT_EQ(buckets[index].rangeCount, expectedBuckets[index][1]) << index;
    }
}

TEST(JobRangeBuilder, EmptyElementsCountButAddNoRange)
{
    dynamic_array<JobRangeBucket> buckets;
    dynamic_array<WorkRange> ranges;
    dynamic_array<int32_t> owners;
    JobRangeBuilder builder(buckets, 4);
    EXPECT_EQ(builder.Add(0, ranges, owners).rangeCount, 0);
    EXPECT_EQ(builder.GetBucketCount(), 0);
    builder.Add(4, ranges, owners);
    ASSERT_EQ(owners.size(), 1u);
    // The empty element took number 0, so the first range belongs to element 1.
    EXPECT_EQ(owners[0], 1);
    EXPECT_EQ(builder.GetElementCount(), 2u);
}

TEST(JobRangeBuilder, BucketsOfNoItemsAreRefusedWithAnError)
{
    dynamic_array<JobRangeBucket> buckets;
    dynamic_array<WorkRange> ranges;
    dynamic_array<int32_t> owners;
    JobRangeBuilder builder(buckets, 0);
    ConsoleCapture console;
    JobRangeBuilder::AddResult result = builder.Add(5, ranges, owners);
    EXPECT_EQ(result.rangeCount, 0);
    EXPECT_EQ(ranges.size(), 0u);
    EXPECT_TRUE(console.Contains("JobRangeBuilder")) << console.Text();
}
}
