/*
 * Declares a box collider that adds no state of its own to Collider.
 */
#pragma once

#include "Runtime/Dynamics/Collider.h"

// A box-shaped collider.
class BoxCollider : public Collider
{
    DECLARE_OBJECT_CLASS(BoxCollider, Collider)
public:
    explicit BoxCollider(MemLabelId label) : Collider(label) {}
};

void RegisterBoxColliderType();
