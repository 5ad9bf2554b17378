/*
 * Checks the privacy client without a working server: stored flags, the one-way switches, the
 * query address, the single instance, and the button that refetches after a page visit. The
 * fixture clears the static client and restores the settings around each test, because both
 * outlive a test. Fetches are observed through the log, whose first message marks the start of the
 * flags routine.
 */
#include "managed/engine-api/analytics/privacy/PrivacyClient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ManagedRuntime/ClassLibrary/Net/Uri.h"
#include "Platform/iOS/Host/ApplicationHost.h"
#include "Runtime/Testing/LogRecorder.h"
#include "managed/engine-api/analytics/AnalyticsTestClient.h"
#include "managed/engine-api/analytics/privacy/PrivacyJson.h"
#include "managed/engine-api/analytics/privacy/PrivacyPageButton.h"
#include "managed/engine-api/analytics/privacy/PrivacySettings.h"
#include "managed/game/testing/GameSceneTest.h"

using namespace VorelEngine::Analytics;

namespace
{
// The client over the analytics module's own client, with preferences of its own. Requests here
// reach no server and fail.
class PrivacyClientTest : public GameTesting::GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        // The pointer is static, so a client left by an earlier test would make Initialize return
        // early and hide the missing-client errors.
        PrivacyClient::s_Instance = nullptr;
    }
    void TearDown() override
    {
        // Objects go first, while the static pointer and settings they may use are still in place;
        // the base fixture is torn down last.
        DestroyObjects();
        PrivacyClient::s_Instance = nullptr;
        GetPrivacySettings() = GetDefaultPrivacySettings();
        GameSceneTest::TearDown();
    }

    static PrivacyFlags Flags(bool reported, bool analytics, bool deviceStats, bool limit, bool performance)
    {
        // Positional, in the member order of PrivacyFlags: limit is fourth and is the one flag
        // whose true value restricts tracking.
        return PrivacyFlags { reported, analytics, deviceStats, limit, performance };
    }

    ScopedAnalyticsClient m_Client;
};

// Shows null as visible text, so an expectation of an empty string fails on null instead of
// passing or crashing.
std::string Utf8(OrvaneString* text) { return text != nullptr ? OrvaneStringToUTF8(text) : std::string("<null>"); }
}

TEST_F(PrivacyClientTest, FetchingBeforeInitializeLogsOneErrorAndStartsNothing)
{
    LogRecorder log;
    PrivacyClient::FetchFlags(nullptr);
    PrivacyClient::FetchPageAddress(nullptr, nullptr);
    EXPECT_EQ(log.OfType(kLogTypeError).size(), 2u);
    // Two calls give two errors and no other entry. The "Fetching" message would be a third, so
    // its absence shows that no routine began.
    EXPECT_EQ(log.entries.size(), 2u);
}

TEST_F(PrivacyClientTest, StoredFlagsDefaultToTrackingAllowedAndRoundTrip)
{
    const PrivacyFlags defaults = PrivacyClient::LoadFlags();
    EXPECT_FALSE(defaults.reported);
    EXPECT_TRUE(defaults.analytics);
    EXPECT_TRUE(defaults.deviceStats);
    EXPECT_FALSE(defaults.limitUserTracking);
    EXPECT_TRUE(defaults.performanceReporting);

    // Four of the five values differ from the defaults, so a save that did nothing, or a swapped
    // key, would show up on loading.
    PrivacyClient::SaveFlags(Flags(true, false, true, true, false));
    const PrivacyFlags loaded = PrivacyClient::LoadFlags();
    EXPECT_TRUE(loaded.reported);
    EXPECT_FALSE(loaded.analytics);
    EXPECT_TRUE(loaded.deviceStats);
    EXPECT_TRUE(loaded.limitUserTracking);
    EXPECT_FALSE(loaded.performanceReporting);
}

