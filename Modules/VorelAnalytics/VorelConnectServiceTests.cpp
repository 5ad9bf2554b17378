/*
 * Checks the session service on its own: which state changes it accepts, when it draws a new id,
 * how elapsed time adds up, and where the cloud user id comes from. Uptime is held and moved
 * forward by hand, so the millisecond values are exact, and a native listener records each
 * notification in m_Notices. Some tests call SetSessionState directly, while one goes through the
 * player's callback lists.
 */
#include "Modules/VorelAnalytics/VorelConnectService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/iOS/System/Uptime.h"
#include "PlatformDependent/iPhonePlayer/System/Preferences.h"
#include "Platform/iOS/Foundation/UserDefaults.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/Settings/PlayerSettings.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Player/ScopedPreferencesSandbox.h"

namespace
{
// The arguments of one native notification, in the order the callback receives them.
struct Notice
{
    int32_t state;
    uint64_t id;
    uint64_t elapsed;
};

// A service of the test's own over a held uptime and a preference store of its own; the
// module's service, if any, is set aside so that only this one follows the callback lists.
class VorelConnectServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HoldUptime();
        // Read before the destroy below, so TearDown knows whether to create a module service
        // again. That one is a new instance and does not carry over the old one's session.
        m_ModuleServiceWasUp = GetVorelConnectServicePtr() != nullptr;
        DestroyVorelConnectService();
        m_Service = CreateVorelConnectService();
        GetAnalyticsSessionStateCallbacks().Register(nullptr, Record, this);
    }
    void TearDown() override
    {
        // The list holds a pointer to this fixture, so the entry has to go before the fixture
        // does.
        GetAnalyticsSessionStateCallbacks().Unregister(Record, this);
        DestroyVorelConnectService();
        if (m_ModuleServiceWasUp)
            CreateVorelConnectService();
        ReleaseUptime();
    }

    static void Record(void* self, int32_t state, uint64_t id, uint64_t elapsed)
    {
        static_cast<VorelConnectServiceTest*>(self)->m_Notices.push_back({ state, id, elapsed });
    }

    // Reads back the text SetSessionState stored, so a test can compare it with the id in memory.
    uint64_t StoredSessionId() { return StringToUInt64(PrefsGetString(VorelConnectService::kSessionIdKey, "").c_str(), 100); }

    ScopedPreferencesSandbox m_Sandbox;
    VorelConnectService* m_Service = nullptr;
    std::vector<Notice> m_Notices;
    bool m_ModuleServiceWasUp = false;
};
}

TEST_F(VorelConnectServiceTest, EveryStartDrawsANewStoredSessionIdWithTheTopBitClear)
{
    uint64_t previous = 0;
    for (int round = 0; round < 3; ++round)
    {
        m_Service->SetSessionState(kAnalyticsSessionStarted);
        const uint64_t id = m_Service->GetSessionId();
        EXPECT_NE(id, 0u);
        EXPECT_NE(id, previous);
        EXPECT_EQ(id >> 63, 0u);
        EXPECT_EQ(StoredSessionId(), id);
        previous = id;
        // One millisecond, which is the elapsed value the last stop notice has to carry.
        AdvanceHeldUptime(0.001);
        m_Service->SetSessionState(kAnalyticsSessionStopped);
    }
    // Three rounds with a start and a stop each; indexes 4 and 5 are the last round.
    ASSERT_EQ(m_Notices.size(), 6u);
    EXPECT_EQ(m_Notices[4].state, kAnalyticsSessionStarted);
    EXPECT_EQ(m_Notices[5].state, kAnalyticsSessionStopped);
    // A stop keeps the id of the session it ends.
    EXPECT_EQ(m_Notices[5].id, previous);
    EXPECT_EQ(m_Notices[5].elapsed, 1u);
}

