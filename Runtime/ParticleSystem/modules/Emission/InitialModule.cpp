/*
 * Holds the start values of new particles and writes them into the particle arrays, and also
 * applies gravity and exposes the values as animatable properties. An emission evaluates each
 * start curve once at its time, then works through the particles in groups of four, drawing from
 * the module's own generator to pick values between the curve's ends. The order and number of
 * those draws decide the look of an effect for a given seed, so they must not change. Choices that
 * must stay the same for a particle's whole life come from its stored seed instead. Loaded data
 * and animated properties are held to the same ranges.
 */
#include "Runtime/ParticleSystem/modules/Emission/InitialModule.h"

#include <cmath>

#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/Dynamics/IPhysics.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/ParticleSystem/Parameters/ClampedFieldTransfer.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/Emission/ShapeTextureSampler.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

namespace
{
// Each salt is combined with a particle's seed, so one seed yields separate numbers for separate
// uses. Changing a salt changes how effects with a fixed seed look.
constexpr uint32_t kGravityModifierSalt = 0xE2B7C3C3u;
constexpr uint32_t kRotationDirectionSalt = 0xFF2BB1A4u;

// A start curve at the emission's one time t: its value at r is low + r (high - low), so the
// mode is looked at once per emission and no particle evaluates a curve.
struct StartCurveAtTime
{
    float low, high;

    // Evaluates the curve at random values 0 and 1 to get the two ends between which particles are
    // spread.
    StartCurveAtTime(MinMaxCurve& curve, float t)
        : low(EvaluateMinMaxCurve(curve, t, 0.0f)), high(EvaluateMinMaxCurve(curve, t, 1.0f)) {}
    Float4 Evaluate4(Float4 r) const { return SplatFloat4(low) + r * SplatFloat4(high - low); }
};

Float4 DrawUnit4(Rand4& random)
{
    // Keeps 23 bits of each lane, few enough for a float to hold exactly, then scales by the value
    // of a single bit to reach the unit range.
    const UInt4 bits = DrawRand4(random) & UInt4 { 0x7FFFFF, 0x7FFFFF, 0x7FFFFF, 0x7FFFFF };
    return __builtin_convertvector(bits, Float4) * SplatFloat4(RandomBitsToUnitFloat(1));
}

Float4 NonNegative4(Float4 value)
{
    return MaxFloat4(value, SplatFloat4(0.0f));
}

// Reads four bytes from `multiplier`, one per channel. Copying them with memcpy keeps the read
// valid for any alignment.
uint32_t MultiplyColor(uint32_t color, const uint8_t* multiplier)
{
    uint32_t packed;
    __builtin_memcpy(&packed, multiplier, sizeof(packed));
    return MultiplyPackedColors(color, packed);
}

// Writes up to four lanes starting at `group` and drops those at or past `end`. With group 8 and
// end 10 only entries 8 and 9 are written, so a partial last group does not touch its neighbours.
void StoreLanes(ParticleFloats& array, size_t group, size_t end, Float4 values)
{
    for (size_t lane = 0; lane < 4 && group + lane < end; ++lane)
        array[group + lane] = values[lane];
}

void FillLanes(ParticleFloats& array, size_t group, size_t end, float value)
{
    StoreLanes(array, group, end, SplatFloat4(value));
}

// Shared by all modules, so the missing physics warning is logged once rather than for each system
// and frame.
bool s_PhysicsStrippedWarned = false;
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
    // Seeded here and not in Reset(), so resetting the module's values later does not restart its
    // random sequence.
    random.SetSeed(0);
    Reset();
}

// Turns every start curve into a constant. The generator, the emission overrides and the inherited
// seed are left as they are.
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

