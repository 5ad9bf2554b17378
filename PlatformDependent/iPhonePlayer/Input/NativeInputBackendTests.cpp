/*
 * Drives the input backend with scripted touches, controllers and motion samples, then reads back
 * the queued events and checks their raw bytes. The fixture registers the backend on a 750 by 1334
 * screen and discards what start-up queued, so a test sees just the events it causes. Reading
 * empties the queue, which is why tests call Read between steps to drop events they don't check.
 * The input system and the scripted devices outlive a single test, so they are reset both before
 * and after it.
 */
#include "PlatformDependent/iPhonePlayer/Input/NativeInputBackend.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/iOS/Games/GameController.h"
#include "Platform/iOS/Sensors/CoreMotion.h"
#include "PlatformDependent/iPhonePlayer/Input/TouchInput.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managers/ScopedScreenManager.h"
#include "Runtime/Testing/Player/PlatformTouchFixture.h"

namespace
{
typedef std::vector<std::vector<uint8_t>> Events;

// Events differ in length, so the header's sizeInBytes decides how much is copied. Copying lets
// the tests inspect an event after the queue has moved on.
void CollectEvent(void* userData, const NativeInputEventHeader& event)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&event);
    static_cast<Events*>(userData)->emplace_back(bytes, bytes + event.sizeInBytes);
}

// Copies the bytes into a real Event instead of casting the vector's storage. The size check
// doesn't stop the test, so the copy is capped at the shorter length; after a mismatch the tail of
// the result may be uninitialised.
template<class Event>
Event As(const std::vector<uint8_t>& bytes)
{
    Event event;
    EXPECT_EQ(bytes.size(), sizeof(Event));
    std::memcpy(&event, bytes.data(), std::min(bytes.size(), sizeof(Event)));
    return event;
}

// The format code follows the 20-byte header, in bytes 20 to 23, hence the minimum of 24. A
// shorter event gives 0, which matches none of the state formats.
uint32_t FormatOf(const std::vector<uint8_t>& bytes)
{
    uint32_t format = 0;
    if (bytes.size() >= 24)
        std::memcpy(&format, bytes.data() + 20, sizeof(format));
    return format;
}

class NativeInputBackendTest : public ::testing::Test
{
protected:
    // The resets must precede registration, or the backend would start with controllers and sensor
    // state left by an earlier test. The last Read throws away whatever registration queued.
    void SetUp() override
    {
        NativeInputSystem::CleanupState();
        ResetScriptedControllers();
        ResetScriptedMotion();
        m_Backend.RegisterTouchscreenDevice();
        Read();
    }
    // The backend lets go of its devices and observers while the input system and scripted objects
    // still stand; only then are those reset.
    void TearDown() override
    {
        m_Backend.UnregisterNativeDevices();
        NativeInputSystem::CleanupState();
        ResetScriptedControllers();
        ResetScriptedMotion();
    }

    Events Read()
    {
        Events events;
        NativeInputSystem::ReadQueuedEvents(CollectEvent, &events);
        return events;
    }

    // Sends one touch at time 2.5 in a view of 375 by 667 points. Against the 750 by 1334 screen
    // that is a scale of 2 on both axes.
    void Touch(uint64_t identity, int32_t phase, float x, float y)
    {
        const PlatformTouch touch = MakePlatformTouch(identity, phase, x, y, 2.5);
        m_Backend.HandleNativeTouches(&touch, 1, TouchViewBounds { 375.0f, 667.0f });
    }

    // Members are built in this order and destroyed in reverse, so the screen exists for the
    // backend's whole life.
    ScopedScreenManager m_Screen { 750, 1334 };
    NativeInputBackend m_Backend;
};
}

TEST_F(NativeInputBackendTest, DescriptionsAreCompactJsonWithAllSixStrings)
{
    InputDeviceDescription touchscreen;
    touchscreen.interfaceName = "iOS";
    touchscreen.type = "Touchscreen";
    // Unset strings still appear, as empty values. There is no "capabilities" key because
    // controllerType keeps its default of -1.
    EXPECT_EQ(std::string(InputDeviceDescriptionToJson(touchscreen).c_str()),
        "{\"interface\":\"iOS\",\"type\":\"Touchscreen\",\"product\":\"\",\"manufacturer\":\"\",\"serial\":\"\",\"version\":\"\"}");
    InputDeviceDescription pad = touchscreen;
    pad.type = "iOSGameController";
    pad.product = "Unknown";
    pad.controllerType = 1;
    // The capabilities value is itself a string of JSON text, so its inner quotes carry a
    // backslash in the output; the C++ literal escapes both once more.
    EXPECT_EQ(std::string(InputDeviceDescriptionToJson(pad).c_str()),
        "{\"interface\":\"iOS\",\"type\":\"iOSGameController\",\"product\":\"Unknown\",\"manufacturer\":\"\",\"serial\":\"\",\"version\":\"\","
        "\"capabilities\":\"{\\\"controllerType\\\":1}\"}");
}

