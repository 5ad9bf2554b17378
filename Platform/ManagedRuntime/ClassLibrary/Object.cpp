/*
 * Supplies the default behaviour of every managed object and registers the root classes of the
 * type system. Equality and hashing both split on isValueType: boxed values go by the bytes behind
 * the object header, other objects by address, so equal objects get equal hashes. A change to one
 * of the two must be matched in the other.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

#include <cstring>

#include "Platform/ManagedRuntime/ClassLibrary/Primitives.h"
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"

namespace
{
void Object_ctor(OrvaneObject*) {}
void Object_Finalize(OrvaneObject*) {}
}

namespace System
{
// Boxed values compare by their bytes, other objects by identity.
bool Object_Equals(OrvaneObject* self, OrvaneObject* other)
{
    if (self == other)
        return true;
    // The class test also guarantees that both payloads have the same size, which the byte
    // comparison relies on.
    if (other == nullptr || !self->klass->isValueType || other->klass != self->klass)
        return false;
    return std::memcmp(self + 1, other + 1, static_cast<size_t>(self->klass->valueSize)) == 0;
}

// Objects never move, so their address is a stable identity; a boxed value hashes its bytes.
int32_t Object_GetHashCode(OrvaneObject* self)
{
    if (self->klass->isValueType)
    {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(self + 1);
        // Unsigned arithmetic lets the product wrap without undefined behaviour.
        uint32_t hash = 2166136261u;
        for (int32_t i = 0; i < self->klass->valueSize; ++i)
            hash = (hash ^ bytes[i]) * 16777619u;
        return static_cast<int32_t>(hash);
    }
    const uintptr_t address = reinterpret_cast<uintptr_t>(self);
    // Drops the low four address bits and folds the bits from 36 up into the 32-bit result.
    return static_cast<int32_t>((address >> 4) ^ (address >> 36));
}

OrvaneString* Object_ToString(OrvaneObject* self)
{
    if (self->klass->isValueType)
    {
        // Null means that the value type has no primitive text, and the full class name is used
        // instead.
        if (OrvaneString* text = Primitive_FormatBoxed(self, nullptr))
            return text;
    }
    return OrvaneNewString(OrvaneClassFullName(self->klass).c_str());
}
OrvaneObject* Object_GetType(OrvaneObject* self) { return Type_GetTypeObject(&self->klass->byValue); }
}

ORVANE_CLASS(System::Object, "System", "Object", "mscorlib.dll", OrvaneNoBase)
{
    // Equals, Finalize, GetHashCode and ToString take fixed vtable slots, where derived classes
    // can override them; the constructor and GetType have none.
    ORVANE_METHOD(".ctor", &Object_ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Equals", &System::Object_Equals, kOrvaneInstance, OrvaneObject::kSlotEquals);
    ORVANE_METHOD("Finalize", &Object_Finalize, kOrvaneInstance, OrvaneObject::kSlotFinalize);
    ORVANE_METHOD("GetHashCode", &System::Object_GetHashCode, kOrvaneInstance, OrvaneObject::kSlotGetHashCode);
    ORVANE_METHOD("ToString", &System::Object_ToString, kOrvaneInstance, OrvaneObject::kSlotToString);
    ORVANE_METHOD("GetType", &System::Object_GetType, kOrvaneInstance, kOrvaneNotVirtual);
}

// Abstract and without methods of their own: these classes serve as parents in the hierarchy.
ORVANE_CLASS(System::ValueType, "System", "ValueType", "mscorlib.dll", System::Object) { builder.Abstract(); }
ORVANE_CLASS(System::Attribute, "System", "Attribute", "mscorlib.dll", System::Object) { builder.Abstract(); }
ORVANE_CLASS(OrvaneArray, "System", "Array", "mscorlib.dll", System::Object)
{
    builder.Abstract();
    ORVANE_METHOD("get_Rank", &OrvaneArray::get_Rank, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetLength", &OrvaneArray::GetLength, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(void, "System", "Void", "mscorlib.dll", System::ValueType) {}
ORVANE_CLASS(void*, "System", "IntPtr", "mscorlib.dll", System::ValueType) {}
