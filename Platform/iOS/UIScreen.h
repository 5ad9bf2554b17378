#pragma once

#include <cstdint>

// The main screen as the host configuration describes it. Main thread only.
class UIScreen
{
public:
    typedef double (*NativeScaleMethod)(const UIScreen& screen);
    typedef int64_t (*MaximumFramesPerSecondMethod)(const UIScreen& screen);

    static UIScreen& Main();

    // Size in points, and pixels per point.
    double Width() const;
    double Height() const;
    double Scale() const;
    int32_t PixelWidth() const;
    int32_t PixelHeight() const;

    // Through the system's methods, or the fallbacks installed where the system lacks them.
    double NativeScale() const;
    int64_t MaximumFramesPerSecond() const;

    // The capability table's answers, counting fallbacks.
    static bool InstancesRespondToNativeScale();
    static bool InstancesRespondToMaximumFramesPerSecond();
    static void ReplaceNativeScale(NativeScaleMethod method);
    static void ReplaceMaximumFramesPerSecond(MaximumFramesPerSecondMethod method);
};
