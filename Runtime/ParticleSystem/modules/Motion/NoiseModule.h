#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Float4.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/modules/ModulePropertyBindings.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class ParticleArrays;
struct ParticleSystemMainSettings;

// Moves, turns and scales particles with a turbulent field (the curl of gradient noise sampled at
// each particle), scaled by strength, damping and the position, rotation and size amounts.
class NoiseModule : public ParticleSystemModule
{
public:
    explicit NoiseModule(MemLabelId label);
    // Every setting to its default, the scroll to 0.
    void Reset();

    static const char* GetTypeString() { return "NoiseModule"; }
    // separateAxes is stored before frequency; every field is held in its range afterwards.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // The ranges the transfers and bindings keep.
    void ClampSettings();

    // One step over particles [first, end), first a multiple of 4: in a full step the scroll
    // advances by lane 0 of `deltaTime` first. The field is added to the animated velocity and,
    // with a rotation amount, to the rotation; the noise attributes that exist are written.
    // Ranges over 500 particles are split into jobs, waited for before returning.
    void Update(const ParticleSystemMainSettings& settings, ParticleArrays& particles, size_t first, size_t end,
        Float4 deltaTime, bool fullStep, float playbackTime);
    // The size pass: the sizes of [first, end) times max(0, 1 + 0.5 x sizeAmount x current noise),
    // from the size modules' result when `sizeWritten`, else from the start sizes.
    void UpdateSize(ParticleArrays& particles, bool sizeWritten, size_t first, size_t end);
    void ResetScrollOffset() { scrollOffset = 0.0f; }

    MinMaxCurve strength;  // x, or every axis without separateAxes
    MinMaxCurve strengthY;
    MinMaxCurve strengthZ;
    float frequency = 0.5f;
    bool separateAxes = false;
    bool damping = true;  // the field divided by the frequency
    int32_t octaves = 1;
    float octaveMultiplier = 0.5f;
    float octaveScale = 2.0f;
    int32_t quality = 2;  // 0, 1, 2: one, two or three noise dimensions
    MinMaxCurve scrollSpeed;
    MinMaxCurve remap;  // x, or every axis without separateAxes
    MinMaxCurve remapY;
    MinMaxCurve remapZ;
    bool remapEnabled = false;
    MinMaxCurve positionAmount;
    MinMaxCurve rotationAmount;
    MinMaxCurve sizeAmount;
    float scrollOffset = 0.0f;  // run time only: how far the field has scrolled
};

// How the noise update divides a range of `count` particles: jobs of at most 500 particles, each
// `chunk` long (a multiple of 4) but the last.
struct NoiseJobSplit
{
    size_t jobs;
    size_t chunk;
};
NoiseJobSplit SplitNoiseJobs(size_t count);

// 25 rows: "enabled", the curve scalars and the frequency, damping and octave factors.
extern const ModulePropertyTable<NoiseModule> kNoiseProperties;
using NoiseModulePropertyBindings = ModulePropertyBindings<NoiseModule, kNoiseProperties>;
