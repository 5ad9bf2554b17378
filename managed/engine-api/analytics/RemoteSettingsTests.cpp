/*
 * Checks that the remote-settings notices and a configuration's own update notice reach their
 * listeners, and that a configuration releases its native object once. The listeners are free
 * functions that append a line to the shared s_Heard, so one comparison covers which notices
 * arrived, in what order and with what arguments.
 */
#include "managed/engine-api/analytics/RemoteSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/CloudWebServices/RemoteConfig.h"
#include "Modules/VorelAnalytics/VorelAnalyticsBindings.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "managed/engine-api/analytics/RemoteConfigSettings.h"

using VorelEngine::RemoteSettings;
using ManagedConfig = VorelEngine::RemoteConfigSettings;

namespace
{
std::vector<std::string> s_Heard;
void HearUpdated() { s_Heard.push_back("updated"); }
void HearBeforeFetch() { s_Heard.push_back("before"); }
void HearCompleted(bool fromServer, bool changed, int32_t response)
{
    // std::to_string turns a bool into 1 or 0, so true, false, 304 is recorded as "completed 1 0
    // 304".
    s_Heard.push_back("completed " + std::to_string(fromServer) + " " + std::to_string(changed) + " " + std::to_string(response));
}
void HearConfigUpdated(bool fromServer) { s_Heard.push_back("config " + std::to_string(fromServer)); }

class ManagedRemoteSettingsTest : public ::testing::Test
{
protected:
    ManagedRemoteSettingsTest()
    {
        RegisterVorelAnalyticsBindings();
        // s_Heard is static and would otherwise still hold the lines of the test before.
        s_Heard.clear();
    }
    ~ManagedRemoteSettingsTest() override
    {
        // The delegates are created in a test's managed runtime, so the static fields are cleared
        // while m_Managed is still alive.
        RemoteSettings::Updated = nullptr;
        RemoteSettings::BeforeFetchFromServer = nullptr;
        RemoteSettings::Completed = nullptr;
    }

    ScopedFixtureMonoManager m_Managed;
};
}

TEST_F(ManagedRemoteSettingsTest, NoticesReachSubscribersAndDoNothingWithoutThem)
{
    // With no subscribers the three fields are null, and each entry must return without a call.
    RemoteSettings::RemoteSettingsBeforeFetchFromServer();
    RemoteSettings::RemoteSettingsUpdateCompleted(true, true, 200);
    RemoteSettings::RemoteSettingsUpdated(true);
    EXPECT_TRUE(s_Heard.empty());

    // The null target goes with a free function, which has no object to be called on.
    RemoteSettings::add_BeforeFetchFromServer(OrvaneNewDelegate<System::Action>(nullptr, &HearBeforeFetch));
    RemoteSettings::add_Completed(OrvaneNewDelegate<RemoteSettings::CompletedAction>(nullptr, &HearCompleted));
    RemoteSettings::add_Updated(OrvaneNewDelegate<RemoteSettings::UpdatedEventHandler>(nullptr, &HearUpdated));
    RemoteSettings::RemoteSettingsBeforeFetchFromServer();
    RemoteSettings::RemoteSettingsUpdateCompleted(true, false, 304);
    // Passes false where the earlier call passed true; the recorded line is "updated" with no
    // flag.
    RemoteSettings::RemoteSettingsUpdated(false);
    EXPECT_EQ(s_Heard, (std::vector<std::string> { "before", "completed 1 0 304", "updated" }));
}

TEST_F(ManagedRemoteSettingsTest, AConfigurationHearsItsUpdateAndIsFreedOnce)
{
    auto* config = OrvaneNew<ManagedConfig>();
    // The native object is put into the field directly, and from here the wrapper's Dispose is
    // what frees it.
    config->m_Ptr = VorelEngine::CloudWebService::RemoteConfigSettings::Create(core::string("section"), nullptr, true);
    // Nobody has subscribed yet, so this first update must leave s_Heard empty.
    ManagedConfig::RemoteConfigSettingsUpdated(config, true);
    EXPECT_TRUE(s_Heard.empty());
    config->add_Updated(OrvaneNewDelegate<System::Action1<bool>>(nullptr, &HearConfigUpdated));
    ManagedConfig::RemoteConfigSettingsUpdated(config, true);
    EXPECT_EQ(s_Heard, (std::vector<std::string> { "config 1" }));
    EXPECT_EQ(RaisedExceptionClass([] { ManagedConfig::RemoteConfigSettingsUpdated(nullptr, true); }), "System.NullReferenceException");

    config->Dispose();
    EXPECT_EQ(config->m_Ptr, nullptr);
    // Both this call and Finalize find m_Ptr null and return before the destroy call.
    config->Dispose();
    config->Finalize();
    EXPECT_EQ(config->m_Ptr, nullptr);
}
