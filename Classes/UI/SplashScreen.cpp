#include "Classes/UI/SplashScreen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Classes/AppController.h"
#include "Classes/ProcessEntry.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/VorelView.h"
#include "Classes/Vorel/DisplayManager.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/UIKit/UIScreen.h"

namespace
{
struct SplashGlobals
{
    SplashScreenState state;
    std::shared_ptr<SplashScreen> screen;
    std::shared_ptr<UIViewController> controller;
    std::shared_ptr<ActivityIndicator> indicator;
};

SplashGlobals s_Splash;

bool HasLaunchStoryboard()
{
    return !NSBundlePathForResource("LaunchScreen", "storyboardc").empty();
}

// Whether the Info.plist's orientation list (names separated by spaces or commas) holds name.
bool ListsOrientation(const char* list, const char* name)
{
    if (list == nullptr)
        return false;
    const size_t length = std::strlen(name);
    for (const char* found = std::strstr(list, name); found != nullptr; found = std::strstr(found + 1, name))
    {
        const bool startsWord = found == list || found[-1] == ' ' || found[-1] == ',';
        const char end = found[length];
        if (startsWord && (end == '\0' || end == ' ' || end == ','))
            return true;
    }
    return false;
}

std::string Format(const char* format, const char* a, const char* b = "", const char* c = "")
{
    char text[128];
    std::snprintf(text, sizeof(text), format, a, b, c);
    return text;
}
}

int32_t DeviceKind()
{
    return GetHostConfiguration().deviceModel.rfind("iPad", 0) == 0 ? 1 : 0;
}

const SplashScreenState& GetSplashScreenState()
{
    return s_Splash.state;
}

const char* SplashOrientationSuffix(int32_t orientation)
{
    const SplashScreenState& state = s_Splash.state;
    const bool portrait = state.supportsPortrait || state.supportsPortraitUpsideDown;
    const bool landscape = state.supportsLandscapeRight || state.supportsLandscapeLeft;
    if ((orientation == 1 || orientation == 2) && portrait)
        return "-Portrait";
    if ((orientation == 3 || orientation == 4) && landscape)
        return "-Landscape";
    return portrait ? "-Portrait" : "-Landscape";
}

std::vector<std::string> LaunchImageNames(int32_t deviceKind, double width, double height, float scale, int32_t orientation)
{
    std::vector<std::string> names;
    if (deviceKind == 1)
    {
        names.push_back(Format("LaunchImage%s%s%s~ipad", "-700", SplashOrientationSuffix(orientation), scale > 1.0f ? "@2x" : ""));
        names.push_back("LaunchImage");
        return names;
    }
    const auto is = [width, height](double size) { return width == size || height == size; };
    if (is(568))
    {
        names.push_back(Format("LaunchImage%s-568h@2x", "-700"));
        names.push_back("LaunchImage~568h");
    }
    else if (is(667))
    {
        if (scale < 2.0f)
            names.push_back("LaunchImage-800-667h");
        names.push_back("LaunchImage-800-667h@2x");
        names.push_back("LaunchImage~667h");
    }
    else if (is(736))
    {
        const char* suffix = SplashOrientationSuffix(orientation);
        if (scale < 3.0f)
            names.push_back(Format("LaunchImage-800%s-736h", suffix));
        names.push_back(Format("LaunchImage-800%s-736h@3x", suffix));
        names.push_back("LaunchImage~736h");
    }
    else if (is(812))
    {
        const char* suffix = SplashOrientationSuffix(orientation);
        if (scale < 3.0f)
            names.push_back(Format("LaunchImage-1100%s-2436h", suffix));
        names.push_back(Format("LaunchImage-1100%s-2436h@3x", suffix));
    }
    if (scale > 1.0f)
        names.push_back("LaunchImage@2x");
    names.push_back("LaunchImage");
    return names;
}

SplashScreen* SplashScreen::Instance()
{
    return s_Splash.screen.get();
}