// The same curve limits appear again in CurveOfProperty() and InitialCurveOfIndex(); change them
// together, or an animated value could leave the range that loading enforces.
void InitialModule::ClampToRanges()
{
    // The floor is above zero because lifetimes are later used as divisors.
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

// One function serves reading and writing, and the order of the calls is the order of the fields
// in the binary data. Moving a line therefore changes the format.
template<class TransferFunction>
void InitialModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    // Set before the transfer, so a write stores the module as enabled whatever the member held.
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
    // The bools before this take one byte each, so the stream is padded before the fields that
    // follow.
    transfer.Align();
    bool floatGravity = false;
    // Only a converting read knows the version of its data, so the version queries are compiled
    // for that kind of transfer alone. For the others floatGravity stays false and the current
    // form is used.
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Version 1 data takes both paths, reading inheritVelocity and a plain gravity number.
        // Version 2 data takes only the gravity one.
        floatGravity = transfer.IsStoredVersionAtMost(2);
        if (transfer.IsStoredVersionAtMost(1))
            transfer.Transfer(oldInheritVelocity, "inheritVelocity");
    }
    if (floatGravity)
    {
        float modifier = 0.0f;
        transfer.Transfer(modifier, "gravityModifier");
        // An old single number becomes a constant curve, so a stored 0.5 acts as a scalar of 0.5.
        gravityModifier.Reset(kMinMaxCurveScalar, modifier);
    }
    else
    {
        TransferMinMaxCurveField(transfer, gravityModifier, "gravityModifier");
    }
    // Has to come last, once gravity has been read in either form. It runs on writes as well, so
    // writing also pulls the live values into range.
    ClampToRanges();
}

// Transfer is a template defined in this source, so the forms that other sources link against have
// to be instantiated here, after its definition.
VOREL_INSTANTIATE_TRANSFERS(InitialModule);

namespace
{
// The start curves of one emission at its time t, and the colour variant of the start colour.
struct StartCurves
{
    // All curves are evaluated up front, including those for axes the module may not use. The
    // object is a snapshot: it must be built again when the time or a curve changes.
    StartCurves(InitialModule& initial, float t)
        : lifetime(initial.startLifetime, t), sizeX(initial.startSize, t), sizeY(initial.startSizeY, t), sizeZ(initial.startSizeZ, t),
          rotationX(initial.startRotationX, t), rotationY(initial.startRotationY, t), rotationZ(initial.startRotation, t),
          evaluateColor(SelectMinMaxGradientEvaluator(initial.startColor)), t(t) {}

