#pragma once
// System.Console's output: the writer it sends text to, replaceable with SetOut. Until one is
// set, text goes to the process's standard output as UTF-8.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace System::IO
{
struct TextWriter;
}

namespace System
{
struct Console : OrvaneObject
{
    static IO::TextWriter* s_Out;      // null: the standard output

    // ArgumentNullException for null.
    static void SetOut(IO::TextWriter* writer);
    static IO::TextWriter* get_Out() { return s_Out; }
    static void WriteString(OrvaneString* value);
    static void WriteChar(char16_t value);
    static void WriteLine(OrvaneString* value);
};
}
