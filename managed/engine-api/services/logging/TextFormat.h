#pragma once
// The engine API's one way to fill a format literal with values.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace VorelEngine
{
struct TextFormat : OrvaneObject
{
    // The class library's composite formatting ("{0}", "{1:F3}"); FormatException for a bad format.
    static OrvaneString* Format(OrvaneString* format, OrvaneArrayOf<OrvaneObject*>* arguments);
    // Boxes the values, in order, into the argument array; references go in as they are.
    template<class... Values>
    static OrvaneString* FormatValues(const char* format, const Values&... values);
};
}

template<class... Values>
OrvaneString* VorelEngine::TextFormat::FormatValues(const char* format, const Values&... values)
{
    OrvaneArrayOf<OrvaneObject*>* arguments = OrvaneNewArrayOf<OrvaneObject*>(static_cast<int64_t>(sizeof...(Values)));
    int64_t index = 0;
    auto argument = [](const auto& value) -> OrvaneObject* {
        if constexpr (OrvaneIsReference<std::remove_cvref_t<decltype(value)>>)
            return value;
        else
            return OrvaneBoxValue(value);
    };
    ((arguments->Elements()[index++] = argument(values)), ...);
    return Format(OrvaneNewString(format), arguments);
}
