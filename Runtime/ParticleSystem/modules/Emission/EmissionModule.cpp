/*
 * Works out how many particles an emitter releases in a step, and stores, converts and exposes the
 * settings behind that number. Rates give fractional amounts that become whole particles with the
 * rest carried on, while bursts add whole counts directly. The carry and the random generator live
 * in the caller's EmissionAccumulator, so the steps of one run must pass the same one in time
 * order. Transfers clamp values as they pass and then convert older stored forms. The property
 * functions at the end reach the same settings through flat indices 0 to 45.
 */
#include "Runtime/ParticleSystem/modules/Emission/EmissionModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/ParticleSystem/Parameters/ClampedFieldTransfer.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

EmissionModule::EmissionModule(MemLabelId label)
{
    InitCurve(rateOverTime, label);
    InitCurve(rateOverDistance, label);
    // All eight slots are prepared, not just those in use, because Reset and the property bindings
    // reach every slot.
    for (ParticleBurst& burst : bursts)
        InitCurve(burst.countCurve, label);
    Reset();
}

void EmissionModule::Reset()
{
    // Unlike the collision, colour and custom data modules, emission starts enabled.
    enabled = true;
    rateOverTime.Reset(kMinMaxCurveScalar, 10.0f);
    rateOverDistance.Reset(kMinMaxCurveScalar, 0.0f);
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
        // A burst at 7 seconds in a cycle of 5 moves to 5, where the wrapped step in
        // AccumulateOverTime can still fire it.
        burst.time = burst.time < 0.0f ? 0.0f : burst.time > duration ? duration : burst.time;
        // This floor is stricter than the one used by transfers and property writes: an interval
        // of 0.001 passes those but becomes 0.01 here.
        burst.repeatInterval = std::max(std::max(burst.repeatInterval, 0.01f), 0.0001f);
    }
}

namespace
{
// Non-negative, NaN counting as 0.
float AtLeastZero(float value)
{
    return value > 0.0f ? value : 0.0f;
}

float DrawUnit(RandomState& random)
{
    return RandomBitsToUnitFloat(random.Get());
}

// Whole particles out of an amount plus the carried fraction; the rest is carried on. A total
// past the uint64 range saturates and one that is not a number gives none; neither carries a
// fraction on.
uint64_t TakeWholeParticles(EmissionAccumulator& accumulator, float amount)
{
    // With a carry of 0.4 and an amount of 2.35 the total is 2.75: two particles now, 0.75 carried
    // on, and a spacing of 1 / 2.35, about 0.43.
    const float total = accumulator.carry + amount;
    uint64_t count = 0;
    float carry = 0.0f;
    // The bound is 2 to the power 64. It is tested before the cast because converting a float
    // beyond the integer's range is undefined.
    if (total >= 18446744073709551616.0f)
    {
        count = UINT64_MAX;
    }
    else if (total > 0.0f)
    {
        count = uint64_t(total);
        carry = total - float(count);
    }
    accumulator.carry = carry;
    // Spacing follows this step's amount alone, without the carry. Below 0.0001 it is 1, which
    // also avoids dividing by 0.
    accumulator.spacing = amount >= 0.0001f ? 1.0f / amount : 1.0f;
    return count;
}
}

int32_t EmissionModule::TruncateCount(float value)
{
    // NaN is the one value that differs from itself.
    if (!(value == value))
        return 0;
    // As a float this constant rounds up to 2147483648, the first value that does not fit, so
    // whatever passes the test can be cast.
    if (value >= 2147483647.0f)
        return INT32_MAX;
    return value <= -2147483648.0f ? INT32_MIN : int32_t(value);
}

