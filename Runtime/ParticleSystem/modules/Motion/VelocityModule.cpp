/*
 * Adds a velocity over lifetime to particles in groups of four, driven by eleven curves that are
 * addressed by one index. Update refuses linear curves of mixed modes, then writes the speed
 * modifiers, the linear velocity and the orbital velocity; the modifiers come first because the
 * orbital velocity depends on them. IntegrateProcedural instead takes particles straight to their
 * age with the linear curves alone. CurveAt, kCurveNames and the property rows share one curve
 * order, so a curve added to one must take the same place in the others.
 */
#include "Runtime/ParticleSystem/modules/Motion/VelocityModule.h"

#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/ParticleSystem/Parameters/ClampedFieldTransfer.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ModuleSpaceTransforms.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/Motion/VelocityOrbitalKernels.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

namespace
{
// In the order of CurveAt, since Transfer pairs name and curve by index. A surplus name does not
// compile, but a missing one would leave a null pointer at the end.
const char* const kCurveNames[VelocityModule::kCurveCount] = { "x", "y", "z", "orbitalX", "orbitalY", "orbitalZ", "orbitalOffsetX",
    "orbitalOffsetY", "orbitalOffsetZ", "radial", "speedModifier" };

// The last column is what the get and set functions decode: index 0 is the flag, odd indices are
// scalars and even ones minScalars. For example orbitalOffsetY is curve 7 and owns 15 and 16. A
// row put in the middle would shift the meaning of those after it.
const ModulePropertyRow kVelocityRows[] = {
    { "VelocityModule.enabled", &PlainTypes::Bool, 0 },
    { "VelocityModule.x.scalar", &PlainTypes::Float, 1 },
    { "VelocityModule.x.minScalar", &PlainTypes::Float, 2 },
    { "VelocityModule.y.scalar", &PlainTypes::Float, 3 },
    { "VelocityModule.y.minScalar", &PlainTypes::Float, 4 },
    { "VelocityModule.z.scalar", &PlainTypes::Float, 5 },
    { "VelocityModule.z.minScalar", &PlainTypes::Float, 6 },
    { "VelocityModule.orbitalX.scalar", &PlainTypes::Float, 7 },
    { "VelocityModule.orbitalX.minScalar", &PlainTypes::Float, 8 },
    { "VelocityModule.orbitalY.scalar", &PlainTypes::Float, 9 },
    { "VelocityModule.orbitalY.minScalar", &PlainTypes::Float, 10 },
    { "VelocityModule.orbitalZ.scalar", &PlainTypes::Float, 11 },
    { "VelocityModule.orbitalZ.minScalar", &PlainTypes::Float, 12 },
    { "VelocityModule.orbitalOffsetX.scalar", &PlainTypes::Float, 13 },
    { "VelocityModule.orbitalOffsetX.minScalar", &PlainTypes::Float, 14 },
    { "VelocityModule.orbitalOffsetY.scalar", &PlainTypes::Float, 15 },
    { "VelocityModule.orbitalOffsetY.minScalar", &PlainTypes::Float, 16 },
    { "VelocityModule.orbitalOffsetZ.scalar", &PlainTypes::Float, 17 },
    { "VelocityModule.orbitalOffsetZ.minScalar", &PlainTypes::Float, 18 },
    { "VelocityModule.radial.scalar", &PlainTypes::Float, 19 },
    { "VelocityModule.radial.minScalar", &PlainTypes::Float, 20 },
    { "VelocityModule.speedModifier.scalar", &PlainTypes::Float, 21 },
    { "VelocityModule.speedModifier.minScalar", &PlainTypes::Float, 22 },
};
constexpr int32_t kVelocityRowCount = int32_t(sizeof(kVelocityRows) / sizeof(kVelocityRows[0]));

// In these modes a scalar of 0 does not mean a value of 0: with scalar 0 and minScalar 0.5 a
// particle gets something between the two. The skip tests below therefore ask for the mode as
// well.
bool IsRandomMode(const MinMaxCurve& curve)
{
    return curve.minMaxState == kMinMaxCurveTwoCurves || curve.minMaxState == kMinMaxCurveTwoScalars;
}

// Any simulation space other than world counts as local here.
bool SystemInWorld(const ParticleSystemMainSettings& settings)
{
    return settings.moveWithTransform == kSimulationSpaceWorld;
}

// Shared by Update and IntegrateProcedural, so that stepped particles and those taken straight to
// their age are moved along the same axes. Three columns are enough because a velocity takes no
// translation.
void BuildLinearTransform(Vector4f columns[3], const VelocityModule& module, const ParticleSystemMainSettings& settings,
    const ParticleSystemState& state)
{
    BuildSimulationSpaceTransform(columns, SystemInWorld(settings), module.inWorldSpace, state.m_EmitterMatrix, state.m_WorldToSimulation,
        state.m_EmitterScale);
}

// The columns of `m` applied to (x, y, z), added to three arrays at `group`.
void AddTransformed(const Vector4f m[3], const Float4 (&v)[3], float* const (&targets)[3])
{
    // Indexing from x with `row` reaches y and z, which relies on the components lying next to
    // each other in that order.
    const float* c0 = &m[0].x;
    const float* c1 = &m[1].x;
    const float* c2 = &m[2].x;
    for (int row = 0; row < 3; ++row)
        StoreFloat4(targets[row], LoadFloat4(targets[row]) + v[0] * c0[row] + v[1] * c1[row] + v[2] * c2[row]);
}

// V is the variant picked for the three curves together, so the choice is made once and not per
// group. Variants that need no age or no random value skip that work. The last group may be
// partial: an `end` of 5 also writes entries 5 to 7, so the arrays need room up to the next
// multiple of four.
template<MinMaxCurveEvalClass V>
void UpdateLinear(const ModuleCurveLanes (&curves)[3], ParticleArrays& particles, size_t first, size_t end, const Vector4f m[3])
{
    for (size_t group = first; group < end; group += 4)
    {
        const Float4 t = VariantReadsTime(V) ? LoadFloat4(particles.agePercent.data() + group) * 0.01f : SplatFloat4(0.0f);
        Float4 r[3] = { SplatFloat4(0.0f), SplatFloat4(0.0f), SplatFloat4(0.0f) };
        // One draw per axis from the particle's seed. IntegrateProcedural uses the same salt and
        // draw count, which is what gives a particle the same random velocity on both paths.
        if constexpr (VariantReadsRandom(V))
            ParticleRandomValues4(particles.seed.data() + group, kVelocityLinearSalt, r, 3);
        const Float4 v[3] = { EvaluateInGroup<V>(curves[0], t, r[0]), EvaluateInGroup<V>(curves[1], t, r[1]),
            EvaluateInGroup<V>(curves[2], t, r[2]) };
        float* const targets[3] = { particles.animatedVelocity[0].data() + group, particles.animatedVelocity[1].data() + group,
            particles.animatedVelocity[2].data() + group };
        AddTransformed(m, v, targets);
    }
}

// Stores instead of adding, so nothing of the previous step remains. The draw comes from the seed
// with a salt of its own, so a random modifier stays the same over a particle's life.
template<MinMaxCurveEvalClass V>
void EvaluateSpeedModifier(const ModuleCurveLanes& curve, ParticleArrays& particles, size_t first, size_t end)
{
    for (size_t group = first; group < end; group += 4)
    {
        const Float4 t = VariantReadsTime(V) ? LoadFloat4(particles.agePercent.data() + group) * 0.01f : SplatFloat4(0.0f);
        Float4 r = SplatFloat4(0.0f);
        if constexpr (VariantReadsRandom(V))
            ParticleRandomValues4(particles.seed.data() + group, kVelocitySpeedModifierSalt, &r, 1);
        StoreFloat4(particles.speedModifier.data() + group, curve.Evaluate4<V>(t, r));
    }
}

void UpdateSpeedModifiers(MinMaxCurve& speedModifier, ParticleArrays& particles, size_t first, size_t end)
{
    const ModuleCurveLanes curve(speedModifier);
    DispatchCurveVariant(curve.variant, [&]<MinMaxCurveEvalClass V>() { EvaluateSpeedModifier<V>(curve, particles, first, end); });
}

// Asking only x for its mode is enough, because Update has already turned away curves whose y or z
// mode differs. A single curve is scaled by its scalar, so a scalar of 0 there really means no
// velocity.
bool LinearPassRuns(const VelocityModule& module)
{
    return module.x.scalar != 0.0f || module.y.scalar != 0.0f || module.z.scalar != 0.0f || IsRandomMode(module.x);
}

// The offsets are not asked: they only place the centre, which has no effect without a turn or a
// push.
bool OrbitalPassRuns(const VelocityModule& module)
{
    return module.orbitalX.scalar != 0.0f || module.orbitalY.scalar != 0.0f || module.orbitalZ.scalar != 0.0f || module.radial.scalar != 0.0f
        || IsRandomMode(module.orbitalX) || IsRandomMode(module.radial);
}
}

