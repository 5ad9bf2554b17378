/*
 * Caps particle velocity and applies drag four particles at a time, and exposes the settings to
 * serialization and to access by row index. Update turns dampen into a removal factor per lane,
 * runs either the per-axis limits or the speed limit, then runs drag on the velocities the limit
 * has stored. The kernels work on the simulated plus animated velocity and subtract the animated
 * part again before storing. They are templates over the curve variant, so ages and random values
 * are loaded just for variants that read them. Transfer and the property setter both bound dampen
 * to 0-1, which the power in Update relies on.
 */
#include "Runtime/ParticleSystem/modules/Motion/ClampVelocityModule.h"

#include <cmath>

#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/ParticleSystem/Parameters/ClampedFieldTransfer.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ModuleSpaceTransforms.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/Emission/EmissionModule.h"
#include "Runtime/ParticleSystem/modules/Motion/VelocityOrbitalKernels.h"
#include "Runtime/ParticleSystem/modules/ParticleModuleKernels.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

namespace
{
// The third column is the index the getter and setter work with. ClampCurveOfRow finds a curve
// from it by arithmetic, so inserting or reordering rows means changing that function and
// kDampenRow as well.
const ModulePropertyRow kClampVelocityRows[] = {
    { "ClampVelocityModule.enabled", &PlainTypes::Bool, 0 },
    { "ClampVelocityModule.x.scalar", &PlainTypes::Float, 1 },
    { "ClampVelocityModule.x.minScalar", &PlainTypes::Float, 2 },
    { "ClampVelocityModule.y.scalar", &PlainTypes::Float, 3 },
    { "ClampVelocityModule.y.minScalar", &PlainTypes::Float, 4 },
    { "ClampVelocityModule.z.scalar", &PlainTypes::Float, 5 },
    { "ClampVelocityModule.z.minScalar", &PlainTypes::Float, 6 },
    { "ClampVelocityModule.magnitude.scalar", &PlainTypes::Float, 7 },
    { "ClampVelocityModule.magnitude.minScalar", &PlainTypes::Float, 8 },
    { "ClampVelocityModule.dampen", &PlainTypes::Float, 9 },
    { "ClampVelocityModule.drag.scalar", &PlainTypes::Float, 10 },
    { "ClampVelocityModule.drag.minScalar", &PlainTypes::Float, 11 },
};
constexpr int32_t kClampVelocityRowCount = int32_t(sizeof(kClampVelocityRows) / sizeof(kClampVelocityRows[0]));
constexpr int32_t kDampenRow = 9;

// NaN reads as full dampening, unlike the settings whose NaN becomes their low end.
float ClampDampen(float value)
{
    // The self-comparison is true just for NaN and has to come before the clamp, whose comparisons
    // could not sort a NaN. Of ordinary values, 1.5 becomes 1 and -1 becomes 0.
    return value != value ? 1.0f : Clamp01(value);
}

// The velocity of particles [group, group + 4) that the limits and the drag act on: the simulated
// part plus the animated part, which each store subtracts again.
struct VelocityLanes
{
    Float4 animated[3];
    Float4 total[3];
    Float4 squared;  // |total|^2
};

// Reads four consecutive entries from `group`, so the arrays must hold that many even when the
// range ends earlier.
VelocityLanes GatherVelocity(const ParticleArrays& particles, size_t group)
{
    VelocityLanes lanes;
    lanes.squared = SplatFloat4(0.0f);
    for (int axis = 0; axis < 3; ++axis)
    {
        lanes.animated[axis] = LoadFloat4(particles.animatedVelocity[axis].data() + group);
        lanes.total[axis] = LoadFloat4(particles.velocity[axis].data() + group) + lanes.animated[axis];
        lanes.squared += lanes.total[axis] * lanes.total[axis];
    }
    return lanes;
}

// The simulated velocity of particles [group, group + 4) from the total scaled by `scale`.
void StoreScaledVelocity(ParticleArrays& particles, size_t group, const VelocityLanes& lanes, Float4 scale)
{
    // Scaling the total keeps its direction. With velocity 4, animated 4 and scale 0.625 the total
    // 8 becomes 5, and 5 - 4 = 1 is stored, so adding the animated part again gives 5.
    for (int axis = 0; axis < 3; ++axis)
        StoreFloat4(particles.velocity[axis].data() + group, lanes.total[axis] * scale - lanes.animated[axis]);
}

// v' = |v| > limit ? |v| + k (limit - |v|) : |v|, for a non-negative |v|.
Float4 PullTowardLimit(Float4 value, Float4 limit, Float4 k)
{
    // Chosen lane by lane. For value 8, limit 5 and k 0.5 the result is 8 + 0.5 * (5 - 8) = 6.5; k
    // = 1 lands on the limit and k = 0 changes nothing.
    return value > limit ? value + k * (limit - value) : value;
}

// One row of the matrix-vector product, with m[0] to m[2] as the columns. No translation is added,
// as velocities are directions and must not pick up the emitter's position.
Float4 ApplyColumns(const Vector4f m[3], const Float4 (&v)[3], int row)
{
    const float* c0 = &m[0].x;
    const float* c1 = &m[1].x;
    const float* c2 = &m[2].x;
    return v[0] * c0[row] + v[1] * c1[row] + v[2] * c2[row];
}

// Per-axis limits. With `convert` the total velocity is limited in the module's space
// (`fromSimulation`) and carried back (`toSimulation`).
template<MinMaxCurveEvalClass V, bool convert>
void LimitAxes(const ModuleCurveLanes (&limits)[3], ParticleArrays& particles, size_t first, size_t end, Float4 k,
    const Vector4f toSimulation[3], const Vector4f fromSimulation[3])
{
    const Float4 zero = SplatFloat4(0.0f);
    for (size_t group = first; group < end; group += 4)
    {
        // agePercent counts to 100 while the curves take a time from 0 to 1, hence the factor
        // 0.01. Variants without a time input skip the load.
        const Float4 t = VariantReadsTime(V) ? LoadFloat4(particles.agePercent.data() + group) * 0.01f : zero;
        Float4 r[3] = { zero, zero, zero };
        if constexpr (VariantReadsRandom(V))
            ParticleRandomValues4(particles.seed.data() + group, kClampVelocityLimitSalt, r, 3);
        const VelocityLanes lanes = GatherVelocity(particles, group);
        // Filled for all three axes before limiting starts, because a converted component mixes
        // all three components of the total.
        Float4 w[3];
        for (int axis = 0; axis < 3; ++axis)
            w[axis] = convert ? ApplyColumns(fromSimulation, lanes.total, axis) : lanes.total[axis];
        for (int axis = 0; axis < 3; ++axis)
        {
            // V covers the three axes as a group, while each axis evaluates its own curve with its
            // own random value.
            const Float4 limit = EvaluateInGroup<V>(limits[axis], t, r[axis]);
            const Float4 size = AbsFloat4(w[axis]);
            const Float4 limited = PullTowardLimit(size, limit, k);
            // sign(w) x limited, 0 at rest
            w[axis] = w[axis] > 0.0f ? limited : (w[axis] < 0.0f ? -limited : zero);
        }
        // A separate loop, since converting back needs all three limited components. The animated
        // part is subtracted after the conversion because it is stored in simulation space.
        for (int axis = 0; axis < 3; ++axis)
        {
            const Float4 back = convert ? ApplyColumns(toSimulation, w, axis) : w[axis];
            StoreFloat4(particles.velocity[axis].data() + group, back - lanes.animated[axis]);
        }
    }
}

// Limits the length of the total velocity and leaves its direction alone. The length comes from a
// reciprocal square root, which also serves as the normalizing factor of the final scale.
template<MinMaxCurveEvalClass V>
void LimitSpeed(const ModuleCurveLanes& limit, ParticleArrays& particles, size_t first, size_t end, Float4 k)
{
    const Float4 zero = SplatFloat4(0.0f);
    for (size_t group = first; group < end; group += 4)
    {
        const Float4 t = VariantReadsTime(V) ? LoadFloat4(particles.agePercent.data() + group) * 0.01f : zero;
        Float4 r = zero;
        if constexpr (VariantReadsRandom(V))
            r = ParticleSeedRandom4(particles.seed.data() + group, kClampVelocityLimitSalt);
        const VelocityLanes lanes = GatherVelocity(particles, group);
        const Float4 squared = lanes.squared;
        // Lanes with a speed of about 1e-15 or less count as at rest. Their square is replaced by
        // 1 below, so the reciprocal square root never sees zero and yields no infinity.
        const Int4 rest = squared <= 1e-30f;
        const Float4 inverse = RsqrtFloat4(rest ? SplatFloat4(1.0f) : squared);
        // |v|^2 / |v| = |v|: a total of (3, 4, 0) has square 25, inverse 0.2 and speed 5.
        const Float4 speed = squared == 0.0f ? zero : squared * inverse;
        const Float4 limited = PullTowardLimit(speed, limit.Evaluate4<V>(t, r), k);
        // The scale is new speed over old speed, so 8 limited to 5 gives 0.625. Lanes at rest get
        // scale 0, which leaves a total of exactly zero.
        StoreScaledVelocity(particles, group, lanes, rest ? zero : inverse * limited);
    }
}

// The drag of particles [group, group + 4)'s size: the largest component with per-axis sizes.
Float4 DragSize(const ParticleArrays& particles, size_t group)
{
    // The animated sizes are read just when the particles carry them; otherwise the start sizes
    // stand in.
    const ParticleFloats (&sizes)[3] = particles.usesAnimatedSize ? particles.animatedSize : particles.startSize;
    const Float4 sizeX = LoadFloat4(sizes[0].data() + group);
    if (!particles.usesSize3D)
        return sizeX;
    return MaxFloat4(sizeX, MaxFloat4(LoadFloat4(sizes[1].data() + group), LoadFloat4(sizes[2].data() + group)));
}

// Takes dt times a deceleration off the speed and rescales the total velocity to match. It gathers
// the velocity afresh, so it sees what the limit stored earlier in the same step.
template<MinMaxCurveEvalClass V>
void ApplyDrag(const ModuleCurveLanes& drag, const ClampVelocityModule& module, ParticleArrays& particles, size_t first, size_t end, Float4 dt)
{
    const Float4 zero = SplatFloat4(0.0f);
    const float quarterPi = 0.78539816f;  // pi (size / 2)^2 = quarterPi size^2
    for (size_t group = first; group < end; group += 4)
    {
        const Float4 t = VariantReadsTime(V) ? LoadFloat4(particles.agePercent.data() + group) * 0.01f : zero;
        Float4 r = zero;
        if constexpr (VariantReadsRandom(V))
            r = ParticleSeedRandom4(particles.seed.data() + group, kClampVelocityDragSalt);
        const VelocityLanes lanes = GatherVelocity(particles, group);
        const Float4 squared = lanes.squared;
        const Float4 speed = SqrtFloat4(squared);
        Float4 deceleration = drag.Evaluate4<V>(t, r);
        if (module.multiplyDragByParticleSize)
        {
            const Float4 size = DragSize(particles, group);
            // Scales by the area of a disc with the particle's size as diameter: size 2 gives
            // 0.785 * 4, about 3.14.
            deceleration *= quarterPi * size * size;
        }
        // Drag grows with the square of the speed: drag 0.1 at speed 2 decelerates by 0.4, which
        // takes off 0.2 over half a second.
        if (module.multiplyDragByParticleVelocity)
            deceleration *= squared;
        // The floor at zero stops a long step from turning the particle round: speed 0.1 with drag
        // 2 over 0.1 s would reach -0.1 and is held at 0.
        const Float4 slowed = MaxFloat4(speed - dt * deceleration, zero);
        // The division is computed for all four lanes; the select discards the result where the
        // speed is too near zero to divide by.
        StoreScaledVelocity(particles, group, lanes, speed > 1e-15f ? slowed / speed : zero);
    }
}

// Prepares what the three axes share, the space conversion and one common curve variant, then
// picks the kernel. `convert` becomes a template argument so the loop over particles does not test
// it.
void LimitAxesInSpace(ClampVelocityModule& module, const ParticleSystemMainSettings& settings, const ParticleSystemState& state,
    ParticleArrays& particles, size_t first, size_t end, Float4 k)
{
    // `group` and `limits` must list the axes in the same order, x, y, z, because the kernel pairs
    // limits[axis] with velocity component `axis`.
    MinMaxCurve* const group[3] = { &module.x, &module.y, &module.z };
    const ModuleCurveLanes limits[3] = { ModuleCurveLanes(module.x), ModuleCurveLanes(module.y), ModuleCurveLanes(module.z) };
    Vector4f toSimulation[3], fromSimulation[3];
    const bool convert = BuildSpaceTransformPair(toSimulation, fromSimulation, settings.moveWithTransform == kSimulationSpaceWorld,
        module.inWorldSpace, state.m_EmitterMatrix, state.m_WorldToSimulation);
    DispatchCurveVariant(GetCurveGroupVariant(group, 3), [&]<MinMaxCurveEvalClass V>() {
        if (convert)
            LimitAxes<V, true>(limits, particles, first, end, k, toSimulation, fromSimulation);
        else
            LimitAxes<V, false>(limits, particles, first, end, k, toSimulation, fromSimulation);
    });
}
}

