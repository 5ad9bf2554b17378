#pragma once

#include <cstddef>

#include "Runtime/Math/Float4.h"

class ParticleArrays;

// Above this a particle is dead; ageing never stores more.
constexpr float kParticleMaxAgePercent = 100.00001f;

// Removes particle `index` of the `count` tracked: the last particle takes its place and the count
// drops by one. The caller resizes the storage once its loop ends.
void KillParticle(ParticleArrays& particles, size_t index, size_t& count);

// Ages, moves and turns the particles from `from` by `step` (one step per lane) and removes the
// dead ones. With `keepDeadWithTrails` a dead particle stops and stays until its trail has no
// points. `trackedCount`, when given, drops by one per removal.
void IntegrateAndAge(ParticleArrays& particles, size_t from, Float4 step, bool keepDeadWithTrails, size_t* trackedCount);
