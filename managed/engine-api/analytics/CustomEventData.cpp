/*
 * Builds the native event object behind a script's custom event and turns boxed managed values
 * into typed parameters. ctor creates the native object and keeps it in m_Ptr; AddParameters walks
 * a dictionary and AddParameter picks the Add method by each value's class. Those methods go to
 * the engine through internal calls. The native object is owned here until Dispose or the
 * finaliser releases it, after which nothing more can be added. The class is registered with the
 * managed runtime at the end.
 */
#include "managed/engine-api/analytics/CustomEventData.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/GC.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/IEnumerator.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Text/CompositeFormat.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/analytics/AnalyticsModule.h"

namespace
{
using VorelEngine::Analytics::CustomEventData;

// One pointer for each internal call, null at the start. Each type must match the native function
// behind the signature text used with it; instance calls take the event object as first argument.
void* (*s_Create)(CustomEventData*, OrvaneString*) = nullptr;
void (*s_Destroy)(void*) = nullptr;
bool (*s_AddString)(CustomEventData*, OrvaneString*, OrvaneString*) = nullptr;
bool (*s_AddInt32)(CustomEventData*, OrvaneString*, int32_t) = nullptr;
bool (*s_AddUInt32)(CustomEventData*, OrvaneString*, uint32_t) = nullptr;
bool (*s_AddInt64)(CustomEventData*, OrvaneString*, int64_t) = nullptr;
bool (*s_AddUInt64)(CustomEventData*, OrvaneString*, uint64_t) = nullptr;
bool (*s_AddBool)(CustomEventData*, OrvaneString*, bool) = nullptr;
bool (*s_AddDouble)(CustomEventData*, OrvaneString*, double) = nullptr;

// Sent as ordinary text, so a null value and the string "null" look the same in the event.
const char kNullValueText[] = "null";
const char kUnsupportedValueFormat[] = "Invalid argument type: {0}. Analytics event values must be text, numbers, booleans or value types.";

// A float as the decimal its seven significant digits name, then as a double, so 0.1f arrives
// as 0.1. Values without a decimal form (NaN, the infinities, beyond 2^96) overflow.
double FloatThroughDecimal(float value)
{
    // NaN compares false with everything and would pass the range test, hence isfinite first. The
    // magnitude is tested, so -8e28f raises just as 8e28f does.
    if (!std::isfinite(value) || std::fabs(value) > 7.9228163e28f)
        System::RaiseNew<System::OverflowException>("Value was either too large or too small for a Decimal.");
    char text[32];
    // Seven digits drop the noise of widening: 0.1f widens to 0.10000000149..., prints as "0.1"
    // and parses back to the double 0.1. Larger values are rounded too: 123456789.0f prints as
    // "1.234568e+08" and becomes 123456800. The longest output is far below 32 characters, and
    // both functions use the same locale's decimal point.
    std::snprintf(text, sizeof(text), "%.7g", static_cast<double>(value));
    // The cut-off below is half of the last decimal place, 1e-28: 4e-29f becomes 0.0, and so does
    // -4e-29f, without its sign.
    const double parsed = std::strtod(text, nullptr);
    // A decimal keeps at most 28 places after the point.
    return std::fabs(parsed) < 5e-29 ? 0.0 : parsed;
}

// T has to be the exact type in the box; AddParameter compares the class before each use.
template<class T>
T Unboxed(OrvaneObject* value)
{
    return OrvaneUnboxValue<T>(value);
}

// Compares exact classes, so nothing is converted on the way to a match. The smaller integers then
// widen: int8, uint8 and int16 go in as Int32, uint16 as UInt32. An enum matches none of the
// primitive classes and reaches the value-type branch, where AnalyticsSessionState::Paused becomes
// the text "Paused". That branch has to stay behind the primitive ones, or numbers would be sent
// as text.
void AddParameter(CustomEventData* event, OrvaneString* key, OrvaneObject* value)
{
    // Must come first, since the class is read through the value.
    if (value == nullptr)
    {
        event->AddString(key, OrvaneNewString(kNullValueText));
        return;
    }
    OrvaneClass* klass = value->klass;
    if (klass == OrvaneClassOf<System::String>())
        event->AddString(key, static_cast<OrvaneString*>(value));
    else if (klass == OrvaneClassOf<char16_t>())
    {
        const char16_t character = Unboxed<char16_t>(value);
        // The explicit length makes a one-character string from a variable that has no terminator.
        event->AddString(key, OrvaneNewString(&character, 1));
    }
    else if (klass == OrvaneClassOf<int8_t>())
        event->AddInt32(key, Unboxed<int8_t>(value));
    else if (klass == OrvaneClassOf<uint8_t>())
        event->AddInt32(key, Unboxed<uint8_t>(value));
    else if (klass == OrvaneClassOf<int16_t>())
        event->AddInt32(key, Unboxed<int16_t>(value));
    else if (klass == OrvaneClassOf<int32_t>())
        event->AddInt32(key, Unboxed<int32_t>(value));
    else if (klass == OrvaneClassOf<uint16_t>())
        event->AddUInt32(key, Unboxed<uint16_t>(value));
    else if (klass == OrvaneClassOf<uint32_t>())
        event->AddUInt32(key, Unboxed<uint32_t>(value));
    else if (klass == OrvaneClassOf<int64_t>())
        event->AddInt64(key, Unboxed<int64_t>(value));
    else if (klass == OrvaneClassOf<uint64_t>())
        event->AddUInt64(key, Unboxed<uint64_t>(value));
    else if (klass == OrvaneClassOf<bool>())
        event->AddBool(key, Unboxed<bool>(value));
    else if (klass == OrvaneClassOf<float>())
        event->AddDouble(key, FloatThroughDecimal(Unboxed<float>(value)));
    else if (klass == OrvaneClassOf<double>())
        event->AddDouble(key, Unboxed<double>(value));
    else if (klass->isValueType)
        event->AddString(key, OrvaneFormatArgument(value, nullptr));
    else
    {
        // The value's type fills {0}, so the message names the class that was refused.
        OrvaneString* message = System::String_Format1(OrvaneNewString(kUnsupportedValueFormat), System::Object_GetType(value));
        OrvaneRaiseArgument(OrvaneStringToUTF8(message).c_str());
    }
}
}

