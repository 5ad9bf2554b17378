#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Float4.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/ParticleSystem/modules/ParticleModuleKernels.h"

class ParticleArrays;
class VelocityModule;

// Random salts of the velocity module's parameters; a particle keeps its draws for life.
constexpr uint32_t kVelocityLinearSalt = 0xE0FBD834u;
constexpr uint32_t kVelocitySpeedModifierSalt = 0xBA821F34u;
constexpr uint32_t kVelocityOrbitalSalt = 0xD1293BACu;
constexpr uint32_t kVelocityOffsetSalt = 0x348BBBC3u;
constexpr uint32_t kVelocityRadialSalt = 0xCAB3921Du;

// The kernel variant of a group of curves read by one kernel: the lead's (the first curve's)
// variant when every curve has it; otherwise the curve variant, whose kernels evaluate each
// curve in its own variant, so no curve is read through data it lacks.
MinMaxCurveEvalClass GetCurveGroupVariant(MinMaxCurve* const* curves, int count);

// A curve read in its group's kernel variant V: V's specialised form, or each curve's own
// variant on the general path.
template<MinMaxCurveEvalClass V>
inline Float4 EvaluateInGroup(const ModuleCurveLanes& curve, Float4 t, Float4 r)
{
    if constexpr (V == kMinMaxCurveEvalCurve)
        return curve.EvaluateOwn4(t, r);
    else
        return curve.Evaluate4<V>(t, r);
}

// The orbit and radial push of [first, end) added to the animated velocity as the velocity that
// covers this step's displacement. `toSimulation` carries local displacements back, `toLocal`
// takes positions into the system's local space (columns, the fourth the translation). The mode
// combination is resolved once, through one kernel per (orbital, offset, radial) variant.
void AddOrbitalVelocity(VelocityModule& module, ParticleArrays& particles, size_t first, size_t end, const Vector4f toSimulation[4],
    const Vector4f toLocal[4], Float4 dt);
