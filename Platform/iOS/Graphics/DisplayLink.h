#pragma once

#include <cstdint>
#include <functional>

// The display link: calls its target once per frame, in step with the main screen's refreshes,
// while it is added to the run loop, not paused and not invalidated. A frame lasts frameInterval
// refreshes, or the screen's maximum rate over the preferred rate, truncated, at least 1.
// Main thread only; the host delivers the refreshes.
class CADisplayLink
{
public:
    typedef void (*PreferredFramesPerSecondMethod)(CADisplayLink& link, int64_t framesPerSecond);

    explicit CADisplayLink(std::function<void()> target);
    ~CADisplayLink();

    CADisplayLink(const CADisplayLink&) = delete;
    CADisplayLink& operator=(const CADisplayLink&) = delete;

    void AddToRunLoop();
    // Removes the link from the run loop for good; the target is not called again.
    void Invalidate();
    bool IsValid() const { return m_Added && !m_Invalidated; }

    void SetPaused(bool paused) { m_Paused = paused; }
    bool IsPaused() const { return m_Paused; }

    // Through the system's method, or the fallback installed where the system lacks it.
    void SetPreferredFramesPerSecond(int64_t framesPerSecond);
    int64_t PreferredFramesPerSecond() const { return m_PreferredFramesPerSecond; }
    void SetFrameInterval(int64_t interval);
    int64_t FrameInterval() const { return m_FrameInterval; }
    // Refreshes per frame at the screen's maximum rate.
    int32_t RefreshesPerFrame() const;

    // The capability table's answer for setPreferredFramesPerSecond:, counting a fallback.
    static bool InstancesRespondToSetPreferredFramesPerSecond();
    static void ReplaceSetPreferredFramesPerSecond(PreferredFramesPerSecondMethod method);

    // One refresh of the main screen: the target runs when a frame is due and the link is
    // neither paused nor already inside its target (a refresh never queues up behind a frame).
    // Answers whether the target ran.
    bool Refresh();

private:
    std::function<void()> m_Target;
    int64_t m_PreferredFramesPerSecond = 0;  // 0: the screen's maximum rate
    int64_t m_FrameInterval = 1;
    int32_t m_RefreshesSinceFrame = 0;
    bool m_Added = false;
    bool m_Invalidated = false;
    bool m_Paused = false;
    bool m_InTarget = false;
};

// Links added to the run loop and still valid, in the order they were added; each gets the
// refresh. Answers how many targets ran.
int RefreshDisplayLinks();
// Whether the main thread is inside a display link's target, busy with a frame.
bool IsInsideDisplayLinkTarget();
