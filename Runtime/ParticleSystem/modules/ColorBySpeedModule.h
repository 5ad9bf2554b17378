/*
 * A colour gradient with the range it is spread over, 0 to 1 until changed; the constructor
 * applies ResetDefaults itself.
 */
#pragma once

#include <cstdint>

#include "Runtime/ParticleSystem/Parameters/MinMaxGradient.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    explicit ColorBySpeedModule(MemLabelId label);
    void ResetDefaults();

    MinMaxGradient gradient;
    float rangeMin = 0.0f;
    float rangeMax = 1.0f;
};
