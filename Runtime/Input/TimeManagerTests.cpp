/*
 * Drives a TimeManager through chosen frame lengths and checks its clocks, its clamping of
 * settings and its stored form. The fixture freezes the platform clock, so elapsed time is only
 * what a test passes to UpdateAfter, which moves the clock and then updates the manager once. The
 * clock tests set their options, call Restart and then feed frames, and the early frames after a
 * restart follow rules of their own that the later numbers build on. The serialization tests write
 * the settings to bytes and read them back through a plain and a converting reader.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Platform/iOS/System/Uptime.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/SerializedData/TypeTrees/TypeTree.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// A time manager on a held platform clock that the test moves by hand.
class TimeManagerTest : public ::testing::Test
{
protected:
    // The clock is held before the manager is produced, so a reading taken from that point on
    // already comes from the held clock. ASSERT_NE ends the setup on null, because the tests
    // dereference m_Time without checking.
    void SetUp() override
    {
        HoldUptime();
        m_Time = static_cast<TimeManager*>(Object::Produce(&TimeManager::s_TypeRecord, &TimeManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(m_Time, nullptr);
    }

    // Runs in the reverse order of SetUp: the manager is destroyed while the clock is still held.
    void TearDown() override
    {
        Object::DestroySingleObject(m_Time);
        ReleaseUptime();
    }

    // Simulates one frame. The clock must move before Update, since Update measures the time that
    // has passed up to its own call. The frame serial and the frame count are expected to agree
    // after each update made this way.
    void UpdateAfter(double seconds)
    {
        AdvanceHeldUptime(seconds);
        m_Time->Update();
        EXPECT_EQ(m_Time->GetFrameSerial(), m_Time->GetFrameCount());
    }

    TimeManager* m_Time = nullptr;
};

// Traces the first three frames at scale 1. The first update leaves time at 0 but already reports
// a delta of 0.02. The second adds the nominal 0.02 although 0.1 seconds passed. From the third on
// the real 0.1 counts, so time is 0.02 + 0.1 = 0.12.
TEST_F(TimeManagerTest, FirstUpdatesHoldThenTakeNominalStepThenFollowTheClock)
{
    m_Time->Restart(true);
    UpdateAfter(0.0);
    EXPECT_EQ(m_Time->GetTime(), 0.0);
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.02f);
    UpdateAfter(0.1);
    EXPECT_NEAR(m_Time->GetTime(), 0.02, 1e-9);
    UpdateAfter(0.1);
    EXPECT_NEAR(m_Time->GetTime(), 0.12, 1e-9);
    EXPECT_NEAR(m_Time->GetDeltaTime(), 0.1f, 1e-6);
    EXPECT_NEAR(m_Time->GetUnscaledDeltaTime(), 0.1f, 1e-6);
    EXPECT_EQ(m_Time->GetFrameCount(), 3);
}

TEST_F(TimeManagerTest, StallIsCutToMaximumTimestepTimesScale)
{
    m_Time->SetTimeScale(0.5f);
    m_Time->Restart(true);
    UpdateAfter(0.0);
    UpdateAfter(0.1);
    const double before = m_Time->GetTime();
    UpdateAfter(2.0);
    EXPECT_FLOAT_EQ(static_cast<float>(m_Time->GetTime() - before), 0.16666667f);
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.16666667f);
    EXPECT_NEAR(m_Time->GetRealtimeSinceStartup(), 2.1, 1e-9);
}

// One microsecond passes in the last frame, yet time and delta both advance by 0.00001. The
// inverse delta is then 1, not the 100000 that a plain division would give, so callers can't
// assume that delta times inverse is 1 for tiny steps.
TEST_F(TimeManagerTest, UpdatesWithoutElapsedTimeAdvanceByTheMinimumStep)
{
    m_Time->Restart(true);
    UpdateAfter(0.0);
    UpdateAfter(0.1);
    UpdateAfter(0.1);
    const double before = m_Time->GetTime();
    UpdateAfter(0.000001);
    EXPECT_EQ(static_cast<float>(m_Time->GetTime() - before), 0.00001f);
    EXPECT_EQ(m_Time->GetDeltaTime(), 0.00001f);
    EXPECT_EQ(m_Time->GetInverseDeltaTime(), 1.0f);
}

TEST_F(TimeManagerTest, FixedStepsCatchUpWithFrameTimeThenFrameClockReturns)
{
    // Raised from the default 1/3 so that the 0.48 second frame below isn't cut. Frame time then
    // reaches 0 + 0.02 + 0.48 = 0.5.
    m_Time->SetMaximumDeltaTime(1.0f);
    m_Time->Restart(true);
    UpdateAfter(0.0);
    UpdateAfter(0.1);
    UpdateAfter(0.48);
    ASSERT_NEAR(m_Time->GetFrameTime(), 0.5, 1e-9);
    // Uses up the fixed steps already due, bringing fixed time level with frame time at 0.5, so
    // that the steps counted below come from the next frame alone.
    while (m_Time->StepFixedTime())
    {
    }
    ASSERT_NEAR(m_Time->GetFixedTime(), 0.5, 1e-6);

    UpdateAfter(0.07);
    // The frame ends at 0.5 + 0.07 = 0.57. Steps of 0.02 fit at 0.52, 0.54 and 0.56, while the
    // next one at 0.58 would pass the frame time and has to wait. During a step GetTime and
    // GetDeltaTime report the fixed clock instead of the frame clock.
    const double expectedFixedTimes[] = { 0.52, 0.54, 0.56 };
    for (double expected : expectedFixedTimes)
    {
        ASSERT_TRUE(m_Time->StepFixedTime());
        EXPECT_TRUE(m_Time->IsInFixedStep());
        EXPECT_NEAR(m_Time->GetTime(), expected, 1e-6);
        EXPECT_EQ(m_Time->GetDeltaTime(), 0.02f);
    }
    EXPECT_FALSE(m_Time->IsFixedStepPending());
    // The call that returns false also ends fixed stepping. After it GetTime and GetDeltaTime give
    // the frame values again, 0.57 and 0.07, so a loop must run until false before frame code
    // reads the time.
    EXPECT_FALSE(m_Time->StepFixedTime());
    EXPECT_FALSE(m_Time->IsInFixedStep());
    EXPECT_NEAR(m_Time->GetTime(), 0.57, 1e-9);
    EXPECT_NEAR(m_Time->GetDeltaTime(), 0.07f, 1e-6);
}

// A restart leaves one fixed step pending at time 0, before any update. With scale 0 the frame
// time stays at 0, so fixed time never falls behind it and no second step comes due, however much
// real time passes. The unscaled fixed delta still reads 0.02.
TEST_F(TimeManagerTest, TimeScaleZeroRunsOnlyTheFirstFixedStepAndKeepsUnscaledValues)
{
    m_Time->SetTimeScale(0.0f);
    m_Time->Restart(true);
    EXPECT_TRUE(m_Time->IsFixedStepPending());
    EXPECT_TRUE(m_Time->StepFixedTime());
    EXPECT_EQ(m_Time->GetFixedTime(), 0.0);
    for (int frame = 0; frame < 3; ++frame)
    {
        UpdateAfter(0.5);
        EXPECT_FALSE(m_Time->StepFixedTime());
        EXPECT_EQ(m_Time->GetFrameTime(), 0.0);
    }
    EXPECT_EQ(m_Time->GetFixedUnscaledTime(), 0.0);
    EXPECT_EQ(m_Time->GetFixedUnscaledDeltaTime(), 0.02f);
}

TEST_F(TimeManagerTest, SceneLoadRestartsTheTwoFramePatternFromCurrentTime)
{
    m_Time->Restart(true);
    UpdateAfter(0.0);
    UpdateAfter(0.1);
    UpdateAfter(0.1);
    m_Time->OnSceneLoaded();
    EXPECT_EQ(m_Time->GetTimeSinceSceneLoad(), 0.0);
    UpdateAfter(0.5);
    EXPECT_NEAR(m_Time->GetTime(), 0.12, 1e-9);
    UpdateAfter(0.5);
    EXPECT_NEAR(m_Time->GetTimeSinceSceneLoad(), 0.02, 1e-6);
}

// The setters take raw values and CheckConsistency then repairs them together. The fixed step is
// limited to 0.0001 through 10, and the maximum is raised to at least the fixed step: 0.05 with a
// maximum of 0.01 gives 0.05 for both. The particle step is raised in the same way, as in the
// second row, where 0.03 becomes 10. NaN and infinite inputs fall back to the defaults.
TEST_F(TimeManagerTest, ConsistencyCheckClampsAndReplacesValuesThatAreNotFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const struct
    {
        float fixed, maximum, particle, scale;
        float expectedFixed, expectedMaximum, expectedParticle, expectedScale;
    } cases[] = {
        { 0.0f, 0.00005f, 0.03f, 1.0f, 0.0001f, 0.0001f, 0.03f, 1.0f },
        { 20.0f, 1.0f / 3.0f, 0.03f, 2.0f, 10.0f, 10.0f, 10.0f, 2.0f },
        { 0.05f, 0.01f, 0.01f, 1.0f, 0.05f, 0.05f, 0.05f, 1.0f },
        { nan, infinity, -infinity, nan, 0.02f, 1.0f / 3.0f, 0.03f, 1.0f },
    };
    for (const auto& row : cases)
    {
        m_Time->SetFixedDeltaTime(row.fixed);
        m_Time->SetMaximumDeltaTime(row.maximum);
        m_Time->SetMaximumParticleTimestep(row.particle);
        m_Time->SetTimeScale(row.scale);
        m_Time->CheckConsistency();
        EXPECT_EQ(m_Time->GetFixedDeltaTime(), row.expectedFixed) << row.fixed;
        EXPECT_EQ(m_Time->GetMaximumDeltaTime(), row.expectedMaximum) << row.fixed;
        EXPECT_EQ(m_Time->GetMaximumParticleTimestep(), row.expectedParticle) << row.fixed;
        EXPECT_EQ(m_Time->GetTimeScale(), row.expectedScale) << row.fixed;
    }
}

TEST_F(TimeManagerTest, ResetRestoresDefaultsAndAwakeSetsFixedInverse)
{
    m_Time->SetFixedDeltaTime(0.5f);
    m_Time->SetTimeScale(3.0f);
    m_Time->Reset();
    EXPECT_EQ(m_Time->GetFixedDeltaTime(), 0.02f);
    EXPECT_EQ(m_Time->GetMaximumDeltaTime(), 1.0f / 3.0f);
    EXPECT_EQ(m_Time->GetTimeScale(), 1.0f);
    EXPECT_EQ(m_Time->GetMaximumParticleTimestep(), 0.03f);

    m_Time->SetFixedDeltaTime(0.25f);
    m_Time->AwakeFromLoad(0);
    // A fixed step is due here without a Restart or an update. Inside it the delta values describe
    // the fixed step: the inverse is 1 / 0.25 = 4 and the smoothed delta is 0.25 itself.
    ASSERT_TRUE(m_Time->StepFixedTime());
    EXPECT_EQ(m_Time->GetInverseDeltaTime(), 4.0f);
    EXPECT_EQ(m_Time->GetSmoothDeltaTime(), 0.25f);
}

// The parameters follow the stored order, with scale before particle, so a call lists its values
// just as they lie in the bytes.
void SetStoredSettings(TimeManager& time, float fixed, float maximum, float scale, float particle)
{
    time.SetFixedDeltaTime(fixed);
    time.SetMaximumDeltaTime(maximum);
    time.SetTimeScale(scale);
    time.SetMaximumParticleTimestep(particle);
}

// Pins the layout that saved data depends on: four floats of 4 bytes, 16 in all, with no header or
// padding. The type tree must list the same fields in the same order, because the converting
// reader is given that tree to interpret the bytes.
TEST_F(TimeManagerTest, StoredFormIsFourFloatsInOrder)
{
    SetStoredSettings(*m_Time, 0.05f, 0.5f, 2.0f, 0.04f);
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*m_Time);
    ASSERT_EQ(bytes.size(), 16u);
    float stored[4];
    memcpy(stored, bytes.data(), sizeof(stored));
    EXPECT_EQ(stored[0], 0.05f);
    EXPECT_EQ(stored[1], 0.5f);
    EXPECT_EQ(stored[2], 2.0f);
    EXPECT_EQ(stored[3], 0.04f);

    TypeTree tree;
    BuildTypeTree(*m_Time, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Name(), "Base");
    EXPECT_STREQ(root.Type(), "TimeManager");
    const char* const names[] = { "Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale", "Maximum Particle Timestep" };
    TypeTreeIterator child = root.Children();
    for (const char* name : names)
    {
        ASSERT_FALSE(child.IsNull()) << name;
        EXPECT_STREQ(child.Name(), name);
        EXPECT_STREQ(child.Type(), "float");
        EXPECT_EQ(child.GetNode().m_ByteSize, 4);
        child = child.Next();
    }
    EXPECT_TRUE(child.IsNull());

    const struct
    {
        const char* name;
        bool converting;
    } readers[] = { { "binary", false }, { "converting", true } };
    for (const auto& reader : readers)
    {
        // Overwrites the settings with 1.0, which differs from each of the four stored values, so
        // a reader that skips a field is caught. It is repeated for each reader, since the first
        // one leaves the right values behind.
        SetStoredSettings(*m_Time, 1.0f, 1.0f, 1.0f, 1.0f);
        const bool read = reader.converting ? ReadConvertingBytes(*m_Time, bytes, tree) : ReadBinaryBytes(*m_Time, bytes);
        EXPECT_TRUE(read) << reader.name;
        EXPECT_EQ(m_Time->GetFixedDeltaTime(), 0.05f) << reader.name;
        EXPECT_EQ(m_Time->GetMaximumDeltaTime(), 0.5f) << reader.name;
        EXPECT_EQ(m_Time->GetTimeScale(), 2.0f) << reader.name;
        EXPECT_EQ(m_Time->GetMaximumParticleTimestep(), 0.04f) << reader.name;
    }
}

// An older layout: fewer fields, one stored as another type.
struct PartialTimeSettings
{
    float timeScale = 3.0f;
    int32_t particle = 2;

    static const char* GetTypeString() { return "TimeManager"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The order is the reverse of the manager's and the particle step is an integer, so a
        // reader that went by position or copied raw bits would give wrong values.
        transfer.Transfer(particle, "Maximum Particle Timestep");
        transfer.Transfer(timeScale, "m_TimeScale");
    }
};

// The fixed step and the maximum are absent from the stored data and keep the 0.05 and 0.5 set
// beforehand. The scale changes from 1 to 3, and the integer 2 arrives as 2.0f.
TEST_F(TimeManagerTest, ConvertingReadKeepsAbsentFieldsAndConvertsOthers)
{
    PartialTimeSettings stored;
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
    TypeTree tree;
    BuildTypeTree(stored, tree);
    SetStoredSettings(*m_Time, 0.05f, 0.5f, 1.0f, 0.03f);
    EXPECT_TRUE(ReadConvertingBytes(*m_Time, bytes, tree));
    EXPECT_EQ(m_Time->GetFixedDeltaTime(), 0.05f);
    EXPECT_EQ(m_Time->GetMaximumDeltaTime(), 0.5f);
    EXPECT_EQ(m_Time->GetTimeScale(), 3.0f);
    EXPECT_EQ(m_Time->GetMaximumParticleTimestep(), 2.0f);
}
}
