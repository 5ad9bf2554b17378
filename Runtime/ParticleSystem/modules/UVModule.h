#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class UVModule : public ParticleSystemModule
{
public:
    explicit UVModule(MemLabelId label);
    void ResetDefaults();

    MinMaxCurve frameOverTime;
    MinMaxCurve startFrame;
    int32_t mode = 0;  // 1 sprites, other values a grid
    int32_t tilesX = 1;
    int32_t tilesY = 1;
    int32_t uvChannelMask = -1;  // one bit per UV channel 0-5
    float flipU = 0.0f;
    float flipV = 0.0f;
    bool framesDirty = false;
    dynamic_array<float> sprites;
    dynamic_array<float> spriteFrames;  // 8 floats per usable sprite
};
