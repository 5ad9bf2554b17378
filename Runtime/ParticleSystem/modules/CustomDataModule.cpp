/*
 * Prepares eight curves and two gradients with the memory label, then resets them to zero curves
 * and single colours. Preparation comes first because the reset works on those same objects.
 */
#include "Runtime/ParticleSystem/modules/CustomDataModule.h"

CustomDataModule::CustomDataModule(MemLabelId label)
{
    InitCurve(vector0_0, label);
    InitCurve(vector0_1, label);
    InitCurve(vector0_2, label);
    InitCurve(vector0_3, label);
    InitCurve(vector1_0, label);
    InitCurve(vector1_1, label);
    InitCurve(vector1_2, label);
    InitCurve(vector1_3, label);
    InitGradient(color0, label);
    InitGradient(color1, label);
    ResetDefaults();
}

void CustomDataModule::ResetDefaults()
{
    enabled = false;
    vector0_0.Reset(kMinMaxCurveScalar, 0.0f);
    vector0_1.Reset(kMinMaxCurveScalar, 0.0f);
    vector0_2.Reset(kMinMaxCurveScalar, 0.0f);
    vector0_3.Reset(kMinMaxCurveScalar, 0.0f);
    vector1_0.Reset(kMinMaxCurveScalar, 0.0f);
    vector1_1.Reset(kMinMaxCurveScalar, 0.0f);
    vector1_2.Reset(kMinMaxCurveScalar, 0.0f);
    vector1_3.Reset(kMinMaxCurveScalar, 0.0f);
    color0.Reset(kMinMaxGradientSingleColor);
    color1.Reset(kMinMaxGradientSingleColor);
    // Both sets start switched off, whatever their curves and gradients hold.
    mode0 = 0;
    mode1 = 0;
}
