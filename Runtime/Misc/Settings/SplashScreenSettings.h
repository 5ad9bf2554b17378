#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Geometry/Rect.h"

class PlayerSettings;
class Sprite;
class Texture2D;

// One logo of the splash screen.
struct SplashScreenLogo
{
    PPtr<Sprite> logo;
    float duration;

    static const char* GetTypeString() { return "SplashScreenLogo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(logo, "logo");
        transfer.Transfer(duration, "duration");
    }
};

// The background colour the splash screen has unless the project sets one.
extern const ColorRGBAf kDefaultSplashScreenBackgroundColor;

// The splash-screen part of the player settings. Construction leaves the values unset (empty
// rectangles, no logos, null textures); Reset or loading gives them.
class SplashScreenSettings
{
public:
    explicit SplashScreenSettings(PlayerSettings* owner);

    SplashScreenSettings(const SplashScreenSettings&) = delete;
    SplashScreenSettings& operator=(const SplashScreenSettings&) = delete;

    // Writes the defaults; the logo list ends with no storage (storage it does not own is left
    // as it is).
    void Reset();

    PlayerSettings* GetOwner() const { return m_Owner; }
    bool GetShowSplashScreen() const { return m_ShowVorelSplashScreen; }
    float GetBackgroundLandscapeAspect() const { return m_SplashScreenBackgroundLandscapeAspect; }
    float GetBackgroundPortraitAspect() const { return m_SplashScreenBackgroundPortraitAspect; }
    const Rectf& GetBackgroundLandscapeUvs() const { return m_SplashScreenBackgroundLandscapeUvs; }
    const Rectf& GetBackgroundPortraitUvs() const { return m_SplashScreenBackgroundPortraitUvs; }
    // The references as stored; resolving them is the caller's business.
    PPtr<Texture2D> GetBackgroundLandscape() const { return m_SplashScreenBackgroundLandscape; }
    PPtr<Texture2D> GetBackgroundPortrait() const { return m_SplashScreenBackgroundPortrait; }

    bool m_ShowVorelSplashScreen = false;
    bool m_ShowVorelSplashLogo = false;
    int32_t m_SplashScreenLogoStyle = 0;
    int32_t m_SplashScreenAnimation = 0;
    int32_t m_SplashScreenDrawMode = 0;
    float m_SplashScreenBackgroundAnimationZoom = 0;
    float m_SplashScreenLogoAnimationZoom = 0;
    float m_SplashScreenBackgroundLandscapeAspect = 0;
    float m_SplashScreenBackgroundPortraitAspect = 0;
    float m_SplashScreenOverlayOpacity = 0;
    Rectf m_SplashScreenBackgroundLandscapeUvs;  // texture rectangle (x, y, width, height)
    Rectf m_SplashScreenBackgroundPortraitUvs;
    dynamic_array<SplashScreenLogo> m_SplashScreenLogos;  // in the order they are shown
    PPtr<Texture2D> m_SplashScreenBackgroundLandscape;
    PPtr<Texture2D> m_SplashScreenBackgroundPortrait;
    ColorRGBAf m_SplashScreenBackgroundColor { 0, 0, 0, 0 };
    PPtr<Texture2D> m_VirtualRealitySplashScreen;

private:
    PlayerSettings* const m_Owner;  // the manager holding the record
};
