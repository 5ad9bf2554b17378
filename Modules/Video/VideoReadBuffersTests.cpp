#include "Modules/Video/VideoReadBuffers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "Platform/iOS/System/Dispatch.h"
#include "Runtime/Testing/ChildProcess.h"

namespace
{
const std::chrono::seconds kWaitBound(10);
}

// The child of the test below: an idle buffer keeps the trim timer ticking on its thread, and a
// global block is still running, when the process ends.
TEST(VideoReadBuffers, DISABLED_ChildEndsWithTheTrimTimerRunning)
{
    if (!IsChildTestProcess())
        return;
    // Before dispatch's own exit handler, so it counts the threads after that has run.
    ExitWithTheThreadsStartedFromNowLeft(kWaitBound);
    ReleaseVideoReadBuffer(AcquireVideoReadBuffer(kVideoReadBufferSmallest), kVideoReadBufferSmallest);
    ASSERT_TRUE(VideoReadBufferTimerRunning());
    std::atomic<bool> started = false;
    DispatchGlobalAsync(kDispatchQueuePriorityDefault, [&] {
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    });
    for (const auto start = std::chrono::steady_clock::now(); !started && std::chrono::steady_clock::now() - start < kWaitBound;)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::exit(0);
}

// The process ends with the trim timer and a block running: no thread of dispatch is left by the
// time the exit handlers registered earlier run (the leak check at the end of a sanitized run is
// one of them).
TEST(VideoReadBuffers, TheProcessEndsNoTrimTimerThreadStillRunning)
{
    const ChildProcessResult child = RunTestInChildProcess("VideoReadBuffers.DISABLED_ChildEndsWithTheTrimTimerRunning");
    EXPECT_EQ(child.exitCode, 0) << "threads left: " << child.exitCode << "\n" << child.output;
}
