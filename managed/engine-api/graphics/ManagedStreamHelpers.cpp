/*
 * Carries out stream requests from the engine on a managed stream. Read, seek and length follow
 * one sequence: check the result address, validate the stream, call it, then copy the answer to
 * the address. An exception at any step leaves the result unwritten.
 */
#include "managed/engine-api/graphics/ManagedStreamHelpers.h"

#include <cstring>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/core/CoreModule.h"

namespace VorelEngine
{
namespace
{
void RequireResultAddress(intptr_t returnValueAddress)
{
    if (returnValueAddress == 0)
        System::RaiseArgumentWithParameter("Return value address cannot be 0.", "returnValueAddress");
}

// T is spelled out at each call because it fixes how many bytes are written: 4 for a read, 8 for a
// seek or a length. The engine's variable must have the same width.
template<class T>
void WriteResult(intptr_t returnValueAddress, T value)
{
    std::memcpy(reinterpret_cast<void*>(returnValueAddress), &value, sizeof(value));
}
}

// The null check must come first, since the other two call into the stream. Seeking is required
// even by callers that only read or ask for the length.
void ManagedStreamHelpers::ValidateLoadFromStream(System::IO::Stream* stream)
{
    if (stream == nullptr)
        OrvaneRaiseArgumentNull("stream");
    if (!stream->get_CanRead())
        System::RaiseArgumentWithParameter("The stream has to be readable.", "stream");
    if (!stream->get_CanSeek())
        System::RaiseArgumentWithParameter("The stream has to be seekable.", "stream");
}

void ManagedStreamHelpers::ManagedStreamRead(OrvaneArrayOf<uint8_t>* buffer, int32_t offset, int32_t count, System::IO::Stream* stream,
    intptr_t returnValueAddress)
{
    // Checked before the read, which would otherwise advance the stream with nowhere to report the
    // byte count.
    RequireResultAddress(returnValueAddress);
    ValidateLoadFromStream(stream);
    // The stream may return fewer bytes than count, so the engine must go by the written value.
    WriteResult<int32_t>(returnValueAddress, stream->Read(buffer, offset, count));
}

void ManagedStreamHelpers::ManagedStreamSeek(int64_t offset, uint32_t origin, System::IO::Stream* stream, intptr_t returnValueAddress)
{
    RequireResultAddress(returnValueAddress);
    ValidateLoadFromStream(stream);
    // The origin is cast without a range check; an unknown value is passed to the stream as it is.
    WriteResult<int64_t>(returnValueAddress, stream->Seek(offset, static_cast<System::IO::SeekOrigin>(origin)));
}

void ManagedStreamHelpers::ManagedStreamLength(System::IO::Stream* stream, intptr_t returnValueAddress)
{
    RequireResultAddress(returnValueAddress);
    ValidateLoadFromStream(stream);
    WriteResult<int64_t>(returnValueAddress, stream->get_Length());
}
}

ORVANE_CLASS(VorelEngine::ManagedStreamHelpers, "VorelEngine", "ManagedStreamHelpers", kCoreModule, System::Object)
{
    using VorelEngine::ManagedStreamHelpers;
    ORVANE_METHOD("ValidateLoadFromStream", &ManagedStreamHelpers::ValidateLoadFromStream, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ManagedStreamRead", &ManagedStreamHelpers::ManagedStreamRead, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ManagedStreamSeek", &ManagedStreamHelpers::ManagedStreamSeek, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ManagedStreamLength", &ManagedStreamHelpers::ManagedStreamLength, kOrvaneStatic, kOrvaneNotVirtual);
}
