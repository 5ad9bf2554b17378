#pragma once

#include <cstdint>
#include <vector>

#include "Platform/iOS/Graphics/CoreGraphics.h"

// The screens: the main one as the host configuration describes it, and external screens the
// host connects and removes, each announced on the default notification centre
// ("UIScreenDidConnectNotification", "UIScreenDidDisconnectNotification", object the screen).
// Main thread only.
class UIScreen
{
public:
    typedef double (*NativeScaleMethod)(const UIScreen& screen);
    typedef int64_t (*MaximumFramesPerSecondMethod)(const UIScreen& screen);

    static UIScreen& Main();
    // The main screen first, then the external screens in the order they were connected.
    static std::vector<UIScreen*> Screens();
    // Connects an external screen of the pixel size and scale and posts its notification.
    static UIScreen* ConnectExternalScreen(int32_t pixelWidth, int32_t pixelHeight, double scale);
    // Posts the notification, then the screen is gone. A screen not connected is ignored.
    static void DisconnectExternalScreen(UIScreen* screen);
    // Removes every external screen without notifications and turns the main screen back to
    // portrait, for tests.
    static void ResetScreens();

    // Size in points, portrait, and pixels per point.
    double Width() const;
    double Height() const;
    double Scale() const;
    int32_t PixelWidth() const;
    int32_t PixelHeight() const;

    // The bounds in points in the screen's interface orientation (width and height swapped in
    // landscape).
    CGRect Bounds() const;
    // Through the system's methods, or the fallbacks installed where the system lacks them.
    double NativeScale() const;
    int64_t MaximumFramesPerSecond() const;

    // The screen's modes: here one, its pixel size. Setting the current mode to the preferred one
    // changes nothing.
    CGSize CurrentModeSize() const;
    CGSize PreferredModeSize() const { return CurrentModeSize(); }
    void SetCurrentModeToPreferred() { m_ModeSet = true; }
    bool IsCurrentModeSet() const { return m_ModeSet; }
    int32_t OverscanCompensation() const { return m_OverscanCompensation; }
    void SetOverscanCompensation(int32_t compensation) { m_OverscanCompensation = compensation; }
    // Whether the screen's traits report the P3 display gamut.
    bool HasP3DisplayGamut() const;

    // The interface orientation (1-4) the screen's coordinate space follows; UIKit turns it with
    // the window's root view controller.
    int32_t InterfaceOrientation() const { return m_InterfaceOrientation; }
    void SetInterfaceOrientation(int32_t orientation) { m_InterfaceOrientation = orientation; }
    // A point of the oriented coordinate space in the fixed (portrait) coordinate space.
    CGPoint ConvertPointToFixedCoordinateSpace(CGPoint point) const;

    // The capability table's answers, counting fallbacks.
    static bool InstancesRespondToNativeScale();
    static bool InstancesRespondToMaximumFramesPerSecond();
    static void ReplaceNativeScale(NativeScaleMethod method);
    static void ReplaceMaximumFramesPerSecond(MaximumFramesPerSecondMethod method);

private:
    UIScreen() = default;
    UIScreen(int32_t pixelWidth, int32_t pixelHeight, double scale)
        : m_External(true), m_PixelWidth(pixelWidth), m_PixelHeight(pixelHeight), m_Scale(scale) {}

    bool m_External = false;      // the main screen reads the host configuration instead
    int32_t m_PixelWidth = 0;
    int32_t m_PixelHeight = 0;
    double m_Scale = 1.0;
    int32_t m_InterfaceOrientation = 1;
    int32_t m_OverscanCompensation = 0;
    bool m_ModeSet = false;
};
