/*
 * Collects input events and hands them to a reader callback. QueueEvent puts main-thread events in
 * a growable buffer that needs no lock, and events from other threads in a ring buffer;
 * ReadQueuedEvents drains the first, then the second. Devices get their ids from RegisterDevice,
 * and those that want polling are called by one shared thread, at most about 60 times a second.
 * All of this lives in one state object, created on first use and deleted by CleanupState, which
 * stops the polling thread first.
 */
#include "Runtime/Input/NativeInputSystem.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>

#include "PlatformDependent/iPhonePlayer/System/TimeBase.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Threads/RingBuffer.h"
#include "Runtime/Threads/SpinLock.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadUtility.h"

namespace
{
const double kPollingInterval = 1.0 / 60.0;
// How long a producer waits for room in the ring before it drops its event.
const double kRingFullTimeout = 0.1;
const uint32_t kStateEventHeadSize = 24;   // header, state format
const uint32_t kDeltaEventHeadSize = 28;   // header, state format, offset into the state
const uint32_t kMaxDeltaChunk = kNativeInputMaxEventSize - kDeltaEventHeadSize;

struct DeviceRecord
{
    int32_t deviceId;
    core::string description;
    NativeInputPolledDevice* device;
};

struct PolledDeviceRecord
{
    int32_t deviceId;
    NativeInputPolledDevice* device;
    int32_t wantsPolling;
};

struct NativeInputState
{
    RingBuffer ring { kNativeInputRingSize };
    std::atomic<int64_t> queuedFromOtherThreads { 0 };
    std::atomic<int64_t> shutDown { 1 };  // 1 until initialised and again after shut-down
    std::atomic<int64_t> nextEventId { 1 };
    // Written on the main thread only and read without a lock, so ReadQueuedEvents must run there
    // too.
    dynamic_array<uint8_t> mainThreadBuffer { kMemInput };
    int32_t writePosition = 0;
    int32_t eventCount = 0;
    std::atomic<int64_t> droppedEvents { 0 };

    // Guards the device count and both device lists.
    ReadWriteLock deviceLock;
    int32_t deviceCount = 0;  // the last id handed out
    dynamic_array<DeviceRecord> devices { kMemInput };
    dynamic_array<PolledDeviceRecord> polledDevices { kMemInput };

