/*
 * Relays main-display and application life-cycle events to one render delegate held in a static.
 * The Notify functions take a shared reference to it and call it; an array delegate in that place
 * passes the call on to its members by way of ForEachResponding. Life-cycle events take another
 * path: MainDisplayInited registers the delegate with the notification centre, so those calls
 * arrive from there and not through the Notify functions. A delegate therefore has to be set, or
 * attached by the hook, before the main display is announced.
 */
#include "Classes/RenderPluginDelegate.h"

#include "Platform/iOS/Foundation/NSNotificationCenter.h"

namespace
{
struct RenderDelegateState
{
    std::shared_ptr<RenderPluginDelegate> delegate;
    std::function<void()> shouldAttach;
};

RenderDelegateState s_RenderDelegate;

struct LifeCycleEntry
{
    const char* notification;
    RenderPluginSelector selector;
    void (RenderPluginDelegate::*method)(const NSNotification&);
};

// The pointers name the base class's virtual methods, so a call through one lands in the
// listener's own override.
const LifeCycleEntry kLifeCycleEntries[] = {
    { "UIApplicationDidFinishLaunchingNotification", kDidFinishLaunching, &RenderPluginDelegate::DidFinishLaunching },
    { "UIApplicationDidBecomeActiveNotification", kDidBecomeActive, &RenderPluginDelegate::DidBecomeActive },
    { "UIApplicationWillResignActiveNotification", kWillResignActive, &RenderPluginDelegate::WillResignActive },
    { "UIApplicationDidEnterBackgroundNotification", kDidEnterBackground, &RenderPluginDelegate::DidEnterBackground },
    { "UIApplicationWillEnterForegroundNotification", kWillEnterForeground, &RenderPluginDelegate::WillEnterForeground },
    { "UIApplicationWillTerminateNotification", kWillTerminate, &RenderPluginDelegate::WillTerminate },
};
}

void AddLifeCycleListener(const std::shared_ptr<RenderPluginDelegate>& listener)
{
    if (listener == nullptr)
        return;
    for (const LifeCycleEntry& entry : kLifeCycleEntries)
    {
        // Asked once, at registration: a selector that the listener starts answering to later gets
        // no observer. An array delegate refuses kDidFinishLaunching, so it registers for five of
        // the six entries.
        if (!listener->RespondsTo(entry.selector))
            continue;
        // A shared pointer captured here would keep the listener alive as long as its
        // registration. With the weak one, a notification that comes after the listener is gone
        // does nothing, and lock() holds a live one through the call.
        const std::weak_ptr<RenderPluginDelegate> weak = listener;
        const auto method = entry.method;
        NSNotificationCenter::DefaultCenter().AddObserver(entry.notification, [weak, method](const NSNotification& notification) {
            if (const std::shared_ptr<RenderPluginDelegate> target = weak.lock())
                ((*target).*method)(notification);
        });
    }
}

void RenderPluginDelegate::MainDisplayInited(VorelDisplaySurfaceBase* surface)
{
    mainDisplaySurface = surface;
    // A delegate not held by a shared pointer has nothing to register weakly.
    if (const std::shared_ptr<RenderPluginDelegate> self = weak_from_this().lock())
        AddLifeCycleListener(self);
}

void RenderPluginArrayDelegate::ForEachResponding(RenderPluginSelector selector, const std::function<void(RenderPluginDelegate&)>& call)
{
    // The copy also shares ownership: a member taken out during the pass stays alive and still
    // gets its call, while one added waits for the next pass.
    const std::vector<std::shared_ptr<RenderPluginDelegate>> members = delegateArray;
    for (const std::shared_ptr<RenderPluginDelegate>& member : members)
        if (member != nullptr && member->RespondsTo(selector))
            call(*member);
}

void RenderPluginArrayDelegate::MainDisplayInited(VorelDisplaySurfaceBase* surface)
{
    // The array stores the surface and registers itself before its members hear of it. They are
    // then called without RespondsTo, as this call is required and has no selector.
    RenderPluginDelegate::MainDisplayInited(surface);
    const std::vector<std::shared_ptr<RenderPluginDelegate>> members = delegateArray;
    for (const std::shared_ptr<RenderPluginDelegate>& member : members)
        if (member != nullptr)
            member->MainDisplayInited(surface);
}

