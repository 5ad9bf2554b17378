#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class MTLCommandBuffer;

// The stand-in GPU: completes committed command buffers one after another, in commit order. By
// default a commit finishes its buffer before it returns; a hold makes committed buffers wait,
// and once released a GPU thread finishes them (and any committed behind them). Without
// immediate completion every buffer goes through the GPU thread.
class MTLGPUTimeline
{
public:
    MTLGPUTimeline() = default;
    // Releases a hold and finishes every committed buffer first.
    ~MTLGPUTimeline();

    MTLGPUTimeline(const MTLGPUTimeline&) = delete;
    MTLGPUTimeline& operator=(const MTLGPUTimeline&) = delete;

    void Submit(std::shared_ptr<MTLCommandBuffer> buffer);
    // While held, committed buffers wait; releasing lets the GPU finish them.
    void SetHeld(bool held);
    void SetCompletesImmediately(bool immediate) { m_Immediate = immediate; }
    // Returns once every buffer committed so far has finished (unless held).
    void WaitUntilIdle();
    size_t PendingCount() const;

private:
    void Run();

    mutable std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::deque<std::shared_ptr<MTLCommandBuffer>> m_Pending;
    std::thread m_Thread;
    bool m_Held = false;
    bool m_Busy = false;
    bool m_Stopping = false;
    bool m_Immediate = true;
};
