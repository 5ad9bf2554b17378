#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Renderer.h"

class Mesh;

// Draws the particles of its game object's particle system.
class ParticleSystemRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(ParticleSystemRenderer, Renderer)
public:
    explicit ParticleSystemRenderer(MemLabelId label) : Renderer(label) {}

    enum { kMeshSlotCount = 4 };
    // The meshes among the slots that resolve.
    int32_t GetMeshCount() const;

    PPtr<Mesh> m_Meshes[kMeshSlotCount];  // particle shapes; null slots are skipped
};

void RegisterParticleSystemRendererType();
