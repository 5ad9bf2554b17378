/*
 * Keeps a shared reference to each presented view in a slot indexed by its kind, from
 * ShowGameCenterView until the view's didFinish calls FinishView. The root view controller is
 * looked up afresh at both ends, so neither relies on a stored one. Both ends also report
 * application focus, false on showing and true on finishing.
 */
#include "Modules/GameCenter/GameCenterViews.h"

#include <memory>

#include "Modules/GameCenter/GameKitClasses.h"
#include "Platform/iOS/Games/GameKit.h"
#include "Platform/iOS/UIKit/UIView.h"
#include "Runtime/Misc/PlayerLoop/PlayerPause.h"

namespace
{
// The view each kind's wrapper presents; cleared when the view finishes. Main thread.
std::shared_ptr<GKGameCenterViewController> s_PresentedViews[2];

std::shared_ptr<UIViewController> RootViewController()
{
    UIWindow* window = UIWindow::KeyWindow();
    return window != nullptr ? window->RootViewController() : nullptr;
}

void FinishView(GameCenterViewKind kind)
{
    s_PresentedViews[kind] = nullptr;
    if (std::shared_ptr<UIViewController> root = RootViewController())
        root->SetPresentedViewController(nullptr);
    HandleApplicationFocusChange(true);
}
}

void ShowGameCenterView(GameCenterViewKind kind, const char* leaderboardIdentifier, int64_t timeScope)
{
    if (GetGKLocalPlayer() == nullptr)
        return;
    auto view = std::make_shared<GKGameCenterViewController>();
    view->viewState = kind == kGameCenterAchievementsView ? 1 : 0;
    if (kind == kGameCenterLeaderboardView && leaderboardIdentifier != nullptr)
    {
        view->leaderboardIdentifier = leaderboardIdentifier;
        view->leaderboardTimeScope = timeScope;
    }
    // Captures the kind alone: holding the view in its own callback would make a reference cycle.
    view->didFinish = [kind](GKGameCenterViewController&) { FinishView(kind); };
    s_PresentedViews[kind] = view;
    if (std::shared_ptr<UIViewController> root = RootViewController())
        root->SetPresentedViewController(view);
    HandleApplicationFocusChange(false);
}
