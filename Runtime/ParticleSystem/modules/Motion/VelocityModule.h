#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Float4.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/modules/ModulePropertyBindings.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class ParticleArrays;
struct Matrix4x4f;
struct MinMaxAABB;
struct ParticleSystemMainSettings;
struct ParticleSystemState;

// Velocity over a particle's lifetime: a linear velocity (x, y, z), an orbit about a centre
// (angular speeds orbitalX-Z about the local axes, centre orbitalOffsetX-Z in local space), a
// push away from that centre (radial) and a factor on the whole speed (speedModifier). The
// module adds to the animated velocity only; the core's integration moves the particles.
class VelocityModule : public ParticleSystemModule
{
public:
    explicit VelocityModule(MemLabelId label);
    // Disabled, local space, the ten velocity curves constant 0, speedModifier constant 1.
    void Reset();

    static const char* GetTypeString() { return "VelocityModule"; }
    // "enabled", the eleven curves in field order, then "inWorldSpace"; every curve's optimized
    // bit rebuilt after it is transferred, also by the writer.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // One step of [first, end), groups of four from `first` (up to three entries past `end` are
    // touched): the speed-modifier values (when the arrays keep them), then the linear and the
    // orbital velocity. Every lane of `dt` must be above 0. Linear curves in different modes log
    // an error and change nothing.
    void Update(const ParticleSystemMainSettings& settings, const ParticleSystemState& state, ParticleArrays& particles, size_t first,
        size_t end, Float4 dt);
    // Every particle moved by the linear curves' integral over its age and given their velocity at
    // that age, at once; each axis in its own curve mode.
    void IntegrateProcedural(const ParticleSystemMainSettings& settings, const ParticleSystemState& state, ParticleArrays& particles);
    // The box the linear curves can carry a particle over `duration` seconds; with inWorldSpace
    // turned by the 3x3 part of `worldToLocal` (its translation is ignored).
    MinMaxAABB CalculateVelocityBounds(const Matrix4x4f& worldToLocal, float duration) const;

    // Curve k of the field order (0 x ... 10 speedModifier).
    MinMaxCurve& CurveAt(int32_t k);

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    MinMaxCurve orbitalX;  // radians per second about the local axes
    MinMaxCurve orbitalY;
    MinMaxCurve orbitalZ;
    MinMaxCurve orbitalOffsetX;  // orbit centre in the system's local space
    MinMaxCurve orbitalOffsetY;
    MinMaxCurve orbitalOffsetZ;
    MinMaxCurve radial;  // units per second away from the centre; negative pulls in
    MinMaxCurve speedModifier;
    bool inWorldSpace = false;  // x, y and z are world-space values

    static constexpr int32_t kCurveCount = 11;
};

// "enabled" and the scalar and minScalar of each of the eleven curves (index 2k + 1 and 2k + 2
// for curve k), stored as given.
extern const ModulePropertyTable<VelocityModule> kVelocityProperties;
using VelocityModulePropertyBindings = ModulePropertyBindings<VelocityModule, kVelocityProperties>;
