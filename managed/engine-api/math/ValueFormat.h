#pragma once
// Indexers, equality with a general object and text for the managed value types; for their .cpp
// files only.
#include <cstring>

#include "Platform/ManagedRuntime/ClassLibrary/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/OrvaneRegistration.h"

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

// The indexer of a vector of `count` float components: IndexOutOfRangeException with the type's
// message for any other index.
inline float& ComponentAt(float* first, int32_t index, int32_t count, const char* message)
{
    if (index < 0 || index >= count)
        System::RaiseNew<System::IndexOutOfRangeException>(message);
    return first[index];
}

// Composite formatting of the boxed values with the type's own format literal.
template<class... A>
OrvaneString* FormatBoxed(const char* format, const A&... values)
{
    OrvaneArrayOf<OrvaneObject*>* arguments = OrvaneNewArrayOf<OrvaneObject*>(static_cast<int64_t>(sizeof...(A)));
    int64_t index = 0;
    ((arguments->Elements()[index++] = OrvaneBoxValue(values)), ...);
    return System::String_Format(OrvaneNewString(format), arguments);
}
}
