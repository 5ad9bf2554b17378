/*
 * Holds callbacks until a once-per-frame trigger, using two lock-free queues whose roles swap
 * through one index. The first enqueue creates the queues; each enqueue wraps the callback in a
 * node, which the trigger frees. A static registration puts the trigger into the player loop's
 * step table.
 */
#include "Runtime/GameCode/EndOfFrameCallbacks.h"

#include <atomic>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Utilities/LazyGlobal.h"

namespace
{
// Two queues used in turn: the current frame's and the next frame's.
struct EndOfFrameQueues
{
    EndOfFrameQueues()
    {
        queues[0] = CreateAtomicQueue(kMemThread);
        queues[1] = CreateAtomicQueue(kMemThread);
    }

    // Runs what is left in both queues before they go.
    ~EndOfFrameQueues()
    {
        // Each run flips the index, so two runs in a row cover both queues.
        RunCurrent();
        RunCurrent();
        DestroyAtomicQueue(queues[0], kMemThread);
        DestroyAtomicQueue(queues[1], kMemThread);
    }

    // Draining until the queue is empty picks up callbacks queued for this frame meanwhile. The
    // index flips only afterwards, so those still land in the queue being drained.
    void RunCurrent()
    {
        AtomicQueue* queue = queues[current.load(std::memory_order_acquire)];
        while (AtomicNode* node = queue->Dequeue())
        {
            EndOfFrameCallback* callback = static_cast<EndOfFrameCallback*>(node->data[0]);
            // The callback pointer has been read out, so the node can go before Invoke runs.
            FreeWithLabel(node, kMemThread);
            callback->Invoke();
        }
        current.store(current.load(std::memory_order_relaxed) ^ 1u, std::memory_order_release);
    }

    std::atomic<uint32_t> current { 0 };
    AtomicQueue* queues[2];
};

LazyGlobal<EndOfFrameQueues> s_Queues(kMemDefault, 16, "", "");

void InstallStep(void*)
{
    GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepTriggerEndOfFrameCallbacks] = TriggerEndOfFrameCallbacks;
}

void RemoveStep(void*)
{
    GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepTriggerEndOfFrameCallbacks] = nullptr;
}

StaticInitRegistration s_StepRegistration(InstallStep, RemoveStep, 0);
}

void EnqueueEndOfFrameCallback(EndOfFrameCallback* callback, bool nextFrame)
{
    if (callback == nullptr)
        return;
    EndOfFrameQueues* queues = s_Queues.Create();
    if (queues == nullptr)
        return;
    AtomicNode* node = static_cast<AtomicNode*>(AllocateWithLabel(sizeof(AtomicNode), alignof(AtomicNode), kMemThread, 0, __FILE__, __LINE__));
    if (node == nullptr)
        return;
    node->next = nullptr;
    node->data[0] = callback;
    // With current at 1, a next-frame callback goes to 1 ^ 1 = 0, the queue that becomes current
    // after the flip.
    const uint32_t index = queues->current.load(std::memory_order_acquire) ^ (nextFrame ? 1u : 0u);
    queues->queues[index]->Enqueue(node);
}

void TriggerEndOfFrameCallbacks()
{
    if (EndOfFrameQueues* queues = s_Queues.Get())
        queues->RunCurrent();
}
