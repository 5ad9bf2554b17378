/*
 * Adds a per-axis force curve to particle velocities, either step by step or in closed form for
 * particles that start at an age. Both paths build the same matrix from the force's space to the
 * simulation space and add their results through AddScaledTransformed. Update picks one kernel for
 * the curve modes of all three axes and runs it over groups of four. Fixed draws come from the
 * particle seeds, so both paths agree on them; per-frame draws come from the module's generator,
 * which SeedRandom sets. The rest serves the bounds, serialization and the animatable properties.
 */
#include "Runtime/ParticleSystem/modules/Motion/ForceModule.h"

#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/ParticleSystem/Parameters/ClampedFieldTransfer.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ModuleSpaceTransforms.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/Emission/ShapeEmission.h"
#include "Runtime/ParticleSystem/modules/Motion/VelocityOrbitalKernels.h"
#include "Runtime/ParticleSystem/modules/ParticleModuleKernels.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

namespace
{
// The number in a row equals its position. Rows 0 to 6 follow the layout of AxisCurvesProperties,
// the enabled flag and then scalar and minScalar per axis, so reordering them would redirect
// bindings to other fields.
const ModulePropertyRow kForceRows[] = {
    { "ForceModule.enabled", &PlainTypes::Bool, 0 },
    { "ForceModule.x.scalar", &PlainTypes::Float, 1 },
    { "ForceModule.x.minScalar", &PlainTypes::Float, 2 },
    { "ForceModule.y.scalar", &PlainTypes::Float, 3 },
    { "ForceModule.y.minScalar", &PlainTypes::Float, 4 },
    { "ForceModule.z.scalar", &PlainTypes::Float, 5 },
    { "ForceModule.z.minScalar", &PlainTypes::Float, 6 },
    { "ForceModule.randomizePerFrame", &PlainTypes::Bool, 7 },
};
constexpr int32_t kForceRowCount = int32_t(sizeof(kForceRows) / sizeof(kForceRows[0]));
// Must stay the number of the randomizePerFrame row above, which the accessors handle themselves.
constexpr int32_t kRandomizePerFrameRow = 7;

// Fills the three columns that take a force from the module's space, local or world, to the
// simulation space. Sharing it keeps Update and IntegrateAgedParticles in agreement.
void BuildForceTransform(Vector4f m[3], const ForceModule& module, const ParticleSystemMainSettings& settings, const ParticleSystemState& state)
{
    BuildSimulationSpaceTransform(m, settings.moveWithTransform == kSimulationSpaceWorld, module.inWorldSpace, state.m_EmitterMatrix,
        state.m_WorldToSimulation, state.m_EmitterScale);
}

// targets += scale x M v, M given by its columns.
void AddScaledTransformed(const Vector4f m[3], const Float4 (&v)[3], Float4 scale, float* const (&targets)[3])
{
    const float* c0 = &m[0].x;
    const float* c1 = &m[1].x;
    const float* c2 = &m[2].x;
    // Each row takes one component from every column. With a quarter turn about z the first column
    // is (0, 1, 0), so a force of 2 along x with scale 0.5 adds 1 to y.
    for (int row = 0; row < 3; ++row)
        StoreFloat4(targets[row], LoadFloat4(targets[row]) + scale * (v[0] * c0[row] + v[1] * c1[row] + v[2] * c2[row]));
}

// The curve variant and the source of the draws are template parameters, so the loop does not
// branch on them. Whole groups are loaded and stored: for the range 0 to 6 the second group writes
// 4 to 7, so the arrays must have room up to the end of the last group.
template<MinMaxCurveEvalClass V, bool perFrame>
void AccelerateGroups(const ModuleCurveLanes (&axes)[3], Rand4& random, ParticleArrays& particles, size_t first, size_t end, Float4 dt,
    const Vector4f m[3])
{
    const Float4 zero = SplatFloat4(0.0f);
    for (size_t group = first; group < end; group += 4)
    {
        // Ages are stored as percent and curves run over 0 to 1, so 50 becomes 0.5.
        const Float4 t = VariantReadsTime(V) ? LoadFloat4(particles.agePercent.data() + group) * 0.01f : zero;
        Float4 r[3] = { zero, zero, zero };
        if constexpr (perFrame)
        {
            // Three draws per lane in every variant, so the sequence does not depend on the mode.
            for (Float4& draw : r)
                draw = DrawUniform4(random);
        }
        else if constexpr (VariantReadsRandom(V))
        {
            // Seed and salt give a particle the same three values in every step, one per axis.
            ParticleRandomValues4(particles.seed.data() + group, kForceSalt, r, 3);
        }
        const Float4 force[3] = { EvaluateInGroup<V>(axes[0], t, r[0]), EvaluateInGroup<V>(axes[1], t, r[1]), EvaluateInGroup<V>(axes[2], t, r[2]) };
        float* const targets[3] = { particles.velocity[0].data() + group, particles.velocity[1].data() + group, particles.velocity[2].data() + group };
        AddScaledTransformed(m, force, dt, targets);
    }
}
}

