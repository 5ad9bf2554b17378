/*
 * Runs the completions queued on a size transition, and counts rotation requests before passing
 * them to the key window, if there is one.
 */
#include "Platform/iOS/UIViewController.h"

#include "Platform/iOS/UIView.h"

namespace
{
int32_t s_AttemptRotationCount = 0;
}

void UIViewControllerTransitionCoordinator::Complete()
{
    std::vector<std::function<void()>> completions;
    // Swapped out first, so a completion that queues another does not change the list being
    // walked.
    completions.swap(m_Completions);
    for (const std::function<void()>& completion : completions)
        completion();
}

void UIViewController::ViewWillTransitionToSize(CGSize, UIViewControllerTransitionCoordinator*)
{
}

void UIViewController::AttemptRotationToDeviceOrientation()
{
    ++s_AttemptRotationCount;
    if (UIWindow* window = UIWindow::KeyWindow())
        window->RotateToDeviceOrientation();
}

int32_t UIViewController::AttemptRotationCount()
{
    return s_AttemptRotationCount;
}
