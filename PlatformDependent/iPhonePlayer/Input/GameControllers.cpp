/*
 * Turns the state of the connected controllers into axes and key states of the input manager.
 * PollGameControllers drives a frame: it clears the table for any joystick, has each controller
 * report its buttons, motion and pause flag, then writes the table out, so a button is down there
 * if some controller held it. Pause presses come in between polls through a handler and wait as
 * flags for the next poll. Everything is kept in s_Controllers, which the poll, the count and the
 * name query each set up on first use.
 */
#include "PlatformDependent/iPhonePlayer/Input/GameControllers.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Platform/iOS/Foundation/Foundation.h"
#include "Platform/iOS/Games/GameController.h"
#include "PlatformDependent/iPhonePlayer/Input/MotionSensors.h"
#include "PlatformDependent/iPhonePlayer/Input/SensorBridge.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

namespace
{
enum
{
    kAggregatedButtonCount = 17,    // buttons 0-16
    // A controller at index 4 or above gets the pause handler too, but no flag is kept for it, so
    // its button 0 is reported as up.
    kPausableControllers = 4,
    // Gravity takes axes 15-17, user acceleration 18-20, rotation rate 21-23 and attitude 24-27.
    // Axis 15 is also written by button 15, so the order of reports in PollController matters.
    kGravityAxis = 15,
    kUserAccelerationAxis = 18,
    kRotationRateAxis = 21,
    kAttitudeAxis = 24,
};

const char kFrameworkPath[] = "/System/Library/Frameworks/GameController.framework";

struct AggregatedButton
{
    int32_t keyCode;    // "joystick button n"
    bool pressed;       // down on any controller this poll
};

struct ControllerState
{
    bool initialized = false;
    const GCControllerClass* controllerClass = nullptr;
    AggregatedButton buttons[kAggregatedButtonCount] = {};
    bool pausePressed[kPausableControllers] = {};
    // The gravity-only motion estimate, shared by all controllers.
    Quaternionf previousAttitude = Quaternionf::identity;
    double previousTime = 0.0;  // seconds since the reference date; 0 before the first estimate
};

ControllerState s_Controllers;

void InitGameControllerSupport()
{
    if (s_Controllers.initialized)
        return;
    // Set before the class is looked up, so a missing framework is not searched for again on each
    // call; only a reset makes it try again.
    s_Controllers.initialized = true;
    s_Controllers.controllerClass = LoadGameControllerClass(kFrameworkPath, "GCController");
    for (int32_t button = 0; button < kAggregatedButtonCount; ++button)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "joystick button %d", static_cast<int>(button));
        s_Controllers.buttons[button] = AggregatedButton { KeyCodeFromName(name), false };
    }
}

// Null before the set-up or without the controller class; callers take that as no controllers.
const std::vector<GCController*>* ConnectedControllers()
{
    return s_Controllers.controllerClass != nullptr ? &s_Controllers.controllerClass->controllers() : nullptr;
}

// A press of a controller's pause button toggles its flag; two presses between polls cancel.
void ControllerPaused(GCController* controller)
{
    const std::vector<GCController*>* controllers = ConnectedControllers();
    if (controllers == nullptr)
        return;
    // The handler is told the controller, not its index, so the flag is found by comparing
    // pointers.
    for (size_t index = 0; index < controllers->size() && index < kPausableControllers; ++index)
    {
        if ((*controllers)[index] == controller)
            s_Controllers.pausePressed[index] = !s_Controllers.pausePressed[index];
    }
}

// The button's pressed state under its keys; its analog value on the axis of the same number.
void ReportControllerButton(int32_t joystick, int32_t button, const GCControllerButtonInput& element)
{
    ReportAggregatedJoystickButton(joystick, button, element.pressed);
    SetJoystickAxis(joystick, button, element.value);
}

// Buttons 4-7 run clockwise from up: up 4, right 5, down 6, left 7.
void ReportDirectionButtons(int32_t joystick, const GCControllerDirectionPad& dpad)
{
    ReportControllerButton(joystick, 4, dpad.up);
    ReportControllerButton(joystick, 5, dpad.right);
    ReportControllerButton(joystick, 6, dpad.down);
    ReportControllerButton(joystick, 7, dpad.left);
}

// The parameters run in button order, 12 to 15, which is Y, B, A, X; callers must keep to it, as
// the four share one type.
void ReportFaceButtons(int32_t joystick, const GCControllerButtonInput& y, const GCControllerButtonInput& b,
    const GCControllerButtonInput& a, const GCControllerButtonInput& x)
{
    ReportControllerButton(joystick, 12, y);
    ReportControllerButton(joystick, 13, b);
    ReportControllerButton(joystick, 14, a);
    ReportControllerButton(joystick, 15, x);
}

