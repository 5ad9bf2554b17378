#include "Platform/iOS/Foundation/RunLoop.h"

#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace
{
struct DelayedCall
{
    double dueTime;
    MainThreadBlock block;
};

struct RunLoopState
{
    std::deque<MainThreadBlock> input;
    std::deque<MainThreadBlock> mainQueue;
    std::vector<DelayedCall> delayedCalls;  // in the order they were made
    double now = 0.0;
};

RunLoopState s_RunLoop;
// Guards the main queue: any thread dispatches to the main thread.
std::mutex s_MainQueueLock;

// The oldest block of the main queue, taken out; empty when there is none.
MainThreadBlock TakeMainQueueBlock()
{
    std::lock_guard<std::mutex> lock(s_MainQueueLock);
    if (s_RunLoop.mainQueue.empty())
        return MainThreadBlock();
    MainThreadBlock block = std::move(s_RunLoop.mainQueue.front());
    s_RunLoop.mainQueue.pop_front();
    return block;
}
}

void DispatchAsyncMain(MainThreadBlock block)
{
    if (!block)
        return;
    std::lock_guard<std::mutex> lock(s_MainQueueLock);
    s_RunLoop.mainQueue.push_back(std::move(block));
}

void PerformAfterDelay(MainThreadBlock block, double seconds)
{
    if (!block)
        return;
    s_RunLoop.delayedCalls.push_back(DelayedCall { s_RunLoop.now + (seconds > 0.0 ? seconds : 0.0), std::move(block) });
}

void PostMainRunLoopInput(MainThreadBlock input)
{
    if (input)
        s_RunLoop.input.push_back(std::move(input));
}

// Only the input that was there when the handling began; input raised meanwhile waits.
bool AcceptMainRunLoopInput(RunLoopMode, double)
{
    bool ran = false;
    for (size_t ready = s_RunLoop.input.size(); ready > 0 && !s_RunLoop.input.empty(); --ready)
    {
        MainThreadBlock input = std::move(s_RunLoop.input.front());
        s_RunLoop.input.pop_front();
        input();
        ran = true;
    }
    return ran;
}

bool RunMainRunLoopTurn()
{
    bool ran = AcceptMainRunLoopInput(kRunLoopCommonModes, s_RunLoop.now);
    const size_t delayedBeforeTurn = s_RunLoop.delayedCalls.size();
    size_t queued = 0;
    {
        std::lock_guard<std::mutex> lock(s_MainQueueLock);
        queued = s_RunLoop.mainQueue.size();
    }
    for (; queued > 0; --queued)
    {
        MainThreadBlock block = TakeMainQueueBlock();
        if (!block)
            break;
        block();
        ran = true;
    }

    // Only the calls made before the turn; each is taken out before it runs, as it may queue more.
    std::vector<DelayedCall> waiting;
    std::vector<DelayedCall> due;
    for (size_t index = 0; index < s_RunLoop.delayedCalls.size(); ++index)
    {
        DelayedCall& call = s_RunLoop.delayedCalls[index];
        (index < delayedBeforeTurn && call.dueTime <= s_RunLoop.now ? due : waiting).push_back(std::move(call));
    }
    s_RunLoop.delayedCalls = std::move(waiting);
    for (DelayedCall& call : due)
    {
        call.block();
        ran = true;
    }
    return ran;
}

bool HasPendingMainRunLoopWork()
{
    std::lock_guard<std::mutex> lock(s_MainQueueLock);
    return !s_RunLoop.input.empty() || !s_RunLoop.mainQueue.empty() || !s_RunLoop.delayedCalls.empty();
}

double GetMainRunLoopTime()
{
    return s_RunLoop.now;
}

void AdvanceMainRunLoopTime(double seconds)
{
    if (seconds > 0.0)
        s_RunLoop.now += seconds;
}

void ResetMainRunLoop()
{
    std::lock_guard<std::mutex> lock(s_MainQueueLock);
    s_RunLoop = RunLoopState();
}
