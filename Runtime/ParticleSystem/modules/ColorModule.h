/*
 * One colour gradient on top of the shared module state; the constructor applies ResetDefaults
 * itself.
 */
#pragma once

#include <cstdint>

#include "Runtime/ParticleSystem/Parameters/MinMaxGradient.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class ColorModule : public ParticleSystemModule
{
public:
    explicit ColorModule(MemLabelId label);
    void ResetDefaults();

    MinMaxGradient gradient;
};
