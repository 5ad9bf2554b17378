/*
 * Checks the delayed-call manager by comparing journals of what it ran. The fixture puts a fresh
 * time manager and call manager into the context slots and holds the platform clock, so time moves
 * only through NextFrame. Schedule adds a call whose callback and cleanup both write its label to
 * one static journal, and Run does a single update for a step mask and returns what that update
 * wrote. Expected journals therefore pin down which calls ran, in what order, and when their user
 * data was cleaned up.
 */
#include "Runtime/GameCode/DelayedCallManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/iOS/System/Uptime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ObjectDestruction.h"

namespace
{
typedef std::vector<std::string> Journal;

Journal& Calls()
{
    static Journal s_Calls;
    return s_Calls;
}

// userData is the label to journal.
int32_t RecordCall(Object*, void* userData)
{
    // The pointer must be a zero-terminated string, never null. Calls scheduled with null user
    // data use their own lambdas instead.
    Calls().push_back(static_cast<const char*>(userData));
    // Nonzero asks the manager to run the cleanup once the call is finished; a repeating call that
    // stays scheduled gets none.
    return 1;
}

// Returning 0 ends the call without its cleanup, which shows as a label with no "cleanup:" entry
// after it.
int32_t RecordAndKeep(Object*, void* userData)
{
    Calls().push_back(static_cast<const char*>(userData));
    return 0;
}

void RecordCleanup(void* userData)
{
    Calls().push_back(std::string("cleanup:") + static_cast<const char*>(userData));
}

// A delayed-call manager and a time manager in their slots, on a held platform clock that the
// test moves frame by frame.
class DelayedCallManagerTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // The journal is static and outlives each fixture, so entries of an earlier test have to
        // go.
        Calls().clear();
        HoldUptime();
        m_PreviousTime = GetManagerFromContext(kTimeManagerSlot);
        m_PreviousCalls = GetManagerFromContext(kDelayedCallManagerSlot);
        m_Time = static_cast<TimeManager*>(Object::Produce(&TimeManager::s_TypeRecord, &TimeManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        m_Calls = static_cast<DelayedCallManager*>(Object::Produce(&DelayedCallManager::s_TypeRecord, &DelayedCallManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(m_Time, nullptr);
        ASSERT_NE(m_Calls, nullptr);
        // DestroyObjectDelayed takes no manager argument. The tests that use it count on its calls
        // landing in m_Calls, hence the slot.
        SetManagerInContext(kTimeManagerSlot, m_Time);
        SetManagerInContext(kDelayedCallManagerSlot, m_Calls);
        // Far above the longest test frame of 1.0001 seconds, so that no frame's delta is cut
        // short.
        m_Time->SetMaximumDeltaTime(100.0f);
        m_Time->Restart(true);
        // Two frames pass before the test body, so calls are scheduled against a running clock and
        // not on the first frame after the restart.
        NextFrame(0.0);
        NextFrame(0.1);
        // Calls are bound to an object by instance ID and dropped once it is gone, so the owner
        // has to live for the whole test.
        m_Owner = Object::Produce(&GameObject::s_TypeRecord, &GameObject::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault);
    }

    void TearDown() override
    {
        Object::DestroySingleObject(m_Calls);
        Object::DestroySingleObject(m_Time);
        Object::DestroySingleObject(m_Owner);
        // Puts back whatever managers were there before, so that later tests do not find the
        // destroyed ones.
        SetManagerInContext(kTimeManagerSlot, m_PreviousTime);
        SetManagerInContext(kDelayedCallManagerSlot, m_PreviousCalls);
        ReleaseUptime();
    }

    // The clock moves before the update, so that the update sees the new time. Passing 0.0 gives a
    // frame with no time elapsed.
    void NextFrame(double seconds)
    {
        AdvanceHeldUptime(seconds);
        m_Time->Update();
    }

    // The label travels as a bare pointer and is read again by the callback and the cleanup, so it
    // must outlive the call; string literals do.
    void Schedule(const char* label, int32_t mode, float delay, float repeatRate = 0.0f, DelayedCallback callback = RecordCall)
    {
        m_Calls->CallDelayed(callback, m_Owner->GetInstanceID(), const_cast<char*>(label), RecordCleanup, mode, delay, repeatRate);
    }

    // Clearing first leaves out entries written between updates. Clearing afterwards lets a test
    // read Calls() directly for what a later cancel writes outside an update.
    Journal Run(int32_t mask)
    {
        Calls().clear();
        m_Calls->Update(mask);
        Journal calls = Calls();
        Calls().clear();
        return calls;
    }

    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    Object* m_Owner = nullptr;
    Object* m_PreviousTime = nullptr;
    Object* m_PreviousCalls = nullptr;
};

// A call with no delay is already due when the outer callback schedules it, yet it must not join
// the pass in progress. The fixed step then leaves it alone because its mode names the dynamic
// step only.
TEST_F(DelayedCallManagerTest, CallScheduledInsideAnUpdateWaitsForTheNextOne)
{
    // The callback is a plain function pointer, so its lambda cannot capture the fixture and
    // reaches it through this static.
    static DelayedCallManagerTest* s_Test;
    s_Test = this;
    m_Calls->CallDelayed([](Object*, void*) -> int32_t {
        s_Test->Schedule("inner", kDelayedDynamicStep, 0.0f);
        return 0;
    }, m_Owner->GetInstanceID(), nullptr, nullptr, kDelayedDynamicStep, 0.0f, 0.0f);

    EXPECT_TRUE(Run(kDelayedDynamicStep).empty());
    EXPECT_TRUE(Run(kDelayedFixedStep).empty());
    EXPECT_EQ(Run(kDelayedDynamicStep), (Journal { "inner", "cleanup:inner" }));
}

// The mode holds three steps, and the first matching update uses the call up. It is scheduled anew
// for each mask, and the count of zero shows that the other two steps have nothing left to run.
TEST_F(DelayedCallManagerTest, StartCallRunsInTheFirstOfTheStartupFixedAndDynamicSteps)
{
    const int32_t startMode = kDelayedFixedStep | kDelayedDynamicStep | kDelayedStartupStep;
    for (int32_t mask : { kDelayedStartupStep, kDelayedFixedStep, kDelayedDynamicStep })
    {
        // A negative delay makes the call overdue at once, so only the step mask can hold it back.
        Schedule("start", startMode, -10.0f);
        EXPECT_TRUE(Run(kDelayedEndOfFrame).empty()) << mask;
        EXPECT_EQ(Run(mask), (Journal { "start", "cleanup:start" })) << mask;
        EXPECT_EQ(m_Calls->GetScheduledCount(), 0u) << mask;
    }
}

// Without kDelayedNotThisFrame, the second dynamic update of the frame would run the call, as it
// does for "inner" in the first test. With the flag, the call waits until the time manager has
// begun another frame.
TEST_F(DelayedCallManagerTest, OneFrameWaitSkipsTheRestOfItsFrame)
{
    static DelayedCallManagerTest* s_Test;
    s_Test = this;
    // Scheduled from the dynamic step of this frame, as a coroutine waits.
    m_Calls->CallDelayed([](Object*, void*) -> int32_t {
        s_Test->Schedule("wait", kDelayedDynamicStep | kDelayedNotThisFrame, 0.0f);
        return 0;
    }, m_Owner->GetInstanceID(), nullptr, nullptr, kDelayedDynamicStep, 0.0f, 0.0f);
    EXPECT_TRUE(Run(kDelayedDynamicStep).empty());
    EXPECT_TRUE(Run(kDelayedDynamicStep).empty()) << "post-late step of the same frame";

    NextFrame(0.1);
    EXPECT_EQ(Run(kDelayedDynamicStep), (Journal { "wait", "cleanup:wait" }));
}

TEST_F(DelayedCallManagerTest, RepeatingCallRunsOncePerElapsedRepetition)
{
    Schedule("repeat", kDelayedDynamicStep, 0.0f, 0.25f);
    // A hair over one second, so that rounding of the summed rates cannot decide the count.
    NextFrame(1.0001);
    // With a rate of 0.25, the repetitions at 0, 0.25, 0.5, 0.75 and 1.0 seconds have come due by
    // 1.0001, which makes five. No cleanup appears because the call is still scheduled.
    EXPECT_EQ(Run(kDelayedDynamicStep), (Journal(5, "repeat")));
    EXPECT_EQ(m_Calls->GetScheduledCount(), 1u);
    // Time reaches 1.2501, just past the sixth repetition at 1.25.
    NextFrame(0.25);
    EXPECT_EQ(Run(kDelayedDynamicStep), (Journal(1, "repeat")));
}

// Adding a negative rate never brings the call past the current time, so catching up on
// repetitions would not end. One run per update is expected, even with the clock standing still.
TEST_F(DelayedCallManagerTest, RateThatDoesNotMoveTheCallForwardRunsOncePerUpdate)
{
    Schedule("backwards", kDelayedDynamicStep, 0.0f, -0.5f);
    for (int update = 0; update < 3; ++update)
        EXPECT_EQ(Run(kDelayedDynamicStep), (Journal(1, "backwards"))) << update;
    // A null matcher selects every call with this owner and callback. The cleanup runs within the
    // cancel, outside Run, so the journal is read directly.
    m_Calls->CancelCallDelayed(m_Owner->GetInstanceID(), RecordCall, nullptr, nullptr);
    EXPECT_EQ(Calls(), (Journal { "cleanup:backwards" }));
}

TEST_F(DelayedCallManagerTest, EqualTimesRunInSchedulingOrderAndOnlyInTheirSteps)
{
    Schedule("first", kDelayedDynamicStep, 0.0f);
    Schedule("fixedOnly", kDelayedFixedStep, 0.0f);
    Schedule("second", kDelayedDynamicStep, 0.0f, 0.0f, RecordAndKeep);
    Schedule("later", kDelayedDynamicStep, 5.0f);
    EXPECT_EQ(Run(kDelayedDynamicStep), (Journal { "first", "cleanup:first", "second" }));
    // "fixedOnly" did not match the step and "later" is five seconds away. "second" is gone
    // although its cleanup never ran.
    EXPECT_EQ(m_Calls->GetScheduledCount(), 2u);
}

// All three calls are due at the same time and run in scheduling order, so the canceller removes
// the very record the walk would visit next. The victim's cleanup comes before "survivor" because
// it runs inside the cancel.
TEST_F(DelayedCallManagerTest, CancellingTheNextRecordDuringAnUpdateKeepsTheWalkValid)
{
    static DelayedCallManagerTest* s_Test;
    s_Test = this;
    m_Calls->CallDelayed([](Object* object, void*) -> int32_t {
        Calls().push_back("canceller");
        // The matcher gets the scheduled call's user data first. The canceller has a different
        // callback and so does not match itself.
        s_Test->m_Calls->CancelCallDelayed(object->GetInstanceID(), RecordCall, [](void* userData, void*) {
            return std::string(static_cast<const char*>(userData)) == "victim";
        }, nullptr);
        return 0;
    }, m_Owner->GetInstanceID(), nullptr, nullptr, kDelayedDynamicStep, 0.0f, 0.0f);
    Schedule("victim", kDelayedDynamicStep, 0.0f);
    Schedule("survivor", kDelayedDynamicStep, 0.0f);

    EXPECT_TRUE(m_Calls->HasDelayedCall(m_Owner->GetInstanceID(), RecordCall, nullptr, nullptr));
    EXPECT_EQ(Run(kDelayedDynamicStep), (Journal { "canceller", "cleanup:victim", "survivor", "cleanup:survivor" }));
    EXPECT_FALSE(m_Calls->HasDelayedCall(m_Owner->GetInstanceID(), RecordCall, nullptr, nullptr));
}

// The owner is looked up when the call is due. Without one, the callback is skipped but the
// cleanup still runs, a repeating call is not scheduled again, and instance ID 0 is treated the
// same way.
TEST_F(DelayedCallManagerTest, CallsOfAGoneObjectAreDroppedWithTheirCleanUp)
{
    Object* doomed = Object::Produce(&GameObject::s_TypeRecord, &GameObject::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault);
    m_Calls->CallDelayed(RecordCall, doomed->GetInstanceID(), const_cast<char*>("single"), RecordCleanup, kDelayedDynamicStep, 0.0f, 0.0f);
    m_Calls->CallDelayed(RecordCall, doomed->GetInstanceID(), const_cast<char*>("repeating"), RecordCleanup, kDelayedDynamicStep, 0.0f, 1.0f);
    m_Calls->CallDelayed(RecordCall, 0, const_cast<char*>("null"), RecordCleanup, kDelayedDynamicStep, 0.0f, 0.0f);
    Object::DestroySingleObject(doomed);

    EXPECT_EQ(Run(kDelayedDynamicStep), (Journal { "cleanup:single", "cleanup:repeating", "cleanup:null" }));
    EXPECT_EQ(m_Calls->GetScheduledCount(), 0u);
}

// Both entries are 30 seconds away. Clearing carries out the destruction at once, while the
// ordinary call gets only its cleanup and its callback never runs.
TEST_F(DelayedCallManagerTest, ClearingRunsPendingDelayedDestructionsAndCleanUps)
{
    Object* doomed = Object::Produce(&GameObject::s_TypeRecord, &GameObject::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault);
    const InstanceID doomedID = doomed->GetInstanceID();
    DestroyObjectDelayed(doomed, 30.0f);
    Schedule("pending", kDelayedDynamicStep, 30.0f);

    m_Calls->ClearAll();
    // The no-load lookup gives null for the destroyed object instead of trying to bring it back.
    EXPECT_EQ(Object::IDToPointerThreadSafe(doomedID, kIDToPointerNoLoad), nullptr);
    EXPECT_EQ(Calls(), (Journal { "cleanup:pending" }));
    EXPECT_EQ(m_Calls->GetScheduledCount(), 0u);
}

TEST_F(DelayedCallManagerTest, DelayedDestructionRunsWhenDue)
{
    Object* doomed = Object::Produce(&GameObject::s_TypeRecord, &GameObject::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault);
    const InstanceID doomedID = doomed->GetInstanceID();
    DestroyObjectDelayed(doomed, 0.5f);
    // A null object is accepted and leaves no call behind, as the final count of zero confirms.
    DestroyObjectDelayed(nullptr, 0.0f);
    Run(kDelayedDynamicStep);
    EXPECT_NE(Object::IDToPointerThreadSafe(doomedID, kIDToPointerNoLoad), nullptr);
    NextFrame(0.5);
    // The fixed step carries out the destruction here, so it is not tied to the dynamic step used
    // above.
    Run(kDelayedFixedStep);
    EXPECT_EQ(Object::IDToPointerThreadSafe(doomedID, kIDToPointerNoLoad), nullptr);
    EXPECT_EQ(m_Calls->GetScheduledCount(), 0u);
}
}
