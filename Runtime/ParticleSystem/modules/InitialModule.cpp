/*
 * Holds a particle system's start values, stores and loads them, and applies gravity to its
 * particles each step. Transfer converts older layouts and then bounds the values through
 * ClampToRanges. UpdateGravity works on the particle arrays in groups of four and clears the
 * per-step velocity, so it has to run before modules that add to it. The property bindings at the
 * end reach the same values by index: a table names the rows, and small helpers turn an index into
 * a curve with its bounds or into a colour channel.
 */
#include "Runtime/ParticleSystem/modules/InitialModule.h"

#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Parameters/ClampedFieldTransfer.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

namespace
{
constexpr uint32_t kGravityModifierSalt = 0x6A09E667u;
}

InitialModule::InitialModule(MemLabelId label)
{
    InitCurve(startLifetime, label);
    InitCurve(startSpeed, label);
    InitCurve(startSize, label);
    InitCurve(startSizeY, label);
    InitCurve(startSizeZ, label);
    InitCurve(startRotationX, label);
    InitCurve(startRotationY, label);
    InitCurve(startRotation, label);
    InitCurve(gravityModifier, label);
    InitGradient(startColor, label);
    // Seeded only here, since Reset leaves the generator alone; a new module begins from the same
    // state each time.
    random.SetSeed(0);
    Reset();
}

void InitialModule::Reset()
{
    enabled = true;
    startLifetime.Reset(kMinMaxCurveScalar, 5.0f);
    startSpeed.Reset(kMinMaxCurveScalar, 5.0f);
    startSize.Reset(kMinMaxCurveScalar, 1.0f);
    startSizeY.Reset(kMinMaxCurveScalar, 1.0f);
    startSizeZ.Reset(kMinMaxCurveScalar, 1.0f);
    startRotationX.Reset(kMinMaxCurveScalar, 0.0f);
    startRotationY.Reset(kMinMaxCurveScalar, 0.0f);
    startRotation.Reset(kMinMaxCurveScalar, 0.0f);
    gravityModifier.Reset(kMinMaxCurveScalar, 0.0f);
    startColor.Reset(kMinMaxGradientSingleColor);
    maxNumParticles = 1000;
    rotation3D = false;
    size3D = false;
    randomizeRotationDirection = 0.0f;
    oldInheritVelocity = 0.0f;
}

// CurveOfProperty and InitialCurveOfIndex repeat the curve bounds for animated writes, so a bound
// changed here has to change there too, or loaded and animated values would follow different
// limits.
void InitialModule::ClampToRanges()
{
    // A lifetime of 0 becomes 0.0001, which keeps the reciprocal of a constant lifetime finite.
    ClampCurveScalarsBounded(startLifetime, 0.0001f, kUnboundedCurveValue);
    ClampCurveScalarsBounded(startSpeed, -kCurveValueLimit, kCurveValueLimit);
    for (MinMaxCurve* size : { &startSize, &startSizeY, &startSizeZ })
        ClampCurveScalarsBounded(*size, 0.0f, kCurveValueLimit);
    for (MinMaxCurve* rotation : { &startRotationX, &startRotationY, &startRotation })
        ClampCurveScalarsBounded(*rotation, -kCurveRotationLimit, kCurveRotationLimit);
    ClampCurveScalarsBounded(gravityModifier, -kCurveValueLimit, kCurveValueLimit);
    randomizeRotationDirection = ClampToRange(randomizeRotationDirection, kClampUnit);
    maxNumParticles = ClampToRange(maxNumParticles, kClampNonNegativeIndex);
}

