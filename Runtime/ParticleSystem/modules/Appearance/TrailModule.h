#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Float4.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxGradient.h"
#include "Runtime/ParticleSystem/modules/ModulePropertyBindings.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class ParticleArrays;
struct ParticleSystemMainSettings;
struct ParticleSystemState;

// Trails behind particles. In mode 0 each step records the chosen particles' positions with a time
// stamp into their rings of points and drops the points that have outlived the trail's lifetime;
// the renderer turns the rings, or in mode 1 its ribbons, into geometry.
class TrailModule : public ParticleSystemModule
{
public:
    explicit TrailModule(MemLabelId label);
    // Every setting to its default; no clear pending and the clock at 0.
    void Reset();

    static const char* GetTypeString() { return "TrailModule"; }
    // Every field held in its range afterwards; a mode or worldSpace that changed empties every
    // trail at the next step.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // One step of trail bookkeeping for the particles from `first`: the clock advances by lane 0 of
    // `laneTimes`, old points expire and the chosen live particles that moved far enough record a
    // point. Full rings double for every particle at once.
    void Update(const ParticleSystemMainSettings& settings, const ParticleSystemState& state, ParticleArrays& particles,
        size_t first, Float4 laneTimes);
    // How long the points of particle `index` live, in seconds: the lifetime curve's fraction of the
    // start lifetime, times the largest size axis with sizeAffectsLifetime (`sizes` x, y, z).
    float ParticleTrailLifetime(const ParticleArrays& particles, size_t index, const float* const sizes[3]);

    int32_t mode = 0;  // 0 particles, 1 ribbon
    float ratio = 1.0f;  // share of the particles that get a trail
    MinMaxCurve lifetime;  // fraction of the start lifetime, over the particle's normalized age
    float minVertexDistance = 0.2f;
    int32_t textureMode = 0;
    int32_t ribbonCount = 1;
    bool worldSpace = false;
    bool dieWithParticles = true;
    bool sizeAffectsWidth = true;
    bool sizeAffectsLifetime = false;
    bool inheritParticleColor = true;
    bool generateLightingData = false;
    bool splitSubEmitterRibbons = false;
    MinMaxGradient colorOverLifetime;
    MinMaxCurve widthOverTrail;
    MinMaxGradient colorOverTrail;
    bool pendingClear = false;  // run time only: empty every ring at the next step
    float clock = 0.0f;         // run time only: seconds, the time stamp of new points
};

// 27 rows: "enabled", ratio, the curve scalars, minVertexDistance, four bools and both gradients'
// colours.
extern const ModulePropertyTable<TrailModule> kTrailProperties;
using TrailModulePropertyBindings = ModulePropertyBindings<TrailModule, kTrailProperties>;
