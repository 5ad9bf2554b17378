/*
 * Sends a named analytics event through Analytics::CustomEvent and turns the result into at most
 * one log entry. SendCustomEvent checks the name, makes sure the class is initialised, sends, and
 * then hands the same name, parameters and result to Report. Report picks the log level from the
 * result and calls Describe for the parameter text only when the shared verboseLogging flag is
 * set. That flag and the other statics get their starting values in cctor, so class initialisation
 * has to come before they are read.
 */
#include "managed/engine-api/analytics/EventSender.h"

#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/analytics/AnalyticsModule.h"
#include "managed/engine-api/services/logging/Debug.h"

namespace
{
const char kFixedText[] = "analytics-event-sender";
const char kEmptyNameMessage[] = "Analytics event name must not be null or empty.";
// Placeholders are the event name, the boxed result and the parameter text. No space precedes {2},
// so the texts Describe builds bring their own leading space.
const char kAcceptedFormat[] = "Analytics event \"{0}\" sent ({1}).{2}";
const char kRefusedFormat[] = "Analytics event \"{0}\" was not sent ({1}).{2}";
const char kParameterCountFormat[] = " {0} parameters:";
const char kParameterFormat[] = "\n  {0} = {1}";
const char kNoParametersText[] = " No parameters.";

// Common event names and the titles tools show for them.
const char* const kNamePairs[8][2] = {
    { "achievement_unlocked", "Achievement unlocked" },
    { "chapter_start", "Chapter start" },
    { "chapter_complete", "Chapter complete" },
    { "cutscene_skip", "Cutscene skipped" },
    { "game_start", "Game start" },
    { "game_over", "Game over" },
    { "screen_visit", "Screen visit" },
    { "tutorial_complete", "Tutorial complete" },
};

// Builds the parameter text for a log entry. For room = "hall" and step = 3 it gives " 2
// parameters:" followed by the lines "  room = hall" and "  step = 3". Null gets its own wording,
// while an empty dictionary reads " 0 parameters:".
OrvaneString* Describe(VorelEngine::Analytics::EventParameters* eventData)
{
    if (eventData == nullptr)
        return OrvaneNewString(kNoParametersText);
    OrvaneString* text = System::String_Format1(OrvaneNewString(kParameterCountFormat), OrvaneBoxValue(eventData->get_Count()));
    OrvaneString* pairFormat = OrvaneNewString(kParameterFormat);
    // Each pass makes a new string from the whole text so far, so the cost grows with the
    // parameter count; Report avoids it when not verbose.
    for (const auto& pair : *eventData)
        text = System::String_Concat(text, System::String_Format2(pairFormat, pair.key, pair.value));
    return text;
}
}

namespace VorelEngine::Analytics
{
OrvaneString* EventSender::fixedText = nullptr;
System::Collections::Generic::Dictionary<OrvaneObject*, OrvaneObject*>* EventSender::extraMap = nullptr;
bool EventSender::verboseLogging = false;
System::Collections::Generic::Dictionary<OrvaneString*, OrvaneString*>* EventSender::namePairs = nullptr;

void EventSender::cctor()
{
    fixedText = OrvaneNewString(kFixedText);
    extraMap = System::Collections::Generic::Dictionary<OrvaneObject*, OrvaneObject*>::New();
    // Overwrites whatever the flag held, so a value set before the class is initialised is lost.
    verboseLogging = false;
    namePairs = System::Collections::Generic::Dictionary<OrvaneString*, OrvaneString*>::New();
    // Adds one entry per row of kNamePairs. The array bound of 8 and the count the tests expect
    // must change together with the rows.
    for (const auto& pair : kNamePairs)
        namePairs->Add(OrvaneNewString(pair[0]), OrvaneNewString(pair[1]));
}

bool EventSender::get_verboseLogging()
{
    // The flag is a plain static, so the static constructor must have run before it is read.
    OrvaneEnsureClassInitialized(OrvaneClassOf<EventSender>());
    return verboseLogging;
}

void EventSender::ThrowArgumentError(OrvaneString* message) { OrvaneRaiseArgument(OrvaneStringToUTF8(message).c_str()); }

AnalyticsSendResult EventSender::SendCustomEvent(OrvaneString* customEventName, EventParameters* eventData)
{
    // ThrowArgumentError does not return, so nothing below runs with a null or empty name.
    if (System::String_IsNullOrEmpty(customEventName))
        ThrowArgumentError(OrvaneNewString(kEmptyNameMessage));
    // Report reads verboseLogging without initialising the class itself, and relies on this call
    // having been made.
    OrvaneEnsureClassInitialized(OrvaneClassOf<EventSender>());
    // Null parameters choose the overload that takes only a name, so the two-argument one is never
    // handed null from here.
    const AnalyticsSendResult result = eventData != nullptr ? Analytics::CustomEvent(customEventName, eventData) : Analytics::CustomEvent(customEventName);
    Report(customEventName, eventData, result);
    return result;
}

void EventSender::Report(OrvaneString* customEventName, EventParameters* eventData, AnalyticsSendResult result)
{
    OrvaneString* description = verboseLogging ? Describe(eventData) : OrvaneNewString("");
    OrvaneObject* boxedResult = OrvaneBoxValue(result);
    if (result == AnalyticsSendResult::Accepted)
    {
        // Quiet mode drops only accepted events; a refused one is logged whatever the flag says.
        if (verboseLogging)
            Debug::Log(System::String_Format3(OrvaneNewString(kAcceptedFormat), customEventName, boxedResult, description));
        return;
    }
    OrvaneString* message = System::String_Format3(OrvaneNewString(kRefusedFormat), customEventName, boxedResult, description);
    // Results not named here, such as NotReady, Disabled, SizeLimit and QueueRefused, fall through
    // to a warning, as would a newly added one.
    if (result == AnalyticsSendResult::ParameterLimit || result == AnalyticsSendResult::NoEventData)
        Debug::LogError(message);
    else
        Debug::LogWarning(message);
}
}

using VorelEngine::Analytics::EventSender;

// Sealed together with abstract is how the runtime's metadata marks a static class. Registering
// cctor as the static constructor ties the initialisation checks above to it.
ORVANE_CLASS(EventSender, "VorelEngine.Analytics", "EventSender", kEventSenderModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed | kOrvaneClassAbstract);
    ORVANE_STATIC_FIELD(fixedText, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(extraMap, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(verboseLogging, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(namePairs, kOrvaneFieldPrivate);
    ORVANE_STATIC_CONSTRUCTOR(&EventSender::cctor);
    ORVANE_METHOD("get_verboseLogging", &EventSender::get_verboseLogging, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("SendCustomEvent", &EventSender::SendCustomEvent, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ThrowArgumentError", &EventSender::ThrowArgumentError, kOrvaneStatic, kOrvaneNotVirtual);
}
