#pragma once
// System.Diagnostics.StackTrace and StackFrame. Managed code here runs as native code and the
// runtime keeps no record of its frames, so a trace of the running thread has no frames; a trace
// built from frames (method, file, line) reads them back as it would a captured one.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace System::Reflection
{
struct MethodBase;
}

namespace System::Diagnostics
{
struct StackFrame : OrvaneObject
{
    Reflection::MethodBase* _method;   // may be null
    OrvaneString* _fileName;           // null when the file is unknown
    int32_t _lineNumber;

    static StackFrame* New(Reflection::MethodBase* method, OrvaneString* fileName, int32_t lineNumber);
    Reflection::MethodBase* GetMethod() { return _method; }
    OrvaneString* GetFileName() { return _fileName; }
    int32_t GetFileLineNumber() { return _lineNumber; }
};

struct StackTrace : OrvaneObject
{
    OrvaneArrayOf<StackFrame*>* _frames;   // never null once constructed

    // The calling thread's frames past the first skipFrames.
    void ctorSkip(int32_t skipFrames, bool needFileInfo);
    void ctorFrames(OrvaneArrayOf<StackFrame*>* frames);
    int32_t get_FrameCount() { return static_cast<int32_t>(_frames->Length()); }
    // Null outside 0 .. FrameCount - 1.
    StackFrame* GetFrame(int32_t index);
};
}
