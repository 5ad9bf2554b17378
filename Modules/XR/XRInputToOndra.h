#pragma once

#include <cstdint>

#include "Modules/XR/XRInputDeviceRegistry.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Input/NativeInputSystem.h"

// One XR device as the native input system sees it: registered with a JSON description of the
// XR record, its state block sent as "STAT" events in format "XRS0" whenever it changes, and its
// commands handed back to the XR subsystem. Main thread.
class XRToOndraDevice : public NativeInputPolledDevice
{
public:
    enum : uint32_t
    {
        kStateFormat = 0x58525330,  // "XRS0"
        kEventHeadSize = 24,        // event header, state format
    };

    explicit XRToOndraDevice(XRInputDevice& device);
    // Removes the device from the native input system.
    ~XRToOndraDevice() override;

    int64_t DeviceCommand(uint32_t code, void* payload, int32_t payloadSize) override;

    // Queues a state event when the XR state differs from the one last sent.
    void SendStateIfChanged();
    bool Mirrors(const XRInputDevice& device) const;

    uint16_t GetNativeDeviceId() const { return m_NativeDeviceId; }
    const dynamic_array<uint8_t>& GetStateEvent() const { return m_StateEvent; }

    // The description the device registers with.
    static core::string BuildDescription(const XRInputDevice& device);

private:
    uint16_t m_NativeDeviceId = 0;  // 0 when the native input system refused the device
    uint64_t m_XRDeviceId;
    XRInputDevice& m_Device;
    dynamic_array<uint8_t> m_StateEvent;  // header, format, then the state last sent
    core::string m_SerialNumber;
};

// Mirrors every connected XR input device into the native input system. Made at start-up.
class XRInputToOndra : public IXRInputSubsystemListener
{
public:
    XRInputToOndra();
    ~XRInputToOndra() override;

    void OnDeviceConnected(XRInputDevice* device) override;
    void OnDeviceDisconnected(XRInputDevice* device) override;
    // Both updates of a frame send what changed.
    void OnUpdate(int32_t updateType) override;

    const dynamic_array<XRToOndraDevice*>& GetDevices() const { return m_Devices; }

private:
    dynamic_array<XRToOndraDevice*> m_Devices;  // in connection order
};

XRInputToOndra& GetXRInputToOndra();
