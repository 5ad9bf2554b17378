/*
 * Prepares the gradient with the memory label before resetting it to a single colour.
 */
#include "Runtime/ParticleSystem/modules/ColorModule.h"

ColorModule::ColorModule(MemLabelId label)
{
    InitGradient(gradient, label);
    ResetDefaults();
}

void ColorModule::ResetDefaults()
{
    enabled = false;
    gradient.Reset(kMinMaxGradientSingleColor);
}
