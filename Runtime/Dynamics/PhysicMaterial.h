#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"

namespace PhysicsKit
{
class Material;
}

// Friction and bounciness of colliding surfaces. Mirrors itself into one kit material, which
// colliders put on their shapes; values out of the kit's range are clamped on the way, the
// stored ones are kept.
class PhysicMaterial : public NamedObject
{
    DECLARE_OBJECT_CLASS(PhysicMaterial, NamedObject)
    // Stored: "m_Name", "dynamicFriction", "staticFriction", "bounciness", "frictionCombine",
    // "bounceCombine".
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit PhysicMaterial(MemLabelId label);

    void AwakeFromLoad(int32_t mode) override;
    void Reset() override;
    void CleanupBeforeDestroy() override;

    float GetDynamicFriction() const { return m_DynamicFriction; }
    void SetDynamicFriction(float value) { m_DynamicFriction = value; }
    float GetStaticFriction() const { return m_StaticFriction; }
    void SetStaticFriction(float value) { m_StaticFriction = value; }
    float GetBounciness() const { return m_Bounciness; }
    void SetBounciness(float value) { m_Bounciness = value; }
    int32_t GetFrictionCombine() const { return m_FrictionCombine; }
    void SetFrictionCombine(int32_t mode) { m_FrictionCombine = mode; }
    int32_t GetBounceCombine() const { return m_BounceCombine; }
    void SetBounceCombine(int32_t mode) { m_BounceCombine = mode; }

    // Null when the kit refused it (its table is full); colliders then use the kit's first one.
    PhysicsKit::Material* GetKitMaterial() const { return m_KitMaterial; }
    // Writes the five settings into target, or into the own kit material when target is null.
    void CopyPropertiesToKitMaterial(PhysicsKit::Material* target) const;
    void ReleaseKitMaterial();

private:
    float m_DynamicFriction;
    float m_StaticFriction;
    float m_Bounciness;
    int32_t m_FrictionCombine;
    int32_t m_BounceCombine;
    PhysicsKit::Material* m_KitMaterial = nullptr;  // owned
};

// Releases the kit material of every PhysicMaterial; used when the kit shuts down.
void ReleaseAllPhysicMaterialKitMaterials();

void RegisterPhysicMaterialType();
