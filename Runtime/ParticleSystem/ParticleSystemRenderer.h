#pragma once

#include "Runtime/Graphics/Renderer.h"

// Draws the particles of its game object's particle system.
class ParticleSystemRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(ParticleSystemRenderer, Renderer)
public:
    explicit ParticleSystemRenderer(MemLabelId label) : Renderer(label) {}
};

void RegisterParticleSystemRendererType();
