#pragma once

#include <cstddef>

class MinMaxCurve;
class ParticleArrays;
struct ParticleSystemMainSettings;
struct ParticleSystemModules;
struct ParticleSystemState;
struct Vector3f;

// Whether a system's particles follow from its emission alone in closed form, so that a time
// jump can be simulated by recording emission and rebuilding the particles afterwards.
bool IsProceduralCapable(ParticleSystemModules& modules, const ParticleSystemMainSettings& settings);
// Constants always; curves when the segment cache can integrate them.
bool CurveAllowsProcedural(MinMaxCurve& curve);

// Records one emission step, keeping the recorded total under the particle maximum.
void AppendEmissionRecord(const ParticleSystemModules& modules, ParticleSystemState& state, size_t rateCount, size_t totalCount,
    float playbackTime, float emissionStep);

// Rebuilds every particle from the emission records: start values, age, and position and velocity
// under start speed and `gravity` (simulation space); particles past their lifetime are removed.
void UpdateProcedural(ParticleSystemModules& modules, const ParticleSystemMainSettings& settings, ParticleSystemState& state,
    ParticleArrays& particles, const Vector3f& gravity);
