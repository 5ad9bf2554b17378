/*
 * Describes the main screen from the host configuration, which each query asks anew, since no
 * value is kept here. Sizes in points are derived from pixels and the scale. Native scale and
 * maximum frame rate are optional: the host's own answer comes first, then an installed fallback,
 * then a logged message and 0. The two fallback pointers are shared by the whole process.
 */
#include "Platform/iOS/UIScreen.h"

#include "Platform/iOS/Foundation.h"
#include "Platform/iOS/HostConfiguration.h"

namespace
{
UIScreen::NativeScaleMethod s_NativeScaleFallback = nullptr;
UIScreen::MaximumFramesPerSecondMethod s_MaximumFramesFallback = nullptr;

void ReportMissingMethod(const char* selector)
{
    NSLog("-[UIScreen %s]: unrecognized selector sent to instance", selector);
}
}

UIScreen& UIScreen::Main()
{
    static UIScreen s_Main;
    return s_Main;
}

double UIScreen::Scale() const
{
    const double scale = GetHostConfiguration().screenScale;
    // A zero, negative or NaN scale counts as 1, which keeps Width and Height from dividing by
    // zero.
    return scale > 0.0 ? scale : 1.0;
}

double UIScreen::Width() const
{
    // 1170 pixels at a scale of 3 give 390 points.
    return PixelWidth() / Scale();
}

double UIScreen::Height() const
{
    return PixelHeight() / Scale();
}

int32_t UIScreen::PixelWidth() const
{
    return GetHostConfiguration().screenWidth;
}

int32_t UIScreen::PixelHeight() const
{
    return GetHostConfiguration().screenHeight;
}

double UIScreen::NativeScale() const
{
    if (GetHostConfiguration().hasNativeScale)
        return Scale();
    if (s_NativeScaleFallback != nullptr)
        return s_NativeScaleFallback(*this);
    ReportMissingMethod("nativeScale");
    return 0.0;
}

int64_t UIScreen::MaximumFramesPerSecond() const
{
    const HostConfiguration& host = GetHostConfiguration();
    // The host's method wins over a fallback, and a refresh rate of 0 or less is answered as 60.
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
    // Null removes the fallback again.
    s_NativeScaleFallback = method;
}

void UIScreen::ReplaceMaximumFramesPerSecond(MaximumFramesPerSecondMethod method)
{
    s_MaximumFramesFallback = method;
}