TEST_F(VorelConnectServiceTest, ResumeKeepsTheSessionWithinThirtyMinutesOfThePause)
{
    struct Case
    {
        double pausedSeconds;
        bool keeps;
    };
    // The two cases lie one second either side of the limit: 1799 s is 1799000 ms and keeps the
    // session, 1801 s is 1801000 ms and ends it.
    for (Case c : { Case { 29 * 60 + 59, true }, Case { 30 * 60 + 1, false } })
    {
        m_Notices.clear();
        m_Service->SetSessionState(kAnalyticsSessionStarted);
        const uint64_t id = m_Service->GetSessionId();
        AdvanceHeldUptime(600);
        m_Service->SetSessionState(kAnalyticsSessionPaused);
        AdvanceHeldUptime(c.pausedSeconds);
        // Still the 600 s before the pause: time spent paused is not counted.
        EXPECT_EQ(m_Service->GetSessionElapsedMs(), 600000u);
        m_Service->SetSessionState(kAnalyticsSessionResumed);
        EXPECT_EQ(m_Service->GetSessionId() == id, c.keeps) << c.pausedSeconds;
        // A kept session goes on from its stored time, while a new one begins at 0.
        EXPECT_EQ(m_Service->GetSessionElapsedMs(), c.keeps ? 600000u : 0u) << c.pausedSeconds;
        ASSERT_EQ(m_Notices.size(), 3u);
        EXPECT_EQ(m_Notices[1].elapsed, 600000u);
        EXPECT_EQ(m_Notices[2].elapsed, c.keeps ? 600000u : 0u);
        // Elapsed grows again once resumed.
        AdvanceHeldUptime(5);
        EXPECT_EQ(m_Service->GetSessionElapsedMs(), c.keeps ? 605000u : 5000u);
        // Puts the service back to stopped for the next case. The notice it sends is removed by
        // the clear at the top of the loop.
        m_Service->SetSessionState(kAnalyticsSessionStopped);
    }
}

TEST_F(VorelConnectServiceTest, OnlyAStartLeavesTheStoppedStateAndRepeatsAreIgnored)
{
    // From the stopped state a pause and a resume are refused, and a stop is a repeat. None of
    // them draws an id or sends a notice.
    for (int32_t state : { kAnalyticsSessionPaused, kAnalyticsSessionResumed, kAnalyticsSessionStopped })
        m_Service->SetSessionState(state);
    EXPECT_EQ(m_Service->GetSessionState(), kAnalyticsSessionStopped);
    EXPECT_EQ(m_Service->GetSessionId(), 0u);
    EXPECT_TRUE(m_Notices.empty());

    m_Service->SetSessionState(kAnalyticsSessionStarted);
    m_Service->SetSessionState(kAnalyticsSessionPaused);
    m_Service->SetSessionState(kAnalyticsSessionPaused);
    // The start and the first pause; the second pause is a repeat.
    EXPECT_EQ(m_Notices.size(), 2u);
}

