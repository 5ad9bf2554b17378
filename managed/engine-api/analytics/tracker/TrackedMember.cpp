/*
 * Reads a value from an object by following a dotted path through reflection. ReadPath does the
 * walking and is static, so AnalyticsTracker's entries use it as well; GetValue adds the checks
 * for this class's own target and path, and asks for an exception when a part is unknown.
 */
#include "managed/engine-api/analytics/tracker/TrackedMember.h"

#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/FieldInfo.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/PropertyInfo.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/EngineRecordWrappers.h"
#include "managed/engine-api/analytics/AnalyticsModule.h"

namespace VorelEngine::Analytics
{
void TrackedMember::ctor(OrvaneArrayOf<System::Type*>* validTypes)
{
    // A null list of types is taken as an empty one, so m_TypeNames is set to an array in either
    // case.
    const int64_t count = validTypes != nullptr ? validTypes->Length() : 0;
    m_TypeNames = OrvaneNewArrayOf<OrvaneString*>(count);
    for (int64_t index = 0; index < count; ++index)
        m_TypeNames->Elements()[index] = validTypes->Elements()[index]->get_FullName();
}

OrvaneObject* TrackedMember::ReadPath(OrvaneObject* from, OrvaneString* path, bool raiseWhenMissing)
{
    OrvaneArrayOf<char16_t>* dot = OrvaneNewArrayOf<char16_t>(1);
    dot->Elements()[0] = u'.';
    // With None, empty parts are kept: "a..b" gives three parts, and the middle one is looked up
    // as an empty name.
    OrvaneArrayOf<OrvaneString*>* parts = System::String_Split(path, dot, System::StringSplitOptions::None);
    OrvaneObject* current = from;
    for (int64_t index = 0; index < parts->Length(); ++index)
    {
        OrvaneString* name = parts->Elements()[index];
        // The type is taken from the object at hand in each round, not from a declared type, so
        // members of the actual class are found. For "transform.position.x" the last round looks
        // for x on the position value.
        System::Type* type = static_cast<System::Type*>(System::Object_GetType(current));
        // Properties go first, so one hides a field of the same name.
        if (System::Reflection::PropertyInfo* property = System::Reflection::Type_GetProperty(type, name))
        {
            current = property->GetValue(current);
            continue;
        }
        System::Reflection::FieldInfo* field = System::Reflection::Type_GetField(type, name);
        if (field == nullptr)
        {
            if (raiseWhenMissing)
                OrvaneRaiseNullReference();
            return nullptr;
        }
        current = field->GetValue(current);
    }
    return current;
}

OrvaneObject* TrackedMember::GetValue()
{
    // Checked here because ReadPath itself tests neither its starting object nor the path.
    if (!Object::op_Implicit(m_Target) || System::String_IsNullOrEmpty(m_Path))
        return nullptr;
    return ReadPath(m_Target, m_Path, true);
}
}

using VorelEngine::Analytics::TrackedMember;

ORVANE_CLASS(TrackedMember, "VorelEngine.Analytics", "TrackedMember", kAnalyticsTrackerModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(m_Target, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Path, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_TypeNames, kOrvaneFieldPrivate);
    // The attribute marks these private fields for serialization, so that the target and path can
    // be stored with their owner.
    ORVANE_FIELD_ATTRIBUTE(m_Target, VorelEngine::SerializeField);
    ORVANE_FIELD_ATTRIBUTE(m_Path, VorelEngine::SerializeField);
    ORVANE_FIELD_ATTRIBUTE(m_TypeNames, VorelEngine::SerializeField);
    ORVANE_METHOD(".ctor", &TrackedMember::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_target", &TrackedMember::get_target, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetValue", &TrackedMember::GetValue, kOrvaneInstance, kOrvaneNotVirtual);
}
