#include "Platform/iOS/System/Dispatch.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct DispatchTimerSource
{
    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> handler;
    uint64_t intervalNanoseconds = 1000000000;
    bool resumed = false;
    bool cancelled = false;
    bool ended = false;  // its thread has run its last handler
    std::thread thread;  // from the resume until the thread is waited for
};

namespace
{
// How long the process's end waits for a handler or block still running.
constexpr std::chrono::seconds kThreadWait { 10 };

std::mutex gTimersMutex;
std::vector<std::shared_ptr<DispatchTimerSource>> gTimers;  // created and not cancelled
std::atomic<bool> gTimersHeld = false;

// A global block's thread, until it is waited for; `ended` once the block has returned.
struct BlockThread
{
    std::thread thread;
    bool ended = false;
};

// The threads not yet waited for, under gThreadsMutex: the global blocks', and those of
// cancelled timers. Never destroyed: a thread left running at the process's end keeps its
// record.
std::mutex gThreadsMutex;
std::condition_variable gBlockEnded;
std::list<BlockThread>& BlockThreads()
{
    static std::list<BlockThread>* threads = new std::list<BlockThread>();
    return *threads;
}
std::vector<std::shared_ptr<DispatchTimerSource>>& EndingTimers()
{
    static std::vector<std::shared_ptr<DispatchTimerSource>>* timers = new std::vector<std::shared_ptr<DispatchTimerSource>>();
    return *timers;
}

void EndDispatchThreads();

void InstallExitHandler()
{
    static std::once_flag once;
    std::call_once(once, [] { std::atexit(EndDispatchThreads); });
}

std::shared_ptr<DispatchTimerSource> FindTimer(DispatchTimerSource* timer)
{
    std::lock_guard<std::mutex> guard(gTimersMutex);
    for (const std::shared_ptr<DispatchTimerSource>& live : gTimers)
        if (live.get() == timer)
            return live;
    return nullptr;
}

void FireOnce(DispatchTimerSource& timer)
{
    std::function<void()> handler;
    {
        std::lock_guard<std::mutex> guard(timer.mutex);
        if (timer.cancelled || !timer.resumed)
            return;
        handler = timer.handler;
    }
    if (handler)
        handler();
}

void RunTimerThread(std::shared_ptr<DispatchTimerSource> timer)
{
    for (;;)
    {
        if (!gTimersHeld.load())
            FireOnce(*timer);
        std::unique_lock<std::mutex> lock(timer->mutex);
        timer->wake.wait_for(lock, std::chrono::nanoseconds(timer->intervalNanoseconds), [&] { return timer->cancelled; });
        if (timer->cancelled)
        {
            timer->ended = true;
            timer->wake.notify_all();
            return;
        }
    }
}

// Joins the timer's thread once it has ended, within the wait; false (the thread left in place)
// when it had not.
bool JoinTimerThread(DispatchTimerSource& timer, std::chrono::seconds wait)
{
    std::unique_lock<std::mutex> lock(timer.mutex);
    if (!timer.wake.wait_for(lock, wait, [&] { return timer.ended; }))
        return false;
    std::thread thread = std::move(timer.thread);
    lock.unlock();
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach();
    else if (thread.joinable())
        thread.join();
    return true;
}

// Joins the threads of cancelled timers that have ended; the others stay for a later call.
void JoinEndedTimerThreads()
{
    std::vector<std::shared_ptr<DispatchTimerSource>> timers;
    {
        std::lock_guard<std::mutex> lock(gThreadsMutex);
        timers = std::move(EndingTimers());
        EndingTimers().clear();
    }
    std::vector<std::shared_ptr<DispatchTimerSource>> running;
    for (const std::shared_ptr<DispatchTimerSource>& timer : timers)
    {
        if (!JoinTimerThread(*timer, std::chrono::seconds(0)))
            running.push_back(timer);
    }
    std::lock_guard<std::mutex> lock(gThreadsMutex);
    EndingTimers().insert(EndingTimers().end(), running.begin(), running.end());
}

// Takes the threads of the blocks that have returned, for the caller to join outside the lock.
std::vector<std::thread> TakeEndedBlockThreads()
{
    std::vector<std::thread> ended;
    std::list<BlockThread>& threads = BlockThreads();
    for (auto record = threads.begin(); record != threads.end();)
    {
        if (!record->ended)
        {
            ++record;
            continue;
        }
        ended.push_back(std::move(record->thread));
        record = threads.erase(record);
    }
    return ended;
}

void JoinAll(std::vector<std::thread>& threads)
{
    for (std::thread& thread : threads)
        thread.join();
}

// No thread of dispatch runs past the process's end: the live timers are cancelled, and their
// threads and those of the global blocks are waited for, each within the wait. A thread still
// running then is left to end on its own.
void EndDispatchThreads()
{
    std::vector<std::shared_ptr<DispatchTimerSource>> timers;
    {
        std::lock_guard<std::mutex> guard(gTimersMutex);
        timers = gTimers;
    }
    for (const std::shared_ptr<DispatchTimerSource>& timer : timers)
        DispatchTimerCancel(timer.get());
    std::vector<std::thread> blocks;
    {
        std::unique_lock<std::mutex> lock(gThreadsMutex);
        gBlockEnded.wait_for(lock, kThreadWait, [] {
            for (const BlockThread& record : BlockThreads())
                if (!record.ended)
                    return false;
            return true;
        });
        blocks = TakeEndedBlockThreads();
        timers = std::move(EndingTimers());
        EndingTimers().clear();
    }
    JoinAll(blocks);
    for (const std::shared_ptr<DispatchTimerSource>& timer : timers)
    {
        if (!JoinTimerThread(*timer, kThreadWait))
            timer->thread.detach();
    }
}
}

