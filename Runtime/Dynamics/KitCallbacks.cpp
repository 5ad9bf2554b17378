#include "Runtime/Dynamics/KitCallbacks.h"

#include <cstdio>
#include <thread>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogSystem.h"

void ErrorStream::reportError(int32_t code, const char* message, const char* file, int32_t line)
{
    if (code == PhysicsKit::kErrorDebugWarning || code == PhysicsKit::kErrorPerfWarning)
        return;
    char text[10240];
    std::snprintf(text, sizeof(text), "[Physics.PhysX] %s", message != nullptr ? message : "");
    text[sizeof(text) - 1] = 0;
    if (code == PhysicsKit::kErrorDebugInfo)
    {
        LogEntry entry;
        entry.message = text;
        entry.mode = kLogModeLog;
        LogMessage(entry);
    }
    LogEntry entry;
    entry.message = text;
    entry.file = file != nullptr ? file : "";
    entry.line = line;
    entry.mode = kLogModeError;
    LogMessage(entry);
}

void* NovodexAllocator::allocate(size_t size, const char*, const char* file, int32_t line)
{
    return AllocateWithLabel(size, 16, kMemPhysics, kAllocateOptionNone, file != nullptr ? file : "", line);
}

void NovodexAllocator::deallocate(void* pointer)
{
    FreeWithLabel(pointer, kMemPhysics);
}

namespace
{
void RunKitTask(void* userData)
{
    PhysicsKit::BaseTask* task = static_cast<PhysicsKit::BaseTask*>(userData);
    task->run();
    task->release();
}
}

void PhysxJobDispatcher::submitTask(PhysicsKit::BaseTask& task)
{
    ScheduleJobNoFence(RunKitTask, &task);
}

uint32_t PhysxJobDispatcher::getWorkerCount() const
{
    return static_cast<uint32_t>(GetJobWorkerCount() + 1);
}

CompletionTask::~CompletionTask()
{
    m_TaskManager = nullptr;
}

void CompletionTask::Init(PhysicsKit::Scene& scene)
{
    setContinuation(scene.getTaskManager(), nullptr);
    m_Scene = &scene;
    m_Done.store(false, std::memory_order_release);
}

void CompletionTask::Wait()
{
    while (!IsDone())
    {
        if (!ExecuteOneJobIfAny())
            std::this_thread::yield();
    }
}

void CompletionTask::run()
{
    m_Done.store(true, std::memory_order_release);
}
