#include "Platform/iOS/System/Dispatch.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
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
};

namespace
{
std::mutex gTimersMutex;
std::vector<std::shared_ptr<DispatchTimerSource>> gTimers;  // created and not cancelled
std::atomic<bool> gTimersHeld = false;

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
            return;
    }
}
}

void DispatchGlobalAsync(DispatchQueuePriority, std::function<void()> block)
{
    std::thread(std::move(block)).detach();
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
    {
        std::lock_guard<std::mutex> guard(live->mutex);
        if (live->resumed)
            return;
        live->resumed = true;
    }
    std::thread(RunTimerThread, live).detach();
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
    std::lock_guard<std::mutex> guard(live->mutex);
    live->cancelled = true;
    live->wake.notify_all();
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