    StartCurveAtTime lifetime, sizeX, sizeY, sizeZ, rotationX, rotationY, rotationZ;
    MinMaxGradientEvaluator evaluateColor;
    float t;
};

// The emitter's place (its translation) and emission direction (its z axis, normalized).
void EmitterPlace(const Matrix4x4f& emitterTransform, Vector3f& position, Vector3f& direction)
{
    position = Vector3f(emitterTransform.Get(0, 3), emitterTransform.Get(1, 3), emitterTransform.Get(2, 3));
    direction = Vector3f(emitterTransform.Get(0, 2), emitterTransform.Get(1, 2), emitterTransform.Get(2, 2));
    const float lengthSquared = Dot(direction, direction);
    // An axis scaled to zero gives a zero direction instead of a division by zero. An axis of (0,
    // 0, 2) has a squared length of 4 and becomes (0, 0, 1).
    direction = lengthSquared > 1e-30f ? direction / std::sqrt(lengthSquared) : Vector3f::zero;
}

// Every start value of the group's particles below `end` but the lifetime draw, which the caller
// made: seeds, place, inverse lifetime, age 0, then sizes, rotations, clears and colour from the
// emission generator, with `overrides` applied.
void WriteStartValues(InitialModule& initial, const StartCurves& curves, const ParticleEmissionOverrides& overrides, ParticleArrays& particles,
    const Vector3f& position, const Vector3f& direction, size_t group, size_t end, UInt4 seeds, Float4 lifetime)
{
    // Draws are taken in the order size, rotation about z, rotation about x and y, colour. Each
    // one advances the generator for four lanes even when the group holds fewer particles.
    Rand4& random = initial.random;
    Float4 sign;
    for (int lane = 0; lane < 4; ++lane)
        sign[lane] = ParticleSeedRandom(seeds[lane], kRotationDirectionSalt) > initial.randomizeRotationDirection ? 1.0f : -1.0f;
    for (size_t lane = 0; lane < 4 && group + lane < end; ++lane)
        particles.seed[group + lane] = seeds[lane];
    for (int axis = 0; axis < 3; ++axis)
    {
        FillLanes(particles.position[axis], group, end, position[axis]);
        // Velocity receives only the emitter's unit direction here; startSpeed is not applied in
        // this function.
        FillLanes(particles.velocity[axis], group, end, direction[axis]);
        FillLanes(particles.animatedVelocity[axis], group, end, 0.0f);
    }
    FillLanes(particles.agePercent, group, end, 0.0f);
    // The division relies on callers having raised every lifetime above zero.
    StoreLanes(particles.invStartLifetime, group, end, SplatFloat4(1.0f) / lifetime);

    const Float4 sizeValue = NonNegative4(curves.sizeX.Evaluate4(DrawUnit4(random)));
    // Without separate axes all three share one draw, so particles stay uniform until the
    // multipliers below, which are applied per axis.
    Float4 sizes[3] = { sizeValue, sizeValue, sizeValue };
    if (particles.usesSize3D && initial.size3D)
    {
        sizes[1] = NonNegative4(curves.sizeY.Evaluate4(DrawUnit4(random)));
        sizes[2] = NonNegative4(curves.sizeZ.Evaluate4(DrawUnit4(random)));
    }
    for (int axis = 0; axis < (particles.usesSize3D ? 3 : 1); ++axis)
    {
        const Float4 size = sizes[axis] * SplatFloat4(overrides.sizeMultiplier[axis]);
        StoreLanes(particles.startSize[axis], group, end, size);
        // The animated size begins equal to the start size, multiplier included.
        if (particles.usesAnimatedSize)
            StoreLanes(particles.animatedSize[axis], group, end, size);
    }

    // The sign covers the sum of offset and curve value. An offset of 1 and a value of 0.5 give
    // 1.5 or -1.5, so a flipped particle is the exact mirror of an unflipped one.
    StoreLanes(particles.rotation[2], group, end, sign * (SplatFloat4(overrides.rotationOffset.z) + curves.rotationZ.Evaluate4(DrawUnit4(random))));
    if (particles.usesRotation3D)
    {
        // When the arrays hold three axes but the module rotates about one, x and y are still
        // written as zero, since the slots may hold earlier values. No draws are made for them in
        // that case.
        Float4 x = SplatFloat4(0.0f), y = SplatFloat4(0.0f);
        if (initial.rotation3D)
        {
            x = sign * (SplatFloat4(overrides.rotationOffset.x) + curves.rotationX.Evaluate4(DrawUnit4(random)));
            y = sign * (SplatFloat4(overrides.rotationOffset.y) + curves.rotationY.Evaluate4(DrawUnit4(random)));
        }
        StoreLanes(particles.rotation[0], group, end, x);
        StoreLanes(particles.rotation[1], group, end, y);
    }

    // Starts at the z axis when the arrays have no separate x and y rotation. The flag sits in the
    // loop condition, so nothing runs without angular velocity arrays.
    for (int axis = particles.usesRotation3D ? 0 : 2; particles.usesAngularVelocity && axis < 3; ++axis)
        FillLanes(particles.angularVelocity[axis], group, end, 0.0f);
    for (int axis = 0; axis < 3; ++axis)
    {
        // The optional arrays are filled as well when they are in use, so nothing left in a slot
        // carries over to the new particle.
        if (particles.usesEmitterVelocity)
            FillLanes(particles.emitterVelocity[axis], group, end, 0.0f);
        if (particles.usesAccumulatedNoise)
            FillLanes(particles.accumulatedNoise[axis], group, end, 0.0f);
        if (particles.usesCurrentNoise)
            FillLanes(particles.currentNoise[axis], group, end, 0.0f);
        if (particles.usesRotationAxis)
            FillLanes(particles.rotationAxis[axis], group, end, overrides.rotationAxis[axis]);
    }
    if (particles.usesSpeedModifier)
        FillLanes(particles.speedModifier, group, end, 1.0f);

    // Multiplying white by the override shows whether it changes anything. If the result is still
    // white, the multiplication is skipped for each particle.
    const bool colorMultiplied = MultiplyColor(0xFFFFFFFFu, overrides.colorMultiplier) != 0xFFFFFFFFu;
    PackedColorRGBA colors[4];
    // The colour draw is taken for any gradient mode, so switching modes does not change how many
    // draws a group uses here.
    curves.evaluateColor(initial.startColor, SplatFloat4(curves.t), DrawUnit4(random), colors);
    for (size_t lane = 0; lane < 4 && group + lane < end; ++lane)
    {
        const size_t index = group + lane;
        uint32_t color;
        __builtin_memcpy(&color, &colors[lane], sizeof(color));
        particles.color[index] = colorMultiplied ? MultiplyColor(color, overrides.colorMultiplier) : color;
        for (uint32_t accumulator = 0; accumulator < particles.emitAccumulatorCount; ++accumulator)
            particles.emitAccumulator[accumulator][index] = 0.0f;
        // The bit sets and the trail history have capacities of their own, so each index is
        // checked against them before it is written.
        if (particles.usesLightBits && index < particles.lightBits.bitCount)
            particles.lightBits.Set(index, false);
        if (particles.usesTriggerBits && index < particles.triggerInsideBits.bitCount)
            particles.triggerInsideBits.Set(index, false);
        if (particles.usesTrailHistory && index < particles.trailHistory.particleCapacity)
            particles.trailHistory.SetEmpty(index);
        if (particles.usesRibbonId)
            particles.subEmitterRibbonId[index] = initial.inheritedSeed;
        for (int component = 0; component < 4; ++component)
        {
            if (particles.usesCustomData1)
                particles.customData1[component][index] = 0.0f;
            if (particles.usesCustomData2)
                particles.customData2[component][index] = 0.0f;
        }
    }
}

// One draw per group of four for `curve` at t over the records, each value cut at `low` below.
template<class Write>
void DrawOverRecords(Rand4& random, const StartCurveAtTime& curve, size_t count, float low, Write&& write)
{
    for (size_t group = 0; group < count; group += 4)
    {
        const Float4 values = MaxFloat4(curve.Evaluate4(DrawUnit4(random)), SplatFloat4(low));
        for (size_t lane = 0; lane < 4 && group + lane < count; ++lane)
            write(group + lane, values[lane]);
    }
}
}

