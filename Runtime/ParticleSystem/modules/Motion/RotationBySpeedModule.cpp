/*
 * Spins particles at an angular speed read from curves by how fast each particle moves. Update
 * turns the speed into a curve time between 0 and 1 and leaves the adding to the rotation kernel
 * shared with the rotation module. The rest stores the settings and exposes them as named
 * properties, through a table that ties the rows to the module's fields.
 */
#include "Runtime/ParticleSystem/modules/Motion/RotationBySpeedModule.h"

#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/ParticleSystem/Parameters/ClampedFieldTransfer.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/Update/ModuleSpaceTransforms.h"
#include "Runtime/ParticleSystem/modules/ParticleRotationKernel.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

namespace
{
// Passed along with the seeds so that this module's random draws differ from those of the rotation
// module, which uses another salt.
constexpr uint32_t kRotationBySpeedSalt = 3737431713u;

const ModulePropertyRow kRotationBySpeedRows[] = {
    { "RotationBySpeedModule.enabled", &PlainTypes::Bool, 0 },
    { "RotationBySpeedModule.x.scalar", &PlainTypes::Float, 1 },
    { "RotationBySpeedModule.x.minScalar", &PlainTypes::Float, 2 },
    { "RotationBySpeedModule.y.scalar", &PlainTypes::Float, 3 },
    { "RotationBySpeedModule.y.minScalar", &PlainTypes::Float, 4 },
    { "RotationBySpeedModule.curve.scalar", &PlainTypes::Float, 5 },
    { "RotationBySpeedModule.curve.minScalar", &PlainTypes::Float, 6 },
    { "RotationBySpeedModule.range.x", &PlainTypes::Float, 7 },
    { "RotationBySpeedModule.range.y", &PlainTypes::Float, 8 },
};
constexpr int32_t kRotationBySpeedRowCount = int32_t(sizeof(kRotationBySpeedRows) / sizeof(kRotationBySpeedRows[0]));

// Lists the curves in the order of the row numbers, x, y, then curve, followed by the range for
// the last two rows. Changing one order means changing the other.
AxisCurvesProperties PropertiesOf(RotationBySpeedModule& module)
{
    return { module.enabled, { &module.x, &module.y, &module.curve }, &module.range };
}
}

RotationBySpeedModule::RotationBySpeedModule(MemLabelId label)
{
    InitCurve(x, label);
    InitCurve(y, label);
    InitCurve(curve, label);
    Reset();
}

void RotationBySpeedModule::Reset()
{
    enabled = false;
    x.Reset(kMinMaxCurveScalar, 0.0f);
    y.Reset(kMinMaxCurveScalar, 0.0f);
    curve.Reset(kMinMaxCurveScalar, 0.7853982f);
    separateAxes = false;
    range = Vector2f(0.0f, 1.0f);
}

template<class TransferFunction>
void RotationBySpeedModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    TransferMinMaxCurveField(transfer, x, "x");
    TransferMinMaxCurveField(transfer, y, "y");
    TransferMinMaxCurveField(transfer, curve, "curve");
    TransferBool(transfer, separateAxes, "separateAxes");
    // Pads after the bool so that the range starts on an aligned offset; the order of these calls
    // is the stored layout.
    transfer.Align();
    TransferSpeedRange(transfer, range, "range");
}

VOREL_INSTANTIATE_TRANSFERS(RotationBySpeedModule);

void RotationBySpeedModule::Update(ParticleArrays& particles, Float4 flip, size_t first, size_t end)
{
    MinMaxCurve* const curves[3] = { &x, &y, &curve };
    // Worked out once for the whole range: speeds 2 to 6 give scale 0.25 and offset -0.5, so speed
    // 3 reads the curve at 0.25, while 10 would give 2 and is clamped to 1.
    const RangeRemap remap = ComputeRangeRemap(range.x, range.y);
    AddAngularSpeeds(particles, first, end, curves, separateAxes, kRotationBySpeedSalt, flip,
        [&](size_t group) { return ClampUnit4(ParticleSpeed4(particles, group) * remap.scale + remap.offset); });
}

const ModulePropertyTable<RotationBySpeedModule> kRotationBySpeedProperties = {
    &ParticleSystemModules::rotationBySpeed, kRotationBySpeedRows, kRotationBySpeedRowCount, 0,
    GetAxisCurvesRow<RotationBySpeedModule, PropertiesOf>, SetAxisCurvesRow<RotationBySpeedModule, PropertiesOf>,
};
