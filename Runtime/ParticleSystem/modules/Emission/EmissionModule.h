#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Random/Random.h"
#include "Runtime/Math/Vector3f.h"

class ConvertingBinaryRead;
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/modules/ModulePropertyBindings.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

// The emission state of one counting run (a playing system, a prewarm, one sub-emitter event):
// carried between its calls, used by one call at a time.
struct EmissionAccumulator
{
    float spacing = 0.0f;  // 1 / the last rate call's amount (1 below 0.0001): spreads its particles
    float carry = 0.0f;    // the fraction of a particle left over, 0-1
    RandomState random;    // every counting draw

    // Spacing and carry 0, the generator seeded with `seed`.
    void Reset(uint32_t seed)
    {
        spacing = 0.0f;
        carry = 0.0f;
        random.SetSeed(seed);
    }
};

// A burst: countCurve particles at `time`, `cycleCount` times, `repeatInterval` apart.
struct ParticleBurst
{
    float time = 0.0f;         // seconds into the cycle, never negative
    MinMaxCurve countCurve;    // scalars never negative
    int32_t cycleCount = 1;    // 1 once, n > 1 with n - 1 repeats, 0 without end; never negative
    float repeatInterval = 0.01f;  // at least 0.0001

    static const char* GetTypeString() { return "ParticleSystemEmissionBurst"; }
    // Version 2, each field clamped after it; a version-1 element's "minCount" and "maxCount"
    // become a constant count, or two constants when they differ.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The non-negative curve rule: scalar then minScalar raised to 0, the polynomial form rebuilt.
void ClampCurveNonNegative(MinMaxCurve& curve);
// A named curve field, then the non-negative rule, in every serializer.
template<class TransferFunction>
void TransferNonNegativeCurve(TransferFunction& transfer, MinMaxCurve& curve, const char* name);

class EmissionModule : public ParticleSystemModule
{
    template<class TransferFunction>
    void TransferBursts(TransferFunction& transfer);
    // The slots a read array did not reach give their count curves' storage back.
    void ReleaseUnstoredBurstCurves(int32_t storedCount);
    // The older stored forms of the rates and the four fixed bursts.
    void ConvertOldForms(ConvertingBinaryRead& transfer);

public:
    explicit EmissionModule(MemLabelId label);
    // Rate 10 over time, none over distance, no bursts in use and every slot at its defaults.
    void Reset();
    // Every slot, used or not: its time within [0, duration], its repeat interval at least 0.01.
    void CheckConsistency(float duration);

    static const char* GetTypeString() { return "EmissionModule"; }
    // Version 4: the rates, m_BurstCount (0-8) and exactly that many bursts. Readers keep at most
    // the first eight stored bursts; slots beyond the stored ones keep their values. The
    // converting read also takes the single "rate" of version 2 and the four fixed bursts of
    // version 3 and older.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The particles of one step from cycle time t0 to t1 of a cycle of `duration` (t1 below t0
    // when the cycle wrapped): the rate over time, sampled at the step's end, plus the bursts
    // that fire in it. `rateCount` gets the rate's share. Draws once for the rate whatever it is,
    // then once per firing burst whose count is not constant. Never negative; a rate count past
    // the uint64 range is UINT64_MAX, and the total stops at INT64_MAX.
    int64_t AccumulateOverTime(EmissionAccumulator& accumulator, uint64_t& rateCount, float t0, float t1, float duration);
    // The particles for an emitter moving at `velocity` for `step` seconds at cycle time `time`;
    // nothing, not even a draw, while the rate's scalar is 0. Saturated as the rate count above.
    uint64_t AccumulateOverDistance(EmissionAccumulator& accumulator, const Vector3f& velocity, float time, float step, float duration);
    // The sum of the bursts that fire in [start, end): each slot once at most, at its time or, with
    // `repeats`, at a repeat due in the window. A burst count below 0 counts as 0; the sum stops
    // at INT32_MAX.
    int32_t CountBurstsInWindow(EmissionAccumulator& accumulator, bool repeats, float duration, float start, float end);
    // One firing of a burst at normalized time u, truncated; between two constants a whole
    // number drawn from [min, max]. May be negative for a curve whose keys lie below 0.
    static int32_t EvaluateBurstCount(EmissionAccumulator& accumulator, MinMaxCurve& countCurve, float u);
    // A stored count truncated toward zero into an int32; NaN gives 0, values beyond the range
    // the bound.
    static int32_t TruncateCount(float value);

    MinMaxCurve rateOverTime;
    MinMaxCurve rateOverDistance;
    int32_t m_BurstCount = 0;  // slots in use, 0-8
    static constexpr int kMaxBursts = 8;
    ParticleBurst bursts[kMaxBursts];
};

// enabled, the two rates' scalars, then per burst slot its count scalars, time, cycleCount and
// repeatInterval (all eight slots, used or not), then m_BurstCount.
extern const ModulePropertyTable<EmissionModule> kEmissionProperties;
using EmissionModulePropertyBindings = ModulePropertyBindings<EmissionModule, kEmissionProperties>;
