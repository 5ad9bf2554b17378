/*
 * Connecting a device builds nodes from a role table, with their feature indices looked up once.
 * Each armed update then compares every node's tracked flag with its device, queues the
 * differences and hands the whole queue to managed code. Connecting and disconnecting only queue,
 * so their events wait for the next armed update. Two file-level flags, set from global callbacks,
 * decide whether updates do anything and whether the managed method must be looked up again.
 */
#include "Modules/XR/XRInputTracking.h"

#include <string>
#include <utility>

#include "Modules/XR/StaticServiceHolder.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
StaticServiceHolder<XRInputTracking> s_Tracking(kMemVR, 0);

bool s_ReResolve = false;  // managed class handles may have gone stale
// Stays set through later scenes, until DisarmXRTrackingDelivery clears it.
bool s_Armed = false;      // a scene has loaded, so managed code wants the events

void RequestReResolve() { s_ReResolve = true; }
void Arm() { s_Armed = true; }
void ArmAfterScene(VorelScene*, int32_t) { s_Armed = true; }

struct NodeRow
{
    int32_t role;
    const char* prefix;
    int32_t node;
};

// A device gets a node for each row that fits its role and features: role 1 can yield up to five,
// with CenterEye and Camera both reporting node 2. Row order is also the order of the added
// events.
const NodeRow kNodeRows[] = {
    { 1, "LeftEye", 0 }, { 1, "RightEye", 1 }, { 1, "CenterEye", 2 }, { 1, "Camera", 2 }, { 1, "Device", 3 },
    { 2, "Device", 4 }, { 3, "Device", 5 }, { 4, "Device", 6 }, { 5, "Device", 7 }, { 6, "Device", 8 },
};
enum { kNodeRowCount = sizeof(kNodeRows) / sizeof(kNodeRows[0]) };
const char* const kKinematics[] = { "Position", "Rotation", "Velocity", "AngularVelocity", "Acceleration", "AngularAcceleration" };

// Each row's usages, hashed once: the six kinematic ones, then "TrackingState" and "IsTracked".
struct NodeUsages
{
    XRFeatureUsageName rows[kNodeRowCount][8];

    NodeUsages()
    {
        for (int32_t row = 0; row < kNodeRowCount; ++row)
        {
            for (int32_t quantity = 0; quantity < 6; ++quantity)
                rows[row][quantity] = MakeXRFeatureUsageName((std::string(kNodeRows[row].prefix) + kKinematics[quantity]).c_str());
            // These two names take no prefix, unlike "LeftEyeRotation" in row 0, so all nodes of
            // one device read the same tracking flag.
            rows[row][6] = MakeXRFeatureUsageName("TrackingState");
            rows[row][7] = MakeXRFeatureUsageName("IsTracked");
        }
    }
};

const NodeUsages& Usages()
{
    // Built on first use, so the hashing does not depend on static initialisation order across
    // files.
    static const NodeUsages usages;
    return usages;
}

// Columns of a usage row and of Node::features; they must match the order of kKinematics and the
// NodeUsages constructor.
enum { kRotation = 1, kIsTracked = 7 };
}

XRInputTracking::XRInputTracking()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.managedRuntimeHook.Register(RequestReResolve);
    callbacks.afterSceneIntegration.Register(ArmAfterScene);
    callbacks.xrInputHook.Register(Arm);
    ConnectKnownDevices();
}

XRInputTracking::~XRInputTracking()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.managedRuntimeHook.Unregister(RequestReResolve);
    callbacks.afterSceneIntegration.Unregister(ArmAfterScene);
    callbacks.xrInputHook.Unregister(Arm);
}

void XRInputTracking::Queue(int32_t type, int32_t node, uint64_t deviceId, bool tracked)
{
    m_Pending.push_back({ type, node, deviceId, tracked });
}

// A node for every row of the device's role whose rotation the device reports.
void XRInputTracking::OnDeviceConnected(XRInputDevice* device)
{
    if (device == nullptr)
        return;
    for (int32_t row = 0; row < kNodeRowCount; ++row)
    {
        if (kNodeRows[row].role != device->role)
            continue;
        const XRFeatureUsageName* usages = Usages().rows[row];
        if (device->FindFeature(usages[kRotation]) < 0)
            continue;
        // Starts untracked, so a device that is already tracking gets its acquired event at the
        // first armed update, after the added event.
        Node node { kNodeRows[row].node, device->deviceId, device, {}, false };
        for (int32_t usage = 0; usage < 8; ++usage)
            node.features[usage] = device->FindFeature(usages[usage]);
        m_Nodes.push_back(node);
        Queue(kNodeAdded, node.node, device->deviceId, false);
    }
}

void XRInputTracking::OnDeviceDisconnected(XRInputDevice* device)
{
    if (device == nullptr)
        return;
    // Erasing moves the next node into this index, so the index advances only past nodes that
    // stay.
    for (size_t index = 0; index < m_Nodes.size();)
    {
        const Node& node = m_Nodes[index];
        if (node.deviceId != device->deviceId)
        {
            ++index;
            continue;
        }
        // A tracked node reports the loss before its removal; both are queued before the erase
        // invalidates the node reference.
        if (node.tracked)
            Queue(kTrackingLost, node.node, node.deviceId, true);
        Queue(kNodeRemoved, node.node, node.deviceId, node.tracked);
        m_Nodes.erase(m_Nodes.begin() + index);
    }
}

void XRInputTracking::OnUpdate(int32_t)
{
    // Leaves before reading any device, so changes made while unarmed are not recorded one by one;
    // the first armed update sees just the current state.
    if (!s_Armed)
        return;
    for (Node& node : m_Nodes)
    {
        // A device without "IsTracked" counts as tracked while connected; one that has it but
        // fails the read counts as untracked.
        bool tracked = true;
        if (node.features[kIsTracked] >= 0 && !node.device->ReadBinary(node.features[kIsTracked], tracked))
            tracked = false;
        if (tracked == node.tracked)
            continue;
        Queue(tracked ? kTrackingAcquired : kTrackingLost, node.node, node.deviceId, tracked);
        node.tracked = tracked;
    }
    Deliver();
}

// Events queued while delivering wait for the next flush; a missing class or method drops them.
void XRInputTracking::Deliver()
{
    XRVector<Event> events;
    // Emptying m_Pending before managed code runs keeps events queued by a handler from
    // invalidating the loop below.
    events.swap(m_Pending);
    if (events.empty())
        return;
    // Comes after the empty test, so a lookup request stays set until there is something to send.
    if (s_ReResolve || m_Class == nullptr)
    {
        m_Class = FindScriptingClass("VorelEngine.dll", "VorelEngine.XR", "InputTracking");
        if (m_Class != nullptr)
            m_Method = FindScriptingMethodInClass(m_Class, "InvokeTrackingEvent", 4);
        s_ReResolve = false;
    }
    if (m_Method == nullptr)
        return;
    for (const Event& event : events)
    {
        ScriptingInvocation invocation(m_Method);
        invocation.arguments.AddEnum(event.type);
        invocation.arguments.AddEnum(event.node);
        invocation.arguments.AddUInt64(event.deviceId);
        invocation.arguments.AddBoolean(event.tracked);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
    }
}

XRInputTracking& GetXRInputTracking()
{
    return s_Tracking.Get();
}

// Queued events stay in place and go out after a callback arms delivery again.
void DisarmXRTrackingDelivery()
{
    s_Armed = false;
}
