#pragma once
// Managed stack traces and exceptions as the engine log shows them: one line per frame
// ("Namespace.Type:Method(Parameter, Types) (at file:line)"), project-relative paths, engine-internal
// and runtime-noise frames left out.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace System::Diagnostics
{
struct StackTrace;
}

namespace VorelEngine
{
struct StackTraceUtility : OrvaneObject
{
    static OrvaneString* projectFolder;    // cut from file names; "" until set

    // Engine-called once; backslashes become slashes.
    static void SetProjectFolder(OrvaneString* folder);
    static OrvaneString* ExtractStackTrace();
    // NullReferenceException for a null trace.
    static OrvaneString* ExtractFormattedStackTrace(System::Diagnostics::StackTrace* trace);
    // InvalidCastException for a non-string, NullReferenceException for null.
    static bool IsSystemStacktraceType(OrvaneObject* name);
    // Engine-called: the innermost exception's "Type: message", and the chain's stack texts, innermost
    // first. ArgumentException for null or a non-exception.
    static void ExtractStringFromExceptionInternal(OrvaneObject* exception, OrvaneString** message, OrvaneString** stackTrace);
    // Engine-called: cleans a raw stack text; null gives "".
    static OrvaneString* PostprocessStacktrace(OrvaneString* oldString, bool stripEngineInternalInformation);
};
}
