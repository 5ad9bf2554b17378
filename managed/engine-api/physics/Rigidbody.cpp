/*
 * Forwards managed rigid body calls to engine functions that are looked up by their full managed
 * signature. Each method hands the engine its own object and the address of its by-value
 * parameter, so that address is good only until the call returns. The overloads without a mode go
 * through the ones with a mode, and no state of the body is kept here.
 */
#include "managed/engine-api/physics/Rigidbody.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/physics/PhysicsModule.h"

namespace
{
using VorelEngine::ForceMode;
using VorelEngine::Quaternion;
using VorelEngine::Rigidbody;
using VorelEngine::Vector3;

// One slot per engine function, null at start. The parameter types have to match the signature
// string used with the slot: a Vector3& there is a Vector3* here, while ForceMode goes by value.
void (*s_SetVelocity)(Rigidbody*, Vector3*) = nullptr;
void (*s_SetAngularVelocity)(Rigidbody*, Vector3*) = nullptr;
void (*s_MovePosition)(Rigidbody*, Vector3*) = nullptr;
void (*s_MoveRotation)(Rigidbody*, Quaternion*) = nullptr;
void (*s_AddForce)(Rigidbody*, Vector3*, ForceMode) = nullptr;
void (*s_AddTorque)(Rigidbody*, Vector3*, ForceMode) = nullptr;
}

namespace VorelEngine
{
void Rigidbody::set_velocity(Vector3 velocity)
{
    OrvaneInternalCall(s_SetVelocity, "VorelEngine.Rigidbody::set_velocity_Injected(VorelEngine.Vector3&)")(this, &velocity);
}

void Rigidbody::set_angularVelocity(Vector3 angularVelocity)
{
    OrvaneInternalCall(s_SetAngularVelocity, "VorelEngine.Rigidbody::set_angularVelocity_Injected(VorelEngine.Vector3&)")(this, &angularVelocity);
}

void Rigidbody::MovePosition(Vector3 position)
{
    OrvaneInternalCall(s_MovePosition, "VorelEngine.Rigidbody::MovePosition_Injected(VorelEngine.Vector3&)")(this, &position);
}

void Rigidbody::MoveRotation(Quaternion rotation)
{
    OrvaneInternalCall(s_MoveRotation, "VorelEngine.Rigidbody::MoveRotation_Injected(VorelEngine.Quaternion&)")(this, &rotation);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode)
{
    OrvaneInternalCall(s_AddForce, "VorelEngine.Rigidbody::AddForce_Injected(VorelEngine.Vector3&,VorelEngine.ForceMode)")(this, &force, mode);
}

// Takes the same path as the two-argument overload, with the mode fixed at 0.
void Rigidbody::AddForce(Vector3 force) { AddForce(force, kForceModeForce); }

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode)
{
    OrvaneInternalCall(s_AddTorque, "VorelEngine.Rigidbody::AddTorque_Injected(VorelEngine.Vector3&,VorelEngine.ForceMode)")(this, &torque, mode);
}

void Rigidbody::AddTorque(Vector3 torque) { AddTorque(torque, kForceModeForce); }
}

// Only the two moves are registered by name here.
ORVANE_CLASS(VorelEngine::Rigidbody, "VorelEngine", "Rigidbody", kPhysicsModule, VorelEngine::Component)
{
    ORVANE_METHOD("MovePosition", &VorelEngine::Rigidbody::MovePosition, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("MoveRotation", &VorelEngine::Rigidbody::MoveRotation, kOrvaneInstance, kOrvaneNotVirtual);
}
