#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class UIView;
class UIViewController;
class UIWindow;
class VorelView;

// The view-handling half of the application controller: the window and main view made at launch,
// the launch UI and the game UI that replaces it, one root view controller per interface
// orientation (slots 1-4) plus the auto-rotating one (slot 0) and its secondary, and the engine's
// orientation requests. Main thread only.

// Launch: the window on the main screen and the main view.
void CreateWindowAndVorelView();
std::shared_ptr<VorelView> CreateVorelView();
std::shared_ptr<UIViewController> CreateVorelViewControllerDefault();
// 1-4: the controller fixed to it; any other value is reported and answers null.
std::shared_ptr<UIViewController> CreateVorelViewControllerForOrientation(int32_t orientation);
// The slot of the orientation, filled on first use; 0 is reported first.
std::shared_ptr<UIViewController> CreateRootViewControllerForOrientation(int32_t orientation);
// Slot 0 under auto-rotation, else the slot of the clamped requested orientation.
std::shared_ptr<UIViewController> CreateRootViewController();
// The secondary auto-rotating controller trades places with slot 0; answers the new slot 0.
std::shared_ptr<UIViewController> CreateSecondaryAutorotatingViewController();
// The window's root view controller or the last one it presents.
UIViewController* TopMostController();

// The launch UI: root controller made, launch screen shown, its orientation applied.
void CreateUI();
// The game UI replaces the launch screen; its first frame renders unpresented, the next presents.
void ShowGameUI();
void TransitionToViewController(const std::shared_ptr<UIViewController>& controller);

void UpdateAppOrientation(int32_t orientation);
void InterfaceWillChangeOrientationTo(int32_t orientation);
void InterfaceDidChangeOrientationFrom(int32_t orientation);
void ExecuteForEveryViewController(const std::function<void(UIViewController&)>& block);
void NotifyHideHomeButtonChange();
void NotifyDeferSystemGesturesChange();
void ForceAutorotatingControllerToRefreshEnabledOrientationsIfNeeded();
// A pending orientation request of the engine is carried out and cleared.
void CheckOrientationRequest();
void OrientInterface(int32_t orientation);

// Entry points for the engine.
void RefreshAutorotationOrientations();
void VorelUpdateHomeIndicator();
void VorelUpdateDeferredEdges();

// Controller state.
UIWindow* MainWindow();
VorelView* MainVorelView();
std::shared_ptr<UIWindow> MainWindowReference();
std::shared_ptr<VorelView> MainVorelViewReference();
UIViewController* RootViewController();
int32_t AppOrientation();
// Slot 0-4, or null while it has no controller.
UIViewController* ViewControllerForOrientation(int32_t slot);

void ResetAppControllerViewHandling();
