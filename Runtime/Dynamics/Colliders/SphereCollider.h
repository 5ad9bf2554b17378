#pragma once

#include "Runtime/Dynamics/Colliders/Collider.h"
#include "Runtime/Math/Vector3f.h"

// A sphere of m_Radius around m_Center in the transform's space, scaled by the largest axis of
// the world scale.
class SphereCollider : public Collider
{
    DECLARE_OBJECT_CLASS(SphereCollider, Collider)
    // Stored after the collider's fields: align to 4, "m_Radius", "m_Center" (version 2).
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit SphereCollider(MemLabelId label);

    void AwakeFromLoad(int32_t mode) override;
    void Reset() override;
    // Fits the sphere to the renderer's local bounds.
    void ResetDefaults() override;
    void Create(const Rigidbody* excluded) override;
    void ScaleChanged() override;
    void TransformChanged(bool forceMassUpdate) override;
    void GetShapeMatrix(const Transform& transform, Matrix4x4f& matrix) const override;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    // At least 1e-5.
    float GetWorldRadius() const;
    Vector3f GetWorldCenter() const;

private:
    float m_Radius = 0.5f;
    Vector3f m_Center;
};

void RegisterSphereColliderType();
