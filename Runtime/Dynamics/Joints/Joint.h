#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

namespace PhysicsKit
{
class Joint;
class RigidActor;
struct Pose;
}
class Rigidbody;
class Transform;

// Base of the constraints that tie the Rigidbody of their own game object (actor 0 of the kit
// joint) to a connected Rigidbody or to the world (actor 1). Keeps anchors, axis and frames in
// step with the transforms; the kit joint lives while the game object is active. Stored fields
// are written by the concrete joints. Main thread only.
class Joint : public Component
{
    DECLARE_OBJECT_CLASS(Joint, Component)
public:
    explicit Joint(MemLabelId label);

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int32_t mode) override;

    virtual void SetAxis(const Vector3f& axis);
    virtual void SetAnchor(const Vector3f& anchor);
    virtual void SetConnectedAnchor(const Vector3f& anchor);
    virtual void SetAutoConfigureConnectedAnchor(bool autoConfigure);
    virtual void SetEnableCollision(bool enable);
    // World anchor, unit axis and a unit normal orthogonal to it.
    virtual void GetWorldFrames(Vector3f& anchor, Vector3f& axis, Vector3f& normal);
    // Makes the kit joint (again) from the settings.
    virtual void Create() = 0;
    // Recomputes the kit frames of a live joint: bit 0 rotations, bit 1 positions.
    virtual void UpdateFrames(uint32_t flags) = 0;

    // With autoConfigure, m_ConnectedAnchor first becomes the own anchor's position in the
    // connected body's space (world space without one). The connected anchor in world space.
    Vector3f GetConnectedAnchorWorld(bool autoConfigure);
    // Break limits, preprocessing, mass scales and flags onto a new kit joint; its actors and
    // frames are brought up to date. ownActorIndex is the own body's slot.
    void PostCreate(uint32_t ownActorIndex);
    void SetEnablePreprocessing(bool enable);
    void SetMassScale(float scale);
    void SetConnectedMassScale(float scale);
    void SetBreakForce(float force) { m_BreakForce = force; }
    void SetBreakTorque(float torque) { m_BreakTorque = torque; }
    void SetConnectedBody(PPtr<Rigidbody> body) { m_ConnectedBody = body; }
    // The force and torque the joint applied in the last step; zero without a kit joint.
    void GetConstraintForce(Vector3f& linear, Vector3f& angular) const;
    // Wakes the joined bodies that sleep.
    void WakeActors();

    PhysicsKit::Joint* GetKitJoint() const { return m_KitJoint; }
    // A kit joint that exists and has not broken.
    bool IsLive() const;
    const Vector3f& GetAnchor() const { return m_Anchor; }
    const Vector3f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
    const Vector3f& GetAxis() const { return m_Axis; }
    bool GetAutoConfigureConnectedAnchor() const { return m_AutoConfigureConnectedAnchor; }
    PPtr<Rigidbody> GetConnectedBody() const { return m_ConnectedBody; }
    float GetMassScale() const { return m_MassScale; }
    float GetConnectedMassScale() const { return m_ConnectedMassScale; }

protected:
    Rigidbody* GetOwnBody() const;
    // The connected body when it lies on an active game object.
    Rigidbody* GetActiveConnectedBody() const;
    Transform* GetConnectedTransform() const;
    void ReleaseKitJoint();
    // The frame of one actor from world anchor and directions, in the space of the transform (or
    // the world without one); flags as UpdateFrames.
    static void ComputeFrame(PhysicsKit::Pose& frame, const Transform* transform, uint32_t flags, const Vector3f& anchor, const Vector3f& axis,
        const Vector3f& normal);

    PhysicsKit::Joint* m_KitJoint = nullptr;  // its user data is this joint
    bool m_AutoConfigureConnectedAnchor = true;
    bool m_FramesDirty = true;
    bool m_EnableCollision = false;
    bool m_EnablePreprocessing = true;
    Vector3f m_Anchor;
    Vector3f m_ConnectedAnchor;
    Vector3f m_Axis;
    float m_BreakForce;
    float m_BreakTorque;
    float m_MassScale = 1.0f;
    float m_ConnectedMassScale = 1.0f;
    PPtr<Rigidbody> m_ConnectedBody;
};

void RegisterJointType();
