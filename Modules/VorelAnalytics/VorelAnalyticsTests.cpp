/*
 * Checks custom event limits, event texts, client state changes, device facts and the app running
 * timer. The fixture turns analytics on, holds the uptime clock and builds a client whose accepted
 * events stay queued, so a test sends something and then reads the pending JSON. Time moves only
 * when a test advances the clock, which makes the hourly limit and the timer intervals exact to
 * the second. Tests that touch process-wide state, such as graphics caps, batch mode or the time
 * zone, save it first and put it back.
 */
#include "Modules/VorelAnalytics/VorelAnalytics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/VorelAnalytics/AnalyticsEvents.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Modules/VorelAnalytics/UserCustomEvent.h"
#include "Modules/VorelAnalytics/VorelConnectService.h"
#include "Modules/VorelConnect/VorelConnectSettings.h"
#include "Modules/CloudWebServices/ConfigNotifier.h"
#include "Platform/iOS/System/Uptime.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Testing/Player/ScopedPreferencesSandbox.h"

using namespace VorelEngine::Analytics;
using VorelEngine::CloudWebService::EventEntry;

namespace
{
// A client that never starts, so every event it accepts stays in its pending list.
class PendingAnalytics : public VorelAnalytics
{
public:
    // Copies the queue into standard strings, so that the tests can search them and print them on
    // failure.
    std::vector<std::string> PendingTexts()
    {
        std::vector<std::string> texts;
        for (const core::string& text : CopyPendingTexts())
            texts.push_back(text.c_str());
        return texts;
    }
    // The index is not checked, so a test must first assert how many events are pending.
    int32_t PendingKind(size_t index) { return static_cast<int32_t>(m_Pending[index]->kind); }
    // As if the configuration had been applied and the client started.
    void StartWithoutService(const char* configuration = nullptr)
    {
        // The section is connected before the text is applied, and the main-thread jobs are run by
        // hand because no player loop runs them here. Without a text this part is skipped and the
        // default values stay.
        if (configuration != nullptr)
        {
            m_ConnectSection.Connect(m_ConfigNotifier, core::string("connect"));
            m_ConfigNotifier->Apply(core::string(configuration), true, true, 200);
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        }
        OnConfigApplied();
        // Sets the state directly instead of asking ChangeState, so the client counts as started
        // without going through the transitions.
        SetStateAtomic(kConnectClientStarted);
    }
};

// The fixture owns the client through a raw pointer, from SetUp to TearDown. The sandbox and the
// settings are members, so they exist before the client and outlast it.
class VorelAnalyticsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock is held before it is advanced; from here uptime stands at a known point until
        // a test moves it.
        HoldUptime();
        AdvanceHeldUptime(5000.0);
        // Both switches are set before the client is built, because the connect client's
        // constructor already reads the settings to decide on its device statistics service.
        m_Settings.Get().analyticsSettings.m_Enabled = true;
        m_Settings.Get().m_Enabled = true;
        m_Client = new PendingAnalytics();
    }
    void TearDown() override
    {
        // The client goes first, while the settings and the held clock are still in place.
        delete m_Client;
        ReleaseUptime();
    }

    int32_t SendNamed(const std::string& name) { return m_Client->SendCustomEventName(core::string(name.c_str())); }

    ScopedPreferencesSandbox m_Sandbox;
    ScopedManager<VorelConnectSettings, kVorelConnectSettingsSlot> m_Settings;
    PendingAnalytics* m_Client = nullptr;
};

// Counts the texts that contain the part, not its occurrences: a text with two matches adds one.
size_t Count(const std::vector<std::string>& texts, const char* part)
{
    size_t count = 0;
    for (const std::string& text : texts)
        count += text.find(part) != std::string::npos ? 1 : 0;
    return count;
}
}

