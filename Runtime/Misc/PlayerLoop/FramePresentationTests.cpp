/*
 * Runs the drawing and presenting functions against a null device that records each call by name,
 * so the tests can check which calls were made and in what order. RunFrame chains the functions
 * the way the loop does and reports at which points the frame was shown. The presentation flags
 * and target rate outlive a single test, so the fixture resets them. The last test needs no
 * device: it feeds vertical sync counts and target rates through a temporary quality-settings
 * object.
 */
#include "Runtime/Misc/PlayerLoop/FramePresentation.h"

#include <gtest/gtest.h>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/DynamicVBO/DynamicVBO.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/ScopedStackTracePolicies.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
// Must match the text logged by PresentFrame exactly, because one test compares the whole console
// output.
const char* const kDeviceLost = "Skipped rendering frame because GfxDevice is in invalid state (device lost)";

class FramePresentationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(IsGfxDevice()) << "the engine runtime owns the device";
        m_Device = NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice);
        InitializeGfxDevice(m_Device);
        ResetFramePresentationState();
        m_WasGraphicsActive = IsGraphicsActive();
        SetGraphicsActive(true);
    }

    void TearDown() override
    {
        // Ends the device through the global that InitializeGfxDevice set; m_Device is not deleted
        // separately.
        DestroyGfxDevice();
        SetGraphicsActive(m_WasGraphicsActive);
        ResetFramePresentationState();
        SetTargetFrameRate(-1);
    }

    // One frame as the player loop runs it: present step at the start, drawing, present step
    // at the end. Answers at which points the frame was presented.
    std::string RunFrame()
    {
        std::string presents;
        m_Device->ClearCalls();
        PresentBeforeUpdate();
        if (m_Device->CountCalls("PresentFrame") > 0)
            presents += "before ";
        // Cleared again so that a present at the start of the frame is not counted a second time
        // at its end.
        m_Device->ClearCalls();
        PresentFrame(false);
        PresentAfterDraw();
        if (m_Device->CountCalls("PresentFrame") > 0)
            presents += "after";
        return presents;
    }

    GfxDeviceNull* m_Device = nullptr;
    bool m_WasGraphicsActive = false;
};
}

TEST_F(FramePresentationTest, PresentModeDecidesWhenFramesAreShown)
{
    EXPECT_EQ(RunFrame(), "after");
    EXPECT_EQ(RunFrame(), "after");

    // The two frames above have used up the first-frame request, so it is set again before the
    // other mode is tried.
    ResetFramePresentationState();
    m_Device->SetPresentMode(kPresentBeforeUpdate);
    // The first frame presents at once (a frame is pending from the start) and, being the
    // first, its own drawing at its end; later frames at the start of the next one.
    EXPECT_EQ(RunFrame(), "before after");
    // The first frame was shown at its own end, so nothing is pending when the second starts, and
    // the request flag is used up by then. The second drawing therefore waits and is shown at the
    // start of the third.
    EXPECT_EQ(RunFrame(), "");
    EXPECT_EQ(RunFrame(), "before ");
    EXPECT_TRUE(IsFramePending());
}

TEST_F(FramePresentationTest, PresentFrameRendersOneDisplayAndFinishesTheDeviceFrame)
{
    PresentFrame(true);
    // SetSRGBWrite 0 stands here three times for three reasons: linear colour space is not active,
    // the overlay switches sRGB writing off, and the overlay then restores the earlier value,
    // which was also 0.
    const char* const expected[] = {
        "IsValidState", "SetSRGBWrite 0", "BeginFrame", "SetActiveDisplay 0", "GetSRGBWrite", "SetSRGBWrite 0",
        "SetSRGBWrite 0", "EndGeometryJobFrame", "SyncPendingGfxJobs",
    };
    const dynamic_array<core::string>& calls = m_Device->GetCalls();
    // Fatal on purpose: the checks below index up to four entries past the expected list.
    ASSERT_GE(calls.size(), std::size(expected) + 4);
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(calls[i], expected[i]) << i;
    // The dynamic geometry starts the frame the shared counter has just advanced to.
    EXPECT_EQ(calls[std::size(expected)], FormatString("BeginDynamicVBOFrame %u", GetDynamicVBOFrameWord(false)));
    EXPECT_EQ(calls[std::size(expected) + 1], "EndFrame");
    EXPECT_EQ(calls[std::size(expected) + 2], "SetInvertProjectionMatrix 0");
    EXPECT_EQ(calls[std::size(expected) + 3], "PresentFrame");
    EXPECT_FALSE(IsFramePending());
    EXPECT_FALSE(m_Device->IsInsideFrame());
}