VelocityModule::VelocityModule(MemLabelId label)
{
    // The curves are set up with the memory label before Reset gives them their values.
    for (int32_t k = 0; k < kCurveCount; ++k)
        InitCurve(CurveAt(k), label);
    Reset();
}

void VelocityModule::Reset()
{
    enabled = false;
    inWorldSpace = false;
    // The last curve, index 10, is a factor and rests at 1; the other ten are added or place the
    // centre and rest at 0.
    for (int32_t k = 0; k < kCurveCount; ++k)
        CurveAt(k).Reset(kMinMaxCurveScalar, k == kCurveCount - 1 ? 1.0f : 0.0f);
}

// k must lie in 0 to 10; it is not checked. The pointer list is built on each call, so a copied
// module refers to its own curves and not to those of its source.
MinMaxCurve& VelocityModule::CurveAt(int32_t k)
{
    MinMaxCurve* const curves[kCurveCount] = { &x, &y, &z, &orbitalX, &orbitalY, &orbitalZ, &orbitalOffsetX, &orbitalOffsetY,
        &orbitalOffsetZ, &radial, &speedModifier };
    return *curves[k];
}

// The order of these calls is the stored layout, so moving or inserting a field changes how plain
// binary data is read.
template<class TransferFunction>
void VelocityModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    for (int32_t k = 0; k < kCurveCount; ++k)
        TransferMinMaxCurveField(transfer, CurveAt(k), kCurveNames[k]);
    TransferBool(transfer, inWorldSpace, "inWorldSpace");
    // Pads after the one-byte flag so that whatever is stored next starts aligned.
    transfer.Align();
}

