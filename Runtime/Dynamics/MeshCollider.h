#pragma once

#include "Runtime/Dynamics/Collider.h"

// A collider shaped by a mesh.
class MeshCollider : public Collider
{
    DECLARE_OBJECT_CLASS(MeshCollider, Collider)
public:
    explicit MeshCollider(MemLabelId label) : Collider(label) {}

    // No shape until meshes can be cooked for the kit.
    void Create(const Rigidbody*) override {}
};

void RegisterMeshColliderType();
