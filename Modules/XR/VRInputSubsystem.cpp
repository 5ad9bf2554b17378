/*
 * Passes the registry's running state on to the listed devices and answers commands sent to them.
 * Update compares that state with the last one it passed on, so devices are announced only when it
 * changes. DeviceCommand chooses by code: a haptic impulse is stored in the table under the device
 * number, while a provider command goes to the plug-in's function table.
 */
#include "Modules/XR/VRInputSubsystem.h"

#include <algorithm>
#include <cstring>

#include "Modules/XR/StaticServiceHolder.h"

namespace
{
StaticServiceHolder<VRInputSubsystem> s_Subsystem(kMemVR, 0);
}

// The devices follow the registry's running state: reported connected when it starts, and
// disconnected when it stops.
void VRInputSubsystem::Update(int32_t)
{
    XRInputDeviceRegistry& registry = GetXRInputDeviceRegistry();
    if (registry.IsRunning() == m_Running)
        return;
    for (const DeviceEntry& entry : m_Devices)
    {
        if (registry.IsRunning())
            registry.DeviceConnected(entry.device);
        else
            registry.DeviceDisconnected(entry.device);
    }
    m_Running = registry.IsRunning();
}

int32_t VRInputSubsystem::DeviceCommand(uint32_t code, uint64_t deviceId, void* payload, int32_t payloadSize)
{
    if (code == kCommandHapticImpulse)
    {
        if (payloadSize != static_cast<int32_t>(sizeof(float)) || payload == nullptr)
            return 0;
        float amplitude = 0.0f;
        std::memcpy(&amplitude, payload, sizeof(amplitude));
        // Only the low half of the id is the key: 0x0000000200000005 looks up device 5.
        auto found = m_Haptics.find(static_cast<uint32_t>(deviceId));
        // Clamped to 0..1, so -0.5 is stored as 0 and 1.7 as 1.
        if (found != m_Haptics.end() && !found->second.amplitudes.empty())
            found->second.amplitudes[0] = amplitude < 0.0f ? 0.0f : std::min(amplitude, 1.0f);
        return 1;
    }
    if (code == kCommandProvider)
    {
        if (m_Provider != nullptr && m_Provider[kProviderCommandEntry] != nullptr)
            reinterpret_cast<ProviderCommand>(m_Provider[kProviderCommandEntry])(15, deviceId, deviceId, payload, payloadSize);
        // Reported as handled even when no provider entry took it.
        return 1;
    }
    return 0;
}

XRInputDevice* VRInputSubsystem::FindDevice(uint64_t deviceId)
{
    const uint32_t number = static_cast<uint32_t>(deviceId);
    for (const DeviceEntry& entry : m_Devices)
    {
        if (entry.number == number)
            return entry.device;
    }
    return nullptr;
}
