/*
 * Checks that creating the global manager twice keeps one object and that its queries answer zero.
 */
#include "Runtime/GfxDevice/FrameTimingManager.h"

#include <gtest/gtest.h>

TEST(FrameTimingManager, ReportsNoTimingsBetweenCreationAndDestruction)
{
    // The engine may already have made the manager; the test then leaves it alive and skips the
    // destruction check.
    const bool existed = GetFrameTimingManager() != nullptr;
    CreateFrameTimingManager();
    FrameTimingManager* manager = GetFrameTimingManager();
    ASSERT_NE(manager, nullptr);
    CreateFrameTimingManager();
    EXPECT_EQ(GetFrameTimingManager(), manager);
    manager->CaptureFrameTimings();
    const FrameTimingManager::Timings timings = manager->GetLatestTimings();
    EXPECT_EQ(timings.words[0] | timings.words[1], 0u);
    EXPECT_EQ(manager->GetVSyncsPerSecond(), 0u);
    EXPECT_EQ(manager->GetCpuTimerFrequency(), 0u);
    if (!existed)
    {
        DestroyFrameTimingManager();
        EXPECT_EQ(GetFrameTimingManager(), nullptr);
    }
}
