/*
 * Checks which launch image, nib or storyboard the launch screen picks for a given device,
 * Info.plist and bundle content, and what it reports to the engine. The fixture points the sandbox
 * root at a temporary folder that plays the bundle, and resets the process-wide state around each
 * test. A test first sets up the screen, the Info.plist values and the bundle files, then calls
 * Show, since the launch screen reads them while it is being created. Tests that loop over several
 * cases reset the launch screen and UIKit themselves at the start of each round.
 */
#include "Classes/UI/SplashScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Classes/AppController.h"
#include "Classes/ProcessEntry.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/System/Sandbox.h"
#include "Platform/iOS/UIKit/UIScreen.h"
#include "Runtime/Testing/TemporaryFolder.h"

namespace
{
typedef std::vector<std::string> Names;

class SplashScreenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The sandbox root is process-wide, so the old value is kept for TearDown to put back.
        m_PreviousRoot = GetSandboxRoot();
        SetSandboxRoot(m_Bundle.Path());
        ResetAppController();
        ResetHostConfiguration();
        ResetUIKit();
        // The replacements echo the orientation, swallow the safe area and report that no
        // autorotation is requested. A test that wants to see the reported values installs its own
        // calls on top.
        ShellEngineCalls calls = DefaultShellEngineCalls();
        calls.setScreenOrientationState = [](int32_t, int32_t, int32_t orientation) { return orientation; };
        calls.setSafeArea = [](float, float, float, float) {};
        calls.isAutorotationRequested = [] { return false; };
        SetShellEngineCalls(calls);
    }

    void TearDown() override
    {
        ResetSplashScreen();
        ResetAppController();
        ResetHostConfiguration();
        ResetUIKit();
        SetSandboxRoot(m_PreviousRoot);
    }

    // Sizes are in pixels, while UIScreen answers in points: 750 x 1334 at scale 2 becomes 375 x
    // 667. Call it before Show, which takes the window's frame from the screen's bounds.
    void Screen(int32_t pixelWidth, int32_t pixelHeight, double scale, const char* model = "iPhone10,4")
    {
        HostConfiguration& host = GetHostConfiguration();
        host.screenWidth = pixelWidth;
        host.screenHeight = pixelHeight;
        host.screenScale = scale;
        host.deviceModel = model;
    }

    // Parent folders are made on demand, so a name such as "AssetCatalog/LaunchImage.png" works.
    // The content is a single byte and no picture, so tests can compare only the path that was
    // found.
    void BundleFile(const std::string& name)
    {
        std::filesystem::create_directories(std::filesystem::path(m_Bundle.Child(name)).parent_path());
        std::ofstream(m_Bundle.Child(name)) << "x";
    }

    // Shows the launch screen in a new window and answers its root controller.
    UIViewController* Show()
    {
        // The window is kept in the fixture because the returned raw pointer owns nothing; it must
        // not be used after the next Show has replaced the window.
        m_Window = std::make_shared<UIWindow>(UIScreen::Main().Bounds());
        ShowSplashScreen(*m_Window);
        return m_Window->RootViewController().get();
    }

    TemporaryFolder m_Bundle;
    std::string m_PreviousRoot;
    std::shared_ptr<UIWindow> m_Window;
};
}

