/*
 * Sends text to the writer held in s_Out, or to standard output while that is null. WriteString
 * and WriteChar make the choice on each call, so a SetOut takes effect from the next write, and
 * WriteLine is built from the two.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Console.h"

#include <cstdio>
#include <string>

#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/ClassLibrary/IO/TextWriter.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"

namespace
{
void WriteToStandardOutput(OrvaneString* value)
{
    if (value == nullptr)
        return;
    const std::string text = OrvaneStringToUTF8(value);
    // Written by length, so a zero character inside the text does not cut it short.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}
}

namespace System
{
IO::TextWriter* Console::s_Out = nullptr;

void Console::SetOut(IO::TextWriter* writer)
{
    // Null is refused, so SetOut cannot bring back the standard output once a writer is set;
    // newOut is the managed parameter's name.
    if (writer == nullptr)
        OrvaneRaiseArgumentNull("newOut");
    s_Out = writer;
}

void Console::WriteString(OrvaneString* value)
{
    if (s_Out != nullptr)
        s_Out->WriteString(value);
    else
        WriteToStandardOutput(value);
}

void Console::WriteChar(char16_t value)
{
    // Without a writer the character becomes a one-character string so it gets the same UTF-8
    // conversion: é goes out as the bytes C3 A9.
    if (s_Out != nullptr)
        s_Out->WriteChar(value);
    else
        WriteToStandardOutput(OrvaneNewString(&value, 1));
}

void Console::WriteLine(OrvaneString* value)
{
    // A null value prints nothing on the standard output, leaving just the line break.
    WriteString(value);
    WriteChar(u'\n');
}
}

ORVANE_CLASS(System::Console, "System", "Console", "mscorlib.dll", System::Object)
{
    ORVANE_STATIC_FIELD(s_Out, kOrvaneFieldPrivate);
    ORVANE_METHOD("SetOut", &System::Console::SetOut, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Out", &System::Console::get_Out, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Write", &System::Console::WriteString, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Write", &System::Console::WriteChar, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("WriteLine", &System::Console::WriteLine, kOrvaneStatic, kOrvaneNotVirtual);
}