// Fills the entries from `first` up to but not including `end`. Groups count from `first`, not
// from a multiple of four: 6 to 11 is handled as 6 to 9 and then 10.
void InitialModule::InitializeParticles(ParticleArrays& particles, const Matrix4x4f& emitterTransform, size_t first, size_t end, float t)
{
    Vector3f position, direction;
    EmitterPlace(emitterTransform, position, direction);
    const StartCurves curves(*this, t);
    for (size_t group = first; group < end; group += 4)
    {
        // Seeds are drawn before lifetimes here, while InitializeIntervalBatch() draws lifetimes
        // first. Swapping the two would give every particle other values for the same seed.
        const UInt4 seeds = DrawRand4(random);
        // The floor is applied after the multiplier, so even a multiplier of 0 leaves a lifetime
        // that can be divided by.
        const Float4 life = MaxFloat4(SplatFloat4(overrides.lifetimeMultiplier) * curves.lifetime.Evaluate4(DrawUnit4(random)), SplatFloat4(0.00001f));
        WriteStartValues(*this, curves, overrides, particles, position, direction, group, end, seeds, life);
    }
}

// Emits particles born at different moments within one interval and appends them from runningCount
// on, which it moves forward. The arrays need room for up to batch.count more entries. Returns how
// many entries were written.
size_t InitialModule::InitializeIntervalBatch(ParticleArrays& particles, const Matrix4x4f& emitterTransform, const ParticleIntervalBatch& batch,
    float duration, size_t& runningCount)
{
    Vector3f position, direction;
    EmitterPlace(emitterTransform, position, direction);
    // The curves expect a position within the cycle from 0 to 1, so 1 second of a 4 second cycle
    // is 0.25. A cycle without length uses the start of the curves.
    const StartCurves curves(*this, duration > 0.0f ? batch.time / duration : 0.0f);
    // Default overrides are passed on purpose of the call's signature alone: the module's own
    // `overrides` have no part in this path.
    const ParticleEmissionOverrides none;
    const size_t count = size_t(std::max(batch.count, 0));
    const size_t firstWritten = runningCount;
    for (size_t k = 0; k < count; k += 4)
    {
        const Float4 lifetime = MaxFloat4(curves.lifetime.Evaluate4(DrawUnit4(random)), SplatFloat4(0.000001f));
        Float4 remaining;
        bool anyLeft = false;
        for (size_t lane = 0; lane < 4; ++lane)
        {
            // With a first age of 0.1, a step of 0.02 and a spacing index of 0.5, the particle at
            // k + lane = 3 has age 0.1 + 0.02 * 3.5 = 0.17. Lanes past the count take age 0 and
            // are not stored later.
            const float age = k + lane < count ? batch.firstAge + batch.ageStep * (batch.spacingIndex + float(k + lane)) : 0.0f;
            remaining[lane] = lifetime[lane] - age;
            anyLeft = anyLeft || remaining[lane] > 0.0f;
        }
        if (!anyLeft)
            continue;  // the whole group died within the interval: its lifetime draw is spent
        // Groups that were skipped leave no gap, since writing continues at runningCount rather
        // than at k.
        const size_t group = runningCount;
        const size_t end = group + std::min<size_t>(count - k, 4);
        WriteStartValues(*this, curves, none, particles, position, direction, group, end, DrawRand4(random), lifetime);
        // A lifetime of 2 with 1.5 remaining gives (1 - 0.75) * 100 = 25. A particle that ran out
        // while another in its group lives on is still written and counted, with an age of 100 or
        // more.
        const Float4 agePercent = (SplatFloat4(1.0f) - remaining / lifetime) * SplatFloat4(100.0f);
        // Must follow WriteStartValues(), which sets the age to 0.
        StoreLanes(particles.agePercent, group, end, agePercent);
        runningCount = end;
    }
    return runningCount - firstWritten;
}

