#pragma once

#include <functional>

// The main run loop and the main queue, main thread only but for the dispatch to the main queue. A turn of the run loop first runs the
// main queue's blocks that were queued before the turn began, then the delayed calls that are
// due; work queued during a turn waits for a later one. Time here is the run loop's own clock,
// which the host moves on by each screen refresh.
typedef std::function<void()> MainThreadBlock;

// Run-loop modes: input sources here are in the common modes, which include the default one.
enum RunLoopMode
{
    kRunLoopDefaultMode,
    kRunLoopCommonModes,
};

// Queues block on the main queue (asynchronous dispatch to the main thread); any thread may.
void DispatchAsyncMain(MainThreadBlock block);
// Runs block on a turn of the main run loop at least seconds from now; 0 means the next turn.
void PerformAfterDelay(MainThreadBlock block, double seconds);

// Input that reached the application while the main thread was busy (touches during a frame);
// it waits for the next turn, or for AcceptMainRunLoopInput.
void PostMainRunLoopInput(MainThreadBlock input);
// Handles the input that is ready in mode without waiting for more; beforeDate is the latest
// run-loop time to wait until, so a past date never waits. Answers whether any input ran.
bool AcceptMainRunLoopInput(RunLoopMode mode, double beforeDate);

// One turn: the waiting input first, then the main queue and the due delayed calls; answers
// whether it ran anything.
bool RunMainRunLoopTurn();
bool HasPendingMainRunLoopWork();

double GetMainRunLoopTime();
void AdvanceMainRunLoopTime(double seconds);

// Drops all waiting input, every queued block and delayed call and sets the clock to 0.
void ResetMainRunLoop();
