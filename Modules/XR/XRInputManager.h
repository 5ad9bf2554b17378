#pragma once

#include <cstdint>

#include "Modules/XR/XRInputDeviceRegistry.h"

// Feeds XR controller buttons and axes into the classic input manager: each mapped device is a
// joystick of its own, and joystick 0 reports each button pressed on any XR controller.
class XRInputManager : public IXRInputSubsystemListener
{
public:
    enum
    {
        kButtonCount = 20,
        kNoReport = 255,  // no device reported the button this frame
    };

    XRInputManager();
    ~XRInputManager() override;

    void OnDeviceConnected(XRInputDevice* device) override;
    void OnDeviceDisconnected(XRInputDevice* device) override;
    void OnUpdate(int32_t updateType) override;

    struct Mapping
    {
        int32_t feature;
        int32_t featureType;
        int32_t target;        // joystick axis (kXRFeatureAxis1D, kXRFeatureAxis2D) or button (kXRFeatureBinary)
        int32_t secondTarget;  // the y axis of kXRFeatureAxis2D; -1 when none
    };
    struct MappedDevice
    {
        uint64_t deviceId;
        XRInputDevice* device;
        XRVector<Mapping> mappings;
    };
    const XRVector<MappedDevice>& GetMappedDevices() const { return m_Devices; }

private:
    XRVector<MappedDevice> m_Devices;
    uint8_t m_Buttons[kButtonCount][2];  // current and previous value, by half
    int32_t m_CurrentHalf = 0;
};

XRInputManager& GetXRInputManager();