TEST_F(SplashScreenTest, LaunchImageNamesFollowTheDeviceSizeScaleAndOrientation)
{
    struct Case
    {
        const char* model;
        int32_t width, height;
        double scale;
        const char* orientations;
        int32_t orientation;
        Names expected;
    };
    // The height in a name is the longer side in points: 1334 / 2 gives 667h, 2208 / 3 gives 736h
    // and 1136 / 2 gives 568h. The landscape case keeps its portrait pixel size and still expects
    // 736h. The scale 3 phone falls back to "@2x" too, and the pad's names carry no height.
    const Case cases[] = {
        { "iPhone8,1", 750, 1334, 2.0, "UIInterfaceOrientationPortrait", 1,
            { "LaunchImage-800-667h@2x", "LaunchImage~667h", "LaunchImage@2x", "LaunchImage" } },
        { "iPhone8,2", 1242, 2208, 3.0, "UIInterfaceOrientationLandscapeLeft UIInterfaceOrientationLandscapeRight", 3,
            { "LaunchImage-800-Landscape-736h@3x", "LaunchImage~736h", "LaunchImage@2x", "LaunchImage" } },
        { "iPad6,3", 1536, 2048, 2.0, "UIInterfaceOrientationPortrait,UIInterfaceOrientationPortraitUpsideDown", 1,
            { "LaunchImage-700-Portrait@2x~ipad", "LaunchImage" } },
        { "iPhone8,4", 640, 1136, 2.0, "UIInterfaceOrientationPortrait", 1,
            { "LaunchImage-700-568h@2x", "LaunchImage~568h", "LaunchImage@2x", "LaunchImage" } },
    };
    for (const Case& c : cases)
    {
        // Without the resets, the launch screen and orientation values of the previous case would
        // carry over into this one.
        ResetSplashScreen();
        ResetUIKit();
        Screen(c.width, c.height, c.scale, c.model);
        GetHostConfiguration().infoPlist["UISupportedInterfaceOrientations"] = c.orientations;
        // Show has to run first, because creating the launch screen is what reads this case's
        // orientations from the Info.plist.
        Show();
        const CGRect bounds = UIScreen::Main().Bounds();
        EXPECT_EQ(LaunchImageNames(DeviceKind(), bounds.size.width, bounds.size.height, static_cast<float>(UIScreen::Main().Scale()), c.orientation),
            c.expected)
            << c.model;
    }
}

TEST_F(SplashScreenTest, TheSecondPassFindsBundlePngFiles)
{
    BundleFile("LaunchImage@2x.png");
    Show();
    ASSERT_NE(SplashScreen::Instance(), nullptr);
    ASSERT_NE(SplashScreen::Instance()->ImageView(), nullptr);
    EXPECT_EQ(SplashScreen::Instance()->ImageView()->image->path, m_Bundle.Child("LaunchImage@2x.png"));

    // The catalogue's image wins over the bundle file in the first pass.
    ResetSplashScreen();
    BundleFile("AssetCatalog/LaunchImage.png");
    Show();
    EXPECT_EQ(SplashScreen::Instance()->ImageView()->image->path, m_Bundle.Child("AssetCatalog/LaunchImage.png"));
}

TEST_F(SplashScreenTest, AStoryboardIsRootAndNoImageIsLookedAt)
{
    BundleFile("LaunchScreen.storyboardc");
    // This image is there only to be passed over. The launch screen object still exists beside the
    // storyboard, but has no image view and no parent.
    BundleFile("LaunchImage.png");
    UIViewController* root = Show();
    const auto* storyboard = dynamic_cast<UIStoryboardViewController*>(root);
    ASSERT_NE(storyboard, nullptr);
    EXPECT_EQ(storyboard->identifier, "vorelSplashStoryboard");
    ASSERT_NE(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(SplashScreen::Instance()->ImageView(), nullptr);
    EXPECT_EQ(SplashScreen::Instance()->Superview(), nullptr);
}

TEST_F(SplashScreenTest, ALandscapeOnlyLaunchNibDoesNotRotate)
{
    struct Case { const char* orientations; int32_t fixed; };
    // With both landscape values listed the fixed orientation is 3; it is 4 when only the left one
    // is listed.
    const Case cases[] = {
        { "UIInterfaceOrientationLandscapeRight UIInterfaceOrientationLandscapeLeft", 3 },
        { "UIInterfaceOrientationLandscapeLeft", 4 },
    };
    for (const Case& c : cases)
    {
        ResetSplashScreen();
        ResetUIKit();
        HostConfiguration& host = GetHostConfiguration();
        host.systemVersion = "10.3";
        // Runs after the system version is set, so that the shell starts up with 10.3.
        InitAppShell();
        host.infoPlist["UISupportedInterfaceOrientations"] = c.orientations;
        host.infoPlist["UILaunchStoryboardName"] = "LaunchScreen-iPhone";
        BundleFile("LaunchScreen-iPhone.nib");
        Show();
        const SplashScreenState& state = GetSplashScreenState();
        EXPECT_FALSE(state.splashRotates) << c.orientations;
        EXPECT_TRUE(state.useLaunchNib) << c.orientations;
        EXPECT_EQ(state.fixedSplashOrientation, c.fixed) << c.orientations;
        EXPECT_NE(SplashScreen::Instance()->XibView(), nullptr) << c.orientations;
    }
    // TearDown resets the configuration but does not call InitAppShell, so it is run again here
    // with the default configuration; otherwise state from version 10.3 could reach later tests.
    ResetHostConfiguration();
    InitAppShell();
}

TEST_F(SplashScreenTest, ActivityIndicatorFollowsTheInfoPlistStyle)
{
    Show();
    // Held as a shared pointer so that the view can still be inspected after HideSplashScreen.
    const std::shared_ptr<UIView> parent = m_Window->RootViewController()->View();
    EXPECT_EQ(LoadingActivityIndicatorStyle(), -1);
    ShowActivityIndicator(parent, LoadingActivityIndicatorStyle());
    EXPECT_EQ(GetActivityIndicator(), nullptr);

    // Zero is a real style and must show an indicator; only negative values, such as the -1 for
    // the missing key above, show none.
    GetHostConfiguration().infoPlist["Vorel_LoadingActivityIndicatorStyle"] = "0";
    ShowActivityIndicator(parent, LoadingActivityIndicatorStyle());
    ActivityIndicator* indicator = GetActivityIndicator();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->style, 0);
    EXPECT_TRUE(indicator->animating);
    EXPECT_EQ(indicator->Superview(), parent.get());
    EXPECT_EQ(indicator->Center().x, parent->Bounds().size.width / 2.0);
    EXPECT_EQ(indicator->Center().y, parent->Bounds().size.height / 2.0);

    HideActivityIndicator();
    HideSplashScreen();
    EXPECT_EQ(GetActivityIndicator(), nullptr);
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
    EXPECT_TRUE(parent->Subviews().empty());
}

