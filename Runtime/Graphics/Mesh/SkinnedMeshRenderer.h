#pragma once

#include "Runtime/Graphics/Renderer.h"

// Draws a mesh deformed by bones.
class SkinnedMeshRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(SkinnedMeshRenderer, Renderer)
public:
    explicit SkinnedMeshRenderer(MemLabelId label) : Renderer(label, kRendererSkinnedMesh) {}
};

void RegisterSkinnedMeshRendererType();