// The sticks fill axes 0-3. Buttons 4-15 write their analog values to axes 4-15, so the two don't
// overlap.
void ReportExtendedGamepad(int32_t joystick, const GCExtendedGamepad& pad)
{
    SetJoystickAxis(joystick, 0, pad.leftThumbstick.xAxis);
    SetJoystickAxis(joystick, 1, -pad.leftThumbstick.yAxis);
    SetJoystickAxis(joystick, 2, pad.rightThumbstick.xAxis);
    SetJoystickAxis(joystick, 3, -pad.rightThumbstick.yAxis);
    ReportDirectionButtons(joystick, pad.dpad);
    ReportControllerButton(joystick, 8, pad.leftShoulder);
    ReportControllerButton(joystick, 9, pad.rightShoulder);
    ReportControllerButton(joystick, 10, pad.leftTrigger);
    ReportControllerButton(joystick, 11, pad.rightTrigger);
    ReportFaceButtons(joystick, pad.buttonY, pad.buttonB, pad.buttonA, pad.buttonX);
}

// This profile has no sticks, so the direction pad also feeds axes 0 and 1, where the extended
// profile puts its left stick. Buttons 10 and 11, the extended profile's triggers, are not
// reported.
void ReportGamepad(int32_t joystick, const GCGamepad& pad)
{
    SetJoystickAxis(joystick, 0, pad.dpad.xAxis);
    SetJoystickAxis(joystick, 1, -pad.dpad.yAxis);
    ReportDirectionButtons(joystick, pad.dpad);
    ReportControllerButton(joystick, 8, pad.leftShoulder);
    ReportControllerButton(joystick, 9, pad.rightShoulder);
    ReportFaceButtons(joystick, pad.buttonY, pad.buttonB, pad.buttonA, pad.buttonX);
}

void ReportAxes(int32_t joystick, int32_t firstAxis, const float* values, int32_t count)
{
    for (int32_t index = 0; index < count; ++index)
        SetJoystickAxis(joystick, firstAxis + index, values[index]);
}

void ReportMotion(int32_t joystick, const GCMotion& motion)
{
    Vector3f rate(static_cast<float>(motion.rotationRate.x), static_cast<float>(motion.rotationRate.y),
        static_cast<float>(motion.rotationRate.z));
    Quaternionf attitude(static_cast<float>(motion.attitude.x), static_cast<float>(motion.attitude.y),
        static_cast<float>(motion.attitude.z), static_cast<float>(motion.attitude.w));
    // With gravity only, the controller's own rate and attitude are replaced by estimates before
    // anything is reported.
    if (motion.attitudeSupport == kGCMotionGravityOnly)
    {
        const Vector3f gravity(static_cast<float>(motion.gravity.x), static_cast<float>(motion.gravity.y),
            static_cast<float>(motion.gravity.z));
        // The attitude is the turn between measured gravity and (0, 0, -1), so gravity already
        // along -z gives the identity.
        attitude = RotationBetweenVectors(gravity, Vector3f(0.0f, 0.0f, -1.0f));
        const double now = NSDateTimeIntervalSinceReferenceDate();
        rate = EstimateControllerRotationRate(s_Controllers.previousAttitude, s_Controllers.previousTime, attitude, now);
        // Stored only after the rate was computed from the old values; storing first would make
        // every turn zero.
        s_Controllers.previousAttitude = attitude;
        s_Controllers.previousTime = now;
    }
    const float gravity[] = { static_cast<float>(motion.gravity.x), static_cast<float>(motion.gravity.y),
        static_cast<float>(motion.gravity.z) };
    const float userAcceleration[] = { static_cast<float>(motion.userAcceleration.x),
        static_cast<float>(motion.userAcceleration.y), static_cast<float>(motion.userAcceleration.z) };
    ReportAxes(joystick, kGravityAxis, gravity, 3);
    ReportAxes(joystick, kUserAccelerationAxis, userAcceleration, 3);
    // Reads y and z as the floats that follow x, so Vector3f must keep its components adjacent and
    // in order. The attitude below relies on the same for x, y, z, w.
    ReportAxes(joystick, kRotationRateAxis, &rate.x, 3);
    ReportAxes(joystick, kAttitudeAxis, &attitude.x, 4);
}

void PollController(GCController& controller, int32_t index)
{
    const int32_t joystick = index + 1;
    if (controller.controllerPausedHandler == nullptr)
        controller.controllerPausedHandler = ControllerPaused;
    // The extended profile wins when a controller offers both, so its buttons are reported once.
    if (controller.hasExtendedGamepad)
        ReportExtendedGamepad(joystick, controller.extendedGamepad);
    else if (controller.hasGamepad)
        ReportGamepad(joystick, controller.gamepad);
    // Must come after the gamepad: gravity's x then replaces the analog value that button 15 left
    // on axis 15.
    if (controller.hasMotion)
        ReportMotion(joystick, controller.motion);
    bool paused = false;
    if (index < kPausableControllers)
    {
        paused = s_Controllers.pausePressed[index];
        // Taking the flag back here limits a press to one poll.
        s_Controllers.pausePressed[index] = false;
    }
    // Reported when not paused too, as that is what lets the key go up again on the next poll.
    ReportAggregatedJoystickButton(joystick, 0, paused);
}
}

