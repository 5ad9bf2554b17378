#include "Classes/UI/VorelView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/AppController.h"
#include "Classes/UI/VorelViewControllerBase.h"
#include "Platform/iOS/Foundation/AssertionHandler.h"
#include "Platform/iOS/Foundation/NSNotificationCenter.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/UIKit/UIScreen.h"

namespace
{
// What the view reported to the engine last.
struct Reported
{
    int32_t width = 0;
    int32_t height = 0;
    // In the order x, y, width, height, in pixels, with y measured up from the bottom edge.
    float safeArea[4] = {};
};

Reported s_Reported;

class VorelViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetAppController();
        ResetHostConfiguration();
        ResetUIKit();
        ClearAssertionReports();
        // The record outlives a test, so an old value could satisfy the next test's expectation if
        // it were left in place.
        s_Reported = Reported();
        // Starts from the defaults, so the calls that are not replaced below keep their default
        // behaviour.
        ShellEngineCalls calls = DefaultShellEngineCalls();
        // Hands the orientation back unchanged, so this engine never overrides what the view asked
        // for.
        calls.setScreenOrientationState = [](int32_t width, int32_t height, int32_t orientation) {
            s_Reported.width = width;
            s_Reported.height = height;
            return orientation;
        };
        calls.setSafeArea = [](float x, float y, float width, float height) {
            s_Reported.safeArea[0] = x;
            s_Reported.safeArea[1] = y;
            s_Reported.safeArea[2] = width;
            s_Reported.safeArea[3] = height;
        };
        calls.isAutorotationRequested = [] { return false; };
        SetShellEngineCalls(calls);
    }

    void TearDown() override
    {
        ResetAppController();
        ResetHostConfiguration();
        ResetUIKit();
        ClearAssertionReports();
    }
};

TEST_F(VorelViewTest, ReportsItsPixelSizeAndItsSafeAreaFromTheBottomLeft)
{
    VorelView view(CGRectMake(0.0, 0.0, 375.0, 667.0), 2.0);
    // Construction alone must have reported this, since SetUp zeroed the record: 375 x 2 = 750 and
    // 667 x 2 = 1334.
    EXPECT_EQ(s_Reported.width, 750);
    EXPECT_EQ(s_Reported.height, 1334);
    view.SetSafeAreaInsets(UIEdgeInsets { 44.0, 0.0, 34.0, 0.0 });
    // The insets are top 44, left 0, bottom 34, right 0. At scale 2 the bottom inset gives y = 68,
    // and the height is 1334 - 88 - 68 = 1178.
    EXPECT_EQ(std::vector<float>(s_Reported.safeArea, s_Reported.safeArea + 4), (std::vector<float> { 0.0f, 68.0f, 750.0f, 1178.0f }));

    // Before system 11 there are no insets.
    GetHostConfiguration().systemVersion = "10.3";
    // The insets of 44 and 34 are still set; the changed version string alone makes the area the
    // full 750 x 1334.
    view.SafeAreaInsetsDidChange();
    EXPECT_EQ(std::vector<float>(s_Reported.safeArea, s_Reported.safeArea + 4), (std::vector<float> { 0.0f, 0.0f, 750.0f, 1334.0f }));
}

TEST_F(VorelViewTest, OnlyALayoutWithNewBoundsMarksTheSurfaceForRecreation)
{
    VorelView view(CGRectMake(0.0, 0.0, 375.0, 667.0), 2.0);
    // The bounds are still those given at construction, so this first layout must not count as a
    // change.
    view.LayoutSubviews();
    EXPECT_FALSE(view.ShouldRecreateView());
    view.SetBounds(CGRectMake(0.0, 0.0, 667.0, 375.0));
    view.LayoutSubviews();
    EXPECT_TRUE(view.ShouldRecreateView());
    EXPECT_EQ(s_Reported.width, 1334);
    // Before the graphics device exists a re-creation only clears the mark.
    view.RecreateRenderingSurface();
    EXPECT_FALSE(view.ShouldRecreateView());
    // A second layout with the same landscape bounds must not set the mark again.
    view.LayoutSubviews();
    EXPECT_FALSE(view.ShouldRecreateView());
}

