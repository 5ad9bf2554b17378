/*
 * Lets scripts drive a native Rigidbody. Each entry point receives the managed object and a
 * pointer to its vector or quaternion, gets the body from SyncedBody and passes the value on to
 * the Rigidbody method that does the work. RegisterRigidbodyBindings enters them in the internal
 * call table under their managed names, and must run before a script call can resolve to them.
 */
#include "Runtime/Dynamics/RigidbodyBindings.h"

#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"

namespace
{
// A null or destroyed `this` raises before the body is touched; otherwise pending transform
// changes reach the kit before the body changes.
Rigidbody& SyncedBody(ScriptingObjectPtr self)
{
    Rigidbody* body = GetNativeSelfOrThrow<Rigidbody>(self);
    SyncPhysicsTransforms();
    return *body;
}

void Rigidbody_set_velocity(ScriptingObjectPtr self, const Vector3f* value)
{
    SyncedBody(self).SetVelocity(*value);
}

void Rigidbody_set_angularVelocity(ScriptingObjectPtr self, const Vector3f* value)
{
    SyncedBody(self).SetAngularVelocity(*value);
}

void Rigidbody_MovePosition(ScriptingObjectPtr self, const Vector3f* position)
{
    SyncedBody(self).MovePosition(*position);
}

void Rigidbody_MoveRotation(ScriptingObjectPtr self, const Quaternionf* rotation)
{
    SyncedBody(self).MoveRotation(*rotation);
}

// The mode arrives as a plain integer and is not checked here; Rigidbody treats values outside
// ForceMode as kForce.
void Rigidbody_AddForce(ScriptingObjectPtr self, const Vector3f* force, int32_t mode)
{
    SyncedBody(self).AddForce(*force, mode);
}

void Rigidbody_AddTorque(ScriptingObjectPtr self, const Vector3f* torque, int32_t mode)
{
    SyncedBody(self).AddTorque(*torque, mode);
}
}

void RegisterRigidbodyBindings()
{
    // The cast to a plain pointer drops the signature, so nothing compares the parameters with the
    // managed declaration. A change to a name or a parameter list has to be made on both sides.
    RegisterInternalCall("VorelEngine.Rigidbody::set_velocity_Injected", reinterpret_cast<const void*>(&Rigidbody_set_velocity));
    RegisterInternalCall("VorelEngine.Rigidbody::set_angularVelocity_Injected", reinterpret_cast<const void*>(&Rigidbody_set_angularVelocity));
    RegisterInternalCall("VorelEngine.Rigidbody::MovePosition_Injected", reinterpret_cast<const void*>(&Rigidbody_MovePosition));
    RegisterInternalCall("VorelEngine.Rigidbody::MoveRotation_Injected", reinterpret_cast<const void*>(&Rigidbody_MoveRotation));
    RegisterInternalCall("VorelEngine.Rigidbody::AddForce_Injected", reinterpret_cast<const void*>(&Rigidbody_AddForce));
    RegisterInternalCall("VorelEngine.Rigidbody::AddTorque_Injected", reinterpret_cast<const void*>(&Rigidbody_AddTorque));
}
