/*
 * Runs a VorelAnalytics client against a loopback HTTP server and checks which requests and events
 * arrive over one or more simulated player runs. BeginRun puts the managers in place and starts a
 * client, Start hands it a session, and EndRun takes the run down again. Preferences, folders and
 * the server's request log outlive a run, so event counts add up across the runs of a test. The
 * waits call Pump themselves to move main-thread jobs and web service handlers along, so a test
 * waits for a state or a count before it reads the log.
 */
#include "Modules/VorelAnalytics/VorelAnalytics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "Modules/CloudWebServices/CloudWebServicesManager.h"
#include "Modules/VorelAnalytics/UserCustomEvent.h"
#include "Modules/VorelAnalytics/VorelConnectService.h"
#include "Modules/VorelConnect/VorelConnectSettings.h"
#include "Modules/VorelWebRequest/VorelWebRequestManager.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/Network/NSURLConnection.h"
#include "Platform/iOS/System/Uptime.h"
#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Network/LoopbackServer.h"
#include "Runtime/Testing/Player/ScopedPreferencesSandbox.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Testing/WaitUntil.h"
#include "Runtime/Testing/Web/TestWebTransport.h"
#include "Tools/DataBuilder/ConnectSettingsWriter.h"

using namespace VorelEngine::Analytics;

namespace
{
// Installed by SetUp and removed by TearDown, so the time it gives does not move while a test
// runs.
uint64_t FixedWallClock()
{
    return 1700000000000ull;
}

// The analytics service on a loopback port: the configuration answers with the test's document,
// every events request with 200.
class AnalyticsService
{
public:
    AnalyticsService()
        : m_Server([this](const LoopbackServer::Request& request) {
            std::string body;
            if (request.requestLine.find("/config") != std::string::npos)
            {
                // Pairs with the lock in SetConfig. The document is copied under the lock and the
                // reply is built from the copy. A request without /config in its request line
                // keeps an empty body and is answered with Content-Length: 0.
                std::lock_guard<std::mutex> lock(m_Mutex);
                body = m_Config;
            }
            return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        })
    {
    }
    // Affects later configuration requests, not one already answered, so a test that needs its own
    // document calls this before Start.
    void SetConfig(const std::string& config)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Config = config;
    }
    std::string Url(const char* path) const { return m_Server.Url(path); }
    std::vector<LoopbackServer::Request> Requests() const { return m_Server.Requests(); }

    std::vector<LoopbackServer::Request> ConfigRequests() const { return Filter("/config"); }
    // The "type" of every event line of the events requests, in the order they arrived.
    std::vector<std::string> EventTypes() const
    {
        std::vector<std::string> types;
        for (const std::string& line : EventLines())
        {
            std::smatch match;
            // The first type on the line counts: "type":"analytics.appStart.v1" gives
            // analytics.appStart.v1. A line without a type adds nothing, so this list can be
            // shorter than EventLines.
            if (std::regex_search(line, match, std::regex("\"type\":\"([^\"]+)\"")))
                types.push_back(match[1]);
        }
        return types;
    }
    std::vector<std::string> EventLines() const
    {
        std::vector<std::string> lines;
        for (const LoopbackServer::Request& request : Filter("/v1/events"))
        {
            // Starting at the first newline skips the first line of the body, which is not taken
            // as an event. For the body "h\na\nb\n" start is 1 and end is 3, which gives "a"; then
            // start is 3 and end is 5, which gives "b"; then start + 1 equals the size and the
            // loop ends. A last line without a newline is taken up to the end of the body.
            size_t start = request.body.find('\n');
            while (start != std::string::npos && start + 1 < request.body.size())
            {
                const size_t end = request.body.find('\n', start + 1);
                lines.push_back(request.body.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1));
                start = end;
            }
        }
        return lines;
    }

private:
    std::vector<LoopbackServer::Request> Filter(const char* path) const
    {
        std::vector<LoopbackServer::Request> found;
        for (const LoopbackServer::Request& request : m_Server.Requests())
        {
            // A substring match on the whole request line, so the method and the rest of the line
            // do not matter.
            if (request.requestLine.find(path) != std::string::npos)
                found.push_back(request);
        }
        return found;
    }

    std::mutex m_Mutex;
    std::string m_Config = "{\"connect\":{\"session\":{\"grouping\":{\"max_num_in_queue\":1,\"max_timeout_in_sec\":1}}}}";
    // Declared last so that it is built after, and destroyed before, the mutex and the document
    // its callback uses.
    LoopbackServer m_Server;
};

