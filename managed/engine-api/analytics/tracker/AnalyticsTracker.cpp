/*
 * Sends a named event whose parameters are read from live objects or fixed texts. A matching
 * lifecycle moment leads from FireOn to TriggerEvent, which first refills the dictionary in
 * BuildParameters and then passes it to SendEvent. The dictionary is kept between events, and a
 * hash over the member list tells when its old names have to go. Values are read by path through
 * TrackedMember. The registrations at the end describe the classes to the managed runtime.
 */
#include "managed/engine-api/analytics/tracker/AnalyticsTracker.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Text/CompositeFormat.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/EngineRecordWrappers.h"
#include "managed/engine-api/analytics/AnalyticsModule.h"
#include "managed/engine-api/analytics/tracker/TrackedMember.h"

namespace VorelEngine::Analytics
{
OrvaneObject* TrackedMemberEntry::GetValue()
{
    // A static entry returns its text at once; neither target nor path is looked at.
    if (isStatic)
        return staticString;
    // The conversion is false for a null target as well as for a destroyed one, so neither is read
    // from.
    if (!Object::op_Implicit(target) || System::String_IsNullOrEmpty(fieldPath))
        return nullptr;
    // Raising is turned off, so a part that names no member comes back as null and the caller
    // decides what to do.
    return TrackedMember::ReadPath(target, fieldPath, false);
}

void TrackedMemberList::ctor() { entries = System::Collections::Generic::List<TrackedMemberEntry*>::New(); }

int32_t TrackedMemberList::GetHashCode()
{
    int32_t hash = 17;
    // Two entries with hashes 5 and 7 give 17 * 23 + 5 = 396, then 396 * 23 + 7 = 9115; swapping
    // them gives another result, so order counts. The arithmetic is unsigned because it may wrap,
    // which is undefined for signed integers. An empty list gives 17.
    for (int32_t index = 0; index < entries->get_Count(); ++index)
        hash = static_cast<int32_t>(static_cast<uint32_t>(hash) * 23u + static_cast<uint32_t>(System::Object_GetHashCode(entries->get_Item(index))));
    return hash;
}

void AnalyticsTracker::ctor()
{
    m_Dict = EventParameters::New();
    m_PrevDictHash = 0;
    m_TrackableProperties = OrvaneNew<TrackedMemberList>();
    m_TrackableProperties->ctor();
}

void AnalyticsTracker::BuildParameters()
{
    const int32_t hash = m_TrackableProperties->GetHashCode();
    // A changed list may have lost entries, whose names would otherwise still be sent. With an
    // unchanged list the values are simply overwritten below.
    if (hash != m_PrevDictHash)
        m_Dict->Clear();
    m_PrevDictHash = hash;
    System::Collections::Generic::List<TrackedMemberEntry*>* entries = m_TrackableProperties->entries;
    for (int32_t index = 0; index < entries->get_Count(); ++index)
    {
        TrackedMemberEntry* entry = entries->get_Item(index);
        // A missing target skips the entry without raising, but a static entry needs no target and
        // is kept.
        if (!Object::op_Implicit(entry->target) && !entry->isStatic)
            continue;
        OrvaneObject* value = entry->GetValue();
        // Null comes from an empty path, an unknown member, a member that holds null, or a static
        // entry without text. Raising here leaves the entries before it already written and stops
        // the event from being sent.
        if (value == nullptr)
            OrvaneRaiseNullReference();
        // set_Item replaces an existing value, so repeated events work on the same dictionary, and
        // of two entries with the same name the later one wins.
        m_Dict->set_Item(entry->paramName, OrvaneFormatArgument(value, nullptr));
    }
}

void AnalyticsTracker::TriggerEvent()
{
    // Must come before SendEvent, which sends whatever the dictionary holds at that time.
    BuildParameters();
    SendEvent();
}

// Called on its own before any TriggerEvent, this sends an empty dictionary.
AnalyticsSendResult AnalyticsTracker::SendEvent() { return Analytics::CustomEvent(m_EventName, m_Dict); }

void AnalyticsTracker::FireOn(int32_t moment)
{
    // The moments run from 1 to 6, so a trigger of 0 matches none of them and leaves TriggerEvent
    // to explicit calls.
    if (m_Trigger == moment)
        TriggerEvent();
}
}

using VorelEngine::Analytics::AnalyticsTracker;
using VorelEngine::Analytics::TrackedMemberEntry;
using VorelEngine::Analytics::TrackedMemberList;
using VorelEngine::Analytics::TrackerLimits;
using EntryList = System::Collections::Generic::List<TrackedMemberEntry*>;

ORVANE_CLASS(EntryList, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(System::Collections::Generic::List<OrvaneGenericParameter<0>>, TrackedMemberEntry*);
    System::Collections::Generic::DescribeList<TrackedMemberEntry*>(builder);
}

ORVANE_CLASS(TrackedMemberEntry, "VorelEngine.Analytics", "TrackedMemberEntry", kAnalyticsTrackerModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(paramName, kOrvaneFieldPublic);
    ORVANE_FIELD(target, kOrvaneFieldPublic);
    ORVANE_FIELD(fieldPath, kOrvaneFieldPublic);
    ORVANE_FIELD(typeString, kOrvaneFieldPublic);
    ORVANE_FIELD(isStatic, kOrvaneFieldPublic);
    ORVANE_FIELD(staticString, kOrvaneFieldPublic);
    ORVANE_METHOD("GetValue", &TrackedMemberEntry::GetValue, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(TrackedMemberList, "VorelEngine.Analytics", "TrackedMemberList", kAnalyticsTrackerModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(entries, kOrvaneFieldPublic);
    ORVANE_METHOD(".ctor", &TrackedMemberList::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    // Registered in the virtual slot, so a hash asked for through the base object type reaches
    // this method too.
    ORVANE_METHOD("GetHashCode", &TrackedMemberList::GetHashCode, kOrvaneInstance, OrvaneObject::kSlotGetHashCode);
}

ORVANE_CLASS(TrackerLimits, "VorelEngine.Analytics", "TrackerLimits", kAnalyticsTrackerModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed | kOrvaneClassAbstract);
}

ORVANE_CLASS(AnalyticsTracker, "VorelEngine.Analytics", "AnalyticsTracker", kAnalyticsTrackerModule, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(m_EventName, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Dict, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_PrevDictHash, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_TrackableProperties, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Trigger, kOrvaneFieldPrivate);
    // The fields are private, so the attribute is what marks them for serialization. m_Dict and
    // m_PrevDictHash go without it, as they are working state that is built again at run time.
    ORVANE_FIELD_ATTRIBUTE(m_EventName, VorelEngine::SerializeField);
    ORVANE_FIELD_ATTRIBUTE(m_TrackableProperties, VorelEngine::SerializeField);
    ORVANE_FIELD_ATTRIBUTE(m_Trigger, VorelEngine::SerializeField);
    ORVANE_METHOD(".ctor", &AnalyticsTracker::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("TriggerEvent", &AnalyticsTracker::TriggerEvent, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SendEvent", &AnalyticsTracker::SendEvent, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Awake", &AnalyticsTracker::Awake, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Start", &AnalyticsTracker::Start, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnEnable", &AnalyticsTracker::OnEnable, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnDisable", &AnalyticsTracker::OnDisable, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnApplicationQuit", &AnalyticsTracker::OnApplicationQuit, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnDestroy", &AnalyticsTracker::OnDestroy, kOrvaneInstance, kOrvaneNotVirtual);
}
