#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Vector3f.h"

class ParticleArrays;
struct ParticleSystemModules;

// One particle as a self-contained record, laid out bit for bit as scripts hold it (120 bytes,
// little-endian): for script emission, for the export of particles and for the evaluations that
// work on a single particle.
struct ParticleRecord
{
    Vector3f position;          // simulation space
    Vector3f velocity;
    Vector3f animatedVelocity;
    Vector3f emitterVelocity;   // the emitter's velocity at birth
    Vector3f rotationAxis;
    Vector3f rotation;          // radians
    Vector3f angularVelocity;   // radians per second
    Vector3f startSize;         // y and z equal x without per-axis sizes
    uint32_t color;             // bytes red, green, blue, alpha in memory order
    uint32_t seed;
    float remainingLifetime;    // seconds
    float startLifetime;        // seconds; infinite for an inverse lifetime of 0
    float emitAccumulator[2];   // the sub-emitter emission accumulators
};
static_assert(sizeof(ParticleRecord) == 120 && offsetof(ParticleRecord, color) == 96 && offsetof(ParticleRecord, emitAccumulator) == 112,
    "the particle record shared with scripts");

// A particle record with the switches saying which of its start values replace the system's
// (130 bytes as scripts hold it, then tail padding that is never read).
struct EmitParams
{
    ParticleRecord record;
    bool overridePosition;
    bool overrideVelocity;         // also: no start speed
    bool overrideRotationAxis;
    bool overrideRotation;
    bool overrideAngularVelocity;
    bool overrideStartSize;
    bool overrideStartColor;
    bool overrideSeed;
    bool overrideLifetime;         // the record's start lifetime
    bool shapeOffsetsPosition;     // the shape still moves an overridden position
};
static_assert(offsetof(EmitParams, overridePosition) == 120 && offsetof(EmitParams, shapeOffsetsPosition) == 129,
    "the emit parameters shared with scripts");

ParticleRecord CopyParticleRecord(const ParticleArrays& particles, size_t index);

// The particle's colour after the enabled colour modules, and its size after the enabled size
// modules (x copied to y and z when the system keeps no per-axis sizes).
uint32_t EvaluateCurrentColor(ParticleSystemModules& modules, const ParticleRecord& particle);
Vector3f EvaluateCurrentSize(ParticleSystemModules& modules, const ParticleRecord& particle, bool perAxisSizes);
