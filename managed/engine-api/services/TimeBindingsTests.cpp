/*
 * Tests the managed Time getters, and the Mathf damping forms that depend on them, against a real
 * TimeManager. The fixture puts its own manager in the context and steps it by hand: the held
 * uptime is advanced, Update is called, and the managed getter is then compared with the manager's
 * value. InstallTimeManager has to run before RunFrames, and TearDown restores the context for
 * later tests.
 */
#include "Runtime/Export/TimeBindings.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Platform/iOS/System/Uptime.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/engine-api/services/Time.h"

namespace
{
// A time manager of the test's own in the context, with the uptime held so frames advance only
// when the test says.
class TimeBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartManagedTestRuntime();
        RegisterTimeBindings();
        // Saved before a test can replace it, so that TearDown can put it back.
        m_Previous = GetManagerFromContext(kTimeManagerSlot);
        HoldUptime();
    }
    void TearDown() override
    {
        // The old manager goes back into the context before m_Time is destroyed, so the context
        // never points at a dead object. m_Time is still null if the test installed none.
        SetManagerInContext(kTimeManagerSlot, m_Previous);
        if (m_Time != nullptr)
            Object::DestroySingleObject(m_Time);
        // Pairs with HoldUptime in SetUp.
        ReleaseUptime();
    }
    // Returns null if the manager could not be produced. The context is then left alone, and the
    // ASSERT_NE in each caller ends the test before RunFrames uses m_Time.
    TimeManager* InstallTimeManager()
    {
        m_Time = static_cast<TimeManager*>(Object::Produce(&TimeManager::s_TypeRecord, &TimeManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        if (m_Time != nullptr)
            SetManagerInContext(kTimeManagerSlot, m_Time);
        return m_Time;
    }
    // Uses m_Time unchecked, so a manager must be installed. The uptime moves before each Update
    // so that the manager sees the new frame's length: RunFrames(4, 0.1) makes four updates and
    // moves the uptime by 0.4 seconds in all.
    void RunFrames(int count, double seconds)
    {
        for (int frame = 0; frame < count; ++frame)
        {
            AdvanceHeldUptime(seconds);
            m_Time->Update();
        }
    }

    // Borrowed from the context: put back in TearDown but not destroyed.
    Object* m_Previous = nullptr;
    // Created by the test and destroyed in TearDown.
    TimeManager* m_Time = nullptr;
};

TEST_F(TimeBindingsTest, DeltaTimeIsTheTimeManagersScaledFrameDeltaAndZeroWithoutOne)
{
    // With an empty slot the getter must answer 0 instead of failing.
    SetManagerInContext(kTimeManagerSlot, nullptr);
    EXPECT_EQ(VorelEngine::Time::get_deltaTime(), 0.0f);

    TimeManager* time = InstallTimeManager();
    ASSERT_NE(time, nullptr);
    // A scale below 1 makes the scaled delta smaller than the unscaled one; at scale 1 the last
    // check of this test could not hold.
    time->SetTimeScale(0.5f);
    RunFrames(4, 0.1);
    EXPECT_GT(time->GetDeltaTime(), 0.0f);
    EXPECT_EQ(VorelEngine::Time::get_deltaTime(), time->GetDeltaTime());
    EXPECT_LT(time->GetDeltaTime(), time->GetUnscaledDeltaTime()) << "scaled";
}

TEST_F(TimeBindingsTest, ShortSmoothDampFormsStepOverTheFramesDeltaTimeWithoutASpeedLimit)
{
    using VorelEngine::Mathf;
    TimeManager* time = InstallTimeManager();
    ASSERT_NE(time, nullptr);
    RunFrames(4, 0.02);
    // Read once after the frames have run; it stays the current delta for the whole loop because
    // no Update happens there.
    const float deltaTime = time->GetDeltaTime();
    ASSERT_GT(deltaTime, 0.0f);

    struct Case { float current, target, velocity, smoothTime; };
    const Case cases[] = {
        { 0.0f, 10.0f, 0.0f, 0.3f },
        { 0.0f, 1000.0f, 0.0f, 1.0f },   // far enough that any finite speed limit would show
        { 9.9f, 10.0f, 500.0f, 0.3f },   // passes the target: stops there at rest
        { 350.0f, 10.0f, -4.0f, 0.5f },  // the angle form turns the short way, through 360
    };
    for (const Case& c : cases)
    {
        // Each form changes the velocity through its pointer, so both need a copy of their own
        // with the same starting value.
        float shortVelocity = c.velocity, fullVelocity = c.velocity;
        EXPECT_EQ(Mathf::SmoothDamp(c.current, c.target, &shortVelocity, c.smoothTime),
                  Mathf::SmoothDamp(c.current, c.target, &fullVelocity, c.smoothTime, INFINITY, deltaTime));
        EXPECT_EQ(shortVelocity, fullVelocity);

        // The calls above have changed both copies, so the angle forms start again from the case's
        // velocity.
        shortVelocity = fullVelocity = c.velocity;
        EXPECT_EQ(Mathf::SmoothDampAngle(c.current, c.target, &shortVelocity, c.smoothTime),
                  Mathf::SmoothDampAngle(c.current, c.target, &fullVelocity, c.smoothTime, INFINITY, deltaTime));
        EXPECT_EQ(shortVelocity, fullVelocity);
    }
    float velocity = 0.0f;
    // The short way from 350 to 10 is 20 degrees up, to 370, so the first step must end above 350.
    // The long way, 340 degrees down, would end below it.
    EXPECT_GT(Mathf::SmoothDampAngle(350.0f, 10.0f, &velocity, 0.5f), 350.0f);

    // A new frame's delta time is read at the next call.
    RunFrames(1, 0.05);
    // If the new delta equalled the old one, the check below could not tell a fresh read from a
    // kept value.
    ASSERT_NE(time->GetDeltaTime(), deltaTime);
    float shortVelocity = 0.0f, fullVelocity = 0.0f;
    EXPECT_EQ(Mathf::SmoothDamp(0.0f, 10.0f, &shortVelocity, 0.3f), Mathf::SmoothDamp(0.0f, 10.0f, &fullVelocity, 0.3f, INFINITY, time->GetDeltaTime()));
}

TEST_F(TimeBindingsTest, FrameClocksHoldWithinAFrameWhileRealTimeAdvances)
{
    TimeManager* time = InstallTimeManager();
    ASSERT_NE(time, nullptr);
    RunFrames(3, 0.25);
    const float delta = VorelEngine::Time::get_deltaTime();
    const float gameTime = VorelEngine::Time::get_time();
    const float realtime = VorelEngine::Time::get_realtimeSinceStartup();
    // Half a second passes without an Update, so the frame clocks must keep their values while
    // real time grows.
    AdvanceHeldUptime(0.5);
    EXPECT_EQ(VorelEngine::Time::get_deltaTime(), delta);
    EXPECT_EQ(VorelEngine::Time::get_time(), gameTime);
    EXPECT_EQ(VorelEngine::Time::get_unscaledDeltaTime(), time->GetUnscaledDeltaTime());
    // The manager's value is cast to float, the type the getter returns, so that the exact
    // comparison is between equal types.
    EXPECT_EQ(VorelEngine::Time::get_unscaledTime(), static_cast<float>(time->GetUnscaledTime()));
    EXPECT_GT(VorelEngine::Time::get_realtimeSinceStartup(), realtime);
}
}
