#pragma once
// The text forms of the social records: values boxed into an object array and joined by the
// class library's string concatenation, literals and separators in between.
#include <initializer_list>

#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace VorelEngine::SocialPlatforms
{
template<class T>
inline OrvaneObject* BoxedPart(T value)
{
    return OrvaneBox(OrvaneClassOf<T>(), &value);
}
inline OrvaneObject* TextPart(const char* text) { return OrvaneNewString(text); }

inline OrvaneString* JoinParts(std::initializer_list<OrvaneObject*> parts)
{
    OrvaneArrayOf<OrvaneObject*>* values = OrvaneNewArrayOf<OrvaneObject*>(static_cast<int64_t>(parts.size()));
    int64_t index = 0;
    for (OrvaneObject* part : parts)
        values->Elements()[index++] = part;
    return System::String_ConcatObjects(values);
}
}