void SplashScreen::UpdateOrientation(int32_t orientation)
{
    UIScreen& screen = UIScreen::Main();
    const double scale = GetScreenContentScale(screen);
    const CGRect bounds = Bounds();
    GetShellEngineCalls().setScreenOrientationState(static_cast<int32_t>(bounds.size.width * scale), static_cast<int32_t>(bounds.size.height * scale),
        orientation);
    ReportSafeArea(*this);
    if (HasLaunchStoryboard())
        return;

    const int32_t kind = DeviceKind();
    const char* nib = kind == 1 ? "LaunchScreen-iPad" : kind == 0 ? "LaunchScreen-iPhone" : nullptr;
    if (nib != nullptr && s_Splash.state.useLaunchNib && !NSBundlePathForResource(nib, "nib").empty())
    {
        if (m_XibView == nullptr)
        {
            const std::vector<std::shared_ptr<UIView>> objects = LoadNibNamed(nib);
            if (!objects.empty())
            {
                m_XibView = objects.front();
                AddSubview(m_XibView);
            }
        }
        return;
    }

    const CGRect screenBounds = screen.Bounds();
    const std::vector<std::string> names =
        LaunchImageNames(kind, screenBounds.size.width, screenBounds.size.height, static_cast<float>(screen.Scale()), orientation);
    std::shared_ptr<UIImage> image;
    for (const std::string& name : names)
        if (image == nullptr)
            image = UIImageNamed(name);
    for (const std::string& name : names)
    {
        if (image != nullptr)
            break;
        image = UIImageNamed(name);
        if (image == nullptr)
            image = UIImageWithContentsOfFile(NSBundlePathForResource(name, "png"));
    }
    if (image == nullptr)
        return;
    if (m_ImageView == nullptr)
    {
        m_ImageView = std::make_shared<UIImageView>(image);
        AddSubview(m_ImageView);
    }
    else
    {
        m_ImageView->image = image;
    }
}

void SplashScreen::LayoutSubviews()
{
    UIView* shown = m_XibView != nullptr ? m_XibView.get() : m_ImageView.get();
    if (shown != nullptr)
        shown->SetFrame(Bounds());
    UIView::LayoutSubviews();
}

void SplashScreen::FreeSubviews()
{
    m_ImageView.reset();
    m_XibView.reset();
}

SplashScreenController* SplashScreenController::Instance()
{
    return dynamic_cast<SplashScreenController*>(s_Splash.controller.get());
}

uint32_t SplashScreenController::SupportedInterfaceOrientations()
{
    const SplashScreenState& state = s_Splash.state;
    return (state.supportsPortrait ? 2u : 0u) | (state.supportsPortraitUpsideDown ? 4u : 0u) | (state.supportsLandscapeRight ? 8u : 0u)
        | (state.supportsLandscapeLeft ? 16u : 0u);
}

void SplashScreenController::Create(UIWindow& window)
{
    CreateLaunchScreen(*this, window);
}

void CreateLaunchScreen(UIViewController& controller, UIWindow& window)
{
    SplashScreenState& state = s_Splash.state;
    const char* orientations = GetInfoPlistValue("UISupportedInterfaceOrientations");
    state.supportsPortrait = ListsOrientation(orientations, "UIInterfaceOrientationPortrait");
    state.supportsPortraitUpsideDown = ListsOrientation(orientations, "UIInterfaceOrientationPortraitUpsideDown");
    state.supportsLandscapeRight = ListsOrientation(orientations, "UIInterfaceOrientationLandscapeRight");
    state.supportsLandscapeLeft = ListsOrientation(orientations, "UIInterfaceOrientationLandscapeLeft");

    const int32_t kind = DeviceKind();
    UIScreen& screen = UIScreen::Main();
    const CGRect bounds = screen.Bounds();
    state.splashRotates = bounds.size.width == 736 || bounds.size.height == 736 || kind != 0 || IsSystemVersionAtLeast(kSystemVersion11_0);
    const char* storyboardName = GetInfoPlistValue("UILaunchStoryboardName");
    state.useLaunchNib = storyboardName != nullptr && std::strcmp(storyboardName, kind == 0 ? "LaunchScreen-iPhone" : "LaunchScreen-iPad") == 0;
    state.fixedSplashOrientation = state.useLaunchNib && !state.supportsPortrait && !state.supportsPortraitUpsideDown ? 3 : 1;

    auto splash = std::make_shared<SplashScreen>(bounds);
    splash->SetContentScaleFactor(screen.Scale());
    s_Splash.screen = splash;
    if (state.splashRotates)
    {
        splash->autoresizingMask = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;
    }
    else
    {
        if (state.supportsPortrait || state.supportsPortraitUpsideDown)
            state.supportsLandscapeRight = state.supportsLandscapeLeft = false;
        if (state.supportsLandscapeLeft && state.useLaunchNib)
        {
            if (state.supportsLandscapeRight)
                state.supportsLandscapeLeft = false;
            else
                state.fixedSplashOrientation = 4;
        }
    }

    window.SetRootViewController(controller.shared_from_this());
    if (HasLaunchStoryboard())
        return;
    controller.SetView(splash);
    window.AddSubview(splash);
    window.BringSubviewToFront(splash.get());
    const int32_t orientation = CurrentInterfaceOrientation(&controller);
    splash->UpdateOrientation(orientation);
    RotateViewToOrientation(&controller, splash.get(), state.splashRotates ? orientation : state.fixedSplashOrientation);
}