void PollGameControllers()
{
    InitGameControllerSupport();
    for (AggregatedButton& button : s_Controllers.buttons)
        button.pressed = false;
    if (const std::vector<GCController*>* controllers = ConnectedControllers())
    {
        for (size_t index = 0; index < controllers->size(); ++index)
            PollController(*(*controllers)[index], static_cast<int32_t>(index));
    }
    // Runs without controllers as well, so a key left down by a controller that has gone is
    // released.
    for (const AggregatedButton& button : s_Controllers.buttons)
        SetJoystickButton(button.keyCode, button.pressed ? 1 : 0);
}

int32_t CountGameControllers()
{
    InitGameControllerSupport();
    const std::vector<GCController*>* controllers = ConnectedControllers();
    return controllers != nullptr ? static_cast<int32_t>(controllers->size()) : 0;
}

void GameControllerName(int32_t index, char* buffer, int32_t size)
{
    if (buffer == nullptr || size <= 0)
        return;
    InitGameControllerSupport();
    const std::vector<GCController*>* controllers = ConnectedControllers();
    // The negative test comes first, so the cast to an unsigned size sees no negative index.
    if (controllers == nullptr || index < 0 || static_cast<size_t>(index) >= controllers->size())
    {
        std::snprintf(buffer, static_cast<size_t>(size), "unknown");
        return;
    }
    const GCController& controller = *(*controllers)[index];
    // The vendor name is tested before the attachment, so a forwarded controller reads "unknown"
    // even if it is attached.
    const char* connection = controller.vendorName.find("Forwarded") != std::string::npos ? "unknown"
        : controller.attachedToDevice                                                    ? "wired"
                                                                                         : "wireless";
    std::snprintf(buffer, static_cast<size_t>(size), "[%s,%s] joystick %d by %s", controller.hasExtendedGamepad ? "extended" : "basic",
        connection, static_cast<int>(index + 1), controller.vendorName.c_str());
}

void ReportAggregatedJoystickButton(int32_t joystick, int32_t button, bool pressed)
{
    if (button < 0 || button >= kAggregatedButtonCount)
    {
        LogFormatted(kLogModeAssert, 0, __LINE__, "buttonNum < BTN_COUNT (button %d)", static_cast<int>(button));
        return;
    }
    char name[48];
    std::snprintf(name, sizeof(name), "joystick %d button %d", static_cast<int>(joystick), static_cast<int>(button));
    // Joysticks past the input manager's rows have no keys of their own.
    const int32_t keyCode = KeyCodeFromName(name);
    if (keyCode != 0)
        SetJoystickButton(keyCode, pressed ? 1 : 0);
    // Only ever sets the flag: a controller with the button up must not cancel another's press.
    // PollGameControllers does the clearing.
    if (pressed)
        s_Controllers.buttons[button].pressed = true;
}

Vector3f EstimateControllerRotationRate(const Quaternionf& previous, double previousTime, const Quaternionf& current, double now)
{
    const double elapsed = now - previousTime;
    // A previous time of 0 marks that no estimate exists yet. The negated comparison also catches
    // a clock that went backwards and a NaN.
    if (previousTime == 0.0 || !(elapsed > 0.0))
        return Vector3f(0.0f, 0.0f, 0.0f);
    const float squaredLength = Dot(previous, previous);
    // The inverse of a quaternion is its conjugate over its squared length; one of length zero has
    // no inverse and counts as the identity.
    const Quaternionf inverse = squaredLength > 0.0f ? Conjugate(previous) * (1.0f / squaredLength) : Quaternionf::identity;
    const Quaternionf d = inverse * current;
    const float angle1 = std::atan2(2.0f * (d.w * d.y + d.x * d.z), 1.0f - 2.0f * (d.x * d.x + d.y * d.y));
    // Rounding can push the argument slightly past 1, where asin would give NaN, hence the clamp.
    const float angle2 = std::asin(std::fmax(-1.0f, std::fmin(1.0f, 2.0f * (d.w * d.x - d.y * d.z))));
    // For a quarter turn about z, d is (0, 0, 0.7071, 0.7071), so this is atan2(1, 0), about
    // 1.571; over half a second that makes 3.14 per second.
    const float angle3 = std::atan2(2.0f * (d.x * d.y + d.w * d.z), 1.0f - 2.0f * (d.x * d.x + d.z * d.z));
    const float perSecond = static_cast<float>(1.0 / elapsed);
    return Vector3f(angle1 * perSecond, angle2 * perSecond, angle3 * perSecond);
}

void ResetGameControllers()
{
    s_Controllers = ControllerState {};
}