    Thread pollingThread;
    std::atomic<bool> pollingRunning { false };
};

SpinLock s_StateLock;
std::atomic<NativeInputState*> s_State { nullptr };

void CleanupStateAtShutdown(void*)
{
    NativeInputSystem::CleanupState();
}

StaticInitRegistration s_StateCleanup(nullptr, CleanupStateAtShutdown, 0);

NativeInputState& GetState()
{
    // Fast path without the lock. The acquire pairs with the release store below, so a thread that
    // sees the pointer also sees the sized buffer.
    NativeInputState* state = s_State.load(std::memory_order_acquire);
    if (state != nullptr)
        return *state;
    SpinLock::ScopedLock lock(s_StateLock);
    // Another thread may have created the state while this one waited for the lock.
    state = s_State.load(std::memory_order_acquire);
    if (state == nullptr)
    {
        state = NewObjectWithLabel<NativeInputState>(kMemInput);
        state->mainThreadBuffer.resize_initialized(kNativeInputRingSize, 0);
        s_State.store(state, std::memory_order_release);
    }
    return *state;
}

void* PollingThreadMain(void* userData)
{
    NativeInputState& state = *static_cast<NativeInputState*>(userData);
    while (!state.pollingThread.IsQuitRequested())
    {
        const uint64_t start = GetHighResolutionTicks();
        {
            // Held for the whole pass, so RemoveDevice, which takes the lock for writing, cannot
            // drop a device in the middle of its Poll. It is released before the sleep, so
            // registration is not kept waiting.
            ReadWriteLock::AutoReadLock lock(state.deviceLock);
            for (const PolledDeviceRecord& record : state.polledDevices)
            {
                if (record.wantsPolling != 0)
                    record.device->Poll();
            }
        }
        const double elapsed = TicksToNanoseconds(GetHighResolutionTicks() - start) * 0.000000001;
        // A pass of 4 ms sleeps about 12.7 ms; one longer than 16.7 ms is followed by the next at
        // once.
        if (kPollingInterval - elapsed > 0.0)
            SleepForSeconds(kPollingInterval - elapsed);
    }
    state.pollingRunning.store(false);
    return nullptr;
}

void StartPollingThread(NativeInputState& state)
{
    bool expected = false;
    // Only the caller that flips the flag from false starts the thread; later polled devices find
    // it true and share that thread.
    if (!state.pollingRunning.compare_exchange_strong(expected, true))
        return;
    state.pollingThread.m_Name = "NativeInputPolling";
    if (state.pollingThread.Start(PollingThreadMain, &state) != 0)
        state.pollingRunning.store(false);
}

void StopPollingThread(NativeInputState& state)
{
    if (state.pollingThread.IsRunning())
        state.pollingThread.Join(true);
    state.pollingRunning.store(false);
}

// The header fields a stored copy carries in place of the caller's; only those that lie
// inside the stored bytes are written.
void PatchStoredHeader(uint8_t* stored, uint32_t storedSize, uint32_t eventId)
{
    // The padded size replaces the caller's, since ReadMainThreadEvents steps by it to find the
    // next header.
    const uint16_t size16 = static_cast<uint16_t>(storedSize);
    memcpy(stored + offsetof(NativeInputEventHeader, sizeInBytes), &size16, sizeof(size16));
    if (storedSize >= offsetof(NativeInputEventHeader, eventId) + sizeof(eventId))
        memcpy(stored + offsetof(NativeInputEventHeader, eventId), &eventId, sizeof(eventId));
}

void QueueOnMainThread(NativeInputState& state, const NativeInputEventHeader& event, uint32_t storedSize, uint32_t eventId)
{
    const size_t needed = static_cast<size_t>(state.writePosition) + storedSize;
    if (needed > state.mainThreadBuffer.size())
    {
        // Growing by at least the event's size is enough, as writePosition never passes the
        // buffer's end; the 1024 minimum spares small events a resize each time.
        const size_t grown = state.mainThreadBuffer.size() + std::max<size_t>(storedSize, 1024);
        if (grown > kNativeInputMainThreadBufferLimit)
        {
            state.droppedEvents.fetch_add(1);
            return;
        }
        state.mainThreadBuffer.resize_initialized(grown, 0);
        // Still too short after the resize means the buffer could not grow, so the event is
        // dropped rather than written past the end.
        if (state.mainThreadBuffer.size() < grown)
        {
            state.droppedEvents.fetch_add(1);
            return;
        }
    }
    uint8_t* stored = state.mainThreadBuffer.data() + state.writePosition;
    memcpy(stored, &event, event.sizeInBytes);
    memset(stored + event.sizeInBytes, 0, storedSize - event.sizeInBytes);
    PatchStoredHeader(stored, storedSize, eventId);
    state.writePosition += static_cast<int32_t>(storedSize);
    state.eventCount += 1;
}

void QueueFromOtherThread(NativeInputState& state, const NativeInputEventHeader& event, uint32_t storedSize, uint32_t eventId)
{
    void* slot = state.ring.Reserve(storedSize);
    const uint64_t waitStart = GetHighResolutionTicks();
    while (slot == nullptr)
    {
        const double waited = TicksToNanoseconds(GetHighResolutionTicks() - waitStart) * 0.000000001;
        // The flag is also set before Initialize, so until then a full ring drops the event
        // without waiting.
        if (state.shutDown.load() != 0 || waited >= kRingFullTimeout)
        {
            state.droppedEvents.fetch_add(1);
            return;
        }
        SleepForSeconds(0.001);
        slot = state.ring.Reserve(storedSize);
    }
    const uint8_t padding[4] = {};
    const uint16_t size16 = static_cast<uint16_t>(storedSize);
    state.ring.Write(slot, &event, 0, event.sizeInBytes);
    state.ring.Write(slot, padding, event.sizeInBytes, storedSize - event.sizeInBytes);
    // Must follow the copy of the event, whose own size field it overwrites.
    state.ring.Write(slot, &size16, offsetof(NativeInputEventHeader, sizeInBytes), sizeof(size16));
    if (storedSize >= offsetof(NativeInputEventHeader, eventId) + sizeof(eventId))
        state.ring.Write(slot, &eventId, offsetof(NativeInputEventHeader, eventId), sizeof(eventId));
    // Comes after the last write, since the reader takes everything up to the commit offset as
    // complete.
    state.ring.Commit(slot, nullptr, 0, 0);
    state.queuedFromOtherThreads.fetch_add(1);
}

// Sends a large state event as partial-state events of at most 1024 bytes each.
void SplitStateEvent(const NativeInputEventHeader& event)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&event);
    const uint32_t stateSize = event.sizeInBytes - kStateEventHeadSize;
    alignas(8) uint8_t chunkEvent[kNativeInputMaxEventSize];
    NativeInputEventHeader header = event;
    header.type = kNativeInputEventDelta;
    header.eventId = 0;
    // With a 1024-byte event limit a chunk holds 996 bytes, so 2000 bytes of state go out at
    // offsets 0, 996 and 1992, with 996, 996 and 8 bytes.
    for (uint32_t offset = 0; offset < stateSize; offset += kMaxDeltaChunk)
    {
        const uint32_t chunk = std::min(kMaxDeltaChunk, stateSize - offset);
        header.sizeInBytes = static_cast<uint16_t>(chunk + kDeltaEventHeadSize);
        memcpy(chunkEvent, &header, sizeof(header));
        memcpy(chunkEvent + 20, bytes + 20, 4);
        memcpy(chunkEvent + 24, &offset, 4);
        memcpy(chunkEvent + kDeltaEventHeadSize, bytes + kStateEventHeadSize + offset, chunk);
        NativeInputSystem::QueueEvent(*reinterpret_cast<const NativeInputEventHeader*>(chunkEvent));
    }
}

