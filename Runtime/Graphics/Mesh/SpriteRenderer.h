#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Renderer.h"

class Sprite;

// Draws a sprite.
class SpriteRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(SpriteRenderer, Renderer)
public:
    explicit SpriteRenderer(MemLabelId label) : Renderer(label, kRendererSprite) {}

    // Null when no sprite is set or it no longer exists.
    Sprite* GetSprite() const;

    PPtr<Sprite> m_Sprite;
};

void RegisterSpriteRendererType();
