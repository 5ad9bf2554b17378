#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/modules/ModulePropertyBindings.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class ParticleArrays;
struct ParticleSystemMainSettings;
struct ParticleSystemState;

// Lets particles of a world-space system take on part of the emitter's motion: the velocity it
// had at each particle's birth (mode 0) or its velocity of every step (mode 1), times m_Curve.
// A constant factor at birth is applied once by the emission; the rest is added to the animated
// velocity of every step, so it never accumulates.
class InheritVelocityModule : public ParticleSystemModule
{
public:
    explicit InheritVelocityModule(MemLabelId label);
    // Disabled, mode 0, the factor constant 0.
    void Reset();

    static const char* GetTypeString() { return "InheritVelocityModule"; }
    // "enabled", "m_Mode" (0 or 1 after any serializer), "m_Curve" (scalars within +-100000).
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The inherited part of [first, end)'s animated velocity, groups of four from `first`.
    void Update(const ParticleSystemMainSettings& settings, const ParticleSystemState& state, ParticleArrays& particles, size_t first,
        size_t end);

    MinMaxCurve m_Curve;
    int32_t m_Mode = 0;  // 0 at birth, 1 over the lifetime
};

// "enabled" and the factor's scalars (within +-100000).
extern const ModulePropertyTable<InheritVelocityModule> kInheritVelocityProperties;
using InheritVelocityModulePropertyBindings = ModulePropertyBindings<InheritVelocityModule, kInheritVelocityProperties>;
