#pragma once
// Indexers, equality with a general object and the text format that Vector4 and Quaternion share,
// for the managed value types' .cpp files only.
#include <cstring>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace VorelEngine
{
// The text of Vector4 and Quaternion.
inline constexpr char kFourFloatFormat[] = "({0:F1}, {1:F1}, {2:F1}, {3:F1})";

// True only when `other` is a boxed T whose value Equals `self` exactly; null and other types give false.
template<class T>
bool EqualsBoxed(const T& self, OrvaneObject* other)
{
    if (other == nullptr || other->klass != OrvaneClassOf<T>())
        return false;
    T value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(other) + sizeof(OrvaneObject), sizeof(T));
    return self.Equals(value);
}

// System.Object's virtual methods for a boxed T, where the vtable hands over the box: ToString,
// and Equals and GetHashCode for the types that define them (exact, as T::Equals(T)).
template<class T>
OrvaneString* BoxedToString(OrvaneObject* self)
{
    return OrvaneUnboxValue<T>(self).ToString();
}
template<class T>
bool BoxedEquals(OrvaneObject* self, OrvaneObject* other)
{
    return EqualsBoxed(OrvaneUnboxValue<T>(self), other);
}
template<class T>
int32_t BoxedGetHashCode(OrvaneObject* self)
{
    return OrvaneUnboxValue<T>(self).GetHashCode();
}

// Inside the ORVANE_CLASS body of a value type.
#define VOREL_VALUE_TYPE_TO_STRING() \
    ORVANE_METHOD("ToString", &VorelEngine::BoxedToString<ORVANE_SELF>, kOrvaneInstance, OrvaneObject::kSlotToString)
#define VOREL_VALUE_TYPE_EQUALITY()                                                                                 \
    ORVANE_METHOD("Equals", &VorelEngine::BoxedEquals<ORVANE_SELF>, kOrvaneInstance, OrvaneObject::kSlotEquals);    \
    ORVANE_METHOD("GetHashCode", &VorelEngine::BoxedGetHashCode<ORVANE_SELF>, kOrvaneInstance, OrvaneObject::kSlotGetHashCode)

// The indexer of a vector of `count` float components: IndexOutOfRangeException with the type's
// message for any other index.
inline float& ComponentAt(float* first, int32_t index, int32_t count, const char* message)
{
    if (index < 0 || index >= count)
        System::RaiseNew<System::IndexOutOfRangeException>(message);
    return first[index];
}
}
