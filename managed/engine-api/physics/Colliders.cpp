/*
 * Hands a box collider's new centre and size to the engine and registers the collider classes with
 * the managed runtime. Both setters go through an internal call named by its full managed
 * signature, while the registrations give each class its parent, so the four shapes derive from
 * Collider and Collider from Component.
 */
#include "managed/engine-api/physics/Colliders.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/physics/PhysicsModule.h"

namespace
{
using VorelEngine::BoxCollider;
using VorelEngine::Vector3;

// The parameter list has to agree with the signature text passed in set_center.
void (*s_SetCenter)(BoxCollider*, Vector3*) = nullptr;
void (*s_SetSize)(BoxCollider*, Vector3*) = nullptr;
}

namespace VorelEngine
{
// The engine gets the address of this call's own copy of the vector, valid only until the setter
// returns.
void BoxCollider::set_center(Vector3 center)
{
    OrvaneInternalCall(s_SetCenter, "VorelEngine.BoxCollider::set_center_Injected(VorelEngine.Vector3&)")(this, &center);
}

void BoxCollider::set_size(Vector3 size)
{
    OrvaneInternalCall(s_SetSize, "VorelEngine.BoxCollider::set_size_Injected(VorelEngine.Vector3&)")(this, &size);
}
}

ORVANE_CLASS(VorelEngine::Collider, "VorelEngine", "Collider", kPhysicsModule, VorelEngine::Component)
{
}

ORVANE_CLASS(VorelEngine::BoxCollider, "VorelEngine", "BoxCollider", kPhysicsModule, VorelEngine::Collider)
{
}

ORVANE_CLASS(VorelEngine::CapsuleCollider, "VorelEngine", "CapsuleCollider", kPhysicsModule, VorelEngine::Collider) {}

ORVANE_CLASS(VorelEngine::MeshCollider, "VorelEngine", "MeshCollider", kPhysicsModule, VorelEngine::Collider) {}

ORVANE_CLASS(VorelEngine::SphereCollider, "VorelEngine", "SphereCollider", kPhysicsModule, VorelEngine::Collider) {}

ORVANE_CLASS(VorelEngine::ControllerColliderHit, "VorelEngine", "ControllerColliderHit", kPhysicsModule, System::Object) {}
