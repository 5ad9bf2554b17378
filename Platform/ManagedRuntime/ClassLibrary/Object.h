#pragma once
// System.Object, System.ValueType, System.Enum, System.Void, System.Attribute and the primitive
// classes. Managed code names the runtime's records by their managed names.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace System
{
using Object = OrvaneObject;

// Never instantiated: the managed parents of value types and enums.
struct ValueType : OrvaneObject {};
struct Enum : ValueType {};

struct Attribute : OrvaneObject {};

// Object's virtual methods, reached through the vtable.
bool Object_Equals(OrvaneObject* self, OrvaneObject* other);
int32_t Object_GetHashCode(OrvaneObject* self);
OrvaneString* Object_ToString(OrvaneObject* self);
OrvaneObject* Object_GetType(OrvaneObject* self);
}
