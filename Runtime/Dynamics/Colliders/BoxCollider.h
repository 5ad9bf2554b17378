#pragma once

#include "Runtime/Dynamics/Colliders/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Math/Vector3f.h"

// A box of full edge lengths m_Size around m_Center, both in the transform's space. Negative
// scale or size is taken as positive, with a warning.
class BoxCollider : public Collider
{
    DECLARE_OBJECT_CLASS(BoxCollider, Collider)
    // Stored after the collider's fields: align to 4, "m_Size", "m_Center" (version 2; version 1
    // stored half extents as "m_Extents").
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit BoxCollider(MemLabelId label);
    ~BoxCollider() override;

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(int32_t mode) override;
    void Reset() override;
    // Fits the box to the renderer's local bounds.
    void ResetDefaults() override;
    void Create(const Rigidbody* excluded) override;
    void CleanupShape() override;
    void ScaleChanged() override;
    void TransformChanged(bool forceMassUpdate) override;
    void GetShapeMatrix(const Transform& transform, Matrix4x4f& matrix) const override;

    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    // Half extents in world units, at least 1.1920929e-7 each.
    Vector3f GetWorldExtents();
    Vector3f GetWorldCenter() const;

private:
    void UnlinkWarnings();
    void QueueWarning(PhysicsMeshDiagnostic& entry, const char* message);

    Vector3f m_Center;
    Vector3f m_Size;
    PhysicsMeshDiagnostic m_NegativeScaleWarning;
    PhysicsMeshDiagnostic m_StaticBatchWarning;
};

void RegisterBoxColliderType();
