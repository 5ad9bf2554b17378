/*
 * Runs the scripts' analytics facade against the analytics module's real client and checks result
 * codes, raised exceptions and the text of the events left pending. The fixture gives each test a
 * fresh client and no cached handler, so a test decides for itself whether the first facade call
 * finds a service. Removing the client before that first call leaves a handler without service in
 * the cache for the rest of the test. The last test covers session notices instead, which use a
 * static delegate and a static list of what was heard.
 */
#include "managed/engine-api/analytics/Analytics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Modules/VorelAnalytics/UserCustomEvent.h"
#include "Modules/VorelAnalytics/VorelAnalytics.h"
#include "Modules/VorelAnalytics/VorelAnalyticsBindings.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "managed/engine-api/analytics/AnalyticsSessionInfo.h"
#include "managed/engine-api/analytics/AnalyticsTestClient.h"
#include "managed/engine-api/analytics/VorelAnalyticsHandler.h"

using VorelEngine::Analytics::AnalyticsSendResult;
using VorelEngine::Analytics::AnalyticsSessionInfo;
using VorelEngine::Analytics::AnalyticsSessionState;
using VorelEngine::Analytics::CustomEventData;
using VorelEngine::Analytics::EventParameters;
using VorelEngine::Analytics::UserCustomEvent;
using ManagedAnalytics = VorelEngine::Analytics::Analytics;

namespace
{
// The facade over the analytics module's own client.
class ManagedAnalyticsTest : public ::testing::Test
{
protected:
    // m_Client and m_Managed are built before this body, in that order, so the bindings are
    // registered once both the client and the scripting fixture exist.
    ManagedAnalyticsTest() { RegisterVorelAnalyticsBindings(); }

    static std::vector<std::string> Pending() { return ScopedAnalyticsClient::Pending(); }

    // Builds a dictionary from literal keys and boxed values. A null object is a legal value and
    // is later sent as text.
    static EventParameters* Parameters(std::initializer_list<std::pair<const char*, OrvaneObject*>> pairs)
    {
        EventParameters* parameters = EventParameters::New();
        for (const auto& pair : pairs)
            parameters->Add(OrvaneNewString(pair.first), pair.second);
        return parameters;
    }

    ScopedAnalyticsClient m_Client;
    ScopedFixtureMonoManager m_Managed;
};

// Filled by the two listeners below. It outlasts a test, so a test that reads it has to clear it
// first.
std::vector<std::string> s_Heard;
void HearFirst(AnalyticsSessionState state, int64_t id, int64_t elapsed, bool changed)
{
    // Writes every argument into one line, so a swapped or lost argument shows: state Paused, id
    // 42, elapsed 2000 and false give "first 2 42 2000 same".
    s_Heard.push_back("first " + std::to_string(static_cast<int32_t>(state)) + " " + std::to_string(id) + " " + std::to_string(elapsed) + " "
        + (changed ? "new" : "same"));
}
void HearSecond(AnalyticsSessionState, int64_t, int64_t, bool) { s_Heard.push_back("second"); }
}

TEST_F(ManagedAnalyticsTest, AnEmptyOrNullNameRaisesBeforeTheServiceIsAsked)
{
    // The dictionary is usable, so the exceptions below can only be due to the name.
    EventParameters* parameters = Parameters({ { "a", nullptr } });
    for (OrvaneString* name : { static_cast<OrvaneString*>(nullptr), OrvaneNewString("") })
    {
        EXPECT_EQ(RaisedExceptionClass([&] { ManagedAnalytics::CustomEvent(name); }), "System.ArgumentException");
        EXPECT_EQ(RaisedExceptionClass([&] { ManagedAnalytics::CustomEvent(name, parameters); }), "System.ArgumentException");
        EXPECT_EQ(RaisedExceptionClass([&] { ManagedAnalytics::CustomEvent(name, nullptr); }), "System.ArgumentException");
    }
    // The fixture dropped the handler, and a null field here shows that the name check comes
    // before the handler is created.
    EXPECT_EQ(ManagedAnalytics::s_VorelAnalyticsHandler, nullptr) << "no handler was made";
    VorelEngine::Analytics::DestroyVorelAnalytics();
    // Without a client a valid name would give NotReady; a bad name still raises.
    EXPECT_EQ(RaisedExceptionClass([&] { ManagedAnalytics::CustomEvent(OrvaneNewString("")); }), "System.ArgumentException");
}

