/*
 * Tests the route from XR devices through the device registry to its listeners: the joystick
 * mapping, the tracking events and the bridge to the native input system, along with device
 * commands and subsystem teardown. Devices are built in code, announced through the registry,
 * changed by writing into their state block and then carried along by Frame(). Features that a
 * listener should map or send have to be added before the device is announced, because mappings
 * and state size are taken at that point. Results are read back from the input manager, from
 * recorded calls or from the queue of native events.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Modules/XR/VRInputSubsystem.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Modules/XR/XRInputDeviceRegistry.h"
#include "Modules/XR/XRInputManager.h"
#include "Modules/XR/XRInputToOndra.h"
#include "Modules/XR/XRInputTracking.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/Input/NativeInputSystem.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managers/ScopedInputManager.h"

namespace
{
// The managed side of tracking events: records each call.
struct RecordingInputTracking : OrvaneObject
{
    // The list is shared by the tests that record into it, so a test clears it before the step
    // whose calls it wants to compare.
    static std::vector<std::string>& Calls()
    {
        static std::vector<std::string> calls;
        return calls;
    }
    static void InvokeTrackingEvent(int32_t type, int32_t node, uint64_t deviceId, bool tracked)
    {
        // The upper half of a device id is the index the registry gave to the subsystem, so it is
        // cut off to keep the expected texts fixed. Type 2 for node 4 of the second device reads
        // "2 4 2 tracked".
        Calls().push_back(std::to_string(type) + " " + std::to_string(node) + " " + std::to_string(deviceId & 0xFFFFFFFFu) + (tracked ? " tracked" : ""));
    }
};
}

// Binds the recorder to the managed class and method name, so that tracking events sent to the
// managed side end up in Calls().
ORVANE_CLASS(RecordingInputTracking, "VorelEngine.XR", "InputTracking", "VorelEngine.dll", System::Object)
{
    ORVANE_METHOD("InvokeTrackingEvent", &RecordingInputTracking::InvokeTrackingEvent, kOrvaneStatic, kOrvaneNotVirtual);
}

namespace
{
// A device built in code: features with one usage each, their values packed in a state block.
struct SyntheticDevice
{
    XRInputDevice device;
    std::vector<uint8_t> state;

    SyntheticDevice(const char* name, int32_t role, uint64_t deviceId)
    {
        device.deviceName = name;
        device.role = role;
        device.deviceId = deviceId;
    }

    // Returns the value's offset in the state block.
    uint32_t AddFeature(const char* usage, int32_t type)
    {
        XRInputFeature feature;
        feature.name = usage;
        feature.featureType = type;
        // The id is hashed from the same text as the name, so lookups by usage find the feature.
        feature.usageHints.push_back({ core::string(usage), XRFeatureUsageId(usage) });
        device.features.push_back(feature);
        // Values are packed without padding: a button followed by a one-axis feature gives offsets
        // 0 and 1 and a state of 5 bytes. A float may therefore be unaligned and has to be written
        // with memcpy.
        const uint32_t offset = static_cast<uint32_t>(state.size());
        device.valueOffsets.push_back(offset);
        // The new bytes are zero, so a feature that was never set reads as released or centred.
        state.resize(state.size() + (type == kXRFeatureAxis2D ? 8 : type == kXRFeatureAxis1D ? 4 : 1));
        // Growing the vector may move its buffer, so the device's pointer is taken again after
        // each added feature.
        device.state = state.data();
        device.stateSize = static_cast<int32_t>(state.size());
        return offset;
    }

    void Set(uint32_t offset, uint8_t value) { state[offset] = value; }
    // Writes 8 bytes, so the offset must be that of a two-axis feature; x comes first and y 4
    // bytes later.
    void Set(uint32_t offset, float x, float y)
    {
        std::memcpy(&state[offset], &x, 4);
        std::memcpy(&state[offset + 4], &y, 4);
    }
};

// Owns synthetic devices for the registry, which it joins for the extent of a test.
class SyntheticSubsystem : public IXRInputSubsystem
{
public:
    // The index returned here becomes the upper half of the ids that Add gives out.
    SyntheticSubsystem() : m_Index(GetXRInputDeviceRegistry().AddSubsystem(this)) {}
    ~SyntheticSubsystem() override
    {
        // Listeners keep plain pointers to the devices, so the devices are disconnected while they
        // still exist. This also covers tests that end with a device connected; one that is
        // already disconnected is not announced again.
        for (const std::unique_ptr<SyntheticDevice>& device : m_Devices)
            GetXRInputDeviceRegistry().DeviceDisconnected(&device->device);
        GetXRInputDeviceRegistry().RemoveSubsystem(this);
    }

    SyntheticDevice& Add(const char* name, int32_t role)
    {
        // The lower half of the id counts from 1: with index 1 the first device gets 0x100000001.
        // Devices are held by pointer so that their addresses, which the registry and the tests
        // keep, survive growth of the vector.
        m_Devices.push_back(std::make_unique<SyntheticDevice>(name, role, (uint64_t(m_Index) << 32) | uint32_t(m_Devices.size() + 1)));
        return *m_Devices.back();
    }

    void Update(int32_t) override {}
    // Accepts the one code a test has chosen and answers 0, meaning not handled, to the others.
    int32_t DeviceCommand(uint32_t code, uint64_t, void*, int32_t) override { return code == handledCommand ? 1 : 0; }
    XRInputDevice* FindDevice(uint64_t deviceId) override
    {
        for (const std::unique_ptr<SyntheticDevice>& device : m_Devices)
        {
            if (device->device.deviceId == deviceId)
                return &device->device;
        }
        return nullptr;
    }

    uint32_t handledCommand = 0;

private:
    uint32_t m_Index;
    std::vector<std::unique_ptr<SyntheticDevice>> m_Devices;
};

class CountingListener : public IXRInputSubsystemListener
{
public:
    // Known devices are announced from inside the constructor. The counters have their initial 0
    // by then, although they are declared further down, so these calls are counted.
    CountingListener() { ConnectKnownDevices(); }
    void OnDeviceConnected(XRInputDevice*) override { ++connected; }
    void OnDeviceDisconnected(XRInputDevice*) override { ++disconnected; }
    void OnUpdate(int32_t) override {}
    int connected = 0;
    int disconnected = 0;
};

// Registering a known name gives its existing slot, so this is the same number that OnUpdate
// computes.
int32_t JoystickOf(const char* name)
{
    return JoystickNameRegistry::Register(name) + 1;
}

class XRInputTest : public ::testing::Test
{
protected:
    // Fetched for its effect alone: the manager should be listening before the test connects a
    // device.
    void SetUp() override { GetXRInputManager(); }

    // Both updates of a frame after the last frame's key presses are cleared; the legacy mapping
    // runs on the early one.
    void Frame()
    {
        m_Input.Get().EndFrame();
        GetXRInputDeviceRegistry().Update(0);
        GetXRInputDeviceRegistry().Update(1);
    }

    // Declared before the subsystem and so destroyed after it: the devices still connected at the
    // end of a test are disconnected while this input manager is in place.
    ScopedInputManager m_Input;
    SyntheticSubsystem m_Subsystem;
};

TEST_F(XRInputTest, ControllerButtonsDriveTheirJoystickAndJoystickZeroByRole)
{
    InputManager& input = m_Input.Get();
    struct Case
    {
        const char* name;
        int32_t role;
        int32_t button;
    };
    // The expected buttons are those of the "PrimaryButton" row: 0 for role 3 and 2 for role 2.
    const Case cases[] = { { "XR test right hand", 3, 0 }, { "XR test left hand", 2, 2 } };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        SyntheticDevice& controller = m_Subsystem.Add(test.name, test.role);
        const uint32_t primary = controller.AddFeature("PrimaryButton", kXRFeatureBinary);
        GetXRInputDeviceRegistry().DeviceConnected(&controller.device);
        controller.Set(primary, 1);
        Frame();
        EXPECT_TRUE(input.GetKey(JoystickButtonToKey(0, test.button)));
        const int32_t joystick = JoystickOf(test.name);
        // The joystick number depends on the names registered earlier in the process, so the
        // device's own joystick is checked only up to 16, while joystick 0 is checked in either
        // case.
        if (joystick <= 16) {
            EXPECT_TRUE(input.GetKey(JoystickButtonToKey(joystick, test.button)));
        }
        // The state block is read anew in each update, so a changed value needs no new connection.
        // The slot goes from 1 to 0, and that difference sends the release.
        controller.Set(primary, 0);
        Frame();
        EXPECT_FALSE(input.GetKey(JoystickButtonToKey(0, test.button)));
        GetXRInputDeviceRegistry().DeviceDisconnected(&controller.device);
    }
}

TEST_F(XRInputTest, LastGenericAxisHasNoSecondAndMismatchedTypesAreIgnored)
{
    SyntheticDevice& device = m_Subsystem.Add("XR test stick", 2);
    // "AxisId28" has index 27, and 27 + 1 is not below 28, so there is no axis left for y.
    const uint32_t stick = device.AddFeature("AxisId28", kXRFeatureAxis2D);
    device.AddFeature("PrimaryButton", kXRFeatureAxis1D);  // the controller row wants a button
    GetXRInputDeviceRegistry().DeviceConnected(&device.device);
    // This is a reference to the manager's own list, so it follows later changes; the entry taken
    // from it below is valid until the device disconnects.
    const XRVector<XRInputManager::MappedDevice>& mapped = GetXRInputManager().GetMappedDevices();
    ASSERT_FALSE(mapped.empty());
    const XRInputManager::MappedDevice& entry = mapped.back();
    // One mapping and not two: the one-axis "PrimaryButton" is found by name but dropped because
    // its type differs from the row's.
    ASSERT_EQ(entry.mappings.size(), 1u);
    EXPECT_EQ(entry.mappings[0].target, 27);
    EXPECT_EQ(entry.mappings[0].secondTarget, -1);

    device.Set(stick, 0.5f, -0.25f);
    Frame();
    const int32_t joystick = JoystickOf("XR test stick");
    if (joystick <= 16) {
        EXPECT_FLOAT_EQ(m_Input.Get().GetJoystickAxis(joystick, 27), 0.5f);
    }
    GetXRInputDeviceRegistry().DeviceDisconnected(&device.device);
    EXPECT_TRUE(GetXRInputManager().GetMappedDevices().empty());

    // A device without any mapping gets no entry.
    SyntheticDevice& plain = m_Subsystem.Add("XR test tracker", 1);
    // The usage is neither a generic name nor in the controller table, and role 1 would not get
    // the table's rows anyway.
    plain.AddFeature("DevicePosition", kXRFeatureAxis2D);
    GetXRInputDeviceRegistry().DeviceConnected(&plain.device);
    EXPECT_TRUE(GetXRInputManager().GetMappedDevices().empty());
}

// Both devices feed slot 7 of the manager's button table, so joystick 0 should show the two values
// or-ed together.
TEST_F(XRInputTest, JoystickZeroButtonHeldWhileEitherControllerHoldsIt)
{
    InputManager& input = m_Input.Get();
    SyntheticDevice& left = m_Subsystem.Add("XR test left", 2);
    SyntheticDevice& right = m_Subsystem.Add("XR test right", 3);
    const uint32_t leftButton = left.AddFeature("ButtonId7", kXRFeatureBinary);
    const uint32_t rightButton = right.AddFeature("ButtonId7", kXRFeatureBinary);
    GetXRInputDeviceRegistry().DeviceConnected(&left.device);
    GetXRInputDeviceRegistry().DeviceConnected(&right.device);
    const int32_t key = JoystickButtonToKey(0, 7);
    struct Step
    {
        uint8_t left;
        uint8_t right;
        bool held;
    };
    // From the first step to the second the merged value stays 1, so no key change is sent and the
    // key has to remain held. The last step leaves the button pressed, which the release below
    // needs as its starting point.
    const Step steps[] = { { 1, 0, true }, { 1, 1, true }, { 0, 1, true }, { 0, 0, false }, { 0, 1, true } };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(std::to_string(step.left) + " " + std::to_string(step.right));
        left.Set(leftButton, step.left);
        right.Set(rightButton, step.right);
        Frame();
        EXPECT_EQ(input.GetKey(key), step.held);
    }
    // With neither reporting the button, it is released; afterwards it keeps its last value.
    GetXRInputDeviceRegistry().DeviceDisconnected(&right.device);
    // The left device stays mapped, but its stored feature index now points at nothing and the
    // read fails. The slot stays 255, which differs from the 1 of the frame before, and that sends
    // the release.
    left.device.features.clear();
    left.device.valueOffsets.clear();
    Frame();
    EXPECT_FALSE(input.GetKey(key));
}

TEST_F(XRInputTest, AKnownDeviceConnectingAgainCallsNoListener)
{
    CountingListener listener;
    SyntheticDevice& device = m_Subsystem.Add("XR test again", 1);
    GetXRInputDeviceRegistry().DeviceConnected(&device.device);
    // The registry already knows this device, so the second call must not reach the listener. The
    // joystick manager depends on this, as it would otherwise add a second entry.
    GetXRInputDeviceRegistry().DeviceConnected(&device.device);
    EXPECT_EQ(listener.connected, 1);
    EXPECT_EQ(GetXRInputDeviceRegistry().GetDevice(device.device.deviceId), &device.device);

    // A listener made later learns of the devices already connected.
    CountingListener late;
    EXPECT_EQ(late.connected, 1);
    GetXRInputDeviceRegistry().DeviceDisconnected(&device.device);
    GetXRInputDeviceRegistry().DeviceDisconnected(&device.device);
    // Two disconnects were sent, but the second concerns a device the registry no longer knows.
    EXPECT_EQ(listener.disconnected, 1);
    // The upper half of the id selects the subsystem. No subsystem has index 999 here, so the
    // command counts as not handled and gives 0.
    EXPECT_EQ(GetXRInputDeviceRegistry().SendDeviceCommand(0x58525230, uint64_t(999) << 32, nullptr, 0), 0);
}

TEST(VRInputSubsystem, HapticImpulseClampsChannelZeroAndOtherCommandsAreRefused)
{
    VRInputSubsystem subsystem;
    // The second channel starts at 0.5 and must still have that value after each command, since
    // the command sets channel 0 alone.
    subsystem.GetHapticTable()[3].amplitudes = { 0.5f, 0.5f };
    struct Case
    {
        float value;
        int32_t size;
        int32_t result;
        float stored;
    };
    // The rows depend on their order: the last one has a payload of 8 bytes instead of 4 and is
    // refused, so the 0.25 of the row before it has to remain.
    const Case cases[] = { { 2.5f, 4, 1, 1.0f }, { -0.3f, 4, 1, 0.0f }, { 0.25f, 4, 1, 0.25f }, { 0.75f, 8, 0, 0.25f } };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.value);
        float payload[2] = { test.value, 0.0f };
        // The lower half of the id, 3, picks the entry of the haptic table.
        EXPECT_EQ(subsystem.DeviceCommand(VRInputSubsystem::kCommandHapticImpulse, (uint64_t(1) << 32) | 3, payload, test.size), test.result);
        EXPECT_FLOAT_EQ(subsystem.GetHapticTable()[3].amplitudes[0], test.stored);
        EXPECT_FLOAT_EQ(subsystem.GetHapticTable()[3].amplitudes[1], 0.5f);
    }
    // This command is accepted without a payload, while an unknown code gives 0.
    EXPECT_EQ(subsystem.DeviceCommand(VRInputSubsystem::kCommandProvider, 3, nullptr, 0), 1);
    EXPECT_EQ(subsystem.DeviceCommand(0x53544154, 3, nullptr, 0), 0);
}

class XRTrackingTest : public XRInputTest
{
protected:
    void SetUp() override
    {
        XRInputTest::SetUp();
        GetXRInputTracking();
        // Delivery is put back to its waiting state, since an earlier test may have armed it.
        // Without this, events would go out before the test invokes the hook.
        DisarmXRTrackingDelivery();
        RecordingInputTracking::Calls().clear();
    }

    // A member of the derived fixture is destroyed before those of the base, so the managed side
    // is gone by the time the subsystem disconnects the remaining devices.
    ScopedFixtureMonoManager m_Scripting;
};

TEST_F(XRTrackingTest, NodesComeWithARotationAndEventsWaitForTheFirstScene)
{
    // This device takes lower id 1, so the hand has 2 and the head 3 in the recorded texts. It has
    // a position but no rotation and therefore adds no node.
    SyntheticDevice& bare = m_Subsystem.Add("XR test bare hand", 2);
    bare.AddFeature("DevicePosition", kXRFeatureAxis2D);
    GetXRInputDeviceRegistry().DeviceConnected(&bare.device);
    EXPECT_TRUE(GetXRInputTracking().GetPendingEvents().empty());

    SyntheticDevice& hand = m_Subsystem.Add("XR test hand", 2);
    hand.AddFeature("DeviceRotation", kXRFeatureAxis2D);
    SyntheticDevice& head = m_Subsystem.Add("XR test head", 1);
    // Two rotation usages give the head two records for the same node, so its events appear twice
    // below.
    head.AddFeature("CenterEyeRotation", kXRFeatureAxis2D);
    head.AddFeature("CameraRotation", kXRFeatureAxis2D);
    const uint32_t isTracked = head.AddFeature("IsTracked", kXRFeatureBinary);
    GetXRInputDeviceRegistry().DeviceConnected(&hand.device);
    GetXRInputDeviceRegistry().DeviceConnected(&head.device);
    Frame();
    EXPECT_TRUE(RecordingInputTracking::Calls().empty());

    // Armed by the first scene: the waiting events go out in order, then the acquisitions.
    GetGlobalCallbacks().xrInputHook.Invoke();
    Frame();
    // Type 0 is an added node and type 2 a gained tracking. The hand has no "IsTracked" feature
    // and counts as tracked; the head has one that is still 0, so no acquisition follows for it.
    const std::vector<std::string> first = { "0 4 2", "0 2 3", "0 2 3", "2 4 2 tracked" };
    EXPECT_EQ(RecordingInputTracking::Calls(), first);

    // The head's two node-2 records follow its "IsTracked".
    RecordingInputTracking::Calls().clear();
    head.Set(isTracked, 1);
    Frame();
    const std::vector<std::string> acquired = { "2 2 3 tracked", "2 2 3 tracked" };
    EXPECT_EQ(RecordingInputTracking::Calls(), acquired);

    // A tracked node reports the loss before its removal.
    RecordingInputTracking::Calls().clear();
    GetXRInputDeviceRegistry().DeviceDisconnected(&hand.device);
    head.Set(isTracked, 0);
    Frame();
    // Type 3 is a lost tracking and type 1 a removal. The hand's pair was queued by its disconnect
    // and comes first; the head's two losses are found during the frame.
    const std::vector<std::string> removed = { "3 4 2 tracked", "1 4 2 tracked", "3 2 3", "3 2 3" };
    EXPECT_EQ(RecordingInputTracking::Calls(), removed);

    RecordingInputTracking::Calls().clear();
    GetXRInputDeviceRegistry().DeviceDisconnected(&head.device);
    Frame();
    // The head had already lost tracking, so its removal comes without another loss event.
    const std::vector<std::string> untracked = { "1 2 3", "1 2 3" };
    EXPECT_EQ(RecordingInputTracking::Calls(), untracked);
}

// Subsystem parts that write what happens to them into the fixture's XR call list, so native
// and managed steps of the teardown show in one order.
void RecordXRStep(const char* step)
{
    GetManagedModuleFixtureCalls().xrSubsystemCalls.push_back(step);
}

// Stopping and destroying are recorded separately, so a test can see that an instance is stopped
// before it is deleted.
struct RecordingInstance : IXRSubsystemInstance
{
    void Stop() override { RecordXRStep("stop instance"); }
    ~RecordingInstance() override { RecordXRStep("destroy instance"); }
};

struct RecordingObject : IXRSubsystemObject
{
    // Keeps the pointer and not a copy of the text, so the name has to outlive the object; the
    // tests pass string literals.
    explicit RecordingObject(const char* name) : destroyed(name) {}
    ~RecordingObject() override { RecordXRStep(destroyed); }
    const char* destroyed;
};

// Fills a manager with one part of each kind and deletes it. The parts belong to the manager from
// the moment they are added, so nothing else here frees them, and they are allocated with the
// label the manager itself uses.
void FillAndTearDown()
{
    XRSubsystemManager* manager = NewObjectWithLabel<XRSubsystemManager>(kMemVR);
    manager->GetInstances().push_back(NewObjectWithLabel<RecordingInstance>(kMemVR));
    manager->GetProviders().push_back(NewObjectWithLabel<RecordingObject>(kMemVR, "destroy provider"));
    manager->GetOwnedObjects().push_back(NewObjectWithLabel<RecordingObject>(kMemVR, "destroy owned"));
    XRSubsystemDescriptorEntry* entry = NewObjectWithLabel<XRSubsystemDescriptorEntry>(kMemVR);
    // Text on the heap means the teardown has to run the entry's destructor and not just release
    // its memory.
    entry->texts[0] = "a descriptor id long enough to live on the heap";
    // The teardown has to cope with a null item.
    entry->items.push_back(nullptr);
    // The same entry goes into both lists, so it may be freed through one of them only.
    manager->GetDescriptorEntries().push_back(entry);
    manager->GetPlainEntries().push_back(entry);
    DeleteObjectWithLabel(manager, kMemVR);
}

TEST(XRSubsystemManager, TeardownStopsInstancesAndTellsTheManagedSideOnlyWhileItRuns)
{
    // The first half expects the native steps alone, which needs a process without a managed
    // runtime.
    if (GetMonoManager() != nullptr)
        GTEST_SKIP() << "a managed runtime is running";
    GetManagedModuleFixtureCalls().xrSubsystemCalls.clear();
    FillAndTearDown();
    const std::vector<std::string> nativeOnly = { "stop instance", "destroy instance", "destroy provider", "destroy owned" };
    EXPECT_EQ(GetManagedModuleFixtureCalls().xrSubsystemCalls, nativeOnly);

    ScopedFixtureMonoManager scripting;
    FillAndTearDown();
    // The managed instances are cleared before the native ones stop, and the managed descriptors
    // before the owned objects are destroyed. The native steps keep the order they have without a
    // runtime.
    const std::vector<std::string> withRuntime = { "Internal_ClearManagedInstances", "stop instance", "destroy instance", "destroy provider",
        "Internal_ClearManagedDescriptors", "destroy owned" };
    EXPECT_EQ(GetManagedModuleFixtureCalls().xrSubsystemCalls, withRuntime);
}

// A copy of one queued event; bytes holds the whole event, header included, so offsets into it
// count from the start of the header.
struct BridgeEvent
{
    uint32_t type;
    uint16_t deviceId;
    std::vector<uint8_t> bytes;
};

// Matches the callback type of ReadQueuedEvents; userData is the vector to fill. The event is
// copied whole, using the size in its header, so it can be examined after the read has ended.
void CollectBridgeEvent(void* userData, const NativeInputEventHeader& event)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&event);
    static_cast<std::vector<BridgeEvent>*>(userData)->push_back({ event.type, event.deviceId, std::vector<uint8_t>(bytes, bytes + event.sizeInBytes) });
}

// Reading also empties the queue, so the tests call this without using the result to drop events
// they don't want to count.
std::vector<BridgeEvent> ReadBridgeEvents()
{
    std::vector<BridgeEvent> events;
    NativeInputSystem::ReadQueuedEvents(CollectBridgeEvent, &events);
    return events;
}

class XRInputToOndraTest : public XRInputTest
{
protected:
    void SetUp() override
    {
        XRInputTest::SetUp();
        GetXRInputToOndra();
        ReadBridgeEvents();
    }

    // Returns null when the bridge has no counterpart for the device. The pointer is valid until
    // that device disconnects, because the bridge deletes the object then.
    const XRToOndraDevice* Bridged(const SyntheticDevice& device)
    {
        for (const XRToOndraDevice* bridged : GetXRInputToOndra().GetDevices())
        {
            if (bridged->Mirrors(device.device))
                return bridged;
        }
        return nullptr;
    }
};

TEST_F(XRInputToOndraTest, DescriptionEscapesTextsOnceAndCapabilitiesTwice)
{
    // A quote in the name shows the difference: it gets one backslash in the product field, but
    // three in the capabilities, where the first backslash and the quote are both escaped again.
    SyntheticDevice& hand = m_Subsystem.Add("Hand \"L\"", 3);
    hand.device.manufacturer = "Acme";
    hand.device.serialNumber = "S1";
    hand.AddFeature("Trigger", kXRFeatureAxis1D);
    const std::string trigger = std::to_string(XRFeatureUsageId("Trigger"));
    const std::string deviceId = std::to_string(hand.device.deviceId);
    const std::string expected = R"({"interface":"XRInput","type":"","product":"Hand \"L\"","manufacturer":"Acme","serial":"S1","version":"",)"
                                 R"("capabilities":"{\"deviceName\":\"Hand \\\"L\\\"\",\"manufacturer\":\"Acme\",\"serialNumber\":\"S1\",)"
                                 R"(\"deviceRole\":3,\"deviceId\":)" + deviceId + R"(,\"inputFeatures\":[{\"name\":\"Trigger\",)"
                                 R"(\"usageHints\":[{\"content\":\"Trigger\",\"id\":)" + trigger + R"(}],\"featureType\":3,\"customSize\":0}]}"})";
    EXPECT_EQ(std::string(XRToOndraDevice::BuildDescription(hand.device).c_str()), expected);

    // Without features the list must still be written, as an empty array, and the device must
    // still be registered.
    SyntheticDevice& bare = m_Subsystem.Add("Bare", 1);
    const std::string description = XRToOndraDevice::BuildDescription(bare.device).c_str();
    EXPECT_NE(description.find(R"(\"inputFeatures\":[]})"), std::string::npos) << description;
    GetXRInputDeviceRegistry().DeviceConnected(&bare.device);
    ASSERT_NE(Bridged(bare), nullptr);
    EXPECT_NE(Bridged(bare)->GetNativeDeviceId(), 0);
    GetXRInputDeviceRegistry().DeviceDisconnected(&bare.device);
}

TEST_F(XRInputToOndraTest, StateEventsGoOutOnlyWhenTheBytesChange)
{
    SyntheticDevice& hand = m_Subsystem.Add("XR bridge hand", 2);
    const uint32_t button = hand.AddFeature("PrimaryButton", kXRFeatureBinary);
    const uint32_t trigger = hand.AddFeature("Trigger", kXRFeatureAxis1D);
    // It has no state bytes, so it is registered but can't produce a state event.
    SyntheticDevice& empty = m_Subsystem.Add("XR bridge empty", 2);
    GetXRInputDeviceRegistry().DeviceConnected(&hand.device);
    GetXRInputDeviceRegistry().DeviceConnected(&empty.device);
    // Calls the bridge directly, since the registry would hold back a repeated connection. The
    // bridge has to recognise the device itself and stay at two entries.
    GetXRInputToOndra().OnDeviceConnected(&hand.device);
    ASSERT_EQ(GetXRInputToOndra().GetDevices().size(), 2u);
    // Taken now because the bridged object is gone after the disconnect, when the id is needed for
    // the last check.
    const uint16_t nativeId = Bridged(hand)->GetNativeDeviceId();
    ReadBridgeEvents();

    // A new device's state counts as zeros, so an untouched one sends nothing.
    Frame();
    EXPECT_TRUE(ReadBridgeEvents().empty());

    hand.Set(button, 1);
    const float half = 0.5f;
    // The trigger starts at byte 1, right after the button, so the float is copied bytewise.
    std::memcpy(&hand.state[trigger], &half, sizeof(half));
    Frame();
    std::vector<BridgeEvent> events = ReadBridgeEvents();
    ASSERT_EQ(events.size(), 1u);
    const BridgeEvent& sent = events[0];
    EXPECT_EQ(sent.type, uint32_t(kNativeInputEventState));
    EXPECT_EQ(sent.deviceId, nativeId);
    // The event has 24 bytes of head and 5 of state, 29 in all, which padding turns into 32; hence
    // a lower bound and not an exact size.
    ASSERT_GE(sent.bytes.size(), 24u + hand.state.size());  // the queue pads events to 4 bytes
    uint32_t format = 0;
    std::memcpy(&format, &sent.bytes[20], 4);
    EXPECT_EQ(format, 0x58525330u);
    EXPECT_EQ(std::vector<uint8_t>(sent.bytes.begin() + 24, sent.bytes.begin() + 24 + hand.state.size()), hand.state);

    // A state of another size than the one registered is not sent.
    hand.device.stateSize -= 1;
    // The button changes too, so the bytes differ from those last sent and the size alone can be
    // the reason for sending nothing.
    hand.Set(button, 0);
    Frame();
    EXPECT_TRUE(ReadBridgeEvents().empty());
    hand.device.stateSize += 1;

    GetXRInputDeviceRegistry().DeviceDisconnected(&empty.device);
    GetXRInputDeviceRegistry().DeviceDisconnected(&hand.device);
    events = ReadBridgeEvents();
    ASSERT_EQ(events.size(), 2u);
    // The empty device was disconnected first, so its removal is events[0] and the hand's is
    // events[1].
    EXPECT_EQ(events[1].type, uint32_t(kNativeInputEventDeviceRemoved));
    EXPECT_EQ(events[1].deviceId, nativeId);
    EXPECT_TRUE(GetXRInputToOndra().GetDevices().empty());
}

TEST_F(XRInputToOndraTest, CommandsReachTheXRSubsystemAndUnhandledOnesAnswerMinusOne)
{
    SyntheticDevice& hand = m_Subsystem.Add("XR bridge commands", 3);
    GetXRInputDeviceRegistry().DeviceConnected(&hand.device);
    ASSERT_NE(Bridged(hand), nullptr);
    const uint16_t nativeId = Bridged(hand)->GetNativeDeviceId();
    // The subsystem answers 1 to this code and 0 to the provider command, which the bridge passes
    // on as 1 and -1.
    m_Subsystem.handledCommand = VRInputSubsystem::kCommandHapticImpulse;
    float amplitude = 0.5f;
    EXPECT_EQ(NativeInputSystem::DeviceCommand(nativeId, VRInputSubsystem::kCommandHapticImpulse, &amplitude, 4), 1);
    EXPECT_EQ(NativeInputSystem::DeviceCommand(nativeId, VRInputSubsystem::kCommandProvider, nullptr, 0), -1);
    GetXRInputDeviceRegistry().DeviceDisconnected(&hand.device);
    // The code is still one the subsystem handles, but the native id no longer belongs to a
    // device.
    EXPECT_EQ(NativeInputSystem::DeviceCommand(nativeId, VRInputSubsystem::kCommandHapticImpulse, &amplitude, 4), -1);
}
}