// The curves are set up before Reset, which writes the drag curve. Reset leaves the four limits
// alone, so their starting values come from InitCurve.
ClampVelocityModule::ClampVelocityModule(MemLabelId label)
{
    InitCurve(x, label);
    InitCurve(y, label);
    InitCurve(z, label);
    InitCurve(magnitude, label);
    InitCurve(drag, label);
    Reset();
}

void ClampVelocityModule::Reset()
{
    enabled = false;
    separateAxis = false;
    inWorldSpace = false;
    multiplyDragByParticleSize = true;
    multiplyDragByParticleVelocity = true;
    dampen = 0.0f;
    drag.Reset(kMinMaxCurveScalar, 0.0f);
}

// The order of the calls is the order of the fields in binary data, so moving one changes the
// stored layout. Align pads after the run of bools, ahead of the float that follows.
template<class TransferFunction>
void ClampVelocityModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    TransferNonNegativeCurve(transfer, x, "x");
    TransferNonNegativeCurve(transfer, y, "y");
    TransferNonNegativeCurve(transfer, z, "z");
    TransferNonNegativeCurve(transfer, magnitude, "magnitude");
    TransferBool(transfer, separateAxis, "separateAxis");
    TransferBool(transfer, inWorldSpace, "inWorldSpace");
    TransferBool(transfer, multiplyDragByParticleSize, "multiplyDragByParticleSize");
    TransferBool(transfer, multiplyDragByParticleVelocity, "multiplyDragByParticleVelocity");
    transfer.Align();
    transfer.Transfer(dampen, "dampen");
    // Clamped after the transfer in either direction, so out-of-range stored data is corrected on
    // reading and the object's own value on writing.
    dampen = ClampDampen(dampen);
    TransferMinMaxCurveField(transfer, drag, "drag");
    ClampCurveScalarsBounded(drag, 0.0f, kCurveValueLimit);
}

