/*
 * Sets up a disabled module whose curve is a constant zero and mode 0.
 */
#include "Runtime/ParticleSystem/modules/InheritVelocityModule.h"

InheritVelocityModule::InheritVelocityModule(MemLabelId label)
{
    InitCurve(m_Curve, label);
    ResetDefaults();
}

void InheritVelocityModule::ResetDefaults()
{
    enabled = false;
    m_Curve.Reset(kMinMaxCurveScalar, 0.0f);
    m_Mode = 0;
}
