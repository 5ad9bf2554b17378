#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Platform/iOS/Sensors/CoreMotion.h"

// Game controllers. None are attached here, so tests connect scripted ones and set their
// elements; the controller class answers the connected list. Main thread only.

struct GCControllerButtonInput
{
    float value;        // 0-1
    bool pressed;
};

// A direction pad or thumbstick: its axes (-1 to 1, y up) and its four directions as buttons.
struct GCControllerDirectionPad
{
    float xAxis;
    float yAxis;
    GCControllerButtonInput up, right, down, left;
};

struct GCExtendedGamepad
{
    GCControllerDirectionPad dpad, leftThumbstick, rightThumbstick;
    GCControllerButtonInput leftShoulder, rightShoulder, leftTrigger, rightTrigger;
    GCControllerButtonInput buttonA, buttonB, buttonX, buttonY;
};

struct GCGamepad
{
    GCControllerDirectionPad dpad;
    GCControllerButtonInput leftShoulder, rightShoulder;
    GCControllerButtonInput buttonA, buttonB, buttonX, buttonY;
};

enum GCMotionAttitudeSupport
{
    kGCMotionAttitudeUnanswered = 0,    // the profile predates the question
    kGCMotionAttitudeSupported = 1,
    kGCMotionGravityOnly = 2,
};

struct GCMotion
{
    GCMotionAttitudeSupport attitudeSupport;
    CMAcceleration gravity;
    CMAcceleration userAcceleration;
    CMRotationRate rotationRate;
    CMQuaternion attitude;
};

struct GCController
{
    std::string vendorName;
    bool attachedToDevice = false;
    bool hasExtendedGamepad = false;
    GCExtendedGamepad extendedGamepad {};
    bool hasGamepad = false;
    GCGamepad gamepad {};
    bool hasMotion = false;
    GCMotion motion {};
    // Called with the profile's controller and the element that changed, for the extended and
    // the basic gamepad profile; empty until installed.
    std::function<void(GCController* controller, const void* element)> extendedValueChangedHandler;
    std::function<void(GCController* controller, const void* element)> gamepadValueChangedHandler;
    // Called with the controller when its pause button is pressed; null until installed.
    void (*controllerPausedHandler)(GCController* controller) = nullptr;
};

// The controller class as the framework bundle offers it.
struct GCControllerClass
{
    // The connected controllers, in connection order.
    const std::vector<GCController*>& (*controllers)();
};

// Loads the framework bundle at path and answers its class of that name; null when the bundle
// is missing (see SetGameControllerFrameworkPresent) or has no such class.
const GCControllerClass* LoadGameControllerClass(const char* frameworkPath, const char* className);

// Whether the system has the game controller framework; it has by default.
void SetGameControllerFrameworkPresent(bool present);
// A new controller at the end of the list, with no profile; owned by the stand-in.
GCController* ConnectScriptedController();
// The system announces a connected controller once its profiles are set up:
// "GCControllerDidConnectNotification" with the controller as object.
void AnnounceScriptedController(GCController* controller);
// Leaves the connected list and posts "GCControllerDidDisconnectNotification"; the stand-in
// keeps the object until reset.
void DisconnectScriptedController(GCController* controller);
// The user moves an element of the controller's extended (else basic) profile: a button gets
// its value (pressed above 0), a pad or stick its axes (its direction buttons follow); then the
// profile's value-changed handler hears of the element.
void SetScriptedButton(GCController* controller, GCControllerButtonInput* button, float value);
void SetScriptedDirectionPad(GCController* controller, GCControllerDirectionPad* pad, float x, float y);
// A press of the controller's pause button: its paused handler, when it has one, is called.
void PressScriptedPauseButton(GCController* controller);
// No controllers, the framework present.
void ResetScriptedControllers();
