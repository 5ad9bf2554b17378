#pragma once
// What a tracker sends: an event name and its parameters, each fixed or read by reflection,
// checked for the parameters a group requires before anything is sent.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"
#include "managed/engine-api/analytics/Analytics.h"

namespace VorelEngine::Analytics
{
struct TrackerValue;

struct TrackerEventParameter : OrvaneObject
{
    enum : int32_t { kRequired = 1 };

    int32_t m_Requirement;      // stored; kRequired, anything else is optional
    OrvaneString* m_GroupID;    // stored; empty for the default group
    OrvaneString* m_Tooltip;    // stored; "" at first, not read here
    OrvaneString* m_Name;       // stored
    TrackerValue* m_Value;      // stored

    void ctor(OrvaneString* name);
    bool get_IsRequired() { return m_Requirement == kRequired; }
};

struct TrackerParameterList : OrvaneObject
{
    System::Collections::Generic::List<TrackerEventParameter*>* m_Parameters;  // stored

    void ctor();
};

struct TrackerEventPayload : OrvaneObject
{
    bool m_IsEnabled;                   // stored; not read here
    OrvaneString* m_StandardEventType;  // stored; not read here
    TrackerParameterList* m_Parameters; // stored
    OrvaneString* m_Name;               // stored; "" at first

    // Reused by every send.
    static EventParameters* s_EventData;

    void ctor();
    static void cctor();
    // Raises System.Exception for an empty name, a valid value without a name or a group whose
    // required parameters are not given; then sends the valid parameters as texts.
    AnalyticsSendResult Send();
};
}
