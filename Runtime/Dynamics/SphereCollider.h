/*
 * Declares the sphere collider, which adds no state of its own to Collider.
 */
#pragma once

#include "Runtime/Dynamics/Collider.h"

// A sphere-shaped collider.
class SphereCollider : public Collider
{
    DECLARE_OBJECT_CLASS(SphereCollider, Collider)
public:
    explicit SphereCollider(MemLabelId label) : Collider(label) {}
};

void RegisterSphereColliderType();
