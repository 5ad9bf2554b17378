#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Dynamics/PhysicsBodyNode.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/SerializedData/SerializeDefines.h"

namespace PhysicsKit
{
class RigidDynamic;
}
class Collider;
struct RootMotionData;

// A non-convex mesh collider's membership in its body's list: the body rebuilds those shapes
// when it turns kinematic or back, as only kinematic bodies simulate concave shapes.
struct NonConvexMeshColliderNode : ListElement
{
    Collider* collider = nullptr;
};

// How AddForce and AddTorque act; other values act as kForce.
enum ForceMode : int32_t
{
    kForce = 0,
    kImpulse = 1,
    kVelocityChange = 2,
    kAcceleration = 5,
};

// Puts its game object under the physics simulation: owns one dynamic kit actor, on which the
// colliders of its game object and of children without a body of their own hang their shapes.
// Keeps the body's settings, pushes them into the kit, takes forces, velocities and moves, and is
// written back into its Transform after each step. Main thread only; every call that touches the
// actor first completes the physics manager's pending fences.
class Rigidbody : public Component
{
    DECLARE_OBJECT_CLASS(Rigidbody, Component)
    // Stored: "m_Mass", "m_Drag", "m_AngularDrag", "m_UseGravity", "m_IsKinematic",
    // "m_Interpolate", align to 4, "m_Constraints", "m_CollisionDetection".
    DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr float kMinimumMass = 1e-7f;
    static constexpr float kMaximumMass = 1e9f;
    enum ConstraintBits : uint32_t
    {
        kFreezePositionX = 2,
        kFreezePositionY = 4,
        kFreezePositionZ = 8,
        kFreezeRotationX = 16,
        kFreezeRotationY = 32,
        kFreezeRotationZ = 64,
        kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
        kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    };

    explicit Rigidbody(MemLabelId label);
    ~Rigidbody() override;

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SupportedMessagesDidChange(uint32_t mask) override;
    void Deactivate(int32_t mode) override;

    // Settings. Mass is kept within kMinimumMass..kMaximumMass.
    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    void SetDrag(float drag);
    float GetDrag() const { return m_Drag; }
    void SetAngularDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetUseGravity(bool use);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetIsKinematic(bool kinematic);
    bool IsKinematic() const { return m_IsKinematic; }
    // 0 none, 1 interpolate, 2 extrapolate.
    void SetInterpolation(int32_t mode);
    int32_t GetInterpolation() const { return m_Interpolate; }
    void SetConstraints(int32_t constraints);
    int32_t GetConstraints() const { return m_Constraints; }
    // 0 discrete, 1 continuous against static shapes, 2 also against dynamic ones.
    void SetCollisionDetectionMode(int32_t mode);
    int32_t GetCollisionDetectionMode() const { return m_CollisionDetection; }
    // Off: the body's shapes collide with nothing and queries skip them.
    void SetDetectCollisions(bool detect);
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    // Each count is clamped to 1..255.
    void SetSolverIterations(int32_t count);
    int32_t GetSolverIterations() const { return GetSolverCount(false); }
    void SetSolverVelocityIterations(int32_t count);
    int32_t GetSolverVelocityIterations() const { return GetSolverCount(true); }

    // Mass distribution. Automatic (from the shapes) until a script sets it.
    void SetInertiaTensor(const Vector3f& tensor);
    Vector3f GetInertiaTensor() const;
    void SetInertiaTensorRotation(const Quaternionf& rotation);
    Quaternionf GetInertiaTensorRotation() const;
    void SetCenterOfMass(const Vector3f& position);
    Vector3f GetCenterOfMass() const;
    // Recomputes mass, centre and inertia from the actor's shapes where they are automatic.
    void UpdateMassAndInertia();

    // Motion.
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetVelocity() const;  // zero without an actor
    void SetAngularVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    void AddForce(const Vector3f& force, int32_t mode);
    void AddTorque(const Vector3f& torque, int32_t mode);
    // A kinematic body moves there in the next step; a dynamic one is placed there at once.
    void MovePosition(const Vector3f& position);
    // Logs and changes nothing unless rotation is a unit quaternion.
    void MoveRotation(const Quaternionf& rotation);
    // The actor's world pose, after pending Transform changes reach the kit.
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    bool IsSleeping() const;
    void WakeUp();

    // What colliders, the step and the module call.
    // The body's dynamic actor, whose user data is this body; null while the body has none.
    PhysicsKit::RigidDynamic* GetKitActor() const { return m_BodyNode.actor; }
    // Makes the actor (in the kit scene or out of it) or moves the body's state into a new one.
    void SetInScene(bool inScene);
    bool IsInScene() const { return m_BodyNode.actor != nullptr && m_InScene; }
    // Puts the actor on the Transform's world pose; teleport moves a dynamic one at once.
    void SyncPoseFromTransform(bool teleport);
    void SetPositionFromTransform(const Vector3f& position, bool teleport);
    void SetRotationFromTransform(const Quaternionf& rotation, bool teleport);
    // Holds frozen axes after a step: positions on the Transform's, velocities about them zero.
    void ApplyConstraints();
    void AddNonConvexMeshCollider(NonConvexMeshColliderNode& node);
    // Releases the actor; with reattach its colliders look for another body or go static.
    void DestroyActor(bool reattach);
    void UpdateInterpolationNode();
    void OnAnimatorMove(RootMotionData& motion);
    // The body as the physics step sees it.
    PhysicsBodyNode& GetBodyNode() { return m_BodyNode; }

    static void InitializeClass();

private:
    // The position (or velocity) iteration count, clamped to 1..255; the other is kept.
    void SetSolverCount(bool velocity, int32_t count);
    int32_t GetSolverCount(bool velocity) const;
    void ApplyStoredSettings();
    void UpdateBodyNode();
    void SetKinematicTarget(const Vector3f* position, const Quaternionf* rotation);
    void MarkTeleported();
    void SetGlobalPoseFromTransform(const Vector3f* position, const Quaternionf* rotation, bool teleport);
    void LinkIntoDepthBucket();

    float m_Mass = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    uint8_t m_Interpolate = 0;
    int32_t m_Constraints = 0;
    int32_t m_CollisionDetection = 0;

    bool m_InScene = false;                 // the actor is in the kit scene
    bool m_ImplicitTensor = true;           // the inertia tensor and its rotation follow the shapes
    bool m_ImplicitCenterOfMass = true;     // the centre of mass follows the shapes
    bool m_DetectCollisions = true;
    bool m_AppliedDetectCollisions = true;  // what the shapes were last given
    int32_t m_AppliedCollisionDetection = 0;
    PhysicsBodyNode m_BodyNode;             // the actor, kinematic state and interpolation node live here
    ListElement m_NonConvexMeshColliders;   // of NonConvexMeshColliderNode
};

void RegisterRigidbodyType();
