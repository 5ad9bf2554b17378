/*
 * Builds the splash-screen settings in two stages: construction leaves empty rectangles, an empty
 * logo list and the header's zeros, and Reset then writes the defaults for every value but the
 * owner, which is fixed at construction.
 */
#include "Runtime/Misc/Settings/SplashScreenSettings.h"

const ColorRGBAf kDefaultSplashScreenBackgroundColor { 35.0f / 255.0f, 31.0f / 255.0f, 32.0f / 255.0f, 1.0f };

SplashScreenSettings::SplashScreenSettings(PlayerSettings* owner)
    : m_SplashScreenBackgroundLandscapeUvs(0, 0, 0, 0)
    , m_SplashScreenBackgroundPortraitUvs(0, 0, 0, 0)
    , m_SplashScreenLogos(kMemDynamicArray)
    , m_Owner(owner)
{
}

void SplashScreenSettings::Reset()
{
    m_ShowVorelSplashScreen = true;
    m_ShowVorelSplashLogo = true;
    m_SplashScreenLogoStyle = 1;
    m_SplashScreenAnimation = 1;
    m_SplashScreenDrawMode = 0;
    m_SplashScreenBackgroundAnimationZoom = 1.0f;
    m_SplashScreenLogoAnimationZoom = 1.0f;
    m_SplashScreenBackgroundLandscapeAspect = 1.0f;
    m_SplashScreenBackgroundPortraitAspect = 1.0f;
    m_SplashScreenOverlayOpacity = 1.0f;
    // Covers the whole texture in coordinates from 0 to 1, where the constructor's zero size would
    // select nothing of it.
    m_SplashScreenBackgroundLandscapeUvs = Rectf(0, 0, 1, 1);
    m_SplashScreenBackgroundPortraitUvs = Rectf(0, 0, 1, 1);
    m_SplashScreenLogos.clear_dealloc();
    m_SplashScreenBackgroundLandscape = PPtr<Texture2D>();
    m_SplashScreenBackgroundPortrait = PPtr<Texture2D>();
    m_VirtualRealitySplashScreen = PPtr<Texture2D>();
    m_SplashScreenBackgroundColor = kDefaultSplashScreenBackgroundColor;
}
