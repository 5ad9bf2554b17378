/*
 * Ties a geometry to the Bullet shape built from it, and keeps the two in step from construction
 * to destruction. The constructor goes through setGeometry, as later changes do, so the Bullet
 * shape exists for the whole life of the object. Setters that affect the body tell the owning
 * actor; the filter data, material and contact offset are merely stored.
 */
#pragma once

// The kit's shape: a geometry, its Bullet shape and the filter data, flags and material the
// kit's scenes read. Only the kit's own sources include this header.
#include <atomic>
#include <memory>

#include "Platform/PhysicsKit/PhysicsKitBullet.h"

namespace PhysicsKit
{
class KitRigidActor;

// The shapes alive, for the physics object to count.
extern std::atomic<uint32_t> g_ShapeCount;

class KitShape final : public Shape
{
public:
    KitShape(const Geometry& geometry, Material& material, uint32_t flags) : m_Material(&material), m_Flags(flags)
    {
        setGeometry(geometry);
        ++g_ShapeCount;
    }
    ~KitShape() override
    {
        // The Bullet shape goes first, since one built from a mesh may still refer to the mesh
        // released next.
        m_Bullet.reset();
        ReleaseMeshes(m_Geometry);
        --g_ShapeCount;
    }

    const Geometry& getGeometry() const override { return m_Geometry; }
    void setGeometry(const Geometry& geometry) override;
    Pose getLocalPose() const override { return m_LocalPose; }
    void setLocalPose(const Pose& pose) override;
    FilterData getSimulationFilterData() const override { return m_SimulationFilter; }
    void setSimulationFilterData(const FilterData& data) override { m_SimulationFilter = data; }
    FilterData getQueryFilterData() const override { return m_QueryFilter; }
    void setQueryFilterData(const FilterData& data) override { m_QueryFilter = data; }
    uint32_t getFlags() const override { return m_Flags; }
    void setFlags(uint32_t flags) override;
    Material* getMaterial() const override { return m_Material; }
    void setMaterial(Material* material) override
    {
        // Null is ignored; as the constructor takes a reference, the material is never null.
        if (material)
            m_Material = material;
    }
    float getContactOffset() const override { return m_ContactOffset; }
    void setContactOffset(float offset) override
    {
        // Zero, negative and NaN offsets leave the previous value in place.
        if (offset > 0.0f)
            m_ContactOffset = offset;
    }
    RigidActor* getActor() const override;
    void release() override;

    btCollisionShape* Bullet() { return m_Bullet.get(); }
    bool IsTrigger() const { return (m_Flags & kShapeTrigger) != 0; }

    // Null while the shape is unattached; the setters then skip the notification.
    KitRigidActor* actor = nullptr;

private:
    Geometry m_Geometry;
    std::unique_ptr<btCollisionShape> m_Bullet;
    Pose m_LocalPose;
    FilterData m_SimulationFilter;
    FilterData m_QueryFilter;
    Material* m_Material;
    uint32_t m_Flags;
    float m_ContactOffset = 0.02f;
};
}