// The body of Transfer is visible only in this source file, so the versions other files link
// against have to be made here.
VOREL_INSTANTIATE_TRANSFERS(VelocityModule);

// `enabled` is not looked at here; whether the module runs is the caller's decision.
void VelocityModule::Update(const ParticleSystemMainSettings& settings, const ParticleSystemState& state, ParticleArrays& particles,
    size_t first, size_t end, Float4 dt)
{
    // Tested before anything is written, so a refused call leaves even the speed modifiers as they
    // were.
    if (y.minMaxState != x.minMaxState || z.minMaxState != x.minMaxState)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Particle Velocity curves must all be in the same mode");
        return;
    }
    if (particles.usesSpeedModifier)
        UpdateSpeedModifiers(speedModifier, particles, first, end);
    if (LinearPassRuns(*this))
    {
        Vector4f m[3];
        BuildLinearTransform(m, *this, settings, state);
        MinMaxCurve* const linear[3] = { &x, &y, &z };
        const ModuleCurveLanes curves[3] = { ModuleCurveLanes(x), ModuleCurveLanes(y), ModuleCurveLanes(z) };
        DispatchCurveVariant(GetCurveGroupVariant(linear, 3),
            [&]<MinMaxCurveEvalClass V>() { UpdateLinear<V>(curves, particles, first, end, m); });
    }
    if (OrbitalPassRuns(*this))
    {
        // Four columns this time, since an orbit depends on where the particle is and the
        // translation matters. The `false` stands where the linear pass hands over inWorldSpace:
        // the orbit curves are local whatever that flag says.
        Vector4f toSimulation[4], toLocal[4];
        BuildPointTransformPair(toSimulation, toLocal, SystemInWorld(settings), false, state.m_EmitterMatrix, state.m_WorldToSimulation);
        AddOrbitalVelocity(*this, particles, first, end, toSimulation, toLocal, dt);
    }
}

