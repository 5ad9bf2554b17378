#pragma once

#include <functional>

// The main run loop and the main queue, main thread only. A turn of the run loop first runs the
// main queue's blocks that were queued before the turn began, then the delayed calls that are
// due; work queued during a turn waits for a later one. Time here is the run loop's own clock,
// which the host moves on by each screen refresh.
typedef std::function<void()> MainThreadBlock;

// Queues block on the main queue (asynchronous dispatch to the main thread).
void DispatchAsyncMain(MainThreadBlock block);
// Runs block on a turn of the main run loop at least seconds from now; 0 means the next turn.
void PerformAfterDelay(MainThreadBlock block, double seconds);

// One turn; answers whether it ran anything.
bool RunMainRunLoopTurn();
bool HasPendingMainRunLoopWork();

double GetMainRunLoopTime();
void AdvanceMainRunLoopTime(double seconds);

// Drops every queued block and delayed call and sets the clock to 0.
void ResetMainRunLoop();
