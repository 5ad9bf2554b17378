/*
 * Groups three curves with two flags and a random generator; ResetDefaults restores the curves and
 * flags but not the generator.
 */
#pragma once

#include <cstdint>

#include "Runtime/Math/Random/Rand4.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class ForceModule : public ParticleSystemModule
{
public:
    explicit ForceModule(MemLabelId label);
    void ResetDefaults();

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool inWorldSpace = false;
    bool randomizePerFrame = false;
    Rand4 random;
};
