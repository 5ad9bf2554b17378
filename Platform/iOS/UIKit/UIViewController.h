#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/iOS/Graphics/CoreGraphics.h"

class UIView;
class UIViewController;
class UIViewControllerAnimatedTransitioning;

// Who a presented controller asks for its transitions.
class UIViewControllerTransitioningDelegate
{
public:
    virtual ~UIViewControllerTransitioningDelegate() = default;
    // Asked as the dismissal of dismissed begins; null: the default transition.
    virtual UIViewControllerAnimatedTransitioning* AnimationControllerForDismissedController(UIViewController* dismissed)
    {
        (void)dismissed;
        return nullptr;
    }
};

// What a size transition tells the controller: the rotation it makes, and the blocks to run when
// it completes.
class UIViewControllerTransitionCoordinator
{
public:
    explicit UIViewControllerTransitionCoordinator(const CGAffineTransform& targetTransform) : m_TargetTransform(targetTransform) {}

    CGAffineTransform TargetTransform() const { return m_TargetTransform; }
    void AnimateAlongsideTransition(std::function<void()> completion) { m_Completions.push_back(std::move(completion)); }
    void Complete();

private:
    CGAffineTransform m_TargetTransform;
    std::vector<std::function<void()>> m_Completions;
};

// Masks of interface orientations: bit (1 << orientation).
const uint32_t UIInterfaceOrientationMaskAllButUpsideDown = (1u << 1) | (1u << 3) | (1u << 4);

// A view controller: its view, what it answers UIKit about rotation, status bar, home indicator
// and screen edges, and its life-cycle calls. Held by shared pointers. Main thread only.
class UIViewController : public std::enable_shared_from_this<UIViewController>
{
public:
    UIViewController() = default;
    virtual ~UIViewController() = default;

    UIViewController(const UIViewController&) = delete;
    UIViewController& operator=(const UIViewController&) = delete;

    const std::shared_ptr<UIView>& View() const { return m_View; }
    void SetView(const std::shared_ptr<UIView>& view) { m_View = view; }
    const std::shared_ptr<UIViewController>& PresentedViewController() const { return m_Presented; }
    void SetPresentedViewController(const std::shared_ptr<UIViewController>& controller) { m_Presented = controller; }

    // Full-screen presentation over this controller: the presented view covers the window at
    // once and appears; the transition completes on the next run-loop turn, animated or not,
    // and then completion runs. A controller already presenting another presents nothing.
    void PresentViewController(const std::shared_ptr<UIViewController>& controller, bool animated, std::function<void()> completion);
    // Dismisses what this controller presents or, when it presents nothing, itself: its
    // transitioning delegate is asked at once, its view leaves on the next run-loop turn.
    void DismissViewController(bool animated, std::function<void()> completion);
    std::shared_ptr<UIViewController> PresentingViewController() const { return m_Presenting.lock(); }
    bool IsBeingPresented() const { return m_BeingPresented; }
    bool IsBeingDismissed() const { return m_BeingDismissed; }
    std::weak_ptr<UIViewControllerTransitioningDelegate> transitioningDelegate;

    virtual uint32_t SupportedInterfaceOrientations() { return UIInterfaceOrientationMaskAllButUpsideDown; }
    virtual bool ShouldAutorotate() { return true; }
    virtual bool PrefersStatusBarHidden() { return false; }
    virtual int32_t PreferredStatusBarStyle() { return 0; }
    virtual uint32_t PreferredScreenEdgesDeferringSystemGestures() { return 0; }
    virtual bool PrefersHomeIndicatorAutoHidden() { return false; }

    virtual void ViewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator* coordinator);
    virtual void ViewWillLayoutSubviews() {}
    virtual void ViewDidLayoutSubviews() {}
    virtual void ViewWillAppear(bool animated) { (void)animated; }
    virtual void ViewDidAppear(bool animated) { (void)animated; }
    virtual void ViewWillDisappear(bool animated) { (void)animated; }
    virtual void ViewDidDisappear(bool animated) { (void)animated; }

    // UIKit asks the controller again; counted for tests.
    void SetNeedsUpdateOfHomeIndicatorAutoHidden() { ++homeIndicatorUpdates; }
    void SetNeedsUpdateOfScreenEdgesDeferringSystemGestures() { ++screenEdgeUpdates; }
    int32_t homeIndicatorUpdates = 0;
    int32_t screenEdgeUpdates = 0;

    // Every window turns to the device orientation where its root controller allows it.
    static void AttemptRotationToDeviceOrientation();
    static int32_t AttemptRotationCount();

private:
    std::shared_ptr<UIView> m_View;
    std::shared_ptr<UIViewController> m_Presented;
    std::weak_ptr<UIViewController> m_Presenting;
    bool m_BeingPresented = false;
    bool m_BeingDismissed = false;
};
