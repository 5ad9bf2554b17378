#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Misc/Loading/AsyncOperation.h"

// An operation of the preload manager's queue: performed on the loading thread, then integrated
// on the main thread in steps. Status and progress are the only state both threads touch.
class PreloadManagerOperation : public AsyncOperation
{
public:
    enum Status : int32_t
    {
        kQueued = 0,
        kPerformed = 1,
        kIntegrated = 2,
    };

    explicit PreloadManagerOperation(MemLabelId label) : AsyncOperation(label) {}

    bool IsDone() override { return GetStatus() == kIntegrated; }
    float GetProgress() override { return m_Progress.load(std::memory_order_acquire); }
    int32_t GetPriority() override { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int32_t priority) override { m_Priority.store(priority, std::memory_order_relaxed); }

    // Durations in milliseconds: perform, main-thread integration, integrate steps, since start.
    virtual void ReportTimings(float, float, float, float) {}
    // Loading thread.
    virtual void Perform() = 0;
    // Main thread: integrates what is ready within the budget; true when nothing is left.
    virtual bool IntegrateStep(float budgetMilliseconds) = 0;
    // Main thread: the final integration, once performed and allowed.
    virtual void IntegrateMainThread() = 0;
    // Asks the next frame step to wait for every queued operation.
    virtual bool WantsBlockingLoad() { return false; }
    // False parks the loading thread after Perform until the main thread has integrated it.
    virtual bool MayContinueWithoutIntegration() { return true; }
    virtual core::string GetDebugName() { return core::string(); }

    int32_t GetStatus() const { return m_Status.load(std::memory_order_seq_cst); }
    void SetStatus(int32_t status) { m_Status.store(status, std::memory_order_seq_cst); }

    // Kept by the preload manager, in high-resolution ticks.
    uint64_t m_PerformStartTicks = 0;
    uint64_t m_IntegrateStepTicks = 0;
    uint64_t m_PerformTicks = 0;

protected:
    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_release); }
    // The bulk loads write their progress through a plain float.
    float* GetProgressOutput()
    {
        static_assert(sizeof(std::atomic<float>) == sizeof(float) && std::atomic<float>::is_always_lock_free);
        return reinterpret_cast<float*>(&m_Progress);
    }

private:
    std::atomic<int32_t> m_Status { kQueued };
    std::atomic<int32_t> m_Priority { 0 };
    std::atomic<float> m_Progress { 0.0f };
};
