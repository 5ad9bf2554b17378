/*
 * Prepares eleven curves, then resets them to constants and leaves the module disabled and not in
 * world space. A curve added to the class needs a line in both functions, since the constructor
 * initialises it and ResetDefaults gives it a value.
 */
#include "Runtime/ParticleSystem/modules/VelocityModule.h"

VelocityModule::VelocityModule(MemLabelId label)
{
    InitCurve(x, label);
    InitCurve(y, label);
    InitCurve(z, label);
    InitCurve(orbitalX, kMemParticles);
    InitCurve(orbitalY, kMemParticles);
    InitCurve(orbitalZ, kMemParticles);
    InitCurve(orbitalOffsetX, kMemParticles);
    InitCurve(orbitalOffsetY, kMemParticles);
    InitCurve(orbitalOffsetZ, kMemParticles);
    InitCurve(radial, kMemParticles);
    InitCurve(speedModifier, label);
    ResetDefaults();
}

void VelocityModule::ResetDefaults()
{
    enabled = false;
    x.Reset(kMinMaxCurveScalar, 0.0f);
    y.Reset(kMinMaxCurveScalar, 0.0f);
    z.Reset(kMinMaxCurveScalar, 0.0f);
    orbitalX.Reset(kMinMaxCurveScalar, 0.0f);
    orbitalY.Reset(kMinMaxCurveScalar, 0.0f);
    orbitalZ.Reset(kMinMaxCurveScalar, 0.0f);
    orbitalOffsetX.Reset(kMinMaxCurveScalar, 0.0f);
    orbitalOffsetY.Reset(kMinMaxCurveScalar, 0.0f);
    orbitalOffsetZ.Reset(kMinMaxCurveScalar, 0.0f);
    radial.Reset(kMinMaxCurveScalar, 0.0f);
    // The one curve here whose default is not 0.
    speedModifier.Reset(kMinMaxCurveScalar, 1.0f);
    inWorldSpace = false;
}
