/*
 * Runs the GI kit's parallel phases on a fixed set of threads. Start gives each thread a slot, and
 * Execute puts one processor in each slot, wakes the threads and waits for all of them. A woken
 * thread takes tasks from the kit worker's shared list until none is left. Start has to come
 * before Execute, which uses the slots without checking them.
 */
#include "Runtime/GI/HLRTThreadGroup.h"

#include "Platform/GIKit/MultithreadCpuWorker.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Threads/Thread.h"

namespace
{
constexpr int32_t kWorkerPriority = kBelowNormalPriority;

void* HLRTWorkerMain(void* userData)
{
    HLRTWorkerSlot* slot = static_cast<HLRTWorkerSlot*>(userData);
    Thread* thread = slot->thread;
    thread->SetPriority(kWorkerPriority);
    PrintToConsole("  Thread -> id: %llx -> priority: %d \n",
                   static_cast<unsigned long long>(GetCurrentThreadID()), thread->GetPriority());
    while (!thread->IsQuitRequested())
    {
        slot->wake.Wait();
        // Stop wakes the thread through the same semaphore after it requested the quit, so the
        // flag is tested again here. A thread that quits leaves without running a task or
        // signalling done.
        if (thread->IsQuitRequested())
            break;
        if (slot->task != nullptr)
            RunTaskProcessor(slot->task);
        // The slot is cleared and wake reset before done is signalled. Once done is seen, Execute
        // may store the next task and signal wake; a reset after that would erase the signal and
        // leave Execute waiting for good.
        slot->task = nullptr;
        slot->wake.Reset();
        slot->done.Signal();
    }
    return nullptr;
}
}

void RunTaskProcessor(Enlighten::TaskProcessor* processor)
{
    while (processor->worker->ExecuteTaskForThread(processor->threadIndex))
    {
    }
}

HLRTThreadGroup* CreateGIThreadGroup(int32_t threadCount)
{
    return NewObjectWithLabel<HLRTThreadGroup>(kMemGI, threadCount);
}

HLRTThreadGroup::HLRTThreadGroup(int32_t threadCount)
    : m_ThreadCount(threadCount)
    , m_Threads(kMemDynamicArray)
    , m_Workers(kMemDynamicArray)
{
}

HLRTThreadGroup::~HLRTThreadGroup()
{
    Stop();
    m_Threads.clear_dealloc();
    m_Workers.clear_dealloc();
}

void HLRTThreadGroup::Release()
{
    DeleteObjectWithLabel(this, kMemGI);
}

void HLRTThreadGroup::Start()
{
    // Lets Start be called again: the old threads are joined and their slots freed before the
    // arrays are refilled.
    Stop();
    const size_t count = static_cast<size_t>(GetNumThreads());
    m_Threads.resize_initialized(count, nullptr);
    m_Workers.resize_initialized(count, nullptr);
    for (size_t i = 0; i < count; ++i)
    {
        m_Threads[i] = NewObjectWithLabel<Thread>(kMemGI);
        m_Workers[i] = NewObjectWithLabel<HLRTWorkerSlot>(kMemGI);
    }
    PrintToConsole("Setting up %d worker threads for Enlighten.\n", GetNumThreads());
    for (size_t i = 0; i < count; ++i)
    {
        HLRTWorkerSlot* slot = m_Workers[i];
        // The slot is complete before the thread starts, because HLRTWorkerMain reads slot->thread
        // first.
        slot->task = nullptr;
        slot->thread = m_Threads[i];
        slot->wake.Reset();
        slot->thread->m_Name = "EnlightenWorker";
        slot->thread->Start(HLRTWorkerMain, slot, 0, -1);
    }
}

void HLRTThreadGroup::Stop()
{
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        // Entries are null after an earlier Stop, which makes a repeated Stop harmless.
        if (m_Threads[i] == nullptr)
            continue;
        // The quit request precedes the signal; a thread woken first could miss it and go back to
        // waiting while Join blocks.
        m_Threads[i]->RequestQuit();
        m_Workers[i]->wake.Signal();
        m_Threads[i]->Join(true);
    }
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        DeleteObjectWithLabel(m_Threads[i], kMemGI);
        m_Threads[i] = nullptr;
    }
    // Slots are freed only after every thread was joined, since a thread uses its slot until it
    // returns.
    for (size_t i = 0; i < m_Workers.size(); ++i)
    {
        DeleteObjectWithLabel(m_Workers[i], kMemGI);
        m_Workers[i] = nullptr;
    }
}

void HLRTThreadGroup::Execute(Enlighten::TaskProcessor* processors, const char*)
{
    const size_t count = static_cast<size_t>(GetNumThreads());
    for (size_t i = 0; i < count; ++i)
    {
        m_Workers[i]->task = &processors[i];
        // done is reset before the wake-up; the other way round, a quick worker's signal could be
        // wiped and the wait below would never end.
        m_Workers[i]->done.Reset();
        m_Workers[i]->wake.Signal();
    }
    for (size_t i = 0; i < count; ++i)
        m_Workers[i]->done.Wait();
}