// Fills only the fields that `params` does not override, so values the caller placed in the
// records survive. `particles` is read for its flags alone. An overridden field makes no draws, so
// setting an override changes the random values of the fields drawn after it.
void InitialModule::InitializeEmitParams(const ParticleArrays& particles, const Matrix4x4f& emitterTransform, const EmitParams& params,
    ParticleRecord* records, size_t count, float t)
{
    const StartCurves curves(*this, t);
    const Vector3f position(emitterTransform.Get(0, 3), emitterTransform.Get(1, 3), emitterTransform.Get(2, 3));
    const Vector3f direction(emitterTransform.Get(0, 2), emitterTransform.Get(1, 2), emitterTransform.Get(2, 2));
    for (size_t index = 0; index < count; ++index)
    {
        ParticleRecord& record = records[index];
        for (int axis = 0; axis < 3; ++axis)
        {
            if (!params.overridePosition)
                record.position[axis] = position[axis];
            if (!params.overrideVelocity)
                record.velocity[axis] = direction[axis];
            // The default axis is z, that is (0, 0, 1).
            if (!params.overrideRotationAxis && particles.usesRotationAxis)
                record.rotationAxis[axis] = axis == 2 ? 1.0f : 0.0f;
            if (!params.overrideAngularVelocity)
                record.angularVelocity[axis] = 0.0f;
        }
    }
    // The larger of any number and minus infinity is the number itself, so this turns off the cut
    // for rotations, which may be negative.
    const float kNoCut = -__builtin_huge_valf();
    if (!params.overrideRotation)
    {
        if (particles.usesRotation3D)
        {
            // Here x and y are drawn before z, the reverse of WriteStartValues(), and the choice
            // rests on the arrays' flag, not on the module's rotation3D.
            DrawOverRecords(random, curves.rotationX, count, kNoCut, [&](size_t index, float value) { records[index].rotation[0] = value; });
            DrawOverRecords(random, curves.rotationY, count, kNoCut, [&](size_t index, float value) { records[index].rotation[1] = value; });
        }
        DrawOverRecords(random, curves.rotationZ, count, kNoCut, [&](size_t index, float value) {
            records[index].rotation[2] = value;
            if (!particles.usesRotation3D)
                records[index].rotation[0] = records[index].rotation[1] = 0.0f;
        });
    }
    if (!params.overrideStartSize)
    {
        DrawOverRecords(random, curves.sizeX, count, 0.0f, [&](size_t index, float value) {
            Vector3f& size = records[index].startSize;
            size[0] = value;
            // With uniform sizes the single draw is copied to all three axes of the record.
            if (!particles.usesSize3D)
                size[1] = size[2] = value;
        });
        if (particles.usesSize3D)
        {
            DrawOverRecords(random, curves.sizeY, count, 0.0f, [&](size_t index, float value) { records[index].startSize[1] = value; });
            DrawOverRecords(random, curves.sizeZ, count, 0.0f, [&](size_t index, float value) { records[index].startSize[2] = value; });
        }
    }
    // The override flag is part of the loop condition, so an overridden colour costs no draws. The
    // seed loop below works the same way.
    for (size_t group = 0; group < count && !params.overrideStartColor; group += 4)
    {
        PackedColorRGBA colors[4];
        curves.evaluateColor(startColor, SplatFloat4(t), DrawUnit4(random), colors);
        for (size_t lane = 0; lane < 4 && group + lane < count; ++lane)
            __builtin_memcpy(&records[group + lane].color, &colors[lane], 4);
    }
    for (size_t group = 0; group < count && !params.overrideSeed; group += 4)
    {
        const UInt4 seeds = DrawRand4(random);
        for (size_t lane = 0; lane < 4 && group + lane < count; ++lane)
            records[group + lane].seed = seeds[lane];
    }
    if (params.overrideLifetime)
    {
        // The caller has already set startLifetime, so only the remaining time has to be matched
        // to it.
        for (size_t index = 0; index < count; ++index)
            records[index].remainingLifetime = records[index].startLifetime;
        return;
    }
    // The floor keeps a drawn lifetime above zero. Start and remaining time are set to the same
    // value, so the particle begins at age zero.
    DrawOverRecords(random, curves.lifetime, count, 0.00001f, [&](size_t index, float value) { records[index].remainingLifetime = records[index].startLifetime = value; });
}

