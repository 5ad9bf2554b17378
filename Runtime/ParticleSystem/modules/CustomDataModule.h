/*
 * Two independent sets of custom data, each with four curves, a gradient and a mode. The mode is a
 * plain field, so changing it leaves that set's curves and gradient as they were.
 */
#pragma once

#include <cstdint>

#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxGradient.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class CustomDataModule : public ParticleSystemModule
{
public:
    explicit CustomDataModule(MemLabelId label);
    void ResetDefaults();

    MinMaxCurve vector0_0;
    MinMaxCurve vector0_1;
    MinMaxCurve vector0_2;
    MinMaxCurve vector0_3;
    MinMaxCurve vector1_0;
    MinMaxCurve vector1_1;
    MinMaxCurve vector1_2;
    MinMaxCurve vector1_3;
    MinMaxGradient color0;
    MinMaxGradient color1;
    int32_t mode0 = 0;  // 0 off, 1 vector, 2 colour
    int32_t mode1 = 0;
};