void ReadMainThreadEvents(NativeInputState& state, NativeInputEventCallback callback, void* userData)
{
    int32_t position = 0;
    while (position < state.writePosition)
    {
        const NativeInputEventHeader* event = reinterpret_cast<const NativeInputEventHeader*>(state.mainThreadBuffer.data() + position);
        callback(userData, *event);
        position += event->sizeInBytes;
    }
    // Rewinds without shrinking, so space already grown serves the next events.
    state.writePosition = 0;
    state.eventCount = 0;
}

void ReadRingEvents(NativeInputState& state, NativeInputEventCallback callback, void* userData)
{
    RingBuffer& ring = state.ring;
    const int32_t ringSize = ring.GetSize();
    if (ringSize == 0)
        return;
    alignas(8) uint8_t event[kNativeInputMaxEventSize];
    int32_t read = ring.GetReadOffset();
    // Taken once, so events committed while the callbacks run wait for the next read.
    const int32_t commit = ring.GetCommitOffset();
    while (read != commit)
    {
        uint32_t payloadSize;
        memcpy(&payloadSize, ring.GetBufferStart() + read, sizeof(payloadSize));
        // A slot is a four-byte size and then the payload, which may wrap. In a ring of 1024 with
        // read at 1000, a 40-byte payload starts at 1004, so 20 bytes come from the end and 20
        // from the start. The mask needs a ring size that is a power of two.
        const int32_t payloadStart = (read + 4) & (ringSize - 1);
        const uint32_t beforeEnd = std::min<uint32_t>(payloadSize, static_cast<uint32_t>(ringSize - payloadStart));
        memcpy(event, ring.GetBufferStart() + payloadStart, beforeEnd);
        memcpy(event + beforeEnd, ring.GetBufferStart(), payloadSize - beforeEnd);
        callback(userData, *reinterpret_cast<const NativeInputEventHeader*>(event));
        read = static_cast<int32_t>((read + RingBuffer::SlotSize(payloadSize)) & static_cast<uint64_t>(ringSize - 1));
    }
    // Stored once after the loop, so producers get the space back only when the callbacks have
    // returned.
    ring.SetReadOffset(read);
}
}

