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
    // Every field held in its range: lengthInSec 0.05-100000, simulationSpeed 0-100, stopAction
    // 0-3, moveWithTransform and scalingMode 0-2, startDelay's scalars not negative.
    void ClampToRanges();

    // The fields of the "ParticleSystem" node (version 5), each clamped after it is transferred.
    // An automatically seeded system stores 0 as its seed and ignores a stored one. The
    // converting read takes the older forms: a float start delay and no scaling mode (version 1),
    // a seed of 0 meaning automatic seeding (up to 3), a bool "moveWithTransform" (up to 4).
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    MinMaxCurve startDelay;
    float lengthInSec;  // seconds
    float simulationSpeed;
    uint32_t randomSeed;  // stored as an int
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