TEST_F(VorelConnectServiceTest, PlayerLifeCallbacksDriveTheSession)
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    // Mode 3 is neither of the two modes that start a session, unlike 2 and 4 below.
    callbacks.afterSceneIntegration.Invoke(nullptr, 3);
    EXPECT_EQ(m_Service->GetSessionState(), kAnalyticsSessionStopped);
    callbacks.afterSceneIntegration.Invoke(nullptr, 2);
    EXPECT_EQ(m_Service->GetSessionState(), kAnalyticsSessionStarted);
    callbacks.pauseChanged.Invoke(true);
    EXPECT_EQ(m_Service->GetSessionState(), kAnalyticsSessionPaused);
    callbacks.pauseChanged.Invoke(false);
    EXPECT_EQ(m_Service->GetSessionState(), kAnalyticsSessionResumed);
    callbacks.applicationQuit.Invoke();
    EXPECT_EQ(m_Service->GetSessionState(), kAnalyticsSessionStopped);
    // A fresh start before each of the remaining stop callbacks, because a stop from the stopped
    // state would pass without showing that the callback is connected.
    callbacks.afterSceneIntegration.Invoke(nullptr, 4);
    callbacks.managedRuntimeHook.Invoke();
    EXPECT_EQ(m_Service->GetSessionState(), kAnalyticsSessionStopped);
    callbacks.afterSceneIntegration.Invoke(nullptr, 4);
    callbacks.exitingPlayMode.Invoke();
    EXPECT_EQ(m_Service->GetSessionState(), kAnalyticsSessionStopped);
    // Start, pause, resume and stop make four, and the two further pairs of start and stop make
    // eight.
    EXPECT_EQ(m_Notices.size(), 8u);

    // A destroyed service follows nothing.
    DestroyVorelConnectService();
    // A service still registered would answer this with a ninth notice.
    callbacks.afterSceneIntegration.Invoke(nullptr, 2);
    // Gives the fixture a live service again; creating one sends no notice.
    m_Service = CreateVorelConnectService();
    EXPECT_EQ(m_Notices.size(), 8u);
}

TEST_F(VorelConnectServiceTest, ManagedListenerHearsEveryChange)
{
    // Notify skips managed listeners while there is no scripting manager, so one has to exist for
    // this test.
    ScopedFixtureMonoManager manager;
    m_Service->SetSessionState(kAnalyticsSessionStarted);
    AdvanceHeldUptime(2);
    m_Service->SetSessionState(kAnalyticsSessionPaused);
    const std::string id = std::to_string(m_Service->GetSessionId());
    // The fields are state, session id, elapsed milliseconds and whether the session is new: the
    // start reports 0 and 1, the pause two seconds later 2000 and 0.
    const std::vector<std::string> expected { "1 " + id + " 0 1", "2 " + id + " 2000 0" };
    EXPECT_EQ(GetManagedModuleFixtureCalls().sessionStateCalls, expected);
}

TEST_F(VorelConnectServiceTest, CloudUserIdIsKeptGeneratedWhenAbsentOrAllZeroAndSynced)
{
    // Gives the test player settings of its own, whose project id is set further down for the
    // legacy lookup.
    ScopedManager<PlayerSettings, kPlayerSettingsSlot> playerSettings;
    PrefsSetString(VorelConnectService::kCloudUserIdKey, "00000000000000000000000000000000");
    const std::string generated = m_Service->GetCloudUserId().c_str();
    EXPECT_EQ(generated.size(), 32u);
    EXPECT_EQ(generated.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(generated, "00000000000000000000000000000000");
    // Synced: a store loaded anew has it.
    ResetStandardUserDefaults();
    EXPECT_EQ(std::string(PrefsGetString(VorelConnectService::kCloudUserIdKey, "").c_str()), generated);

    // A stored id is taken as it is; a legacy values file comes next.
    DestroyVorelConnectService();
    // A new instance is needed for each source, because the service keeps the id it has found and
    // does not read the preferences again.
    m_Service = CreateVorelConnectService();
    PrefsSetString(VorelConnectService::kCloudUserIdKey, "stored");
    EXPECT_STREQ(m_Service->GetCloudUserId().c_str(), "stored");

    DestroyVorelConnectService();
    m_Service = CreateVorelConnectService();
    PrefsSetString(VorelConnectService::kCloudUserIdKey, "");
    // The project id is the folder name in the path below, which is how the service finds the
    // file.
    playerSettings.Get().cloudProjectId = "p";
    m_Sandbox.Folder().WriteFile("Documents/Vorel/p/Analytics/values", "{\"userid\":\"legacy\"}");
    EXPECT_STREQ(m_Service->GetCloudUserId().c_str(), "legacy");
    // The legacy id has also been copied into the preferences.
    EXPECT_STREQ(PrefsGetString(VorelConnectService::kCloudUserIdKey, "").c_str(), "legacy");
}
