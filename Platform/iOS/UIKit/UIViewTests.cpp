/*
 * Checks windows, screens and views through their public calls, against a main screen of 375 x 667
 * points in portrait. A recording controller turns the calls it receives into strings, so a test
 * can compare the exact order of rotation, layout and appearance. The other tests cover the fixed
 * coordinate space, external screens and hit testing. Because UIKit's state is shared by the whole
 * process, the fixture resets it around each test.
 */
#include "Platform/iOS/UIKit/UIView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Platform/iOS/Foundation/NSNotificationCenter.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/UIKit/UIScreen.h"
#include "Platform/iOS/UIKit/UIViewController.h"

namespace
{
// Notes what UIKit asks of it; supports the orientations of its mask.
class RecordingController : public UIViewController
{
public:
    explicit RecordingController(uint32_t mask) : m_Mask(mask) {}

    uint32_t SupportedInterfaceOrientations() override { return m_Mask; }
    void ViewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator* coordinator) override
    {
        // For a turn by +90 degrees b is the sine, 1, and a the cosine, 0. Rounding removes the
        // tiny remainder that floating-point cosine leaves.
        const CGAffineTransform t = coordinator->TargetTransform();
        calls.push_back("transition " + std::to_string(static_cast<int>(size.width)) + "x" + std::to_string(static_cast<int>(size.height)) +
            " b=" + std::to_string(static_cast<int>(std::lround(t.b))) + " a=" + std::to_string(static_cast<int>(std::lround(t.a))));
        // Captures this without owning it; RotateTo holds the controller until the blocks have
        // run.
        coordinator->AnimateAlongsideTransition([this] { calls.push_back("completed"); });
    }
    void ViewWillLayoutSubviews() override { calls.push_back("will layout"); }
    void ViewDidLayoutSubviews() override { calls.push_back("did layout"); }
    void ViewWillAppear(bool) override { calls.push_back("will appear"); }
    void ViewDidAppear(bool) override { calls.push_back("did appear"); }
    void ViewWillDisappear(bool) override { calls.push_back("will disappear"); }
    void ViewDidDisappear(bool) override { calls.push_back("did disappear"); }

    std::vector<std::string> calls;

private:
    // Bit (1 << orientation) for each supported orientation: 1u << 3 allows orientation 3 alone.
    uint32_t m_Mask;
};

class UIViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetHostConfiguration();
        ResetUIKit();
    }
    // Windows local to a test body are already destroyed here, so none is carried into the next
    // test.
    void TearDown() override { ResetUIKit(); }
};

TEST_F(UIViewTest, InstallingARootControllerTurnsTheScreenToAnOrientationItSupports)
{
    UIWindow window(UIScreen::Main().Bounds());
    // Shown before it has a root controller, so each SetRootViewController below installs at once.
    window.MakeKeyAndVisible();
    auto portrait = std::make_shared<RecordingController>(1u << 1);
    // The view has to be set before the controller is installed; without one, the appearance calls
    // would be put off.
    portrait->SetView(std::make_shared<UIView>(window.Bounds()));
    window.SetRootViewController(portrait);
    // The screen is already in orientation 1, so RotateTo returns early and no transition or
    // layout is recorded.
    EXPECT_EQ(portrait->calls, (std::vector<std::string> { "will appear", "did appear" }));

    // Landscape right only: the controller hears of the turn by +90 degrees before the bounds change.
    auto landscape = std::make_shared<RecordingController>(1u << 3);
    landscape->SetView(std::make_shared<UIView>(window.Bounds()));
    window.SetRootViewController(landscape);
    EXPECT_EQ(portrait->calls.back(), "did disappear");
    // Layout and completion come before the appearance calls because the turn happens first,
    // inside the installation.
    EXPECT_EQ(landscape->calls, (std::vector<std::string> { "transition 667x375 b=1 a=0", "will layout", "did layout", "completed", "will appear", "did appear" }));
    EXPECT_EQ(UIScreen::Main().InterfaceOrientation(), 3);
    EXPECT_EQ(window.Bounds().size, (CGSize { 667.0, 375.0 }));
    EXPECT_EQ(landscape->View()->Bounds().size, (CGSize { 667.0, 375.0 }));

    // The device turns to portrait: this controller stays; a controller allowing it follows.
    SetDeviceOrientation(1);
    // The mask lacks orientation 1, so the choice falls to the current orientation, 3, and nothing
    // turns.
    UIViewController::AttemptRotationToDeviceOrientation();
    EXPECT_EQ(UIScreen::Main().InterfaceOrientation(), 3);
    auto any = std::make_shared<RecordingController>(UIInterfaceOrientationMaskAllButUpsideDown);
    any->SetView(std::make_shared<UIView>(window.Bounds()));
    // This mask includes the device's orientation, 1, so installing the controller turns the
    // screen back.
    window.SetRootViewController(any);
    EXPECT_EQ(UIScreen::Main().InterfaceOrientation(), 1);
}

