/*
 * Answers screen queries from two sources: the main screen reads the host configuration on each
 * call, while an external screen keeps the values it was connected with. External screens are
 * owned by one function-local list, and callers get raw pointers into it that last until
 * disconnect or reset. Sizes in points are derived from pixels and scale, then swapped for
 * landscape. Methods the configured system lacks go to fallbacks shared by all screens.
 */
#include "Platform/iOS/UIKit/UIScreen.h"

#include <memory>

#include "Platform/iOS/Foundation/Foundation.h"
#include "Platform/iOS/Foundation/NSNotificationCenter.h"
#include "Platform/iOS/Host/HostConfiguration.h"

namespace
{
UIScreen::NativeScaleMethod s_NativeScaleFallback = nullptr;
UIScreen::MaximumFramesPerSecondMethod s_MaximumFramesFallback = nullptr;

void ReportMissingMethod(const char* selector)
{
    NSLog("-[UIScreen %s]: unrecognized selector sent to instance", selector);
}

std::vector<std::unique_ptr<UIScreen>>& ExternalScreens()
{
    static std::vector<std::unique_ptr<UIScreen>> s_External;
    return s_External;
}
}

std::vector<UIScreen*> UIScreen::Screens()
{
    std::vector<UIScreen*> screens { &Main() };
    for (const std::unique_ptr<UIScreen>& screen : ExternalScreens())
        screens.push_back(screen.get());
    return screens;
}

UIScreen* UIScreen::ConnectExternalScreen(int32_t pixelWidth, int32_t pixelHeight, double scale)
{
    // A scale that is not positive becomes 1, since Width and Height divide by it: 1920 by 1080
    // pixels at scale 2 give 960 by 540 points.
    ExternalScreens().push_back(std::unique_ptr<UIScreen>(new UIScreen(pixelWidth, pixelHeight, scale > 0.0 ? scale : 1.0)));
    UIScreen* screen = ExternalScreens().back().get();
    // Posted after the screen is stored, so an observer that calls Screens() already finds it.
    NSNotificationCenter::DefaultCenter().PostNotification(NSNotification { "UIScreenDidConnectNotification", screen, {} });
    return screen;
}

void UIScreen::DisconnectExternalScreen(UIScreen* screen)
{
    std::vector<std::unique_ptr<UIScreen>>& screens = ExternalScreens();
    for (size_t index = 0; index < screens.size(); ++index)
    {
        if (screens[index].get() != screen)
            continue;
        // Posted before the erase, which destroys the screen, so observers still receive a live
        // object.
        NSNotificationCenter::DefaultCenter().PostNotification(NSNotification { "UIScreenDidDisconnectNotification", screen, {} });
        screens.erase(screens.begin() + static_cast<std::ptrdiff_t>(index));
        return;
    }
}

void UIScreen::ResetScreens()
{
    // Destroys the external screens, so pointers to them end here. Installed fallback methods are
    // kept.
    ExternalScreens().clear();
    Main().m_InterfaceOrientation = 1;
    Main().m_OverscanCompensation = 0;
    Main().m_ModeSet = false;
}

CGRect UIScreen::Bounds() const
{
    const bool landscape = m_InterfaceOrientation == 3 || m_InterfaceOrientation == 4;
    return CGRectMake(0.0, 0.0, landscape ? Height() : Width(), landscape ? Width() : Height());
}

CGSize UIScreen::CurrentModeSize() const
{
    return CGSize { static_cast<double>(PixelWidth()), static_cast<double>(PixelHeight()) };
}

bool UIScreen::HasP3DisplayGamut() const
{
    return !m_External && GetHostConfiguration().wideColorGamut;
}

// Undoes the interface rotation, using the portrait width and height. On a 320 by 480 screen the
// point (100, 20) becomes (220, 460) in orientation 2, (300, 100) in 3 and (20, 380) in 4.
CGPoint UIScreen::ConvertPointToFixedCoordinateSpace(CGPoint point) const
{
    const double width = Width();
    const double height = Height();
    switch (m_InterfaceOrientation)
    {
    case 2: return CGPoint { width - point.x, height - point.y };
    case 3: return CGPoint { width - point.y, point.x };
    case 4: return CGPoint { point.y, height - point.x };
    default: return point;
    }
}

UIScreen& UIScreen::Main()
{
    static UIScreen s_Main;
    return s_Main;
}

double UIScreen::Scale() const
{
    if (m_External)
        return m_Scale;
    const double scale = GetHostConfiguration().screenScale;
    return scale > 0.0 ? scale : 1.0;
}

double UIScreen::Width() const
{
    return PixelWidth() / Scale();
}

double UIScreen::Height() const
{
    return PixelHeight() / Scale();
}

int32_t UIScreen::PixelWidth() const
{
    if (m_External)
        return m_PixelWidth;
    return GetHostConfiguration().screenWidth;
}

int32_t UIScreen::PixelHeight() const
{
    if (m_External)
        return m_PixelHeight;
    return GetHostConfiguration().screenHeight;
}

double UIScreen::NativeScale() const
{
    // An external screen always answers with its own scale, so the fallback is reached only for
    // the main screen.
    if (GetHostConfiguration().hasNativeScale || m_External)
        return Scale();
    if (s_NativeScaleFallback != nullptr)
        return s_NativeScaleFallback(*this);
    // With neither method nor fallback the call logs and returns 0, so callers ask
    // InstancesRespondToNativeScale first.
    ReportMissingMethod("nativeScale");
    return 0.0;
}

int64_t UIScreen::MaximumFramesPerSecond() const
{
    const HostConfiguration& host = GetHostConfiguration();
    // A refresh rate of zero or less in the configuration reads as 60.
    if (host.hasMaximumFramesPerSecond)
        return host.refreshRate > 0 ? host.refreshRate : 60;
    if (s_MaximumFramesFallback != nullptr)
        return s_MaximumFramesFallback(*this);
    ReportMissingMethod("maximumFramesPerSecond");
    return 0;
}

bool UIScreen::InstancesRespondToNativeScale()
{
    return GetHostConfiguration().hasNativeScale || s_NativeScaleFallback != nullptr;
}

bool UIScreen::InstancesRespondToMaximumFramesPerSecond()
{
    return GetHostConfiguration().hasMaximumFramesPerSecond || s_MaximumFramesFallback != nullptr;
}

void UIScreen::ReplaceNativeScale(NativeScaleMethod method)
{
    s_NativeScaleFallback = method;
}

void UIScreen::ReplaceMaximumFramesPerSecond(MaximumFramesPerSecondMethod method)
{
    s_MaximumFramesFallback = method;
}
