#include "Runtime/ParticleSystem/modules/ParticleModuleKernels.h"

#include "Runtime/ParticleSystem/Update/ParticleArrays.h"

ModuleCurveLanes::ModuleCurveLanes(MinMaxCurve& source)
    : curve(&source), variant(GetMinMaxCurveEvalClass(source)), scalar(source.scalar), minScalar(source.minScalar), forms()
{
    if (variant == kMinMaxCurveEvalTwoOptimizedCurves || variant == kMinMaxCurveEvalOptimizedCurve)
        forms.Init(source);
}

float ModuleCurveLanes::Evaluate(float t, float r) const
{
    return EvaluateMinMaxCurve(*curve, t, r);
}

Float4 ParticleSeedRandom4(const uint32_t* seeds, uint32_t salt)
{
    // The generator's first draw with its seeding folded in.
    UInt4 s;
    __builtin_memcpy(&s, seeds, sizeof(s));
    s += salt;
    const UInt4 t = s ^ (s << 11);
    const UInt4 w = s * 1790253981u + 1900727103u;
    const UInt4 bits = (w ^ (w >> 19) ^ t ^ (t >> 8)) & 0x7FFFFFu;
    return __builtin_convertvector(bits, Float4) * SplatFloat4(RandomBitsToUnitFloat(1));
}

Float4 ParticleSpeed4(const ParticleArrays& particles, size_t group)
{
    Float4 squared = SplatFloat4(0.0f);
    for (int axis = 0; axis < 3; ++axis)
    {
        const Float4 v = LoadFloat4(&particles.velocity[axis][group]) + LoadFloat4(&particles.animatedVelocity[axis][group]);
        squared += v * v;
    }
    const Int4 rest = squared == 0.0f;
    const Float4 speed = squared * RsqrtFloat4(rest ? SplatFloat4(1.0f) : squared);
    return rest ? SplatFloat4(0.0f) : speed;
}
