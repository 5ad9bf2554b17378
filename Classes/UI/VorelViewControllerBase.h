#pragma once

#include <cstdint>
#include <functional>

#include "Platform/iOS/UIKit/UIViewController.h"

struct NSNotification;

// The base of every view controller that hosts the main view: it answers UIKit's questions from
// the Info.plist and the engine's settings, drives the application controller's rotation steps
// during a size transition and announces its life-cycle calls as notifications. Main thread only.
class VorelViewControllerBase : public UIViewController
{
public:
    bool ShouldAutorotate() override { return true; }
    // "UIStatusBarHidden", true when missing; read once.
    bool PrefersStatusBarHidden() override;
    // 1 when "UIStatusBarStyle" is "UIStatusBarStyleLightContent", else 0; read once.
    int32_t PreferredStatusBarStyle() override;
    // Top 1, left 2, bottom 4, right 8 after the engine's deferred-gesture settings.
    uint32_t PreferredScreenEdgesDeferringSystemGestures() override;
    bool PrefersHomeIndicatorAutoHidden() override;

    void ViewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator* coordinator) override;
    void ViewWillLayoutSubviews() override;
    void ViewDidLayoutSubviews() override;
    void ViewWillAppear(bool animated) override;
    void ViewDidAppear(bool animated) override;
    void ViewWillDisappear(bool animated) override;
    void ViewDidDisappear(bool animated) override;
};

// Auto-rotates within the orientations the engine allows.
class VorelDefaultViewController : public VorelViewControllerBase
{
public:
    uint32_t SupportedInterfaceOrientations() override;
};

// Fixed to one orientation (1-4): appearing makes it the application's orientation.
class VorelFixedOrientationViewController : public VorelViewControllerBase
{
public:
    explicit VorelFixedOrientationViewController(int32_t orientation) : m_Orientation(orientation) {}

    uint32_t SupportedInterfaceOrientations() override { return 1u << m_Orientation; }
    void ViewWillAppear(bool animated) override;
    int32_t Orientation() const { return m_Orientation; }

private:
    int32_t m_Orientation;
};

class VorelPortraitOnlyViewController : public VorelFixedOrientationViewController
{
public:
    VorelPortraitOnlyViewController() : VorelFixedOrientationViewController(1) {}
};

class VorelPortraitUpsideDownOnlyViewController : public VorelFixedOrientationViewController
{
public:
    VorelPortraitUpsideDownOnlyViewController() : VorelFixedOrientationViewController(2) {}
};

class VorelLandscapeRightOnlyViewController : public VorelFixedOrientationViewController
{
public:
    VorelLandscapeRightOnlyViewController() : VorelFixedOrientationViewController(3) {}
};

class VorelLandscapeLeftOnlyViewController : public VorelFixedOrientationViewController
{
public:
    VorelLandscapeLeftOnlyViewController() : VorelFixedOrientationViewController(4) {}
};

// What a plug-in listens to; members left empty are not observed.
struct VorelViewControllerListener
{
    typedef std::function<void(const NSNotification& notification)> Handler;
    Handler viewWillLayoutSubviews;
    Handler viewDidLayoutSubviews;
    Handler viewWillDisappear;
    Handler viewDidDisappear;
    Handler viewWillAppear;
    Handler viewDidAppear;
    Handler interfaceWillChangeOrientation;
    Handler interfaceDidChangeOrientation;
};

// Posts name with the application controller's root view controller as object.
void PostViewControllerNotification(const char* name);
void AddViewControllerListener(const VorelViewControllerListener* listener);
void RemoveViewControllerListener(const VorelViewControllerListener* listener);
// Bit (1 << o) for each orientation 1-4 the engine allows.
uint32_t EnabledOrientationMask();
// The Info.plist values are read again on next use, for tests.
void ResetViewControllerSettings();
