#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"

// Four-character event codes, stored so that their bytes spell the code most significant first.
enum NativeInputEventType : uint32_t
{
    kNativeInputEventState = 0x53544154,        // "STAT": full device state
    kNativeInputEventDelta = 0x444C5441,        // "DLTA": part of a device state
    kNativeInputEventDeviceRemoved = 0x4452454D, // "DREM": no payload
};

// The 20-byte head of every event; the payload follows it.
#pragma pack(push, 1)
struct NativeInputEventHeader
{
    uint32_t type;       // a NativeInputEventType
    uint16_t sizeInBytes; // whole event, header included
    uint16_t deviceId;
    uint32_t eventId;    // assigned when the event is queued
    double time;         // seconds since start-up
};
#pragma pack(pop)
static_assert(sizeof(NativeInputEventHeader) == 20, "the event header is 20 bytes");

enum
{
    kNativeInputMaxEventSize = 1024,
    kNativeInputMaxDeviceCount = 65535,
    kNativeInputRingSize = 8192,
    kNativeInputMainThreadBufferLimit = 1024 * 1024,
};

// The callbacks of a registered device: commands sent to it, and polling from the input
// polling thread for devices that post their events that way.
class NativeInputPolledDevice
{
public:
    // 1 when handled, -1 otherwise. Codes are four characters, as event codes are.
    virtual int64_t DeviceCommand(uint32_t, void*, int32_t) { return -1; }
    virtual void Poll() {}
    // 0 when the device does not need polling.
    virtual int32_t WantsPolling() { return 0; }
    virtual ~NativeInputPolledDevice() = default;
};

struct NativeInputDeviceDescription
{
    core::string description;                         // written by the platform backend
    NativeInputPolledDevice* polledDevice = nullptr;  // may be null; not owned
};

// Receives one queued event; the pointer is valid only during the call.
typedef void (*NativeInputEventCallback)(void* userData, const NativeInputEventHeader& event);

// The native half of the event-based input system: device registration and a queue of binary
// events. Events queued on the main thread go into a growable buffer, those from other threads
// through a lock-free ring. A producer on a full ring waits at most 100 ms before the event is
// dropped and counted, and the main-thread buffer stops growing at 1 MiB, so an absent consumer
// can never block a thread or exhaust memory. The state is created on first use.
namespace NativeInputSystem
{
void Initialize();
// Sets the shut-down flag and joins the polling thread.
void Shutdown();

// 1 for the first device; 0 with a console message once 65535 devices were registered.
uint16_t RegisterDevice(const NativeInputDeviceDescription& description);
// Queues a removal event and stops polling the device; its id is never handed out again.
void RemoveDevice(uint16_t deviceId, double time);
// Hands a command to the device's callbacks; -1 for an unknown or removed id or a device
// registered without callbacks.
int64_t DeviceCommand(uint16_t deviceId, uint32_t code, void* payload, int32_t payloadSize);
// A header-only event; ignored for id 0 or unknown ids. A negative time means now.
void QueueDeviceEvent(uint32_t type, uint16_t deviceId, double time);
// Any thread. State events above 1024 bytes are split into partial-state events; other events
// outside 8..1024 bytes are dropped.
void QueueEvent(const NativeInputEventHeader& event);
double GetCurrentTime();

// Main thread: hands every queued event to callback in the order each buffer holds them (the
// main thread's first, then the ring's) and empties both buffers.
void ReadQueuedEvents(NativeInputEventCallback callback, void* userData);
int64_t GetDroppedEventCount();
int64_t GetQueuedFromOtherThreadsCount();

// Stops the polling thread and frees the state; the next use starts afresh.
void CleanupState();
}
