#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace PhysicsKit
{
class BaseMesh;
class ConvexMesh;
class RigidActor;
class TriangleMesh;
}
class Collider;
struct Collision;
class GameObject;
class Mesh;
class MeshCollider;
class Rigidbody;
struct Matrix4x4f;
namespace Physics
{
class OverlapCallback;
}

// A body's pose and velocities as other systems save and restore them.
struct PhysicsBodyState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f velocity;
    Vector3f angularVelocity;
};

enum ColliderShapeKind : int32_t
{
    kColliderShapeMesh = 0,
    kColliderShapeBox = 1,
    kColliderShapeSphere = 2,
    kColliderShapeCapsule = 3,
};

// A collider's shape in world space; mesh is set for kColliderShapeMesh only.
struct ColliderShapeDescription
{
    Collider* collider = nullptr;
    int32_t kind = kColliderShapeMesh;
    Vector3f position;
    Quaternionf rotation;
    Vector3f size;
    Mesh* mesh = nullptr;
};

// What engine code outside the physics integration reaches of physics without including its
// headers. The slot (ModuleInterfaceSlots.h) holds the module's one instance while the module
// is initialised; a null slot means there is no physics and callers skip their physics work.
// Main thread only.
class IPhysics
{
public:
    virtual ~IPhysics() = default;
    virtual void OverlapBoxWithCallback(const Vector3f& centre, const Vector3f& halfExtents, const Quaternionf& rotation, uint32_t layerMask,
        int32_t triggerInteraction, Physics::OverlapCallback& callback) = 0;
    // False for null, for objects that are not colliders and for shapes it cannot describe.
    virtual bool DescribeColliderShape(Collider* collider, ColliderShapeDescription& description) = 0;
    // The colliders of the game object and its descendants.
    virtual void CollectColliders(GameObject& gameObject, bool includeInactive, bool includeDisabled, dynamic_array<Collider*>& colliders) = 0;
    virtual void SetBodyState(Rigidbody& body, const PhysicsBodyState& state) = 0;
    virtual void GetBodyState(Rigidbody& body, PhysicsBodyState& state) = 0;
    // Zero without a kit actor.
    virtual Vector3f GetBodyVelocity(Rigidbody& body) = 0;
    virtual Vector3f GetGravity() = 0;
    virtual bool IsKinematic(Rigidbody& body) = 0;
    virtual void SetCapsuleHeight(Collider& collider, float height) = 0;
    // The managed "Collision" a collision message's handler receives; null without the physics
    // module's managed classes.
    virtual ScriptingObjectPtr CreateManagedCollision(const Collision& record) = 0;
    virtual int32_t GetMaterialID(Collider& collider) = 0;
    virtual int32_t GetMeshID(MeshCollider& collider) = 0;
    // A convex or triangle kit mesh cooked from the mesh with the matrix's 3x3 part baked in when
    // transformFlags is not zero; null on failure.
    virtual PhysicsKit::BaseMesh* CookCollisionMesh(Mesh& mesh, bool convex, int32_t cookingOptions, const Matrix4x4f& matrix, uint32_t transformFlags,
        float skinWidth) = 0;
    // The cooked bytes of the mesh for storing; empty on failure.
    virtual void CookConvexMeshToBuffer(Mesh& mesh, bool convex, bool inflate, bool platformFlag, dynamic_array<uint8_t>& bytes) = 0;
    virtual void ReleaseKitActor(PhysicsKit::RigidActor* actor) = 0;
    virtual void ReleaseKitTriangleMesh(PhysicsKit::TriangleMesh* mesh) = 0;
    virtual void ReleaseKitConvexMesh(PhysicsKit::ConvexMesh* mesh) = 0;
    // A kit mesh read from cooked bytes (a buffer of length bytes of the stream's own when bytes
    // is null); null when the bytes hold no mesh of that kind.
    virtual PhysicsKit::BaseMesh* CreateMeshFromCookedBytes(bool convex, const uint8_t* bytes, uint32_t length) = 0;
    // Frees a block of the global new; null is ignored.
    virtual void FreeBlock(void* pointer) = 0;
    virtual void SyncTransforms() = 0;
    virtual bool GetAutoSyncTransforms() = 0;
    virtual void SetAutoSyncTransforms(bool autoSync) = 0;
};
