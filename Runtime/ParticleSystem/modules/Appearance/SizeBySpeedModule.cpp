/*
 * Multiplies particle sizes by curves read at each particle's speed, after mapping that speed from
 * a range to curve time 0-1. Update handles a span of particles in groups of four, while
 * EvaluateParticle works out a single particle record. Both use the same remap, random salt and
 * curves, so a change to one has to be made in the other or their sizes will disagree. The
 * remaining code stores the settings and exposes them as named properties.
 */
#include "Runtime/ParticleSystem/modules/Appearance/SizeBySpeedModule.h"

#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/ParticleSystem/Parameters/ClampedFieldTransfer.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/Update/ModuleSpaceTransforms.h"
#include "Runtime/ParticleSystem/Update/ParticleRecord.h"
#include "Runtime/ParticleSystem/modules/ParticleSizeKernel.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

namespace
{
// Combined with a particle's seed to place it between two curves. Both evaluation routes must use
// the same value, and changing it gives existing particles different sizes.
constexpr uint32_t kSizeBySpeedSalt = 4085612399u;

// After "enabled" come a scalar and minScalar pair per axis, so curve row n belongs to axis (n -
// 1) / 2: row 4 gives 1, which is y. The range ends follow the curves.
const ModulePropertyRow kSizeBySpeedRows[] = {
    { "SizeBySpeedModule.enabled", &PlainTypes::Bool, 0 },
    { "SizeBySpeedModule.curve.scalar", &PlainTypes::Float, 1 },
    { "SizeBySpeedModule.curve.minScalar", &PlainTypes::Float, 2 },
    { "SizeBySpeedModule.y.scalar", &PlainTypes::Float, 3 },
    { "SizeBySpeedModule.y.minScalar", &PlainTypes::Float, 4 },
    { "SizeBySpeedModule.z.scalar", &PlainTypes::Float, 5 },
    { "SizeBySpeedModule.z.minScalar", &PlainTypes::Float, 6 },
    { "SizeBySpeedModule.range.x", &PlainTypes::Float, 7 },
    { "SizeBySpeedModule.range.y", &PlainTypes::Float, 8 },
};
constexpr int32_t kSizeBySpeedRowCount = int32_t(sizeof(kSizeBySpeedRows) / sizeof(kSizeBySpeedRows[0]));

// The curve order must match the row order. The result points into the module, so it mustn't
// outlive it.
AxisCurvesProperties PropertiesOf(SizeBySpeedModule& module)
{
    return { module.enabled, { &module.x, &module.y, &module.z }, &module.range };
}
}

SizeBySpeedModule::SizeBySpeedModule(MemLabelId label)
{
    InitCurve(x, label);
    InitCurve(y, label);
    InitCurve(z, label);
    Reset();
}

void SizeBySpeedModule::Reset()
{
    enabled = false;
    for (MinMaxCurve* curve : { &x, &y, &z })
        curve->Reset(kMinMaxCurveSingleCurve, 1.0f);
    range = Vector2f(0.0f, 1.0f);
    separateAxes = false;
}

// Field order and names form the stored layout; x keeps the name "curve". The closing Align pads
// after the bool.
template<class TransferFunction>
void SizeBySpeedModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    TransferMinMaxCurveField(transfer, x, "curve");
    TransferMinMaxCurveField(transfer, y, "y");
    TransferMinMaxCurveField(transfer, z, "z");
    TransferSpeedRange(transfer, range, "range");
    TransferBool(transfer, separateAxes, "separateAxes");
    transfer.Align();
}

VOREL_INSTANTIATE_TRANSFERS(SizeBySpeedModule);

void SizeBySpeedModule::Update(ParticleArrays& particles, size_t first, size_t end, bool sizeModuleRan)
{
    MinMaxCurve* const curves[3] = { &x, &y, &z };
    // A range of (2, 6) gives scale 0.25 and offset -0.5: speed 4 maps to 0.5, and speed 10 maps
    // to 2, which is clamped to 1.
    const RangeRemap remap = ComputeRangeRemap(range.x, range.y);
    // Starting from the animated sizes keeps the size module's result, so both effects multiply.
    // If that module didn't run, those values don't belong to this pass and the start sizes are
    // used.
    ScaleParticleSizes(particles, first, end, curves, separateAxes, kSizeBySpeedSalt, sizeModuleRan ? particles.animatedSize : particles.startSize,
        [&](size_t group) { return ClampUnit4(ParticleSpeed4(particles, group) * remap.scale + remap.offset); });
}

void SizeBySpeedModule::EvaluateParticle(const ParticleRecord& particle, bool allAxes, Vector3f& size)
{
    MinMaxCurve* const curves[3] = { &x, &y, &z };
    const RangeRemap remap = ComputeRangeRemap(range.x, range.y);
    // A NaN speed ends up at time 0 instead of spreading into the size.
    const float t = ClampNaNToLow(Magnitude(particle.velocity + particle.animatedVelocity) * remap.scale + remap.offset, 0.0f, 1.0f);
    const float r = ParticleSeedRandom(particle.seed, kSizeBySpeedSalt);
    // Without allAxes only the x component changes. With it but without separateAxes, the x curve
    // scales all three.
    for (int axis = 0; axis < (allAxes ? 3 : 1); ++axis)
    {
        const float value = EvaluateMinMaxCurve(*curves[separateAxes ? axis : 0], t, r);
        // Negative and NaN curve values both fail the comparison and give size 0.
        size[axis] *= value > 0.0f ? value : 0.0f;
    }
}

const ModulePropertyTable<SizeBySpeedModule> kSizeBySpeedProperties = {
    &ParticleSystemModules::sizeBySpeed, kSizeBySpeedRows, kSizeBySpeedRowCount, 0,
    GetAxisCurvesRow<SizeBySpeedModule, PropertiesOf>, SetAxisCurvesRow<SizeBySpeedModule, PropertiesOf>,
};
