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
    SetManagerInContext(kTimeManagerSlot, nullptr);
    EXPECT_EQ(VorelEngine::Time::get_deltaTime(), 0.0f);

    HoldUptime();
    TimeManager* time = static_cast<TimeManager*>(Object::Produce(&TimeManager::s_TypeRecord, &TimeManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(time, nullptr);
    SetManagerInContext(kTimeManagerSlot, time);
    time->SetTimeScale(0.5f);
    for (int frame = 0; frame < 4; ++frame)
    {
        AdvanceHeldUptime(0.1);
        time->Update();
    }
    EXPECT_GT(time->GetDeltaTime(), 0.0f);
    EXPECT_EQ(VorelEngine::Time::get_deltaTime(), time->GetDeltaTime());
    EXPECT_LT(time->GetDeltaTime(), time->GetUnscaledDeltaTime()) << "scaled";

    SetManagerInContext(kTimeManagerSlot, previous);
    Object::DestroySingleObject(time);
    ReleaseUptime();
}
}
