#include "Runtime/ParticleSystem/modules/EmissionModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/ParticleSystem/MinMaxCurveEvaluation.h"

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

size_t EmissionModule::CountRateOverTime(float& fraction, float& interval, float start, float end, float duration)
{
    const float window = end >= start ? end - start : end + duration - start;
    const float rate = std::max(EvaluateMinMaxCurve(rateOverTime, duration > 0.0f ? end / duration : 0.0f, 0.5f), 0.0f);
    const float amount = rate * window;
    interval = amount < 0.0001f ? 1.0f : 1.0f / amount;
    const float total = fraction + amount;
    const float count = std::floor(total);
    fraction = total - count;
    return size_t(count);
}
