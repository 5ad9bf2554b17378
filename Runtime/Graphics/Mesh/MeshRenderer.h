#pragma once

#include "Runtime/Graphics/Renderer.h"

// Draws the mesh of its game object's mesh filter.
class MeshRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(MeshRenderer, Renderer)
public:
    explicit MeshRenderer(MemLabelId label) : Renderer(label) {}
};

void RegisterMeshRendererType();
