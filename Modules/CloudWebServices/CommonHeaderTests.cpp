/*
 * Checks the exact JSON text of the common header, then saves and restores persistent values
 * through both places they can live, a file and a preference. The second test runs in a sandbox
 * and depends on its order: each stage relies on what the one before it left behind.
 */
#include "Modules/CloudWebServices/CommonHeader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Modules/CloudWebServices/CloudServiceHandler.h"
#include "Modules/CloudWebServices/PersistentValues.h"
#include "PlatformDependent/iPhonePlayer/System/Preferences.h"
#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "Runtime/Testing/Player/ScopedPreferencesSandbox.h"

using namespace VorelEngine::CloudWebService;

TEST(CommonHeaderTests, WritesTheFixedMembersAlwaysAndTheOthersOnlyWhenSet)
{
    CommonHeader header;
    header.appid = "local.0123";
    header.userid = "user";
    // Too large for 32 bits, so narrowing on the way to the text would show.
    header.sessionid = 12345678901234ull;
    header.sdk_ver = GetAnalyticsSdkVersion();
    // Kept without its closing brace so that both expectations can build on it: the first adds
    // only the brace, the second the optional members.
    const std::string fixed = std::string("{\"appid\":\"local.0123\",\"userid\":\"user\",\"sessionid\":12345678901234,\"platform\":\"iPhonePlayer\",\"platformid\":8,\"sdk_ver\":\"u") + EngineVersionString() + "\"";
    EXPECT_EQ(std::string(CommonHeaderToJson(header).c_str()), fixed + "}");

    header.debug_device = true;
    header.localprojectid = "00000000000000000000000000000000";
    header.build_guid = "0123456789abcdef0123456789abcdef";
    header.deviceid = "unknown";
    header.service_disabled = true;
    EXPECT_EQ(std::string(CommonHeaderToJson(header).c_str()), fixed
        + ",\"debug_device\":true,\"localprojectid\":\"00000000000000000000000000000000\",\"build_guid\":\"0123456789abcdef0123456789abcdef\",\"deviceid\":\"unknown\",\"service_disabled\":true}");
    EXPECT_EQ(std::string(CommonHeaderToWrappedJson(header, core::string("common")).c_str()), "{\"common\":" + std::string(CommonHeaderToJson(header).c_str()) + "}");
}

TEST(PersistentValuesTests, ValuesRoundTripThroughTheFileOrThePreferenceAndBadTextRestoresNothing)
{
    // Declared before the handler and so destroyed after it.
    ScopedPreferencesSandbox sandbox;
    CloudServiceHandler handler(nullptr, kCloudServiceAnalytics);
    ASSERT_TRUE(handler.Start(core::string("values"), 0));
    const std::string file = sandbox.Folder().Path() + "/Documents/Vorel/values/Analytics/values";

    PersistentValues saved;
    saved.config_etag = "\"etag\"";
    saved.engine_ver = "2019.4.1f1";
    saved.app_ver = "1.2";
    saved.app_info_hash = 0xdeadbeef;
    saved.app_installed = true;
    saved.custom_event_time = 1700000000123ull;
    saved.custom_event_count = 7;
    // The file pass has to come first: its check that no preference exists can hold only until the
    // other pass saves one.
    for (const bool keepInFile : { true, false })
    {
        ASSERT_TRUE(SaveValues(saved, handler, keepInFile)) << keepInFile;
        PersistentValues restored;
        ASSERT_TRUE(RestoreValues(restored, handler, keepInFile)) << keepInFile;
        EXPECT_EQ(restored.config_etag, saved.config_etag);
        EXPECT_EQ(restored.engine_ver, saved.engine_ver);
        EXPECT_EQ(restored.app_ver, saved.app_ver);
        EXPECT_EQ(restored.app_info_hash, saved.app_info_hash);
        EXPECT_TRUE(restored.app_installed);
        EXPECT_EQ(restored.custom_event_time, saved.custom_event_time);
        EXPECT_EQ(restored.custom_event_count, saved.custom_event_count);
        if (keepInFile)
        {
            EXPECT_TRUE(std::filesystem::exists(file));
            EXPECT_FALSE(PrefsHasKey(core::string(kAnalyticsValuesPreference)));
            // Without this the last restore from the file, further down, would find the values and
            // succeed.
            std::filesystem::remove(file);
        }
    }
    // Pins the stored form: the quotes inside the etag are escaped, and 0xdeadbeef appears as the
    // unsigned decimal 3735928559.
    EXPECT_EQ(std::string(PrefsGetString(core::string(kAnalyticsValuesPreference), core::string()).c_str()),
        "{\"config_etag\":\"\\\"etag\\\"\",\"app_info_hash\":3735928559,\"app_installed\":true,\"engine_ver\":\"2019.4.1f1\",\"app_ver\":\"1.2\",\"custom_event_time\":1700000000123,\"custom_event_count\":7}");

    saved.Reset();
    EXPECT_EQ(saved.config_etag, "");
    EXPECT_EQ(saved.app_info_hash, 0u);
    EXPECT_FALSE(saved.app_installed);
    EXPECT_EQ(saved.custom_event_count, 0u);
    // Reset clears the etag, hash, installed flag and event count but leaves the application
    // version alone.
    EXPECT_EQ(saved.app_ver, "1.2");

    // Replaces the good text from the loop with text that does not parse, so a failed restore can
    // be told from a missing one.
    PrefsSetString(core::string(kAnalyticsValuesPreference), core::string("{not json"));
    PersistentValues untouched;
    EXPECT_FALSE(RestoreValues(untouched, handler, false));
    EXPECT_FALSE(untouched.app_installed);
    EXPECT_FALSE(RestoreValues(untouched, handler, true));
    handler.Stop();
}
