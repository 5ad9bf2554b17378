/*
 * Checks and sends one custom event made of a name and a list of parameters. Send first goes
 * through every check, raising an exception at the first failure, and only then fills the
 * dictionary and hands it to EventSender. That dictionary is static and shared by all payloads, so
 * one Send has to finish with it before another begins. Required parameters are judged by group in
 * RequiredGroupsGiven. The parameter, its list and the payload each build their inner objects in
 * their constructors.
 */
#include "managed/engine-api/analytics/tracker/TrackerEventPayload.h"

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/EngineRecordWrappers.h"
#include "managed/engine-api/analytics/AnalyticsModule.h"
#include "managed/engine-api/analytics/EventSender.h"
#include "managed/engine-api/analytics/tracker/TrackerValue.h"

namespace
{
using namespace VorelEngine::Analytics;
using GroupValidity = System::Collections::Generic::Dictionary<OrvaneString*, OrvaneObject*>;

const char kStandardEventType[] = "custom";
const char kEmptyNameMessage[] = "Analytics tracker: the event has no name.";
const char kUnnamedParameterMessage[] = "Analytics tracker: a parameter with a value has no name.";
const char kMissingRequiredMessage[] = "Analytics tracker: a required parameter group is not given.";
const char kDefaultGroup[] = "default";

// The validity of every required parameter, by group; the default group needs all of its
// parameters valid, every other group at least one.
bool RequiredGroupsGiven(System::Collections::Generic::List<TrackerEventParameter*>* parameters)
{
    OrvaneString* defaultGroup = OrvaneNewString(kDefaultGroup);
    GroupValidity* anyValid = GroupValidity::New();
    bool defaultGroupComplete = true;
    for (int32_t index = 0; index < parameters->get_Count(); ++index)
    {
        TrackerEventParameter* parameter = parameters->get_Item(index);
        // Optional parameters have no say here, valid or not, even if they name a group.
        if (!parameter->get_IsRequired())
            continue;
        // A null or empty group id counts as the default group.
        OrvaneString* group = System::String_IsNullOrEmpty(parameter->m_GroupID) ? defaultGroup : parameter->m_GroupID;
        const bool valid = parameter->m_Value->get_IsValid();
        // Compared by content, so a parameter that spells out the default group's name is treated
        // like one with no group.
        if (System::String_Equals(group, defaultGroup))
        {
            defaultGroupComplete = defaultGroupComplete && valid;
            continue;
        }
        OrvaneObject* seen = nullptr;
        // A group met for the first time is not in the dictionary yet and counts as not valid so
        // far.
        const bool before = anyValid->TryGetValue(group, &seen) && OrvaneUnboxValue<bool>(seen);
        // The entry is written even when the value is not valid, since that is how a group with no
        // valid member is found below. Validities of false then true for one group store false,
        // then true, and the group passes; false and false leave it at false, and the check fails.
        anyValid->set_Item(group, OrvaneBoxValue(before || valid));
    }
    if (!defaultGroupComplete)
        return false;
    for (const auto& pair : *anyValid)
    {
        if (!OrvaneUnboxValue<bool>(pair.value))
            return false;
    }
    // Also reached when no parameter is required at all, so an empty list passes.
    return true;
}
}