TEST_F(VorelAnalyticsTest, DefaultLimitsCheckNameLengthItemCountAndSize)
{
    // The name limit is inclusive: 100 characters pass and 101 are refused.
    EXPECT_EQ(SendNamed(std::string(100, 'n')), kCustomEventOk);
    EXPECT_EQ(SendNamed(std::string(101, 'n')), kCustomEventSizeLimitReached);

    UserCustomEvent many(core::string("many"));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
    // The event itself takes all eleven items; the limit is applied only when the event is sent.
    for (int index = 0; index < 11; ++index)
        EXPECT_TRUE(many.AddInt32(core::string(("p" + std::to_string(index)).c_str()), index));
#pragma GCC diagnostic pop
    EXPECT_EQ(m_Client->SendCustomEvent(&many), kCustomEventTooManyItems);

    UserCustomEvent big(core::string("big"));
    const std::string value(200, 'v');
    for (const char* name : { "name_0000a", "name_0000b", "name_0000c" })
        EXPECT_TRUE(big.AddString(core::string(name), value.c_str(), value.size()));
    // Names and values both count towards the size, but the event's own name does not: 3 * (10 +
    // 200) = 630.
    EXPECT_EQ(big.GetTotalSize(), 630u);
    EXPECT_EQ(m_Client->SendCustomEvent(&big), kCustomEventSizeLimitReached);

    EXPECT_EQ(m_Client->SendCustomEvent(nullptr), kCustomEventInvalidData);
    // Only the 100-character name was queued; the four refused sends left nothing behind.
    EXPECT_EQ(m_Client->PendingTexts().size(), 1u);
}

TEST_F(VorelAnalyticsTest, ParametersKeepTheirFirstValueAndAreWrittenInInsertionOrder)
{
    UserCustomEvent event(core::string("tap"));
    EXPECT_TRUE(event.AddString(core::string("zeta"), "first", 5));
    // A second value under a used name is refused and does not count as an item, which is why four
    // items remain after five calls.
    EXPECT_FALSE(event.AddString(core::string("zeta"), "second", 6));
    EXPECT_TRUE(event.AddInt32(core::string("alpha"), -3));
    EXPECT_TRUE(event.AddBool(core::string("mid"), true));
    EXPECT_TRUE(event.AddDouble(core::string("d"), 1.5));
    EXPECT_EQ(event.GetItemCount(), 4u);
    ASSERT_EQ(m_Client->SendCustomEvent(&event), kCustomEventOk);
    const std::vector<std::string> texts = m_Client->PendingTexts();
    // Asserted rather than expected, since the following lines index the first text.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("\"type\":\"analytics.custom.v1\",\"msg\":{\"ts\":"), std::string::npos) << texts[0];
    // "zeta" stands before "alpha", which shows that the parameters are not sorted by name.
    EXPECT_NE(texts[0].find("\"name\":\"tap\",\"custom_params\":{\"zeta\":\"first\",\"alpha\":-3,\"mid\":true,\"d\":1.5}}"), std::string::npos) << texts[0];
    EXPECT_EQ(m_Client->PendingKind(0), VorelEngine::CloudWebService::kEventEntryCommonHeader);
}

TEST_F(VorelAnalyticsTest, TheHourlyLimitReportsOnceWhenReachedAndOnceWhenLifted)
{
    // Fills the whole allowance at one instant, as the held clock does not move inside the loop.
    for (int index = 0; index < 100; ++index)
        ASSERT_EQ(SendNamed("step"), kCustomEventOk) << index;
    AdvanceHeldUptime(600.0);
    EXPECT_EQ(SendNamed("step"), kCustomEventTooManyRequests);
    EXPECT_EQ(SendNamed("other"), kCustomEventTooManyRequests);  // unlisted names share one counter
    std::vector<std::string> texts = m_Client->PendingTexts();
    // 100 accepted events plus a single limit report. The two refused events are not queued, and
    // the report carries the name of the first one refused.
    ASSERT_EQ(texts.size(), 101u);
    EXPECT_NE(texts[100].find("\"type\":\"analytics.customLimitReached.v1\""), std::string::npos);
    // The two times split the hour: the 600 s already passed give 600000 and the 3000 s left give
    // 3000000.
    EXPECT_NE(texts[100].find("\"limit\":100,\"time_remaining_in_msec\":600000,\"limit_reached_in_msec\":3000000,\"name\":\"step\""), std::string::npos)
        << texts[100];

    // 600 + 3000 = 3600 s since the first event, so the hour is over and sending works again.
    AdvanceHeldUptime(3000.0);
    EXPECT_EQ(SendNamed("step"), kCustomEventOk);
    texts = m_Client->PendingTexts();
    // The 101 earlier texts, the resume report at index 101 and then the accepted event at 102.
    // Two dropped events are reported because "step" and "other" were each refused once.
    ASSERT_EQ(texts.size(), 103u);
    EXPECT_NE(texts[101].find("\"type\":\"analytics.customLimitResumed.v1\""), std::string::npos);
    EXPECT_NE(texts[101].find("\"dropped_events\":2,\"name\":\"step\""), std::string::npos) << texts[101];
    EXPECT_EQ(Count(texts, "customLimitReached"), 1u);
}

