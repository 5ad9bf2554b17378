/*
 * Holds three curves and a range; the constructor runs ResetDefaults last, so its values win over
 * the initialisers written here.
 */
#pragma once

#include <cstdint>

#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class SizeBySpeedModule : public ParticleSystemModule
{
public:
    explicit SizeBySpeedModule(MemLabelId label);
    void ResetDefaults();

    MinMaxCurve curve;
    MinMaxCurve y;
    MinMaxCurve z;
    bool separateAxes = false;
    float rangeMin = 0.0f;
    float rangeMax = 1.0f;
};
