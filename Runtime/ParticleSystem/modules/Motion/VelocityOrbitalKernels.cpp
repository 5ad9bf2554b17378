/*
 * Adds orbital and radial motion to the animated velocity of particles, four at a time.
 * AddOrbitalVelocity gathers the module's curves into one input block and classifies each group of
 * curves. Nested dispatches then turn those run-time classes into template arguments, so the
 * choice is made once per call and not inside the particle loop. The loop rotates each position
 * about a centre in local space, pushes it along the radius, and converts the resulting
 * displacement to a velocity in simulation space. Positions are only read; velocities are
 * accumulated, so what they held before stays in the result.
 */
#include "Runtime/ParticleSystem/modules/Motion/VelocityOrbitalKernels.h"

#include "Runtime/Math/Float4Trig.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/Motion/VelocityModule.h"

namespace
{
// Below this squared distance from the centre a particle gets no radial push.
constexpr float kRadialMinimumSquared = 1e-30f;
// A speed-modifier value at most this large cancels the orbit for the step.
constexpr float kSpeedModifierMinimum = 1e-9f;

// Inputs that stay the same for the whole call. The matrix pointers are borrowed from the caller
// and must stay valid until the loop ends.
struct OrbitalInputs
{
    ModuleCurveLanes orbital[3];
    ModuleCurveLanes offset[3];
    ModuleCurveLanes radial;
    const Vector4f* toSimulation;
    const Vector4f* toLocal;
    Float4 dt;
};

// Three values of one group, with its random draws only when its variant reads them.
template<MinMaxCurveEvalClass V>
void EvaluateGroup(const ModuleCurveLanes (&curves)[3], const uint32_t* seeds, uint32_t salt, Float4 t, Float4 (&values)[3])
{
    // Zeros stand in for the draws when the variant ignores them, so the evaluation call has the
    // same shape either way.
    Float4 r[3] = { SplatFloat4(0.0f), SplatFloat4(0.0f), SplatFloat4(0.0f) };
    if constexpr (VariantReadsRandom(V))
        ParticleRandomValues4(seeds, salt, r, 3);
    for (int axis = 0; axis < 3; ++axis)
        values[axis] = EvaluateInGroup<V>(curves[axis], t, r[axis]);
}

// Applies just the three axis columns of the matrix and returns one component, chosen by row.
// Translation is left out, so a caller transforming a point must add column 3 itself, while a
// displacement needs nothing more.
Float4 Transform3(const Vector4f* c, Float4 x, Float4 y, Float4 z, int row)
{
    return x * (&c[0].x)[row] + y * (&c[1].x)[row] + z * (&c[2].x)[row];
}

// The sines and cosines of the three angles a constant orbit turns by in one step.
struct SineCosines
{
    Float4 sx, cx, sy, cy, sz, cz;

