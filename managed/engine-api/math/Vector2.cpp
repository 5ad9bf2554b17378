/*
 * Holds the Vector2 members that need the managed runtime, and registers the struct so that its
 * boxed form answers ToString, Equals and GetHashCode with the same code native callers use.
 */
#include "managed/engine-api/math/Vector2.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/math/ValueFormat.h"
#include "managed/engine-api/services/logging/TextFormat.h"

namespace
{
const char kIndexMessage[] = "Invalid Vector2 index!";
}

namespace VorelEngine
{
// ComponentAt hands back a mutable reference, so const is cast away here; the getter only reads
// through it.
float Vector2::get_Item(int32_t index) const { return ComponentAt(const_cast<float*>(&x), index, 2, kIndexMessage); }
void Vector2::set_Item(int32_t index, float value) { ComponentAt(&x, index, 2, kIndexMessage) = value; }

bool Vector2::Equals(OrvaneObject* other) const { return EqualsBoxed(*this, other); }
OrvaneString* Vector2::ToString() const { return TextFormat::FormatValues("({0:F1}, {1:F1})", x, y); }
}

ORVANE_CLASS(VorelEngine::Vector2, "VorelEngine", "Vector2", kCoreModule, System::ValueType)
{
    VOREL_VALUE_TYPE_TO_STRING();
    VOREL_VALUE_TYPE_EQUALITY();
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(x, kOrvaneFieldPublic);
    ORVANE_FIELD(y, kOrvaneFieldPublic);
}
