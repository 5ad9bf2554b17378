#pragma once

#include "Runtime/BaseClasses/Component.h"

// Gives its game object's renderer a mesh.
class MeshFilter : public Component
{
    DECLARE_OBJECT_CLASS(MeshFilter, Component)
public:
    explicit MeshFilter(MemLabelId label) : Component(label) {}
};

void RegisterMeshFilterType();
