#pragma once

#include <cstdint>
#include <functional>

// Global dispatch queues and timer sources. A block handed to a global queue runs on a thread of
// its own. A timer source fires its handler at its interval on a thread of its own, unless the
// host holds timers: then timers fire only through FireHeldDispatchTimers, on the calling thread,
// so that tests step them tick by tick. No such thread runs past the process's end: the timers
// still live are cancelled then, and the threads waited for (each within a bound) before the exit
// handlers registered earlier run.

enum DispatchQueuePriority : int32_t
{
    kDispatchQueuePriorityHigh = 2,
    kDispatchQueuePriorityDefault = 0,
    kDispatchQueuePriorityLow = -2,
};

void DispatchGlobalAsync(DispatchQueuePriority priority, std::function<void()> block);

struct DispatchTimerSource;

// A suspended timer source; it fires once resumed, first at once and then every interval.
DispatchTimerSource* DispatchTimerCreate(DispatchQueuePriority priority);
void DispatchTimerSetTimer(DispatchTimerSource* timer, uint64_t intervalNanoseconds, uint64_t leewayNanoseconds);
void DispatchTimerSetHandler(DispatchTimerSource* timer, std::function<void()> handler);
void DispatchTimerResume(DispatchTimerSource* timer);
// Stops the timer and lets it go: no handler begins afterwards. It does not wait for a handler in
// progress, so it may be called from the handler, or while holding what the handler waits for.
void DispatchTimerCancel(DispatchTimerSource* timer);

// Host controls.
void HoldDispatchTimers(bool held);
// Fires every resumed timer once (only while timers are held).
void FireHeldDispatchTimers();
// Timer sources created and not yet cancelled.
int32_t LiveDispatchTimerCount();