ForceModule::ForceModule(MemLabelId label)
{
    InitCurve(x, label);
    InitCurve(y, label);
    InitCurve(z, label);
    // Reset leaves the generator alone, so it gets a defined state here, before any SeedRandom.
    random.SetSeed(0);
    Reset();
}

void ForceModule::Reset()
{
    enabled = false;
    x.Reset(kMinMaxCurveScalar, 0.0f);
    y.Reset(kMinMaxCurveScalar, 0.0f);
    z.Reset(kMinMaxCurveScalar, 0.0f);
    inWorldSpace = false;
    randomizePerFrame = false;
}

template<class TransferFunction>
void ForceModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    TransferMinMaxCurveField(transfer, x, "x");
    TransferMinMaxCurveField(transfer, y, "y");
    TransferMinMaxCurveField(transfer, z, "z");
    TransferBool(transfer, inWorldSpace, "inWorldSpace");
    TransferBool(transfer, randomizePerFrame, "randomizePerFrame");
    // Pads after the two bools so that the next data in the stream starts aligned.
    transfer.Align();
}

// The body of Transfer is visible only in this source file, so its instantiations for other
// callers have to be made here.
VOREL_INSTANTIATE_TRANSFERS(ForceModule);

void ForceModule::Update(const ParticleSystemMainSettings& settings, const ParticleSystemState& state, ParticleArrays& particles, size_t first,
    size_t end, Float4 dt)
{
    // Returns before any draw, so an empty range does not advance the generator.
    if (first >= end)
        return;
    Vector4f m[3];
    BuildForceTransform(m, *this, settings, state);
    MinMaxCurve* const group[3] = { &x, &y, &z };
    const ModuleCurveLanes axes[3] = { ModuleCurveLanes(x), ModuleCurveLanes(y), ModuleCurveLanes(z) };
    // The variant must suit all three axes together, as one kernel evaluates them; the per-frame
    // flag is likewise settled once per call instead of once per group.
    DispatchCurveVariant(GetCurveGroupVariant(group, 3), [&]<MinMaxCurveEvalClass V>() {
        if (randomizePerFrame)
            AccelerateGroups<V, true>(axes, random, particles, first, end, dt, m);
        else
            AccelerateGroups<V, false>(axes, random, particles, first, end, dt, m);
    });
}

