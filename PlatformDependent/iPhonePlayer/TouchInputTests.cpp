/*
 * Checks the frame table through its public calls: which touches count as active, what a refused
 * copy leaves behind, and how a commit treats too many records or a null array. The table is
 * shared by the whole process, so the fixture empties it after each test.
 */
#include "PlatformDependent/iPhonePlayer/TouchInput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Fields not set here are zero, and the position follows from the finger (finger 7 sits at x =
// 70), so records of different fingers differ in more than their id.
TouchRecord MakeTouch(int32_t finger, int32_t phase, int32_t type)
{
    TouchRecord record {};
    record.fingerId = finger;
    record.positionX = 10.0f * static_cast<float>(finger);
    record.phase = phase;
    record.type = type;
    return record;
}

class TouchInputTest : public ::testing::Test
{
protected:
    void TearDown() override { ResetTouchesForFrame(); }
};
}

TEST_F(TouchInputTest, ActiveTouchesSkipEndedCancelledAndIndirectOnes)
{
    const TouchRecord touches[] = {
        MakeTouch(0, kTouchPhaseBegan, kTouchTypeDirect),
        MakeTouch(1, kTouchPhaseMoved, kTouchTypeStylus),
        MakeTouch(2, kTouchPhaseStationary, kTouchTypeIndirect),
        MakeTouch(3, kTouchPhaseEnded, kTouchTypeDirect),
        MakeTouch(4, kTouchPhaseCancelled, kTouchTypeDirect),
    };
    CommitTouchRecords(touches, 5);
    EXPECT_EQ(TouchRecordCount(), 5u);
    // Only fingers 0 and 1 are left: 2 is indirect, 3 has ended and 4 is cancelled.
    EXPECT_EQ(CountActiveTouches(), 2u);

    TouchRecord copy {};
    ASSERT_TRUE(CopyTouchRecord(3, &copy));
    // A byte comparison is sound here, as the 17 four-byte fields fill the 68 bytes with no
    // padding.
    EXPECT_EQ(std::memcmp(&copy, &touches[3], sizeof(TouchRecord)), 0);

    ResetTouchesForFrame();
    EXPECT_EQ(TouchRecordCount(), 0u);
    EXPECT_EQ(CountActiveTouches(), 0u);
}

TEST_F(TouchInputTest, CopyOutsideTheFrameLeavesTheDestinationAlone)
{
    const TouchRecord touch = MakeTouch(7, kTouchPhaseBegan, kTouchTypeDirect);
    CommitTouchRecords(&touch, 1);
    TouchRecord destination = MakeTouch(99, kTouchPhaseEnded, kTouchTypeStylus);
    const TouchRecord before = destination;
    // One record is committed, so index 1 is the first one outside.
    EXPECT_FALSE(CopyTouchRecord(1, &destination));
    // The largest index must be refused as well, not wrapped round to a valid one.
    EXPECT_FALSE(CopyTouchRecord(0xFFFFFFFFu, &destination));
    EXPECT_EQ(std::memcmp(&destination, &before, sizeof(TouchRecord)), 0);
    EXPECT_FALSE(CopyTouchRecord(0, nullptr));
}

TEST_F(TouchInputTest, CommitKeepsAtMostTheTableSizeAndNullCommitsNothing)
{
    std::vector<TouchRecord> many(kMaxTouchCount + 5, MakeTouch(1, kTouchPhaseMoved, kTouchTypeDirect));
    CommitTouchRecords(many.data(), static_cast<uint32_t>(many.size()));
    EXPECT_EQ(TouchRecordCount(), static_cast<uint32_t>(kMaxTouchCount));
    EXPECT_EQ(CountActiveTouches(), static_cast<uint32_t>(kMaxTouchCount));

    // The count of 3 must be ignored, and the full table from before must not remain.
    CommitTouchRecords(nullptr, 3);
    EXPECT_EQ(TouchRecordCount(), 0u);
}