TEST_F(NativeInputBackendTest, ATouchBecomesThreeEventsUnderOneId)
{
    Touch(11, kTouchPhaseBegan, 0.0f, 0.0f);
    Touch(11, kTouchPhaseMoved, 187.5f, 667.0f);
    Touch(11, kTouchPhaseEnded, 375.0f, 333.5f);
    const Events events = Read();
    ASSERT_EQ(events.size(), 3u);
    // Points are doubled and y is flipped to a bottom-left origin. For the second touch, x is
    // 187.5 * 2 = 375 and y is 1334 - 667 * 2 = 0; for the third, y is 1334 - 333.5 * 2 = 667.
    const float expected[3][2] = { { 0.0f, 1334.0f }, { 375.0f, 0.0f }, { 750.0f, 667.0f } };
    for (size_t index = 0; index < events.size(); ++index)
    {
        const TouchStateEvent event = As<TouchStateEvent>(events[index]);
        EXPECT_EQ(event.header.type, kNativeInputEventState);
        EXPECT_EQ(event.header.deviceId, m_Backend.TouchscreenDeviceId());
        // Read by value: the packed header's time may sit at any address.
        EXPECT_EQ(double(event.header.time), 2.5);
        EXPECT_EQ(event.format, kStateFormatTouch);
        // The id counter starts at 0, so the first touch gets 1 and keeps it until it ends.
        EXPECT_EQ(event.touchId, 1);
        EXPECT_EQ(event.phase, index + 1);
        EXPECT_FLOAT_EQ(event.x, expected[index][0]);
        EXPECT_FLOAT_EQ(event.y, expected[index][1]);
        EXPECT_FLOAT_EQ(event.pressure, 1.0f);
    }
}

TEST_F(NativeInputBackendTest, BadTouchSequencesAreLoggedAndSkipped)
{
    LogRecorder log;
    Touch(21, kTouchPhaseMoved, 1.0f, 1.0f);       // began before the backend: a new id, phase 1
    Touch(21, kTouchPhaseBegan, 1.0f, 1.0f);       // already has an id
    Touch(22, kTouchPhaseEnded, 1.0f, 1.0f);       // never had one
    Touch(23, 5, 1.0f, 1.0f);
    Touch(21, kTouchPhaseCancelled, 1.0f, 1.0f);
    const Events events = Read();
    // Five calls leave two events: the first move, sent as a begin, and the cancel. The other
    // three each log one message and queue nothing.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(As<TouchStateEvent>(events[0]).phase, 1);
    EXPECT_EQ(As<TouchStateEvent>(events[0]).touchId, 1);
    EXPECT_EQ(As<TouchStateEvent>(events[1]).phase, 4);
    // Still 1, so the refused second begin neither replaced the touch's id nor dropped it.
    EXPECT_EQ(As<TouchStateEvent>(events[1]).touchId, 1);
    EXPECT_EQ(log.WithPrefix("Touch was already allocated").size(), 1u);
    EXPECT_EQ(log.WithPrefix("Touch was already deallocated").size(), 1u);
    EXPECT_EQ(log.WithPrefix("Unknown touch event: 5").size(), 1u);
}

TEST_F(NativeInputBackendTest, TouchIdsWrapPastZero)
{
    EXPECT_EQ(NativeInputBackend::NextTouchId(0), 1);
    EXPECT_EQ(NativeInputBackend::NextTouchId(41), 42);
    // The largest id is followed by the smallest, and ids then climb through the negatives. A
    // plain signed increment would be undefined behaviour here.
    EXPECT_EQ(NativeInputBackend::NextTouchId(INT_MAX), INT_MIN);
    // -1 + 1 would be 0, which is not a valid id, so the step goes on to 1.
    EXPECT_EQ(NativeInputBackend::NextTouchId(-1), 1);
}

