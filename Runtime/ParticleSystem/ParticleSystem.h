#pragma once

#include "Runtime/BaseClasses/Component.h"

// Emits and simulates particles.
class ParticleSystem : public Component
{
    DECLARE_OBJECT_CLASS(ParticleSystem, Component)
public:
    explicit ParticleSystem(MemLabelId label) : Component(label) {}
};

void RegisterParticleSystemType();