TEST_F(VorelAnalyticsTest, SwitchedOffAnalyticsAnswersBeforeAnyCheck)
{
    m_Settings.Get().analyticsSettings.m_Enabled = false;
    // A name of 500 characters would fail the length check, so this answer proves that the
    // project's switch is looked at first.
    EXPECT_EQ(SendNamed(std::string(500, 'n')), kCustomEventNotInitialized);
    EXPECT_EQ(m_Client->GetAvailability(), kCustomEventNotInitialized);
    m_Settings.Get().analyticsSettings.m_Enabled = true;
    // The client's own switch gives a different answer from the project's, and it also takes
    // "analytics" out of the enabled services.
    m_Client->SetEnabled(false);
    EXPECT_EQ(SendNamed("x"), kCustomEventDisabled);
    EXPECT_FALSE(m_Client->IsServiceEnabled("analytics"));
    m_Client->SetEnabled(true);
    EXPECT_TRUE(m_Client->IsServiceEnabled("analytics"));
    EXPECT_TRUE(m_Client->PendingTexts().empty());
}

TEST_F(VorelAnalyticsTest, ClientStateChangesFollowTheirTable)
{
    // The requested state is what the caller asks for and the target is where the client really
    // goes. They can differ: asking for 3 while in 1 leads to 2, and asking for 3 again while in 2
    // leads to 3.
    struct Case
    {
        int32_t current;
        int32_t requested;
        bool allowed;
        int32_t target;
    };
    const Case cases[] = {
        { 0, 1, true, 1 }, { 5, 1, true, 1 }, { 0, 3, false, 3 }, { 1, 1, false, 1 }, { 1, 4, false, 4 },
        { 1, 3, true, 2 }, { 2, 3, true, 3 }, { 4, 3, true, 2 }, { 3, 4, true, 4 }, { 3, 5, true, 5 },
    };
    for (const Case& test : cases)
    {
        // No row expects -1, so an allowed change that failed to write its target would show up.
        int32_t target = -1;
        EXPECT_EQ(m_Client->ResolveStateChange(test.current, test.requested, target), test.allowed) << test.current << "->" << test.requested;
        // For a refused change only the answer is checked; the target in those rows is not
        // compared.
        if (test.allowed)
        {
            EXPECT_EQ(target, test.target) << test.current << "->" << test.requested;
        }
    }
}

TEST(AnalyticsEventsTests, DeviceInfoWritesItsFortyOneFieldsInOrder)
{
    DeviceInfoEvent event;
    // A few fields are filled by hand; the others are written with whatever the new event holds.
    event.vr_device_name = "hmd";
    event.vr_device_model = "m1";
    event.vr_devices.push_back(core::string("device"));
    event.build_tags.push_back(core::string("tag"));
    event.ar_plugin_loaded = true;
    core::string text;
    VorelEngine::CloudWebService::ToJson(event, text, 0, nullptr);
    const char* const names[] = { "os_ver", "app_ver", "debug_build", "vr_device_name", "vr_device_model", "vr_devices", "build_tags",
        "ar_plugin_loaded", "device_info_hash", "model", "device_name", "cpu", "cpu_count", "cpu_freq", "ram", "vram", "screen",
        "app_resolution", "dpi", "lang", "sensors", "flags", "app_name", "app_install_mode", "app_install_store", "app_build_ver",
        "gfx_device_id", "gfx_device_vendor_id", "gfx_name", "gfx_vendor", "gfx_ver", "gfx_driver", "gfx_shader", "gfx_api", "gfx_tex",
        "gfx_rt", "gfx_flags", "max_texture_size", "copy_texture_support", "max_cubemap_size", "render_target_count" };
    // Guards the list above, so that a name lost from it cannot go unnoticed.
    ASSERT_EQ(std::size(names), 41u);
    const std::string json(text.c_str());
    size_t position = json.find("\"ts\":");
    ASSERT_NE(position, std::string::npos);
    for (const char* name : names)
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
        // Each search starts where the last name was found, so a field that is missing or written
        // too early fails. The quotes keep a search for "ram" from matching inside "vram".
        const size_t found = json.find("\"" + std::string(name) + "\":", position);
#pragma GCC diagnostic pop
        ASSERT_NE(found, std::string::npos) << name;
        position = found;
    }
}