// A run of the player as far as analytics goes: connect settings in test mode pointing at the
// loopback service, the web services manager, and a client of the test's own. Each run keeps
// the folders and preferences of the runs before it.
class VorelConnectClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(InstallTestWebTransport());
        NSURLConnection::SetHostResolver(ResolveLoopbackTestHosts);
        SetTimestampWallClock(FixedWallClock);
        GetApplicationInfo().bundleVersion = "1.0";
        // Read before CreateVorelConnectService below, which would make it true in every case;
        // TearDown uses it to decide whether the service is the test's to destroy.
        m_ServiceWasUp = GetVorelConnectServicePtr() != nullptr;
        // The baseline EndRun waits to get back to, taken before the test issues requests of its
        // own.
        m_RequestsBefore = GetVorelWebRequestManager().GetLiveRequestCount();
        CreateVorelConnectService();
    }
    void TearDown() override
    {
        // Ends a run the test left open, and returns at once when the test has ended it already.
        // It comes first because the run's last requests may still need the host resolver and the
        // clock that are removed below.
        EndRun();
        if (!m_ServiceWasUp)
            DestroyVorelConnectService();
        GetApplicationInfo().bundleVersion = "";
        SetTimestampWallClock(nullptr);
        NSURLConnection::SetHostResolver(nullptr);
    }

    // The settings are filled in before StartClient, so the client is created with the test URLs
    // and the enabled flags already in place. Each call needs an EndRun before the next one, or
    // the pointers to the first run's objects are overwritten.
    void BeginRun()
    {
        m_WebServices = new ScopedManager<CloudWebServicesManager, kCloudWebServicesManagerSlot>();
        m_Settings = new ScopedManager<VorelConnectSettings, kVorelConnectSettingsSlot>();
        VorelConnectSettings& settings = m_Settings->Get();
        settings.m_Enabled = true;
        settings.m_TestMode = true;
        settings.m_TestConfigUrl = m_Service.Url("/config").c_str();
        settings.m_TestEventUrl = m_Service.Url("/v1/events").c_str();
        settings.analyticsSettings.m_Enabled = true;
        StartClient();
    }
    // As BeginRun, with the settings the player loads from a Data folder the data builder wrote.
    void BeginRunWithStoredSettings()
    {
        m_WebServices = new ScopedManager<CloudWebServicesManager, kCloudWebServicesManagerSlot>();
        // A failed ASSERT returns from this function alone, which is why the caller wraps the call
        // in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(WriteTestConnectSettings(m_DataFolder.Path(), m_Service.Url("/config"), m_Service.Url("/v1/events")));
        // The current occupant is remembered and the slot emptied, so what the slot holds after
        // the load can only have come from the load. EndRun puts the occupant back.
        m_PreviousSettings = GetManagerFromContext(kVorelConnectSettingsSlot);
        SetManagerInContext(kVorelConnectSettingsSlot, nullptr);
        // The mask has a single bit set, the one of the connect settings slot, which limits the
        // load to that manager. An empty string is the expected result.
        EXPECT_STREQ(LoadAllGlobalManagers(ManagersPath().c_str(), (ManagersPath() + ".assets").c_str(), 1u << kVorelConnectSettingsSlot).c_str(), "");
        m_StoredSettings = GetManagerFromContext(kVorelConnectSettingsSlot);
        ASSERT_NE(m_StoredSettings, nullptr);
        StartClient();
    }
    // EndRun unloads the streams by the same paths that were loaded, this one and the one with
    // .assets added, so both places build them from here.
    std::string ManagersPath() const { return m_DataFolder.Child("globalgamemanagers"); }
    // EndRun undoes the two steps in reverse order, Unregister and then Release.
    void StartClient()
    {
        m_Client = new VorelAnalytics();
        m_Client->Register();
    }
    void EndRun()
    {
        if (m_Client == nullptr)
            return;
        // A batch is settled (answered and deleted) before the run ends, so the next run does
        // not send it again.
        EXPECT_TRUE(WaitUntil([&] {
            Pump();
            // A client without a handler has no dispatcher to wait for and counts as settled.
            return m_Client->GetHandler() == nullptr || m_Client->GetHandler()->GetDispatcher().IsIdle();
        }));
        // The client goes before the settings and the web services manager, which are still in
        // place while it unregisters and is released.
        m_Client->Unregister();
        m_Client->Release();
        m_Client = nullptr;
        // Runs main-thread jobs still queued at this point while the managers exist.
        Pump();
        // Null after BeginRunWithStoredSettings, where the delete does nothing and the block below
        // cleans up instead.
        delete m_Settings;
        m_Settings = nullptr;
        if (m_StoredSettings != nullptr)
        {
            // The slot is given back before the loaded object is destroyed, so it does not point
            // at a dead object in between.
            SetManagerInContext(kVorelConnectSettingsSlot, m_PreviousSettings);
            Object::DestroySingleObject(m_StoredSettings);
            m_StoredSettings = nullptr;
            const std::string assets = ManagersPath() + ".assets";
            // The object with local id 1 in the .assets file came in with the load. It is
            // destroyed here if it is in memory, before the streams are unloaded.
            if (Object* preload = Object::IDToPointer(GetPersistentManager().GetInstanceIDFromPathAndLocalID(assets.c_str(), 1)))
                Object::DestroySingleObject(preload);
            GetPersistentManager().UnloadStream(ManagersPath().c_str(), true);
            GetPersistentManager().UnloadStream(assets.c_str(), true);
        }
        delete m_WebServices;
        // Has to be null before the wait below, because Pump would otherwise update the handlers
        // of the deleted manager.
        m_WebServices = nullptr;
        // The run's requests end on the background workers, which read the web transport's calls
        // that the next test installs again.
        EXPECT_TRUE(WaitUntil([&] {
            Pump();
            // At most the baseline rather than equal to it, since requests that were live before
            // the test may have finished meanwhile.
            return GetVorelWebRequestManager().GetLiveRequestCount() <= m_RequestsBefore;
        }));
    }
    // One step of what the waits repeat: queued main-thread jobs first, then the web service
    // handlers. The second half is skipped once EndRun has deleted the manager.
    void Pump()
    {
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        if (m_WebServices != nullptr)
            m_WebServices->Get().UpdateHandlers();
    }
    // Needs a client, so it is valid between the start of a run and EndRun. A state the client
    // passes through between two polls can be missed.
    bool WaitForState(int32_t state)
    {
        return WaitUntil([&] {
            Pump();
            return m_Client->GetState() == state;
        });
    }
    // The count covers the whole test, earlier runs and stop events included. WaitForLifeEvents
    // suits later runs better, as it leaves the stop events out.
    bool WaitForEvents(size_t count)
    {
        return WaitUntil([&] {
            Pump();
            return m_Service.EventLines().size() >= count;
        });
    }
    // The event types but the stop's appRunning and appStop.
    std::vector<std::string> LifeEvents() const
    {
        // Stop events of one run arrive during a later one, so their position among the others is
        // not fixed. Without them the remaining types can be checked by index. Custom events stay
        // in the list.
        std::vector<std::string> types;
        for (const std::string& type : m_Service.EventTypes())
        {
            if (type != "analytics.appRunning.v1" && type != "analytics.appStop.v1")
                types.push_back(type);
        }
        return types;
    }
    bool WaitForLifeEvents(size_t count)
    {
        return WaitUntil([&] {
            Pump();
            return LifeEvents().size() >= count;
        });
    }
    // Calls the client directly with an id the test picks, instead of going through
    // VorelConnectService, which would draw a random one.
    void Start(uint64_t sessionId) { m_Client->OnSessionStateChanged(kAnalyticsSessionStarted, sessionId); }

    // The first member, so it is destroyed last and the sandbox outlasts the server and the data
    // folder.
    ScopedPreferencesSandbox m_Sandbox;
    AnalyticsService m_Service;
    // The managers are held by pointer because a test can create and delete them several times;
    // they are null outside a run.
    ScopedManager<CloudWebServicesManager, kCloudWebServicesManagerSlot>* m_WebServices = nullptr;
    ScopedManager<VorelConnectSettings, kVorelConnectSettingsSlot>* m_Settings = nullptr;
    TemporaryFolder m_DataFolder;
    Object* m_StoredSettings = nullptr;    // loaded from m_DataFolder, in the manager slot
    Object* m_PreviousSettings = nullptr;
    VorelAnalytics* m_Client = nullptr;
    bool m_ServiceWasUp = false;
    size_t m_RequestsBefore = 0;           // live web requests when the test began
};
}