template<class TransferFunction>
void InitialModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    // Set before the flag is transferred: a write therefore stores true and leaves the module
    // enabled in memory, while a read replaces this value with the stored one.
    enabled = true;
    TransferEnabled(transfer);
    TransferMinMaxCurveField(transfer, startLifetime, "startLifetime");
    TransferMinMaxCurveField(transfer, startSpeed, "startSpeed");
    transfer.Transfer(startColor, "startColor");
    TransferMinMaxCurveField(transfer, startSize, "startSize");
    TransferMinMaxCurveField(transfer, startSizeY, "startSizeY");
    TransferMinMaxCurveField(transfer, startSizeZ, "startSizeZ");
    TransferMinMaxCurveField(transfer, startRotationX, "startRotationX");
    TransferMinMaxCurveField(transfer, startRotationY, "startRotationY");
    TransferMinMaxCurveField(transfer, startRotation, "startRotation");
    transfer.Transfer(randomizeRotationDirection, "randomizeRotationDirection");
    transfer.Transfer(maxNumParticles, "maxNumParticles");
    transfer.Transfer(size3D, "size3D");
    transfer.Transfer(rotation3D, "rotation3D");
    transfer.Align();
    bool floatGravity = false;
    // Only a converting read can meet an older layout; for the other transfer kinds floatGravity
    // stays false and the curve form is used.
    if constexpr (TransferFunction::IsConvertingRead())
    {
        floatGravity = transfer.IsStoredVersionAtMost(2);
        // Version 2 data may still hold this field, but it is not picked up there and
        // oldInheritVelocity keeps its earlier value.
        if (transfer.IsStoredVersionAtMost(1))
            transfer.Transfer(oldInheritVelocity, "inheritVelocity");
    }
    if (floatGravity)
    {
        // Stays 0 when the old data has no such field, giving a constant curve of 0; a stored 0.5
        // becomes a constant curve of 0.5.
        float modifier = 0.0f;
        transfer.Transfer(modifier, "gravityModifier");
        gravityModifier.Reset(kMinMaxCurveScalar, modifier);
    }
    else
    {
        TransferMinMaxCurveField(transfer, gravityModifier, "gravityModifier");
    }
    // Comes after both gravity branches, so a converted float is bounded like a stored curve.
    // oldInheritVelocity is not bounded.
    ClampToRanges();
}

// The template's body is in this source file, so each kind of transfer in use needs its
// instantiation here; leaving one out ends in a link error.
template void InitialModule::Transfer(BinaryStreamWrite&);
template void InitialModule::Transfer(BinaryStreamRead&);
template void InitialModule::Transfer(RemapPPtr&);
template void InitialModule::Transfer(TypeTreeBuild&);
template void InitialModule::Transfer(ConvertingBinaryRead&);

// Whole groups of four are processed, so the last can reach past `to`: from 0 to 6 the groups
// start at 0 and 4, and lanes 6 and 7 are written too. The arrays need room for that.
void InitialModule::UpdateGravity(ParticleArrays& particles, size_t from, size_t to, Float4 step, const Vector3f& gravity, float t, bool rotationModules)
{
    const bool constantModifier = gravityModifier.GetMode() == kMinMaxCurveScalar;
    for (size_t group = from; group < to; group += 4)
    {
        Float4 modifier = SplatFloat4(gravityModifier.scalar);
        // Seeds past `to` are not read: with `to` at 6, the group at 4 evaluates lanes 0 and 1,
        // and lanes 2 and 3 keep the splatted scalar.
        for (size_t lane = 0; !constantModifier && lane < 4 && group + lane < to; ++lane)
            modifier[lane] = EvaluateMinMaxCurve(gravityModifier, t, ParticleSeedRandom(particles.seed[group + lane], kGravityModifierSalt));
        for (int axis = 0; axis < 3; ++axis)
        {
            StoreFloat4(&particles.animatedVelocity[axis][group], SplatFloat4(0.0f));
            const Float4 velocity = LoadFloat4(&particles.velocity[axis][group]);
            // With gravity -9.81, a modifier of 0.5 and a step of 0.02, the velocity on that axis
            // changes by -0.0981.
            StoreFloat4(&particles.velocity[axis][group], velocity + SplatFloat4(gravity[axis]) * modifier * step);
            // Axis 2 is cleared whenever angular velocity is in use, while axes 0 and 1 need
            // usesRotation3D as well; without it their arrays are left untouched.
            if (rotationModules && particles.usesAngularVelocity && (axis == 2 || particles.usesRotation3D))
                StoreFloat4(&particles.angularVelocity[axis][group], SplatFloat4(0.0f));
        }
    }
}

