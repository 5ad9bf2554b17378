#include "Runtime/ParticleSystem/modules/EmissionModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"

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

size_t EmissionModule::EvaluateBurstCount(RandomState& random, MinMaxCurve& countCurve, float time)
{
    if (countCurve.GetMode() == kMinMaxCurveTwoScalars)
    {
        const float low = std::max(std::min(countCurve.minScalar, countCurve.scalar), 0.0f);
        const float high = std::max(std::max(countCurve.minScalar, countCurve.scalar), 0.0f);
        const uint32_t span = uint32_t(high) - uint32_t(low) + 1;
        return size_t(uint32_t(low) + random.Get() % span);
    }
    return size_t(std::max(EvaluateMinMaxCurve(countCurve, time, 0.5f), 0.0f));
}

size_t EmissionModule::CountBursts(RandomState& random, float start, float end, float duration)
{
    const bool wraps = end < start;
    auto due = [&](float time) { return wraps ? time >= start || time < end : time >= start && time < end; };
    size_t count = 0;
    for (int32_t index = 0; index < std::min(m_BurstCount, int32_t(kMaxBursts)); ++index)
    {
        ParticleBurst& burst = bursts[index];
        const float interval = std::max(burst.repeatInterval, 0.01f);
        const int32_t cycles = burst.cycleCount > 0 ? burst.cycleCount : int32_t(std::max(duration - burst.time, 0.0f) / interval) + 1;
        for (int32_t cycle = 0; cycle < cycles; ++cycle)
        {
            const float time = burst.time + float(cycle) * interval;
            if (time > duration)
                break;
            if (due(time))
                count += EvaluateBurstCount(random, burst.countCurve, duration > 0.0f ? time / duration : 0.0f);
        }
    }
    return count;
}

size_t EmissionModule::CountRateOverDistance(float& fraction, const Vector3f& emitterVelocity, float endTime, float step, float duration)
{
    const float rate = std::max(EvaluateMinMaxCurve(rateOverDistance, duration > 0.0f ? endTime / duration : 0.0f, 0.5f), 0.0f);
    const float total = fraction + rate * step * Magnitude(emitterVelocity);
    const float count = std::floor(total);
    fraction = total - count;
    return size_t(count);
}
