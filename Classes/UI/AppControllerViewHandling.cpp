#include "Classes/UI/AppControllerViewHandling.h"

#include <cstdio>
#include <cstring>

#include "Classes/AppController.h"
#include "Classes/AppControllerRendering.h"
#include "Classes/Keyboard.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/UI/VorelView.h"
#include "Classes/UI/VorelViewControllerBase.h"
#include "Classes/Vorel/DisplayManager.h"
#include "Platform/iOS/Foundation/AssertionHandler.h"
#include "Platform/iOS/Graphics/QuartzCore.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/UIKit/UIScreen.h"
#include "Platform/iOS/UIKit/UIView.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"

namespace
{
const char* const kViewHandlingSource = "Classes/UI/VorelAppController+ViewHandling";

struct ViewHandlingState
{
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<VorelView> vorelView;
    std::shared_ptr<UIView> rootView;
    std::shared_ptr<UIViewController> rootController;
    std::shared_ptr<UIViewController> viewControllerForOrientation[5];
    std::shared_ptr<UIViewController> secondaryAutorotatingViewController;
    int32_t curOrientation = 0;
};

ViewHandlingState s_View;

bool IsAutorotatingRoot()
{
    return s_View.rootController != nullptr && s_View.rootController == s_View.viewControllerForOrientation[0];
}

// The controller's own start: the main view at the main screen's scale becomes the root view.
void WillStartWithViewController(const std::shared_ptr<UIViewController>& controller)
{
    s_View.vorelView->SetContentScaleFactor(GetScreenContentScale(UIScreen::Main()));
    s_View.vorelView->autoresizingMask = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;
    s_View.rootView = s_View.vorelView;
    if (controller != nullptr)
        controller->SetView(s_View.rootView);
}
}

void CreateWindowAndVorelView()
{
    s_View.window = std::make_shared<UIWindow>(UIScreen::Main().Bounds());
    s_View.window->SetScreen(&UIScreen::Main());
    s_View.vorelView = CreateVorelView();
}

std::shared_ptr<VorelView> CreateVorelView()
{
    return VorelView::InitFromMainScreen();
}

std::shared_ptr<UIViewController> CreateVorelViewControllerDefault()
{
    return std::make_shared<VorelDefaultViewController>();
}

std::shared_ptr<UIViewController> CreateVorelViewControllerForOrientation(int32_t orientation)
{
    switch (orientation)
    {
    case 1: return std::make_shared<VorelPortraitOnlyViewController>();
    case 2: return std::make_shared<VorelPortraitUpsideDownOnlyViewController>();
    case 3: return std::make_shared<VorelLandscapeRightOnlyViewController>();
    case 4: return std::make_shared<VorelLandscapeLeftOnlyViewController>();
    default:
        HandleAssertionFailure(kViewHandlingSource, "bad UIInterfaceOrientation provided");
        return nullptr;
    }
}

std::shared_ptr<UIViewController> CreateRootViewControllerForOrientation(int32_t orientation)
{
    if (orientation == 0)
        HandleAssertionFailure(kViewHandlingSource, "Bad UIInterfaceOrientation provided");
    if (orientation < 0 || orientation > 4)
        return CreateVorelViewControllerForOrientation(orientation);
    std::shared_ptr<UIViewController>& slot = s_View.viewControllerForOrientation[orientation];
    if (slot == nullptr)
        slot = CreateVorelViewControllerForOrientation(orientation);
    return slot;
}

std::shared_ptr<UIViewController> CreateRootViewController()
{
    const ShellEngineCalls& engine = GetShellEngineCalls();
    if (engine.isAutorotationRequested())
    {
        std::shared_ptr<UIViewController>& slot = s_View.viewControllerForOrientation[0];
        if (slot == nullptr)
            slot = CreateVorelViewControllerDefault();
        if (slot != nullptr)
            return slot;
    }
    return CreateRootViewControllerForOrientation(ClampOrientation(engine.requestedOrientation()));
}

std::shared_ptr<UIViewController> CreateSecondaryAutorotatingViewController()
{
    if (s_View.secondaryAutorotatingViewController == nullptr)
        s_View.secondaryAutorotatingViewController = CreateVorelViewControllerDefault();
    std::swap(s_View.secondaryAutorotatingViewController, s_View.viewControllerForOrientation[0]);
    return s_View.viewControllerForOrientation[0];
}

