/*
 * Keeps the settings of particle trails in range and, at each step, ages and extends the rings of
 * points in the particle arrays. Settings arrive through Transfer or the property setter, which
 * apply the same limits to the numbers they share; a Transfer that changes the mode or the space
 * raises pendingClear for the next Update. Update works in a fixed order: clear, advance the
 * clock, expire old points, record new ones. Points carry the clock's value at recording, and
 * ParticleTrailLifetime tells how far the clock may run past it.
 */
#include "Runtime/ParticleSystem/modules/Appearance/TrailModule.h"

#include <algorithm>

#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/ParticleSystem/Parameters/ClampedFieldTransfer.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/Emission/EmissionModule.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

namespace
{
// Separate salts give a particle two different draws from its one seed. With a shared draw, a
// ratio of 0.5 would leave trails only on particles whose lifetime draw is at most 0.5.
constexpr uint32_t kTrailLifetimeSalt = 884714267u;
constexpr uint32_t kTrailRatioSalt = 2327835488u;

// The last number of a row is the index the getter and setter below switch on, so the three must
// change together. A gradient takes eight consecutive rows, minColor then maxColor, because its
// channel is found by subtraction: maxColor.g of colorOverLifetime is row 14, channel 14 - 9 = 5.
// mode and worldSpace have no row, so a property write cannot raise a clear.
const ModulePropertyRow kTrailRows[] = {
    { "TrailModule.enabled", &PlainTypes::Bool, 0 },
    { "TrailModule.ratio", &PlainTypes::Float, 1 },
    { "TrailModule.lifetime.scalar", &PlainTypes::Float, 2 },
    { "TrailModule.lifetime.minScalar", &PlainTypes::Float, 3 },
    { "TrailModule.minVertexDistance", &PlainTypes::Float, 4 },
    { "TrailModule.dieWithParticles", &PlainTypes::Bool, 5 },
    { "TrailModule.sizeAffectsWidth", &PlainTypes::Bool, 6 },
    { "TrailModule.sizeAffectsLifetime", &PlainTypes::Bool, 7 },
    { "TrailModule.inheritParticleColor", &PlainTypes::Bool, 8 },
    { "TrailModule.colorOverLifetime.minColor.r", &PlainTypes::Float, 9 },
    { "TrailModule.colorOverLifetime.minColor.g", &PlainTypes::Float, 10 },
    { "TrailModule.colorOverLifetime.minColor.b", &PlainTypes::Float, 11 },
    { "TrailModule.colorOverLifetime.minColor.a", &PlainTypes::Float, 12 },
    { "TrailModule.colorOverLifetime.maxColor.r", &PlainTypes::Float, 13 },
    { "TrailModule.colorOverLifetime.maxColor.g", &PlainTypes::Float, 14 },
    { "TrailModule.colorOverLifetime.maxColor.b", &PlainTypes::Float, 15 },
    { "TrailModule.colorOverLifetime.maxColor.a", &PlainTypes::Float, 16 },
    { "TrailModule.widthOverTrail.scalar", &PlainTypes::Float, 17 },
    { "TrailModule.widthOverTrail.minScalar", &PlainTypes::Float, 18 },
    { "TrailModule.colorOverTrail.minColor.r", &PlainTypes::Float, 19 },
    { "TrailModule.colorOverTrail.minColor.g", &PlainTypes::Float, 20 },
    { "TrailModule.colorOverTrail.minColor.b", &PlainTypes::Float, 21 },
    { "TrailModule.colorOverTrail.minColor.a", &PlainTypes::Float, 22 },
    { "TrailModule.colorOverTrail.maxColor.r", &PlainTypes::Float, 23 },
    { "TrailModule.colorOverTrail.maxColor.g", &PlainTypes::Float, 24 },
    { "TrailModule.colorOverTrail.maxColor.b", &PlainTypes::Float, 25 },
    { "TrailModule.colorOverTrail.maxColor.a", &PlainTypes::Float, 26 },
};
constexpr int32_t kTrailRowCount = int32_t(sizeof(kTrailRows) / sizeof(kTrailRows[0]));

// NaN fails the comparison and becomes 0 as well.
float TrailNonNegative(float value)
{
    return value > 0.0f ? value : 0.0f;
}
}

TrailModule::TrailModule(MemLabelId label)
{
    InitCurve(lifetime, label);
    InitCurve(widthOverTrail, label);
    InitGradient(colorOverLifetime, label);
    InitGradient(colorOverTrail, label);
    Reset();
}

void TrailModule::Reset()
{
    enabled = false;
    mode = 0;
    ratio = 1.0f;
    lifetime.Reset(kMinMaxCurveScalar, 1.0f);
    minVertexDistance = 0.2f;
    textureMode = 0;
    ribbonCount = 1;
    worldSpace = false;
    dieWithParticles = true;
    sizeAffectsWidth = true;
    sizeAffectsLifetime = false;
    inheritParticleColor = true;
    generateLightingData = false;
    splitSubEmitterRibbons = false;
    colorOverLifetime.Reset(kMinMaxGradientSingleColor);
    widthOverTrail.Reset(kMinMaxCurveScalar, 1.0f);
    colorOverTrail.Reset(kMinMaxGradientSingleColor);
    pendingClear = false;
    clock = 0.0f;
}

