/*
 * Holds one module's settings beside its running state: ResetDefaults restores the curves, ratio,
 * range flag and maxLights but leaves the generator, lightData and lightCount as they are.
 */
#pragma once

#include <cstdint>

#include "Runtime/Math/Random/Random.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class LightsModule : public ParticleSystemModule
{
public:
    explicit LightsModule(MemLabelId label);
    void ResetDefaults();

    MinMaxCurve rangeCurve;
    MinMaxCurve intensityCurve;
    float ratio = 0.0f;
    bool range = true;  // sizes affect the light range
    int32_t maxLights = 20;
    uint32_t lightData = 0;
    RandomState random;
    uint32_t lightCount = 0;
};
