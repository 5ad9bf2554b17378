/*
 * Runs slow jobs on a JobQueue of its own and carries callbacks back to the main thread. A
 * callback travels as an AtomicNode whose first payload word points at a record with the function
 * and its argument. Scheduling takes a node from the pool or creates one, fills the record and
 * enqueues it; the drain calls the function and returns the node to the pool. Nodes and records
 * are freed only on destruction, after the workers have stopped.
 */
#include "Runtime/Jobs/BackgroundJobQueue.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/PlatformThread.h"

namespace
{
BackgroundJobQueue* s_BackgroundJobQueue = nullptr;

// What a callback node's first payload word points at. Dequeue moves payloads between nodes,
// so the record travels with the payload and a pooled node reuses whatever record it carries.
struct MainThreadCallback
{
    JobFunction function;
    void* userData;
};

// Allocates the node and its record as a pair. If either allocation fails both are released and
// null is returned, so a node in the queue or the pool always has a record.
AtomicNode* CreateCallbackNode(MemLabelId label)
{
    AtomicNode* node = NewObjectWithLabel<AtomicNode>(label);
    MainThreadCallback* callback = NewObjectWithLabel<MainThreadCallback>(label);
    if (node == nullptr || callback == nullptr)
    {
        DeleteObjectWithLabel(node, label);
        DeleteObjectWithLabel(callback, label);
        return nullptr;
    }
    node->next = nullptr;
    node->data[0] = callback;
    node->data[1] = nullptr;
    node->data[2] = nullptr;
    return node;
}

void FreeCallbackNodes(AtomicNode* node, MemLabelId label)
{
    while (node != nullptr)
    {
        // The link is read first because the node is gone after the delete.
        AtomicNode* next = node->next;
        DeleteObjectWithLabel(static_cast<MainThreadCallback*>(node->data[0]), label);
        DeleteObjectWithLabel(node, label);
        node = next;
    }
}
}

BackgroundJobQueue::BackgroundJobQueue(MemLabelId label) : m_Label(label)
{
    m_JobQueue = NewObjectWithLabel<JobQueue>(kMemJobScheduler, int32_t(kWorkerCount), uint32_t(kWorkerTempBlockSize), -1, 0u, "BackgroundWorker", "BackgroundWorker");
    if (m_JobQueue != nullptr)
        m_JobQueue->SetWorkerPriority(kLowPriority);
    m_MainThreadJobs = CreateAtomicQueue(m_Label);
    m_CallbackNodePool = CreateAtomicStack();
}

BackgroundJobQueue::~BackgroundJobQueue()
{
    // The workers must stop before the callback queue and the pool are torn down, since a job that
    // is still running may call ScheduleMainThreadJob.
    Shutdown();
    DeleteObjectWithLabel(m_JobQueue, kMemJobScheduler);
    m_JobQueue = nullptr;
    // Pending callbacks are dropped: their nodes go back to the pool, which is then emptied.
    while (AtomicNode* node = m_MainThreadJobs->Dequeue())
        m_CallbackNodePool->Push(node);
    FreeCallbackNodes(m_CallbackNodePool->PopAll(), m_Label);
    DestroyAtomicQueue(m_MainThreadJobs, m_Label);
    DestroyAtomicStack(m_CallbackNodePool);
}

JobFence BackgroundJobQueue::ScheduleJob(JobFunction function, void* userData, const JobFence& dependency, uint32_t flags)
{
    return m_JobQueue->ScheduleJob(function, userData, dependency.group, dependency.tag, flags);
}

void BackgroundJobQueue::ScheduleMainThreadJob(JobFunction function, void* userData)
{
    AtomicNode* node = m_CallbackNodePool->Pop();
    if (node == nullptr)
        node = CreateCallbackNode(m_Label);
    if (node == nullptr)
        return;
    // The record is filled before Enqueue, because the main thread may take the node as soon as it
    // is queued. With no pooled node and no memory for a new one, the method has already returned
    // without queueing anything.
    MainThreadCallback* callback = static_cast<MainThreadCallback*>(node->data[0]);
    callback->function = function;
    callback->userData = userData;
    m_MainThreadJobs->Enqueue(node);
}

void BackgroundJobQueue::ExecuteMainThreadJobs()
{
    while (AtomicNode* node = m_MainThreadJobs->Dequeue())
    {
        const MainThreadCallback* callback = static_cast<const MainThreadCallback*>(node->data[0]);
        callback->function(callback->userData);
        // The node goes back only after the call, so a callback that schedules another one can't
        // be handed the record it is running from.
        m_CallbackNodePool->Push(node);
    }
}

void BackgroundJobQueue::Shutdown()
{
    if (m_JobQueue != nullptr)
        m_JobQueue->Shutdown(JobQueue::kQuitWhenIdle);
}

BackgroundJobQueue* GetBackgroundJobQueue()
{
    return s_BackgroundJobQueue;
}

void CreateBackgroundJobQueue()
{
    // A repeated call keeps the existing queue.
    if (s_BackgroundJobQueue == nullptr)
        s_BackgroundJobQueue = NewObjectWithLabel<BackgroundJobQueue>(kMemThread, MemLabelId(kMemThread));
}

void DestroyBackgroundJobQueue()
{
    DeleteObjectWithLabel(s_BackgroundJobQueue, kMemThread);
    s_BackgroundJobQueue = nullptr;
}