// Returns the acceleration before the modifier is applied; UpdateGravity() does the scaling.
// Without a physics interface it falls back to a fixed downward pull, so particles still fall.
Vector3f InitialModule::GetGravity(IPhysics* physics) const
{
    if (gravityModifier.scalar == 0.0f)
        return Vector3f::zero;
    if (physics != nullptr)
        return physics->GetGravity();
    if (!s_PhysicsStrippedWarned)
    {
        s_PhysicsStrippedWarned = true;
        LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so using a default value  of 9.81m/sec/sec for gravity. Disable stripping in Player Settings to fix this.");
    }
    return Vector3f(0.0f, -9.81f, 0.0f);
}

void InitialModule::UpdateGravity(ParticleArrays& particles, size_t from, size_t to, Float4 step, const Vector3f& gravity, float t, bool rotationModules)
{
    const bool perParticle = gravityModifier.GetMode() == kMinMaxCurveTwoCurves || gravityModifier.GetMode() == kMinMaxCurveTwoScalars;
    // Below a length of about 0.0001 gravity is treated as none, which saves the velocity update.
    const bool pulls = perParticle || Dot(gravity, gravity) > 1e-8f;
    const StartCurveAtTime modifier(gravityModifier, t);
    // Spin is cleared only when rotation modules are running; otherwise the particles keep the
    // angular velocity they have.
    const bool clearSpin = rotationModules && particles.usesAngularVelocity;
    for (size_t group = from; group < to; group += 4)
    {
        Float4 scale = SplatFloat4(modifier.high);
        if (perParticle)
        {
            Float4 r;
            // Taken from the seed, so a particle gets the same random value in every step and its
            // pull does not flicker. Nothing extra has to be stored for it.
            for (int lane = 0; lane < 4; ++lane)
                r[lane] = ParticleSeedRandom(particles.seed.data()[group + lane], kGravityModifierSalt);
            scale = modifier.Evaluate4(r);
        }
        for (int axis = 0; axis < 3; ++axis)
        {
            // Cleared whether or not gravity pulls.
            StoreFloat4(&particles.animatedVelocity[axis][group], SplatFloat4(0.0f));
            if (pulls)
            {
                const Float4 velocity = LoadFloat4(&particles.velocity[axis][group]);
                StoreFloat4(&particles.velocity[axis][group], velocity + SplatFloat4(gravity[axis]) * step * scale);
            }
            if (clearSpin && (axis == 2 || particles.usesRotation3D))
                StoreFloat4(&particles.angularVelocity[axis][group], SplatFloat4(0.0f));
        }
    }
}

