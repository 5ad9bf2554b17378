#pragma once
// Sends a named custom analytics event and reports the outcome in the log: errors for events the
// service will never take as they are, warnings for the other refusals.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"
#include "managed/engine-api/analytics/Analytics.h"

namespace VorelEngine::Analytics
{
struct EventSender : OrvaneObject
{
    static OrvaneString* fixedText;                                                     // not read here
    static System::Collections::Generic::Dictionary<OrvaneObject*, OrvaneObject*>* extraMap;  // not read here
    static bool verboseLogging;                                                         // also logs accepted events, with their parameters
    static System::Collections::Generic::Dictionary<OrvaneString*, OrvaneString*>* namePairs;  // not read here

    static void cctor();
    static bool get_verboseLogging();
    // ArgumentException for a null or empty name, before anything is sent or logged. Null
    // parameters send the name alone.
    static AnalyticsSendResult SendCustomEvent(OrvaneString* customEventName, EventParameters* eventData);
    [[noreturn]] static void ThrowArgumentError(OrvaneString* message);
    // The log entry for one send's result: nothing for an accepted event unless verbose.
    static void Report(OrvaneString* customEventName, EventParameters* eventData, AnalyticsSendResult result);
};
}
