/*
 * Checks the order in which steps, completions and continuations reach the dispatcher, and that
 * ParallelFor covers its range exactly. The fixture's queue runs nothing until a test calls
 * RunOne, so the state between submission and execution can be inspected on one thread. The
 * ParallelFor test uses real threads instead.
 */
#include "Platform/PhysicsKit/PhysicsKitTasks.h"

#include <gtest/gtest.h>

#include "Platform/PhysicsKit/PhysicsKitTesting.h"

using namespace PhysicsKit;
using namespace PhysicsKitTesting;

namespace
{
// Sets its flag when the step it follows is done.
class DoneTask final : public LightCpuTask
{
public:
    const char* getName() const override { return "Done"; }
    void run() override { done = true; }
    std::atomic<bool> done { false };
};

// Holds submitted tasks until the test runs them.
class QueueDispatcher final : public CpuDispatcher
{
public:
    void submitTask(BaseTask& task) override { queued.push_back(&task); }
    // One worker leaves ParallelFor no helpers, so its loops run inline and add nothing to the
    // queue.
    uint32_t getWorkerCount() const override { return 1; }
    // Runs the oldest queued task; false when none is queued.
    bool RunOne()
    {
        if (queued.empty())
            return false;
        BaseTask* task = queued.front();
        queued.erase(queued.begin());
        task->run();
        task->release();
        return true;
    }
    std::vector<BaseTask*> queued;
};

class PhysicsKitTasksTest : public PhysicsKitTest
{
protected:
    PhysicsKitTasksTest() : PhysicsKitTest(&workers) {}
    QueueDispatcher workers;
};

TEST_F(PhysicsKitTasksTest, StepRunsAsDispatchedTaskThenReleasesItsCompletion)
{
    AddGround();
    RigidDynamic* ball = AddBall(2.0f);
    DoneTask completion;
    // Leaves the completion with a count of 1, held by the test; simulate adds the second.
    completion.setContinuation(scene->getTaskManager(), nullptr);
    scene->simulate(0.02f, &completion);
    ASSERT_EQ(workers.queued.size(), 1u);
    EXPECT_EQ(completion.getReference(), 2) << "the step holds a reference until it has run";
    EXPECT_FALSE(scene->fetchResults(false));
    scene->simulate(0.02f);
    EXPECT_EQ(workers.queued.size(), 1u) << "no second step while one runs";

    // Drops the test's own reference, 2 to 1, so the completion still waits for the step.
    completion.removeReference();
    EXPECT_TRUE(workers.queued.size() == 1 && !completion.done);
    // Releasing the step drops the last reference, which queues the completion rather than running
    // it.
    ASSERT_TRUE(workers.RunOne());
    ASSERT_EQ(workers.queued.size(), 1u) << "the completion follows the step";
    EXPECT_TRUE(scene->fetchResults(false));
    EXPECT_TRUE(workers.RunOne());
    EXPECT_TRUE(completion.done);
    EXPECT_EQ(scene->getTimestamp(), 1u);
    EXPECT_LT(ball->getGlobalPose().p.y, 2.0f);
}

TEST_F(PhysicsKitTasksTest, BulletLoopsGoToTheSceneDispatcher)
{
    EXPECT_EQ(GetBulletTaskDispatcher(), &workers);
    EXPECT_TRUE(SetBulletTaskDispatcher(&workers)) << "Bullet took the scheduler";
}

TEST_F(PhysicsKitTasksTest, ContinuationRunsAfterItsLastPredecessor)
{
    DoneTask last;
    DoneTask first;
    last.setContinuation(scene->getTaskManager(), nullptr);
    first.setContinuation(scene->getTaskManager(), &last);
    // The count goes from 2 to 1, the one left being held by first.
    last.removeReference();
    EXPECT_EQ(last.getReference(), 1);
    // Reaches zero and queues first; its release then queues last, which takes a second RunOne.
    first.removeReference();
    EXPECT_TRUE(workers.RunOne());
    EXPECT_TRUE(first.done);
    EXPECT_FALSE(last.done);
    EXPECT_TRUE(workers.RunOne());
    EXPECT_TRUE(last.done);
}

void Count(void* userData, int32_t begin, int32_t end)
{
    // Counters rather than flags, so that an index run twice shows up as 2.
    auto& hits = *static_cast<std::vector<std::atomic<int32_t>>*>(userData);
    for (int32_t i = begin; i < end; ++i)
        ++hits[size_t(i)];
}

TEST(PhysicsKitParallelFor, EveryIndexRunsOnceWithOrWithoutWorkers)
{
    ThreadDispatcher workers;
    // Four reported workers give three helpers beside the caller; the null dispatcher takes the
    // inline path over the same range.
    for (CpuDispatcher* dispatcher : { static_cast<CpuDispatcher*>(&workers), static_cast<CpuDispatcher*>(nullptr) })
    {
        std::vector<std::atomic<int32_t>> hits(1000);
        ParallelFor(dispatcher, 3, 1000, 64, Count, &hits);
        // Helpers may outlast ParallelFor, so they are joined before the next round.
        workers.JoinAll();
        // Indices 0 to 2 lie before the range and must stay untouched.
        for (size_t i = 0; i < hits.size(); ++i)
            ASSERT_EQ(hits[i], i < 3 ? 0 : 1) << i;
    }
}
}
