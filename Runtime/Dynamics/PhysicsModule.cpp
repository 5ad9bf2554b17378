/*
 * Connects the engine's physics slot to the colliders, bodies, cooking code and manager behind it.
 * RegisterModule_Physics hands the module registry a create and a destroy callback; the create
 * callback allocates one PhysicsModule and publishes it through SetIPhysics, and callers then
 * reach it by GetIPhysics. Calls that need the scene look the manager up afresh and fall back to
 * zero, false or doing nothing when there is none. Calls on a body go through its kit actor, which
 * may be missing too.
 */
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"

#include <algorithm>
#include <cmath>

#include "Platform/PhysicsKit/PhysicsKitCooking.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"
#include "Runtime/Dynamics/Colliders/BoxCollider.h"
#include "Runtime/Dynamics/Colliders/Collider.h"
#include "Runtime/Dynamics/Colliders/CollisionMeshCooking.h"
#include "Runtime/Dynamics/Colliders/MeshCollider.h"
#include "Runtime/Dynamics/Colliders/SphereCollider.h"
#include "Runtime/Dynamics/IPhysics.h"
#include "Runtime/Dynamics/Joints/HingeJoint.h"
#include "Runtime/Dynamics/Joints/Joint.h"
#include "Runtime/Dynamics/MessageParameters.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Queries/PhysicsQuery.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Transform/Transform.h"

