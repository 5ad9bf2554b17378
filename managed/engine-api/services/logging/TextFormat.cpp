/*
 * Passes a format string and its arguments to the class library's String_Format and registers that
 * call as a static managed method, so native and managed callers get the same formatting.
 */
#include "managed/engine-api/services/logging/TextFormat.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace VorelEngine
{
OrvaneString* TextFormat::Format(OrvaneString* format, OrvaneArrayOf<OrvaneObject*>* arguments) { return System::String_Format(format, arguments); }
}

ORVANE_CLASS(VorelEngine::TextFormat, "VorelEngine", "TextFormat", kCoreModule, System::Object)
{
    ORVANE_METHOD("Format", &VorelEngine::TextFormat::Format, kOrvaneStatic, kOrvaneNotVirtual);
}
