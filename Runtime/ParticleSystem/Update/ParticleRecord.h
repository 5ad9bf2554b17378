#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Vector3f.h"

class ParticleArrays;
struct ParticleSystemModules;

// One particle copied out of the arrays, for the evaluations that work on a single particle.
struct ParticleRecord
{
    Vector3f position;
    Vector3f velocity;
    Vector3f animatedVelocity;
    Vector3f startSize;       // y and z equal x without per-axis sizes
    uint32_t color;           // packed r, g, b, a; the colour set at emission
    uint32_t randomSeed;
    float remainingLifetime;  // seconds
    float startLifetime;      // seconds; infinite for an inverse lifetime of 0
};

ParticleRecord CopyParticleRecord(const ParticleArrays& particles, size_t index);

// The particle's colour after the enabled colour modules, and its size after the enabled size
// modules (x copied to y and z when the system keeps no per-axis sizes).
uint32_t EvaluateCurrentColor(ParticleSystemModules& modules, const ParticleRecord& particle);
Vector3f EvaluateCurrentSize(ParticleSystemModules& modules, const ParticleRecord& particle, bool perAxisSizes);
