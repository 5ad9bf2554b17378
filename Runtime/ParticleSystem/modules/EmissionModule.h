#pragma once

#include <cstdint>

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

// A burst: countCurve particles at `time`, `cycleCount` times, `repeatInterval` apart.
struct ParticleBurst
{
    float time;
    MinMaxCurve countCurve;
    int32_t cycleCount;
    float repeatInterval;
};

class EmissionModule : public ParticleSystemModule
{
public:
    explicit EmissionModule(MemLabelId label);
    void ResetDefaults();

    MinMaxCurve rateOverTime;
    MinMaxCurve rateOverDistance;
    int32_t m_BurstCount = 0;  // burst records in use
    static constexpr int kMaxBursts = 8;
    ParticleBurst bursts[kMaxBursts];
};
