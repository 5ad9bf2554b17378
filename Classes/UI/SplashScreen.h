#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Classes/UI/VorelViewControllerBase.h"
#include "Platform/iOS/UIKit/UIKitResources.h"

class UIWindow;

// The launch screen shown from launch until the engine has started: it continues the system's
// launch image, launch nib or launch storyboard, and keeps the engine's screen size and safe
// area up to date meanwhile. Main thread only.
class SplashScreen : public UIImageView
{
public:
    static SplashScreen* Instance();
    explicit SplashScreen(const CGRect& frame) : UIImageView(frame) {}

    // Tells the engine the size and orientation, then shows the nib or the best launch image.
    void UpdateOrientation(int32_t orientation);
    void LayoutSubviews() override;
    void FreeSubviews();

    UIImageView* ImageView() const { return m_ImageView.get(); }
    UIView* XibView() const { return m_XibView.get(); }

private:
    std::shared_ptr<UIImageView> m_ImageView;
    std::shared_ptr<UIView> m_XibView;
};

class SplashScreenController : public VorelViewControllerBase
{
public:
    static SplashScreenController* Instance();

    void Create(UIWindow& window);
    bool ShouldAutorotate() override { return true; }
    uint32_t SupportedInterfaceOrientations() override;
    void ViewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator* coordinator) override;
};

// A spinning indicator centred in its parent.
class ActivityIndicator : public UIView
{
public:
    explicit ActivityIndicator(int32_t style) : UIView(CGRectMake(0, 0, 20, 20)), style(style) {}
    void Show(const std::shared_ptr<UIView>& parent);
    void LayoutSubviews() override;

    int32_t style;
    bool animating = false;

private:
    std::shared_ptr<UIView> m_Parent;
};

// The launch-screen state that Create sets up.
struct SplashScreenState
{
    bool supportsPortrait = false;
    bool supportsPortraitUpsideDown = false;
    bool supportsLandscapeRight = false;
    bool supportsLandscapeLeft = false;
    bool splashRotates = false;
    bool useLaunchNib = false;
    int32_t fixedSplashOrientation = 1;
};
const SplashScreenState& GetSplashScreenState();

// The launch screen's set-up for controller: orientation values from the Info.plist, the
// launch screen, controller as the window's root, and without a storyboard the launch screen as
// its view, turned to its orientation.
void CreateLaunchScreen(UIViewController& controller, UIWindow& window);
// The storyboard's "vorelSplashStoryboard" controller when the bundle has "LaunchScreen", else
// a launch-screen controller, set up and made key and visible.
void ShowSplashScreen(UIWindow& window);
void HideSplashScreen();
// A negative style shows nothing; one indicator at most.
void ShowActivityIndicator(const std::shared_ptr<UIView>& parent, int32_t style);
void HideActivityIndicator();
ActivityIndicator* GetActivityIndicator();
// "Vorel_LoadingActivityIndicatorStyle" of the Info.plist; -1 when absent or not a number.
int32_t LoadingActivityIndicatorStyle();

// "-Portrait" or "-Landscape" for the launch image of orientation.
const char* SplashOrientationSuffix(int32_t orientation);
// The launch image names to try, best first, for the device kind (0 phone, 1 pad), the screen's
// size in points, its scale and the orientation.
std::vector<std::string> LaunchImageNames(int32_t deviceKind, double width, double height, float scale, int32_t orientation);
// 1 on an iPad model, else 0.
int32_t DeviceKind();
// Back to no launch screen and no orientation values, for tests.
void ResetSplashScreen();
