#pragma once

#include <functional>
#include <memory>
#include <vector>

struct NSNotification;
struct RenderingSurfaceParams;
struct VorelDisplaySurfaceBase;

// What a delegate answers to besides the required MainDisplayInited.
enum RenderPluginSelector
{
    kOnBeforeMainDisplaySurfaceRecreate,
    kOnAfterMainDisplaySurfaceRecreate,
    kOnFrameResolved,
    kDidFinishLaunching,
    kDidBecomeActive,
    kWillResignActive,
    kDidEnterBackground,
    kWillEnterForeground,
    kWillTerminate,
};

// A native rendering plug-in follows the main display's surface through this delegate: the
// surface is ready, it is about to be made again (the parameters may still be changed), it was
// made again, a frame was resolved into the on-screen buffer. Life-cycle notifications reach the
// delegate for every selector it answers to once it is registered. Held by shared pointer.
// Main thread only.
class RenderPluginDelegate : public std::enable_shared_from_this<RenderPluginDelegate>
{
public:
    virtual ~RenderPluginDelegate() = default;

    // Keeps the surface (not owned) and registers for the life-cycle notifications.
    virtual void MainDisplayInited(VorelDisplaySurfaceBase* surface);
    virtual bool RespondsTo(RenderPluginSelector) const { return false; }

    virtual void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) {}
    virtual void OnAfterMainDisplaySurfaceRecreate() {}
    virtual void OnFrameResolved() {}
    virtual void DidFinishLaunching(const NSNotification&) {}
    virtual void DidBecomeActive(const NSNotification&) {}
    virtual void WillResignActive(const NSNotification&) {}
    virtual void DidEnterBackground(const NSNotification&) {}
    virtual void WillEnterForeground(const NSNotification&) {}
    virtual void WillTerminate(const NSNotification&) {}

    VorelDisplaySurfaceBase* mainDisplaySurface = nullptr;
};

// Fans every call out to its members, in order, to those that answer to it. It answers to all
// but DidFinishLaunching.
class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    void MainDisplayInited(VorelDisplaySurfaceBase* surface) override;
    bool RespondsTo(RenderPluginSelector selector) const override { return selector != kDidFinishLaunching; }

    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
    void OnAfterMainDisplaySurfaceRecreate() override;
    void OnFrameResolved() override;
    void DidBecomeActive(const NSNotification& notification) override;
    void WillResignActive(const NSNotification& notification) override;
    void DidEnterBackground(const NSNotification& notification) override;
    void WillEnterForeground(const NSNotification& notification) override;
    void WillTerminate(const NSNotification& notification) override;

    std::vector<std::shared_ptr<RenderPluginDelegate>> delegateArray;

private:
    // Over a copy of the array, so a member changing it cannot upset the pass.
    void ForEachResponding(RenderPluginSelector selector, const std::function<void(RenderPluginDelegate&)>& call);
};

// Registers the listener, for any sender, with the default notification centre for each
// application life-cycle notification it answers to. The registrations stay; they hold the
// listener weakly.
void AddLifeCycleListener(const std::shared_ptr<RenderPluginDelegate>& listener);

// The application controller's render delegate (none by default) and the hook in which a
// subclass attaches one, run when the graphics device is ready.
void SetRenderDelegate(std::shared_ptr<RenderPluginDelegate> delegate);
RenderPluginDelegate* GetRenderDelegate();
void SetShouldAttachRenderDelegate(std::function<void()> hook);

// The shell's calls into the render delegate; each does nothing without one, and the optional
// ones nothing when it does not answer to them.
void NotifyRenderDelegateMainDisplayInited(VorelDisplaySurfaceBase* surface);
void NotifyRenderDelegateBeforeSurfaceRecreate(RenderingSurfaceParams* params);
void NotifyRenderDelegateAfterSurfaceRecreate();
void NotifyRenderDelegateFrameResolved();
// No delegate and no hook, for tests.
void ResetRenderDelegate();
