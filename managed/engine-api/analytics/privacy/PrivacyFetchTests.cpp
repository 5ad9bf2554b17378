/*
 * Runs the two fetch routines against a loopback server and checks what is sent, stored and
 * reported. RunToEnd takes the place of the component that normally drives the coroutines, so
 * Initialize is not needed. Each test points the settings at its own server, runs a routine, and
 * compares what the callbacks appended to s_Heard. TearDown puts the settings back, since they are
 * shared by the whole process.
 */
#include "managed/engine-api/analytics/privacy/PrivacyClient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/CloudWebServices/LoopbackSandboxTest.h"
#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/WaitUntil.h"
#include "managed/engine-api/analytics/AnalyticsTestClient.h"
#include "managed/engine-api/analytics/privacy/PrivacySettings.h"
#include "managed/engine-api/networking/WWW.h"

using namespace VorelEngine::Analytics;

namespace
{
// Static because the delegates wrap plain functions that have no object to write to; SetUp empties
// it so that entries do not carry over between tests.
std::vector<std::string> s_Heard;  // "reported 1", "page <url>", "failure <reason>"
void HearReported(bool reported) { s_Heard.push_back(std::string("reported ") + (reported ? "1" : "0")); }
void HearPage(OrvaneString* url) { s_Heard.push_back("page " + OrvaneStringToUTF8(url)); }
void HearFailure(OrvaneString* reason) { s_Heard.push_back("failure " + OrvaneStringToUTF8(reason)); }

std::string Reply(const std::string& statusLine, const std::string& body)
{
    // The length comes from the body itself, so "not json" is announced as 8 bytes and an empty
    // body as 0.
    return "HTTP/1.1 " + statusLine + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Analytics is off and limiting is on, both the opposite of the stored defaults, so the values
// checked later can only have come from this answer.
const char kFlagsAnswer[] = "{\"status\":1,\"optOut\":{\"reported\":true,\"analytics\":false,\"deviceStats\":true,"
                            "\"limitUserTracking\":true,\"performanceReporting\":true}}";

// The client's two fetches against a loopback responder, each run to its end as the player runs
// a coroutine: a yielded request is waited for, the background work finishing it.
class PrivacyFetchTest : public LoopbackSandboxTest
{
protected:
    void SetUp() override
    {
        LoopbackSandboxTest::SetUp();
        // The managed classes call the engine by signature string, so the native functions must be
        // registered before a test uses them.
        RegisterAllInternalCalls();
        s_Heard.clear();
    }
    void TearDown() override
    {
        // The settings may still point into this fixture's strings, which die with it, so the
        // defaults must be back before the fixture is destroyed.
        GetPrivacySettings() = GetDefaultPrivacySettings();
        LoopbackSandboxTest::TearDown();
    }

    void PointAt(const LoopbackServer& server)
    {
        // The settings keep bare character pointers, so the text lives in members that last as
        // long as the test, not in temporaries. The flags base ends in a slash because "flags" is
        // resolved relative to it.
        m_FlagsBase = server.Url("/v1/");
        m_PageService = server.Url("/v1/page");
        GetPrivacySettings().flagsBaseAddress = m_FlagsBase.c_str();
        GetPrivacySettings().pageServiceAddress = m_PageService.c_str();
    }

    static bool RunToEnd(System::Collections::IEnumerator* routine)
    {
        // Valid only for enumerators made from an OrvaneCoroutine, as both fetch routines are.
        auto* steps = reinterpret_cast<OrvaneCoroutineEnumerator*>(routine);
        while (steps->MoveNext())
        {
            VorelEngine::WWW* request = OrvaneAs<VorelEngine::WWW>(steps->get_Current());
            // A step that yields something other than a request has nothing to wait for, so the
            // routine is resumed at once.
            if (request == nullptr)
                continue;
            if (!WaitUntil([&] {
                    // Main-thread jobs are run inside the wait because completing a request
                    // depends on them; merely waiting would leave it pending until the wait gives
                    // up and the function returns false.
                    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
                    return !request->get_isWaiting();
                }))
                return false;
        }
        return true;
    }

    static PrivacyClient::FlagsCallback* Reported() { return OrvaneNewDelegate<PrivacyClient::FlagsCallback>(nullptr, &HearReported); }

    ScopedAnalyticsClient m_Client;
    // Declared after m_Client, so it is built later and destroyed earlier.
    ScopedFixtureMonoManager m_Managed;
    std::string m_FlagsBase;
    std::string m_PageService;
};
}

TEST_F(PrivacyFetchTest, FetchedFlagsAreAppliedSavedAndReported)
{
    LoopbackServer server([](const LoopbackServer::Request&) { return Reply("200 OK", kFlagsAnswer); });
    PointAt(server);
    ASSERT_TRUE(RunToEnd(PrivacyClient::FetchFlagsRoutine(Reported())));
    EXPECT_EQ(s_Heard, std::vector<std::string> { "reported 1" });
    // Loaded again from the preferences, which proves the save, while the Analytics getters below
    // prove that the flags were applied.
    const PrivacyFlags saved = PrivacyClient::LoadFlags();
    EXPECT_TRUE(saved.reported);
    EXPECT_FALSE(saved.analytics);
    EXPECT_TRUE(saved.limitUserTracking);
    EXPECT_FALSE(Analytics::get_enabled());
    EXPECT_TRUE(Analytics::get_limitUserTracking());

    ASSERT_EQ(server.Requests().size(), 1u);
    const LoopbackServer::Request request = server.Requests()[0];
    // A reverse search limited to position 0 is a prefix test: it gives 0 only if the line starts
    // with this text.
    EXPECT_EQ(request.requestLine.rfind("GET /v1/flags?appid=", 0), 0u) << request.requestLine;
    EXPECT_EQ(request.Header("User-Agent"), OrvaneStringToUTF8(PrivacyClient::GetUserAgent()));
}

TEST_F(PrivacyFetchTest, ANetworkErrorReportsTheStoredFlagAndAnUnreadableAnswerNothing)
{
    LoopbackServer server([](const LoopbackServer::Request&) { return Reply("200 OK", "not json"); });
    PointAt(server);
    // Stores reported as true where the default is false, so a later "reported 1" must come from
    // the preferences.
    PrivacyClient::SaveFlags(PrivacyFlags { true, true, true, false, true });
    LogRecorder log;
    ASSERT_TRUE(RunToEnd(PrivacyClient::FetchFlagsRoutine(Reported())));
    // The body arrives but does not parse, so the routine logs one warning and leaves the callback
    // alone.
    EXPECT_TRUE(s_Heard.empty());
    EXPECT_EQ(log.OfType(kLogTypeWarning).size(), 1u);

    // A host that cannot be reached takes the other failure path, which does call the callback.
    // The single entry in s_Heard belongs to this run, and its value shows that the unreadable
    // answer did not overwrite the stored flag.
    GetPrivacySettings().flagsBaseAddress = "http://unknown.test/v1/";
    ASSERT_TRUE(RunToEnd(PrivacyClient::FetchFlagsRoutine(Reported())));
    EXPECT_EQ(s_Heard, std::vector<std::string> { "reported 1" });
}

TEST_F(PrivacyFetchTest, ThePageAddressComesFromAPostOfTheUserRecord)
{
    LoopbackServer server([](const LoopbackServer::Request& request) {
        // The server refuses a body without the user id key, so a reported page address also
        // proves that the record was posted.
        if (request.body.find("\"userid\"") == std::string::npos)
            return Reply("400 Bad Request", "");
        return Reply("200 OK", "{\"url\":\"https://privacy.example/page?id=1\",\"expires\":0}");
    });
    PointAt(server);
    using Callback = PrivacyClient::TextCallback;
    Callback* page = OrvaneNewDelegate<Callback>(nullptr, &HearPage);
    Callback* failure = OrvaneNewDelegate<Callback>(nullptr, &HearFailure);
    ASSERT_TRUE(RunToEnd(PrivacyClient::FetchPageRoutine(page, failure)));
    EXPECT_EQ(s_Heard, std::vector<std::string> { "page https://privacy.example/page?id=1" });
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].requestLine.rfind("POST /v1/page", 0), 0u);
    EXPECT_EQ(server.Requests()[0].Header("Content-Type"), "application/json");

    GetPrivacySettings().pageServiceAddress = "http://unknown.test/v1/page";
    ASSERT_TRUE(RunToEnd(PrivacyClient::FetchPageRoutine(page, failure)));
    // The list keeps the page entry from the first run, so the failure is the second entry. Only
    // its prefix is checked, as the reason is the network error's own text.
    ASSERT_EQ(s_Heard.size(), 2u);
    EXPECT_EQ(s_Heard[1].rfind("failure ", 0), 0u) << s_Heard[1];
}
