/*
 * Adds a single multiplier to the base module, which ResetDefaults puts back to 1.
 */
#pragma once

#include <cstdint>

#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class ExternalForcesModule : public ParticleSystemModule
{
public:
    explicit ExternalForcesModule(MemLabelId label);
    void ResetDefaults();

    float multiplier = 1.0f;
};