    // Reads the scalar of each curve directly, so it suits only groups whose variant is constant.
    static SineCosines Of(const ModuleCurveLanes (&orbital)[3], Float4 dt)
    {
        SineCosines t;
        SinCosFloat4(orbital[0].scalar * dt, t.sx, t.cx);
        SinCosFloat4(orbital[1].scalar * dt, t.sy, t.cy);
        SinCosFloat4(orbital[2].scalar * dt, t.sz, t.cz);
        return t;
    }
};

template<MinMaxCurveEvalClass O, MinMaxCurveEvalClass F, MinMaxCurveEvalClass R>
void UpdateOrbital(const OrbitalInputs& in, ParticleArrays& particles, size_t first, size_t end)
{
    const Float4 dt = in.dt;
    // Turns a displacement over the step back into a velocity; dt must be nonzero in each lane.
    const Float4 h = ReciprocalFloat4(dt);
    const bool speedModified = particles.usesSpeedModifier;
    constexpr bool readsTime = VariantReadsTime(O) || VariantReadsTime(F) || VariantReadsTime(R);
    SineCosines fixedTurn {};
    if (O == kMinMaxCurveEvalConstant && !speedModified)
        fixedTurn = SineCosines::Of(in.orbital, dt);
    // Works in whole groups: first 0 and end 6 process particles 0 to 7. The arrays need room for
    // the full last group, whose extra lanes are also written.
    for (size_t group = first; group < end; group += 4)
    {
        const uint32_t* seeds = particles.seed.data() + group;
        // Age is stored as a percentage, so 25 becomes curve time 0.25.
        const Float4 t = readsTime ? LoadFloat4(particles.agePercent.data() + group) * 0.01f : SplatFloat4(0.0f);
        Float4 omega[3], centre[3];
        EvaluateGroup<O>(in.orbital, seeds, kVelocityOrbitalSalt, t, omega);
        EvaluateGroup<F>(in.offset, seeds, kVelocityOffsetSalt, t, centre);
        Float4 rr = SplatFloat4(0.0f);
        if constexpr (VariantReadsRandom(R))
            ParticleRandomValues4(seeds, kVelocityRadialSalt, &rr, 1);
        Float4 rho = EvaluateInGroup<R>(in.radial, t, rr);
        Float4 s = SplatFloat4(1.0f);
        // Scale the rates before any angle is formed: a rate of 1 with modifier 2 and dt 0.5 turns
        // by 1, not 0.5.
        if (speedModified)
        {
            s = LoadFloat4(particles.speedModifier.data() + group);
            for (Float4& w : omega)
                w *= s;
            rho *= s;
        }
        // Constant angular speeds turn every group by the same angles unless a modifier scales them.
        Float4 sx = fixedTurn.sx, cx = fixedTurn.cx, sy = fixedTurn.sy, cy = fixedTurn.cy, sz = fixedTurn.sz, cz = fixedTurn.cz;
        // This condition must match the one that filled fixedTurn, or the rotation would use
        // angles that were never computed.
        if (!(O == kMinMaxCurveEvalConstant && !speedModified))
        {
            SinCosFloat4(omega[0] * dt, sx, cx);
            SinCosFloat4(omega[1] * dt, sy, cy);
            SinCosFloat4(omega[2] * dt, sz, cz);
        }

        const Float4 wx = LoadFloat4(particles.position[0].data() + group);
        const Float4 wy = LoadFloat4(particles.position[1].data() + group);
        const Float4 wz = LoadFloat4(particles.position[2].data() + group);
        Float4 p[3];
        // Positions are points, so the translation column is added here. Subtracting the offset
        // puts the orbit centre at the origin.
        for (int row = 0; row < 3; ++row)
            p[row] = Transform3(in.toLocal, wx, wy, wz, row) + (&in.toLocal[3].x)[row] - centre[row];

        // Z first, then X, then Y.
        Float4 q[3];
        q[0] = (cy * cz + sx * sy * sz) * p[0] + (sx * sy * cz - cy * sz) * p[1] + (cx * sy) * p[2];
        q[1] = (cx * sz) * p[0] + (cx * cz) * p[1] - sx * p[2];
        q[2] = (sx * cy * sz - sy * cz) * p[0] + (sx * cy * cz + sy * sz) * p[1] + (cx * cy) * p[2];

        const Float4 squared = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
        const Int4 away = squared > kRadialMinimumSquared;
        // Dividing by the length makes the push a distance. With length 2, rho 3 and dt 0.5 the
        // factor is 0.75, and the length grows to about 3.5, which is 2 plus 1.5. Lanes too near
        // the centre use 1 to keep the reciprocal root finite.
        const Float4 push = rho * dt * RsqrtFloat4(away ? squared : SplatFloat4(1.0f));
        Float4 d[3];
        // Both terms are relative to the centre, so it cancels and need not be added back. A
        // quarter turn about Z takes (1, 0, 0) to (0, 1, 0), giving (-1, 1, 0).
        for (int axis = 0; axis < 3; ++axis)
            d[axis] = (away ? q[axis] + q[axis] * push : q[axis]) - p[axis];

        Float4 scale = h;
        if (speedModified)
        {
            // The displacement already includes the modifier, so it is divided out here: velocity
            // times s times dt gives the displacement again. The absolute value lets negative
            // modifiers through, and lanes near zero add nothing instead of dividing by a tiny
            // number.
            const Int4 moving = AbsFloat4(s) > kSpeedModifierMinimum;
            scale = moving ? h / s : SplatFloat4(0.0f);
        }
        for (int row = 0; row < 3; ++row)
        {
            float* animated = particles.animatedVelocity[row].data() + group;
            StoreFloat4(animated, LoadFloat4(animated) + Transform3(in.toSimulation, d[0], d[1], d[2], row) * scale);
        }
    }
}

// The second and first dispatch levels: the leaf by the radial curve's variant, and the second
// level by the offset group's.
template<MinMaxCurveEvalClass O, MinMaxCurveEvalClass F>
void DispatchOffset(MinMaxCurveEvalClass radial, const OrbitalInputs& in, ParticleArrays& particles, size_t first, size_t end)
{
    DispatchCurveVariant(radial, [&]<MinMaxCurveEvalClass R>() { UpdateOrbital<O, F, R>(in, particles, first, end); });
}

template<MinMaxCurveEvalClass O>
void DispatchOrbital(MinMaxCurveEvalClass offset, MinMaxCurveEvalClass radial, const OrbitalInputs& in, ParticleArrays& particles,
    size_t first, size_t end)
{
    DispatchCurveVariant(offset, [&]<MinMaxCurveEvalClass F>() { DispatchOffset<O, F>(radial, in, particles, first, end); });
}
}

