/*
 * Yields a tracker's value as trimmed text, taken either from a fixed text or from a tracked
 * member, as m_ValueSource says. The text getter and the validity check both branch on that field,
 * but not alike: a source that is neither kind is invalid, while the getter still answers with the
 * fixed text. The class description at the end marks all four fields for serialization, so stored
 * data can replace what ctor set.
 */
#include "managed/engine-api/analytics/tracker/TrackerValue.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Text/CompositeFormat.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/EngineRecordWrappers.h"
#include "managed/engine-api/analytics/AnalyticsModule.h"
#include "managed/engine-api/analytics/tracker/TrackedMember.h"

namespace
{
// The type a stored name stands for: looked up in the trackers' own assembly first.
System::Type* ResolveTypeName(OrvaneString* name)
{
    // Without a stored name there is no type, and get_IsValid then accepts an empty fixed text.
    if (name == nullptr)
        return nullptr;
    System::Type* own = System::Type::GetTypeByName(System::Type::AppendAssemblyName(name, OrvaneNewString(kAnalyticsTrackerModule)));
    // The bare name is the fallback for types outside the trackers' assembly; null means both
    // lookups failed.
    return own != nullptr ? own : System::Type::GetTypeByName(name);
}
}

namespace VorelEngine::Analytics
{
void TrackerValue::ctor()
{
    m_ValueSource = kSourceFixed;
    m_FixedValue = OrvaneNewString("");
    member = OrvaneNew<TrackedMember>();
    member->ctor(nullptr);
}

OrvaneString* TrackerValue::get_propertyValue()
{
    // A member source without a member falls through to the fixed value.
    if (m_ValueSource == kSourceMember && member != nullptr)
    {
        OrvaneObject* value = member->GetValue();
        // A null value stays null instead of turning into an empty text.
        return value != nullptr ? System::String_Trim(OrvaneFormatArgument(value, nullptr)) : nullptr;
    }
    return m_FixedValue != nullptr ? System::String_Trim(m_FixedValue) : nullptr;
}

bool TrackerValue::get_IsValid()
{
    if (m_ValueSource == kSourceMember)
        return member != nullptr && member->GetValue() != nullptr;
    if (m_ValueSource != kSourceFixed)
        return false;
    // With "" stored, the type name decides: System.String makes the value invalid, System.Int32
    // leaves it valid.
    if (!System::String_IsNullOrEmpty(m_FixedValue))
        return true;
    // An empty text is a value, unless the value should have been a text.
    return ResolveTypeName(m_ValueTypeName) != System::TypeOf<OrvaneString*>();
}
}

using VorelEngine::Analytics::TrackerValue;

ORVANE_CLASS(TrackerValue, "VorelEngine.Analytics", "TrackerValue", kAnalyticsTrackerModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(m_ValueSource, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ValueTypeName, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_FixedValue, kOrvaneFieldPrivate);
    ORVANE_FIELD(member, kOrvaneFieldPrivate);
    ORVANE_FIELD_ATTRIBUTE(m_ValueSource, VorelEngine::SerializeField);
    ORVANE_FIELD_ATTRIBUTE(m_ValueTypeName, VorelEngine::SerializeField);
    ORVANE_FIELD_ATTRIBUTE(m_FixedValue, VorelEngine::SerializeField);
    ORVANE_FIELD_ATTRIBUTE(member, VorelEngine::SerializeField);
    ORVANE_METHOD(".ctor", &TrackerValue::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_propertyValue", &TrackerValue::get_propertyValue, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_valueType", &TrackerValue::get_valueType, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsValid", &TrackerValue::get_IsValid, kOrvaneInstance, kOrvaneNotVirtual);
}
