#include "Modules/Audio/Public/streaming/IWWWStream.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ThreadUtility.h"

namespace
{
const AudioKit::Result kErrFileCouldNotSeek = 20;

struct RegisteredStream
{
    core::string name;
    IWWWStream* stream;
};

// The streams clips hold, by name; a few at a time.
struct WebStreamRegistry
{
    Mutex lock;
    dynamic_array<RegisteredStream> streams { kMemAudio };
};

WebStreamRegistry& Registry()
{
    static WebStreamRegistry registry;
    return registry;
}

// The stream registered under name, retained; null when none is.
IWWWStream* AcquireRegisteredStream(const char* name)
{
    WebStreamRegistry& registry = Registry();
    ScopedMutexLock lock(registry.lock);
    for (const RegisteredStream& entry : registry.streams)
    {
        if (entry.name == name)
        {
            entry.stream->Retain();
            return entry.stream;
        }
    }
    return nullptr;
}

bool IsRegistered(const IWWWStream* stream)
{
    WebStreamRegistry& registry = Registry();
    ScopedMutexLock lock(registry.lock);
    return std::any_of(registry.streams.begin(), registry.streams.end(), [stream](const RegisteredStream& entry) { return entry.stream == stream; });
}

struct StreamCursor
{
    uint64_t position;
    IWWWStream* stream;  // retained
    uint64_t size;
};
}

core::string GetWebStreamName(const IWWWStream* stream)
{
    return FormatString("0x%p", static_cast<const void*>(stream));
}

void RegisterWebStream(IWWWStream* stream)
{
    if (stream == nullptr)
        return;
    WebStreamRegistry& registry = Registry();
    ScopedMutexLock lock(registry.lock);
    registry.streams.push_back({ GetWebStreamName(stream), stream });
}

void UnregisterWebStream(IWWWStream* stream)
{
    WebStreamRegistry& registry = Registry();
    ScopedMutexLock lock(registry.lock);
    for (size_t index = 0; index < registry.streams.size(); ++index)
    {
        if (registry.streams[index].stream == stream)
        {
            registry.streams.erase(registry.streams.begin() + index);
            return;
        }
    }
}

AudioKit::Result WebStreamOpen(const char* name, int, uint32_t* fileSize, void** handle, void**)
{
    IWWWStream* stream = name != nullptr ? AcquireRegisteredStream(name) : nullptr;
    if (stream == nullptr)
    {
        LogString(FormatString("Error obtaining IWWWStream from formatted string: %s", name != nullptr ? name : ""), 0, __FILE__, __LINE__, kLogModeError, 0);
        return AudioKit::kErrInvalidParam;
    }
    while (!stream->IsReady())
    {
        if (stream->HasFailed() || !IsRegistered(stream))
        {
            stream->Release();
            return AudioKit::kErrFileBad;
        }
        SleepForSeconds(0.001);
    }
    const uint64_t size = stream->GetTotalSize();
    if (size > UINT32_MAX)
    {
        stream->Release();
        return AudioKit::kErrFileBad;
    }
    *fileSize = static_cast<uint32_t>(size);
    *handle = NewObjectWithLabel<StreamCursor>(kMemAudio, StreamCursor { 0, stream, size });
    return AudioKit::kOK;
}

AudioKit::Result WebStreamClose(void* handle, void*)
{
    StreamCursor* cursor = static_cast<StreamCursor*>(handle);
    if (cursor == nullptr)
        return AudioKit::kErrInvalidParam;
    cursor->stream->Release();
    DeleteObjectWithLabel(cursor, kMemAudio);
    return AudioKit::kOK;
}

AudioKit::Result WebStreamRead(void* handle, void* buffer, uint32_t sizeBytes, uint32_t* bytesRead, void*)
{
    StreamCursor* cursor = static_cast<StreamCursor*>(handle);
    if (cursor == nullptr)
        return AudioKit::kErrInvalidParam;
    uint64_t available = 0;
    const uint8_t* data = cursor->stream->LockData(available);
    if (available < cursor->position)
    {
        cursor->stream->UnlockData();
        return AudioKit::kErrNotReady;
    }
    const uint32_t copied = static_cast<uint32_t>(std::min<uint64_t>(available - cursor->position, sizeBytes));
    if (copied != 0)
        std::memcpy(buffer, data + cursor->position, copied);
    cursor->stream->UnlockData();
    cursor->position += copied;
    if (bytesRead != nullptr)
        *bytesRead = copied;
    return copied < sizeBytes ? AudioKit::kErrFileEOF : AudioKit::kOK;
}

AudioKit::Result WebStreamSeek(void* handle, uint32_t position, void*)
{
    StreamCursor* cursor = static_cast<StreamCursor*>(handle);
    if (cursor == nullptr)
        return AudioKit::kErrInvalidParam;
    uint64_t available = 0;
    cursor->stream->LockData(available);
    cursor->stream->UnlockData();
    if (position > available || position > cursor->size)
        return kErrFileCouldNotSeek;
    cursor->position = position;
    return AudioKit::kOK;
}
