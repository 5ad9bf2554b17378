/*
 * Builds stack frames and traces from data handed in, and gives both classes their runtime
 * descriptions. Both trace constructors leave _frames pointing at an array, empty if need be,
 * which lets get_FrameCount and GetFrame read it without a null test.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Diagnostics/StackTrace.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/MethodInfo.h"

namespace System::Diagnostics
{
StackFrame* StackFrame::New(Reflection::MethodBase* method, OrvaneString* fileName, int32_t lineNumber)
{
    StackFrame* frame = OrvaneNew<StackFrame>();
    frame->_method = method;
    frame->_fileName = fileName;
    frame->_lineNumber = lineNumber;
    return frame;
}

// Both arguments are ignored: whatever the skip count, the trace comes out with zero frames and
// GetFrame returns null for every index.
void StackTrace::ctorSkip(int32_t, bool) { _frames = OrvaneNewArrayOf<StackFrame*>(0); }

void StackTrace::ctorFrames(OrvaneArrayOf<StackFrame*>* frames)
{
    // The given array is kept, not copied, so later changes to its elements show up in the trace.
    _frames = frames != nullptr ? frames : OrvaneNewArrayOf<StackFrame*>(0);
}

StackFrame* StackTrace::GetFrame(int32_t index)
{
    // With two frames, 0 and 1 return a frame, while -1 and 2 return null instead of raising.
    if (index < 0 || index >= get_FrameCount())
        return nullptr;
    return _frames->Elements()[index];
}
}

ORVANE_CLASS(System::Diagnostics::StackFrame, "System.Diagnostics", "StackFrame", "mscorlib.dll", System::Object)
{
    ORVANE_FIELD(_method, kOrvaneFieldPrivate);
    ORVANE_FIELD(_fileName, kOrvaneFieldPrivate);
    ORVANE_FIELD(_lineNumber, kOrvaneFieldPrivate);
    ORVANE_METHOD("GetMethod", &System::Diagnostics::StackFrame::GetMethod, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetFileName", &System::Diagnostics::StackFrame::GetFileName, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetFileLineNumber", &System::Diagnostics::StackFrame::GetFileLineNumber, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(System::Diagnostics::StackTrace, "System.Diagnostics", "StackTrace", "mscorlib.dll", System::Object)
{
    ORVANE_FIELD(_frames, kOrvaneFieldPrivate);
    // Two managed constructors under one name, told apart by their parameters.
    ORVANE_METHOD(".ctor", &System::Diagnostics::StackTrace::ctorSkip, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &System::Diagnostics::StackTrace::ctorFrames, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_FrameCount", &System::Diagnostics::StackTrace::get_FrameCount, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetFrame", &System::Diagnostics::StackTrace::GetFrame, kOrvaneInstance, kOrvaneNotVirtual);
}
