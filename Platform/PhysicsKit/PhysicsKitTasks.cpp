/*
 * Moves tasks from reference counts to threads and splits index ranges over workers. A light task
 * is submitted when its count reaches zero, and its release drops the reference it holds on its
 * continuation, which chains the tasks. A step task does the same for its completion and then
 * raises a done flag for its owner. ParallelFor shares chunks between its caller and helper tasks
 * through one heap state, and a Bullet scheduler sends Bullet's loops the same way.
 */
#include "Platform/PhysicsKit/PhysicsKitTasks.h"

#include <algorithm>
#include <mutex>
#include <thread>

#include <LinearMath/btThreads.h>

namespace PhysicsKit
{
void TaskManager::submit(BaseTask& task)
{
    if (m_Dispatcher)
    {
        m_Dispatcher->submitTask(task);
        return;
    }
    // Inline, the task gets the same run and release pair that a dispatcher gives it, so
    // continuations still fire.
    task.run();
    task.release();
}

void TaskManager::addReference(LightCpuTask& task)
{
    task.m_RefCount.fetch_add(1, std::memory_order_acq_rel);
}

void TaskManager::removeReference(LightCpuTask& task)
{
    // fetch_sub returns the count before the decrement, so 1 means this call dropped the last
    // reference, and just one thread can see that.
    if (task.m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        submit(task);
}

void LightCpuTask::setContinuation(TaskManager& manager, LightCpuTask* continuation)
{
    m_TaskManager = &manager;
    m_Continuation = continuation;
    // The count starts at 1, a reference for the caller to drop when the task may run. The store
    // overwrites whatever was there, so a continuation must be set up itself before other tasks
    // name it here.
    m_RefCount.store(1, std::memory_order_release);
    if (continuation)
        continuation->addReference();
}

void LightCpuTask::addReference()
{
    if (m_TaskManager)
        m_TaskManager->addReference(*this);
    else
        m_RefCount.fetch_add(1, std::memory_order_acq_rel);
}

void LightCpuTask::removeReference()
{
    // Without a manager the count still falls, but reaching zero submits nothing.
    if (m_TaskManager)
        m_TaskManager->removeReference(*this);
    else
        m_RefCount.fetch_sub(1, std::memory_order_acq_rel);
}

void LightCpuTask::release()
{
    if (m_Continuation)
        m_Continuation->removeReference();
}

void StepTask::start(TaskManager& manager, Work work, void* userData, LightCpuTask* completion)
{
    m_Work = work;
    m_UserData = userData;
    m_Completion = completion;
    // The reference is taken before submitting because submit may run and release this task before
    // it returns. For the same reason the done flag is lowered first; lowered afterwards, it could
    // erase the finished state and leave wait() spinning.
    if (completion)
        completion->addReference();
    m_Done.store(false, std::memory_order_release);
    manager.submit(*this);
}

void StepTask::wait() const
{
    while (!isDone())
        std::this_thread::yield();
}

void StepTask::run()
{
    m_Work(m_UserData);
}

void StepTask::release()
{
    // The completion is told before the done flag is raised: once it is, the owner may start
    // the next step, which rewrites these fields.
    LightCpuTask* completion = m_Completion;
    m_Completion = nullptr;
    if (completion)
        completion->removeReference();
    m_Done.store(true, std::memory_order_release);
}

namespace
{
// Shared by the caller of ParallelFor and the tasks it submitted; the last one to let go frees it.
struct ParallelForState
{
    std::atomic<int32_t> next;
    std::atomic<int32_t> chunksLeft;
    std::atomic<int32_t> references;
    int32_t end;
    int32_t grainSize;
    ParallelForBody body;
    void* userData;

    // Runs chunks until none is left to claim.
    void Work()
    {
        for (;;)
        {
            // Each fetch_add claims a separate chunk. With begin 3, end 1000 and grain 64 the
            // claims start at 3, 67 and so on to 963, whose chunk is cut to end at 1000; the next
            // claim gets 1027 and stops.
            const int32_t begin = next.fetch_add(grainSize, std::memory_order_acq_rel);
            if (begin >= end)
                return;
            body(userData, begin, std::min(end, begin + grainSize));
            chunksLeft.fetch_sub(1, std::memory_order_acq_rel);
        }
    }
    void Drop()
    {
        if (references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
};

class ParallelForTask final : public BaseTask
{
public:
    explicit ParallelForTask(ParallelForState& state) : m_State(state) {}
    void run() override { m_State.Work(); }
    void release() override
    {
        m_State.Drop();
        delete this;
    }

private:
    ParallelForState& m_State;
};
}

void ParallelFor(CpuDispatcher* dispatcher, int32_t begin, int32_t end, int32_t grainSize, ParallelForBody body, void* userData)
{
    if (end <= begin)
        return;
    grainSize = std::max(grainSize, 1);
    // Rounds up: 997 indices in grains of 64 give (997 + 63) / 64 = 16 chunks.
    const int32_t chunks = (end - begin + grainSize - 1) / grainSize;
    // The caller works too, so it counts as one worker and takes one chunk's worth of help away: 4
    // workers and 16 chunks give 3 helpers.
    const int32_t helpers = dispatcher ? std::min<int32_t>(int32_t(dispatcher->getWorkerCount()) - 1, chunks - 1) : 0;
    // With no helper the body gets the whole range in one call, so it must accept ranges longer
    // than grainSize.
    if (helpers <= 0)
    {
        body(userData, begin, end);
        return;
    }
    ParallelForState* state = new ParallelForState { { begin }, { chunks }, { helpers + 1 }, end, grainSize, body, userData };
    for (int32_t i = 0; i < helpers; ++i)
        dispatcher->submitTask(*new ParallelForTask(*state));
    state->Work();
    // Waits for chunks, not helpers. A helper that starts late claims nothing and never touches
    // userData, which may therefore live on the caller's stack; only the state must outlive it,
    // through its reference.
    while (state->chunksLeft.load(std::memory_order_acquire) > 0)
        std::this_thread::yield();
    state->Drop();
}

namespace
{
// Bullet's scheduler interface over the kit's dispatcher.
class DispatcherTaskScheduler final : public btITaskScheduler
{
public:
    DispatcherTaskScheduler() : btITaskScheduler("PhysicsKitDispatcher") {}

    int getMaxNumThreads() const override { return int(BT_MAX_THREAD_COUNT); }
    int getNumThreads() const override { return dispatcher ? int(dispatcher->getWorkerCount()) : 1; }
    // Ignored, because the thread count comes from the dispatcher.
    void setNumThreads(int) override {}
    void parallelFor(int begin, int end, int grainSize, const btIParallelForBody& body) override
    {
        ParallelFor(dispatcher, begin, end, grainSize, ForBody, const_cast<btIParallelForBody*>(&body));
    }
    btScalar parallelSum(int begin, int end, int grainSize, const btIParallelSumBody& body) override
    {
        SumJob job { &body, {}, 0 };
        ParallelFor(dispatcher, begin, end, grainSize, SumBody, &job);
        return job.sum;
    }

    CpuDispatcher* dispatcher = nullptr;

private:
    struct SumJob
    {
        const btIParallelSumBody* body;
        std::mutex lock;
        btScalar sum;
    };
    static void ForBody(void* userData, int32_t begin, int32_t end) { static_cast<const btIParallelForBody*>(userData)->forLoop(begin, end); }
    static void SumBody(void* userData, int32_t begin, int32_t end)
    {
        SumJob& job = *static_cast<SumJob*>(userData);
        // The partial sum is computed outside the lock, which guards only the addition. Chunks
        // finish in varying order, so rounding of the total can vary between runs.
        const btScalar part = job.body->sumLoop(begin, end);
        std::lock_guard<std::mutex> hold(job.lock);
        job.sum += part;
    }
};

DispatcherTaskScheduler g_Scheduler;
}

bool SetBulletTaskDispatcher(CpuDispatcher* dispatcher)
{
    // Set before the scheduler is installed, so that a loop Bullet starts through it already finds
    // the dispatcher.
    g_Scheduler.dispatcher = dispatcher;
    btITaskScheduler* scheduler = dispatcher ? &g_Scheduler : btGetSequentialTaskScheduler();
    btSetTaskScheduler(scheduler);
    return btGetTaskScheduler() == scheduler;
}

CpuDispatcher* GetBulletTaskDispatcher()
{
    return g_Scheduler.dispatcher;
}
}