namespace
{
// Eight start curves take two indices each, so 3 to 18 are theirs and the colours follow at 19.
// The numbers must agree with those in kInitialRows, whose indices GetFloat and SetFloat later
// receive.
enum InitialProperty : int32_t
{
    kInitialPropertyLooping = 0,
    kInitialPropertySimulationSpeed = 1,
    kInitialPropertyStartDelay = 2,
    kInitialPropertyFirstCurve = 3,   // startLifetime.scalar; curves in pairs of scalar and minScalar
    kInitialPropertyMinColor = 19,    // r, g, b, a
    kInitialPropertyMaxColor = 23,
    kInitialPropertyRandomizeRotationDirection = 27,
    kInitialPropertyGravityModifier = 28,
    kInitialPropertyCount = 30,
};

// Indices run without a gap from 0 to 29. A property's key is the CRC-32 of its name, so renaming
// a row changes the key and a lookup by the old name no longer reaches it.
const ModulePropertyRow kInitialRows[] = {
    { "looping", &PlainTypes::Bool, 0 },
    { "simulationSpeed", &PlainTypes::Float, 1 },
    { "startDelay", &PlainTypes::Float, 2 },
    { "InitialModule.startLifetime.scalar", &PlainTypes::Float, 3 },
    { "InitialModule.startLifetime.minScalar", &PlainTypes::Float, 4 },
    { "InitialModule.startSpeed.scalar", &PlainTypes::Float, 5 },
    { "InitialModule.startSpeed.minScalar", &PlainTypes::Float, 6 },
    { "InitialModule.startSize.scalar", &PlainTypes::Float, 7 },
    { "InitialModule.startSize.minScalar", &PlainTypes::Float, 8 },
    { "InitialModule.startSizeY.scalar", &PlainTypes::Float, 9 },
    { "InitialModule.startSizeY.minScalar", &PlainTypes::Float, 10 },
    { "InitialModule.startSizeZ.scalar", &PlainTypes::Float, 11 },
    { "InitialModule.startSizeZ.minScalar", &PlainTypes::Float, 12 },
    { "InitialModule.startRotationX.scalar", &PlainTypes::Float, 13 },
    { "InitialModule.startRotationX.minScalar", &PlainTypes::Float, 14 },
    { "InitialModule.startRotationY.scalar", &PlainTypes::Float, 15 },
    { "InitialModule.startRotationY.minScalar", &PlainTypes::Float, 16 },
    { "InitialModule.startRotation.scalar", &PlainTypes::Float, 17 },
    { "InitialModule.startRotation.minScalar", &PlainTypes::Float, 18 },
    { "InitialModule.startColor.minColor.r", &PlainTypes::Float, 19 },
    { "InitialModule.startColor.minColor.g", &PlainTypes::Float, 20 },
    { "InitialModule.startColor.minColor.b", &PlainTypes::Float, 21 },
    { "InitialModule.startColor.minColor.a", &PlainTypes::Float, 22 },
    { "InitialModule.startColor.maxColor.r", &PlainTypes::Float, 23 },
    { "InitialModule.startColor.maxColor.g", &PlainTypes::Float, 24 },
    { "InitialModule.startColor.maxColor.b", &PlainTypes::Float, 25 },
    { "InitialModule.startColor.maxColor.a", &PlainTypes::Float, 26 },
    { "InitialModule.randomizeRotationDirection", &PlainTypes::Float, 27 },
    { "InitialModule.gravityModifier.scalar", &PlainTypes::Float, 28 },
    { "InitialModule.gravityModifier.minScalar", &PlainTypes::Float, 29 },
};

// A curve property: the curve and the range both its scalars are kept in.
struct BoundCurve
{
    MinMaxCurve* curve;
    float low, high;
};

// The two indices of a pair meet through integer division: 9 and 10 give 6 / 2 and 7 / 2, both 3,
// hence startSizeY. The default takes any other quotient, so the caller must pass only 3 to 18.
BoundCurve CurveOfProperty(InitialModule& initial, int32_t index)
{
    switch ((index - kInitialPropertyFirstCurve) / 2)
    {
        case 0: return { &initial.startLifetime, 0.0001f, kUnboundedCurveValue };
        case 1: return { &initial.startSpeed, -kCurveValueLimit, kCurveValueLimit };
        case 2: return { &initial.startSize, 0.0f, kCurveValueLimit };
        case 3: return { &initial.startSizeY, 0.0f, kCurveValueLimit };
        case 4: return { &initial.startSizeZ, 0.0f, kCurveValueLimit };
        case 5: return { &initial.startRotationX, -kCurveRotationLimit, kCurveRotationLimit };
        case 6: return { &initial.startRotationY, -kCurveRotationLimit, kCurveRotationLimit };
        default: return { &initial.startRotation, -kCurveRotationLimit, kCurveRotationLimit };
    }
}

// Gravity's pair lies outside the run of start curves and has to be caught first: index 28 would
// otherwise divide to 12 and come back as startRotation.
BoundCurve InitialCurveOfIndex(InitialModule& initial, int32_t index)
{
    if (index >= kInitialPropertyGravityModifier)
        return { &initial.gravityModifier, -kCurveValueLimit, kCurveValueLimit };
    return CurveOfProperty(initial, index);
}

bool IsCurveIndex(int32_t index)
{
    return (index >= kInitialPropertyFirstCurve && index < kInitialPropertyMinColor) || (index >= kInitialPropertyGravityModifier && index < kInitialPropertyCount);
}

// The scalar rows sit at odd indices 3, 5, ..., 17 and at 28.
bool IsScalarRow(int32_t index)
{
    // Parity alone would misjudge gravity: 28 - 3 is odd, which among the start curves marks a
    // minScalar, so that pair is tested by its exact index.
    return index >= kInitialPropertyGravityModifier ? index == kInitialPropertyGravityModifier : (index - kInitialPropertyFirstCurve) % 2 == 0;
}

// Takes only 19 to 26. Index 24 picks maxColor, and (24 - 19) % 4 = 1 picks its g. The reference
// points into the module, so it serves both reads and writes.
float& ColorChannel(InitialModule& initial, int32_t index)
{
    ColorRGBAf& color = index < kInitialPropertyMaxColor ? initial.startColor.minColor : initial.startColor.maxColor;
    float* channels[] = { &color.r, &color.g, &color.b, &color.a };
    return *channels[(index - kInitialPropertyMinColor) % 4];
}
}