TEST_F(FramePresentationTest, ADeviceThatDoesNotAdvanceKeepsItsJobsAndGeometryFrame)
{
    m_Device->SetAdvancesFrame(false);
    PresentFrame(false);
    EXPECT_EQ(m_Device->CountCalls("EndGeometryJobFrame"), 1);
    EXPECT_EQ(m_Device->CountCalls("SyncPendingGfxJobs"), 0);
    // The recorded text ends with a frame number, so the check looks for the name at position 0
    // instead of comparing the whole entry.
    for (const core::string& call : m_Device->GetCalls())
        EXPECT_NE(call.find("BeginDynamicVBOFrame"), 0u) << call.c_str();
}

TEST_F(FramePresentationTest, DisplayHooksAreCalledWithTheDisplayIndex)
{
    static int32_t s_Calls[2];
    // -1 is no display index, so a 0 afterwards proves that the hook was called and was given
    // display 0.
    s_Calls[0] = s_Calls[1] = -1;
    PlayerLoopFrameHook* hooks = GetPlayerLoopStepTable().frameHooks;
    PlayerLoopFrameHook saved[2] = { hooks[5], hooks[6] };
    // Elements 5 and 6 are slots 229 and 230. The plus sign turns the lambda into a plain function
    // pointer, which works only without captures; that is why the results go into a static array.
    hooks[5] = reinterpret_cast<PlayerLoopFrameHook>(+[](int32_t display) { s_Calls[0] = display; });
    hooks[6] = reinterpret_cast<PlayerLoopFrameHook>(+[](int32_t display) { s_Calls[1] = display; });
    PresentFrame(false);
    hooks[5] = saved[0];
    hooks[6] = saved[1];
    EXPECT_EQ(s_Calls[0], 0);
    EXPECT_EQ(s_Calls[1], 0);
}

TEST_F(FramePresentationTest, LostDeviceSkipsTheFrameUnlessItRecovers)
{
    // Stack traces would add lines to the console and break the exact comparison further down.
    ScopedStackTracePolicies plainLog(kStackTraceLogNone);
    m_Device->SetValidState(false);
    {
        ConsoleCapture console;
        // Recovery succeeds here, so the frame is drawn and nothing is logged.
        PresentFrame(false);
        EXPECT_FALSE(console.Contains(kDeviceLost));
    }
    EXPECT_EQ(m_Device->CountCalls("BeginFrame"), 1);

    m_Device->SetRecoverySucceeds(false);
    m_Device->SetValidState(false);
    // Drops the calls of the recovered frame, so the zero counts below concern just the two
    // skipped ones.
    m_Device->ClearCalls();
    ConsoleCapture console;
    PresentFrame(true);
    PresentFrame(true);
    // One line per skipped frame: the message is not held back when it repeats.
    EXPECT_EQ(console.Text(), std::string(kDeviceLost) + "\n" + kDeviceLost + "\n");
    EXPECT_EQ(m_Device->CountCalls("BeginFrame"), 0);
    EXPECT_EQ(m_Device->CountCalls("PresentFrame"), 0);
}

