#pragma once
// The class library console's output once start-up has run: every write goes to the engine's
// console output at once, without added line breaks.
#include "Platform/ManagedRuntime/ClassLibrary/IO/TextWriter.h"

namespace VorelEngine
{
struct VorelLogWriter : System::IO::TextWriter
{
    static void WriteStringToVorelLogImpl(OrvaneString* text);
    // Null writes nothing.
    static void WriteStringToVorelLog(OrvaneString* text);
    // Makes a new writer the console's output.
    static void Init();

    void WriteChar(char16_t value);
    void WriteString(OrvaneString* value);
    void WriteChars(OrvaneArrayOf<char16_t>* buffer, int32_t index, int32_t count);
};

// The start-up hook the engine calls once the class library is loaded.
struct ClassLibraryInitializer : OrvaneObject
{
    static void Init();
};
}
