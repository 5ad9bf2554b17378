/*
 * Adds the emitter's velocity, scaled by a curve factor, to the animated velocity of a range of
 * particles, four at a time. Update decides whether there is anything to add, turns the curve into
 * lanes and dispatches to the AddInherited variant that does the arithmetic. Transfer and the
 * property setter hold the curve's scalars to the same limit, so loaded and bound values share one
 * range.
 */
#include "Runtime/ParticleSystem/modules/Motion/InheritVelocityModule.h"

#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/ParticleSystem/Parameters/ClampedFieldTransfer.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleEmission.h"
#include "Runtime/ParticleSystem/modules/ParticleModuleKernels.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

namespace
{
// The last column is the index that the getter and setter below branch on, so a new or moved row
// needs the same change in both.
const ModulePropertyRow kInheritVelocityRows[] = {
    { "InheritVelocityModule.enabled", &PlainTypes::Bool, 0 },
    { "InheritVelocityModule.m_Curve.scalar", &PlainTypes::Float, 1 },
    { "InheritVelocityModule.m_Curve.minScalar", &PlainTypes::Float, 2 },
};
constexpr int32_t kInheritVelocityRowCount = int32_t(sizeof(kInheritVelocityRows) / sizeof(kInheritVelocityRows[0]));

// The source is the emitter's present velocity (one vector) or each particle's at birth.
template<MinMaxCurveEvalClass V, bool atBirth>
void AddInherited(const ModuleCurveLanes& curve, const Vector3f& emitterVelocity, ParticleArrays& particles, size_t first, size_t end)
{
    const Float4 zero = SplatFloat4(0.0f);
    // The last group is handled whole: with first 0 and end 5 the second group covers lanes 4 to
    // 7, so the arrays need storage up to the end of that group.
    for (size_t group = first; group < end; group += 4)
    {
        const Float4 t = VariantReadsTime(V) ? LoadFloat4(particles.agePercent.data() + group) * 0.01f : zero;
        Float4 r = zero;
        // The number depends on the particle's seed and a fixed salt, so a particle draws the same
        // one at every step.
        if constexpr (VariantReadsRandom(V))
            r = ParticleSeedRandom4(particles.seed.data() + group, kInheritVelocitySalt);
        const Float4 factor = curve.Evaluate4<V>(t, r);
        for (int axis = 0; axis < 3; ++axis)
        {
            // The birth arrays are read only in the atBirth variant, which Update enters only if
            // usesEmitterVelocity is set.
            const Float4 source = atBirth ? LoadFloat4(particles.emitterVelocity[axis].data() + group) : SplatFloat4(emitterVelocity[axis]);
            float* target = particles.animatedVelocity[axis].data() + group;
            StoreFloat4(target, LoadFloat4(target) + source * factor);
        }
    }
}
}

InheritVelocityModule::InheritVelocityModule(MemLabelId label)
{
    InitCurve(m_Curve, label);
    Reset();
}

void InheritVelocityModule::Reset()
{
    enabled = false;
    m_Mode = 0;
    m_Curve.Reset(kMinMaxCurveScalar, 0.0f);
}

template<class TransferFunction>
void InheritVelocityModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(m_Mode, "m_Mode");
    // Clamping after the transfer covers reads and writes alike: 5 becomes 1 and -3 becomes 0, so
    // a mode other than 0 means 1 in Update.
    m_Mode = m_Mode < 0 ? 0 : (m_Mode >= 2 ? 1 : m_Mode);
    TransferMinMaxCurveField(transfer, m_Curve, "m_Curve");
    ClampCurveScalarsBounded(m_Curve, -kCurveValueLimit, kCurveValueLimit);
}

VOREL_INSTANTIATE_TRANSFERS(InheritVelocityModule);

void InheritVelocityModule::Update(const ParticleSystemMainSettings& settings, const ParticleSystemState& state, ParticleArrays& particles,
    size_t first, size_t end)
{
    // The enabled flag is not read here, so the caller has to test it.
    if (settings.moveWithTransform != kSimulationSpaceWorld || first >= end)
        return;
    const bool atBirth = m_Mode == 0;
    // A constant factor at birth was applied by the emission; without the stored birth
    // velocities there is nothing to inherit from.
    if (atBirth && (!m_Curve.UsesMaxCurve() || !particles.usesEmitterVelocity))
        return;
    const ModuleCurveLanes curve(m_Curve);
    const Vector3f& emitterVelocity = state.emitterVelocity;
    // The variant and the mode become template arguments once per call, which keeps those choices
    // out of the loop over groups.
    DispatchCurveVariant(curve.variant, [&]<MinMaxCurveEvalClass V>() {
        if (atBirth)
            AddInherited<V, true>(curve, emitterVelocity, particles, first, end);
        else
            AddInherited<V, false>(curve, emitterVelocity, particles, first, end);
    });
}

namespace
{
float GetInheritVelocityProperty(ParticleSystem&, InheritVelocityModule& module, int32_t index)
{
    switch (index)
    {
        case 0: return PropertyBoolToValue(module.enabled);
        case 1: return module.m_Curve.scalar;
        case 2: return module.m_Curve.minScalar;
        default: return 0.0f;
    }
}

void SetInheritVelocityProperty(ParticleSystem&, InheritVelocityModule& module, int32_t index, float value)
{
    // Both scalars go through clamping setters, so a write of 250000 is kept as 100000.
    if (index == 0)
        module.enabled = PropertyValueToBool(value);
    else if (index == 1)
        SetCurveScalarProperty(module.m_Curve, value, -kCurveValueLimit, kCurveValueLimit);
    else
        SetCurveMinScalarProperty(module.m_Curve, value, -kCurveValueLimit, kCurveValueLimit);
}
}

const ModulePropertyTable<InheritVelocityModule> kInheritVelocityProperties = {
    &ParticleSystemModules::inheritVelocity, kInheritVelocityRows, kInheritVelocityRowCount, 0, GetInheritVelocityProperty, SetInheritVelocityProperty,
};