TEST_F(ManagedAnalyticsTest, AHandlerMadeWithoutServiceStaysCachedAndEverySendIsNotReady)
{
    // Must come before the first facade call, because that call creates the handler and fixes
    // whether it holds a service.
    VorelEngine::Analytics::DestroyVorelAnalytics();
    EXPECT_EQ(ManagedAnalytics::CustomEvent(OrvaneNewString("tap")), AnalyticsSendResult::NotReady);
    VorelEngine::Analytics::VorelAnalyticsHandler* cached = ManagedAnalytics::s_VorelAnalyticsHandler;
    ASSERT_NE(cached, nullptr);
    EXPECT_FALSE(cached->HasNativeHandle());

    // A service that appears later is not picked up.
    VorelEngine::Analytics::CreateVorelAnalytics();
    EXPECT_EQ(ManagedAnalytics::CustomEvent(OrvaneNewString("tap"), Parameters({ { "a", OrvaneBoxValue<int32_t>(1) } })),
        AnalyticsSendResult::NotReady);
    EXPECT_EQ(ManagedAnalytics::CustomEvent(OrvaneNewString("tap"), nullptr), AnalyticsSendResult::NotReady);
    EXPECT_FALSE(ManagedAnalytics::get_enabled());
    ManagedAnalytics::set_enabled(false);
    // The fixture switches analytics on for the new client, so true here means set_enabled(false)
    // never reached it.
    EXPECT_TRUE(VorelEngine::Analytics::GetVorelAnalytics()->GetEnabled()) << "the write went nowhere";
    EXPECT_EQ(ManagedAnalytics::s_VorelAnalyticsHandler, cached);
    EXPECT_TRUE(Pending().empty());

    // The static settings need no handler.
    ManagedAnalytics::set_limitUserTracking(true);
    EXPECT_TRUE(ManagedAnalytics::get_limitUserTracking());
}

TEST_F(ManagedAnalyticsTest, NameOnlyAndNullDictionarySendTheNameAlone)
{
    // This first facade call creates the handler while the client is up, so the sends below have a
    // service.
    EXPECT_TRUE(ManagedAnalytics::get_enabled());
    EXPECT_EQ(ManagedAnalytics::CustomEvent(OrvaneNewString("door")), AnalyticsSendResult::Accepted);
    EXPECT_EQ(ManagedAnalytics::CustomEvent(OrvaneNewString("window"), nullptr), AnalyticsSendResult::Accepted);
    const std::vector<std::string> texts = Pending();
    ASSERT_EQ(texts.size(), 2u);
    // The closing brace straight after the name shows that no parameter block follows it in the
    // event text.
    EXPECT_NE(texts[1].find("\"name\":\"window\"}"), std::string::npos) << texts[1];

    // Engine refusals come back unchanged.
    ManagedAnalytics::set_enabled(false);
    EXPECT_EQ(ManagedAnalytics::CustomEvent(OrvaneNewString("door")), AnalyticsSendResult::Disabled);
}

TEST_F(ManagedAnalyticsTest, EachValueTypeTakesItsOwnAdd)
{
    // One row per value type: key names the parameter, value is the boxed input, kind is the
    // native type it should be stored as, and json is the fragment expected in the sent text.
    struct Case
    {
        const char* key;
        OrvaneObject* value;
        int32_t kind;
        const char* json;
    };
    const char16_t letter = u'Q';
    // The fifteen rows include edge values. 255 and 65535 would turn negative if read as signed,
    // 4000000000 does not fit an int32, and 0.1f would show extra digits if simply widened to
    // double.
    const Case cases[] = {
        { "null", nullptr, UserCustomEvent::kString, "\"null\":\"null\"" },
        { "text", OrvaneNewString("hall"), UserCustomEvent::kString, "\"text\":\"hall\"" },
        { "char", OrvaneBoxValue(letter), UserCustomEvent::kString, "\"char\":\"Q\"" },
        { "sbyte", OrvaneBoxValue<int8_t>(-1), UserCustomEvent::kInt32, "\"sbyte\":-1" },
        { "byte", OrvaneBoxValue<uint8_t>(255), UserCustomEvent::kInt32, "\"byte\":255" },
        { "short", OrvaneBoxValue<int16_t>(-300), UserCustomEvent::kInt32, "\"short\":-300" },
        { "int", OrvaneBoxValue<int32_t>(7), UserCustomEvent::kInt32, "\"int\":7" },
        { "ushort", OrvaneBoxValue<uint16_t>(65535), UserCustomEvent::kUInt32, "\"ushort\":65535" },
        { "uint", OrvaneBoxValue<uint32_t>(4000000000u), UserCustomEvent::kUInt32, "\"uint\":4000000000" },
        { "long", OrvaneBoxValue<int64_t>(-5000000000), UserCustomEvent::kInt64, "\"long\":-5000000000" },
        { "ulong", OrvaneBoxValue<uint64_t>(10000000000u), UserCustomEvent::kUInt64, "\"ulong\":10000000000" },
        { "bool", OrvaneBoxValue(true), UserCustomEvent::kBool, "\"bool\":true" },
        { "float", OrvaneBoxValue(0.1f), UserCustomEvent::kDouble, "\"float\":0.1" },
        { "double", OrvaneBoxValue(2.5), UserCustomEvent::kDouble, "\"double\":2.5" },
        { "enum", OrvaneBoxValue(AnalyticsSessionState::Paused), UserCustomEvent::kString, "\"enum\":\"Paused\"" },
    };
    EventParameters* parameters = EventParameters::New();
    for (const Case& entry : cases)
        parameters->Add(OrvaneNewString(entry.key), entry.value);

    // Fills an event by hand without sending it, because the stored kinds can be read only from
    // the native object.
    CustomEventData* data = OrvaneNew<CustomEventData>();
    data->ctor(OrvaneNewString("kinds"));
    EXPECT_TRUE(data->AddParameters(parameters));
    // m_Ptr is the native event itself and is valid until Dispose, so the kinds are compared
    // before that call.
    const UserCustomEvent* event = static_cast<UserCustomEvent*>(data->m_Ptr);
    for (const Case& entry : cases)
        EXPECT_EQ(event->GetParameterKind(core::string(entry.key)), entry.kind) << entry.key;
    data->Dispose();

    // AddParameters took all fifteen pairs above; the limit is applied when the event is sent.
    ASSERT_EQ(ManagedAnalytics::CustomEvent(OrvaneNewString("kinds"), parameters), AnalyticsSendResult::ParameterLimit)
        << "more than the default ten parameters";
    EventParameters* few = EventParameters::New();
    // Takes rows 5 to 14, from "short" to "enum": exactly ten, which the limit still allows. The
    // text check below covers the same rows.
    for (size_t index = 0; index < 10; ++index)
        few->Add(OrvaneNewString(cases[index + 5].key), cases[index + 5].value);
    ASSERT_EQ(ManagedAnalytics::CustomEvent(OrvaneNewString("kinds"), few), AnalyticsSendResult::Accepted);
    // The refused send left nothing pending, so the accepted event is the first entry.
    const std::string text = Pending().at(0);
    for (size_t index = 5; index < 15; ++index)
        EXPECT_NE(text.find(cases[index].json), std::string::npos) << cases[index].json << " in " << text;
}

