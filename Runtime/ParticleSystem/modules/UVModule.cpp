/*
 * Starts the module disabled in mode 0 with a single 1 by 1 tile; a channel mask of -1 has every
 * bit set.
 */
#include "Runtime/ParticleSystem/modules/UVModule.h"

UVModule::UVModule(MemLabelId label)
    : sprites(label), spriteFrames(label)
{
    InitCurve(frameOverTime, label);
    InitCurve(startFrame, label);
    ResetDefaults();
}

void UVModule::ResetDefaults()
{
    enabled = false;
    frameOverTime.Reset(kMinMaxCurveScalar, 1.0f);
    startFrame.Reset(kMinMaxCurveScalar, 0.0f);
    mode = 0;
    tilesX = 1;
    tilesY = 1;
    uvChannelMask = -1;
    flipU = 0.0f;
    flipV = 0.0f;
}
