#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/Colliders/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/SerializedData/UserList.h"

namespace PhysicsKit
{
class BaseMesh;
}
class Mesh;

// A collider shaped by a mesh: its triangles, or their convex hull when m_Convex is set. Meshes
// are cooked for the kit; a collider whose world scale the kit can apply as a per-axis mesh
// scale uses the mesh's shared cooked mesh, any other cooks a private one with the scale baked
// in. Concave shapes are refused as triggers and on moving bodies. Main thread only.
class MeshCollider : public Collider
{
    DECLARE_OBJECT_CLASS(MeshCollider, Collider)
    // Stored after the collider's fields (version 3): "m_Convex", align, "m_CookingOptions",
    // align, "m_SkinWidth", "m_Mesh". Version 2 and older stored the bool "m_InflateMesh".
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit MeshCollider(MemLabelId label);
    ~MeshCollider() override;

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SetIsTrigger(bool trigger) override;
    void Create(const Rigidbody* excluded) override;
    void CleanupShape() override;
    void ScaleChanged() override;
    void TransformChanged(bool forceMassUpdate) override;

    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetSharedMesh(PPtr<Mesh> mesh);
    bool GetConvex() const { return m_Convex; }
    void SetConvex(bool convex);
    float GetSkinWidth() const { return m_SkinWidth; }
    void SetSkinWidth(float width);
    int32_t GetCookingOptions() const { return m_CookingOptions; }
    void SetCookingOptions(int32_t options) { m_CookingOptions = options; }
    // Whether the shape uses the mesh's shared cooked mesh (with the kit's mesh scale).
    bool UsesSharedMesh() const { return m_UsesSharedMesh; }
    // The mesh changed: the next Create cooks again.
    void MarkNeedsRebuild() { m_NeedsRebuild = true; }

    // The kit mesh for a new shape with the scale the kit is to apply, or null. A private mesh
    // is the collider's to release.
    PhysicsKit::BaseMesh* CookMeshForShape(Vector3f& scale, bool& usesShared);

    static void InitializeClass();

private:
    void QueueRefusal(const char* message, Mesh& mesh);
    void ReleasePrivateMesh();

    bool m_Convex = false;
    bool m_UsesSharedMesh = false;
    bool m_NeedsRebuild = true;
    PPtr<Mesh> m_Mesh;
    PPtr<Mesh> m_ShapeMesh;  // m_Mesh when the shape was made
    UserListNode m_MeshUser { this };  // in the mesh's user list: hears of its changes
    PhysicsMeshDiagnostic m_Refusal;
    int32_t m_CookingOptions;
    float m_SkinWidth = 0.01f;
    int32_t m_ShapeCookingOptions;
    float m_ShapeSkinWidth = 0.0f;
    PhysicsKit::BaseMesh* m_PrivateMesh = nullptr;  // one reference, held while a shape may use it
};

void RegisterMeshColliderType();
