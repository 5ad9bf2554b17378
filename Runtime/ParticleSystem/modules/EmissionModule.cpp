/*
 * Works out how many particles are due in a step of playback, and exposes the emission settings as
 * a flat range of indexed floats. The two rate counters sample their curve once, at the end of the
 * step, and hand the leftover part of a particle back through a reference that the caller keeps
 * for the next call. Bursts carry nothing over: their firing times are recomputed on each call and
 * tested against the window. The property bindings reach the same fields through indices 0 to 45,
 * so the row table, the index enum and the range checks in the getter and setter must change
 * together.
 */
#include "Runtime/ParticleSystem/modules/EmissionModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

EmissionModule::EmissionModule(MemLabelId label)
{
    // The curves, those in the burst slots included, get their label before Reset writes values
    // into them.
    InitCurve(rateOverTime, label);
    InitCurve(rateOverDistance, label);
    for (ParticleBurst& burst : bursts)
        InitCurve(burst.countCurve, label);
    Reset();
}

void EmissionModule::Reset()
{
    enabled = true;
    rateOverTime.Reset(kMinMaxCurveScalar, 10.0f);
    rateOverDistance.Reset(kMinMaxCurveScalar, 0.0f);
    // Dropping the count to 0 takes the slots out of use, yet their contents are reset as well:
    // properties can write to a slot beyond the count, and raising the count later brings it into
    // use as it stands.
    m_BurstCount = 0;
    for (ParticleBurst& burst : bursts)
    {
        burst.countCurve.Reset(kMinMaxCurveScalar, 30.0f);
        burst.time = 0.0f;
        burst.cycleCount = 1;
        burst.repeatInterval = 0.01f;
    }
}

void EmissionModule::CheckConsistency(float duration)
{
    for (ParticleBurst& burst : bursts)
    {
        // A NaN time fails both comparisons and passes through unchanged.
        burst.time = burst.time < 0.0f ? 0.0f : burst.time > duration ? duration : burst.time;
        // The floor that takes effect is 0.01. SetFloat admits intervals down to 0.0001, so a
        // stored value can be smaller until this runs; CountBursts applies the same 0.01 when it
        // reads one.
        burst.repeatInterval = std::max(std::max(burst.repeatInterval, 0.01f), 0.0001f);
    }
}

// With fraction 0.5, a constant rate of 10 and a window of 0.25, amount is 2.5 and total 3.0: the
// call returns 3, leaves fraction at 0 and sets interval to 0.4. The caller must pass the same
// fraction back on the next call, or partial particles are lost.
size_t EmissionModule::CountRateOverTime(float& fraction, float& interval, float start, float end, float duration)
{
    // A wrapped window is the tail of one cycle plus the head of the next: start 4.5, end 0.25 and
    // duration 5 give 0.75.
    const float window = end >= start ? end - start : end + duration - start;
    // A duration of zero samples the curve at 0 instead of dividing by it. A negative rate counts
    // as 0, so it cannot eat into the carried fraction or make the count negative.
    const float rate = std::max(EvaluateMinMaxCurve(rateOverTime, duration > 0.0f ? end / duration : 0.0f, 0.5f), 0.0f);
    const float amount = rate * window;
    interval = amount < 0.0001f ? 1.0f : 1.0f / amount;
    const float total = fraction + amount;
    const float count = std::floor(total);
    fraction = total - count;
    return size_t(count);
}