int64_t EmissionModule::AccumulateOverTime(EmissionAccumulator& accumulator, uint64_t& rateCount, float t0, float t1, float duration)
{
    // Drawn before the rate is looked at, so the burst draws that follow take the same numbers
    // whether or not there is a rate.
    const float r = DrawUnit(accumulator.random);
    const float start = AtLeastZero(t0);
    const float end = AtLeastZero(t1);
    // Time running backwards is the only sign of a new cycle. A step is therefore taken to wrap
    // once at most.
    const bool wrapped = end < start;
    float amount = 0.0f;
    if (rateOverTime.scalar > 0.0f)
    {
        const float rateAtEnd = AtLeastZero(EvaluateMinMaxCurve(rateOverTime, end / duration, r));
        // A wrapped step has two parts: the new cycle's head at the rate sampled at its end, and
        // the old cycle's tail at the rate sampled at 1. With a duration of 5, a step from 4.9 to
        // 0.1 and a constant rate of 10, that is 0.1 * 10 + 0.1 * 10, or 2 particles.
        amount = wrapped ? end * rateAtEnd + (duration - start) * AtLeastZero(EvaluateMinMaxCurve(rateOverTime, 1.0f, r))
                         : (end - start) * rateAtEnd;
    }
    // This local total hides the member array of the same name. It is never negative and at most
    // twice INT32_MAX, from two windows, so subtracting it from INT64_MAX below cannot overflow.
    int64_t bursts = 0;
    if (wrapped)
    {
        // The new cycle's head first, then the old one's tail, reaching just past the end so that
        // a burst at exactly the duration fires.
        bursts = CountBurstsInWindow(accumulator, true, duration, 0.0f, end);
        // Repeats are off for the tail, so only bursts whose own time lies in it fire here.
        bursts += CountBurstsInWindow(accumulator, false, duration, start, duration + 0.0001f);
    }
    else
    {
        bursts = CountBurstsInWindow(accumulator, true, duration, start, end);
    }
    // Only the rate's amount goes through the carry; bursts are whole already and leave no
    // fraction.
    rateCount = TakeWholeParticles(accumulator, amount);
    // A saturated rate count saturates the total.
    return rateCount > uint64_t(INT64_MAX - bursts) ? INT64_MAX : bursts + int64_t(rateCount);
}

uint64_t EmissionModule::AccumulateOverDistance(EmissionAccumulator& accumulator, const Vector3f& velocity, float time, float step, float duration)
{
    // Leaving here also keeps the accumulator's carry and spacing as they were.
    if (rateOverDistance.scalar == 0.0f)
        return 0;
    const float r = DrawUnit(accumulator.random);
    // The rate is per unit of distance, and step times speed is the distance covered: a rate of 2
    // at speed 3 for 0.5 seconds gives 3 particles.
    const float amount = AtLeastZero(EvaluateMinMaxCurve(rateOverDistance, time / duration, r)) * step * Magnitude(velocity);
    return TakeWholeParticles(accumulator, amount);
}

int32_t EmissionModule::CountBurstsInWindow(EmissionAccumulator& accumulator, bool repeats, float duration, float start, float end)
{
    // Every burst firing in the window samples its count curve at the window's end, not at its own
    // time.
    const float u = end / duration;
    int64_t sum = 0;  // eight firings of int32 counts at most
    // The count is a public field, so it is clamped again before it limits the array access.
    for (int32_t slot = 0; slot < std::clamp(m_BurstCount, 0, int32_t(kMaxBursts)); ++slot)
    {
        ParticleBurst& burst = bursts[slot];
        const float time = burst.time;
        // The start is included and the end is not, so a burst on the border of two adjoining
        // steps fires in the later one only.
        bool fires = start <= time && time < end;
        // Repeats matter only once the burst's own time lies before the window. A cycle count of 1
        // has none.
        if (!fires && repeats && burst.cycleCount != 1 && time < start)
        {
            // Intervals elapsed since the first firing, so whole numbers are the moments a repeat
            // is due.
            const float passed = (start - time) / burst.repeatInterval;
            // A count of 3 allows two repeats, so nothing more fires once 2 intervals have passed.
            // A count of 0 has no such limit.
            if (burst.cycleCount == 0 || passed < float(burst.cycleCount - 1))
                fires = TruncateCount((end - time) / burst.repeatInterval) > TruncateCount(passed);
        }
        // A negative count is raised to 0 so that it cannot cancel particles from other bursts.
        if (fires)
            sum += std::max(EvaluateBurstCount(accumulator, burst.countCurve, u), 0);
    }
    return int32_t(std::min<int64_t>(sum, INT32_MAX));
}

int32_t EmissionModule::EvaluateBurstCount(EmissionAccumulator& accumulator, MinMaxCurve& countCurve, float u)
{
    if (countCurve.GetMode() == kMinMaxCurveTwoScalars)
    {
        // Either scalar may be the larger one, so they are ordered first. Both are truncated
        // before the draw: 2.9 counts as 2.
        const int32_t low = TruncateCount(std::min(countCurve.minScalar, countCurve.scalar));
        const int32_t high = TruncateCount(std::max(countCurve.minScalar, countCurve.scalar));
        // For 10 and 30 the span is 21, and a draw modulo 21 adds 0 to 20, so both ends can come
        // up. Unsigned arithmetic lets the full int32 range wrap to a span of 0 without signed
        // overflow; the raw draw is then used as it is, which also avoids a modulo by 0.
        const uint32_t span = uint32_t(high) - uint32_t(low) + 1u;
        const uint32_t draw = accumulator.random.Get();
        return int32_t(uint32_t(low) + (span == 0 ? draw : draw % span));
    }
    // A constant count returns without a draw, so it does not shift the random sequence of later
    // bursts.
    if (countCurve.GetMode() == kMinMaxCurveScalar)
        return TruncateCount(countCurve.scalar);
    const float r = DrawUnit(accumulator.random);
    return TruncateCount(EvaluateMinMaxCurve(countCurve, u, r));
}

