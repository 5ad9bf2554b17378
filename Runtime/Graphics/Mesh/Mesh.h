#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

// A mesh asset: vertices, indices and submeshes.
class Mesh : public NamedObject
{
    DECLARE_OBJECT_CLASS(Mesh, NamedObject)
public:
    explicit Mesh(MemLabelId label) : NamedObject(label) {}
};

void RegisterMeshType();
