/*
 * Checks the static mappings between a thread level, its quality-of-service class and its
 * scheduling priority, without starting a thread. The forward mapping runs from a table, and the
 * reverse mapping uses the same kRange, so both speak of the same priorities. The reverse
 * direction also takes the current level, because an obtained priority may match no level.
 */
#include <gtest/gtest.h>

#include "Runtime/Threads/PlatformThread.h"

namespace
{
struct LevelCase
{
    int32_t level;
    uint32_t qualityClass;
    int32_t schedulingPriority;  // in kRange
};

// A policy with a real range, as the scheduler's real-time policies have.
const SchedulingRange kRange = { 1, 99, 50 };

// Levels -1 and 6 get class 21 and the range's minimum, the same pair as kAboveNormalPriority.
// Below normal lies halfway from the minimum to the creation priority: 1 + (50 - 1) / 2 is 25.
const LevelCase kLevelCases[] = {
    { kLowPriority, 9, 1 },
    { kBelowNormalPriority, 17, 25 },
    { kNormalPriority, 21, 50 },
    { kAboveNormalPriority, 21, 1 },
    { kHighPriority, 25, 99 },
    { kRealtimePriority, 33, 99 },
    { -1, 21, 1 },
    { 6, 21, 1 },
};
}

TEST(PlatformThread, LevelPicksQualityOfServiceClassAndSchedulingPriority)
{
    for (const LevelCase& levelCase : kLevelCases)
    {
        EXPECT_EQ(levelCase.qualityClass, PlatformThread::QualityOfServiceClassForLevel(levelCase.level)) << levelCase.level;
        EXPECT_EQ(levelCase.schedulingPriority, PlatformThread::SchedulingPriorityForLevel(levelCase.level, kRange)) << levelCase.level;
    }
}

TEST(PlatformThread, BelowNormalPriorityHalvesTowardZero)
{
    // 52 - 1 is 51, whose half truncates to 25, so 26 is expected.
    EXPECT_EQ(1 + 50 / 2, PlatformThread::SchedulingPriorityForLevel(kBelowNormalPriority, SchedulingRange{ 1, 99, 52 }));
    // A creation priority under the minimum: (5 - 10) / 2 is -2, not -3.
    EXPECT_EQ(8, PlatformThread::SchedulingPriorityForLevel(kBelowNormalPriority, SchedulingRange{ 10, 20, 5 }));
}

TEST(PlatformThread, PriorityNotGrantedCorrectsLevelToWhatWasObtained)
{
    struct ObtainedCase
    {
        int32_t obtained;
        int32_t currentLevel;
        int32_t correctedLevel;
    };
    // In the first four rows the current level differs from the corrected one, so handing the
    // level back unchanged would fail them.
    const ObtainedCase cases[] = {
        { 1, kHighPriority, kLowPriority },
        { 25, kHighPriority, kBelowNormalPriority },
        { 50, kLowPriority, kNormalPriority },
        { 99, kLowPriority, kHighPriority },
        { 70, kRealtimePriority, kRealtimePriority },  // matches no level: unchanged
    };
    for (const ObtainedCase& obtainedCase : cases)
        EXPECT_EQ(obtainedCase.correctedLevel, PlatformThread::LevelForSchedulingPriority(obtainedCase.obtained, obtainedCase.currentLevel, kRange)) << obtainedCase.obtained;

    // With every bound equal, the minimum is matched first.
    EXPECT_EQ(kLowPriority, PlatformThread::LevelForSchedulingPriority(0, kHighPriority, SchedulingRange{ 0, 0, 0 }));
}