void ClampCurveNonNegative(MinMaxCurve& curve)
{
    curve.scalar = curve.scalar <= 0.0f ? 0.0f : curve.scalar;
    // Rebuilt after the scalar is raised, so that the optimized form is not left describing the
    // old scalar.
    curve.SetOptimized(curve.BuildCurves());
    curve.minScalar = curve.minScalar <= 0.0f ? 0.0f : curve.minScalar;
}

// The clamp has to follow the transfer, because a read replaces the curve's values.
template<class TransferFunction>
void TransferNonNegativeCurve(TransferFunction& transfer, MinMaxCurve& curve, const char* name)
{
    TransferMinMaxCurveField(transfer, curve, name);
    ClampCurveNonNegative(curve);
}

namespace
{
// A count stored as one or two integers: a constant when they agree, else two constants.
void SetStoredCount(MinMaxCurve& curve, float low, float high)
{
    // Stored counts 5 and 5 become the constant 5; 3 and 8 become a draw between 3 and 8.
    if (low == high)
    {
        curve.Reset(kMinMaxCurveScalar, low);
        return;
    }
    // The 1 given here is temporary: both scalars are replaced right after, and the optimized form
    // is rebuilt once they are in place.
    curve.Reset(kMinMaxCurveTwoScalars, 1.0f);
    curve.minScalar = low;
    curve.scalar = high;
    curve.SetOptimized(curve.BuildCurves());
}
}

// The order of the calls is the order in which the fields are written, so moving one changes the
// stored layout.
template<class TransferFunction>
void ParticleBurst::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(time, "time");
    time = time <= 0.0f ? 0.0f : time;
    TransferNonNegativeCurve(transfer, countCurve, "countCurve");
    transfer.Transfer(cycleCount, "cycleCount");
    cycleCount = std::max(cycleCount, 0);
    transfer.Transfer(repeatInterval, "repeatInterval");
    repeatInterval = repeatInterval < 0.0001f ? 0.0001f : repeatInterval;
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // The two older fields replace whatever countCurve received above.
        if (transfer.IsStoredVersionAtMost(1))
        {
            uint32_t minCount = 0, maxCount = 0;
            transfer.Transfer(minCount, "minCount");
            transfer.Transfer(maxCount, "maxCount");
            SetStoredCount(countCurve, float(minCount), float(maxCount));
        }
    }
}

void EmissionModule::ReleaseUnstoredBurstCurves(int32_t storedCount)
{
    // A negative count releases every slot's curves, and a count of eight or more releases none.
    for (int32_t slot = std::max(storedCount, 0); slot < kMaxBursts; ++slot)
        bursts[slot].countCurve.ReleaseCurves();
}