template<class TransferFunction>
void TrailModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    // The value held before the transfer is compared with the clamped one: a stored 7 read over a
    // held 1 clears nothing, over a held 0 it does. The clamps also run when writing, but after
    // the value has gone out, so the stream gets the raw number and the writer's own field is
    // corrected.
    const int32_t heldMode = mode;
    transfer.Transfer(mode, "mode");
    mode = std::clamp(mode, 0, 1);
    // Or-ing keeps a clear that is already waiting from being dropped by a second transfer.
    pendingClear = pendingClear || mode != heldMode;
    transfer.Transfer(ratio, "ratio");
    ratio = Clamp01(ratio);
    TransferMinMaxCurveField(transfer, lifetime, "lifetime");
    ClampCurveScalarsBounded(lifetime, 0.0f, 1.0f);
    transfer.Transfer(minVertexDistance, "minVertexDistance");
    minVertexDistance = TrailNonNegative(minVertexDistance);
    transfer.Transfer(textureMode, "textureMode");
    textureMode = std::clamp(textureMode, 0, 3);
    transfer.Transfer(ribbonCount, "ribbonCount");
    ribbonCount = std::max(ribbonCount, 1);
    const bool heldWorldSpace = worldSpace;
    TransferBool(transfer, worldSpace, "worldSpace");
    pendingClear = pendingClear || worldSpace != heldWorldSpace;
    TransferBool(transfer, dieWithParticles, "dieWithParticles");
    TransferBool(transfer, sizeAffectsWidth, "sizeAffectsWidth");
    TransferBool(transfer, sizeAffectsLifetime, "sizeAffectsLifetime");
    TransferBool(transfer, inheritParticleColor, "inheritParticleColor");
    TransferBool(transfer, generateLightingData, "generateLightingData");
    TransferBool(transfer, splitSubEmitterRibbons, "splitSubEmitterRibbons");
    // Pads the stream after the run of seven bools, before the gradient; it is part of the stored
    // layout.
    transfer.Align();
    transfer.Transfer(colorOverLifetime, "colorOverLifetime");
    TransferMinMaxCurveField(transfer, widthOverTrail, "widthOverTrail");
    ClampCurveNonNegative(widthOverTrail);
    transfer.Transfer(colorOverTrail, "colorOverTrail");
}

VOREL_INSTANTIATE_TRANSFERS(TrailModule);

float TrailModule::ParticleTrailLifetime(const ParticleArrays& particles, size_t index, const float* const sizes[3])
{
    const float t = particles.agePercent[index] * 0.01f;
    float value = EvaluateMinMaxCurve(lifetime, t, ParticleSeedRandom(particles.seed[index], kTrailLifetimeSalt));
    if (sizeAffectsLifetime)
    {
        float size = sizes[0][index];
        if (particles.usesSize3D)
            size = std::max({ size, sizes[1][index], sizes[2][index] });
        value *= size;
    }
    return value / particles.invStartLifetime[index];
}

