#pragma once

#include <cstdint>

class Transform;
struct ParticleSystemState;

// Which transform drives a system's emitter.
enum ParticleEmitterSource : int32_t
{
    kEmitterSourceOwn = 0,       // the system's own transform
    kEmitterSourceRenderer = 1,  // a renderer shape's transform, always with its full hierarchy scale
    kEmitterSourceCustom = 2,    // the own transform, simulated in the custom transform's space
};

// Writes the emitter matrices, rotations and scales of `state` from `emitter` by the scaling
// mode. `custom` is the custom simulation space (kind 2); null means the own space.
// Main thread only.
void UpdateEmitterTransform(ParticleSystemState& state, ParticleEmitterSource source, int32_t scalingMode,
    const Transform& emitter, const Transform* custom);
