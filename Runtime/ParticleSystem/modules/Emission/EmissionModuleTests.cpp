/*
 * Tests how an emission module turns rates and bursts into whole particle counts, and how its
 * stored form is read back. The counting tests share one module and one seeded accumulator, which
 * carries the random state, the fraction of a particle still owed and the spacing from one step to
 * the next, so the order of calls matters. The storage tests wrap modules in small nodes that the
 * serialization helpers can write and read. Conversion tests write a hand-made older layout, build
 * a type tree from the same object and read both into a current module.
 */
#include "Runtime/ParticleSystem/modules/Emission/EmissionModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "Runtime/ParticleSystem/Parameters/CurveTestKeys.h"
#include "Runtime/SerializedData/TypeTrees/TypeTree.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// googletest builds a new fixture for each test, so bursts added in one test are not seen by
// another. The fixed seed makes the random counts repeatable.
class EmissionCountingTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Accumulator.Reset(42); }

    // Takes the next slot by raising m_BurstCount, so a test may add no more bursts than the
    // module has slots. The returned reference points into the module, which lets a test swap the
    // constant count for another kind of curve afterwards.
    ParticleBurst& AddBurst(float time, float count, int32_t cycles, float interval)
    {
        ParticleBurst& burst = m_Emission.bursts[m_Emission.m_BurstCount++];
        burst.time = time;
        burst.countCurve.Reset(kMinMaxCurveScalar, count);
        burst.cycleCount = cycles;
        burst.repeatInterval = interval;
        return burst;
    }
    // The burst particles of one step from t0 to t1 of a `duration` cycle.
    int64_t Bursts(float t0, float t1, float duration)
    {
        uint64_t rate = 0;
        // AccumulateOverTime returns rate and burst particles as one total and reports the rate's
        // share separately, so the difference is the bursts alone.
        return m_Emission.AccumulateOverTime(m_Accumulator, rate, t0, t1, duration) - int64_t(rate);
    }

    EmissionModule m_Emission { kMemParticles };
    EmissionAccumulator m_Accumulator;
};
}

TEST_F(EmissionCountingTest, TheRateCarriesItsFractionFromStepToStep)
{
    // The module's initial rate adds 0.16 particles per 0.016 step: 0.16, 0.32, 0.48, 0.64, 0.80,
    // 0.96, then 1.12. Only the seventh step reaches a whole particle, and 0.12 stays in the
    // carry.
    const uint64_t expected[] = { 0, 0, 0, 0, 0, 0, 1 };
    float time = 0.0f;
    for (uint64_t count : expected)
    {
        // Starts at a value no step can produce, so the check below fails if the call leaves the
        // output unwritten.
        uint64_t rate = 99;
        EXPECT_EQ(int64_t(count), m_Emission.AccumulateOverTime(m_Accumulator, rate, time, time + 0.016f, 5.0f));
        EXPECT_EQ(count, rate);
        time += 0.016f;
    }
    EXPECT_NEAR(0.12f, m_Accumulator.carry, 1e-5f);
    // Spacing is the distance between two emitted particles measured in steps: at 0.16 particles
    // per step it is 6.25.
    EXPECT_NEAR(1.0f / 0.16f, m_Accumulator.spacing, 1e-3f);
}

TEST_F(EmissionCountingTest, EveryCallDrawsSoBurstCountsDoNotDependOnTheRate)
{
    // Zero cycles repeat the burst without end, so firings fall all along the 20 steps and each
    // takes a random count between the two scalars.
    ParticleBurst& burst = AddBurst(0.0f, 30.0f, 0, 0.1f);
    burst.countCurve.Reset(kMinMaxCurveTwoScalars, 30.9f);
    burst.countCurve.minScalar = 10.2f;
    int64_t counts[2][20];
    for (int pass = 0; pass < 2; ++pass)
    {
        m_Emission.rateOverTime.Reset(kMinMaxCurveScalar, pass == 0 ? 0.0f : 10.0f);
        // Both passes start from the same random state. Their counts agree only if evaluating the
        // rate uses up as many draws at rate 0 as at rate 10; a draw skipped for a zero rate would
        // shift every later burst count.
        m_Accumulator.Reset(42);
        for (int step = 0; step < 20; ++step)
            counts[pass][step] = Bursts(0.1f * float(step), 0.1f * float(step + 1), 5.0f);
    }
    for (int step = 0; step < 20; ++step)
        EXPECT_EQ(counts[0][step], counts[1][step]) << step;
}