TEST_F(NativeInputBackendTest, ControllerButtonsAndSticksFillTheGamepadState)
{
    GCController* controller = ConnectScriptedController();
    // The profile is chosen before the announcement, so it is already in place when the backend
    // creates the device and maps its elements.
    controller->hasExtendedGamepad = true;
    AnnounceScriptedController(controller);
    ASSERT_EQ(m_Backend.Controllers().size(), 1u);
    const uint16_t deviceId = m_Backend.Controllers()[0]->first;
    Read();

    GCExtendedGamepad& pad = controller->extendedGamepad;
    SetScriptedButton(controller, &pad.buttonA, 0.75f);
    SetScriptedButton(controller, &pad.buttonA, 0.0f);
    SetScriptedDirectionPad(controller, &pad.rightThumbstick, 0.5f, -0.25f);
    SetScriptedDirectionPad(controller, &pad.dpad, 0.0f, 1.0f);
    const Events events = Read();
    // Each scripted change queues one event holding the whole gamepad state, not just the changed
    // element.
    ASSERT_EQ(events.size(), 4u);
    const GamepadStateEvent pressed = As<GamepadStateEvent>(events[0]);
    EXPECT_EQ(pressed.header.deviceId, deviceId);
    EXPECT_EQ(double(pressed.header.time), 0.0);
    EXPECT_EQ(pressed.format, kStateFormatGamepad);
    // Button A has index 12, so its bit is 1 << 12 = 4096. The partial press of 0.75 counts as
    // down, and the analogue value is kept beside the bit.
    EXPECT_EQ(pressed.buttons, 1u << 12);
    EXPECT_FLOAT_EQ(pressed.buttonValues[12], 0.75f);
    EXPECT_EQ(As<GamepadStateEvent>(events[1]).buttons, 0u);
    const GamepadStateEvent stick = As<GamepadStateEvent>(events[2]);
    // The right stick writes axes 2 and 3, leaving the left stick's pair at zero. Its y keeps its
    // sign, unlike a touch's y.
    EXPECT_EQ(stick.axes[0], 0.0f);
    EXPECT_EQ(stick.axes[1], 0.0f);
    EXPECT_FLOAT_EQ(stick.axes[2], 0.5f);
    EXPECT_FLOAT_EQ(stick.axes[3], -0.25f);
    // Exact equality also shows that A's release has persisted and that the stick sets no button
    // bit.
    EXPECT_EQ(As<GamepadStateEvent>(events[3]).buttons, 1u << kGamepadDpadUp);

    // An element the profile does not map changes nothing.
    GCControllerButtonInput stray {};
    SetScriptedButton(controller, &stray, 1.0f);
    EXPECT_TRUE(Read().empty());
}

TEST_F(NativeInputBackendTest, DisconnectedControllersLoseTheirDeviceAndComeBackUnderANewId)
{
    GCController* controller = ConnectScriptedController();
    controller->hasGamepad = true;
    controller->vendorName = "Pad";
    AnnounceScriptedController(controller);
    ASSERT_EQ(m_Backend.Controllers().size(), 1u);
    const uint16_t first = m_Backend.Controllers()[0]->first;
    Read();

    DisconnectScriptedController(controller);
    EXPECT_TRUE(m_Backend.Controllers().empty());
    const Events removed = Read();
    ASSERT_EQ(removed.size(), 1u);
    // Only the header is copied, since a removal is told by its type and device id alone.
    NativeInputEventHeader header;
    std::memcpy(&header, removed[0].data(), sizeof(header));
    EXPECT_EQ(header.type, kNativeInputEventDeviceRemoved);
    EXPECT_EQ(header.deviceId, first);

    GCController* again = ConnectScriptedController();
    again->hasGamepad = true;
    AnnounceScriptedController(again);
    ASSERT_EQ(m_Backend.Controllers().size(), 1u);
    // A reconnected controller is a new device: its id is higher than the old one, not a reuse of
    // it.
    EXPECT_GT(m_Backend.Controllers()[0]->first, first);
    // The old object's handler went with its entry.
    EXPECT_FALSE(static_cast<bool>(controller->gamepadValueChangedHandler));
}

