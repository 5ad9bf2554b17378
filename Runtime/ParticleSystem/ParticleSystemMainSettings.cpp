#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"

ParticleSystemMainSettings::ParticleSystemMainSettings(MemLabelId label)
{
    startDelay.label = label;
    Reset();
}

void ParticleSystemMainSettings::Reset()
{
    startDelay.Reset(kMinMaxCurveScalar, 0.0f);
    lengthInSec = 5.0f;
    simulationSpeed = 1.0f;
    randomSeed = 0;
    autoRandomSeed = true;
    looping = true;
    prewarm = false;
    playOnAwake = true;
    useUnscaledTime = false;
    useRigidbodyForVelocity = true;
    stopAction = kStopActionNone;
    moveWithTransform = kSimulationSpaceLocal;
    scalingMode = kScalingModeLocal;
}

void ParticleSystemMainSettings::CheckConsistency()
{
    if (!looping)
        prewarm = false;
    else if (prewarm)
        startDelay.Reset(kMinMaxCurveScalar, 0.0f);
}