// Covers the path from written settings data to the client: the loaded object must be the one
// GetVorelConnectSettings returns, and the client must then reach the server through the URLs
// stored in it.
TEST_F(VorelConnectClientTest, StoredTestModeSettingsSendTheClientToTheLoopbackService)
{
    ASSERT_NO_FATAL_FAILURE(BeginRunWithStoredSettings());
    const VorelConnectSettings* settings = GetVorelConnectSettings();
    ASSERT_EQ(settings, m_StoredSettings);
    EXPECT_TRUE(settings->m_TestMode);
    EXPECT_EQ(std::string(settings->m_TestConfigUrl.c_str()), m_Service.Url("/config"));
    EXPECT_EQ(std::string(settings->m_TestEventUrl.c_str()), m_Service.Url("/v1/events"));
    Start(21);
    ASSERT_TRUE(WaitForState(kConnectClientStarted));
    ASSERT_TRUE(WaitForLifeEvents(1));
    EXPECT_EQ(m_Service.ConfigRequests().size(), 1u);
    EXPECT_EQ(LifeEvents()[0], "analytics.appStart.v1");
}

TEST_F(VorelConnectClientTest, FirstRunRequestsTheConfigurationThenReportsTheInstallAndEarlierEvents)
{
    BeginRun();
    // Sent before a session exists. The client accepts both events and holds them until it has
    // started, so they arrive behind the start, install and device events.
    EXPECT_EQ(m_Client->SendCustomEventName(core::string("before_one")), kCustomEventOk);
    EXPECT_EQ(m_Client->SendCustomEventName(core::string("before_two")), kCustomEventOk);
    Start(11);
    ASSERT_TRUE(WaitForState(kConnectClientStarted));
    // Five is the start, the install, the device information and the two custom events.
    ASSERT_TRUE(WaitForEvents(5));

    const std::vector<LoopbackServer::Request> config = m_Service.ConfigRequests();
    ASSERT_EQ(config.size(), 1u);
    EXPECT_EQ(config[0].requestLine.substr(0, 5), "POST ");
    // The 19 characters are the opening of the document up to the colon after "appid", so the
    // value itself is left unchecked.
    EXPECT_EQ(config[0].body.substr(0, 19), "{\"common\":{\"appid\":");
    EXPECT_EQ(config[0].body.back(), '\n');
    EXPECT_EQ(config[0].Header("Content-Type"), "application/json");
    EXPECT_EQ(config[0].Header("Accept"), "*/*");

    const std::vector<std::string> expected = { "analytics.appStart.v1", "analytics.appInstall.v1", "analytics.deviceInfo.v1",
        "analytics.custom.v1", "analytics.custom.v1" };
    EXPECT_EQ(m_Service.EventTypes(), expected);
    const std::vector<std::string> lines = m_Service.EventLines();
    EXPECT_NE(lines[3].find("\"name\":\"before_one\""), std::string::npos) << lines[3];
    EXPECT_NE(lines[4].find("\"name\":\"before_two\""), std::string::npos) << lines[4];
    EXPECT_TRUE(m_Client->GetPersistentValues().app_installed);
    EXPECT_NE(m_Client->GetPersistentValues().app_info_hash, 0u);
    // The next run depends on this one being finished: its stored values tell the second client
    // that the install has been reported.
    EndRun();

    // Nothing changed: the start alone. The stop of each run (appRunning, then appStop) goes
    // out from the archive in a later run, so it is counted apart.
    BeginRun();
    Start(12);
    ASSERT_TRUE(WaitForState(kConnectClientStarted));
    // Five life events from the first run and one start from this one.
    ASSERT_TRUE(WaitForLifeEvents(6));
    EndRun();
    EXPECT_EQ(LifeEvents()[5], "analytics.appStart.v1");

    // A new application version: the update with only the application's version.
    GetApplicationInfo().bundleVersion = "1.1";
    BeginRun();
    Start(13);
    ASSERT_TRUE(WaitForState(kConnectClientStarted));
    // Six from the runs before, then the start, the update and the device information.
    ASSERT_TRUE(WaitForLifeEvents(9));
    const std::vector<std::string> life = LifeEvents();
    // The wait accepts more than nine, so the exact size is checked apart.
    EXPECT_EQ(life.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(life.begin() + 6, life.end()),
        (std::vector<std::string> { "analytics.appStart.v1", "analytics.appUpdate.v1", "analytics.deviceInfo.v1" }));
    for (const std::string& line : m_Service.EventLines())
    {
        if (line.find("analytics.appUpdate.v1") == std::string::npos)
            continue;
        EXPECT_NE(line.find("\"app_ver\":\"1.1\""), std::string::npos) << line;
        // Only the application's version differs from the stored values, so the engine version
        // field must be missing from the update.
        EXPECT_EQ(line.find("vorel_ver"), std::string::npos) << line;
    }
    const std::vector<std::string> all = m_Service.EventTypes();
    const auto running = std::find(all.begin(), all.end(), "analytics.appRunning.v1");
    const auto stop = std::find(all.begin(), all.end(), "analytics.appStop.v1");
    ASSERT_NE(stop, all.end());
    // Compares the first of each type. A missing appRunning fails here too, since running would
    // then be the end of the list and lie behind stop.
    EXPECT_LT(running - all.begin(), stop - all.begin());
}

