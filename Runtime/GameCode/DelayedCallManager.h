#pragma once

#include <set>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/Managers/GameManager.h"

// The steps a delayed call may run in, and how it is timed.
enum DelayedCallMode : int32_t
{
    kDelayedFixedStep = 1,        // fixed-rate step; timed on the fixed clock
    kDelayedDynamicStep = 2,      // dynamic-rate steps; timed on the game clock
    kDelayedStartupStep = 4,      // start-up-frame step
    kDelayedNotThisFrame = 8,     // never in the frame it was scheduled in
    kDelayedAfterSceneLoad = 16,  // after a scene load was integrated
    kDelayedEndOfFrame = 32,      // end of the frame
    kDelayedRunOnClear = 64,      // clearing the manager still runs the call
};

// The work of a delayed call. A one-shot call answering 1 is finished and its clean-up runs.
typedef int32_t (*DelayedCallback)(Object* object, void* userData);
typedef void (*DelayedCallCleanup)(void* userData);
// Selects the records of a cancel or query by their user data.
typedef bool (*DelayedCallMatch)(void* userData, void* matchData);

struct DelayedCallRecord
{
    double time;               // due time on the clock the mode chooses
    int32_t frame;             // earliest frame count it may run in; -1 any
    float repeatRate;          // seconds between repetitions
    uint8_t repeat;            // repeatRate is not 0
    void* userData;
    DelayedCallback callback;
    DelayedCallCleanup cleanup;  // may be null
    InstanceID object;         // the call is dropped once this object is gone
    int32_t mode;              // DelayedCallMode bits
    int32_t timeStamp;         // update counter when scheduled
};

// Runs callbacks later: after a delay, optionally repeating, and only in the steps their mode
// names. Every call belongs to an object; a call whose object is gone when due is dropped and
// only its clean-up runs. Callbacks may schedule and cancel calls freely. Main thread only.
class DelayedCallManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(DelayedCallManager, GlobalGameManager)
public:
    explicit DelayedCallManager(MemLabelId label);

    void CallDelayed(DelayedCallback callback, InstanceID object, void* userData, DelayedCallCleanup cleanup, int32_t mode, float delay, float repeatRate);
    // Removes the records of object and callback that match accepts (all when match is null),
    // running their clean-ups.
    void CancelCallDelayed(InstanceID object, DelayedCallback callback, DelayedCallMatch match, void* matchData);
    void CancelCallDelayed2(InstanceID object, DelayedCallback first, DelayedCallback second);
    bool HasDelayedCall(InstanceID object, DelayedCallback callback, DelayedCallMatch match, void* matchData) const;

    // Runs the due calls whose mode shares a bit with modeMask. A repeating call runs once per
    // elapsed repetition, one with a rate that does not move it forward at most once.
    void Update(int32_t modeMask);
    // Empties the manager; calls marked kDelayedRunOnClear run first when their object lives.
    void ClearAll();
    size_t GetScheduledCount() const { return m_ScheduledCalls.size(); }

    void CleanupBeforeDestroy() override;

private:
    struct EarlierTime
    {
        bool operator()(const DelayedCallRecord& left, const DelayedCallRecord& right) const { return left.time < right.time; }
    };
    // Equal times keep scheduling order: a multiset inserts after its equals.
    typedef std::multiset<DelayedCallRecord, EarlierTime, stl_allocator<DelayedCallRecord, kMemManager> > Container;

    ~DelayedCallManager() override;

    // Erases it, keeping m_NextToVisit valid; answers the record as it was.
    DelayedCallRecord Erase(Container::iterator it);
    template<class Matches>
    void CancelWhere(Matches matches);

    Container m_ScheduledCalls;
    Container::iterator m_NextToVisit;  // the record the running update visits next; end when none
    int32_t m_UpdateCounter = 0;
};

// The manager of the manager table; null before the global managers are loaded.
DelayedCallManager* GetDelayedCallManager();

// Destroys object after delay seconds (also when the manager is cleared first); a null object
// schedules a call that is dropped when due.
void DestroyObjectDelayed(Object* object, float delay);
int32_t DestroyDelayedCallback(Object* object, void* userData);

void RegisterDelayedCallManagerType();