// Bit 5 of "gfx_flags" says whether the device can draw real-time shadows: comparison sampling,
// cube render targets and render textures all needed.
TEST(AnalyticsEventsTests, GraphicsFlagsReportWhetherTheDeviceDrawsShadows)
{
    // The caps are shared by the whole process, so a copy is kept and written back after the loop.
    // The loop uses EXPECT, which lets a failing case still reach that line.
    GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCaps saved = caps;
    struct Case
    {
        bool comparison, cubeTargets;
        int32_t renderTextureSize;
        bool reported;
    };
    // The first case has all three abilities and each later one takes a single ability away, so
    // every requirement is shown to matter by itself.
    for (const Case& c : { Case { true, true, 4096, true }, Case { false, true, 4096, false }, Case { true, false, 4096, false }, Case { true, true, 0, false } })
    {
        for (bool& sampler : caps.hasShadowSamplers)
            sampler = c.comparison;
        caps.hasCubeRenderTextures = c.cubeTargets;
        caps.maxRenderTextureSize = c.renderTextureSize;
        DeviceInfoEvent event;
        FillDeviceFacts(event);
        // 32 is 1 << 5, the mask for that bit.
        EXPECT_EQ((event.gfx_flags & 32u) != 0, c.reported) << c.comparison << c.cubeTargets << c.renderTextureSize;
    }
    caps = saved;
}

TEST(AnalyticsEventsTests, InstallModesTimeOffsetAndDriverText)
{
    EXPECT_STREQ(InstallModeName(1), "store");
    EXPECT_STREQ(InstallModeName(5), "editor");
    // 0 and 6 lie just outside the named modes and give an empty string, not a null pointer.
    EXPECT_STREQ(InstallModeName(0), "");
    EXPECT_STREQ(InstallModeName(6), "");

    const char* previous = getenv("TZ");
    // Copied at once, because the pointer from getenv may no longer be valid after setenv changes
    // the variable.
    const std::string saved = previous != nullptr ? previous : "";
    // POSIX reverses the sign: "UTC-1" is a zone one hour ahead of UTC. The offset is UTC minus
    // local time, hence -3600000. Without tzset the C library could go on using the old zone.
    setenv("TZ", "UTC-1", 1);
    tzset();
    EXPECT_EQ(LocalTimeOffsetMs(1700000000), -3600000);
    // A variable that was not set is removed again, since an empty TZ is not the same as none.
    if (previous != nullptr)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();

    // The space before the driver text goes too. A version that consists of nothing but the driver
    // text is kept whole, so the result does not become empty.
    EXPECT_EQ(StripDriverFromVersion(core::string("OpenGL ES 3.0 Mesa 23.2"), core::string("Mesa 23.2")), "OpenGL ES 3.0");
    EXPECT_EQ(StripDriverFromVersion(core::string("Mesa 23.2"), core::string("Mesa 23.2")), "Mesa 23.2");
}

TEST_F(VorelAnalyticsTest, ASessionStartInitializesFromTheSettingsAndWaitsForTheConfiguration)
{
    m_Settings.Get().m_TestMode = true;
    // 3 is outside the accepted range of 0 to 2, so the folder mode checked below stays 0.
    m_Settings.Get().m_TestInitMode = 3;
    // Set before the session starts, so that the header gets "unknown" in place of a device
    // identifier.
    m_Client->SetLimitUserTracking(true);
    m_Client->OnSessionStateChanged(kAnalyticsSessionStarted, 7);
    EXPECT_EQ(m_Client->GetState(), kConnectClientInitializing);
    EXPECT_EQ(m_Client->GetFolderMode(), 0);
    const std::string appId = m_Client->GetAppId().c_str();
    // Without a project id the app id is the 6 characters of "local." and 32 lowercase hex digits.
    // The length is asserted first because the next lines cut the string at 6.
    ASSERT_EQ(appId.size(), 6u + 32u);
    EXPECT_EQ(appId.substr(0, 6), "local.");
    EXPECT_EQ(appId.find_first_not_of("0123456789abcdef", 6), std::string::npos);
    EXPECT_EQ(m_Client->GetCommonHeader().deviceid, "unknown");
    EXPECT_EQ(m_Client->GetCommonHeader().sessionid, 7u);
    EXPECT_EQ(m_Client->GetCommonHeader().appid, m_Client->GetAppId());

    PendingAnalytics other;
    // A project id that is given is used as the app id unchanged, with no prefix.
    EXPECT_TRUE(other.InitializeClient(core::string("project"), core::string("guid"), 1));
    EXPECT_EQ(other.GetAppId(), "project");
    EXPECT_FALSE(other.ChangeState(kConnectClientPaused));
    // The request is accepted, yet the client gets no further than initializing, as no
    // configuration has been applied.
    EXPECT_TRUE(other.ChangeState(kConnectClientStarted));
    EXPECT_EQ(other.GetState(), kConnectClientInitializing);
}

