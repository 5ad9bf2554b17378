/*
 * Checks the frame statistics on their own, then the whole reporting path from engine callbacks to
 * the JSON texts waiting in the analytics client. The fixture holds the uptime clock still, so
 * frame times are exactly what a test advances it by, and gives each test a new client and
 * manager. Most checks look for fragments of compact JSON, so they also fix the order of the
 * members.
 */
#include "Modules/PerformanceReporting/PerformanceReportingManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Modules/JSONSerialize/JsonTransferRead.h"
#include "Modules/JSONSerialize/JsonTransferWrite.h"
#include "Modules/VorelAnalytics/VorelAnalytics.h"
#include "Modules/VorelConnect/VorelConnectSettings.h"
#include "Platform/iOS/System/Uptime.h"
#include "PlatformDependent/iPhonePlayer/System/TimeBase.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Misc/PlayerLoop/FramePresentation.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Player/ScopedPreferencesSandbox.h"

using VorelEngine::Analytics::CreateVorelAnalytics;
using VorelEngine::Analytics::DestroyVorelAnalytics;
using VorelEngine::Analytics::GetVorelAnalytics;

namespace
{
std::string Stats(const FrameTimeStats& stats, int32_t target)
{
    JsonTransferWrite writer(0);
    stats.WriteStats(writer, target);
    core::string text;
    writer.OutputToString(text, kJsonOutputCompact);
    return text.c_str();
}

// A reporting manager over a client of the test's own, with analytics allowed by the settings;
// the module's client, if any, is set aside for the test.
class PerformanceReportingTest : public ::testing::Test
{
protected:
    // The order matters: the manager's constructor reads the target rate and enters its service in
    // the client, so the rate, the client and the settings have to be ready before it. The clock
    // is held first, so that no real time enters the measurements.
    void SetUp() override
    {
        HoldUptime();
        m_PreviousTarget = GetTargetFrameRate();
        SetTargetFrameRate(30);
        m_ModuleClientWasUp = GetVorelAnalytics() != nullptr;
        DestroyVorelAnalytics();
        CreateVorelAnalytics();
        m_Settings.Get().analyticsSettings.m_Enabled = true;
        m_Manager = std::make_unique<ScopedManager<PerformanceReportingManager, kPerformanceReportingManagerSlot>>();
    }
    // Undoes SetUp from the end: the manager goes while its client still exists, and the clock is
    // released last.
    void TearDown() override
    {
        m_Manager.reset();
        DestroyVorelAnalytics();
        if (m_ModuleClientWasUp)
            CreateVorelAnalytics();
        SetTargetFrameRate(m_PreviousTarget);
        ReleaseUptime();
    }

    PerformanceReporting& Reporting() { return m_Manager->Get().GetReporting(); }
    std::vector<std::string> Sent()
    {
        std::vector<std::string> texts;
        for (const core::string& text : GetVorelAnalytics()->CopyPendingTexts())
            texts.push_back(text.c_str());
        return texts;
    }
    // The clock moves first because FrameStep measures the time since the step before.
    void Frame(double seconds)
    {
        AdvanceHeldUptime(seconds);
        Reporting().FrameStep();
    }

    // Declared first and therefore destroyed last, after the settings and the manager.
    ScopedPreferencesSandbox m_Sandbox;
    ScopedManager<VorelConnectSettings, kVorelConnectSettingsSlot> m_Settings;
    std::unique_ptr<ScopedManager<PerformanceReportingManager, kPerformanceReportingManagerSlot>> m_Manager;
    int32_t m_PreviousTarget = -1;
    bool m_ModuleClientWasUp = false;
};
}

TEST(FrameTimeStatsTests, LongFramesAndTheSecondHistogram)
{
    FrameTimeStats stats;
    // The limit at 60 frames per second is about 0.01667 s, so only the first of these two frames
    // is long.
    stats.AddFrame(0.017f, 60, 0, 0);
    stats.AddFrame(0.016f, 60, 0, 0);
    EXPECT_EQ(stats.totalLongFrames, 1);
    EXPECT_EQ(stats.longFramesSinceReset, 1);

    stats.Reset();
    // The 59 frames add up to 0.9794 s and stay inside the period. The next one brings it to
    // 1.0094 s and closes it with 59 counted frames, whose first higher edge is 60.
    for (int frame = 0; frame < 59; ++frame)
        stats.AddFrame(0.0166f, 60, 0, 0);
    stats.AddFrame(0.03f, 60, 0, 0);
    EXPECT_NE(Stats(stats, 60).find("\"frame_count_by_second\":{\"60\":1}"), std::string::npos) << Stats(stats, 60);
    // Reset keeps the total, so the two frames before it count too: 2 + 59 + 1.
    EXPECT_EQ(stats.totalFrames, 62);
    EXPECT_EQ(stats.framesSinceReset, 60);
}