TEST_F(VorelViewTest, RotationsTurnTheContentOrientation)
{
    VorelView view(CGRectMake(0.0, 0.0, 375.0, 667.0), 2.0);
    view.WillRotateToOrientation(1, 0);
    EXPECT_EQ(view.ContentOrientation(), 1);
    view.WillRotateToOrientation(3, 1);
    EXPECT_EQ(view.ContentOrientation(), 3);
    EXPECT_TRUE(view.IsRotating());
    // This rotation starts before the previous one was ended by DidRotate, and the content still
    // moves from 3 to 4.
    view.WillRotateToOrientation(4, 3);
    EXPECT_EQ(view.ContentOrientation(), 4);
    view.DidRotate();
    EXPECT_FALSE(view.IsRotating());
    // Codes above 4 count as portrait.
    view.WillRotateToOrientation(7, 0);
    EXPECT_EQ(view.ContentOrientation(), 1);
}

TEST_F(VorelViewTest, AListenerHearsOnlyTheNotificationsItImplements)
{
    std::vector<std::string> heard;
    VorelViewControllerListener listener;
    listener.viewDidAppear = [&](const NSNotification& notification) { heard.push_back(notification.name); };
    // The registry is given the address of a local object, so the listener has to be removed
    // before the test returns.
    AddViewControllerListener(&listener);

    UIWindow window(UIScreen::Main().Bounds());
    window.MakeKeyAndVisible();
    auto controller = std::make_shared<VorelPortraitOnlyViewController>();
    controller->SetView(std::make_shared<UIView>(window.Bounds()));
    window.SetRootViewController(controller);
    window.LayoutSubviews();
    // Taking the controller away is a change the listener has no handler for, so the list must
    // still hold one name.
    window.SetRootViewController(nullptr);
    EXPECT_EQ(heard, (std::vector<std::string> { "kVorelViewDidAppear" }));

    RemoveViewControllerListener(&listener);
    window.SetRootViewController(controller);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(VorelViewTest, ControllersAnswerFromTheInfoPlistAndTheEngine)
{
    VorelPortraitOnlyViewController portrait;
    EXPECT_TRUE(portrait.PrefersStatusBarHidden());
    EXPECT_EQ(portrait.PreferredStatusBarStyle(), 0);
    // The mask has bit n set for orientation n: portrait is 1, so 1 << 1 = 2, and the landscape
    // code 4 below gives 1 << 4 = 16.
    EXPECT_EQ(portrait.SupportedInterfaceOrientations(), 2u);
    EXPECT_EQ(VorelLandscapeLeftOnlyViewController().SupportedInterfaceOrientations(), 16u);

    // The plist answers are kept after the first read above, so they must be dropped before new
    // values can be seen.
    ResetViewControllerSettings();
    GetHostConfiguration().infoPlist["UIStatusBarHidden"] = "false";
    GetHostConfiguration().infoPlist["UIStatusBarStyle"] = "UIStatusBarStyleLightContent";
    EXPECT_FALSE(portrait.PrefersStatusBarHidden());
    EXPECT_EQ(portrait.PreferredStatusBarStyle(), 1);
    // Read once: later changes are not seen.
    GetHostConfiguration().infoPlist["UIStatusBarStyle"] = "UIStatusBarStyleDefault";
    EXPECT_EQ(portrait.PreferredStatusBarStyle(), 1);

    // The default controller outside auto-rotation is reported, and answers the mask anyway.
    ShellEngineCalls calls = GetShellEngineCalls();
    calls.isOrientationEnabled = [](int32_t orientation) { return orientation == 1 || orientation == 3; };
    SetShellEngineCalls(calls);
    VorelDefaultViewController automatic;
    // Orientations 1 and 3 are enabled, so the mask is 2 + 8 = 10. The fixture's
    // isAutorotationRequested still answers false, which is what causes the report.
    EXPECT_EQ(automatic.SupportedInterfaceOrientations(), 10u);
    ASSERT_EQ(GetAssertionReports().size(), 1u);
    EXPECT_EQ(GetAssertionReports()[0].message, "VorelDefaultViewController should be used only if vorel is set to autorotate");
}
}
