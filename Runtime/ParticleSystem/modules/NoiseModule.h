/*
 * Declares the settings of a particle noise module as public fields beside the inherited enabled
 * switch.
 */
#pragma once

#include <cstdint>

#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class NoiseModule : public ParticleSystemModule
{
public:
    explicit NoiseModule(MemLabelId label);
    void ResetDefaults();

    MinMaxCurve strength;
    MinMaxCurve strengthY;
    MinMaxCurve strengthZ;
    MinMaxCurve scrollSpeed;
    MinMaxCurve remap;
    MinMaxCurve remapY;
    MinMaxCurve remapZ;
    MinMaxCurve positionAmount;
    MinMaxCurve rotationAmount;
    MinMaxCurve sizeAmount;
    // ResetDefaults assigns this and the next three fields again from the constructor, so its
    // values win over these initialisers.
    bool separateAxes = false;
    float frequency = 0.5;
    int32_t octaves = 1;
    float scrollOffset = 0.0f;  // advanced once per step
};