void RenderPluginArrayDelegate::OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
{
    // Members get the same params in turn, so a later one sees what an earlier one changed.
    ForEachResponding(kOnBeforeMainDisplaySurfaceRecreate, [params](RenderPluginDelegate& member) { member.OnBeforeMainDisplaySurfaceRecreate(params); });
}

void RenderPluginArrayDelegate::OnAfterMainDisplaySurfaceRecreate()
{
    ForEachResponding(kOnAfterMainDisplaySurfaceRecreate, [](RenderPluginDelegate& member) { member.OnAfterMainDisplaySurfaceRecreate(); });
}

void RenderPluginArrayDelegate::OnFrameResolved()
{
    ForEachResponding(kOnFrameResolved, [](RenderPluginDelegate& member) { member.OnFrameResolved(); });
}

void RenderPluginArrayDelegate::DidBecomeActive(const NSNotification& notification)
{
    ForEachResponding(kDidBecomeActive, [&notification](RenderPluginDelegate& member) { member.DidBecomeActive(notification); });
}

void RenderPluginArrayDelegate::WillResignActive(const NSNotification& notification)
{
    ForEachResponding(kWillResignActive, [&notification](RenderPluginDelegate& member) { member.WillResignActive(notification); });
}

void RenderPluginArrayDelegate::DidEnterBackground(const NSNotification& notification)
{
    ForEachResponding(kDidEnterBackground, [&notification](RenderPluginDelegate& member) { member.DidEnterBackground(notification); });
}

void RenderPluginArrayDelegate::WillEnterForeground(const NSNotification& notification)
{
    ForEachResponding(kWillEnterForeground, [&notification](RenderPluginDelegate& member) { member.WillEnterForeground(notification); });
}

void RenderPluginArrayDelegate::WillTerminate(const NSNotification& notification)
{
    ForEachResponding(kWillTerminate, [&notification](RenderPluginDelegate& member) { member.WillTerminate(notification); });
}

void SetRenderDelegate(std::shared_ptr<RenderPluginDelegate> delegate)
{
    // Only stores the delegate; its MainDisplayInited waits for the next
    // NotifyRenderDelegateMainDisplayInited.
    s_RenderDelegate.delegate = std::move(delegate);
}

RenderPluginDelegate* GetRenderDelegate()
{
    // The pointer is not owning: it is null without a delegate and can dangle once the delegate is
    // replaced or reset.
    return s_RenderDelegate.delegate.get();
}

void SetShouldAttachRenderDelegate(std::function<void()> hook)
{
    s_RenderDelegate.shouldAttach = std::move(hook);
}

void NotifyRenderDelegateMainDisplayInited(VorelDisplaySurfaceBase* surface)
{
    // The hook runs before the delegate is read, so one that it attaches gets this very call. It
    // runs at each announcement, and an empty hook is skipped because calling an empty
    // std::function throws.
    if (s_RenderDelegate.shouldAttach)
        s_RenderDelegate.shouldAttach();
    // Held for the call, should the delegate be replaced meanwhile.
    if (const std::shared_ptr<RenderPluginDelegate> delegate = s_RenderDelegate.delegate)
        delegate->MainDisplayInited(surface);
}

void NotifyRenderDelegateBeforeSurfaceRecreate(RenderingSurfaceParams* params)
{
    // The local shared pointer keeps the delegate alive if its own callback replaces or resets the
    // static one.
    const std::shared_ptr<RenderPluginDelegate> delegate = s_RenderDelegate.delegate;
    if (delegate != nullptr && delegate->RespondsTo(kOnBeforeMainDisplaySurfaceRecreate))
        delegate->OnBeforeMainDisplaySurfaceRecreate(params);
}

void NotifyRenderDelegateAfterSurfaceRecreate()
{
    const std::shared_ptr<RenderPluginDelegate> delegate = s_RenderDelegate.delegate;
    if (delegate != nullptr && delegate->RespondsTo(kOnAfterMainDisplaySurfaceRecreate))
        delegate->OnAfterMainDisplaySurfaceRecreate();
}

void NotifyRenderDelegateFrameResolved()
{
    const std::shared_ptr<RenderPluginDelegate> delegate = s_RenderDelegate.delegate;
    if (delegate != nullptr && delegate->RespondsTo(kOnFrameResolved))
        delegate->OnFrameResolved();
}

void ResetRenderDelegate()
{
    s_RenderDelegate = RenderDelegateState();
}
