#pragma once

#include "Runtime/Graphics/Renderer.h"

// Draws a sprite.
class SpriteRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(SpriteRenderer, Renderer)
public:
    explicit SpriteRenderer(MemLabelId label) : Renderer(label) {}
};

void RegisterSpriteRendererType();
