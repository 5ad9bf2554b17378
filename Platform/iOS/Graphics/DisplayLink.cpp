/*
 * Passes each screen refresh to the registered display links and runs the targets whose frame is
 * due. AddToRunLoop enters a link in a shared list of raw pointers; Invalidate and the destructor
 * take it out, so the list never owns a link. RefreshDisplayLinks walks the list, and Refresh
 * counts refreshes up to RefreshesPerFrame.
 */
#include "Platform/iOS/Graphics/DisplayLink.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Platform/iOS/Foundation/Foundation.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/UIKit/UIScreen.h"

namespace
{
// Never destroyed: links held by the application's own statics go as the process exits, after
// this file's statics would have.
std::vector<CADisplayLink*>& s_Links = *new std::vector<CADisplayLink*>();
CADisplayLink::PreferredFramesPerSecondMethod s_PreferredFallback = nullptr;
int s_TargetsRunning = 0;

void RemoveLink(CADisplayLink* link)
{
    s_Links.erase(std::remove(s_Links.begin(), s_Links.end(), link), s_Links.end());
}
}

CADisplayLink::CADisplayLink(std::function<void()> target)
    : m_Target(std::move(target))
{
}

CADisplayLink::~CADisplayLink()
{
    RemoveLink(this);
}

void CADisplayLink::AddToRunLoop()
{
    // A second entry in the list would count each screen refresh twice for this link.
    if (m_Added || m_Invalidated)
        return;
    m_Added = true;
    s_Links.push_back(this);
}

void CADisplayLink::Invalidate()
{
    m_Invalidated = true;
    RemoveLink(this);
}

void CADisplayLink::SetPreferredFramesPerSecond(int64_t framesPerSecond)
{
    if (GetHostConfiguration().hasSetPreferredFramesPerSecond)
    {
        m_PreferredFramesPerSecond = framesPerSecond > 0 ? framesPerSecond : 0;
        return;
    }
    if (s_PreferredFallback == nullptr)
    {
        NSLog("-[CADisplayLink setPreferredFramesPerSecond:]: unrecognized selector sent to instance");
        return;
    }
    s_PreferredFallback(*this, framesPerSecond);
}

void CADisplayLink::SetFrameInterval(int64_t interval)
{
    if (interval < 1)
        return;
    m_FrameInterval = interval;
    // A preferred rate above 0 overrides the interval, so it is cleared for the interval to take
    // effect.
    m_PreferredFramesPerSecond = 0;
}

int32_t CADisplayLink::RefreshesPerFrame() const
{
    if (m_PreferredFramesPerSecond <= 0)
        return static_cast<int32_t>(m_FrameInterval);
    const int64_t maximum = UIScreen::Main().MaximumFramesPerSecond();
    if (m_PreferredFramesPerSecond >= maximum)
        return 1;
    // At a maximum of 60, a preferred 25 gives 60 / 25 = 2 refreshes, so 30 frames per second.
    return static_cast<int32_t>(maximum / m_PreferredFramesPerSecond);
}

bool CADisplayLink::InstancesRespondToSetPreferredFramesPerSecond()
{
    return GetHostConfiguration().hasSetPreferredFramesPerSecond || s_PreferredFallback != nullptr;
}

void CADisplayLink::ReplaceSetPreferredFramesPerSecond(PreferredFramesPerSecondMethod method)
{
    s_PreferredFallback = method;
}

bool CADisplayLink::Refresh()
{
    if (!IsValid() || m_InTarget)
        return false;
    if (++m_RefreshesSinceFrame < RefreshesPerFrame())
        return false;
    // The count restarts before the pause check, so a paused link drops its due frame and keeps
    // its rhythm.
    m_RefreshesSinceFrame = 0;
    if (m_Paused)
        return false;
    m_InTarget = true;
    // A count, not a flag, because a target that refreshes the screen can run another link's
    // target inside its own.
    ++s_TargetsRunning;
    m_Target();
    --s_TargetsRunning;
    m_InTarget = false;
    return true;
}

bool IsInsideDisplayLinkTarget()
{
    return s_TargetsRunning > 0;
}

int RefreshDisplayLinks()
{
    int ran = 0;
    // A target may invalidate or add links; refresh the ones present now that are still there.
    const std::vector<CADisplayLink*> links = s_Links;
    for (CADisplayLink* link : links)
    {
        // The lookup comes first and only compares pointers, so a link destroyed by an earlier
        // target is never dereferenced.
        if (std::find(s_Links.begin(), s_Links.end(), link) != s_Links.end() && link->Refresh())
            ++ran;
    }
    return ran;
}
