/*
 * Prepares the gradient with the memory label, then resets it to a single colour over the range 0
 * to 1.
 */
#include "Runtime/ParticleSystem/modules/ColorBySpeedModule.h"

ColorBySpeedModule::ColorBySpeedModule(MemLabelId label)
{
    InitGradient(gradient, label);
    ResetDefaults();
}

void ColorBySpeedModule::ResetDefaults()
{
    enabled = false;
    gradient.Reset(kMinMaxGradientSingleColor);
    rangeMin = 0.0f;
    rangeMax = 1.0f;
}