TEST_F(PrivacyClientTest, FetchedFlagsOnlySwitchFeaturesOff)
{
    // Device statistics read true only from a ready service, which these tests have not.
    PrivacyJson::ApplyFlags(Flags(true, true, true, false, true));
    EXPECT_TRUE(Analytics::get_enabled());
    EXPECT_FALSE(Analytics::get_limitUserTracking());

    PrivacyJson::ApplyFlags(Flags(false, false, false, true, false));
    EXPECT_FALSE(Analytics::get_enabled());
    EXPECT_TRUE(Analytics::get_limitUserTracking());

    // The third set asks for everything to be allowed again, yet the state left by the second set
    // must remain: applying flags can turn analytics off and limiting on, but not reverse either.
    PrivacyJson::ApplyFlags(Flags(false, true, true, false, true));
    EXPECT_FALSE(Analytics::get_enabled()) << "never switched back on";
    EXPECT_TRUE(Analytics::get_limitUserTracking());
}

TEST_F(PrivacyClientTest, IdsAreEscapedIntoTheQueryOfTheHttpsAddress)
{
    PrivacyUserRecord record = PrivacyClient::GetUserRecord();
    record.appid = OrvaneNewString("app 1");
    // Holds the characters that could break out of a query value. The slash becomes %2F, ? %3F, =
    // %3D, & %26 and # %23, so the path stays the base plus "flags" and the fragment stays empty.
    // Dots need no escaping.
    record.userid = OrvaneNewString("u/../admin?x=1&y#z");
    record.deviceid = nullptr;
    System::Uri* address = OrvaneNew<System::Uri>();
    address->ctor(PrivacyClient::GetFlagsAddress(record));
    EXPECT_EQ(Utf8(address->get_Scheme()), "https");
    EXPECT_EQ(Utf8(address->get_Fragment()), "");
    System::Uri* base = OrvaneNew<System::Uri>();
    base->ctor(OrvaneNewString(GetDefaultPrivacySettings().flagsBaseAddress));
    EXPECT_EQ(Utf8(address->get_Host()), Utf8(base->get_Host()));
    EXPECT_EQ(Utf8(address->get_AbsolutePath()), Utf8(base->get_AbsolutePath()) + "flags");
    EXPECT_EQ(Utf8(address->get_Query()), "?appid=app%201&userid=u%2F..%2Fadmin%3Fx%3D1%26y%23z&deviceid=");
}

TEST_F(PrivacyClientTest, InitializeMakesOneHiddenPersistentClient)
{
    PrivacyClient::Initialize();
    PrivacyClient* first = PrivacyClient::s_Instance;
    ASSERT_NE(first, nullptr);
    PrivacyClient::Initialize();
    EXPECT_EQ(PrivacyClient::s_Instance, first);
    EXPECT_EQ(Utf8(first->get_gameObject()->get_name()), GetDefaultPrivacySettings().objectName);
    // Initialize made this object itself, so the test removes it explicitly while the pointer to
    // it is still at hand.
    VorelEngine::Object::DestroyImmediate(first->get_gameObject());
}

TEST_F(PrivacyClientTest, ComingBackFromTheOpenedPageFetchesTheFlagsOnce)
{
    PrivacyClient::Initialize();
    PrivacyPageButton* button = Add<PrivacyPageButton>(MakeObject("privacy"));
    LogRecorder log;
    button->GetClickEvent()->Invoke();
    EXPECT_FALSE(button->GetInteractionAllowed()) << "a click asks for the page address and locks the button";
    // Gaining focus alone must not fetch: the click has only asked for an address so far.
    button->OnApplicationFocus(true);
    EXPECT_TRUE(log.WithPrefix("Fetching the privacy flags").empty()) << "no page was opened";

    // Called directly with an address, standing in for the answer that the click's request cannot
    // get here.
    button->OpenPage(OrvaneNewString("https://privacy.example/page"));
    EXPECT_EQ(GetOpenedURLs(), std::vector<std::string> { "https://privacy.example/page" });
    EXPECT_TRUE(button->GetInteractionAllowed());
    button->OnApplicationFocus(false);
    button->OnApplicationFocus(true);
    // A second focus gain without another opened page must add no fetch, hence the count of one.
    button->OnApplicationFocus(true);
    EXPECT_EQ(log.WithPrefix("Fetching the privacy flags").size(), 1u);
}
