/*
 * Holds the Vector4 members that need the managed runtime, and registers the struct so that boxed
 * values share its text, equality and hash code.
 */
#include "managed/engine-api/math/Vector4.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/math/ValueFormat.h"
#include "managed/engine-api/services/logging/TextFormat.h"

namespace
{
const char kIndexMessage[] = "Invalid Vector4 index!";
}

namespace VorelEngine
{
// The count of 4 must match the floats declared from x onward, because it is the only bound on the
// pointer arithmetic.
float Vector4::get_Item(int32_t index) const { return ComponentAt(const_cast<float*>(&x), index, 4, kIndexMessage); }
void Vector4::set_Item(int32_t index, float value) { ComponentAt(&x, index, 4, kIndexMessage) = value; }

bool Vector4::Equals(OrvaneObject* other) const { return EqualsBoxed(*this, other); }
// The format has one placeholder per component, so (1, 2, 3, 4) reads "(1.0, 2.0, 3.0, 4.0)".
OrvaneString* Vector4::ToString() const { return TextFormat::FormatValues(kFourFloatFormat, x, y, z, w); }
}

ORVANE_CLASS(VorelEngine::Vector4, "VorelEngine", "Vector4", kCoreModule, System::ValueType)
{
    VOREL_VALUE_TYPE_TO_STRING();
    VOREL_VALUE_TYPE_EQUALITY();
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(x, kOrvaneFieldPublic);
    ORVANE_FIELD(y, kOrvaneFieldPublic);
    ORVANE_FIELD(z, kOrvaneFieldPublic);
    ORVANE_FIELD(w, kOrvaneFieldPublic);
}
