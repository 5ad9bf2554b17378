/*
 * Checks the script clocks against a TimeManager that each test creates and places in the manager
 * context. Uptime is held, so time moves only when a test advances it, and frames pass only when
 * it calls Update. Each test puts the previous manager back and releases the hold at the end,
 * since both are shared state.
 */
#include "Runtime/Export/TimeBindings.h"

#include <gtest/gtest.h>

#include "Platform/iOS/Uptime.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Testing/ManagedTestClasses.h"
#include "managed/engine-api/services/Time.h"

namespace
{
TEST(TimeBindingsTest, DeltaTimeIsTheTimeManagersScaledFrameDeltaAndZeroWithoutOne)
{
    StartManagedTestRuntime();
    RegisterTimeBindings();
    Object* previous = GetManagerFromContext(kTimeManagerSlot);
    // Empties the slot to reach the branch without a time manager, which must give 0.
    SetManagerInContext(kTimeManagerSlot, nullptr);
    EXPECT_EQ(VorelEngine::Time::get_deltaTime(), 0.0f);

    HoldUptime();
    TimeManager* time = static_cast<TimeManager*>(Object::Produce(&TimeManager::s_TypeRecord, &TimeManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(time, nullptr);
    SetManagerInContext(kTimeManagerSlot, time);
    // At half speed the scaled delta must come out below the unscaled one, which tells the two
    // apart in the last check.
    time->SetTimeScale(0.5f);
    for (int frame = 0; frame < 4; ++frame)
    {
        AdvanceHeldUptime(0.1);
        time->Update();
    }
    EXPECT_GT(time->GetDeltaTime(), 0.0f);
    // Exact equality holds because the binding returns the same float getter's value without
    // changing it.
    EXPECT_EQ(VorelEngine::Time::get_deltaTime(), time->GetDeltaTime());
    EXPECT_LT(time->GetDeltaTime(), time->GetUnscaledDeltaTime()) << "scaled";

    // The old manager goes back before this one is destroyed, so the context does not point to a
    // dead object.
    SetManagerInContext(kTimeManagerSlot, previous);
    Object::DestroySingleObject(time);
    ReleaseUptime();
}

TEST(TimeBindingsTest, FrameClocksHoldWithinAFrameWhileRealTimeAdvances)
{
    StartManagedTestRuntime();
    RegisterTimeBindings();
    Object* previous = GetManagerFromContext(kTimeManagerSlot);
    HoldUptime();
    TimeManager* time = static_cast<TimeManager*>(Object::Produce(&TimeManager::s_TypeRecord, &TimeManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(time, nullptr);
    SetManagerInContext(kTimeManagerSlot, time);
    for (int frame = 0; frame < 3; ++frame)
    {
        AdvanceHeldUptime(0.25);
        time->Update();
    }
    const float delta = VorelEngine::Time::get_deltaTime();
    const float gameTime = VorelEngine::Time::get_time();
    const float realtime = VorelEngine::Time::get_realtimeSinceStartup();
    // Half a second passes without an Update. The frame clocks must therefore repeat their values,
    // and only the real-time clock may move on.
    AdvanceHeldUptime(0.5);
    EXPECT_EQ(VorelEngine::Time::get_deltaTime(), delta);
    EXPECT_EQ(VorelEngine::Time::get_time(), gameTime);
    EXPECT_EQ(VorelEngine::Time::get_unscaledDeltaTime(), time->GetUnscaledDeltaTime());
    // The getter returns double, so the expected value is narrowed just as the binding narrows it.
    EXPECT_EQ(VorelEngine::Time::get_unscaledTime(), static_cast<float>(time->GetUnscaledTime()));
    EXPECT_GT(VorelEngine::Time::get_realtimeSinceStartup(), realtime);

    SetManagerInContext(kTimeManagerSlot, previous);
    Object::DestroySingleObject(time);
    ReleaseUptime();
}
}
