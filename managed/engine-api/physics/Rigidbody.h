#pragma once
#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine
{
// How a force or torque acts; other values act as kForce.
enum ForceMode : int32_t
{
    kForceModeForce = 0,
    kForceModeImpulse = 1,
    kForceModeVelocityChange = 2,
    kForceModeAcceleration = 5,
};

// A body simulated by the physics scene; all its state lives in the engine. Moves given to it go
// through the simulation's next step.
struct Rigidbody : Component
{
    void set_velocity(Vector3 velocity);
    void set_angularVelocity(Vector3 angularVelocity);
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);
    void AddForce(Vector3 force, ForceMode mode);
    void AddForce(Vector3 force);
    void AddTorque(Vector3 torque, ForceMode mode);
    void AddTorque(Vector3 torque);
};
}