// Only the two-scalar mode takes a number from random; the other modes pass a fixed 0.5. Changing
// a burst's mode therefore shifts the draws that later bursts receive.
size_t EmissionModule::EvaluateBurstCount(RandomState& random, MinMaxCurve& countCurve, float time)
{
    if (countCurve.GetMode() == kMinMaxCurveTwoScalars)
    {
        // The two constants may come in either order. Both are cut to whole numbers before the
        // draw, so 10.2 and 30.9 give a span of 21 and results from 10 to 30, both ends included.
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
    // The start is included and the end is not, so a firing on the border of two adjoining windows
    // is counted once. When the window wraps, a time in either piece is due. Equal start and end
    // make an empty window.
    auto due = [&](float time) { return wraps ? time >= start || time < end : time >= start && time < end; };
    size_t count = 0;
    // The limit keeps the loop inside the array if the count exceeds the number of slots.
    for (int32_t index = 0; index < std::min(m_BurstCount, int32_t(kMaxBursts)); ++index)
    {
        ParticleBurst& burst = bursts[index];
        const float interval = std::max(burst.repeatInterval, 0.01f);
        // A cycle count of 0 or less means repeat until the end. With time 1, interval 0.5 and
        // duration 5 that is 8 + 1 = 9 firings, the last at 5. A burst timed past the end gets one
        // cycle, which the break below discards.
        const int32_t cycles = burst.cycleCount > 0 ? burst.cycleCount : int32_t(std::max(duration - burst.time, 0.0f) / interval) + 1;
        for (int32_t cycle = 0; cycle < cycles; ++cycle)
        {
            // Multiplying from the burst's start, rather than adding the interval each round,
            // keeps rounding errors from building up over many cycles.
            const float time = burst.time + float(cycle) * interval;
            // Firing times only rise, so nothing later can be due. This also ends the loop early
            // for huge cycle counts, which SetFloat lets through up to INT32_MAX.
            if (time > duration)
                break;
            // Each due firing evaluates its own count, so several repeats in one window add up and
            // may differ in size.
            if (due(time))
                count += EvaluateBurstCount(random, burst.countCurve, duration > 0.0f ? time / duration : 0.0f);
        }
    }
    return count;
}

// With fraction 0.5, rate 2, step 0.25 and a speed of 10, total is 5.5: the call returns 5 and
// carries 0.5. Only the length of the velocity matters, not its direction.
size_t EmissionModule::CountRateOverDistance(float& fraction, const Vector3f& emitterVelocity, float endTime, float step, float duration)
{
    const float rate = std::max(EvaluateMinMaxCurve(rateOverDistance, duration > 0.0f ? endTime / duration : 0.0f, 0.5f), 0.0f);
    const float total = fraction + rate * step * Magnitude(emitterVelocity);
    const float count = std::floor(total);
    fraction = total - count;
    return size_t(count);
}

namespace
{
// Each value is the first index of a block, and the blocks follow from eight slots: ten curves
// with two scalars each fill 1 to 20, then times, cycle counts and intervals take eight apiece.
// Changing kMaxBursts moves every block after the curves.
enum EmissionProperty : int32_t
{
    kEmissionPropertyEnabled = 0,
    kEmissionPropertyFirstCurve = 1,   // rateOverTime, rateOverDistance, then the slots' countCurves
    kEmissionPropertyBurstTime = 21,   // then one per slot
    kEmissionPropertyBurstCycleCount = 29,
    kEmissionPropertyBurstRepeatInterval = 37,
    kEmissionPropertyBurstCount = 45,
    kEmissionPropertyCount = 46,
};

// The last column must match the enum's layout. AppendRows hashes the names into keys, so changing
// a single character changes the key a property is found by. Cycle counts and the burst count are
// bound as floats too and turned into integers in SetFloat.
const ModulePropertyRow kEmissionRows[] = {
    { "EmissionModule.enabled", &PlainTypes::Bool, 0 },
    { "EmissionModule.rateOverTime.scalar", &PlainTypes::Float, 1 },
    { "EmissionModule.rateOverTime.minScalar", &PlainTypes::Float, 2 },
    { "EmissionModule.rateOverDistance.scalar", &PlainTypes::Float, 3 },
    { "EmissionModule.rateOverDistance.minScalar", &PlainTypes::Float, 4 },
    { "EmissionModule.m_Bursts.Array.data[0].countCurve.scalar", &PlainTypes::Float, 5 },
    { "EmissionModule.m_Bursts.Array.data[0].countCurve.minScalar", &PlainTypes::Float, 6 },
    { "EmissionModule.m_Bursts.Array.data[1].countCurve.scalar", &PlainTypes::Float, 7 },
    { "EmissionModule.m_Bursts.Array.data[1].countCurve.minScalar", &PlainTypes::Float, 8 },
    { "EmissionModule.m_Bursts.Array.data[2].countCurve.scalar", &PlainTypes::Float, 9 },
    { "EmissionModule.m_Bursts.Array.data[2].countCurve.minScalar", &PlainTypes::Float, 10 },
    { "EmissionModule.m_Bursts.Array.data[3].countCurve.scalar", &PlainTypes::Float, 11 },
    { "EmissionModule.m_Bursts.Array.data[3].countCurve.minScalar", &PlainTypes::Float, 12 },
    { "EmissionModule.m_Bursts.Array.data[4].countCurve.scalar", &PlainTypes::Float, 13 },
    { "EmissionModule.m_Bursts.Array.data[4].countCurve.minScalar", &PlainTypes::Float, 14 },
    { "EmissionModule.m_Bursts.Array.data[5].countCurve.scalar", &PlainTypes::Float, 15 },
    { "EmissionModule.m_Bursts.Array.data[5].countCurve.minScalar", &PlainTypes::Float, 16 },
    { "EmissionModule.m_Bursts.Array.data[6].countCurve.scalar", &PlainTypes::Float, 17 },
    { "EmissionModule.m_Bursts.Array.data[6].countCurve.minScalar", &PlainTypes::Float, 18 },
    { "EmissionModule.m_Bursts.Array.data[7].countCurve.scalar", &PlainTypes::Float, 19 },
    { "EmissionModule.m_Bursts.Array.data[7].countCurve.minScalar", &PlainTypes::Float, 20 },
    { "EmissionModule.m_Bursts.Array.data[0].time", &PlainTypes::Float, 21 },
    { "EmissionModule.m_Bursts.Array.data[1].time", &PlainTypes::Float, 22 },
    { "EmissionModule.m_Bursts.Array.data[2].time", &PlainTypes::Float, 23 },
    { "EmissionModule.m_Bursts.Array.data[3].time", &PlainTypes::Float, 24 },
    { "EmissionModule.m_Bursts.Array.data[4].time", &PlainTypes::Float, 25 },
    { "EmissionModule.m_Bursts.Array.data[5].time", &PlainTypes::Float, 26 },
    { "EmissionModule.m_Bursts.Array.data[6].time", &PlainTypes::Float, 27 },
    { "EmissionModule.m_Bursts.Array.data[7].time", &PlainTypes::Float, 28 },
    { "EmissionModule.m_Bursts.Array.data[0].cycleCount", &PlainTypes::Float, 29 },
    { "EmissionModule.m_Bursts.Array.data[1].cycleCount", &PlainTypes::Float, 30 },
    { "EmissionModule.m_Bursts.Array.data[2].cycleCount", &PlainTypes::Float, 31 },
    { "EmissionModule.m_Bursts.Array.data[3].cycleCount", &PlainTypes::Float, 32 },
    { "EmissionModule.m_Bursts.Array.data[4].cycleCount", &PlainTypes::Float, 33 },
    { "EmissionModule.m_Bursts.Array.data[5].cycleCount", &PlainTypes::Float, 34 },
    { "EmissionModule.m_Bursts.Array.data[6].cycleCount", &PlainTypes::Float, 35 },
    { "EmissionModule.m_Bursts.Array.data[7].cycleCount", &PlainTypes::Float, 36 },
    { "EmissionModule.m_Bursts.Array.data[0].repeatInterval", &PlainTypes::Float, 37 },
    { "EmissionModule.m_Bursts.Array.data[1].repeatInterval", &PlainTypes::Float, 38 },
    { "EmissionModule.m_Bursts.Array.data[2].repeatInterval", &PlainTypes::Float, 39 },
    { "EmissionModule.m_Bursts.Array.data[3].repeatInterval", &PlainTypes::Float, 40 },
    { "EmissionModule.m_Bursts.Array.data[4].repeatInterval", &PlainTypes::Float, 41 },
    { "EmissionModule.m_Bursts.Array.data[5].repeatInterval", &PlainTypes::Float, 42 },
    { "EmissionModule.m_Bursts.Array.data[6].repeatInterval", &PlainTypes::Float, 43 },
    { "EmissionModule.m_Bursts.Array.data[7].repeatInterval", &PlainTypes::Float, 44 },
    { "EmissionModule.m_BurstCount", &PlainTypes::Float, 45 },
};

// Takes an index in the curve block, where each curve owns two neighbours. Index 9 gives (9 - 1) /
// 2 = 4, which is the count curve of slot 2.
MinMaxCurve& EmissionCurveOfIndex(EmissionModule& emission, int32_t index)
{
    const int32_t curve = (index - kEmissionPropertyFirstCurve) / 2;
    if (curve == 0)
        return emission.rateOverTime;
    if (curve == 1)
        return emission.rateOverDistance;
    return emission.bursts[curve - 2].countCurve;
}

// The caller has already matched the index to the block that begins at first, so no bound is
// checked here: index 31 in the block from 29 is slot 2.
ParticleBurst& SlotOf(EmissionModule& emission, int32_t index, int32_t first)
{
    return emission.bursts[index - first];
}

// Truncated toward zero; NaN and values beyond the int range end at a bound.
int32_t TruncateToInt(float value, int32_t low, int32_t high)
{
    // Written as a negation so that NaN, which fails every comparison, ends at low.
    if (!(value > float(low)))
        return low;
    // float(INT32_MAX) rounds up to 2147483648, so whatever lies below it still converts without
    // overflow.
    return value < float(high) ? int32_t(value) : high;
}
}

void EmissionModulePropertyBindings::RegisterProperties(dynamic_array<BoundPropertyEntry>& list)
{
    AppendRows(list, kEmissionRows, sizeof(kEmissionRows) / sizeof(kEmissionRows[0]));
}

// The tests go up through the blocks and each relies on the earlier ones having returned, so their
// order matters. An index past the last property reads as 0.
float EmissionModulePropertyBindings::GetFloat(ParticleSystem& system, int32_t index)
{
    EmissionModule& emission = system.GetModules().emission;
    if (index == kEmissionPropertyEnabled)
        return PropertyBoolToValue(emission.enabled);
    if (index < kEmissionPropertyBurstTime)
    {
        const MinMaxCurve& curve = EmissionCurveOfIndex(emission, index);
        // The first index of a pair is the scalar and the second the minScalar: index 6 gives 5 %
        // 2 = 1, the minScalar of slot 0's count.
        return (index - kEmissionPropertyFirstCurve) % 2 == 0 ? curve.scalar : curve.minScalar;
    }
    if (index < kEmissionPropertyBurstCycleCount)
        return SlotOf(emission, index, kEmissionPropertyBurstTime).time;
    if (index < kEmissionPropertyBurstRepeatInterval)
        return float(SlotOf(emission, index, kEmissionPropertyBurstCycleCount).cycleCount);
    if (index < kEmissionPropertyBurstCount)
        return SlotOf(emission, index, kEmissionPropertyBurstRepeatInterval).repeatInterval;
    if (index == kEmissionPropertyBurstCount)
        return float(emission.m_BurstCount);
    return 0.0f;
}

// A burst time is only kept from going below 0 here, since no duration is at hand;
// CheckConsistency applies the upper limit.
void EmissionModulePropertyBindings::SetFloat(ParticleSystem& system, int32_t index, float value)
{
    // Rejecting unknown indices first avoids a sync for a write that changes nothing, and lets the
    // final else stand for the burst count alone.
    if (index < 0 || index >= kEmissionPropertyCount)
        return;
    // Must come before the first write, so that running jobs do not read the module while it
    // changes.
    system.SyncJobs(true);
    EmissionModule& emission = system.GetModules().emission;
    if (index == kEmissionPropertyEnabled)
        emission.enabled = PropertyValueToBool(value);
    else if (index < kEmissionPropertyBurstTime)
    {
        MinMaxCurve& curve = EmissionCurveOfIndex(emission, index);
        // Rates and counts are held at 0 or above. The scalar setter also rebuilds the curve,
        // which the minScalar setter does not.
        if ((index - kEmissionPropertyFirstCurve) % 2 == 0)
            SetCurveScalarProperty(curve, value, 0.0f, kUnboundedCurveValue);
        else
            SetCurveMinScalarProperty(curve, value, 0.0f, kUnboundedCurveValue);
    }
    else if (index < kEmissionPropertyBurstCycleCount)
        SlotOf(emission, index, kEmissionPropertyBurstTime).time = std::max(value, 0.0f);
    else if (index < kEmissionPropertyBurstRepeatInterval)
        SlotOf(emission, index, kEmissionPropertyBurstCycleCount).cycleCount = TruncateToInt(value, 0, INT32_MAX);
    else if (index < kEmissionPropertyBurstCount)
        SlotOf(emission, index, kEmissionPropertyBurstRepeatInterval).repeatInterval = std::max(value, 0.0001f);
    else
        emission.m_BurstCount = TruncateToInt(value, 0, EmissionModule::kMaxBursts);
}