TEST_F(VorelConnectClientTest, AResumeWithinTheSessionSkipsTheConfigurationAndTheStartEvent)
{
    BeginRun();
    Start(21);
    ASSERT_TRUE(WaitForState(kConnectClientStarted));
    ASSERT_TRUE(WaitForEvents(3));
    // Pausing and resuming under the same id takes effect within the calls, so the states are
    // checked without a wait.
    m_Client->OnSessionStateChanged(kAnalyticsSessionPaused, 21);
    EXPECT_EQ(m_Client->GetState(), kConnectClientPaused);
    m_Client->OnSessionStateChanged(kAnalyticsSessionResumed, 21);
    EXPECT_EQ(m_Client->GetState(), kConnectClientStarted);

    m_Client->OnSessionStateChanged(kAnalyticsSessionPaused, 21);
    // The changed id makes this resume a new session: the client goes back to initializing and
    // asks for the configuration a second time.
    m_Client->OnSessionStateChanged(kAnalyticsSessionResumed, 22);
    EXPECT_EQ(m_Client->GetState(), kConnectClientInitializing);
    ASSERT_TRUE(WaitForState(kConnectClientStarted));
    EXPECT_EQ(m_Service.ConfigRequests().size(), 2u);
    // Expects one start for session 21 and one for session 22; the resume that kept id 21 adds
    // none.
    ASSERT_TRUE(WaitUntil([&] {
        Pump();
        size_t starts = 0;
        for (const std::string& type : m_Service.EventTypes())
            starts += type == "analytics.appStart.v1" ? 1 : 0;
        return starts == 2;
    }));
}