void InitialModulePropertyBindings::RegisterProperties(dynamic_array<BoundPropertyEntry>& list)
{
    AppendRows(list, kInitialRows, sizeof(kInitialRows) / sizeof(kInitialRows[0]));
}

float InitialModulePropertyBindings::GetFloat(ParticleSystem& system, int32_t index)
{
    const ParticleSystemMainSettings& settings = system.GetMainSettings();
    InitialModule& initial = system.GetModules().initial;
    if (index == kInitialPropertyLooping)
        return PropertyBoolToValue(settings.looping);
    if (index == kInitialPropertySimulationSpeed)
        return settings.simulationSpeed;
    if (index == kInitialPropertyStartDelay)
        return settings.startDelay.scalar;
    if (IsCurveIndex(index))
    {
        const MinMaxCurve& curve = *InitialCurveOfIndex(initial, index).curve;
        return IsScalarRow(index) ? curve.scalar : curve.minScalar;
    }
    if (index >= kInitialPropertyMinColor && index < kInitialPropertyRandomizeRotationDirection)
        return ColorChannel(initial, index);
    if (index == kInitialPropertyRandomizeRotationDirection)
        return initial.randomizeRotationDirection;
    return 0.0f;
}

void InitialModulePropertyBindings::SetFloat(ParticleSystem& system, int32_t index, float value)
{
    ParticleSystemMainSettings& settings = system.GetMainSettings();
    // The main settings are plain words the update reads once per step: no sync.
    if (index == kInitialPropertyLooping)
        settings.looping = PropertyValueToBool(value);
    else if (index == kInitialPropertySimulationSpeed)
        settings.simulationSpeed = value < 0.0f ? 0.0f : value > 100.0f ? 100.0f : value;
    else if (index == kInitialPropertyStartDelay)
    {
        settings.startDelay.scalar = value;
        // The curve is built again once its scalar has changed, and the result of that build
        // decides whether it is marked as optimized.
        settings.startDelay.SetOptimized(settings.startDelay.BuildCurves());
    }
    // Ends the main-settings writes and turns away unknown indices, so neither waits for a sync.
    if (index < kInitialPropertyFirstCurve || index >= kInitialPropertyCount)
        return;
    // Has to come before the first change to the module, as a running update job may still be
    // reading it.
    system.SyncJobs(true);
    InitialModule& initial = system.GetModules().initial;
    // The index is now 3 to 29. Once the curves and 27 are taken, 19 to 26 remain, exactly what
    // ColorChannel accepts; colours are stored as given.
    if (IsCurveIndex(index))
    {
        const BoundCurve bound = InitialCurveOfIndex(initial, index);
        if (IsScalarRow(index))
            SetCurveScalarProperty(*bound.curve, value, bound.low, bound.high);
        else
            SetCurveMinScalarProperty(*bound.curve, value, bound.low, bound.high);
    }
    else if (index == kInitialPropertyRandomizeRotationDirection)
        initial.randomizeRotationDirection = value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
    else
        ColorChannel(initial, index) = value;
}