TEST_F(EmissionCountingTest, TwoConstantCountsAreUniformOverTheWholeNumbersBetween)
{
    MinMaxCurve& count = AddBurst(0.0f, 0.0f, 1, 0.01f).countCurve;
    // The bounds are given in reverse, with the larger one in minScalar, and the draw must still
    // cover the range between them.
    count.Reset(kMinMaxCurveTwoScalars, 10.2f);
    count.minScalar = 30.9f;
    std::set<int32_t> seen;
    for (int draw = 0; draw < 2000; ++draw)
    {
        const int32_t value = EmissionModule::EvaluateBurstCount(m_Accumulator, count, 0.0f);
        ASSERT_GE(value, 10);
        ASSERT_LE(value, 30);
        seen.insert(value);
    }
    // Fractions are cut off, so 10.2 and 30.9 give the whole numbers 10 to 30, both ends included,
    // which is 21 values. With 2000 draws each of them turns up.
    EXPECT_EQ(21u, seen.size());
}

TEST_F(EmissionCountingTest, BurstsAndTheirRepeatsFireInTheStepsThatReachThem)
{
    // A t1 below t0 means the step wrapped past the end of the cycle, as from 1.99 to 0.01 in a
    // cycle of 2. Each burst holds 5 particles, so 5 means one firing and 0 none.
    struct Case { float time; int32_t cycles; float interval; float t0, t1, duration; int64_t particles; };
    const Case cases[] = {
        { 0.0f, 3, 1.0f, 0.0f, 0.25f, 5.0f, 5 },     // the first firing: start included
        { 0.0f, 3, 1.0f, 0.25f, 0.5f, 5.0f, 0 },
        { 0.0f, 3, 1.0f, 0.75f, 1.0f, 5.0f, 5 },     // a repeat: end included
        { 0.0f, 3, 1.0f, 1.75f, 2.0f, 5.0f, 5 },
        { 0.0f, 3, 1.0f, 2.0f, 2.25f, 5.0f, 0 },     // no repeat after the third firing
        { 0.0f, 3, 1.0f, 2.75f, 3.0f, 5.0f, 0 },
        { 0.0f, 0, 0.5f, 4.25f, 4.5f, 5.0f, 5 },     // endless repeats
        { 0.0f, 0, 0.5f, 0.2f, 1.9f, 5.0f, 5 },      // three repeats in one window fire once
        { 0.0f, 1, 0.5f, 0.75f, 1.0f, 5.0f, 0 },     // a single firing never repeats
        { 0.0f, 2, 0.5f, 1.99f, 0.01f, 2.0f, 5 },    // wrapped: the head window fires the new cycle's burst
        { 1.995f, 1, 0.5f, 1.99f, 0.01f, 2.0f, 5 },  // the old cycle's tail
        { 2.0f, 1, 0.5f, 1.99f, 0.01f, 2.0f, 5 },    // exactly at the end of the cycle
        { 1.5f, 0, 0.5f, 1.99f, 0.01f, 2.0f, 0 },    // a repeat due at 2.0 does not fire in a wrap
        { NAN, 1, 0.5f, 0.0f, 1.0f, 2.0f, 0 },
    };
    for (const Case& test : cases)
    {
        // Empties the module by count alone, so AddBurst fills slot 0 again for each case.
        m_Emission.m_BurstCount = 0;
        AddBurst(test.time, 5.0f, test.cycles, test.interval);
        EXPECT_EQ(test.particles, Bursts(test.t0, test.t1, test.duration))
            << test.time << " " << test.cycles << " [" << test.t0 << ", " << test.t1 << ")";
    }
}

TEST_F(EmissionCountingTest, ANegativeCurveCountEmitsNothingAndTakesNothingAway)
{
    MinMaxCurve& count = AddBurst(0.0f, 4.0f, 1, 0.01f).countCurve;
    count.Reset(kMinMaxCurveSingleCurve, 4.0f);
    // A curve that is flat at -1 and scaled by 4 evaluates to -4 at any time.
    AssignKeys(count.GetMaxCurve(), { Keyframe(0.0f, -1.0f), Keyframe(1.0f, -1.0f) });
    // The evaluated form is built from the keys, so it has to be rebuilt after they are assigned.
    count.SetOptimized(count.BuildCurves());
    AddBurst(0.0f, 3.0f, 1, 0.01f);
    // The single evaluation does return the negative count. It is the summing over bursts that
    // drops it: the step gives 0 + 3 = 3, not -4 + 3 = -1.
    EXPECT_EQ(-4, EmissionModule::EvaluateBurstCount(m_Accumulator, count, 0.1f));
    EXPECT_EQ(3, Bursts(0.0f, 0.5f, 5.0f));
}

