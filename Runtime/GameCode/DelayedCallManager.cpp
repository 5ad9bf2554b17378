/*
 * Keeps delayed calls sorted by due time and runs them from Update, which stops at the first one
 * not yet due. Callbacks may add or remove records during that walk, so its position is kept in a
 * member that Erase moves on whenever the record it points at goes away. Records must be removed
 * through Erase while an update runs. A record leaves the container or moves to its next time
 * before its callback runs, so the callback finds the container in a consistent state.
 */
#include "Runtime/GameCode/DelayedCallManager.h"

#include <algorithm>
#include <iterator>

#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Mono/Coroutine.h"

TypeRecord DelayedCallManager::s_TypeRecord {};

namespace
{
// The time manager's clocks as the calls read them; all 0 without a time manager.
struct Clocks
{
    double fixedTime = 0.0;
    double gameTime = 0.0;
    double currentTime = 0.0;
    int32_t frameCount = 0;
};

Clocks ReadClocks()
{
    Clocks clocks;
    const TimeManager* time = GetTimeManager();
    if (time == nullptr)
        return clocks;
    clocks.fixedTime = time->GetFixedTime();
    clocks.gameTime = time->GetFrameTime();
    clocks.currentTime = time->GetTime();
    clocks.frameCount = time->GetFrameCount();
    return clocks;
}

// With both steps the earlier clock counts: game time 10.02 and fixed time 10.00 give 10.00. Modes
// with neither step bit use the current time.
double BaseTimeOfMode(const Clocks& clocks, int32_t mode)
{
    const bool fixed = (mode & kDelayedFixedStep) != 0;
    const bool dynamic = (mode & kDelayedDynamicStep) != 0;
    if (fixed && dynamic)
        return std::min(clocks.gameTime, clocks.fixedTime);
    if (fixed)
        return clocks.fixedTime;
    if (dynamic)
        return clocks.gameTime;
    return clocks.currentTime;
}

Object* FindLoadedObject(InstanceID id)
{
    // An id of 0 is never looked up. The lookup does not load, so an object that is not in memory
    // counts as gone.
    return id != 0 ? Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad) : nullptr;
}
}

DelayedCallManager::DelayedCallManager(MemLabelId label)
    : GlobalGameManager(label)
    , m_NextToVisit(m_ScheduledCalls.end())
{
}

DelayedCallManager::~DelayedCallManager()
{
    // Only clean-ups run here. Calls marked to run on clear get their chance earlier, in
    // CleanupBeforeDestroy.
    for (const DelayedCallRecord& record : m_ScheduledCalls)
    {
        if (record.cleanup != nullptr)
            record.cleanup(record.userData);
    }
}

void DelayedCallManager::CleanupBeforeDestroy()
{
    ClearAll();
    Super::CleanupBeforeDestroy();
}

void DelayedCallManager::CallDelayed(DelayedCallback callback, InstanceID object, void* userData, DelayedCallCleanup cleanup, int32_t mode, float delay, float repeatRate)
{
    if (callback == nullptr)
    {
        LogFormatted(kLogModeError, object, __LINE__, "A delayed call needs a callback.");
        return;
    }
    const Clocks clocks = ReadClocks();
    DelayedCallRecord record;
    record.time = static_cast<double>(delay) + BaseTimeOfMode(clocks, mode);
    // In frame 7 the bit gives 8, which holds the call back for the rest of the frame; -1 is below
    // every frame count and never does.
    record.frame = (mode & kDelayedNotThisFrame) != 0 ? clocks.frameCount + 1 : -1;
    record.repeatRate = repeatRate;
    record.repeat = repeatRate != 0.0f ? 1 : 0;
    record.userData = userData;
    record.callback = callback;
    record.cleanup = cleanup;
    record.object = object;
    record.mode = mode;
    // Equals the counter of an update in progress, which lets Update recognize calls scheduled by
    // its own callbacks.
    record.timeStamp = m_UpdateCounter;
    m_ScheduledCalls.insert(record);
}

DelayedCallRecord DelayedCallManager::Erase(Container::iterator it)
{
    // Must come before the erase, which invalidates iterators to this record. Other iterators of a
    // multiset stay valid.
    if (m_NextToVisit == it)
        ++m_NextToVisit;
    const DelayedCallRecord record = *it;
    m_ScheduledCalls.erase(it);
    return record;
}

template<class Matches>
void DelayedCallManager::CancelWhere(Matches matches)
{
    // Clean-ups run after the walk, so that one cancelling calls cannot disturb it.
    dynamic_array<DelayedCallRecord> removed(kMemTempAlloc);
    for (Container::iterator it = m_ScheduledCalls.begin(); it != m_ScheduledCalls.end();)
    {
        // Stepped on before the possible erase, since the erased iterator could no longer be
        // advanced.
        Container::iterator current = it++;
        if (matches(*current))
            removed.push_back(Erase(current));
    }
    for (const DelayedCallRecord& record : removed)
    {
        if (record.cleanup != nullptr)
            record.cleanup(record.userData);
    }
}

void DelayedCallManager::CancelCallDelayed(InstanceID object, DelayedCallback callback, DelayedCallMatch match, void* matchData)
{
    CancelWhere([=](const DelayedCallRecord& record) {
        return record.object == object && record.callback == callback && (match == nullptr || match(record.userData, matchData));
    });
}

