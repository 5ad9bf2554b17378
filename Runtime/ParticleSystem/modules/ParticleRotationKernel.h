#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/ParticleModuleKernels.h"

// The rotation modules' sign of a particle's spin: -1 when its draw of the start rotation's
// direction stream is not above the flip share, else +1, as its start rotation was signed.
inline Float4 RotationDirection4(const uint32_t* seeds, Float4 flip)
{
    constexpr uint32_t kRotationDirectionSalt = 4281053604u;
    const Int4 kept = ParticleSeedRandom4(seeds, kRotationDirectionSalt) > flip;
    return kept ? SplatFloat4(1.0f) : SplatFloat4(-1.0f);
}

// Adds each applied axis's angular speed to the angular velocity of [first, end): curves x, y
// and z with separate axes (x and y only while the arrays keep them), else `curves[2]` on z.
// Each axis picks its own variant; `timeOf(group)` is read only by the curve variants.
template<class TimeOf>
void AddAngularSpeeds(ParticleArrays& particles, size_t first, size_t end, MinMaxCurve* const curves[3], bool separateAxes, uint32_t salt,
    Float4 flip, TimeOf&& timeOf)
{
    if (!particles.usesAngularVelocity)
        return;
    for (int axis = separateAxes && particles.usesRotation3D ? 0 : 2; axis < 3; ++axis)
    {
        const ModuleCurveLanes lanes(*curves[axis]);
        float* spin = particles.angularVelocity[axis].data();
        DispatchCurveVariant(lanes.variant, [&]<MinMaxCurveEvalClass V>() {
            for (size_t group = first; group < end; group += 4)
            {
                const uint32_t* seeds = particles.seed.data() + group;
                const Float4 t = VariantReadsTime(V) ? timeOf(group) : SplatFloat4(0.0f);
                const Float4 r = VariantReadsRandom(V) ? ParticleSeedRandom4(seeds, salt) : SplatFloat4(0.0f);
                const Float4 value = lanes.template Evaluate4<V>(t, r);
                StoreFloat4(spin + group, LoadFloat4(spin + group) + RotationDirection4(seeds, flip) * value);
            }
        });
    }
}