UIViewController* TopMostController()
{
    UIViewController* top = s_View.window != nullptr ? s_View.window->RootViewController().get() : nullptr;
    while (top != nullptr && top->PresentedViewController() != nullptr)
        top = top->PresentedViewController().get();
    return top;
}

void CreateUI()
{
    if (s_View.vorelView == nullptr)
        HandleAssertionFailure(kViewHandlingSource, "_vorelView should be inited at this point");
    if (s_View.window == nullptr)
        HandleAssertionFailure(kViewHandlingSource, "_window should be inited at this point");
    if (s_View.vorelView == nullptr || s_View.window == nullptr)
        return;
    s_View.rootController = CreateRootViewController();
    WillStartWithViewController(s_View.rootController);
    if (s_View.rootView == nullptr)
        HandleAssertionFailure(kViewHandlingSource, "_rootView  should be inited at this point");
    if (s_View.rootController == nullptr)
        HandleAssertionFailure(kViewHandlingSource, "_rootController should be inited at this point");

    s_View.window->MakeKeyAndVisible();
    UIView::SetAnimationsEnabled(false);
    // The launch screen is the window's root until the game UI replaces it.
    ShowSplashScreen(*s_View.window);
    if (const std::shared_ptr<UIViewController>& launch = s_View.window->RootViewController(); launch != nullptr && launch->View() != nullptr)
        ShowActivityIndicator(launch->View(), LoadingActivityIndicatorStyle());
    UpdateAppOrientation(CurrentInterfaceOrientation(s_View.window->RootViewController().get()));

    const char* basedAppearance = GetInfoPlistValue("UIViewControllerBasedStatusBarAppearance");
    if (basedAppearance != nullptr && (std::strcmp(basedAppearance, "false") == 0 || std::strcmp(basedAppearance, "NO") == 0 || std::strcmp(basedAppearance, "0") == 0))
    {
        std::printf("\nSetting UIViewControllerBasedStatusBarAppearance to NO is no longer supported.\n"
                    "Apple actively discourages that, and all application-wide methods of changing status bar appearance are deprecated\n");
        std::fflush(stdout);
    }
}

void ShowGameUI()
{
    HideActivityIndicator();
    HideSplashScreen();
    CheckOrientationRequest();
    if (s_View.vorelView != nullptr)
        s_View.vorelView->RecreateRenderingSurface();
    if (s_View.window != nullptr && s_View.rootView != nullptr)
    {
        s_View.window->AddSubview(s_View.rootView);
        s_View.window->SetRootViewController(s_View.rootController);
        s_View.window->BringSubviewToFront(s_View.rootView.get());
    }
    UpdateAppOrientation(CurrentInterfaceOrientation(s_View.rootController.get()));
    SetEngineStarted();
    SetSuppressPresent(true);
    if (!GetShellEngineCalls().isEnginePaused())
        RunEngineFrame();
    SetSuppressPresent(false);
    Repaint();
    UIView::SetAnimationsEnabled(true);
}

void TransitionToViewController(const std::shared_ptr<UIViewController>& controller)
{
    if (s_View.window == nullptr)
        return;
    UIWindow& window = *s_View.window;
    window.SetBounds(CGRectMake(0.0, 0.0, 1.0, 1.0));
    if (s_View.rootController != nullptr)
        s_View.rootController->SetView(nullptr);
    window.SetRootViewController(nullptr);
    window.SetRootViewController(controller);
    s_View.rootController = controller;
    if (controller != nullptr)
        controller->SetView(s_View.rootView);
    const CGRect bounds = UIScreen::Main().Bounds();
    window.SetBounds(bounds);
    window.SetCenter(CGPoint { bounds.size.width / 2.0, bounds.size.height / 2.0 });
    if (s_View.rootView != nullptr)
    {
        s_View.rootView->SetBounds(window.Bounds());
        s_View.rootView->SetCenter(window.Center());
    }
    window.MakeKeyAndVisible();
    window.LayoutSubviews();
}

void UpdateAppOrientation(int32_t orientation)
{
    s_View.curOrientation = orientation;
    if (s_View.vorelView == nullptr)
        return;
    s_View.vorelView->WillRotateToOrientation(orientation, 0);
    s_View.vorelView->DidRotate();
}