void SplashScreenController::ViewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator* coordinator)
{
    const CGAffineTransform turn = coordinator != nullptr ? coordinator->TargetTransform() : CGAffineTransform {};
    const int32_t target = OrientationAfterTransform(CurrentInterfaceOrientation(this), turn);
    if (s_Splash.state.splashRotates && s_Splash.screen != nullptr)
        s_Splash.screen->UpdateOrientation(target);
    if (coordinator != nullptr)
    {
        // The controller stays alive until the block has run.
        const std::shared_ptr<UIViewController> self = shared_from_this();
        coordinator->AnimateAlongsideTransition([self] {
            const SplashScreenState& state = s_Splash.state;
            if (!state.splashRotates && s_Splash.screen != nullptr)
                RotateViewToOrientation(self.get(), s_Splash.screen.get(), state.fixedSplashOrientation);
        });
    }
    VorelViewControllerBase::ViewWillTransitionToSize(size, coordinator);
}

void ShowSplashScreen(UIWindow& window)
{
    std::shared_ptr<UIViewController> controller = InstantiateStoryboardViewController("LaunchScreen", "vorelSplashStoryboard");
    if (controller == nullptr)
        controller = std::make_shared<SplashScreenController>();
    s_Splash.controller = controller;
    CreateLaunchScreen(*controller, window);
    window.MakeKeyAndVisible();
}

void HideSplashScreen()
{
    if (s_Splash.screen == nullptr)
        return;
    s_Splash.screen->RemoveFromSuperview();
    s_Splash.screen->FreeSubviews();
    s_Splash.screen.reset();
    s_Splash.controller.reset();
}

void ActivityIndicator::Show(const std::shared_ptr<UIView>& parent)
{
    m_Parent = parent;
    if (parent != nullptr)
        parent->AddSubview(std::static_pointer_cast<UIView>(shared_from_this()));
    animating = true;
    SetNeedsLayout();
    LayoutIfNeeded();
}

void ActivityIndicator::LayoutSubviews()
{
    if (m_Parent != nullptr)
    {
        const CGRect bounds = m_Parent->Bounds();
        SetCenter(CGPoint { bounds.size.width / 2.0, bounds.size.height / 2.0 });
    }
    UIView::LayoutSubviews();
}

void ShowActivityIndicator(const std::shared_ptr<UIView>& parent, int32_t style)
{
    if (style < 0 || s_Splash.indicator != nullptr)
        return;
    s_Splash.indicator = std::make_shared<ActivityIndicator>(style);
    s_Splash.indicator->SetContentScaleFactor(UIScreen::Main().Scale());
    s_Splash.indicator->Show(parent);
}

void HideActivityIndicator()
{
    if (s_Splash.indicator == nullptr)
        return;
    s_Splash.indicator->animating = false;
    s_Splash.indicator->RemoveFromSuperview();
    s_Splash.indicator.reset();
}

ActivityIndicator* GetActivityIndicator()
{
    return s_Splash.indicator.get();
}

int32_t LoadingActivityIndicatorStyle()
{
    const char* value = GetInfoPlistValue("Vorel_LoadingActivityIndicatorStyle");
    if (value == nullptr || *value == '\0')
        return -1;
    char* end = nullptr;
    const long style = std::strtol(value, &end, 10);
    return *end == '\0' ? static_cast<int32_t>(style) : -1;
}

void ResetSplashScreen()
{
    HideActivityIndicator();
    HideSplashScreen();
    s_Splash = SplashGlobals();
}
