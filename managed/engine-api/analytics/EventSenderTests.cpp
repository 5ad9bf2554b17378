/*
 * Checks what EventSender returns, raises and logs. The fixture takes the analytics client away,
 * so a real SendCustomEvent ends in NotReady, while the other results are passed straight to
 * Report. A LogRecorder collects the entries, and the tests compare their number, level and text.
 * The fixture changes process-wide state, namely the client, the handler and verboseLogging, and
 * its destructor puts these back or clears them for later tests.
 */
#include "managed/engine-api/analytics/EventSender.h"

#include <gtest/gtest.h>

#include "Modules/VorelAnalytics/VorelAnalytics.h"
#include "Modules/VorelAnalytics/VorelAnalyticsBindings.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Runtime/Export/DebugBindings.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "managed/engine-api/analytics/VorelAnalyticsHandler.h"

using VorelEngine::Analytics::AnalyticsSendResult;
using VorelEngine::Analytics::EventParameters;
using VorelEngine::Analytics::EventSender;

namespace
{
// Without the module's client every send is not ready.
class EventSenderTest : public ::testing::Test
{
protected:
    // m_Managed is a member, so it is already constructed when this body runs and is still alive
    // during the destructor's body.
    EventSenderTest()
    {
        RegisterVorelAnalyticsBindings();
        RegisterDebugBindings();
        // Must be read before the client is destroyed, or the destructor could not tell whether to
        // create it again.
        m_ModuleClientWasUp = VorelEngine::Analytics::GetVorelAnalytics() != nullptr;
        VorelEngine::Analytics::DestroyVorelAnalytics();
        // The handler is static and outlives a test, so it is cleared both here and on the way
        // out.
        VorelEngine::Analytics::Analytics::s_VorelAnalyticsHandler = nullptr;
        // Runs the static constructor now. Run later, it would reset a verboseLogging value that a
        // test had set, and tests that call Report directly would not trigger it.
        OrvaneEnsureClassInitialized(OrvaneClassOf<EventSender>());
    }
    ~EventSenderTest() override
    {
        EventSender::verboseLogging = false;
        VorelEngine::Analytics::Analytics::s_VorelAnalyticsHandler = nullptr;
        // Brings a client back only if one was up before, so the fixture does not leave behind one
        // that was not there.
        if (m_ModuleClientWasUp)
            VorelEngine::Analytics::CreateVorelAnalytics();
    }

    ScopedFixtureMonoManager m_Managed;
    bool m_ModuleClientWasUp = false;
};
}

TEST_F(EventSenderTest, ANotReadySendLogsOneWarningAndAnEmptyNameNothing)
{
    LogRecorder log;
    // The log names the result as text, "NotReady", which comes from formatting the boxed enum
    // value.
    EXPECT_EQ(EventSender::SendCustomEvent(OrvaneNewString("tap"), nullptr), AnalyticsSendResult::NotReady);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].type, kLogTypeWarning);
    EXPECT_NE(log.entries[0].message.find("tap"), std::string::npos) << log.entries[0].message;
    EXPECT_NE(log.entries[0].message.find("NotReady"), std::string::npos) << log.entries[0].message;

    EXPECT_EQ(RaisedExceptionClass([] { EventSender::SendCustomEvent(OrvaneNewString(""), nullptr); }), "System.ArgumentException");
    // Parameters are given here to show that the name is checked even when there is something to
    // send.
    EXPECT_EQ(RaisedExceptionClass([] { EventSender::SendCustomEvent(nullptr, EventParameters::New()); }), "System.ArgumentException");
    // Still the single entry of the first send: the two raised calls logged nothing.
    EXPECT_EQ(log.entries.size(), 1u);
}

TEST_F(EventSenderTest, EachResultIsLoggedAtItsLevel)
{
    // Verbose is switched on for Accepted, where it decides between no entry and one, and for
    // QueueRefused, where the level has to stay a warning.
    const struct
    {
        AnalyticsSendResult result;
        bool verbose;
        std::vector<LogType> logged;
    } cases[] = {
        { AnalyticsSendResult::Accepted, false, {} },
        { AnalyticsSendResult::Accepted, true, { kLogTypeLog } },
        { AnalyticsSendResult::NotReady, false, { kLogTypeWarning } },
        { AnalyticsSendResult::Disabled, false, { kLogTypeWarning } },
        { AnalyticsSendResult::ParameterLimit, false, { kLogTypeError } },
        { AnalyticsSendResult::SizeLimit, false, { kLogTypeWarning } },
        { AnalyticsSendResult::QueueRefused, true, { kLogTypeWarning } },
        { AnalyticsSendResult::NoEventData, false, { kLogTypeError } },
    };
    for (const auto& entry : cases)
    {
        // A new recorder for each case keeps the entries of earlier cases out of the comparison.
        LogRecorder log;
        EventSender::verboseLogging = entry.verbose;
        // Calling Report directly reaches results that a send without a client cannot produce.
        EventSender::Report(OrvaneNewString("e"), nullptr, entry.result);
        std::vector<LogType> logged;
        for (const RecordedLogEntry& recorded : log.entries)
            logged.push_back(recorded.type);
        EXPECT_EQ(logged, entry.logged) << static_cast<int32_t>(entry.result);
    }
}

TEST_F(EventSenderTest, VerboseEntriesListTheParametersAndQuietOnesDoNot)
{
    EventParameters* parameters = EventParameters::New();
    parameters->Add(OrvaneNewString("room"), OrvaneNewString("hall"));
    parameters->Add(OrvaneNewString("step"), OrvaneBoxValue<int32_t>(3));
    LogRecorder log;
    // The first report is quiet and the second verbose, with the same arguments, so only the flag
    // can account for the difference in text. The third covers an accepted event with null
    // parameters.
    EventSender::Report(OrvaneNewString("door"), parameters, AnalyticsSendResult::Disabled);
    EventSender::verboseLogging = true;
    EventSender::Report(OrvaneNewString("door"), parameters, AnalyticsSendResult::Disabled);
    EventSender::Report(OrvaneNewString("door"), nullptr, AnalyticsSendResult::Accepted);
    ASSERT_EQ(log.entries.size(), 3u);
    EXPECT_EQ(log.entries[0].message.find("room"), std::string::npos) << log.entries[0].message;
    EXPECT_NE(log.entries[1].message.find("2 parameters"), std::string::npos) << log.entries[1].message;
    EXPECT_NE(log.entries[1].message.find("room = hall"), std::string::npos) << log.entries[1].message;
    EXPECT_NE(log.entries[1].message.find("step = 3"), std::string::npos) << log.entries[1].message;
    EXPECT_NE(log.entries[2].message.find("No parameters"), std::string::npos) << log.entries[2].message;
    // The fixture's class initialisation filled the map, one entry for each of the eight rows.
    EXPECT_EQ(EventSender::namePairs->get_Count(), 8);
}