TEST_F(FramePresentationTest, BatchModeAndInactiveGraphicsNeverPresent)
{
    // In this mode, with both flags fresh from SetUp, either present step would show a frame if
    // its batch-mode check were gone, so the zero at the end means something.
    m_Device->SetPresentMode(kPresentBeforeUpdate);
    SetBatchMode(true);
    PresentBeforeUpdate();
    PresentAfterDraw();
    SetBatchMode(false);
    SetGraphicsActive(false);
    PresentAfterDraw();
    EXPECT_EQ(m_Device->CountCalls("PresentFrame"), 0);
}

TEST_F(FramePresentationTest, FrameStatisticsAreResetInTheStepOfThePresentMode)
{
    // The device is in after-draw mode here, so of the two steps only the end-of-frame one resets
    // the statistics, which gives a count of 1. After the mode change the roles swap.
    ResetFrameStatsAfterPresent();
    ResetFrameStatsAtEndOfFrame();
    EXPECT_EQ(m_Device->CountCalls("ResetFrameStats"), 1);
    m_Device->SetPresentMode(kPresentBeforeUpdate);
    m_Device->ClearCalls();
    ResetFrameStatsAtEndOfFrame();
    EXPECT_EQ(m_Device->CountCalls("ResetFrameStats"), 0);
    ResetFrameStatsAfterPresent();
    EXPECT_EQ(m_Device->CountCalls("ResetFrameStats"), 1);
}

TEST(FramePresentation, EffectiveTargetFrameRate)
{
    // A screen manager that already exists is used and left alone; only one created here is
    // released at the end.
    const bool ownsScreenManager = GetScreenManager() == nullptr;
    if (ownsScreenManager)
        InitializeScreenManager();
    Object* previousQuality = GetManagerFromContext(kQualitySettingsSlot);
    QualitySettings* quality = static_cast<QualitySettings*>(Object::Produce(&QualitySettings::s_TypeRecord, &QualitySettings::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    quality->m_QualitySettings.push_back(QualitySetting());
    SetManagerInContext(kQualitySettingsSlot, quality);
    const int32_t refreshRate = GetScreenManager()->GetCurrentRefreshRate() > 0 ? GetScreenManager()->GetCurrentRefreshRate() : 60;
    // The expected values below are worked out for 60 Hz, so the test stops on a screen with
    // another rate.
    ASSERT_EQ(refreshRate, 60);

    struct Case
    {
        int32_t vSyncCount;
        int32_t targetFrameRate;
        int32_t expected;
    };
    // With a count of 2 the result is 60 / 2 = 30, and the target of -1 is ignored. With a count
    // of 0 the target decides: 45 passes unchanged, 5000 is capped at 1000, and 0 and -1 both give
    // -1.
    const Case cases[] = {
        { 2, -1, 30 },
        { 1, -1, 60 },
        { 0, -1, -1 },
        { 0, 0, -1 },
        { 0, 45, 45 },
        { 0, 5000, 1000 },
    };
    for (const Case& test : cases)
    {
        quality->m_QualitySettings[0].vSyncCount = test.vSyncCount;
        SetTargetFrameRate(test.targetFrameRate);
        EXPECT_EQ(GetEffectiveTargetFrameRate(), test.expected) << test.vSyncCount << " " << test.targetFrameRate;
    }
    const bool wasBatchMode = IsBatchMode();
    SetBatchMode(true);
    // The count stays at 2, so the 0 below can only come from batch mode.
    quality->m_QualitySettings[0].vSyncCount = 2;
    EXPECT_EQ(GetEffectiveVSyncCount(), 0);
    SetBatchMode(wasBatchMode);

    SetTargetFrameRate(-1);
    // The earlier settings return to the slot before the temporary object is destroyed, so the
    // slot is not left pointing at it.
    SetManagerInContext(kQualitySettingsSlot, previousQuality);
    Object::DestroySingleObject(quality);
    if (ownsScreenManager)
        ReleaseScreenManager();
}