TEST_F(EmissionCountingTest, DistanceCountsTheRateTimesTheDistanceMoved)
{
    m_Emission.rateOverDistance.Reset(kMinMaxCurveScalar, 2.0f);
    m_Accumulator.carry = 0.5f;
    // A speed of 30 over a 0.1 step moves 3 units, and at 2 particles per unit that is 6. With the
    // carry of 0.5 the sum is 6.5, so 6 are emitted and 0.5 is carried on.
    EXPECT_EQ(6u, m_Emission.AccumulateOverDistance(m_Accumulator, Vector3f(0.0f, 30.0f, 0.0f), 1.0f, 0.1f, 5.0f));
    EXPECT_NEAR(0.5f, m_Accumulator.carry, 1e-5f);

    // A zero rate leaves the accumulator as it was, without a draw.
    m_Emission.rateOverDistance.Reset(kMinMaxCurveScalar, 0.0f);
    // A copy of the whole random state taken before the call; comparing one of its words
    // afterwards shows whether a number was drawn.
    const RandomState before = m_Accumulator.random;
    EXPECT_EQ(0u, m_Emission.AccumulateOverDistance(m_Accumulator, Vector3f(0.0f, 30.0f, 0.0f), 1.0f, 0.1f, 5.0f));
    EXPECT_EQ(before.w, m_Accumulator.random.w);
    EXPECT_NEAR(0.5f, m_Accumulator.carry, 1e-5f);
}

TEST_F(EmissionCountingTest, BurstSumsPastTheInt32RangeSaturate)
{
    // 3.0e9 is above INT32_MAX, so this burst fills the 32-bit range on its own and the 5
    // particles of the next one must not make the sum overflow.
    AddBurst(0.0f, 3.0e9f, 1, 0.01f);
    AddBurst(0.0f, 5.0f, 1, 0.01f);
    EXPECT_EQ(INT32_MAX, m_Emission.CountBurstsInWindow(m_Accumulator, true, 5.0f, 0.0f, 0.5f));
    EXPECT_EQ(INT32_MAX, Bursts(0.0f, 0.5f, 5.0f));
    // A wrapping step adds the new cycle's head and the old one's tail in 64 bits.
    AddBurst(4.9f, 3.0e9f, 1, 0.01f);
    // The burst at 0 fires in the head window up to 0.1 and the one at 4.9 in the tail from 4.8.
    // Each window saturates at INT32_MAX by itself, and their sum needs the wider type.
    EXPECT_EQ(2 * int64_t(INT32_MAX), Bursts(4.8f, 0.1f, 5.0f));
}

TEST_F(EmissionCountingTest, RateCountsPastTheirRangeSaturateAndCarryNothing)
{
    // `rate` is the count expected from whichever of the two rates is set; the other one must give
    // 0. `total` is what AccumulateOverTime returns, so it stays 0 when only the distance rate is
    // set.
    struct Case { const char* name; float rateOverTime, rateOverDistance, step; uint64_t rate; int64_t total; };
    const float infinity = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        { "huge rate over time", 1.0e30f, 0.0f, 0.1f, UINT64_MAX, INT64_MAX },
        { "infinite rate over time", infinity, 0.0f, 0.1f, UINT64_MAX, INT64_MAX },
        { "infinite rate over no time", infinity, 0.0f, 0.0f, 0, 0 },
        { "huge rate over distance", 0.0f, 1.0e30f, 0.1f, UINT64_MAX, 0 },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        m_Emission.rateOverTime.Reset(kMinMaxCurveScalar, test.rateOverTime);
        m_Emission.rateOverDistance.Reset(kMinMaxCurveScalar, test.rateOverDistance);
        m_Accumulator.Reset(42);
        uint64_t rate = 99;
        // The distance call comes first and both calls share the accumulator, so the checks on
        // carry and spacing cover what the two leave behind together.
        const uint64_t distance = m_Emission.AccumulateOverDistance(m_Accumulator, Vector3f(0.0f, 30.0f, 0.0f), 1.0f, test.step, 5.0f);
        const int64_t total = m_Emission.AccumulateOverTime(m_Accumulator, rate, 1.0f, 1.0f + test.step, 5.0f);
        EXPECT_EQ(test.rateOverDistance > 0.0f ? test.rate : 0u, distance);
        EXPECT_EQ(test.rateOverTime > 0.0f ? test.rate : 0u, rate);
        EXPECT_EQ(test.total, total);
        // Once a count has saturated, its fraction means nothing. A carry or spacing that became
        // infinite or not a number would spoil every later step.
        EXPECT_EQ(0.0f, m_Accumulator.carry);
        EXPECT_TRUE(std::isfinite(m_Accumulator.spacing));
    }
}

