#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

// A shader with its property values.
class Material : public NamedObject
{
    DECLARE_OBJECT_CLASS(Material, NamedObject)
public:
    explicit Material(MemLabelId label) : NamedObject(label) {}
};

void RegisterMaterialType();
