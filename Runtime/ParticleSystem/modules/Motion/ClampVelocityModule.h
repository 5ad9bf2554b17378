#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Float4.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/modules/ModulePropertyBindings.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class ParticleArrays;
struct ParticleSystemMainSettings;
struct ParticleSystemState;

// Random salts of the limit and drag curves; a particle keeps its draws for life.
constexpr uint32_t kClampVelocityLimitSalt = 322376503u;
constexpr uint32_t kClampVelocityDragSalt = 2792948374u;

// Limits how fast particles move over their lifetime and slows them by drag. The excess of the
// total velocity (velocity plus this step's animated velocity) over a limit is removed by the
// fraction `dampen` per thirtieth of a second, whatever the step length; drag then takes a
// deceleration off the speed, never reversing it. Only the velocity is written.
class ClampVelocityModule : public ParticleSystemModule
{
public:
    explicit ClampVelocityModule(MemLabelId label);
    // Disabled, both spaces and separateAxis off, both drag multipliers on, dampen 0, drag constant
    // 0; the four limits keep their values.
    void Reset();

    static const char* GetTypeString() { return "ClampVelocityModule"; }
    // "enabled", the four limits (never below 0), the four flags, "dampen" (0-1), "drag" (0-100000).
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // One step of [first, end), groups of four from `first` (up to three entries past `end` are
    // touched): the limit when dampen is above 0, then the drag when its scalar is not 0.
    void Update(const ParticleSystemMainSettings& settings, const ParticleSystemState& state, ParticleArrays& particles, size_t first,
        size_t end, Float4 dt);

    MinMaxCurve x;  // per-axis limits under separateAxis
    MinMaxCurve y;
    MinMaxCurve z;
    MinMaxCurve magnitude;  // the speed limit otherwise
    MinMaxCurve drag;
    bool separateAxis = false;
    bool inWorldSpace = false;  // the per-axis limits are world-space values
    bool multiplyDragByParticleSize = true;
    bool multiplyDragByParticleVelocity = true;
    float dampen = 0.0f;  // fraction of the excess removed per 1/30 s
};

// "enabled", the scalars of x, y, z and magnitude (never below 0), "dampen" (0-1) and the drag
// scalars (0-100000).
extern const ModulePropertyTable<ClampVelocityModule> kClampVelocityProperties;
using ClampVelocityModulePropertyBindings = ModulePropertyBindings<ClampVelocityModule, kClampVelocityProperties>;
