#pragma once
// Lets the engine read, seek and measure a managed stream; each answer goes through the address
// the engine passes.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/IO/Stream.h"

namespace VorelEngine
{
struct ManagedStreamHelpers : OrvaneObject
{
    // A null stream raises ArgumentNullException, one that cannot read or seek ArgumentException.
    static void ValidateLoadFromStream(System::IO::Stream* stream);
    // A zero result address raises ArgumentException before the stream is touched.
    static void ManagedStreamRead(OrvaneArrayOf<uint8_t>* buffer, int32_t offset, int32_t count, System::IO::Stream* stream, intptr_t returnValueAddress);
    static void ManagedStreamSeek(int64_t offset, uint32_t origin, System::IO::Stream* stream, intptr_t returnValueAddress);
    static void ManagedStreamLength(System::IO::Stream* stream, intptr_t returnValueAddress);
};
}