// Gives one variant for the whole group. Curves that differ, such as constant, curve, constant,
// fall back to the curve variant. The count must be at least 1, because the first entry is read
// unconditionally.
MinMaxCurveEvalClass GetCurveGroupVariant(MinMaxCurve* const* curves, int count)
{
    const MinMaxCurveEvalClass lead = GetMinMaxCurveEvalClass(*curves[0]);
    for (int index = 1; index < count; ++index)
    {
        if (GetMinMaxCurveEvalClass(*curves[index]) != lead)
            return kMinMaxCurveEvalCurve;
    }
    return lead;
}

void AddOrbitalVelocity(VelocityModule& module, ParticleArrays& particles, size_t first, size_t end, const Vector4f toSimulation[4],
    const Vector4f toLocal[4], Float4 dt)
{
    MinMaxCurve* const orbital[3] = { &module.orbitalX, &module.orbitalY, &module.orbitalZ };
    MinMaxCurve* const offset[3] = { &module.orbitalOffsetX, &module.orbitalOffsetY, &module.orbitalOffsetZ };
    const OrbitalInputs in {
        { ModuleCurveLanes(module.orbitalX), ModuleCurveLanes(module.orbitalY), ModuleCurveLanes(module.orbitalZ) },
        { ModuleCurveLanes(module.orbitalOffsetX), ModuleCurveLanes(module.orbitalOffsetY), ModuleCurveLanes(module.orbitalOffsetZ) },
        ModuleCurveLanes(module.radial), toSimulation, toLocal, dt };
    const MinMaxCurveEvalClass offsetVariant = GetCurveGroupVariant(offset, 3);
    const MinMaxCurveEvalClass radialVariant = GetMinMaxCurveEvalClass(module.radial);
    // The orbital variant is resolved first, then offset, then radial, ending in one UpdateOrbital
    // instance for that combination.
    DispatchCurveVariant(GetCurveGroupVariant(orbital, 3),
        [&]<MinMaxCurveEvalClass O>() { DispatchOrbital<O>(offsetVariant, radialVariant, in, particles, first, end); });
}