TEST_F(ManagedAnalyticsTest, AValueWithoutAnEventFormRaisesAndNothingIsSent)
{
    auto* list = OrvaneNew<System::Collections::Generic::List<OrvaneObject*>>();
    // The list is neither a string nor a value type. The other three are floats that have no
    // decimal form: NaN, infinity, and a magnitude above roughly 7.92e28.
    const struct
    {
        OrvaneObject* value;
        const char* raised;
    } cases[] = {
        { list, "System.ArgumentException" },
        { OrvaneBoxValue(std::nanf("")), "System.OverflowException" },
        { OrvaneBoxValue(INFINITY), "System.OverflowException" },
        { OrvaneBoxValue(-8e28f), "System.OverflowException" },
    };
    for (const auto& entry : cases)
    {
        // Each dictionary also carries a supported value, so the empty pending list at the end
        // shows that a good parameter is not sent without the bad one.
        EventParameters* parameters = Parameters({ { "first", OrvaneBoxValue<int32_t>(1) }, { "bad", entry.value } });
        EXPECT_EQ(RaisedExceptionClass([&] { ManagedAnalytics::CustomEvent(OrvaneNewString("e"), parameters); }), entry.raised);
    }
    EXPECT_TRUE(Pending().empty());
}

TEST_F(ManagedAnalyticsTest, DisposingEventDataTwiceReleasesItOnce)
{
    CustomEventData* data = OrvaneNew<CustomEventData>();
    data->ctor(OrvaneNewString("e"));
    ASSERT_NE(data->m_Ptr, nullptr);
    data->Dispose();
    EXPECT_EQ(data->m_Ptr, nullptr);
    // Both this call and Finalize find m_Ptr null and return without a second release.
    data->Dispose();
    data->Finalize();
    EXPECT_EQ(data->m_Ptr, nullptr);
    // AddInt32 has no check of its own; the exception comes out of the internal call it forwards
    // to.
    EXPECT_EQ(RaisedExceptionClass([&] { data->AddInt32(OrvaneNewString("k"), 1); }), "System.ArgumentNullException");
}

TEST_F(ManagedAnalyticsTest, SessionChangesReachEverySubscriberInOrder)
{
    using Handler = AnalyticsSessionInfo::SessionStateChangedHandler;
    // The fixture does not reset this static event, so the test starts by emptying it.
    AnalyticsSessionInfo::sessionStateChanged = nullptr;
    s_Heard.clear();
    // With no subscribers the notice must pass without effect.
    AnalyticsSessionInfo::CallSessionStateChanged(AnalyticsSessionState::Started, 1, 0, true);
    EXPECT_TRUE(s_Heard.empty());

    AnalyticsSessionInfo::add_sessionStateChanged(OrvaneNewDelegate<Handler>(nullptr, &HearFirst));
    AnalyticsSessionInfo::add_sessionStateChanged(OrvaneNewDelegate<Handler>(nullptr, &HearSecond));
    AnalyticsSessionInfo::CallSessionStateChanged(AnalyticsSessionState::Paused, 42, 2000, false);
    EXPECT_EQ(s_Heard, (std::vector<std::string> { "first 2 42 2000 same", "second" }));
}
