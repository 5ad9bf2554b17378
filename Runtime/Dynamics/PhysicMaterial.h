#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

// Friction and bounciness of colliding surfaces.
class PhysicMaterial : public NamedObject
{
    DECLARE_OBJECT_CLASS(PhysicMaterial, NamedObject)
public:
    explicit PhysicMaterial(MemLabelId label) : NamedObject(label) {}
};

void RegisterPhysicMaterialType();
