#pragma once

#include <cstdint>

#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

// The engine's stores of motion input: the gyroscope state and the current touch frame's
// accelerometer samples, filled by the sensor bridge and read by the engine's input bindings.

// Already rotated into the content's orientation. Main thread only.
struct GyroState
{
    Vector3f rotationRate;          // radians per second, from the gyroscope
    Vector3f gravity;               // g
    Vector3f unbiasedRotationRate;  // radians per second, from device motion
    Vector3f userAcceleration;      // g
    Quaternionf attitude;           // starts as the identity
};

const GyroState& GetGyroState();
void StoreGyroRotationRate(float x, float y, float z);
void StoreGyroUnbiasedRotationRate(float x, float y, float z);
void StoreGyroGravity(float x, float y, float z);
void StoreGyroUserAcceleration(float x, float y, float z);
void StoreGyroAttitude(float x, float y, float z, float w);
// Back to the start-up state: zeros, the identity attitude and no sample ever taken. For tests.
void ResetMotionInput();

struct AccelerationEvent
{
    float x, y, z;      // g
    float timeDelta;    // seconds since the previous sample; 0 for the first
};

enum { kMaxAccelerationEvents = 120 };

// The samples of one touch frame: the first sample after the touch frame counter moved on drops
// the previous frame's; samples past 120 in a frame are dropped. Guarded by a recursive mutex.
void AddAccelerationEvent(float x, float y, float z, double timestamp);
// Empties the list and zeroes the last sample.
void ClearAccelerationEvents();
uint32_t AccelerationEventCount();
// False, leaving destination as it was, when index is not below AccelerationEventCount.
bool CopyAccelerationEvent(uint32_t index, AccelerationEvent* destination);
// The latest sample, (0, 0, 0) after a clear.
Vector3f LastAcceleration();

// The input manager's joystick axis and key state; nothing without an input manager.
void ForwardJoystickAxis(int32_t joystick, int32_t axis, float value);
void ForwardJoystickButton(int32_t keyCode, bool pressed);
