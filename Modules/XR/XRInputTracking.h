#pragma once

#include <cstdint>

#include "Modules/XR/XRInputDeviceRegistry.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// Turns XR devices into tracked nodes and tells the managed InputTracking when a node is added
// or removed and when it gains or loses tracking. Events wait until a scene has loaded, then go
// out in batches at each update. Main thread.
class XRInputTracking : public IXRInputSubsystemListener
{
public:
    enum EventType
    {
        kNodeAdded = 0,
        kNodeRemoved = 1,
        kTrackingAcquired = 2,
        kTrackingLost = 3,
    };

    struct Node
    {
        int32_t node;
        uint64_t deviceId;
        XRInputDevice* device;
        int32_t features[8];  // position .. angular acceleration, "TrackingState", "IsTracked"; -1 when missing
        bool tracked;
    };

    struct Event
    {
        int32_t type;
        int32_t node;
        uint64_t deviceId;
        bool tracked;
    };

    XRInputTracking();
    ~XRInputTracking() override;

    void OnDeviceConnected(XRInputDevice* device) override;
    void OnDeviceDisconnected(XRInputDevice* device) override;
    void OnUpdate(int32_t updateType) override;

    const XRVector<Node>& GetNodes() const { return m_Nodes; }
    const XRVector<Event>& GetPendingEvents() const { return m_Pending; }

private:
    void Queue(int32_t type, int32_t node, uint64_t deviceId, bool tracked);
    void Deliver();

    ScriptingClassPtr m_Class = nullptr;
    ScriptingMethodPtr m_Method = nullptr;
    XRVector<Node> m_Nodes;
    XRVector<Event> m_Pending;
};

XRInputTracking& GetXRInputTracking();
// Clears the delivery switch; for tests that start from an engine before its first scene.
void DisarmXRTrackingDelivery();
