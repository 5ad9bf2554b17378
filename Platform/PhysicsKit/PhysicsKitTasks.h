#pragma once

#include <atomic>
#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKit.h"

// How a step's work reaches the host's threads: every task goes to the scene's CPU dispatcher,
// which runs it once and then releases it.
namespace PhysicsKit
{
class LightCpuTask;

// Counts references on light tasks and hands a task to the dispatcher when its last one goes.
// Without a dispatcher a task runs on the thread that dropped the last reference.
class TaskManager
{
public:
    explicit TaskManager(CpuDispatcher* dispatcher) : m_Dispatcher(dispatcher) {}
    CpuDispatcher* getCpuDispatcher() const { return m_Dispatcher; }

    void submit(BaseTask& task);
    void addReference(LightCpuTask& task);
    void removeReference(LightCpuTask& task);

private:
    CpuDispatcher* m_Dispatcher;
};

// A task that is submitted once its reference count drops to zero. Whoever starts work that the
// task must follow holds a reference until that work is done; releasing the task passes its
// completion on to its continuation.
class LightCpuTask : public BaseTask
{
public:
    ~LightCpuTask() override { m_TaskManager = nullptr; }

    virtual const char* getName() const = 0;
    // Makes the continuation wait for this task as well.
    void setContinuation(TaskManager& manager, LightCpuTask* continuation);
    LightCpuTask* getContinuation() const { return m_Continuation; }
    TaskManager* getTaskManager() const { return m_TaskManager; }

    virtual void addReference();
    virtual void removeReference();
    virtual int32_t getReference() const { return m_RefCount.load(std::memory_order_acquire); }
    void release() override;

protected:
    friend class TaskManager;
    uint16_t m_EventId = 0xFFFF;
    uint16_t m_ProfileStat = 0;
    TaskManager* m_TaskManager = nullptr;  // set while the task takes part in a step
    LightCpuTask* m_Continuation = nullptr;  // may be null
    std::atomic<int32_t> m_RefCount { 0 };
};

// Runs one piece of a step's work through the task manager and lets the submitter wait for it.
// Its completion task, when given, holds a reference from start until the work has run.
class StepTask final : public BaseTask
{
public:
    typedef void (*Work)(void* userData);

    void start(TaskManager& manager, Work work, void* userData, LightCpuTask* completion);
    bool isDone() const { return m_Done.load(std::memory_order_acquire); }
    // Yields the processor until the work has run.
    void wait() const;

    void run() override;
    void release() override;

private:
    Work m_Work = nullptr;
    void* m_UserData = nullptr;
    LightCpuTask* m_Completion = nullptr;
    std::atomic<bool> m_Done { true };
};

// Runs body(index) for every index of [begin, end) in chunks of at least grainSize, spread over
// the dispatcher's workers; the calling thread takes chunks too and returns when all have run.
// A task that a worker picks up after that finds nothing left and only releases itself.
typedef void (*ParallelForBody)(void* userData, int32_t begin, int32_t end);
void ParallelFor(CpuDispatcher* dispatcher, int32_t begin, int32_t end, int32_t grainSize, ParallelForBody body, void* userData);

// Installs a Bullet task scheduler over the dispatcher, so Bullet's parallel loops run on the
// host's workers (the distribution's Bullet is built without threaded loops and runs them inline
// on the step's task). Null detaches it again. Whether Bullet now uses the scheduler asked for.
bool SetBulletTaskDispatcher(CpuDispatcher* dispatcher);
CpuDispatcher* GetBulletTaskDispatcher();
}