VOREL_INSTANTIATE_TRANSFERS(ClampVelocityModule);

// Does not look at `enabled`; that decision belongs to the caller. The same four dt lanes serve
// each group, so dt[n] applies to particle group + n.
void ClampVelocityModule::Update(const ParticleSystemMainSettings& settings, const ParticleSystemState& state, ParticleArrays& particles,
    size_t first, size_t end, Float4 dt)
{
    if (first >= end)
        return;
    if (dampen > 0.0f)
    {
        // The excess fraction removed this step: dampen per 1/30 s, whatever the step length.
        Float4 k;
        // What remains after a step is (1 - dampen)^(30 dt), and these factors multiply to the
        // same total however the time is cut up. With dampen 0.5 a step of 1/60 s removes about
        // 0.293 of the excess, and two such steps leave 0.5. With dampen 1 a positive dt gives k =
        // 1, while dt 0 gives pow(0, 0) = 1 and so k = 0.
        for (int lane = 0; lane < 4; ++lane)
            k[lane] = 1.0f - std::pow(1.0f - dampen, 30.0f * dt[lane]);
        if (separateAxis)
        {
            LimitAxesInSpace(*this, settings, state, particles, first, end, k);
        }
        else
        {
            const ModuleCurveLanes limit(magnitude);
            DispatchCurveVariant(limit.variant, [&]<MinMaxCurveEvalClass V>() { LimitSpeed<V>(limit, particles, first, end, k); });
        }
    }
    // The scalar alone decides whether drag runs; minScalar is not consulted. A NaN scalar
    // compares unequal to 0 and so enters the branch.
    if (!(drag.scalar == 0.0f))
    {
        const ModuleCurveLanes lanes(drag);
        DispatchCurveVariant(lanes.variant, [&]<MinMaxCurveEvalClass V>() { ApplyDrag<V>(lanes, *this, particles, first, end, dt); });
    }
}

