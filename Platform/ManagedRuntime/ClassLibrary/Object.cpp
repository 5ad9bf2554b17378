#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

#include "Platform/ManagedRuntime/ClassLibrary/Type.h"

namespace
{
void Object_ctor(OrvaneObject*) {}
void Object_Finalize(OrvaneObject*) {}
}

namespace System
{
bool Object_Equals(OrvaneObject* self, OrvaneObject* other) { return self == other; }

// Objects never move, so their address is a stable identity.
int32_t Object_GetHashCode(OrvaneObject* self)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(self);
    return static_cast<int32_t>((address >> 4) ^ (address >> 36));
}

OrvaneString* Object_ToString(OrvaneObject* self) { return OrvaneNewString(OrvaneClassFullName(self->klass).c_str()); }
OrvaneObject* Object_GetType(OrvaneObject* self) { return Type_GetTypeObject(&self->klass->byValue); }
}

ORVANE_CLASS(System::Object, "System", "Object", "mscorlib.dll", OrvaneNoBase)
{
    ORVANE_METHOD(".ctor", &Object_ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Equals", &System::Object_Equals, kOrvaneInstance, OrvaneObject::kSlotEquals);
    ORVANE_METHOD("Finalize", &Object_Finalize, kOrvaneInstance, OrvaneObject::kSlotFinalize);
    ORVANE_METHOD("GetHashCode", &System::Object_GetHashCode, kOrvaneInstance, OrvaneObject::kSlotGetHashCode);
    ORVANE_METHOD("ToString", &System::Object_ToString, kOrvaneInstance, OrvaneObject::kSlotToString);
    ORVANE_METHOD("GetType", &System::Object_GetType, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(System::ValueType, "System", "ValueType", "mscorlib.dll", System::Object) { builder.Abstract(); }
ORVANE_CLASS(System::Enum, "System", "Enum", "mscorlib.dll", System::ValueType) { builder.Abstract(); }
ORVANE_CLASS(System::Attribute, "System", "Attribute", "mscorlib.dll", System::Object) { builder.Abstract(); }
ORVANE_CLASS(OrvaneArray, "System", "Array", "mscorlib.dll", System::Object) { builder.Abstract(); }

ORVANE_CLASS(void, "System", "Void", "mscorlib.dll", System::ValueType) {}
ORVANE_CLASS(bool, "System", "Boolean", "mscorlib.dll", System::ValueType) {}
ORVANE_CLASS(char16_t, "System", "Char", "mscorlib.dll", System::ValueType) {}
ORVANE_CLASS(int8_t, "System", "SByte", "mscorlib.dll", System::ValueType) {}
ORVANE_CLASS(uint8_t, "System", "Byte", "mscorlib.dll", System::ValueType) {}
ORVANE_CLASS(int16_t, "System", "Int16", "mscorlib.dll", System::ValueType) {}
ORVANE_CLASS(uint16_t, "System", "UInt16", "mscorlib.dll", System::ValueType) {}
ORVANE_CLASS(int32_t, "System", "Int32", "mscorlib.dll", System::ValueType) {}
ORVANE_CLASS(uint32_t, "System", "UInt32", "mscorlib.dll", System::ValueType) {}
ORVANE_CLASS(int64_t, "System", "Int64", "mscorlib.dll", System::ValueType) {}
ORVANE_CLASS(uint64_t, "System", "UInt64", "mscorlib.dll", System::ValueType) {}
ORVANE_CLASS(float, "System", "Single", "mscorlib.dll", System::ValueType) {}
ORVANE_CLASS(double, "System", "Double", "mscorlib.dll", System::ValueType) {}
ORVANE_CLASS(void*, "System", "IntPtr", "mscorlib.dll", System::ValueType) {}
