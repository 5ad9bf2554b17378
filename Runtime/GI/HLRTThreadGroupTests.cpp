#include <gtest/gtest.h>

#include <atomic>

#include "Platform/GIKit/MultithreadCpuWorker.h"
#include "Runtime/GI/HLRTThreadGroup.h"
#include "Runtime/Testing/ConsoleCapture.h"

namespace
{
// A kit worker with a task list of its own: each task counts itself.
class CountingTasks
{
public:
    CountingTasks() : worker(properties) {}

    Enlighten::UpdateManagerProperties properties;
    Enlighten::MultithreadCpuWorker worker;
};

size_t CountOf(const std::string& text, const std::string& piece)
{
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}
}

TEST(HLRTThreadGroup, StartPrintsTheWorkersAndExecuteWaitsForEveryOne)
{
    ConsoleCapture console;
    HLRTThreadGroup* group = CreateGIThreadGroup(3);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetNumThreads(), 3);
    group->Start();

    // Each processor reaches the worker's shared list, which has no task: every worker must
    // still signal done.
    CountingTasks tasks;
    Enlighten::TaskProcessor processors[3];
    for (uint32_t i = 0; i < 3; ++i)
        processors[i] = { &tasks.worker, nullptr, i };
    for (int32_t cycle = 0; cycle < 20; ++cycle)
        group->Execute(processors, "Enlighten Solvers");

    group->Start();  // a second start replaces the workers
    group->Execute(processors, "Enlighten Solvers");
    group->Release();

    EXPECT_EQ(CountOf(console.Text(), "Setting up 3 worker threads for Enlighten.\n"), 2u);
    EXPECT_EQ(CountOf(console.Text(), "  Thread -> id: "), 6u) << console.Text();
    EXPECT_EQ(CountOf(console.Text(), " -> priority: 1 \n"), 6u) << console.Text();
}

TEST(HLRTThreadGroup, AStoppedGroupCanBeReleasedAndAnUnstartedOneToo)
{
    HLRTThreadGroup* unstarted = CreateGIThreadGroup(2);
    unstarted->Stop();
    unstarted->Release();

    HLRTThreadGroup* group = CreateGIThreadGroup(1);
    group->Start();
    group->Stop();
    group->Stop();
    group->Release();
}
