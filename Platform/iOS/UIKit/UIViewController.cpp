/*
 * Runs presentation, dismissal and the completion of size transitions. Both presenting and
 * dismissing do their first half at once and queue the rest with PerformAfterDelay, with the
 * being-presented and being-dismissed flags marking the time between. The presenter owns the
 * presented controller, which points back weakly, so the pair forms no ownership cycle.
 */
#include "Platform/iOS/UIKit/UIViewController.h"

#include "Platform/iOS/Foundation/RunLoop.h"
#include "Platform/iOS/UIKit/UIView.h"

namespace
{
// Counts for the life of the process; ResetUIKit leaves it alone, so compare differences.
int32_t s_AttemptRotationCount = 0;
}

void UIViewControllerTransitionCoordinator::Complete()
{
    std::vector<std::function<void()>> completions;
    // Emptying the list first means each block runs once, and a block may register another without
    // disturbing the loop.
    completions.swap(m_Completions);
    for (const std::function<void()>& completion : completions)
        completion();
}

void UIViewController::ViewWillTransitionToSize(CGSize, UIViewControllerTransitionCoordinator*)
{
}

void UIViewController::AttemptRotationToDeviceOrientation()
{
    // Counted even without a key window. Only the key window is asked to turn.
    ++s_AttemptRotationCount;
    if (UIWindow* window = UIWindow::KeyWindow())
        window->RotateToDeviceOrientation();
}

int32_t UIViewController::AttemptRotationCount()
{
    return s_AttemptRotationCount;
}

void UIViewController::PresentViewController(const std::shared_ptr<UIViewController>& controller, bool animated, std::function<void()> completion)
{
    // A refused presentation never runs its completion.
    if (controller == nullptr || m_Presented != nullptr || controller->m_BeingPresented)
        return;
    m_Presented = controller;
    controller->m_Presenting = weak_from_this();
    controller->m_BeingPresented = true;
    controller->ViewWillAppear(animated);
    UIWindow* window = m_View != nullptr ? m_View->Window() : nullptr;
    // The presenter's view may be in no window; the key window then takes the presented view.
    if (window == nullptr)
        window = UIWindow::KeyWindow();
    if (window != nullptr && controller->m_View != nullptr)
    {
        controller->m_View->SetFrame(window->Bounds());
        window->AddSubview(controller->m_View);
    }
    std::weak_ptr<UIViewController> presented = controller;
    PerformAfterDelay([presented, animated, completion = std::move(completion)] {
        std::shared_ptr<UIViewController> shown = presented.lock();
        // A dismissal before this turn has cleared the flag, so neither ViewDidAppear nor the
        // completion follows.
        if (shown == nullptr || !shown->m_BeingPresented)
            return;
        shown->m_BeingPresented = false;
        shown->ViewDidAppear(animated);
        if (completion)
            completion();
    }, 0.0);
}

void UIViewController::DismissViewController(bool animated, std::function<void()> completion)
{
    // If the root presents a sheet, calling this on either dismisses the sheet. If the sheet
    // presents another controller, calling it on the sheet dismisses that one.
    std::shared_ptr<UIViewController> presenter = m_Presented != nullptr ? weak_from_this().lock() : m_Presenting.lock();
    if (presenter == nullptr || presenter->m_Presented == nullptr)
        return;
    std::shared_ptr<UIViewController> dismissed = presenter->m_Presented;
    // A second call during a dismissal is dropped together with its completion.
    if (dismissed->m_BeingDismissed)
        return;
    dismissed->m_BeingDismissed = true;
    dismissed->m_BeingPresented = false;
    if (std::shared_ptr<UIViewControllerTransitioningDelegate> delegate = dismissed->transitioningDelegate.lock())
        delegate->AnimationControllerForDismissedController(dismissed.get());
    dismissed->ViewWillDisappear(animated);
    std::weak_ptr<UIViewController> weakPresenter = presenter;
    // Holds the dismissed controller strongly, so it lasts until its final callback even after the
    // presenter lets go.
    PerformAfterDelay([weakPresenter, dismissed, animated, completion = std::move(completion)] {
        if (dismissed->m_View != nullptr)
            dismissed->m_View->RemoveFromSuperview();
        // The presenter may hold a different controller by now, which must stay. Links and flags
        // are cleared before the callbacks, so these can present again.
        if (std::shared_ptr<UIViewController> from = weakPresenter.lock(); from != nullptr && from->m_Presented == dismissed)
            from->m_Presented = nullptr;
        dismissed->m_Presenting.reset();
        dismissed->m_BeingDismissed = false;
        dismissed->ViewDidDisappear(animated);
        if (completion)
            completion();
    }, 0.0);
}
