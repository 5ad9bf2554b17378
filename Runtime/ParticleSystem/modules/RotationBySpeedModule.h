/*
 * Holds three curves and a range; the plain fields' initialisers match ResetDefaults, so a changed
 * default must be changed in both places.
 */
#pragma once

#include <cstdint>

#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class RotationBySpeedModule : public ParticleSystemModule
{
public:
    explicit RotationBySpeedModule(MemLabelId label);
    void ResetDefaults();

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve curve;
    bool separateAxes = false;
    float rangeMin = 0.0f;
    float rangeMax = 1.0f;
};
