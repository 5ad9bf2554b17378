#include "Platform/ManagedRuntime/ClassLibrary/String.h"

#include <cstring>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/OrvaneException.h"

namespace
{
bool String_EqualsObject(OrvaneString* self, OrvaneObject* other)
{
    return OrvaneIsInstance(other, self->klass) && System::String_Equals(self, static_cast<OrvaneString*>(other));
}

OrvaneString* String_ToString(OrvaneString* self) { return self; }
}

namespace System
{
int32_t String_get_Length(OrvaneString* self)
{
    if (self == nullptr)
        OrvaneRaiseNullReference();
    return self->length;
}

char16_t String_get_Chars(OrvaneString* self, int32_t index)
{
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(String_get_Length(self)))
        OrvaneRaiseIndexOutOfRange();
    return self->Chars()[index];
}

// Ordinal comparison of the UTF-16 units.
bool String_Equals(OrvaneString* a, OrvaneString* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr || a->length != b->length)
        return false;
    return std::memcmp(a->Chars(), b->Chars(), sizeof(char16_t) * static_cast<size_t>(a->length)) == 0;
}

int32_t String_GetHashCode(OrvaneString* self)
{
    uint32_t hash = 2166136261u;
    for (int32_t i = 0; i < String_get_Length(self); ++i)
        hash = (hash ^ self->Chars()[i]) * 16777619u;
    return static_cast<int32_t>(hash);
}

// Null counts as empty, as in the class library.
OrvaneString* String_Concat(OrvaneString* a, OrvaneString* b)
{
    const int32_t lengthA = a != nullptr ? a->length : 0;
    const int32_t lengthB = b != nullptr ? b->length : 0;
    if (lengthB > INT32_MAX - lengthA)
        OrvaneRaiseOutOfMemory();
    OrvaneString* joined = OrvaneNewBlankString(lengthA + lengthB);
    if (lengthA > 0)
        std::memcpy(joined->Chars(), a->Chars(), sizeof(char16_t) * static_cast<size_t>(lengthA));
    if (lengthB > 0)
        std::memcpy(joined->Chars() + lengthA, b->Chars(), sizeof(char16_t) * static_cast<size_t>(lengthB));
    return joined;
}

bool String_IsNullOrEmpty(OrvaneString* value) { return value == nullptr || value->length == 0; }
}

ORVANE_CLASS(OrvaneString, "System", "String", "mscorlib.dll", System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed | kOrvaneClassSerializable);
    ORVANE_FIELD(length, kOrvaneFieldPrivate);
    ORVANE_METHOD("get_Length", &System::String_get_Length, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Chars", &System::String_get_Chars, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Equals", &String_EqualsObject, kOrvaneInstance, OrvaneObject::kSlotEquals);
    ORVANE_METHOD("GetHashCode", &System::String_GetHashCode, kOrvaneInstance, OrvaneObject::kSlotGetHashCode);
    ORVANE_METHOD("ToString", &String_ToString, kOrvaneInstance, OrvaneObject::kSlotToString);
    ORVANE_METHOD("Equals", &System::String_Equals, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_Equality", &System::String_Equals, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Concat", &System::String_Concat, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("IsNullOrEmpty", &System::String_IsNullOrEmpty, kOrvaneStatic, kOrvaneNotVirtual);
}