namespace
{
Vector3f FromKit(const PhysicsKit::Vec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

PhysicsKit::Vec3 ToKit(const Vector3f& v)
{
    return { v.x, v.y, v.z };
}

// The physics module's face to the rest of the engine; each operation forwards to the physics
// code that does the work.
class PhysicsModule : public IPhysics
{
public:
    void OverlapBoxWithCallback(const Vector3f& centre, const Vector3f& halfExtents, const Quaternionf& rotation, uint32_t layerMask,
        int32_t triggerInteraction, Physics::OverlapCallback& callback) override
    {
        Physics::OverlapBoxWithCallback(centre, halfExtents, rotation, layerMask, triggerInteraction, callback);
    }

    // Fills the description from the collider's class, with position and size in world space. On a
    // false return some fields may already have been written, so the description must not be read
    // then.
    bool DescribeColliderShape(Collider* collider, ColliderShapeDescription& description) override
    {
        if (collider == nullptr || collider->GetGameObjectPtr() == nullptr)
            return false;
        // The Transform is dereferenced without a check; this relies on the rows in kDependencies
        // that tie collider classes to Transform.
        const Transform& transform = *collider->GetGameObject().QueryTransform();
        description.collider = collider;
        description.rotation = transform.GetRotation();
        // Cleared up front so that a description reused after a mesh collider does not keep the
        // old mesh when a box or sphere is described.
        description.mesh = nullptr;
        if (collider->IsDerivedFrom(&MeshCollider::s_TypeRecord))
        {
            Mesh* mesh = static_cast<MeshCollider*>(collider)->GetSharedMesh();
            if (mesh == nullptr)
                return false;
            const Matrix4x4f world = transform.GetLocalToWorldMatrix();
            description.kind = kColliderShapeMesh;
            description.position = transform.GetPosition();
            description.size = Vector3f(world.Get(0, 0), world.Get(1, 1), world.Get(2, 2));
            description.mesh = mesh;
            return true;
        }
        if (collider->IsDerivedFrom(&BoxCollider::s_TypeRecord))
        {
            BoxCollider& box = *static_cast<BoxCollider*>(collider);
            description.kind = kColliderShapeBox;
            description.position = box.GetWorldCenter();
            // Extents are half sizes. A box of size (1, 2, 3) under scale (2, 1, 1) has extents
            // (1, 1, 1.5) and is described as (2, 2, 3).
            description.size = box.GetWorldExtents() * 2.0f;
            return true;
        }
        if (collider->IsDerivedFrom(&SphereCollider::s_TypeRecord))
        {
            SphereCollider& sphere = *static_cast<SphereCollider*>(collider);
            const Vector3f scale = transform.GetWorldScaleLossy();
            // A sphere stays round under uneven scale by taking the largest axis. Absolute values
            // keep mirrored scales and negative radii from giving a negative size: radius -0.5
            // under scale (1, 3, 2) gives 2 * 0.5 * 3 = 3.
            const float largest = std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z)));
            const float diameter = 2.0f * std::fabs(sphere.GetRadius()) * largest;
            description.kind = kColliderShapeSphere;
            description.position = sphere.GetWorldCenter();
            description.size = Vector3f(diameter, diameter, diameter);
            return true;
        }
        // No capsule collider class is registered.
        return false;
    }

    // Replaces whatever the list held. The two flags are separate: inactive objects are filtered
    // during the hierarchy search, disabled colliders afterwards in the loop below.
    void CollectColliders(GameObject& gameObject, bool includeInactive, bool includeDisabled, dynamic_array<Collider*>& colliders) override
    {
        dynamic_array<Component*> found(kMemTempAlloc);
        GetComponentsInChildren(gameObject, includeInactive, &Collider::s_TypeRecord, found);
        colliders.resize_uninitialized(0);
        for (Component* component : found)
            colliders.push_back(static_cast<Collider*>(component));
        if (includeDisabled)
            return;
        for (size_t i = 0; i < colliders.size();)
        {
            if (colliders[i]->GetEnabled())
                ++i;
            else
            {
                // The last collider fills the gap, so the order is not kept, and i stays put
                // because the one moved in has not been tested yet. With A disabled, [A, B, C]
                // becomes [C, B].
                colliders[i] = colliders.back();
                colliders.pop_back();
            }
        }
    }

    // The pose goes through the body operations with the teleport argument set to true, as
    // SyncTransforms does for ordinary Transform moves. Without a kit actor the velocities are
    // dropped.
    void SetBodyState(Rigidbody& body, const PhysicsBodyState& state) override
    {
        const PhysicsBodyOperations& operations = GetPhysicsBodyOperations();
        operations.setPositionFromTransform(body.GetBodyNode(), state.position, true);
        operations.setRotationFromTransform(body.GetBodyNode(), state.rotation, true);
        if (PhysicsKit::RigidDynamic* actor = GetKitActorOfBody(&body))
        {
            actor->setLinearVelocity(ToKit(state.velocity));
            actor->setAngularVelocity(ToKit(state.angularVelocity));
        }
    }

    void GetBodyState(Rigidbody& body, PhysicsBodyState& state) override
    {
        // Resetting first means a body without an actor yields a default state instead of the
        // caller's old values.
        state = PhysicsBodyState();
        PhysicsKit::RigidDynamic* actor = GetKitActorOfBody(&body);
        if (actor == nullptr)
            return;
        // Transform changes still waiting would make the actor's pose stale, so they are pushed
        // before it is read. With auto-sync off the pose can lag behind the Transform.
        if (PhysicsManager* manager = GetPhysicsManager())
            manager->SyncTransformsIfAutoSync();
        const PhysicsKit::Pose pose = actor->getGlobalPose();
        state.position = FromKit(pose.p);
        state.rotation = Quaternionf(pose.q.x, pose.q.y, pose.q.z, pose.q.w);
        state.velocity = FromKit(actor->getLinearVelocity());
        state.angularVelocity = FromKit(actor->getAngularVelocity());
    }

    Vector3f GetBodyVelocity(Rigidbody& body) override
    {
        PhysicsKit::RigidDynamic* actor = GetKitActorOfBody(&body);
        return actor != nullptr ? FromKit(actor->getLinearVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
    }

    Vector3f GetGravity() override
    {
        const PhysicsManager* manager = GetPhysicsManager();
        return manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, 0.0f, 0.0f);
    }

    bool IsKinematic(Rigidbody& body) override { return body.IsKinematic(); }

    // No capsule collider class is registered, so no collider takes a capsule height.
    void SetCapsuleHeight(Collider&, float) override {}

    // The leading :: matters here and in the cooking calls below: without it the name would find
    // this member and call itself without end.
    ScriptingObjectPtr CreateManagedCollision(const Collision& record) override { return ::CreateManagedCollision(record); }

    // The ID is read from the reference itself, so a collider with no material gives 0 and no
    // material object is touched.
    int32_t GetMaterialID(Collider& collider) override { return collider.GetMaterial().GetInstanceID(); }

    int32_t GetMeshID(MeshCollider& collider) override { return collider.GetSharedMesh().GetInstanceID(); }

    PhysicsKit::BaseMesh* CookCollisionMesh(Mesh& mesh, bool convex, int32_t cookingOptions, const Matrix4x4f& matrix, uint32_t transformFlags,
        float skinWidth) override
    {
        return ::CookCollisionMesh(mesh, convex, cookingOptions, matrix, transformFlags, skinWidth);
    }

    void CookConvexMeshToBuffer(Mesh& mesh, bool convex, bool inflate, bool platformFlag, dynamic_array<uint8_t>& bytes) override
    {
        ::CookConvexMeshToBuffer(mesh, convex, inflate, platformFlag, bytes);
    }

    void ReleaseKitActor(PhysicsKit::RigidActor* actor) override
    {
        if (actor != nullptr)
            actor->release();
    }

    void ReleaseKitTriangleMesh(PhysicsKit::TriangleMesh* mesh) override
    {
        if (mesh != nullptr)
            mesh->release();
    }

    void ReleaseKitConvexMesh(PhysicsKit::ConvexMesh* mesh) override
    {
        if (mesh != nullptr)
            mesh->release();
    }

    PhysicsKit::BaseMesh* CreateMeshFromCookedBytes(bool convex, const uint8_t* bytes, uint32_t length) override
    {
        return ::CreateMeshFromCookedBytes(convex, bytes, length);
    }

    // The block must come from the global operator new. Through a void pointer no destructor runs,
    // so the contents have to be finished with beforehand.
    void FreeBlock(void* pointer) override
    {
        if (pointer != nullptr)
            ::operator delete(pointer);
    }

    // Unlike PhysicsManager::SyncTransforms, this does nothing while auto-sync is off; the changes
    // stay pending until a later sync.
    void SyncTransforms() override
    {
        if (PhysicsManager* manager = GetPhysicsManager())
            manager->SyncTransformsIfAutoSync();
    }

    bool GetAutoSyncTransforms() override
    {
        const PhysicsManager* manager = GetPhysicsManager();
        return manager != nullptr && manager->GetAutoSyncTransforms();
    }

    void SetAutoSyncTransforms(bool autoSync) override
    {
        if (PhysicsManager* manager = GetPhysicsManager())
            manager->SetAutoSyncTransforms(autoSync);
    }
};

