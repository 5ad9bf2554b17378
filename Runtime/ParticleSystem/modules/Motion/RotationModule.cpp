/*
 * Spins particles at an angular speed read from curves over their age. Update adds the speed for a
 * normal step through the shared rotation kernel, while IntegrateAgedParticles gives particles
 * that already have an age the whole turn they would have made by then, from the integral of the
 * same curves. Both take the same seeds, salt and flip.
 */
#include "Runtime/ParticleSystem/modules/Motion/RotationModule.h"

#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/ParticleSystem/Parameters/ClampedFieldTransfer.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/modules/ParticleRotationKernel.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

namespace
{
// Update and IntegrateAgedParticles must share this value: a particle has to draw the same random
// number in both, or its turn so far would not match its later spin.
constexpr uint32_t kRotationSalt = 1793934638u;

const ModulePropertyRow kRotationRows[] = {
    { "RotationModule.enabled", &PlainTypes::Bool, 0 },
    { "RotationModule.x.scalar", &PlainTypes::Float, 1 },
    { "RotationModule.x.minScalar", &PlainTypes::Float, 2 },
    { "RotationModule.y.scalar", &PlainTypes::Float, 3 },
    { "RotationModule.y.minScalar", &PlainTypes::Float, 4 },
    { "RotationModule.curve.scalar", &PlainTypes::Float, 5 },
    { "RotationModule.curve.minScalar", &PlainTypes::Float, 6 },
};
constexpr int32_t kRotationRowCount = int32_t(sizeof(kRotationRows) / sizeof(kRotationRows[0]));

AxisCurvesProperties PropertiesOf(RotationModule& module)
{
    return { module.enabled, { &module.x, &module.y, &module.curve }, nullptr };
}
}

RotationModule::RotationModule(MemLabelId label)
{
    InitCurve(x, label);
    InitCurve(y, label);
    InitCurve(curve, label);
    Reset();
}

void RotationModule::Reset()
{
    enabled = false;
    x.Reset(kMinMaxCurveScalar, 0.0f);
    y.Reset(kMinMaxCurveScalar, 0.0f);
    curve.Reset(kMinMaxCurveScalar, 0.7853982f);
    separateAxes = false;
}

template<class TransferFunction>
void RotationModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    TransferMinMaxCurveField(transfer, x, "x");
    TransferMinMaxCurveField(transfer, y, "y");
    TransferMinMaxCurveField(transfer, curve, "curve");
    TransferBool(transfer, separateAxes, "separateAxes");
    transfer.Align();
}

VOREL_INSTANTIATE_TRANSFERS(RotationModule);

void RotationModule::Update(ParticleArrays& particles, Float4 flip, size_t first, size_t end)
{
    MinMaxCurve* const curves[3] = { &x, &y, &curve };
    // Ages are percentages, so 25 becomes curve time 0.25.
    AddAngularSpeeds(particles, first, end, curves, separateAxes, kRotationSalt, flip,
        [&](size_t group) { return LoadFloat4(particles.agePercent.data() + group) * 0.01f; });
}

// Adds to the stored rotation, so a second call for the same particles would count their past turn
// twice.
void RotationModule::IntegrateAgedParticles(ParticleArrays& particles, Float4 flip)
{
    MinMaxCurve* const curves[3] = { &x, &y, &curve };
    const size_t count = particles.Count();
    // The x and y axes take part when the module separates them and the arrays use 3D rotation;
    // otherwise the loop starts at 2 and handles z alone.
    for (int axis = separateAxes && particles.usesRotation3D ? 0 : 2; axis < 3; ++axis)
    {
        const IntegratedCurveLanes integral(*curves[axis]);
        float* rotation = particles.rotation[axis].data();
        for (size_t group = 0; group < count; group += 4)
        {
            const uint32_t* seeds = particles.seed.data() + group;
            const Float4 t = LoadFloat4(particles.agePercent.data() + group) * 0.01f;
            const Float4 inverse = LoadFloat4(particles.invStartLifetime.data() + group);
            const Int4 finite = inverse != 0.0f;
            // An inverse lifetime of 0 marks a particle that never ages out. The select works per
            // lane, so the division by 0 in such a lane is computed but dropped.
            const Float4 lifetime = finite ? 1.0f / inverse : SplatFloat4(0.0f);
            // The integral runs over curve time 0 to t, so the lifetime converts it to seconds: a
            // constant 0.785 at half of a 4 s life gives 0.3925 x 4 = 1.57, the same as 2 s of
            // spin.
            const Float4 turn = lifetime * RotationDirection4(seeds, flip) * integral.Evaluate4(t, ParticleSeedRandom4(seeds, kRotationSalt));
            // Selects again because a lifetime of 0 times a non-finite integral would be NaN;
            // lanes without a finite lifetime gain exactly 0.
            const Float4 gained = finite ? turn : SplatFloat4(0.0f);
            StoreFloat4(rotation + group, LoadFloat4(rotation + group) + gained);
        }
    }
}

const ModulePropertyTable<RotationModule> kRotationProperties = {
    &ParticleSystemModules::rotation, kRotationRows, kRotationRowCount, 0,
    GetAxisCurvesRow<RotationModule, PropertiesOf>, SetAxisCurvesRow<RotationModule, PropertiesOf>,
};
