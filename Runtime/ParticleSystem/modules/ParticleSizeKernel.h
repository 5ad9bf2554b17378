#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/ParticleModuleKernels.h"

// The size modules' shared pass over particles [first, end), four at a time: for each axis the
// system keeps, target = source times the axis curve's value (cut at 0 below) at the time that
// `timeOf(group)` gives, the random value from the seed and `salt`. Without separate axes every
// axis reads `curves[0]`. The variant is chosen once per axis; constants need no time.
template<class TimeOf>
void ScaleParticleSizes(ParticleArrays& particles, size_t first, size_t end, MinMaxCurve* const curves[3], bool separateAxes,
    uint32_t salt, const ParticleFloats* source, TimeOf&& timeOf)
{
    const int axes = particles.usesSize3D ? 3 : 1;
    for (int axis = 0; axis < axes; ++axis)
    {
        const ModuleCurveLanes lanes(*curves[separateAxes ? axis : 0]);
        const float* from = source[axis].data();
        float* to = particles.animatedSize[axis].data();
        if (lanes.variant == kMinMaxCurveEvalConstant)
        {
            const Float4 factor = SplatFloat4(lanes.scalar > 0.0f ? lanes.scalar : 0.0f);
            for (size_t group = first; group < end; group += 4)
                StoreFloat4(to + group, LoadFloat4(from + group) * factor);
            continue;
        }
        DispatchCurveVariant(lanes.variant, [&]<MinMaxCurveEvalClass V>() {
            for (size_t group = first; group < end; group += 4)
            {
                const Float4 t = VariantReadsTime(V) ? timeOf(group) : SplatFloat4(0.0f);
                const Float4 r = VariantReadsRandom(V) ? ParticleSeedRandom4(particles.seed.data() + group, salt) : SplatFloat4(0.0f);
                const Float4 value = lanes.template Evaluate4<V>(t, r);
                StoreFloat4(to + group, LoadFloat4(from + group) * MaxFloat4(value, SplatFloat4(0.0f)));
            }
        });
    }
}
