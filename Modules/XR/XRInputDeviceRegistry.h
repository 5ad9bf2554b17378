#pragma once

#include <cstdint>

#include "Modules/XR/XRInputDevice.h"

// An input subsystem: owns devices, updates them and handles their commands.
class IXRInputSubsystem
{
public:
    virtual void Update(int32_t updateType) = 0;
    // Nonzero when handled.
    virtual int32_t DeviceCommand(uint32_t code, uint64_t deviceId, void* payload, int32_t payloadSize) = 0;
    XRInputDevice* GetDevice(uint64_t deviceId) { return FindDevice(deviceId); }
    // The device whose number is the id's low half; null when none.
    virtual XRInputDevice* FindDevice(uint64_t deviceId) = 0;
    virtual ~IXRInputSubsystem() = default;
};

// Joins the registry when made and leaves it when destroyed. A listener's constructor calls
// ConnectKnownDevices once its own fields are set up.
class IXRInputSubsystemListener
{
public:
    IXRInputSubsystemListener();
    virtual ~IXRInputSubsystemListener();
    IXRInputSubsystemListener(const IXRInputSubsystemListener&) = delete;
    IXRInputSubsystemListener& operator=(const IXRInputSubsystemListener&) = delete;

    virtual void OnDeviceConnected(XRInputDevice* device) = 0;
    virtual void OnDeviceDisconnected(XRInputDevice* device) = 0;
    // 0: the early update of the frame; 1: the update at the start of the PostLateUpdate phase.
    virtual void OnUpdate(int32_t updateType) = 0;

protected:
    void ConnectKnownDevices();
};

// The input subsystems, the ids of the connected devices and the listeners; driven twice a
// frame by the XR hub. Main thread.
class XRInputDeviceRegistry
{
public:
    XRInputDeviceRegistry();
    ~XRInputDeviceRegistry();

    // Returns the subsystem's index, the high half of its devices' ids.
    uint32_t AddSubsystem(IXRInputSubsystem* subsystem);
    // Leaves a null entry, so the other subsystems keep their index.
    void RemoveSubsystem(IXRInputSubsystem* subsystem);

    void AddListener(IXRInputSubsystemListener* listener);
    void RemoveListener(IXRInputSubsystemListener* listener);

    // A known id is ignored; a new one is announced to every listener in order.
    void DeviceConnected(XRInputDevice* device);
    // Announced to every listener before the id is forgotten; an unknown id is ignored.
    void DeviceDisconnected(XRInputDevice* device);

    XRInputDevice* GetDevice(uint64_t deviceId);
    // 0 when no subsystem owns the id.
    int32_t SendDeviceCommand(uint32_t code, uint64_t deviceId, void* payload, int32_t payloadSize);
    void Update(int32_t updateType);

    const XRVector<uint64_t>& GetConnectedDeviceIds() const { return m_ConnectedDeviceIds; }
    bool IsRunning() const { return m_Running; }

private:
    IXRInputSubsystem* SubsystemOf(uint64_t deviceId);

    XRVector<IXRInputSubsystem*> m_Subsystems;
    XRVector<uint64_t> m_ConnectedDeviceIds;
    XRVector<IXRInputSubsystemListener*> m_Listeners;
    bool m_Running = true;
};

XRInputDeviceRegistry& GetXRInputDeviceRegistry();
