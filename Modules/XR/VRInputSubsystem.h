#pragma once

#include <cstdint>
#include <map>

#include "Modules/XR/XRInputDeviceRegistry.h"

// The engine's own input subsystem: the devices a plug-in's provider reports, their commands and
// their haptic amplitudes.
class VRInputSubsystem : public IXRInputSubsystem
{
public:
    enum : uint32_t
    {
        kCommandHapticImpulse = 0x58525230,  // "XRR0": channel 0 amplitude, one float
        kCommandProvider = 0x58524330,       // "XRC0": handed to the provider
    };

    // The plug-in's input-provider table; entry 29 handles device commands.
    typedef void (*ProviderCommand)(int32_t kind, uint64_t deviceId, uint64_t deviceIdAgain, void* payload, int32_t payloadSize);
    enum { kProviderCommandEntry = 29 };

    struct DeviceEntry
    {
        uint32_t number;
        XRInputDevice* device;
    };
    struct HapticChannels
    {
        XRVector<float> amplitudes;  // one per channel
    };

    void Update(int32_t updateType) override;
    int32_t DeviceCommand(uint32_t code, uint64_t deviceId, void* payload, int32_t payloadSize) override;
    XRInputDevice* FindDevice(uint64_t deviceId) override;

    XRVector<DeviceEntry>& GetDevices() { return m_Devices; }
    // By device number.
    std::map<uint32_t, HapticChannels>& GetHapticTable() { return m_Haptics; }
    void SetProvider(void* const* provider) { m_Provider = provider; }

private:
    bool m_Running = true;
    XRVector<DeviceEntry> m_Devices;
    std::map<uint32_t, HapticChannels> m_Haptics;
    void* const* m_Provider = nullptr;
};