TEST(EmissionModule, TheConsistencyCheckKeepsEverySlotInsideTheCycle)
{
    EmissionModule emission(kMemParticles);
    emission.bursts[0].time = 7.0f;
    emission.bursts[1].time = -1.0f;
    emission.bursts[7].repeatInterval = 0.001f;  // unused slots too
    // Times are cut to the range 0 to 5, so 7 becomes 5 and -1 becomes 0. The interval rises to
    // 0.01, a higher floor than the 0.0001 that reading stored data applies.
    emission.CheckConsistency(5.0f);
    EXPECT_EQ(5.0f, emission.bursts[0].time);
    EXPECT_EQ(0.0f, emission.bursts[1].time);
    EXPECT_EQ(0.01f, emission.bursts[7].repeatInterval);
}

namespace
{
// Gives a module the type name and the Transfer entry that the serialization helpers call, and
// owns the module it forwards to.
struct EmissionNode
{
    EmissionModule module { kMemParticles };
    static const char* GetTypeString() { return "EmissionModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { module.Transfer(transfer); }
};

void ExpectSameEmission(const EmissionNode& expected, const EmissionNode& actual)
{
    const EmissionModule& a = expected.module;
    const EmissionModule& b = actual.module;
    EXPECT_EQ(a.enabled, b.enabled);
    EXPECT_EQ(a.rateOverTime.scalar, b.rateOverTime.scalar);
    EXPECT_EQ(a.rateOverDistance.minScalar, b.rateOverDistance.minScalar);
    // A failed ASSERT leaves this function at once, so the loop below does not compare slots that
    // only one side uses.
    ASSERT_EQ(a.m_BurstCount, b.m_BurstCount);
    for (int32_t slot = 0; slot < a.m_BurstCount; ++slot)
    {
        EXPECT_EQ(a.bursts[slot].time, b.bursts[slot].time);
        EXPECT_EQ(a.bursts[slot].countCurve.GetMode(), b.bursts[slot].countCurve.GetMode());
        EXPECT_EQ(a.bursts[slot].countCurve.scalar, b.bursts[slot].countCurve.scalar);
        EXPECT_EQ(a.bursts[slot].cycleCount, b.bursts[slot].cycleCount);
        EXPECT_EQ(a.bursts[slot].repeatInterval, b.bursts[slot].repeatInterval);
    }
}

// The older element and module forms, with the fields the conversions read.
struct StoredBurst
{
    int32_t version = 1;  // the array's stored element layout comes from a default element
    float time = 0.5f;
    uint32_t minCount = 2, maxCount = 7;
    static const char* GetTypeString() { return "ParticleSystemEmissionBurst"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(time, "time");
        if (version <= 1)
        {
            transfer.Transfer(minCount, "minCount");
            transfer.Transfer(maxCount, "maxCount");
        }
    }
};

// The type name and field names equal those the current module reads, because a converting read
// matches stored fields by name. Instances default to a version without the old single rate, and a
// test lowers `version` to have it written.
struct StoredEmission
{
    int32_t version = 4;
    int32_t burstCount = 0;
    dynamic_array<StoredBurst> bursts { kMemTempAlloc };
    int32_t type = 0;
    MinMaxCurve rate;
    // The memory label is set before Reset, so whatever the curve allocates already goes to that
    // label.
    StoredEmission() { rate.label = kMemTempAlloc; rate.Reset(kMinMaxCurveScalar, 3.0f); }
    static const char* GetTypeString() { return "EmissionModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(burstCount, "m_BurstCount");
        transfer.Transfer(bursts, "m_Bursts");
        // These two fields exist only in the old layout. Since writing and type tree building both
        // run this function, the bytes and the tree stay in step.
        if (version <= 2)
        {
            transfer.Transfer(type, "m_Type");
            transfer.Transfer(rate, "rate");
        }
    }
};

// Forwards to a module owned by the caller, so a read lands directly in the module the test
// inspects.
struct EmissionModuleRef
{
    EmissionModule& module;
    static const char* GetTypeString() { return "EmissionModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { module.Transfer(transfer); }
};

// Pushes an older layout through the converting reader. The ASSERT inside ends only this helper,
// so after a failed read the calling test goes on to its own checks.
void ReadStored(StoredEmission& stored, EmissionModule& module)
{
    EmissionModuleRef read { module };
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
    TypeTree tree;
    // The tree comes from the same object as the bytes, so it records the same versions and
    // fields.
    BuildTypeTree(stored, tree);
    ASSERT_TRUE(ReadConvertingBytes(read, bytes, tree));
}
}

TEST(EmissionModule, EverySerializerKeepsRatesAndTheBurstsInUse)
{
    EmissionNode node;
    EmissionModule& module = node.module;
    module.enabled = false;
    module.rateOverTime.Reset(kMinMaxCurveScalar, 25.0f);
    module.rateOverDistance.Reset(kMinMaxCurveTwoScalars, 4.0f);
    module.rateOverDistance.minScalar = 1.0f;
    // Three bursts are in use but only the last gets values of its own, so a reader that stops
    // early or mixes up slots shows a difference.
    module.m_BurstCount = 3;
    module.bursts[2].time = 1.5f;
    module.bursts[2].countCurve.Reset(kMinMaxCurveScalar, 12.0f);
    module.bursts[2].cycleCount = 0;
    module.bursts[2].repeatInterval = 0.25f;
    CheckThroughEverySerializer(node, ExpectSameEmission);
}

TEST(EmissionModule, StoredValuesAreClamped)
{
    // The values lie below their allowed ranges and must come back at the lower limits, including
    // a cycle count of -4 read as 0.
    EmissionNode stored;
    stored.module.rateOverTime.Reset(kMinMaxCurveScalar, -5.0f);
    stored.module.m_BurstCount = 1;
    stored.module.bursts[0].time = -2.0f;
    stored.module.bursts[0].countCurve.Reset(kMinMaxCurveScalar, -3.0f);
    stored.module.bursts[0].cycleCount = -4;
    stored.module.bursts[0].repeatInterval = 0.0f;
    EmissionNode read;
    ASSERT_TRUE(ReadBinaryBytes(read, WriteBinaryBytes(stored)));
    EXPECT_EQ(0.0f, read.module.rateOverTime.scalar);
    EXPECT_EQ(0.0f, read.module.bursts[0].time);
    EXPECT_EQ(0.0f, read.module.bursts[0].countCurve.scalar);
    EXPECT_EQ(0, read.module.bursts[0].cycleCount);
    EXPECT_EQ(0.0001f, read.module.bursts[0].repeatInterval);
}

TEST(EmissionModule, MoreThanEightStoredBurstsKeepTheFirstEightUnderEveryReader)
{
    // Written with no bursts and with eight, then edited to hold twelve.
    EmissionNode empty, full;
    full.module.m_BurstCount = 8;
    for (int slot = 0; slot < 8; ++slot)
        full.module.bursts[slot].time = float(slot);
    const dynamic_array<uint8_t> head = WriteBinaryBytes(empty);
    const dynamic_array<uint8_t> eight = WriteBinaryBytes(full);
    // The two writes differ only in their eight elements, so an eighth of the size difference is
    // one element's stored size.
    const size_t elementSize = (eight.size() - head.size()) / 8;
    dynamic_array<uint8_t> twelve(kMemTempAlloc);
    for (uint8_t byte : eight)
        twelve.push_back(byte);
    for (int extra = 0; extra < 4; ++extra)
    {
        // Appends four more copies of the last element, whose time is 7. A reader that let the
        // surplus spill over the kept slots would then fail the time checks below.
        for (size_t offset = eight.size() - elementSize; offset < eight.size(); ++offset)
            twelve.push_back(eight[offset]);
    }
    const int32_t count = 12;
    // With no elements, the written bytes end in the burst count and the array size, 4 bytes each.
    // Both sit at the same offsets in the longer data and must agree on 12.
    memcpy(twelve.data() + head.size() - 8, &count, 4);  // m_BurstCount
    memcpy(twelve.data() + head.size() - 4, &count, 4);  // the array's size
    TypeTree tree;
    BuildTypeTree(full, tree);

    EmissionNode binary, converted;
    EXPECT_TRUE(ReadBinaryBytes(binary, twelve));
    EXPECT_TRUE(ReadConvertingBytes(converted, twelve, tree));
    // The plain and the converting reader handle arrays in separate code, so both are held to the
    // same result.
    for (EmissionNode* read : { &binary, &converted })
    {
        EXPECT_EQ(8, read->module.m_BurstCount);
        for (int slot = 0; slot < 8; ++slot)
            EXPECT_EQ(float(slot), read->module.bursts[slot].time);
    }
}

TEST(EmissionModule, ReadersFreeTheCountCurvesOfSlotsTheStoredArrayDoesNotReach)
{
    // Two bursts are stored while every slot of the targets already owns curve records, so slots
    // from 2 upwards are the ones the stored array does not fill.
    EmissionNode stored;
    stored.module.m_BurstCount = 2;
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
    TypeTree tree;
    BuildTypeTree(stored, tree);
    EmissionNode binary, converted;
    for (EmissionNode* read : { &binary, &converted })
    {
        for (ParticleBurst& burst : read->module.bursts)
            burst.countCurve.Reset(kMinMaxCurveTwoCurves, 4.0f);  // records in every slot
    }
    EXPECT_TRUE(ReadBinaryBytes(binary, bytes));
    EXPECT_TRUE(ReadConvertingBytes(converted, bytes, tree));
    for (EmissionNode* read : { &binary, &converted })
    {
        for (int slot = 2; slot < EmissionModule::kMaxBursts; ++slot)
        {
            const MinMaxCurve& count = read->module.bursts[slot].countCurve;
            EXPECT_EQ(nullptr, count.FindMaxRecord()) << slot;
            EXPECT_EQ(nullptr, count.FindMinRecord()) << slot;
            EXPECT_EQ(kMinMaxCurveTwoCurves, count.GetMode()) << slot;  // mode and scalars stay
            EXPECT_EQ(4.0f, count.scalar) << slot;
        }
        // Slot 1 lies within the stored array, so the cleanup must leave its record alone.
        EXPECT_NE(nullptr, read->module.bursts[1].countCurve.FindMaxRecord());
    }
}

TEST(EmissionModule, OlderElementsAndModulesConvert)
{
    // Element version 1: two stored counts.
    struct CountCase { uint32_t low, high; MinMaxCurveMode mode; };
    // Equal counts become a single constant, so 5 and 5 read as 5. Different ones become a random
    // range, so 2 and 7 read as minScalar 2 and scalar 7.
    for (const CountCase& test : { CountCase { 5, 5, kMinMaxCurveScalar }, CountCase { 2, 7, kMinMaxCurveTwoScalars } })
    {
        StoredEmission stored;
        stored.burstCount = 1;
        stored.bursts.push_back(StoredBurst { 1, 0.5f, test.low, test.high });
        EmissionModule module(kMemParticles);
        // The module keeps its newer version here and only the element is old, which shows that
        // elements are converted by their own version.
        ReadStored(stored, module);
        const MinMaxCurve& count = module.bursts[0].countCurve;
        EXPECT_EQ(test.mode, count.GetMode());
        EXPECT_EQ(float(test.high), count.scalar);
        EXPECT_EQ(float(test.low), count.GetMode() == kMinMaxCurveTwoScalars ? count.minScalar : count.scalar);
    }

    // Module version 2: one rate, by distance when m_Type is not 0.
    StoredEmission stored;
    // With version 2 the stored rate of 3 is written too, and the type of 1 sends it to the
    // distance rate while the time rate becomes 0.
    stored.version = 2;
    stored.type = 1;
    stored.burstCount = 1;
    stored.bursts.push_back(StoredBurst {});
    EmissionModule module(kMemParticles);
    ReadStored(stored, module);
    EXPECT_EQ(3.0f, module.rateOverDistance.scalar);
    EXPECT_EQ(0.0f, module.rateOverTime.scalar);
    // One burst was stored, yet the converted module ends with none in use.
    EXPECT_EQ(0, module.m_BurstCount);
}
