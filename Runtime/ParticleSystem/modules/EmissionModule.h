#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Random/Random.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/modules/IParticleSystemModulePropertyBindings.h"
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
    // Rate 10 over time, none over distance, no bursts in use and every slot at its defaults.
    void Reset();
    // Every slot, used or not: its time within [0, duration], its repeat interval at least 0.01.
    void CheckConsistency(float duration);

    // The rate-over-time particles due in the playback window [start, end) of a `duration`
    // (wrapping when end lies below start). The fractional particle is carried in `fraction`;
    // `interval` becomes 1 / the un-floored amount (1 below 0.0001).
    size_t CountRateOverTime(float& fraction, float& interval, float start, float end, float duration);
    // The burst particles due in the same window: each burst fires at its time and then every
    // repeatInterval, cycleCount times (0 repeats for the whole duration).
    size_t CountBursts(RandomState& random, float start, float end, float duration);
    // floor(fraction + rate x step x speed), the rate taken at `endTime` of the duration; the new
    // fraction is carried.
    size_t CountRateOverDistance(float& fraction, const Vector3f& emitterVelocity, float endTime, float step, float duration);
    // A burst's count at `time`, truncated; between two constants a whole number drawn from
    // [min, max].
    static size_t EvaluateBurstCount(RandomState& random, MinMaxCurve& countCurve, float time);

    MinMaxCurve rateOverTime;
    MinMaxCurve rateOverDistance;
    int32_t m_BurstCount = 0;  // burst records in use
    static constexpr int kMaxBursts = 8;
    ParticleBurst bursts[kMaxBursts];
};

// enabled, the two rates' scalars, then per burst slot its count scalars, time, cycleCount and
// repeatInterval (all eight slots, used or not), then m_BurstCount.
class EmissionModulePropertyBindings : public IParticleSystemModulePropertyBindings
{
public:
    void RegisterProperties(dynamic_array<BoundPropertyEntry>& list) override;
    float GetFloat(ParticleSystem& system, int32_t index) override;
    void SetFloat(ParticleSystem& system, int32_t index, float value) override;
};