TEST_F(VorelConnectClientTest, ARemotelyDisabledClientPausesAndDropsItsEvents)
{
    // Set before the run, so the client's first configuration already disables it.
    m_Service.SetConfig("{\"connect\":{\"enabled\":false}}");
    BeginRun();
    // Accepted because the client does not know the configuration yet; the event is dropped when
    // the answer arrives, which the pending count of 0 below shows.
    EXPECT_EQ(m_Client->SendCustomEventName(core::string("held")), kCustomEventOk);
    Start(31);
    ASSERT_TRUE(WaitForState(kConnectClientPaused));
    EXPECT_EQ(m_Client->GetPendingCount(), 0u);
    EXPECT_FALSE(m_Client->IsRemoteEnabled());
    // Once disabled, the client refuses new events at the call instead of queueing them.
    UserCustomEvent event(core::string("gated"));
    EXPECT_FALSE(m_Client->SendEvent(event, 0));
}

TEST_F(VorelConnectClientTest, UnreadableStoredValuesGiveTheFirstRunAgain)
{
    BeginRun();
    Start(41);
    ASSERT_TRUE(WaitForState(kConnectClientStarted));
    ASSERT_TRUE(WaitForLifeEvents(3));
    // The path is read while the client exists, since EndRun releases it.
    const std::string values = std::string(m_Client->GetHandler()->GetServiceFolder().c_str()) + "/values";
    EndRun();
    {
        // The inner scope closes the file, so the cut-off text is on disk before the next client
        // reads it.
        std::ofstream broken(values, std::ios::binary | std::ios::trunc);
        broken << "{\"app_installed\":tr";
    }

    BeginRun();
    Start(42);
    ASSERT_TRUE(WaitForState(kConnectClientStarted));
    ASSERT_TRUE(WaitForLifeEvents(6));
    const std::vector<std::string> life = LifeEvents();
    // The first three entries belong to the first run. The install appears again because the
    // broken file no longer says that it was reported.
    EXPECT_EQ(std::vector<std::string>(life.begin() + 3, life.end()),
        (std::vector<std::string> { "analytics.appStart.v1", "analytics.appInstall.v1", "analytics.deviceInfo.v1" }));
    EXPECT_TRUE(m_Client->GetPersistentValues().app_installed);
}
