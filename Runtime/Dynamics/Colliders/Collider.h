#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Vector3f.h"

namespace PhysicsKit
{
struct Geometry;
class RigidActor;
class Shape;
}
struct Matrix4x4f;
class MessageIdentifier;
class PhysicMaterial;
class Rigidbody;
class Transform;

// Filter words every collider shape carries (the simulation set; queries use the same word0,
// word1 and word3 and a zero word2).
enum ColliderFilterBits : uint32_t
{
    kFilterLayerMask = 0xFF,           // word0: the game object's layer
    kFilterReportStay = 0x21C00,       // word0: touch found, persists, lost and contact points
    kFilterReportEnterExit = 0x21400,  // word0: touch found, lost and contact points
    kFilterStaticActor = 0x1,          // word2
    kFilterDynamicActor = 0x2,
    kFilterContinuous = 0x4,           // the body's detection mode is 1 or 2
    kFilterContinuousDynamic = 0x8,    // the mode is 2
    kFilterCollisionsDisabled = 0x10,
    kFilterConcave = 0x20,
};

// Base of the collision shapes. Owns one kit shape, hung on the actor of the Rigidbody it belongs
// to or on a static actor of its own, and keeps the shape's flags, filter words, pose, geometry
// and material in step with the component. Subclasses supply the geometry. Main thread only.
class Collider : public Component
{
    DECLARE_OBJECT_CLASS(Collider, Component)
    // Stored: "m_Material", "m_IsTrigger", "m_Enabled", align to 4.
    DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr uint32_t kMaxShapes = 0x3FFFF;

    explicit Collider(MemLabelId label);
    ~Collider() override;

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(int32_t mode) override;
    void SupportedMessagesDidChange(uint32_t mask) override;
    void Deactivate(int32_t mode) override;
    bool CanBeEnabled() const override { return true; }
    bool GetEnabled() const override { return m_Enabled; }
    void SetEnabled(bool enabled) override;

    virtual bool SupportsMaterial() const { return true; }
    virtual bool SupportsTrigger() const { return true; }
    virtual void SetIsTrigger(bool trigger);
    bool GetIsTrigger() const { return m_IsTrigger; }
    // The body whose actor holds the shape; null without a shape or on a static actor.
    Rigidbody* GetAttachedRigidbody() const;
    // World bounds of the shape; without one a zero box at the transform's position.
    virtual AABB GetBounds();
    // Builds the geometry and creates the shape, never on the excluded body.
    virtual void Create(const Rigidbody* excluded) = 0;
    virtual void CleanupShape();
    void RecreateCollider();
    void CreateIfNeeded();
    bool ReattachIfBodyChanged();
    virtual void ScaleChanged() {}
    virtual void TransformChanged(bool forceMassUpdate) { (void)forceMassUpdate; }
    // The shape's world rotation and position, without scale.
    virtual void GetShapeMatrix(const Transform& transform, Matrix4x4f& matrix) const;
    virtual void UpdateStaticPose();

    void CreateWithGeometry(const PhysicsKit::Geometry& geometry, const Rigidbody* excluded);
    Rigidbody* FindNewAttachedRigidbody(const Rigidbody* excluded) const;
    PPtr<PhysicMaterial> GetMaterial() const { return m_Material; }
    void SetMaterial(PPtr<PhysicMaterial> material);
    void IgnoreCollision(Collider& other, bool ignore);
    bool IsIgnoring(const Collider& other) const;
    void SetCollisionDetectionMode(int32_t mode);
    void SetCollisionsDisabled(bool disabled);
    void CreateIfActive(const Rigidbody* excluded);
    void UpdateBodyMassDistribution();
    bool CalculateRelativePose(const Transform& bodyTransform, Matrix4x4f& out) const;
    void SetLocalPoseOnBody(PhysicsKit::RigidActor& actor, const Matrix4x4f& matrix);

    // Null while the collider has no shape.
    PhysicsKit::Shape* GetShape() const { return m_Shape; }
    float GetContactOffset() const { return m_ContactOffset; }

    static void InitializeClass();

    // The contact-report bits of word0 for a supported-messages mask.
    static uint32_t ReportBitsFor(uint32_t supportedMessages);

protected:
    void CreateShape(const PhysicsKit::Geometry& geometry, PhysicsKit::RigidActor& actor, int32_t detectionMode, bool collisionsDisabled);
    void ApplyShapeFlags();
    void SetTransformInterest(bool interested);
    // Marks this collider's trigger pairs so that their loss sends nothing.
    void RemovePairs();
    // Moves the shape to GetShapeMatrix: the static actor's pose, or the local pose on the body.
    void PlaceShape(bool forceMassUpdate);
    // Rotation and position of the transform, with the position at the local point centre.
    static void CenteredShapeMatrix(const Transform& transform, const Vector3f& centre, Matrix4x4f& matrix);
    // Replaces the shape's geometry and lets the body recompute its mass.
    void ReplaceGeometry(const PhysicsKit::Geometry& geometry);

    PhysicsKit::Shape* m_Shape = nullptr;  // its user data is this collider

private:
    PPtr<PhysicMaterial> m_Material;
    bool m_IsTrigger = false;
    bool m_Enabled = true;
    bool m_Registered = false;  // the transform is in the physics manager's collider interests
    float m_ContactOffset;
    dynamic_array<Collider*> m_IgnoreList;  // ascending by address, no duplicates
};

// The message's bit in a game object's supported-messages mask; 0 for an unnumbered message.
uint32_t SupportedMessageBit(const MessageIdentifier& message);

void RegisterColliderType();