// Time in the curves is normalized, so a single integral is scaled by the lifetime and a double
// one by its square. For a constant force of 4, a lifetime of 2 s and an age of 50%, the integrals
// are 2 and 0.5, which give a velocity of 4 and a displacement of 2. Just the force's own share is
// added, not the drift of the velocity the particle already had.
void ForceModule::IntegrateAgedParticles(const ParticleSystemMainSettings& settings, const ParticleSystemState& state, ParticleArrays& particles)
{
    Vector4f m[3];
    BuildForceTransform(m, *this, settings, state);
    const IntegratedCurveLanes once[3] = { IntegratedCurveLanes(x), IntegratedCurveLanes(y), IntegratedCurveLanes(z) };
    // The second argument asks for the double integral, which yields displacement instead of
    // velocity.
    const IntegratedCurveLanes twice[3] = { IntegratedCurveLanes(x, true), IntegratedCurveLanes(y, true), IntegratedCurveLanes(z, true) };
    const size_t count = particles.Count();
    for (size_t group = 0; group < count; group += 4)
    {
        const Float4 t = LoadFloat4(particles.agePercent.data() + group) * 0.01f;
        const Float4 inverse = LoadFloat4(particles.invStartLifetime.data() + group);
        // An endless lifetime has no age in seconds to integrate over.
        const Float4 lifetime = inverse != 0.0f ? 1.0f / inverse : SplatFloat4(0.0f);
        Float4 r[3];
        // Seed draws are used even with randomizePerFrame, and the generator is not advanced.
        ParticleRandomValues4(particles.seed.data() + group, kForceSalt, r, 3);
        Float4 displacement[3], velocity[3];
        for (int axis = 0; axis < 3; ++axis)
        {
            displacement[axis] = twice[axis].Evaluate4(t, r[axis]);
            velocity[axis] = once[axis].Evaluate4(t, r[axis]);
        }
        float* const positions[3] = { particles.position[0].data() + group, particles.position[1].data() + group,
            particles.position[2].data() + group };
        float* const velocities[3] = { particles.velocity[0].data() + group, particles.velocity[1].data() + group,
            particles.velocity[2].data() + group };
        AddScaledTransformed(m, displacement, lifetime * lifetime, positions);
        AddScaledTransformed(m, velocity, lifetime, velocities);
    }
}

MinMaxAABB ForceModule::CalculateForceBounds(const Matrix4x4f& matrix, float duration) const
{
    const std::pair<float, float> ranges[3] = { x.GetDoubleIntegralRange(), y.GetDoubleIntegralRange(), z.GetDoubleIntegralRange() };
    const float squared = duration * duration;
    // A constant 3 has a double integral from 0 to 1.5 over normalized time; two seconds scale
    // that by 4, so the box reaches 6.
    const MinMaxAABB box(Vector3f(ranges[0].first, ranges[1].first, ranges[2].first) * squared,
        Vector3f(ranges[0].second, ranges[1].second, ranges[2].second) * squared);
    if (!inWorldSpace)
        return box;
    Matrix4x4f rotation = matrix;
    // The box holds offsets, not places, so the translation must not shift it.
    rotation.Get(0, 3) = rotation.Get(1, 3) = rotation.Get(2, 3) = 0.0f;
    return TransformAABBSlow(box, rotation);
}

void ForceModule::SeedRandom(const ParticleSystemMainSettings& settings)
{
    random.SetSeed(settings.randomSeed);
}

namespace
{
float GetForceProperty(ParticleSystem&, ForceModule& module, int32_t index)
{
    // Handled first because the axis view below covers just the enabled flag and the six scalars.
    if (index == kRandomizePerFrameRow)
        return PropertyBoolToValue(module.randomizePerFrame);
    AxisCurvesProperties axes { module.enabled, { &module.x, &module.y, &module.z }, nullptr };
    return axes.Get(index);
}

void SetForceProperty(ParticleSystem&, ForceModule& module, int32_t index, float value)
{
    if (index == kRandomizePerFrameRow)
    {
        module.randomizePerFrame = PropertyValueToBool(value);
        return;
    }
    // The view refers to the module's own flag and curves, so Set writes through to them.
    AxisCurvesProperties axes { module.enabled, { &module.x, &module.y, &module.z }, nullptr };
    axes.Set(index, value);
}
}

// The header's extern declaration gives this const table external linkage, so the bindings there
// can name it as a template argument.
const ModulePropertyTable<ForceModule> kForceProperties = {
    &ParticleSystemModules::force, kForceRows, kForceRowCount, 0, GetForceProperty, SetForceProperty,
};