// Each kind of transfer takes its own route: a type tree describes one element, remapping and
// writing walk the slots in use, and the two kinds of read accept any stored length.
template<class TransferFunction>
void EmissionModule::TransferBursts(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, TypeTreeBuild>)
    {
        transfer.BeginTransfer("m_Bursts", "vector", &bursts, 0);
        transfer.BeginArrayTransfer("Array", "Array", 0);
        // A default burst is enough here, since only the layout of an element is described and not
        // the module's own bursts.
        ParticleBurst element;
        transfer.Transfer(element, "data");
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else if constexpr (TransferFunction::IsRemapPPtrTransfer() || TransferFunction::IsWriting())
    {
        // Only a write puts out the size, from a local copy; a remap goes straight to the
        // elements. The loop relies on Transfer having clamped m_BurstCount to 0-8.
        int32_t count = m_BurstCount;
        if constexpr (TransferFunction::IsWriting())
            transfer.Transfer(count, "size");
        for (int32_t slot = 0; slot < m_BurstCount; ++slot)
            transfer.Transfer(bursts[slot], "data");
    }
    else if constexpr (TransferFunction::IsConvertingRead())
    {
        ConversionFunction converter = nullptr;
        const int32_t stored = transfer.BeginTransfer("m_Bursts", "vector", &converter);
        // An absent field returns without EndTransfer and leaves the slots as they are.
        if (stored == kConvertingFieldAbsent)
            return;
        // The field is there but its elements cannot be read one by one, so it is closed and the
        // slots keep their values.
        if (stored != kConvertingFieldDescend)
        {
            transfer.EndTransfer();
            return;
        }
        // The array's length is not copied into m_BurstCount, which keeps the value read from its
        // own field.
        transfer.ReadCheckedArray(1, [&](int32_t count) {
            ParticleBurst beyond;  // stored bursts past the eighth slot are read and dropped
            for (int32_t index = 0; index < count && !transfer.IsOutOfRange(); ++index)
                transfer.Transfer(index < kMaxBursts ? bursts[index] : beyond, "data");
            ReleaseUnstoredBurstCurves(count);
        });
        transfer.EndTransfer();
    }
    else
    {
        int32_t count = 0;
        transfer.ReadArrayCount(count, 1);
        // With ten stored bursts, the last two pass through this object. They must still be read,
        // or the fields after the array would be taken from the wrong position.
        ParticleBurst beyond;
        for (int32_t index = 0; index < count && !transfer.IsOutOfRange(); ++index)
            transfer.Transfer(index < kMaxBursts ? bursts[index] : beyond, "data");
        ReleaseUnstoredBurstCurves(count);
    }
}

template<class TransferFunction>
void EmissionModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(4);
    TransferEnabled(transfer);
    TransferNonNegativeCurve(transfer, rateOverTime, "rateOverTime");
    TransferNonNegativeCurve(transfer, rateOverDistance, "rateOverDistance");
    transfer.Transfer(m_BurstCount, "m_BurstCount");
    // Clamped before TransferBursts, which uses it as the limit for indexing the eight slots.
    m_BurstCount = std::clamp(m_BurstCount, 0, int32_t(kMaxBursts));
    transfer.Align();
    TransferBursts(transfer);
    transfer.Align();
    // Runs after the current fields, so values found under older names replace what those fields
    // left behind.
    if constexpr (TransferFunction::IsConvertingRead())
        ConvertOldForms(transfer);
    m_BurstCount = std::clamp(m_BurstCount, 0, int32_t(kMaxBursts));
}

// Steps go from newer to older forms, and data of the oldest version passes through all of them,
// each later step overriding the earlier ones. Slots 4 to 7 are not touched, since the older form
// has four bursts.
void EmissionModule::ConvertOldForms(ConvertingBinaryRead& transfer)
{
    if (transfer.IsStoredVersionAtMost(2))
    {
        int32_t type = 0;
        transfer.Transfer(type, "m_Type");
        // The older form has one rate and a type that says what it counts against: 0 means time,
        // anything else distance. The other rate is set to 0 so that only one of them emits.
        MinMaxCurve& rate = type != 0 ? rateOverDistance : rateOverTime;
        TransferNonNegativeCurve(transfer, rate, "rate");
        (type != 0 ? rateOverTime : rateOverDistance).Reset(kMinMaxCurveScalar, 0.0f);
        // A distance rate leaves no bursts in use, though the steps below still fill the first
        // four slots.
        if (type != 0)
            m_BurstCount = 0;
    }
    if (!transfer.IsStoredVersionAtMost(3))
        return;
    const char* const countNames[] = { "cnt0", "cnt1", "cnt2", "cnt3" };
    const char* const maxNames[] = { "cntmax0", "cntmax1", "cntmax2", "cntmax3" };
    const char* const timeNames[] = { "time0", "time1", "time2", "time3" };
    // Both arrays start at 0, so a slot with neither a count nor a maximum becomes a constant 0.
    int32_t counts[4] = {}, maxCounts[4] = {};
    for (int slot = 0; slot < 4; ++slot)
        transfer.Transfer(counts[slot], countNames[slot]);
    for (int slot = 0; slot < 4; ++slot)
        transfer.Transfer(maxCounts[slot], maxNames[slot]);
    for (int slot = 0; slot < 4; ++slot)
    {
        SetStoredCount(bursts[slot].countCurve, float(counts[slot]), float(maxCounts[slot]));
        transfer.Transfer(bursts[slot].time, timeNames[slot]);
        bursts[slot].time = std::max(bursts[slot].time, 0.0f);
    }
    if (!transfer.IsStoredVersionAtMost(1))
        return;
    for (int slot = 0; slot < 4; ++slot)
    {
        int32_t count = 0;
        transfer.Transfer(count, countNames[slot]);
        // The oldest form has a single count. If its maximum stayed 0 above, a count of 30 was
        // taken as a range from 0 to 30; this makes it the constant 30 again.
        bursts[slot].countCurve.Reset(kMinMaxCurveScalar, float(count));
    }
}