namespace
{
struct SplashReport
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t orientation = 0;
    float safeArea[4] = {};
    int safeAreaReports = 0;
};
// Lives outside the test because the handlers that fill it are lambdas without captures.
SplashReport s_SplashReport;
}

TEST_F(SplashScreenTest, UpdatingTheOrientationTellsTheEngineThePixelSizeOrientationAndSafeArea)
{
    Screen(750, 1334, 2.0);
    // Starts from the calls installed by SetUp, so autorotation still reads as not requested.
    ShellEngineCalls calls = GetShellEngineCalls();
    calls.setScreenOrientationState = [](int32_t width, int32_t height, int32_t orientation) {
        s_SplashReport.width = width;
        s_SplashReport.height = height;
        s_SplashReport.orientation = orientation;
        return orientation;
    };
    calls.setSafeArea = [](float x, float y, float width, float height) {
        const float area[4] = { x, y, width, height };
        std::copy(area, area + 4, s_SplashReport.safeArea);
        ++s_SplashReport.safeAreaReports;
    };
    SetShellEngineCalls(calls);
    Show();
    // Drops whatever was reported during Show, so the single safe area report counted below
    // belongs to UpdateOrientation alone.
    s_SplashReport = SplashReport {};
    SplashScreen::Instance()->UpdateOrientation(3);
    // Width and height are not swapped for orientation 3. With no insets the safe area spans the
    // whole screen in pixels: 375 x 2 = 750 and 667 x 2 = 1334.
    EXPECT_EQ(s_SplashReport.width, 750);
    EXPECT_EQ(s_SplashReport.height, 1334);
    EXPECT_EQ(s_SplashReport.orientation, 3);
    EXPECT_EQ(s_SplashReport.safeAreaReports, 1);
    EXPECT_EQ(s_SplashReport.safeArea[2], 750.0f);
    EXPECT_EQ(s_SplashReport.safeArea[3], 1334.0f);
}

TEST_F(SplashScreenTest, ResourceNamesThatAreNoPlainNamesAreNotFound)
{
    BundleFile("LaunchImage.png");
    // This file really exists, so failing to find "Inner/LaunchImage" shows that the name is
    // turned down for its separator and not for a missing file. The path lookup answers "not
    // found" with an empty string, the image lookup with null.
    BundleFile("Inner/LaunchImage.png");
    EXPECT_EQ(NSBundlePathForResource("LaunchImage", "png"), m_Bundle.Child("LaunchImage.png"));
    for (const char* name : { "Inner/LaunchImage", "Inner\\LaunchImage", "../LaunchImage", "..", "" })
        EXPECT_EQ(NSBundlePathForResource(name, "png"), "") << name;
    EXPECT_EQ(UIImageNamed("../LaunchImage"), nullptr);
}