void DispatchGlobalAsync(DispatchQueuePriority, std::function<void()> block)
{
    InstallExitHandler();
    std::vector<std::thread> ended;
    {
        std::lock_guard<std::mutex> lock(gThreadsMutex);
        ended = TakeEndedBlockThreads();
        BlockThread& record = BlockThreads().emplace_back();
        record.thread = std::thread([&record, block = std::move(block)] {
            block();
            std::lock_guard<std::mutex> done(gThreadsMutex);
            record.ended = true;
            gBlockEnded.notify_all();
        });
    }
    JoinAll(ended);
}

DispatchTimerSource* DispatchTimerCreate(DispatchQueuePriority)
{
    std::shared_ptr<DispatchTimerSource> timer = std::make_shared<DispatchTimerSource>();
    std::lock_guard<std::mutex> guard(gTimersMutex);
    gTimers.push_back(timer);
    return timer.get();
}

void DispatchTimerSetTimer(DispatchTimerSource* timer, uint64_t intervalNanoseconds, uint64_t)
{
    std::lock_guard<std::mutex> guard(timer->mutex);
    timer->intervalNanoseconds = intervalNanoseconds == 0 ? 1 : intervalNanoseconds;
}

void DispatchTimerSetHandler(DispatchTimerSource* timer, std::function<void()> handler)
{
    std::lock_guard<std::mutex> guard(timer->mutex);
    timer->handler = std::move(handler);
}

void DispatchTimerResume(DispatchTimerSource* timer)
{
    std::shared_ptr<DispatchTimerSource> live = FindTimer(timer);
    if (!live)
        return;
    InstallExitHandler();
    JoinEndedTimerThreads();
    std::lock_guard<std::mutex> guard(live->mutex);
    if (live->resumed)
        return;
    live->resumed = true;
    live->thread = std::thread(RunTimerThread, live);
}

void DispatchTimerCancel(DispatchTimerSource* timer)
{
    std::shared_ptr<DispatchTimerSource> live;
    {
        std::lock_guard<std::mutex> guard(gTimersMutex);
        for (size_t i = 0; i < gTimers.size(); ++i)
        {
            if (gTimers[i].get() != timer)
                continue;
            live = gTimers[i];
            gTimers.erase(gTimers.begin() + i);
            break;
        }
    }
    if (!live)
        return;
    {
        std::lock_guard<std::mutex> guard(live->mutex);
        live->cancelled = true;
        live->wake.notify_all();
        if (!live->thread.joinable())
            return;
    }
    // The cancel does not wait for a handler in progress (it may be the caller, or wait for a
    // lock the caller holds): the thread is joined once it has ended, at the latest when the
    // process ends.
    {
        std::lock_guard<std::mutex> lock(gThreadsMutex);
        EndingTimers().push_back(live);
    }
    JoinEndedTimerThreads();
}

void HoldDispatchTimers(bool held)
{
    gTimersHeld.store(held);
}

void FireHeldDispatchTimers()
{
    if (!gTimersHeld.load())
        return;
    std::vector<std::shared_ptr<DispatchTimerSource>> timers;
    {
        std::lock_guard<std::mutex> guard(gTimersMutex);
        timers = gTimers;
    }
    for (const std::shared_ptr<DispatchTimerSource>& timer : timers)
        FireOnce(*timer);
}

int32_t LiveDispatchTimerCount()
{
    std::lock_guard<std::mutex> guard(gTimersMutex);
    return static_cast<int32_t>(gTimers.size());
}