TEST_F(NativeInputBackendTest, SensorCommandsCheckTheirPayloadSizes)
{
    iphone::NewInput::AccelerometerDevice* accelerometer = m_Backend.Accelerometer();
    ASSERT_NE(accelerometer, nullptr);
    const uint16_t id = accelerometer->DeviceId();
    EXPECT_EQ(accelerometer->WantsPolling(), 0);

    float frequency = 60.0f;
    EXPECT_EQ(NativeInputSystem::DeviceCommand(id, kSensorCommandSamplingFrequency, &frequency, 4), 1);
    // The command carries a rate in Hz, while the motion manager takes seconds between samples, so
    // 60 becomes 1/60.
    EXPECT_DOUBLE_EQ(m_Backend.MotionManager()->GetAccelerometerUpdateInterval(), 1.0 / 60.0);
    double wide = 30.0;
    // The payload must be exactly a 4-byte float; an 8-byte double is refused with -1.
    EXPECT_EQ(NativeInputSystem::DeviceCommand(id, kSensorCommandSamplingFrequency, &wide, 8), -1);
    frequency = 0.0f;
    // A rate of zero has no finite interval, so it is refused although its size is right.
    EXPECT_EQ(NativeInputSystem::DeviceCommand(id, kSensorCommandSamplingFrequency, &frequency, 4), -1);

    // Starts at neither 0 nor 1, so reading 0 afterwards proves that the query wrote its answer.
    uint8_t enabled = 7;
    EXPECT_EQ(NativeInputSystem::DeviceCommand(id, kSensorCommandQueryEnabled, &enabled, 1), 1);
    EXPECT_EQ(enabled, 0);
    EXPECT_EQ(NativeInputSystem::DeviceCommand(id, kSensorCommandEnable, nullptr, 0), 1);
    EXPECT_EQ(NativeInputSystem::DeviceCommand(id, kSensorCommandQueryEnabled, &enabled, 1), 1);
    EXPECT_EQ(enabled, 1);
    // The answer is one byte, and a larger buffer is refused rather than partly filled.
    EXPECT_EQ(NativeInputSystem::DeviceCommand(id, kSensorCommandQueryEnabled, &enabled, 4), -1);
    EXPECT_EQ(NativeInputSystem::DeviceCommand(id, 0x41424344, nullptr, 0), -1);
    EXPECT_EQ(NativeInputSystem::DeviceCommand(id, kSensorCommandDisable, nullptr, 0), 1);
    EXPECT_FALSE(m_Backend.MotionManager()->IsAccelerometerActive());
}

TEST_F(NativeInputBackendTest, EnabledSensorsSendTheirSamplesInOrder)
{
    ScriptAccelerometerData(CMAccelerometerData { { 0.1, 0.2, 0.3 }, 1.0 });
    EXPECT_TRUE(Read().empty());   // nothing before ENBL

    NativeInputSystem::DeviceCommand(m_Backend.Accelerometer()->DeviceId(), kSensorCommandEnable, nullptr, 0);
    NativeInputSystem::DeviceCommand(m_Backend.Gyroscope()->DeviceId(), kSensorCommandEnable, nullptr, 0);
    // Enabling gravity alone starts the shared device motion, so attitude and linear acceleration
    // events arrive too.
    NativeInputSystem::DeviceCommand(m_Backend.Motion()->GravityId(), kSensorCommandEnable, nullptr, 0);
    ScriptAccelerometerData(CMAccelerometerData { { 0.1, 0.2, 0.3 }, 1.0 });
    ScriptGyroData(CMGyroData { { 1.0, 2.0, 3.0 }, 2.0 });
    CMDeviceMotion motion {};
    motion.attitude = { 0.0, 0.0, 0.0, 1.0 };
    motion.gravity = { 0.0, -1.0, 0.0 };
    motion.userAcceleration = { 0.5, 0.0, 0.0 };
    motion.timestamp = 3.0;
    ScriptDeviceMotion(motion);

    const Events events = Read();
    ASSERT_EQ(events.size(), 5u);
    // One accelerometer and one gyroscope event come first, then three from the single motion
    // sample, in the order linear acceleration, attitude, gravity. Those three share its timestamp
    // of 3.0.
    const uint32_t formats[] = { kStateFormatAccelerometer, kStateFormatGyroscope, kStateFormatLinearAcceleration, kStateFormatAttitude, kStateFormatGravity };
    const double times[] = { 1.0, 2.0, 3.0, 3.0, 3.0 };
    for (size_t index = 0; index < events.size(); ++index)
    {
        EXPECT_EQ(FormatOf(events[index]), formats[index]) << index;
        NativeInputEventHeader header;
        std::memcpy(&header, events[index].data(), sizeof(header));
        EXPECT_EQ(double(header.time), times[index]) << index;
    }
    // Sample values are narrowed from double to float, without a change of scale or sign:
    // gravity's -1 stays -1.
    EXPECT_FLOAT_EQ(As<Vector3StateEvent>(events[0]).values[2], 0.3f);
    EXPECT_FLOAT_EQ(As<Vector3StateEvent>(events[1]).values[1], 2.0f);
    EXPECT_FLOAT_EQ(As<Vector3StateEvent>(events[2]).values[0], 0.5f);
    EXPECT_FLOAT_EQ(As<QuaternionStateEvent>(events[3]).values[3], 1.0f);
    EXPECT_FLOAT_EQ(As<Vector3StateEvent>(events[4]).values[1], -1.0f);
}
