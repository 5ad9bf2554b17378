/*
 * Turns strings into integer property-name ids through one engine call, and supplies the
 * PropertyName members that need the managed runtime, namely boxed equality and the text form.
 * PropertyName::FromString goes through PropertyNameUtils, so both entry points give the same id.
 */
#include "managed/engine-api/services/PropertyNameUtils.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/services/logging/TextFormat.h"

namespace
{
void (*s_PropertyNameFromString)(OrvaneString*, VorelEngine::PropertyName*) = nullptr;
}

namespace VorelEngine
{
void PropertyNameUtils::PropertyNameFromString_Injected(OrvaneString* name, PropertyName* result)
{
    OrvaneInternalCall(s_PropertyNameFromString, "VorelEngine.PropertyNameUtils::PropertyNameFromString_Injected(System.String,VorelEngine.PropertyName&)")(
        name, result);
}

PropertyName PropertyNameUtils::PropertyNameFromString(OrvaneString* name)
{
    // Starts at id 0, which is also the id the tests expect for a null name.
    PropertyName result { 0 };
    PropertyNameFromString_Injected(name, &result);
    return result;
}

PropertyName PropertyName::FromString(OrvaneString* name) { return PropertyNameUtils::PropertyNameFromString(name); }

bool PropertyName::EqualsObject(OrvaneObject* other) const
{
    // The null test must come first, and the exact class is compared before unboxing. A boxed
    // integer holding the same id is therefore not equal.
    return other != nullptr && other->klass == OrvaneClassOf<PropertyName>() && Equals(OrvaneUnboxValue<PropertyName>(other));
}

// Only the id goes into the text: id -5 gives "PropertyName(-5)".
OrvaneString* PropertyName::ToString() const { return TextFormat::FormatValues("PropertyName({0})", id); }
}

ORVANE_CLASS(VorelEngine::PropertyNameUtils, "VorelEngine", "PropertyNameUtils", kCoreModule, System::Object)
{
    ORVANE_METHOD("PropertyNameFromString", &VorelEngine::PropertyNameUtils::PropertyNameFromString, kOrvaneStatic, kOrvaneNotVirtual);
}
