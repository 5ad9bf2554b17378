/*
 * Sends managed console output to the engine log. ClassLibraryInitializer::Init calls
 * VorelLogWriter::Init, which installs a new writer as the console's output; from then on the
 * overridden Write methods turn what they get into a string and pass it to the native log call.
 */
#include "managed/engine-api/services/logging/VorelLogWriter.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Console.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
void (*s_WriteStringToVorelLogImpl)(OrvaneString*) = nullptr;

// The writer has no state to set up, but the class still registers a constructor.
void VorelLogWriter_ctor(VorelEngine::VorelLogWriter*) {}
}

namespace VorelEngine
{
void VorelLogWriter::WriteStringToVorelLogImpl(OrvaneString* text)
{
    OrvaneInternalCall(s_WriteStringToVorelLogImpl, "VorelEngine.VorelLogWriter::WriteStringToVorelLogImpl(System.String)")(text);
}

// Null is dropped here, so writing a null string logs nothing.
void VorelLogWriter::WriteStringToVorelLog(OrvaneString* text)
{
    if (text != nullptr)
        WriteStringToVorelLogImpl(text);
}

void VorelLogWriter::Init() { System::Console::SetOut(OrvaneNew<VorelLogWriter>()); }

// Makes a one-character string, so each character written this way is a log call of its own.
void VorelLogWriter::WriteChar(char16_t value) { WriteStringToVorelLog(OrvaneNewString(&value, 1)); }
void VorelLogWriter::WriteString(OrvaneString* value) { WriteStringToVorelLog(value); }

void VorelLogWriter::WriteChars(OrvaneArrayOf<char16_t>* buffer, int32_t index, int32_t count)
{
    // Must come before the next line, which uses index and count for unchecked pointer arithmetic
    // on the buffer.
    System::IO::TextWriter_CheckRange(buffer, index, count);
    WriteStringToVorelLogImpl(OrvaneNewString(buffer->Elements() + index, count));
}

void ClassLibraryInitializer::Init() { VorelLogWriter::Init(); }
}

ORVANE_CLASS(VorelEngine::VorelLogWriter, "VorelEngine", "VorelLogWriter", kCoreModule, System::IO::TextWriter)
{
    using VorelEngine::VorelLogWriter;
    using System::IO::TextWriter;
    ORVANE_METHOD(".ctor", &VorelLogWriter_ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("WriteStringToVorelLogImpl", &VorelLogWriter::WriteStringToVorelLogImpl, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("WriteStringToVorelLog", &VorelLogWriter::WriteStringToVorelLog, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Init", &VorelLogWriter::Init, kOrvaneStatic, kOrvaneNotVirtual);
    // The three overrides share the managed name "Write"; the slot decides which TextWriter method
    // each one replaces.
    ORVANE_METHOD("Write", &VorelLogWriter::WriteChar, kOrvaneInstance, TextWriter::kSlotWriteChar);
    ORVANE_METHOD("Write", &VorelLogWriter::WriteString, kOrvaneInstance, TextWriter::kSlotWriteString);
    ORVANE_METHOD("Write", &VorelLogWriter::WriteChars, kOrvaneInstance, TextWriter::kSlotWriteChars);
}

ORVANE_CLASS(VorelEngine::ClassLibraryInitializer, "VorelEngine", "ClassLibraryInitializer", kCoreModule, System::Object)
{
    ORVANE_METHOD("Init", &VorelEngine::ClassLibraryInitializer::Init, kOrvaneStatic, kOrvaneNotVirtual);
}
