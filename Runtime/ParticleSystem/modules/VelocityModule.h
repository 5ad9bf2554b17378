/*
 * Holds eleven curves and a space switch. The curves have no initialisers here, so their starting
 * values come from ResetDefaults, which the constructor calls after initialising them.
 */
#pragma once

#include <cstdint>

#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class VelocityModule : public ParticleSystemModule
{
public:
    explicit VelocityModule(MemLabelId label);
    void ResetDefaults();

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    MinMaxCurve orbitalX;
    MinMaxCurve orbitalY;
    MinMaxCurve orbitalZ;
    MinMaxCurve orbitalOffsetX;
    MinMaxCurve orbitalOffsetY;
    MinMaxCurve orbitalOffsetZ;
    MinMaxCurve radial;
    MinMaxCurve speedModifier;
    bool inWorldSpace = false;
};
