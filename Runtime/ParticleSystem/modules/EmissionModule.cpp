#include "Runtime/ParticleSystem/modules/EmissionModule.h"

EmissionModule::EmissionModule(MemLabelId label)
{
    InitCurve(rateOverTime, label);
    InitCurve(rateOverDistance, label);
    for (ParticleBurst& burst : bursts)
    {
        InitCurve(burst.countCurve, label, 30.0f);
        burst.time = 0.0f;
        burst.cycleCount = 1;
        burst.repeatInterval = 0.01f;
    }
    ResetDefaults();
}

void EmissionModule::ResetDefaults()
{
    enabled = true;
    rateOverTime.Reset(kMinMaxCurveScalar, 10.0f);
    rateOverDistance.Reset(kMinMaxCurveScalar, 0.0f);
    m_BurstCount = 0;
}