TEST(FrameTimeStatsTests, HistogramMembersAreInTextOrderAndEmptyStatsWriteZeros)
{
    FrameTimeStats stats;
    stats.histogram[1] = 2;   // "5"
    stats.histogram[2] = 3;   // "10"
    stats.histogram[24] = 1;  // "2147483647"
    // A target of -1 is written as 0. The names are compared as text, so "10" and "2147483647"
    // come before "5".
    const std::string text = Stats(stats, -1);
    EXPECT_NE(text.find("\"target_frame_rate\":0,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"min_dtms\":0,\"max_dtms\":0,\"variance_dtms\":0,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"frame_count_by_second\":{\"10\":3,\"2147483647\":1,\"5\":2}"), std::string::npos) << text;
}

TEST_F(PerformanceReportingTest, SceneEventsCarryTheStatisticsSinceTheLastOne)
{
    Reporting().Start();
    ASSERT_TRUE(Reporting().IsActive());
    EXPECT_TRUE(GetVorelAnalytics()->IsServiceEnabled("performance"));
    Frame(0.02);
    Frame(0.03);
    Frame(0.04);
    Reporting().SendSceneEvent("unload_scene", "ctx_scene", nullptr, nullptr, nullptr);
    // No frame passes between the two events, so the second has nothing to report. Going through
    // the callback list also shows that the manager registered itself there.
    GetGlobalCallbacks().scenesMerged.Invoke(nullptr, nullptr);
    const std::vector<std::string> sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[1].find("\"ctx_name\":\"merge_scenes\",\"ctx_scene1\":\"null\",\"ctx_scene2\":\"null\""), std::string::npos) << sent[1];
    EXPECT_NE(sent[0].find("\"type\":\"perf.renderingInfo.v3\",\"msg\":{\"ctx_name\":\"unload_scene\",\"ctx_scene\":\"null\",\"target_frame_rate\":30,"),
        std::string::npos) << sent[0];
    EXPECT_NE(sent[0].find("\"frames_since_reset\":3,"), std::string::npos) << sent[0];
    EXPECT_NE(sent[0].find("\"min_dtms\":20,\"max_dtms\":40,"), std::string::npos) << sent[0];
    EXPECT_NE(sent[1].find("\"frames_since_reset\":0,"), std::string::npos) << sent[1];
    EXPECT_NE(sent[1].find("\"min_dtms\":0,\"max_dtms\":0,\"variance_dtms\":0,"), std::string::npos) << sent[1];
    EXPECT_NE(sent[1].find("\"ts\":"), std::string::npos);
}

TEST_F(PerformanceReportingTest, ATargetRateChangeIsReportedBeforeTheNextFrameCounts)
{
    Reporting().Start();
    Frame(0.02);
    SetTargetFrameRate(60);
    // This step notices the new rate before it counts its own frame. The event therefore carries
    // only the 0.02 s frame, with 30 as the previous rate and 60 as the target, and the 0.05 s
    // frame opens the next interval.
    Frame(0.05);
    const std::vector<std::string> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("\"ctx_name\":\"changed_target_frame_rate\",\"ctx_prev_frame_rate\":30,\"target_frame_rate\":60,"), std::string::npos)
        << sent[0];
    EXPECT_NE(sent[0].find("\"frames_since_reset\":1,"), std::string::npos) << sent[0];
    EXPECT_EQ(Reporting().GetStats().framesSinceReset, 1);
}