namespace
{
// The curve of a curve row, and whether the row is its scalar: rows 1-8 are x, y, z and
// magnitude, rows 10 and 11 drag (row 9 is dampen).
MinMaxCurve& ClampCurveOfRow(ClampVelocityModule& module, int32_t index, bool& isScalar)
{
    MinMaxCurve* const curves[] = { &module.x, &module.y, &module.z, &module.magnitude, &module.drag };
    // Closes the gap left by the dampen row, so that scalars fall on odd numbers throughout. Row
    // 11 becomes 10, which is even and gives (10 - 1) / 2 = 4, the drag curve's minScalar; row 6
    // gives 5 / 2 = 2, z's minScalar. Callers must handle rows 0 and 9 themselves first.
    const int32_t row = index > kDampenRow ? index - 1 : index;
    isScalar = row % 2 == 1;
    return *curves[(row - 1) / 2];
}

float GetClampVelocityProperty(ParticleSystem&, ClampVelocityModule& module, int32_t index)
{
    if (index == 0)
        return PropertyBoolToValue(module.enabled);
    if (index == kDampenRow)
        return module.dampen;
    bool isScalar = false;
    const MinMaxCurve& curve = ClampCurveOfRow(module, index, isScalar);
    return isScalar ? curve.scalar : curve.minScalar;
}

void SetClampVelocityProperty(ParticleSystem&, ClampVelocityModule& module, int32_t index, float value)
{
    if (index == 0)
    {
        module.enabled = PropertyValueToBool(value);
        return;
    }
    if (index == kDampenRow)
    {
        module.dampen = ClampDampen(value);
        return;
    }
    bool isScalar = false;
    MinMaxCurve& curve = ClampCurveOfRow(module, index, isScalar);
    // Rows past dampen belong to drag, which has an upper bound; the speed limits are held at zero
    // from below but take large values such as 250000 unchanged.
    const float high = index > kDampenRow ? kCurveValueLimit : kUnboundedCurveValue;
    if (isScalar)
        SetCurveScalarProperty(curve, value, 0.0f, high);
    else
        SetCurveMinScalarProperty(curve, value, 0.0f, high);
}
}

const ModulePropertyTable<ClampVelocityModule> kClampVelocityProperties = {
    &ParticleSystemModules::clampVelocity, kClampVelocityRows, kClampVelocityRowCount, 0, GetClampVelocityProperty, SetClampVelocityProperty,
};