// Owned here: set by MakePhysicsModule, deleted and nulled by DestroyPhysicsModule. The interface
// slot holds the same pointer without owning it.
PhysicsModule* s_PhysicsModule = nullptr;

void MakePhysicsModule()
{
    s_PhysicsModule = NewObjectWithLabel<PhysicsModule>(kMemPhysics);
    SetIPhysics(s_PhysicsModule);
}

void DestroyPhysicsModule()
{
    // The slot is emptied before the delete so that GetIPhysics cannot hand out a dead module. If
    // another implementation has been put in the slot since, it is left there.
    if (GetIPhysics() == s_PhysicsModule)
        SetIPhysics(nullptr);
    DeleteObjectWithLabel(s_PhysicsModule, kMemPhysics);
    s_PhysicsModule = nullptr;
}

// The classes between them that the module does not have are left out.
const ComponentDependency kDependencies[] = {
    { &Rigidbody::s_TypeRecord, &Transform::s_TypeRecord },
    { &Collider::s_TypeRecord, &Transform::s_TypeRecord },
    { &MeshCollider::s_TypeRecord, &Transform::s_TypeRecord },
    { &BoxCollider::s_TypeRecord, &Transform::s_TypeRecord },
    { &SphereCollider::s_TypeRecord, &Transform::s_TypeRecord },
    { &Joint::s_TypeRecord, &Rigidbody::s_TypeRecord },
    { &HingeJoint::s_TypeRecord, &Rigidbody::s_TypeRecord },
};

// The row count is computed from the array, so a new dependency needs only its row. The spec
// points at the array, which therefore has to have static lifetime.
const ModuleSpec kPhysicsModuleSpec = { "Physics", kDependencies, sizeof(kDependencies) / sizeof(kDependencies[0]) };
}

void RegisterModule_Physics()
{
    GetModuleRegistry().AddModule(kPhysicsModuleSpec, &MakePhysicsModule, &DestroyPhysicsModule);
}