TEST_F(PerformanceReportingTest, StartupTimeOnceAndSceneLoadTimesOnlyForBuiltScenes)
{
    Reporting().Start();
    m_Manager->Get().RecordMilestone(StartupTimestamps::kGraphicsDone);
    // The first call sends the start-up event and then a scene event for mode 2; the second call
    // sends a scene event alone.
    m_Manager->Get().OnSceneAwake(nullptr, 2);
    m_Manager->Get().OnSceneAwake(nullptr, 0);
    // Scene loading reports its timings to the reporting that has started, and to no other.
    SceneLoadTimes times;
    times.sceneName = "level1";
    // Sent with the default buildIndex, this notice must produce no event. The one with index 1
    // does, and the one after Stop finds no callback, which makes four events in all.
    GetSceneLoadTimingCallbacks().Invoke(times);
    times.buildIndex = 1;
    times.totalTime = 0.25;
    GetSceneLoadTimingCallbacks().Invoke(times);
    Reporting().Stop();
    GetSceneLoadTimingCallbacks().Invoke(times);

    const std::vector<std::string> sent = Sent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_NE(sent[0].find("\"type\":\"perf.startupTime.v1\""), std::string::npos) << sent[0];
    EXPECT_NE(sent[0].find("\"scene_done\":"), std::string::npos) << sent[0];
    // The splash screen never began in this test, so its member is absent and not written as 0.
    EXPECT_EQ(sent[0].find("\"splash_begin\""), std::string::npos) << sent[0];
    EXPECT_NE(sent[1].find("\"ctx_mode\":\"scene_load_first_scene\""), std::string::npos) << sent[1];
    EXPECT_NE(sent[2].find("\"ctx_mode\":\"scene_load\""), std::string::npos) << sent[2];
    EXPECT_NE(sent[3].find("\"type\":\"perf.sceneLoadingTime.v1\""), std::string::npos) << sent[3];
    EXPECT_NE(sent[3].find("\"scene_name\":\"level1\",\"scene_index\":1,"), std::string::npos) << sent[3];
    EXPECT_NE(sent[3].find("\"total_time\":250000"), std::string::npos) << sent[3];
}

TEST_F(PerformanceReportingTest, TheDomainMilestoneComesFromTheDomainLoadedList)
{
    // Moves the clock off its start so that the recorded time cannot be 0, the mark of an
    // unrecorded milestone. Reporting has not been started, and milestones do not need it.
    AdvanceHeldUptime(2.5);
    GetGlobalCallbacks().afterManagedDomainLoaded.Invoke();
    const StartupTimestamps& timestamps = m_Manager->Get().GetStartupTimestamps();
    EXPECT_EQ(timestamps.values[StartupTimestamps::kDomainDone], static_cast<uint64_t>(GetSecondsSinceStart() * 1000000.0));
    EXPECT_NE(timestamps.values[StartupTimestamps::kDomainDone], 0u);
    EXPECT_EQ(timestamps.values[StartupTimestamps::kAssembliesDone], 0u);
}

TEST_F(PerformanceReportingTest, TheRemoteSwitchTurnsReportingOff)
{
    Reporting().SetEnabled(true);
    Reporting().Start();
    JsonTransferRead reader("{\"performance\":{\"enabled\":false}}", 0);
    Reporting().ReadRemoteSection(reader, "performance");
    // ReadRemoteSection only queues the change; the switch is still on until the main-thread jobs
    // run.
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    EXPECT_FALSE(Reporting().GetEnabled());
    EXPECT_FALSE(GetVorelAnalytics()->IsServiceEnabled("performance"));
    // Reporting is still started here but no longer active, so neither the frame nor the scene
    // event may leave a trace.
    Frame(0.02);
    Reporting().SendSceneEvent("unload_scene", "ctx_scene", nullptr, nullptr, nullptr);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Reporting().GetStats().totalFrames, 0);
}

TEST_F(PerformanceReportingTest, FramesAreMeasuredWithoutAllocating)
{
    Reporting().Start();
    // One step runs before the counting begins, so anything only the first step allocates is left
    // out.
    Frame(0.02);
    uint64_t requests = 0;
    for (int frame = 0; frame < 200; ++frame)
    {
        // Frame times run from 13 to 19 ms. The clock is advanced outside the counted span, so
        // only the reporting calls are measured.
        AdvanceHeldUptime(0.013 + 0.001 * (frame % 7));
        const uint64_t before = GetThreadAllocationRequestCount();
        Reporting().FrameStep();
        Reporting().CheckTargetFrameRate();
        requests += GetThreadAllocationRequestCount() - before;
    }
    EXPECT_EQ(requests, 0u);
    // The early frame and the 200 of the loop share one interval, because the target rate stayed
    // the same and no event reset the statistics.
    EXPECT_EQ(Reporting().GetStats().framesSinceReset, 201);
}
