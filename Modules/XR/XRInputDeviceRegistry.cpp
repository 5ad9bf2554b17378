/*
 * Keeps the input subsystems, the connected device ids and the listeners, and passes events and
 * commands between them. The hub's lists call Update twice a frame, which runs the subsystems and
 * then the listeners. Subsystems report devices coming and going, and each change is passed to the
 * listeners. A device id carries its subsystem's index in the high half, which is how lookups and
 * commands find their owner.
 */
#include "Modules/XR/XRInputDeviceRegistry.h"

#include <algorithm>

#include "Modules/XR/StaticServiceHolder.h"
#include "Modules/XR/XRCallbackHub.h"

namespace
{
StaticServiceHolder<XRInputDeviceRegistry> s_Registry(kMemVR, -1);

// Sits on the hub's kUpdate list, not on one of its early update lists.
void EarlyUpdate() { GetXRInputDeviceRegistry().Update(0); }
void FrameStartUpdate() { GetXRInputDeviceRegistry().Update(1); }

// Joins the list unless it already holds the callback.
void JoinOnce(CallbackArray<>& list, void (*callback)())
{
    // Removing first means that a second join leaves one entry, so Update does not run twice for
    // one step.
    list.Unregister(callback);
    list.Register(callback);
}
}

IXRInputSubsystemListener::IXRInputSubsystemListener()
{
    // Devices already connected are not announced here: the derived part does not exist yet, and
    // OnDeviceConnected is still pure virtual at this point.
    GetXRInputDeviceRegistry().AddListener(this);
}

IXRInputSubsystemListener::~IXRInputSubsystemListener()
{
    // With no registry there is no list to leave, and none should be made just for that.
    if (XRInputDeviceRegistry* registry = s_Registry.TryGet())
        registry->RemoveListener(this);
}

void IXRInputSubsystemListener::ConnectKnownDevices()
{
    XRInputDeviceRegistry& registry = GetXRInputDeviceRegistry();
    for (uint64_t deviceId : registry.GetConnectedDeviceIds())
    {
        // An id can be listed while its subsystem is gone or no longer finds the device; it is
        // then skipped.
        if (XRInputDevice* device = registry.GetDevice(deviceId))
            OnDeviceConnected(device);
    }
}

XRInputDeviceRegistry::XRInputDeviceRegistry()
{
    XRCallbackHub& hub = GetXRCallbackHub();
    JoinOnce(hub.GetList(XRCallbackHub::kUpdate), EarlyUpdate);
    JoinOnce(hub.GetList(XRCallbackHub::kFrameStarted), FrameStartUpdate);
}

XRInputDeviceRegistry::~XRInputDeviceRegistry() = default;

uint32_t XRInputDeviceRegistry::AddSubsystem(IXRInputSubsystem* subsystem)
{
    m_Subsystems.push_back(subsystem);
    // The position is the index, so entries must never be erased or moved, or the ids already
    // given out would point to another subsystem.
    return static_cast<uint32_t>(m_Subsystems.size() - 1);
}

void XRInputDeviceRegistry::RemoveSubsystem(IXRInputSubsystem* subsystem)
{
    std::replace(m_Subsystems.begin(), m_Subsystems.end(), subsystem, static_cast<IXRInputSubsystem*>(nullptr));
}

void XRInputDeviceRegistry::AddListener(IXRInputSubsystemListener* listener)
{
    if (std::find(m_Listeners.begin(), m_Listeners.end(), listener) == m_Listeners.end())
        m_Listeners.push_back(listener);
}

void XRInputDeviceRegistry::RemoveListener(IXRInputSubsystemListener* listener)
{
    auto found = std::find(m_Listeners.begin(), m_Listeners.end(), listener);
    if (found != m_Listeners.end())
        m_Listeners.erase(found);
}

void XRInputDeviceRegistry::DeviceConnected(XRInputDevice* device)
{
    if (device == nullptr || std::find(m_ConnectedDeviceIds.begin(), m_ConnectedDeviceIds.end(), device->deviceId) != m_ConnectedDeviceIds.end())
        return;
    // Recorded before the announcement, so a listener that asks for the connected ids already sees
    // this one.
    m_ConnectedDeviceIds.push_back(device->deviceId);
    // A callback must not add or remove listeners, as that can invalidate this loop's iterators.
    for (IXRInputSubsystemListener* listener : m_Listeners)
        listener->OnDeviceConnected(device);
}

void XRInputDeviceRegistry::DeviceDisconnected(XRInputDevice* device)
{
    if (device == nullptr)
        return;
    auto found = std::find(m_ConnectedDeviceIds.begin(), m_ConnectedDeviceIds.end(), device->deviceId);
    if (found == m_ConnectedDeviceIds.end())
        return;
    for (IXRInputSubsystemListener* listener : m_Listeners)
        listener->OnDeviceDisconnected(device);
    // Searched again because a callback may have changed the id list, which would make the earlier
    // iterator invalid.
    m_ConnectedDeviceIds.erase(std::find(m_ConnectedDeviceIds.begin(), m_ConnectedDeviceIds.end(), device->deviceId));
}

IXRInputSubsystem* XRInputDeviceRegistry::SubsystemOf(uint64_t deviceId)
{
    // Id 0x0000000200000005 gives index 2. An index past the end and a removed subsystem both come
    // out as null.
    const uint64_t index = deviceId >> 32;
    return index < m_Subsystems.size() ? m_Subsystems[index] : nullptr;
}

XRInputDevice* XRInputDeviceRegistry::GetDevice(uint64_t deviceId)
{
    IXRInputSubsystem* subsystem = SubsystemOf(deviceId);
    return subsystem != nullptr ? subsystem->GetDevice(deviceId) : nullptr;
}

int32_t XRInputDeviceRegistry::SendDeviceCommand(uint32_t code, uint64_t deviceId, void* payload, int32_t payloadSize)
{
    IXRInputSubsystem* subsystem = SubsystemOf(deviceId);
    return subsystem != nullptr ? subsystem->DeviceCommand(code, deviceId, payload, payloadSize) : 0;
}

void XRInputDeviceRegistry::Update(int32_t updateType)
{
    for (IXRInputSubsystem* subsystem : m_Subsystems)
    {
        if (subsystem != nullptr)
            subsystem->Update(updateType);
    }
    // Listeners come second, so they see the state the subsystems have just updated, and devices
    // connected during that pass are announced before OnUpdate.
    for (IXRInputSubsystemListener* listener : m_Listeners)
        listener->OnUpdate(updateType);
}

XRInputDeviceRegistry& GetXRInputDeviceRegistry()
{
    return s_Registry.Get();
}
