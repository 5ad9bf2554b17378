/*
 * Implements re-entrant object locks with wait and pulse on top of one global mutex and two
 * condition variables per lock record. A record is created on first entry, found again through the
 * object's monitor word, and deleted when its user count falls to zero. The global mutex is held
 * just while records are inspected or changed, not while managed code runs inside its lock;
 * blocking calls release it through the condition variables.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Threading/Monitor.h"

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

namespace
{
using Clock = std::chrono::steady_clock;

// One blocked Wait call. It lives on that call's stack, so it must be off the record's list before
// the call returns.
struct Waiter
{
    // Set under the mutex by a pulse; it tells a real pulse from a spurious wake-up or one meant
    // for another waiter.
    bool pulsed = false;
};

// The lock of one object, on the native heap. Its fields are guarded by s_RecordsMutex.
struct LockRecord
{
    // A default-constructed id means the lock is free.
    std::thread::id owner;
    // How many nested entries the owner has yet to leave.
    int32_t depth = 0;
    int32_t users = 0;                      // threads inside Enter, holding, or waiting: the record lives while non-zero
    std::condition_variable released;       // the lock became free
    std::condition_variable pulsed;         // a waiter was pulsed
    std::list<Waiter*> waiters;             // oldest first
};

// One mutex serves every record: monitors guard short sections, and it keeps record lifetime simple.
std::mutex s_RecordsMutex;

// Finds or creates the object's record and counts the caller as a user. The mutex must be held, or
// two threads could each create a record for the same object.
LockRecord* Acquire(OrvaneObject* object)
{
    if (object == nullptr)
        OrvaneRaiseArgumentNull("obj");
    LockRecord* record = reinterpret_cast<LockRecord*>(object->monitor);
    if (record == nullptr)
    {
        record = new LockRecord();
        object->monitor = reinterpret_cast<uintptr_t>(record);
    }
    ++record->users;
    return record;
}

// Drops one user and deletes the record with the last. The caller must hold the mutex and not
// touch the record afterwards.
void Release(OrvaneObject* object, LockRecord* record)
{
    if (--record->users > 0)
        return;
    // Cleared before the delete so that the next entry creates a new record instead of following a
    // dangling pointer.
    object->monitor = 0;
    delete record;
}

// Returns the record if the calling thread owns the lock and raises otherwise. The mutex must be
// held. A zero monitor word means nobody can own it.
LockRecord* HeldRecord(OrvaneObject* object)
{
    if (object == nullptr)
        OrvaneRaiseArgumentNull("obj");
    LockRecord* record = reinterpret_cast<LockRecord*>(object->monitor);
    if (record == nullptr || record->owner != std::this_thread::get_id())
        System::RaiseNew<System::Threading::SynchronizationLockException>("Object synchronization method was called from an unsynchronized block of code.");
    return record;
}

// Takes the lock at `depth`, waiting until `deadline` when it has one. Called with the mutex held
// and the caller counted among the record's users.
bool TakeLock(std::unique_lock<std::mutex>& guard, LockRecord* record, int32_t depth, const Clock::time_point* deadline)
{
    const std::thread::id self = std::this_thread::get_id();
    if (record->owner == self)
    {
        record->depth += depth;
        return true;
    }
    // A loop, because a wake-up reserves nothing: another thread may take the freed lock before
    // this one gets the mutex back.
    while (record->owner != std::thread::id())
    {
        // On timeout the owner is checked once more, so a lock freed right at the deadline is
        // still taken.
        if (deadline == nullptr)
            record->released.wait(guard);
        else if (record->released.wait_until(guard, *deadline) == std::cv_status::timeout && record->owner != std::thread::id())
            return false;
    }
    record->owner = self;
    record->depth = depth;
    return true;
}

void CheckTimeout(int32_t millisecondsTimeout)
{
    if (millisecondsTimeout < -1)
        System::RaiseArgumentOutOfRange("millisecondsTimeout", "Number must be either non-negative and less than or equal to Int32.MaxValue or -1.");
}

bool EnterWithin(OrvaneObject* object, int32_t millisecondsTimeout)
{
    CheckTimeout(millisecondsTimeout);
    // For -1 this lies in the past, but a null deadline is passed to TakeLock instead.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(millisecondsTimeout);
    std::unique_lock<std::mutex> guard(s_RecordsMutex);
    LockRecord* record = Acquire(object);
    // The owner entering again was counted among the users by its first entry, and is released
    // once, when its last exit frees the lock.
    if (record->owner == std::this_thread::get_id())
    {
        // Undoes the count Acquire just added. Three nested entries leave users at 1 for this
        // thread and depth at 3.
        --record->users;
        ++record->depth;
        return true;
    }
    if (TakeLock(guard, record, 1, millisecondsTimeout < 0 ? nullptr : &deadline))
        return true;
    // After a timeout the lock still has an owner, which is itself counted, so this drops the
    // caller's count without deleting the record.
    Release(object, record);
    return false;
}

// Marks the oldest waiter, or all of them, as pulsed. With no waiters the pulse is not remembered
// for a later Wait.
void PulseWaiters(OrvaneObject* object, bool all)
{
    std::lock_guard<std::mutex> guard(s_RecordsMutex);
    LockRecord* record = HeldRecord(object);
    while (!record->waiters.empty())
    {
        record->waiters.front()->pulsed = true;
        record->waiters.pop_front();
        if (!all)
            break;
    }
    // All waiters share this condition variable, so even a single pulse must wake everyone:
    // notify_one could wake an unmarked waiter, which would go back to sleep and leave the marked
    // one blocked.
    record->pulsed.notify_all();
}
}

namespace System::Threading
{
void Monitor::Enter(OrvaneObject* object) { EnterWithin(object, -1); }

void Monitor::EnterTaken(OrvaneObject* object, bool* lockTaken)
{
    if (lockTaken != nullptr && *lockTaken)
        RaiseArgumentWithParameter("The lockTaken argument must be set to false before calling this method.", "lockTaken");
    // With no time limit, this returns once the lock is held. If it raises instead, the flag stays
    // false and a MonitorScope has nothing to exit.
    EnterWithin(object, -1);
    if (lockTaken != nullptr)
        *lockTaken = true;
}

// A zero timeout takes a free lock or one already owned, and otherwise gives up at once.
bool Monitor::TryEnter(OrvaneObject* object) { return EnterWithin(object, 0); }
bool Monitor::TryEnterTimeout(OrvaneObject* object, int32_t millisecondsTimeout) { return EnterWithin(object, millisecondsTimeout); }

void Monitor::Exit(OrvaneObject* object)
{
    std::lock_guard<std::mutex> guard(s_RecordsMutex);
    LockRecord* record = HeldRecord(object);
    // Inner exits just reduce the depth; after three entries, the third exit frees the lock.
    if (--record->depth > 0)
        return;
    record->owner = std::thread::id();
    // Must come before Release, which may delete the record and its condition variables.
    record->released.notify_one();
    Release(object, record);
}

bool Monitor::IsEntered(OrvaneObject* object)
{
    if (object == nullptr)
        OrvaneRaiseArgumentNull("obj");
    std::lock_guard<std::mutex> guard(s_RecordsMutex);
    const LockRecord* record = reinterpret_cast<const LockRecord*>(object->monitor);
    return record != nullptr && record->owner == std::this_thread::get_id();
}

bool Monitor::Wait(OrvaneObject* object) { return WaitTimeout(object, -1); }

// The waiting thread remains among the record's users, so the record outlives the wait even if
// every other thread leaves.
bool Monitor::WaitTimeout(OrvaneObject* object, int32_t millisecondsTimeout)
{
    CheckTimeout(millisecondsTimeout);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(millisecondsTimeout);
    std::unique_lock<std::mutex> guard(s_RecordsMutex);
    LockRecord* record = HeldRecord(object);
    // Saved so that a thread that entered three times gets the lock back at depth 3 and its later
    // exits still balance.
    const int32_t depth = record->depth;
    Waiter waiter;
    // Queued before the mutex is let go. The wait below releases the mutex atomically, so a pulse
    // cannot slip in unnoticed.
    record->waiters.push_back(&waiter);
    record->owner = std::thread::id();
    record->depth = 0;
    record->released.notify_one();
    while (!waiter.pulsed)
    {
        if (millisecondsTimeout < 0)
            record->pulsed.wait(guard);
        else if (record->pulsed.wait_until(guard, deadline) == std::cv_status::timeout && !waiter.pulsed)
        {
            // A pulse removes the waiter from the list itself; after a timeout it must be done
            // here, or a later pulse would write to a dead stack variable and be lost to the real
            // waiters.
            record->waiters.remove(&waiter);
            break;
        }
    }
    // Taken back without a deadline, since the caller must own the lock again even after a
    // timeout. The call can therefore last longer than the timeout given.
    TakeLock(guard, record, depth, nullptr);
    return waiter.pulsed;
}

void Monitor::Pulse(OrvaneObject* object) { PulseWaiters(object, false); }
void Monitor::PulseAll(OrvaneObject* object) { PulseWaiters(object, true); }
}

ORVANE_CLASS(System::Threading::Monitor, "System.Threading", "Monitor", "mscorlib.dll", System::Object)
{
    builder.Abstract();
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Enter", &System::Threading::Monitor::Enter, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Enter", &System::Threading::Monitor::EnterTaken, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("TryEnter", &System::Threading::Monitor::TryEnter, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("TryEnter", &System::Threading::Monitor::TryEnterTimeout, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Exit", &System::Threading::Monitor::Exit, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("IsEntered", &System::Threading::Monitor::IsEntered, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Wait", &System::Threading::Monitor::Wait, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Wait", &System::Threading::Monitor::WaitTimeout, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Pulse", &System::Threading::Monitor::Pulse, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("PulseAll", &System::Threading::Monitor::PulseAll, kOrvaneStatic, kOrvaneNotVirtual);
}