namespace
{
// These values are the indices in kInitialRows. Eight curves with two scalars each fill 3 to 18,
// and two colours with four channels fill 19 to 26. Inserting a row means moving every later value
// and the index arithmetic below.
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

// Each row's last number equals its position. The order of the curves must match the cases in
// CurveOfProperty().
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

BoundCurve CurveOfProperty(InitialModule& initial, int32_t index)
{
    // Halving maps both scalars of a pair to one curve: 11 and 12 both give 4, the z size. The
    // default case is for 17 and 18, so callers must first make sure the index belongs to a curve.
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

BoundCurve InitialCurveOfIndex(InitialModule& initial, int32_t index)
{
    // Gravity is handled apart because its pair comes after the colours, outside the run of curves
    // that the halving covers.
    if (index >= kInitialPropertyGravityModifier)
        return { &initial.gravityModifier, -kCurveValueLimit, kCurveValueLimit };
    return CurveOfProperty(initial, index);
}

bool IsCurveIndex(int32_t index)
{
    // The upper ends are exclusive, so 18 is a curve and 19 is a colour channel.
    return (index >= kInitialPropertyFirstCurve && index < kInitialPropertyMinColor) || (index >= kInitialPropertyGravityModifier && index < kInitialPropertyCount);
}

// The scalar rows sit at odd indices 3, 5, ..., 17 and at 28.
bool IsScalarRow(int32_t index)
{
    // Meaningful only for indices that IsCurveIndex() accepts. Gravity needs its own test because
    // its scalar sits at an even index, unlike the others.
    return index >= kInitialPropertyGravityModifier ? index == kInitialPropertyGravityModifier : (index - kInitialPropertyFirstCurve) % 2 == 0;
}

float& ColorChannel(InitialModule& initial, int32_t index)
{
    // Channels count from 0 across both colours, so 19 is the red of the minimum colour and 23,
    // channel 4, the red of the maximum. The reference serves both reading and writing.
    return GradientColorChannel(initial.startColor, index - kInitialPropertyMinColor);
}

float GetInitialProperty(ParticleSystem& system, InitialModule& initial, int32_t index)
{
    const ParticleSystemMainSettings& settings = system.GetMainSettings();
    // The first three rows belong to the system's main settings, so the module is not consulted
    // for them.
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
    // An index outside the table reads as 0.
    return 0.0f;
}

// The main settings' rows come first, unsynced; the module's rows after them.
void SetMainSettingsProperty(ParticleSystemMainSettings& settings, int32_t index, float value)
{
    if (index == kInitialPropertyLooping)
        settings.looping = PropertyValueToBool(value);
    else if (index == kInitialPropertySimulationSpeed)
        settings.simulationSpeed = Clamp(value, 0.0f, 100.0f);
    else
    {
        settings.startDelay.scalar = value;
        // The evaluated form of the curve depends on the scalar, so it is rebuilt after the
        // change.
        settings.startDelay.SetOptimized(settings.startDelay.BuildCurves());
    }
}

void SetInitialProperty(ParticleSystem& system, InitialModule& initial, int32_t index, float value)
{
    if (index < kInitialPropertyFirstCurve)
        SetMainSettingsProperty(system.GetMainSettings(), index, value);
    else if (IsCurveIndex(index))
    {
        const BoundCurve bound = InitialCurveOfIndex(initial, index);
        // Both scalars of a curve share one range, so a start size of -1 is held at 0 whichever of
        // its two rows is written.
        if (IsScalarRow(index))
            SetCurveScalarProperty(*bound.curve, value, bound.low, bound.high);
        else
            SetCurveMinScalarProperty(*bound.curve, value, bound.low, bound.high);
    }
    else if (index == kInitialPropertyRandomizeRotationDirection)
        initial.randomizeRotationDirection = Clamp01(value);
    else
        ColorChannel(initial, index) = value;
}
}

// Ties the rows to the `initial` member of the modules and to the two access functions. The first
// curve index marks where the module's own rows start; those below it belong to the main settings.
const ModulePropertyTable<InitialModule> kInitialProperties = {
    &ParticleSystemModules::initial, kInitialRows, kInitialPropertyCount, kInitialPropertyFirstCurve, GetInitialProperty, SetInitialProperty,
};