TEST_F(VorelAnalyticsTest, OutsideTestModeAnUnwatchedRunStaysIdle)
{
    const bool wasBatch = IsBatchMode();
    // Batch mode makes the session one that nobody watches. The settings step then fails and the
    // client returns before it asks for any state change.
    SetBatchMode(true);
    m_Client->OnSessionStateChanged(kAnalyticsSessionStarted, 9);
    SetBatchMode(wasBatch);
    EXPECT_EQ(m_Client->GetState(), kConnectClientNone);
}

TEST_F(VorelAnalyticsTest, OnlyAnAdvertisingIdentifierWithoutErrorIsSent)
{
    // The first call has an identifier but also an error, the second has neither; both are
    // dropped.
    m_Client->OnAdsIdReceived(core::string("ad-id"), true, core::string("not available"));
    m_Client->OnAdsIdReceived(core::string(), true, core::string());
    EXPECT_TRUE(m_Client->PendingTexts().empty());
    m_Client->OnAdsIdReceived(core::string("ad-id"), true, core::string());
    const std::vector<std::string> texts = m_Client->PendingTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("\"adsid\":\"ad-id\",\"ads_tracking\":true}"), std::string::npos) << texts[0];
}

TEST_F(VorelAnalyticsTest, AppRunningFollowsTheIntervalListAndAStopEndsWithAppStop)
{
    m_Client->SetAppRunningTimerEnabled(true);
    m_Client->StartWithoutService();
    m_Client->UpdateAppRunningTimer();
    size_t sent = 0;
    // Each gap is tried one second short and then in full: for 60, nothing is sent at 59 s and one
    // event at 60 s.
    for (int gap : { 60, 120, 120, 300, 600, 900, 900 })
    {
        AdvanceHeldUptime(gap - 1);
        m_Client->UpdateAppRunningTimer();
        EXPECT_EQ(m_Client->PendingTexts().size(), sent) << gap;
        AdvanceHeldUptime(1.0);
        m_Client->UpdateAppRunningTimer();
        // The macro evaluates its arguments once, so the count goes up by exactly one per gap.
        EXPECT_EQ(m_Client->PendingTexts().size(), ++sent) << gap;
    }
    EXPECT_EQ(Count(m_Client->PendingTexts(), "\"type\":\"analytics.appRunning.v1\""), sent);

    EXPECT_TRUE(m_Client->ChangeState(kConnectClientStopped));
    const std::vector<std::string> texts = m_Client->PendingTexts();
    // Seven events came from the gaps; stopping adds one last appRunning and then appStop, nine in
    // all.
    ASSERT_EQ(texts.size(), sent + 2);
    EXPECT_NE(texts[sent].find("analytics.appRunning.v1"), std::string::npos);
    EXPECT_NE(texts[sent + 1].find("analytics.appStop.v1"), std::string::npos);
}

TEST_F(VorelAnalyticsTest, ARemoteIntervalListOfOneRepeatsItsInterval)
{
    m_Client->SetAppRunningTimerEnabled(true);
    m_Client->StartWithoutService("{\"connect\":{\"app_running_timeout_in_sec\":[30]}}");
    EXPECT_EQ(m_Client->GetCurrentAppRunningInterval(), 30u);
    m_Client->UpdateAppRunningTimer();
    // Four rounds of 29 + 1 seconds show that a list with one entry does not run out.
    for (size_t sent = 1; sent <= 4; ++sent)
    {
        AdvanceHeldUptime(29.0);
        m_Client->UpdateAppRunningTimer();
        EXPECT_EQ(m_Client->PendingTexts().size(), sent - 1);
        AdvanceHeldUptime(1.0);
        m_Client->UpdateAppRunningTimer();
        EXPECT_EQ(m_Client->PendingTexts().size(), sent);
    }
}
