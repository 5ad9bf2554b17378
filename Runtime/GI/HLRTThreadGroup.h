#pragma once

#include <cstdint>

#include "Platform/GIKit/GIKitTypes.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Threads/Semaphore.h"

class Thread;

// One pool thread's hand-over record: the task pointer is written before wake is signalled and
// cleared by the worker before it signals done, so the two semaphores order every access.
struct HLRTWorkerSlot
{
    Thread* thread = nullptr;                        // the same record as the group's entry
    Enlighten::TaskProcessor* task = nullptr;        // null while idle
    Semaphore wake;                                  // starts a cycle or makes a quit request seen
    Semaphore done;                                  // the worker finished its cycle
};

// The pool of "EnlightenWorker" threads the GI kit runs its parallel phases on. Start, Execute
// and Stop are called on the kit's worker thread only, one at a time, so the group has no lock.
class HLRTThreadGroup : public Enlighten::IThreadGroup
{
public:
    explicit HLRTThreadGroup(int32_t threadCount);
    // Stops the workers, then frees both arrays.
    ~HLRTThreadGroup() override;

    // Destroys and frees the group (memory label GI).
    void Release() override;
    // Stops any previous workers, then makes and starts GetNumThreads() new ones.
    void Start() override;
    // Asks each worker to quit, joins and frees it; the arrays keep their size.
    void Stop() override;
    int32_t GetNumThreads() const override { return m_ThreadCount; }
    // Gives worker i processors[i] and returns once every worker signalled done. Allocates nothing.
    void Execute(Enlighten::TaskProcessor* processors, const char* name) override;

private:
    int32_t m_ThreadCount;
    dynamic_array<Thread*> m_Threads;
    dynamic_array<HLRTWorkerSlot*> m_Workers;
};

// A group for threadCount workers with no threads yet (memory label GI).
HLRTThreadGroup* CreateGIThreadGroup(int32_t threadCount);

// Runs the kit worker's shared tasks for one pool thread until none is left.
void RunTaskProcessor(Enlighten::TaskProcessor* processor);