namespace NativeInputSystem
{
void Initialize()
{
    PrintToConsole("New input system (experimental) initialized\n");
    GetState().shutDown.store(0);
}

void Shutdown()
{
    NativeInputState& state = GetState();
    // Set before the join, so a poll waiting for ring room gives up at its next check instead of
    // using its full timeout.
    state.shutDown.store(1);
    StopPollingThread(state);
}

// Ids run from 1 up to the limit and are not reused after removal; 0 means the registration
// failed.
uint16_t RegisterDevice(const NativeInputDeviceDescription& description)
{
    NativeInputState& state = GetState();
    ReadWriteLock::AutoWriteLock lock(state.deviceLock);
    const int32_t previousCount = state.deviceCount;
    state.deviceCount = previousCount + 1;
    if (previousCount >= kNativeInputMaxDeviceCount)
    {
        PrintToConsole("Couldn't register input device (%s); exceeded maximum number of device registrations (65535)\n", description.description.c_str());
        state.deviceCount = kNativeInputMaxDeviceCount + 1;  // keeps counting without overflow
        return 0;
    }
    const int32_t deviceId = previousCount + 1;
    state.devices.push_back(DeviceRecord { deviceId, description.description, description.polledDevice });
    if (description.polledDevice != nullptr)
    {
        const int32_t wantsPolling = description.polledDevice->WantsPolling();
        state.polledDevices.push_back(PolledDeviceRecord { deviceId, description.polledDevice, wantsPolling });
        if (wantsPolling != 0)
            StartPollingThread(state);
    }
    return static_cast<uint16_t>(deviceId);
}

void RemoveDevice(uint16_t deviceId, double time)
{
    // Queued first because QueueDeviceEvent takes deviceLock for reading, which must not happen
    // while this function holds it for writing.
    QueueDeviceEvent(kNativeInputEventDeviceRemoved, deviceId, time);
    NativeInputState& state = GetState();
    ReadWriteLock::AutoWriteLock lock(state.deviceLock);
    // The record stays, with a null device, so later commands to this id return -1.
    for (DeviceRecord& record : state.devices)
    {
        if (record.deviceId == deviceId)
            record.device = nullptr;
    }
    for (size_t i = 0; i < state.polledDevices.size(); ++i)
    {
        if (state.polledDevices[i].deviceId == deviceId)
        {
            state.polledDevices.erase(state.polledDevices.begin() + i);
            return;
        }
    }
}

int64_t DeviceCommand(uint16_t deviceId, uint32_t code, void* payload, int32_t payloadSize)
{
    NativeInputState& state = GetState();
    NativeInputPolledDevice* device = nullptr;
    {
        ReadWriteLock::AutoReadLock lock(state.deviceLock);
        for (const DeviceRecord& record : state.devices)
        {
            if (record.deviceId == deviceId)
                device = record.device;
        }
    }
    // -1 covers an unknown id, a removed device and one registered without a device object.
    return device != nullptr ? device->DeviceCommand(code, payload, payloadSize) : -1;
}

void QueueDeviceEvent(uint32_t type, uint16_t deviceId, double time)
{
    NativeInputState& state = GetState();
    int32_t deviceCount;
    {
        ReadWriteLock::AutoReadLock lock(state.deviceLock);
        deviceCount = state.deviceCount;
    }
    // Rejects ids not handed out yet; the count never goes down, so a removed id still passes.
    if (deviceId == 0 || deviceId > deviceCount)
        return;
    NativeInputEventHeader event { type, sizeof(NativeInputEventHeader), deviceId, 0, time < 0.0 ? GetCurrentTime() : time };
    QueueEvent(event);
}

void QueueEvent(const NativeInputEventHeader& event)
{
    // Only state events are split; another event over the limit, or one under 8 bytes, is ignored
    // without being counted as dropped.
    if (event.sizeInBytes > kNativeInputMaxEventSize && event.type == kNativeInputEventState)
    {
        SplitStateEvent(event);
        return;
    }
    if (event.sizeInBytes < 8 || event.sizeInBytes > kNativeInputMaxEventSize)
        return;
    NativeInputState& state = GetState();
    // Taken before the event is stored, so a dropped event leaves a gap in the ids. The 64-bit
    // counter is cut to 32 bits and wraps.
    const uint32_t eventId = static_cast<uint32_t>(state.nextEventId.fetch_add(1));
    // Rounds up to a multiple of four: 21 bytes are stored as 24, and 24 stay 24.
    const uint32_t storedSize = (event.sizeInBytes + 3u) & ~3u;
    if (IsMainThread())
        QueueOnMainThread(state, event, storedSize, eventId);
    else
        QueueFromOtherThread(state, event, storedSize, eventId);
}

double GetCurrentTime()
{
    return GetSecondsSinceStart();
}

// Main-thread events are delivered before those from other threads, whatever their times, so the
// callback must not expect time order across the two.
void ReadQueuedEvents(NativeInputEventCallback callback, void* userData)
{
    NativeInputState& state = GetState();
    ReadMainThreadEvents(state, callback, userData);
    ReadRingEvents(state, callback, userData);
}

int64_t GetDroppedEventCount()
{
    return GetState().droppedEvents.load();
}

// A running total; reading events does not lower it.
int64_t GetQueuedFromOtherThreadsCount()
{
    return GetState().queuedFromOtherThreads.load();
}

void CleanupState()
{
    SpinLock::ScopedLock lock(s_StateLock);
    NativeInputState* state = s_State.exchange(nullptr);
    if (state == nullptr)
        return;
    state->shutDown.store(1);
    // The polling thread uses the state through a raw pointer, so it must have ended before the
    // delete.
    StopPollingThread(*state);
    DeleteObjectWithLabel(state, kMemInput);
}
}
