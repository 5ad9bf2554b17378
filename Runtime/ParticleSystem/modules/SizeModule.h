/*
 * Holds three curves and an axis switch, which starts false both here and in ResetDefaults; keep
 * the two equal.
 */
#pragma once

#include <cstdint>

#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class SizeModule : public ParticleSystemModule
{
public:
    explicit SizeModule(MemLabelId label);
    void ResetDefaults();

    MinMaxCurve curve;
    MinMaxCurve y;
    MinMaxCurve z;
    bool separateAxes = false;
};
