#pragma once

#include <cstdint>

// Per-frame GPU and CPU timings. This engine measures none: every query answers zero.
class FrameTimingManager
{
public:
    // One frame's timings.
    struct Timings
    {
        uint64_t words[2];
    };

    virtual ~FrameTimingManager() = default;
    virtual void CaptureFrameTimings() {}
    virtual void ResetFrameTimings() {}
    virtual Timings GetLatestTimings() { return Timings{{0, 0}}; }
    virtual uint32_t GetVSyncsPerSecond() { return 0; }
    virtual uint64_t GetCpuTimerFrequency() { return 0; }

private:
    [[maybe_unused]] uint64_t m_Reserved = 0;
};

// The global manager: made by the engine's graphics start-up and deleted at shutdown; null
// outside that span.
FrameTimingManager* GetFrameTimingManager();
void CreateFrameTimingManager();
void DestroyFrameTimingManager();
