/*
 * Multiplies particle sizes by curves read at each particle's age, as a fraction of its lifetime.
 * Update derives that fraction from the stored age percentages of a whole span, and
 * EvaluateParticle from the lifetimes in one particle record. They share the salt and the curves,
 * and must stay in step for both to give the same size. Stored settings and named properties make
 * up the rest.
 */
#include "Runtime/ParticleSystem/modules/Appearance/SizeModule.h"

#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/ParticleSystem/Parameters/ClampedFieldTransfer.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/Update/ParticleRecord.h"
#include "Runtime/ParticleSystem/modules/ParticleSizeKernel.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

namespace
{
constexpr uint32_t kSizeSalt = 2368504881u;

// Numbered like the rows of the size-by-speed module but without range rows, which is why
// PropertiesOf passes a null range.
const ModulePropertyRow kSizeRows[] = {
    { "SizeModule.enabled", &PlainTypes::Bool, 0 },
    { "SizeModule.curve.scalar", &PlainTypes::Float, 1 },
    { "SizeModule.curve.minScalar", &PlainTypes::Float, 2 },
    { "SizeModule.y.scalar", &PlainTypes::Float, 3 },
    { "SizeModule.y.minScalar", &PlainTypes::Float, 4 },
    { "SizeModule.z.scalar", &PlainTypes::Float, 5 },
    { "SizeModule.z.minScalar", &PlainTypes::Float, 6 },
};
constexpr int32_t kSizeRowCount = int32_t(sizeof(kSizeRows) / sizeof(kSizeRows[0]));

AxisCurvesProperties PropertiesOf(SizeModule& module)
{
    return { module.enabled, { &module.x, &module.y, &module.z }, nullptr };
}
}

SizeModule::SizeModule(MemLabelId label)
{
    // Each curve gets its memory label before Reset fills it with keys.
    InitCurve(x, label);
    InitCurve(y, label);
    InitCurve(z, label);
    Reset();
}

void SizeModule::Reset()
{
    enabled = false;
    for (MinMaxCurve* curve : { &x, &y, &z })
        curve->Reset(kMinMaxCurveSingleCurve, 1.0f);
    separateAxes = false;
}

template<class TransferFunction>
void SizeModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    TransferMinMaxCurveField(transfer, x, "curve");
    TransferMinMaxCurveField(transfer, y, "y");
    TransferMinMaxCurveField(transfer, z, "z");
    TransferBool(transfer, separateAxes, "separateAxes");
    transfer.Align();
}

// The body of Transfer is defined in this source file, so the serializers' versions have to be
// instantiated here.
VOREL_INSTANTIATE_TRANSFERS(SizeModule);

void SizeModule::Update(ParticleArrays& particles, size_t first, size_t end)
{
    MinMaxCurve* const curves[3] = { &x, &y, &z };
    // Scaling begins from the start sizes every time, so results don't build up from step to step.
    // Ages are percentages, hence the 0.01: 25 becomes curve time 0.25.
    ScaleParticleSizes(particles, first, end, curves, separateAxes, kSizeSalt, particles.startSize,
        [&](size_t group) { return LoadFloat4(particles.agePercent.data() + group) * 0.01f; });
}

void SizeModule::EvaluateParticle(const ParticleRecord& particle, bool allAxes, Vector3f& size)
{
    MinMaxCurve* const curves[3] = { &x, &y, &z };
    const float lived = particle.startLifetime - particle.remainingLifetime;
    // A start lifetime of 4 with 3 remaining gives 1 / 4 = 0.25. A zero lifetime reads the curve
    // at 0 and avoids the division, and a particle past its end is held at 1.
    const float t = ClampNaNToLow(particle.startLifetime != 0.0f ? lived / particle.startLifetime : 0.0f, 0.0f, 1.0f);
    // Drawn once, so all axes sit at the same place between their two curves.
    const float r = ParticleSeedRandom(particle.seed, kSizeSalt);
    for (int axis = 0; axis < (allAxes ? 3 : 1); ++axis)
    {
        const float value = EvaluateMinMaxCurve(*curves[separateAxes ? axis : 0], t, r);
        size[axis] *= value > 0.0f ? value : 0.0f;
    }
}

// The two row functions are instantiated with this file's PropertiesOf, which ties the shared
// curve access to this module's fields.
const ModulePropertyTable<SizeModule> kSizeProperties = {
    &ParticleSystemModules::size, kSizeRows, kSizeRowCount, 0,
    GetAxisCurvesRow<SizeModule, PropertiesOf>, SetAxisCurvesRow<SizeModule, PropertiesOf>,
};
