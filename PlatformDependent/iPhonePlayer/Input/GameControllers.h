#pragma once

#include <cstdint>

struct Quaternionf;
struct Vector3f;

// Connected game controllers as joysticks 1, 2, ... of the input manager: axes and buttons under
// their own keys ("joystick 2 button 4"), every button also under the key of any joystick
// ("joystick button 4"), the pause button as button 0 for one poll, and motion on axes 15-27.
// Main thread only.

// Once a frame at the end of the touch commit. Without the controller framework the keys of any
// joystick are still written as up.
void PollGameControllers();
// 0 without the controller framework.
int32_t CountGameControllers();
// "[extended,wired] joystick 1 by Vendor" into buffer (at most size bytes, terminated), or
// "unknown" when no controller has that index.
void GameControllerName(int32_t index, char* buffer, int32_t size);
// Sets the key of that joystick's button and notes the button for the key of any joystick.
// Buttons are 0-16; others are logged and ignored.
void ReportAggregatedJoystickButton(int32_t joystick, int32_t button, bool pressed);

// Rate of turn in radians per second about x, y and z from attitude previous at previousTime to
// current at now (seconds); zero for the first estimate (previousTime 0) or when no time passed.
Vector3f EstimateControllerRotationRate(const Quaternionf& previous, double previousTime, const Quaternionf& current, double now);

// Back to an uninitialised poll with no pause pending, for tests.
void ResetGameControllers();