namespace VorelEngine::Analytics
{
// Null until the static constructor has run, which is why Send makes sure of that before touching
// it.
EventParameters* TrackerEventPayload::s_EventData = nullptr;

void TrackerEventParameter::ctor(OrvaneString* name)
{
    m_Requirement = 0;
    m_Tooltip = OrvaneNewString("");
    // Surrounding spaces are cut off, and a null name stays null. Send accepts such a parameter as
    // long as its value is not valid.
    m_Name = name != nullptr ? System::String_Trim(name) : nullptr;
    m_Value = OrvaneNew<TrackerValue>();
    m_Value->ctor();
}

void TrackerParameterList::ctor() { m_Parameters = System::Collections::Generic::List<TrackerEventParameter*>::New(); }

void TrackerEventPayload::cctor() { s_EventData = EventParameters::New(); }

void TrackerEventPayload::ctor()
{
    m_IsEnabled = true;
    m_StandardEventType = OrvaneNewString(kStandardEventType);
    m_Parameters = OrvaneNew<TrackerParameterList>();
    m_Parameters->ctor();
    // An empty name makes Send raise, so a new payload cannot be sent until it is given one.
    m_Name = OrvaneNewString("");
}

AnalyticsSendResult TrackerEventPayload::Send()
{
    if (System::String_IsNullOrEmpty(m_Name))
        System::RaiseNew<System::Exception>(kEmptyNameMessage);
    System::Collections::Generic::List<TrackerEventParameter*>* parameters = m_Parameters->m_Parameters;
    for (int32_t index = 0; index < parameters->get_Count(); ++index)
    {
        TrackerEventParameter* parameter = parameters->get_Item(index);
        // A parameter with neither name nor valid value is let through, because the fill loop
        // below leaves it out anyway.
        if (System::String_IsNullOrEmpty(parameter->m_Name) && parameter->m_Value->get_IsValid())
            System::RaiseNew<System::Exception>(kUnnamedParameterMessage);
    }
    // The last check before the shared dictionary is changed, so an event rejected by any of them
    // leaves its contents as they were.
    if (!RequiredGroupsGiven(parameters))
        System::RaiseNew<System::Exception>(kMissingRequiredMessage);

    // Reading the static field from native code does not by itself run the static constructor;
    // without this call the field could still be null on the first Send.
    OrvaneEnsureClassInitialized(OrvaneClassOf<TrackerEventPayload>());
    // Parameters of the previous event, perhaps from another payload, must not be mixed into this
    // one.
    s_EventData->Clear();
    for (int32_t index = 0; index < parameters->get_Count(); ++index)
    {
        TrackerEventParameter* parameter = parameters->get_Item(index);
        // Parameters without a valid value are left out rather than sent as null. Those that
        // remain are known to have a name from the check above.
        if (parameter->m_Value->get_IsValid())
            s_EventData->Add(parameter->m_Name, parameter->m_Value->get_propertyValue());
    }
    // The name is trimmed only for sending; m_Name keeps its own text. The sender is given the
    // shared dictionary itself, which the next Send clears, and its result goes back to the
    // caller.
    return EventSender::SendCustomEvent(System::String_Trim(m_Name), s_EventData);
}
}

using ParameterList = System::Collections::Generic::List<TrackerEventParameter*>;

// The list of parameters is a generic type, so this element type gets its own registration, built
// from the open list definition.
ORVANE_CLASS(ParameterList, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(System::Collections::Generic::List<OrvaneGenericParameter<0>>, TrackerEventParameter*);
    System::Collections::Generic::DescribeList<TrackerEventParameter*>(builder);
}

ORVANE_CLASS(TrackerEventParameter, "VorelEngine.Analytics", "TrackerEventParameter", kAnalyticsTrackerModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(m_Requirement, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_GroupID, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Tooltip, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Name, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Value, kOrvaneFieldPrivate);
    // These fields are private, and the attribute marks them for serialization, so a parameter's
    // settings can be stored with the payload that holds it.
    ORVANE_FIELD_ATTRIBUTE(m_Requirement, VorelEngine::SerializeField);
    ORVANE_FIELD_ATTRIBUTE(m_GroupID, VorelEngine::SerializeField);
    ORVANE_FIELD_ATTRIBUTE(m_Tooltip, VorelEngine::SerializeField);
    ORVANE_FIELD_ATTRIBUTE(m_Name, VorelEngine::SerializeField);
    ORVANE_FIELD_ATTRIBUTE(m_Value, VorelEngine::SerializeField);
    ORVANE_METHOD(".ctor", &TrackerEventParameter::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsRequired", &TrackerEventParameter::get_IsRequired, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(TrackerParameterList, "VorelEngine.Analytics", "TrackerParameterList", kAnalyticsTrackerModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(m_Parameters, kOrvaneFieldPrivate);
    ORVANE_FIELD_ATTRIBUTE(m_Parameters, VorelEngine::SerializeField);
    ORVANE_METHOD(".ctor", &TrackerParameterList::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(TrackerEventPayload, "VorelEngine.Analytics", "TrackerEventPayload", kAnalyticsTrackerModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(m_IsEnabled, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_StandardEventType, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Parameters, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Name, kOrvaneFieldPrivate);
    ORVANE_FIELD_ATTRIBUTE(m_IsEnabled, VorelEngine::SerializeField);
    ORVANE_FIELD_ATTRIBUTE(m_StandardEventType, VorelEngine::SerializeField);
    ORVANE_FIELD_ATTRIBUTE(m_Parameters, VorelEngine::SerializeField);
    ORVANE_FIELD_ATTRIBUTE(m_Name, VorelEngine::SerializeField);
    ORVANE_STATIC_FIELD(s_EventData, kOrvaneFieldPrivate);
    // This is the initializer that creates s_EventData; the class initialization asked for in Send
    // depends on it being registered here.
    ORVANE_STATIC_CONSTRUCTOR(&TrackerEventPayload::cctor);
    ORVANE_METHOD(".ctor", &TrackerEventPayload::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Send", &TrackerEventPayload::Send, kOrvaneInstance, kOrvaneNotVirtual);
}