void TrailModule::Update(const ParticleSystemMainSettings& settings, const ParticleSystemState& state, ParticleArrays& particles,
    size_t first, Float4 laneTimes)
{
    ParticleTrailHistory& rings = particles.trailHistory;
    // Goes over every slot, not just those from `first`, and comes before the early return, so the
    // flag drops even when the rings have no room for points.
    if (pendingClear)
    {
        for (size_t slot = 0; slot < rings.particleCapacity; ++slot)
            rings.SetEmpty(slot);
        pendingClear = false;
    }
    clock += laneTimes[0];
    if (rings.maxPointsPerParticle == 0)
        return;

    const ParticleFloats* sizeSet = particles.usesAnimatedSize ? particles.animatedSize : particles.startSize;
    const float* const sizes[3] = { sizeSet[0].data(), sizeSet[1].data(), sizeSet[2].data() };
    const bool toWorld = worldSpace && settings.moveWithTransform != kSimulationSpaceWorld;
    const float minimumDistanceSquared = minVertexDistance * minVertexDistance;
    const size_t count = std::min(particles.Count(), rings.particleCapacity);
    for (size_t index = first; index < count; ++index)
    {
        // Read again for each particle, because an earlier one in this loop may have doubled the
        // rings.
        uint64_t capacity = rings.maxPointsPerParticle;
        ParticleTrailPoint* ring = rings.points.data() + index * capacity;
        uint64_t points = rings.pointCount[index];
        if (points > 0)
        {
            // An expired oldest point stays while the point after it lives; the last point goes
            // once it has expired itself.
            const float lifetimeOfPoints = ParticleTrailLifetime(particles, index, sizes);
            uint64_t tail = rings.start[index];
            // With a lifetime of 2 and points stamped 1, 2 and 3, clock 4 drops nothing, since 4 >
            // 2 + 2 is false; at 4.5 the point stamped 1 goes.
            while (points >= 2 && clock > lifetimeOfPoints + ring[(tail + 1) % capacity].time)
            {
                tail = (tail + 1) % capacity;
                --points;
            }
            if (points == 1 && clock > lifetimeOfPoints + ring[tail].time)
            {
                // With one point left, start and head are the same slot. Moving start one on puts
                // it at head + 1, where the next point will be recorded, which is why the
                // recording below does not set start.
                tail = (tail + 1) % capacity;
                points = 0;
            }
            rings.start[index] = tail;
            rings.pointCount[index] = points;
        }
        // The test below lets through a draw equal to the ratio, so a draw of exactly 0 would
        // still get a trail at ratio 0. Expiry has already run, so existing trails drain.
        if (ratio == 0.0f)
            continue;
        // The draw depends on the seed and a fixed salt, so at an unchanged ratio a particle stays
        // chosen or passed over from step to step.
        if (ParticleSeedRandom(particles.seed[index], kTrailRatioSalt) > ratio || particles.agePercent[index] >= 100.0f)
            continue;

        Vector3f position(particles.position[0][index], particles.position[1][index], particles.position[2][index]);
        if (toWorld)
            position = MultiplyPoint3(state.m_EmitterMatrix, position);
        if (points > 0)
        {
            const ParticleTrailPoint& newest = ring[rings.head[index]];
            const Vector3f offset = position - Vector3f(newest.position[0], newest.position[1], newest.position[2]);
            // Equality counts as not moved: with a minimum distance of 0 a still particle would
            // otherwise add a point each step. The distance is taken from the newest recorded
            // point, so slow movement adds up over steps.
            if (Dot(offset, offset) <= minimumDistanceSquared)
                continue;
        }
        if (points == capacity)
        {
            // Doubles every ring at once and lays each out from its oldest point.
            particles.ResizeTrailHistory(rings.particleCapacity, uint32_t(capacity * 2));
            // The resize changes the capacity and may move the points and renumber their slots, so
            // both locals are read again and head is fetched only afterwards.
            capacity = rings.maxPointsPerParticle;
            ring = rings.points.data() + index * capacity;
        }
        const uint64_t head = (rings.head[index] + 1) % capacity;
        ring[head] = { { position.x, position.y, position.z }, clock };
        rings.head[index] = head;
        rings.pointCount[index] = points + 1;
    }
}

namespace
{
float GetTrailProperty(ParticleSystem&, TrailModule& module, int32_t index)
{
    switch (index)
    {
        case 0: return PropertyBoolToValue(module.enabled);
        case 1: return module.ratio;
        case 2: return module.lifetime.scalar;
        case 3: return module.lifetime.minScalar;
        case 4: return module.minVertexDistance;
        case 5: return PropertyBoolToValue(module.dieWithParticles);
        case 6: return PropertyBoolToValue(module.sizeAffectsWidth);
        case 7: return PropertyBoolToValue(module.sizeAffectsLifetime);
        case 8: return PropertyBoolToValue(module.inheritParticleColor);
        case 17: return module.widthOverTrail.scalar;
        case 18: return module.widthOverTrail.minScalar;
        default: break;
    }
    if (index >= 9 && index <= 16)
        return GradientColorChannel(module.colorOverLifetime, index - 9);
    if (index >= 19 && index <= 26)
        return GradientColorChannel(module.colorOverTrail, index - 19);
    return 0.0f;
}

// Expects an index from the table: what the switch leaves over is then 9 to 16 or 19 to 26, and
// one comparison with 16 tells the gradients apart. Colour channels are stored as given, so values
// below 0 or above 1 stay.
void SetTrailProperty(ParticleSystem&, TrailModule& module, int32_t index, float value)
{
    switch (index)
    {
        case 0: module.enabled = PropertyValueToBool(value); return;
        case 1: module.ratio = Clamp01(value); return;
        case 2: SetCurveScalarProperty(module.lifetime, value, 0.0f, 1.0f); return;
        case 3: SetCurveMinScalarProperty(module.lifetime, value, 0.0f, 1.0f); return;
        case 4: module.minVertexDistance = TrailNonNegative(value); return;
        case 5: module.dieWithParticles = PropertyValueToBool(value); return;
        case 6: module.sizeAffectsWidth = PropertyValueToBool(value); return;
        case 7: module.sizeAffectsLifetime = PropertyValueToBool(value); return;
        case 8: module.inheritParticleColor = PropertyValueToBool(value); return;
        case 17: SetCurveScalarProperty(module.widthOverTrail, value, 0.0f, kUnboundedCurveValue); return;
        case 18: SetCurveMinScalarProperty(module.widthOverTrail, value, 0.0f, kUnboundedCurveValue); return;
        default: break;
    }
    if (index <= 16)
        GradientColorChannel(module.colorOverLifetime, index - 9) = value;
    else
        GradientColorChannel(module.colorOverTrail, index - 19) = value;
}
}

const ModulePropertyTable<TrailModule> kTrailProperties = {
    &ParticleSystemModules::trail, kTrailRows, kTrailRowCount, 0, GetTrailProperty, SetTrailProperty,
};
