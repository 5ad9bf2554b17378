#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"

class Transform;

enum ParticleSystemStopAction : int32_t
{
    kStopActionNone = 0,
    kStopActionDisable = 1,
    kStopActionDestroy = 2,
    kStopActionCallback = 3,
};

enum ParticleSystemSimulationSpace : int32_t
{
    kSimulationSpaceLocal = 0,
    kSimulationSpaceWorld = 1,
    kSimulationSpaceCustom = 2,
};

enum ParticleSystemScalingMode : int32_t
{
    kScalingModeHierarchy = 0,
    kScalingModeLocal = 1,
    kScalingModeShape = 2,
};

enum ParticleSystemPlayState : int32_t
{
    kStopped = 0,
    kPlaying = 1,
    kPaused = 2,
};

// The stored main settings of a particle system; fields carry their stored names.
struct ParticleSystemMainSettings
{
    explicit ParticleSystemMainSettings(MemLabelId label);

    void Reset();
    // Prewarming needs looping; a prewarmed system starts without delay.
    void CheckConsistency();

    MinMaxCurve startDelay;
    float lengthInSec;  // seconds
    float simulationSpeed;
    uint32_t randomSeed;
    bool autoRandomSeed;
    bool looping;
    bool prewarm;
    bool playOnAwake;
    bool useUnscaledTime;
    bool useRigidbodyForVelocity;
    int32_t stopAction;         // ParticleSystemStopAction
    int32_t moveWithTransform;  // ParticleSystemSimulationSpace
    int32_t scalingMode;        // ParticleSystemScalingMode
    PPtr<Transform> moveWithCustomTransform;
};