void InterfaceWillChangeOrientationTo(int32_t orientation)
{
    const int32_t previous = s_View.curOrientation;
    s_View.curOrientation = orientation;
    if (s_View.vorelView != nullptr)
        s_View.vorelView->WillRotateToOrientation(orientation, previous);
}

void InterfaceDidChangeOrientationFrom(int32_t)
{
    if (s_View.vorelView != nullptr)
        s_View.vorelView->DidRotate();
}

void ExecuteForEveryViewController(const std::function<void(UIViewController&)>& block)
{
    for (const std::shared_ptr<UIViewController>& controller : s_View.viewControllerForOrientation)
    {
        if (controller != nullptr)
            block(*controller);
    }
    if (s_View.secondaryAutorotatingViewController != nullptr)
        block(*s_View.secondaryAutorotatingViewController);
}

void NotifyHideHomeButtonChange()
{
    if (HasSafeAreaInsets())
        ExecuteForEveryViewController([](UIViewController& controller) { controller.SetNeedsUpdateOfHomeIndicatorAutoHidden(); });
}

void NotifyDeferSystemGesturesChange()
{
    if (HasSafeAreaInsets())
        ExecuteForEveryViewController([](UIViewController& controller) { controller.SetNeedsUpdateOfScreenEdgesDeferringSystemGestures(); });
}

void ForceAutorotatingControllerToRefreshEnabledOrientationsIfNeeded()
{
    if (!GetShellEngineCalls().isAutorotationRequested())
        return;
    UIViewController* root = s_View.window != nullptr ? s_View.window->RootViewController().get() : nullptr;
    if ((EnabledOrientationMask() & (1u << RawInterfaceOrientation(root))) != 0)
        UIViewController::AttemptRotationToDeviceOrientation();
    else
        TransitionToViewController(CreateSecondaryAutorotatingViewController());
}

void CheckOrientationRequest()
{
    const ShellEngineCalls& engine = GetShellEngineCalls();
    if (!engine.hasOrientationRequest())
        return;
    if (engine.isAutorotationRequested())
    {
        if (IsAutorotatingRoot())
        {
            ForceAutorotatingControllerToRefreshEnabledOrientationsIfNeeded();
        }
        else
        {
            TransitionToViewController(CreateRootViewController());
            UIViewController::AttemptRotationToDeviceOrientation();
        }
    }
    else
    {
        OrientInterface(ClampOrientation(engine.requestedOrientation()));
    }
    engine.clearOrientationRequest();
}

void OrientInterface(int32_t orientation)
{
    if (orientation == s_View.curOrientation && !IsAutorotatingRoot())
        return;
    if (IsEngineStarted())
        GetShellEngineCalls().finishGpuWork();
    KeyboardDelegate::StartReorientation();
    CATransaction::Begin();
    const int32_t previous = s_View.curOrientation;
    InterfaceWillChangeOrientationTo(orientation);
    TransitionToViewController(CreateRootViewControllerForOrientation(orientation));
    InterfaceDidChangeOrientationFrom(previous);
    SetStatusBarOrientation(orientation);
    CATransaction::Commit();
    KeyboardDelegate::FinishReorientation();
}

void RefreshAutorotationOrientations()
{
    ForceAutorotatingControllerToRefreshEnabledOrientationsIfNeeded();
}

void VorelUpdateHomeIndicator()
{
    NotifyHideHomeButtonChange();
}

void VorelUpdateDeferredEdges()
{
    NotifyDeferSystemGesturesChange();
}

UIWindow* MainWindow()
{
    return s_View.window.get();
}

VorelView* MainVorelView()
{
    return s_View.vorelView.get();
}

std::shared_ptr<UIWindow> MainWindowReference()
{
    return s_View.window;
}

std::shared_ptr<VorelView> MainVorelViewReference()
{
    return s_View.vorelView;
}

UIViewController* RootViewController()
{
    return s_View.rootController.get();
}

int32_t AppOrientation()
{
    return s_View.curOrientation;
}

UIViewController* ViewControllerForOrientation(int32_t slot)
{
    return slot >= 0 && slot <= 4 ? s_View.viewControllerForOrientation[slot].get() : nullptr;
}

void ResetAppControllerViewHandling()
{
    s_View = ViewHandlingState();
}