// The template bodies are in this source file, so the versions used elsewhere have to be
// instantiated here.
VOREL_INSTANTIATE_TRANSFERS(ParticleBurst);
VOREL_INSTANTIATE_TRANSFERS(EmissionModule);
VOREL_INSTANTIATE_TRANSFER_FUNCTION(TransferNonNegativeCurve, MinMaxCurve&, const char*);

namespace
{
// Flat numbering: ten curves with two scalars each fill 1 to 20, then come three runs of eight
// slots from 21, 29 and 37. Changing the number of slots moves each start after the curves and the
// rows below.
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

// The last column must agree with the enum's numbering: the time of burst 3 is 21 + 3 = 24.
// Whole-number settings are bound as floats too and truncated when set.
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

MinMaxCurve& EmissionCurveOfIndex(EmissionModule& emission, int32_t index)
{
    // Two indices share a curve: 5 and 6 both give 2, which is burst slot 0, and 20 gives 9, slot
    // 7. The index must lie within 1 to 20.
    const int32_t curve = (index - kEmissionPropertyFirstCurve) / 2;
    if (curve == 0)
        return emission.rateOverTime;
    if (curve == 1)
        return emission.rateOverDistance;
    return emission.bursts[curve - 2].countCurve;
}

ParticleBurst& SlotOf(EmissionModule& emission, int32_t index, int32_t first)
{
    // Index 32 with a first index of 29 is slot 3. There is no range check, so the caller must
    // pick the run that holds the index.
    return emission.bursts[index - first];
}

// The tests go upwards through the runs, and each relies on the earlier ones having taken the
// lower indices. Reordering them would send an index to the wrong slot.
float GetEmissionProperty(ParticleSystem&, EmissionModule& emission, int32_t index)
{
    if (index == kEmissionPropertyEnabled)
        return PropertyBoolToValue(emission.enabled);
    if (index < kEmissionPropertyBurstTime)
    {
        const MinMaxCurve& curve = EmissionCurveOfIndex(emission, index);
        // An even offset is the scalar and an odd one the minScalar: index 1 has offset 0, index 2
        // offset 1.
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

// Values are limited as they are in a transfer, so an animated value cannot break the ranges the
// counting code expects. Whole-number settings drop the fraction: 2.9 cycles become 2.
void SetEmissionProperty(ParticleSystem&, EmissionModule& emission, int32_t index, float value)
{
    if (index == kEmissionPropertyEnabled)
        emission.enabled = PropertyValueToBool(value);
    else if (index < kEmissionPropertyBurstTime)
    {
        // The curve helpers take the bounds as arguments: 0 below and the unbounded constant
        // above.
        MinMaxCurve& curve = EmissionCurveOfIndex(emission, index);
        if ((index - kEmissionPropertyFirstCurve) % 2 == 0)
            SetCurveScalarProperty(curve, value, 0.0f, kUnboundedCurveValue);
        else
            SetCurveMinScalarProperty(curve, value, 0.0f, kUnboundedCurveValue);
    }
    else if (index < kEmissionPropertyBurstCycleCount)
        SlotOf(emission, index, kEmissionPropertyBurstTime).time = std::max(value, 0.0f);
    else if (index < kEmissionPropertyBurstRepeatInterval)
        SlotOf(emission, index, kEmissionPropertyBurstCycleCount).cycleCount = std::max(EmissionModule::TruncateCount(value), 0);
    else if (index < kEmissionPropertyBurstCount)
        SlotOf(emission, index, kEmissionPropertyBurstRepeatInterval).repeatInterval = std::max(value, 0.0001f);
    else
        emission.m_BurstCount = std::clamp(EmissionModule::TruncateCount(value), 0, int32_t(EmissionModule::kMaxBursts));
}
}

// The header's extern declaration gives this constant external linkage, which a const at namespace
// scope would not have by default. The row count is computed from the array, so it follows when
// rows are added.
const ModulePropertyTable<EmissionModule> kEmissionProperties = {
    &ParticleSystemModules::emission, kEmissionRows, int32_t(sizeof(kEmissionRows) / sizeof(kEmissionRows[0])), 0, GetEmissionProperty, SetEmissionProperty,
};