// Adds to position and animated velocity, so calling it twice moves the particles twice. Unlike
// Update it accepts axes in different modes, which is why age and random values are prepared for
// every group.
void VelocityModule::IntegrateProcedural(const ParticleSystemMainSettings& settings, const ParticleSystemState& state, ParticleArrays& particles)
{
    Vector4f m[3];
    BuildLinearTransform(m, *this, settings, state);
    const IntegratedCurveLanes integrals[3] = { IntegratedCurveLanes(x), IntegratedCurveLanes(y), IntegratedCurveLanes(z) };
    const ModuleCurveLanes values[3] = { ModuleCurveLanes(x), ModuleCurveLanes(y), ModuleCurveLanes(z) };
    const size_t count = particles.Count();
    for (size_t group = 0; group < count; group += 4)
    {
        const Float4 t = LoadFloat4(particles.agePercent.data() + group) * 0.01f;
        const Float4 inverse = LoadFloat4(particles.invStartLifetime.data() + group);
        // An endless lifetime has no age in seconds to integrate over.
        const Int4 finite = inverse != 0.0f;
        // The division also runs in lanes where the inverse is 0, but the selection drops that
        // result. An inverse of 0.25 gives 4 s.
        const Float4 lifetime = finite ? 1.0f / inverse : SplatFloat4(0.0f);
        Float4 r[3];
        ParticleRandomValues4(particles.seed.data() + group, kVelocityLinearSalt, r, 3);
        Float4 displacement[3], velocity[3];
        for (int axis = 0; axis < 3; ++axis)
        {
            // The integral runs over normalized age, so the lifetime turns it into units. A
            // constant 2 at half of a 3 s life gives 2 * 0.5 * 3 = 3.
            displacement[axis] = integrals[axis].Evaluate4(t, r[axis]) * lifetime;
            // Not scaled by the lifetime, so a particle with an endless life still receives its
            // velocity although it is not displaced.
            velocity[axis] = values[axis].EvaluateOwn4(t, r[axis]);
        }
        float* const positions[3] = { particles.position[0].data() + group, particles.position[1].data() + group,
            particles.position[2].data() + group };
        float* const animated[3] = { particles.animatedVelocity[0].data() + group, particles.animatedVelocity[1].data() + group,
            particles.animatedVelocity[2].data() + group };
        AddTransformed(m, displacement, positions);
        AddTransformed(m, velocity, animated);
    }
}

// Uses the range of each curve's integral and not its end value, so a path that goes out and
// returns is still covered. With x = 2 and y = -1 over 3 s the box runs from (0, -3, 0) to (6, 0,
// 0).
MinMaxAABB VelocityModule::CalculateVelocityBounds(const Matrix4x4f& worldToLocal, float duration) const
{
    const std::pair<float, float> ranges[3] = { x.GetIntegralRange(), y.GetIntegralRange(), z.GetIntegralRange() };
    const MinMaxAABB box(Vector3f(ranges[0].first, ranges[1].first, ranges[2].first) * duration,
        Vector3f(ranges[0].second, ranges[1].second, ranges[2].second) * duration);
    if (!inWorldSpace)
        return box;
    Matrix4x4f rotation = worldToLocal;
    // The box holds displacements, so moving it by the emitter's position would be wrong. Rotation
    // and scale stay in the matrix.
    rotation.Get(0, 3) = rotation.Get(1, 3) = rotation.Get(2, 3) = 0.0f;
    return TransformAABBSlow(box, rotation);
}

namespace
{
// Integer division sends both indices of a curve to the same k: 15 gives 14 / 2 = 7 and 16 gives
// 15 / 2 = 7, and parity then picks the half. An index above 22 would ask CurveAt for a curve that
// does not exist, so it has to be stopped before this call.
float GetVelocityProperty(ParticleSystem&, VelocityModule& module, int32_t index)
{
    if (index == 0)
        return PropertyBoolToValue(module.enabled);
    const MinMaxCurve& curve = module.CurveAt((index - 1) / 2);
    return index % 2 == 1 ? curve.scalar : curve.minScalar;
}

void SetVelocityProperty(ParticleSystem&, VelocityModule& module, int32_t index, float value)
{
    if (index == 0)
    {
        module.enabled = PropertyValueToBool(value);
        return;
    }
    MinMaxCurve& curve = module.CurveAt((index - 1) / 2);
    if (index % 2 == 1)
        curve.scalar = value;
    else
        curve.minScalar = value;
    // Either write can make the built curve and its optimized bit out of date, so both are renewed
    // from the new values at once.
    curve.SetOptimized(curve.BuildCurves());
}
}

// Names the velocity member as the module the rows belong to; the two functions are handed that
// module and so ignore the system argument.
const ModulePropertyTable<VelocityModule> kVelocityProperties = {
    &ParticleSystemModules::velocity, kVelocityRows, kVelocityRowCount, 0, GetVelocityProperty, SetVelocityProperty,
};
