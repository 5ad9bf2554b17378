#pragma once

#include <cstdint>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Containers/CoreString.h"

// A download that a web-streamed clip plays: its bytes as they arrive, readable from the kit's
// threads. Reference counted; the last release may happen on any thread.
class IWWWStream
{
public:
    virtual void Retain() = 0;
    virtual void Release() = 0;
    // The whole body has arrived.
    virtual bool IsReady() const = 0;
    // The download ended without its body; it never becomes ready.
    virtual bool HasFailed() const = 0;
    // The body's size: announced while arriving, exact once ready.
    virtual uint64_t GetTotalSize() const = 0;
    // The bytes received so far stay in place and unchanged until UnlockData.
    virtual const uint8_t* LockData(uint64_t& available) = 0;
    virtual void UnlockData() = 0;

    virtual ~IWWWStream() = default;
};

// The name under which the kit opens a stream's sound: a text identifying the stream. The kit
// gets only streams registered under their name, never an object made from the text.
core::string GetWebStreamName(const IWWWStream* stream);
void RegisterWebStream(IWWWStream* stream);
// A stream opened by the kit and waiting for its data gives up once its stream leaves.
void UnregisterWebStream(IWWWStream* stream);

// The file callbacks of sounds made from registered streams (kit threads). Opening waits, in
// 1 ms sleeps, until the stream is ready; a stream that fails or leaves meanwhile answers a file
// error, and a name no stream is registered under is refused.
AudioKit::Result WebStreamOpen(const char* name, int unicode, uint32_t* fileSize, void** handle, void** userData);
AudioKit::Result WebStreamClose(void* handle, void* userData);
AudioKit::Result WebStreamRead(void* handle, void* buffer, uint32_t sizeBytes, uint32_t* bytesRead, void* userData);
AudioKit::Result WebStreamSeek(void* handle, uint32_t position, void* userData);