TEST_F(UIViewTest, FixedCoordinateSpaceFollowsTheInterfaceOrientation)
{
    struct Case
    {
        int32_t orientation;
        CGPoint fixed;
    };
    // Where the interface's top-left corner lies on the portrait screen: upside down it is the
    // opposite corner (375, 667), in orientation 3 the top right (375, 0), in orientation 4 the
    // bottom left (0, 667).
    const Case cases[] = { { 1, { 0.0, 0.0 } }, { 2, { 375.0, 667.0 } }, { 3, { 375.0, 0.0 } }, { 4, { 0.0, 667.0 } } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.orientation);
        // Set on the screen directly; no window or controller takes part.
        UIScreen::Main().SetInterfaceOrientation(c.orientation);
        const CGPoint fixed = UIScreen::Main().ConvertPointToFixedCoordinateSpace(CGPoint { 0.0, 0.0 });
        EXPECT_DOUBLE_EQ(fixed.x, c.fixed.x);
        EXPECT_DOUBLE_EQ(fixed.y, c.fixed.y);
    }
}

TEST_F(UIViewTest, ExternalScreensAreListedAfterTheMainOneAndAnnounced)
{
    std::vector<std::string> heard;
    NSNotificationCenter& centre = NSNotificationCenter::DefaultCenter();
    const uint64_t connect = centre.AddObserver("UIScreenDidConnectNotification", [&](const NSNotification& n) { heard.push_back("connect " + std::to_string(static_cast<const UIScreen*>(n.object)->PixelWidth())); });
    // Reads the screen through the notification's object, so the screen must still exist while the
    // disconnection is announced.
    const uint64_t disconnect = centre.AddObserver("UIScreenDidDisconnectNotification", [&](const NSNotification& n) { heard.push_back("disconnect " + std::to_string(static_cast<const UIScreen*>(n.object)->PixelWidth())); });
    UIScreen* external = UIScreen::ConnectExternalScreen(1920, 1080, 1.0);
    ASSERT_EQ(UIScreen::Screens().size(), 2u);
    EXPECT_EQ(UIScreen::Screens()[0], &UIScreen::Main());
    EXPECT_EQ(UIScreen::Screens()[1], external);
    // At scale 1.0 points equal pixels.
    EXPECT_EQ(external->Bounds().size, (CGSize { 1920.0, 1080.0 }));
    UIScreen::DisconnectExternalScreen(external);
    EXPECT_EQ(UIScreen::Screens().size(), 1u);
    EXPECT_EQ(heard, (std::vector<std::string> { "connect 1920", "disconnect 1920" }));
    // The observers hold references to the local list, so they are removed before it goes out of
    // scope.
    centre.RemoveObserver(connect);
    centre.RemoveObserver(disconnect);
}
}

TEST_F(UIViewTest, HitTestingFindsTheFrontMostDeepestViewAndItsWindowPosition)
{
    // In root coordinates back covers 10 to 110, front 50 to 150 and inner 55 to 75 on both axes,
    // so back and front overlap from 50 to 110.
    auto root = std::make_shared<UIView>(CGRectMake(0, 0, 300, 300));
    auto back = std::make_shared<UIView>(CGRectMake(10, 10, 100, 100));
    auto front = std::make_shared<UIView>(CGRectMake(50, 50, 100, 100));
    auto inner = std::make_shared<UIView>(CGRectMake(5, 5, 20, 20));
    root->AddSubview(back);
    root->AddSubview(front);
    front->AddSubview(inner);

    EXPECT_EQ(root->HitTest(CGPoint { 20, 20 }), back.get());
    EXPECT_EQ(root->HitTest(CGPoint { 60, 60 }), inner.get());  // front and inside its child
    // Inside both back and front; front was added later and wins. Its local point (50, 50) lies
    // outside inner, which ends at 25.
    EXPECT_EQ(root->HitTest(CGPoint { 100, 100 }), front.get());
    EXPECT_EQ(root->HitTest(CGPoint { 250, 250 }), root.get());
    EXPECT_EQ(root->HitTest(CGPoint { 301, 5 }), nullptr);
    // Adds the frame origins of inner and front: 1 + 5 + 50 = 56 and 2 + 5 + 50 = 57. Root has no
    // superview and adds nothing.
    const CGPoint origin = inner->ConvertPointToWindow(CGPoint { 1, 2 });
    EXPECT_EQ(origin.x, 56);
    EXPECT_EQ(origin.y, 57);
}