namespace VorelEngine::Analytics
{
// The signature text lists the event object because this managed method is static and takes it as
// a parameter.
void* CustomEventData::Internal_Create(CustomEventData* self, OrvaneString* name)
{
    return OrvaneInternalCall(s_Create,
        "VorelEngine.Analytics.CustomEventData::Internal_Create(VorelEngine.Analytics.CustomEventData,System.String)")(self, name);
}

void CustomEventData::Internal_Destroy(void* pointer)
{
    OrvaneInternalCall(s_Destroy, "VorelEngine.Analytics.CustomEventData::Internal_Destroy(System.IntPtr)")(pointer);
}

// Overwrites m_Ptr without releasing it, so it is to run once per object.
void CustomEventData::ctor(OrvaneString* name) { m_Ptr = Internal_Create(this, name); }

void CustomEventData::ReleaseNative()
{
    // A null pointer marks the event as already released, which makes repeated Dispose calls and a
    // later Finalize harmless.
    if (m_Ptr == nullptr)
        return;
    Internal_Destroy(m_Ptr);
    m_Ptr = nullptr;
}

void CustomEventData::Dispose()
{
    ReleaseNative();
    // With the native object gone the finaliser has nothing left to do, so the collector is told
    // to skip it.
    System::GC::SuppressFinalize(this);
}

// As an instance method, its signature text lists only key and value, while the native function
// also receives this. The other Add methods below follow the same pattern.
bool CustomEventData::AddString(OrvaneString* key, OrvaneString* value)
{
    return OrvaneInternalCall(s_AddString, "VorelEngine.Analytics.CustomEventData::AddString(System.String,System.String)")(this, key, value);
}

bool CustomEventData::AddInt32(OrvaneString* key, int32_t value)
{
    return OrvaneInternalCall(s_AddInt32, "VorelEngine.Analytics.CustomEventData::AddInt32(System.String,System.Int32)")(this, key, value);
}

bool CustomEventData::AddUInt32(OrvaneString* key, uint32_t value)
{
    return OrvaneInternalCall(s_AddUInt32, "VorelEngine.Analytics.CustomEventData::AddUInt32(System.String,System.UInt32)")(this, key, value);
}

bool CustomEventData::AddInt64(OrvaneString* key, int64_t value)
{
    return OrvaneInternalCall(s_AddInt64, "VorelEngine.Analytics.CustomEventData::AddInt64(System.String,System.Int64)")(this, key, value);
}

bool CustomEventData::AddUInt64(OrvaneString* key, uint64_t value)
{
    return OrvaneInternalCall(s_AddUInt64, "VorelEngine.Analytics.CustomEventData::AddUInt64(System.String,System.UInt64)")(this, key, value);
}

bool CustomEventData::AddBool(OrvaneString* key, bool value)
{
    return OrvaneInternalCall(s_AddBool, "VorelEngine.Analytics.CustomEventData::AddBool(System.String,System.Boolean)")(this, key, value);
}

bool CustomEventData::AddDouble(OrvaneString* key, double value)
{
    return OrvaneInternalCall(s_AddDouble, "VorelEngine.Analytics.CustomEventData::AddDouble(System.String,System.Double)")(this, key, value);
}

// Needs a dictionary; Analytics::CustomEvent handles null before coming here. A value that cannot
// be sent raises midway and leaves the pairs added so far in the event. True says only that no
// value raised: fifteen pairs return true here, and the limit of ten shows at the send.
bool CustomEventData::AddParameters(EventParameters* parameters)
{
    for (const auto& pair : *parameters)
        AddParameter(this, pair.key, pair.value);
    return true;
}
}

ORVANE_CLASS(CustomEventData, "VorelEngine.Analytics", "CustomEventData", kVorelAnalyticsModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_INTERFACE(System::IDisposable);
    ORVANE_FIELD(m_Ptr, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &CustomEventData::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ReleaseNative", &CustomEventData::ReleaseNative, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Dispose", &CustomEventData::Dispose, kOrvaneInstance, kOrvaneNotVirtual);
    // Takes the finaliser's virtual slot, unlike the other methods, so that the runtime reaches it
    // through OrvaneObject.
    ORVANE_METHOD("Finalize", &CustomEventData::Finalize, kOrvaneInstance, OrvaneObject::kSlotFinalize);
    ORVANE_METHOD("AddString", &CustomEventData::AddString, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AddInt32", &CustomEventData::AddInt32, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AddUInt32", &CustomEventData::AddUInt32, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AddInt64", &CustomEventData::AddInt64, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AddUInt64", &CustomEventData::AddUInt64, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AddBool", &CustomEventData::AddBool, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AddDouble", &CustomEventData::AddDouble, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AddParameters", &CustomEventData::AddParameters, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_Create", &CustomEventData::Internal_Create, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_Destroy", &CustomEventData::Internal_Destroy, kOrvaneStatic, kOrvaneNotVirtual);
}