void DelayedCallManager::CancelCallDelayed2(InstanceID object, DelayedCallback first, DelayedCallback second)
{
    CancelWhere([=](const DelayedCallRecord& record) {
        return record.object == object && (record.callback == first || record.callback == second);
    });
}

// A one-shot call is already erased while its callback runs and is not found from there; a
// repeating one is back in the container and is.
bool DelayedCallManager::HasDelayedCall(InstanceID object, DelayedCallback callback, DelayedCallMatch match, void* matchData) const
{
    for (const DelayedCallRecord& record : m_ScheduledCalls)
    {
        if (record.object == object && record.callback == callback && (match == nullptr || match(record.userData, matchData)))
            return true;
    }
    return false;
}

void DelayedCallManager::Update(int32_t modeMask)
{
    // Coroutine records whose managed objects were finalized on other threads are settled here.
    ApplyFinalizedCoroutines();
    // Read once, so every call of this update is judged by the same time and frame.
    const Clocks clocks = ReadClocks();
    ++m_UpdateCounter;

    Container::iterator it = m_ScheduledCalls.begin();
    // The records are sorted by time, so nothing behind the first later one can be due.
    while (it != m_ScheduledCalls.end() && it->time <= clocks.currentTime)
    {
        m_NextToVisit = std::next(it);
        const DelayedCallRecord& record = *it;
        // The stamp test makes a call scheduled by a callback wait for the next update, even with
        // a delay of 0; otherwise a callback that reschedules itself could keep this loop going.
        // Records that fail a test stay where they are.
        const bool runsNow = (record.mode & modeMask) != 0 && record.timeStamp != m_UpdateCounter && record.frame <= clocks.frameCount;
        if (!runsNow)
        {
            it = m_NextToVisit;
            continue;
        }

        Object* object = FindLoadedObject(record.object);
        if (object == nullptr)
        {
            // Repeating calls end here too once their object is gone.
            const DelayedCallRecord dropped = Erase(it);
            if (dropped.cleanup != nullptr)
                dropped.cleanup(dropped.userData);
        }
        else if (record.repeat != 0)
        {
            // The record moves to its next time without being copied.
            auto node = m_ScheduledCalls.extract(it);
            DelayedCallRecord& repeated = node.value();
            const double previousTime = repeated.time;
            // With time 1.0, rate 0.5 and a current time of 2.2, the call runs for 1.0, 1.5 and
            // 2.0 and then rests at 2.5. The stamp is left alone, so the repetitions may run
            // within one update.
            repeated.time = previousTime + repeated.repeatRate;
            // With this bit set, overdue repetitions run at most once per frame.
            if ((repeated.mode & kDelayedNotThisFrame) != 0)
                repeated.frame = clocks.frameCount + 1;
            const bool movedForward = repeated.time > previousTime;
            // Copied out because the callback may cancel its own call, which destroys the record.
            const DelayedCallback callback = repeated.callback;
            void* const userData = repeated.userData;
            Container::iterator moved = m_ScheduledCalls.insert(std::move(node));
            // Still due: met again in this update, in time order. A rate that does not move the
            // record forward would bring it back for ever, so it waits for the next update.
            if (movedForward && (m_NextToVisit == m_ScheduledCalls.end() || moved->time < m_NextToVisit->time))
                m_NextToVisit = moved;
            callback(object, userData);
        }
        else
        {
            const DelayedCallRecord done = Erase(it);
            // The record is already out of the container, so a cancel made by the callback cannot
            // reach it and run the clean-up a second time. Any result other than 1 skips the
            // clean-up.
            const int32_t result = done.callback(object, done.userData);
            if (done.cleanup != nullptr && result == 1)
                done.cleanup(done.userData);
        }
        it = m_NextToVisit;
    }
    m_NextToVisit = m_ScheduledCalls.end();
}

void DelayedCallManager::ClearAll()
{
    // Starts again from the first record each time, because callbacks and clean-ups may change the
    // container. Calls they schedule are emptied as well.
    while (!m_ScheduledCalls.empty())
    {
        const DelayedCallRecord record = Erase(m_ScheduledCalls.begin());
        if ((record.mode & kDelayedRunOnClear) != 0)
        {
            if (Object* object = FindLoadedObject(record.object))
                record.callback(object, record.userData);
        }
        // Unlike in Update, the clean-up does not depend on the callback's result.
        if (record.cleanup != nullptr)
            record.cleanup(record.userData);
    }
}

DelayedCallManager* GetDelayedCallManager()
{
    return static_cast<DelayedCallManager*>(GetManagerFromContext(kDelayedCallManagerSlot));
}

int32_t DestroyDelayedCallback(Object* object, void*)
{
    DestroyObjectImmediate(object);
    return 0;
}

void DestroyObjectDelayed(Object* object, float delay)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    if (manager == nullptr)
        return;
    const InstanceID id = object != nullptr ? object->GetInstanceID() : 0;
    // A repeat rate of 0 makes this a one-shot call, due delay seconds after the earlier of the
    // two clocks. It holds the id and not the pointer, so an object destroyed sooner is simply not
    // found.
    manager->CallDelayed(DestroyDelayedCallback, id, nullptr, nullptr, kDelayedFixedStep | kDelayedDynamicStep | kDelayedRunOnClear, delay, 0.0f);
}

void RegisterDelayedCallManagerType()
{
    RegisterObjectClass<DelayedCallManager>({ "DelayedCallManager", "", "Core", 98, kConcreteClass });
}
