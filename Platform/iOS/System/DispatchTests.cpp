#include "Platform/iOS/System/Dispatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace
{
const std::chrono::seconds kDispatchWait(10);
}

// A cancel does not wait for the handler in progress: cancelling while holding what the
// handler waits for returns, and no handler begins afterwards.
TEST(Dispatch, CancelReturnsWhileItsHandlerWaitsForTheCaller)
{
    // Shared with the handler, which may still be returning when the test ends.
    struct State
    {
        std::mutex held;
        std::mutex mutex;
        std::condition_variable changed;
        int fired = 0;
    };
    const std::shared_ptr<State> state = std::make_shared<State>();
    DispatchTimerSource* timer = DispatchTimerCreate(kDispatchQueuePriorityLow);
    DispatchTimerSetTimer(timer, 1000000, 1000000);
    DispatchTimerSetHandler(timer, [state] {
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            ++state->fired;
            state->changed.notify_all();
        }
        std::lock_guard<std::mutex> wait(state->held);
    });
    std::unique_lock<std::mutex> holding(state->held);
    DispatchTimerResume(timer);
    {
        std::unique_lock<std::mutex> lock(state->mutex);
        ASSERT_TRUE(state->changed.wait_for(lock, kDispatchWait, [&] { return state->fired > 0; }));
    }
    DispatchTimerCancel(timer);
    holding.unlock();
    // A handler begun after the cancel would have found the lock free and counted again.
    std::unique_lock<std::mutex> lock(state->mutex);
    EXPECT_FALSE(state->changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return state->fired > 1; }));
}
