/*
 * Checks what the splash-screen settings hold after construction, after Reset and inside their
 * owning player settings. Whole states are compared as text: Describe turns a record into one
 * line, and kResetState is the line Reset must lead to, both for a lone record and through
 * PlayerSettings. A changed default therefore has to be changed in that string too, and a new
 * field goes unchecked until Describe prints it.
 */
#include "Runtime/Misc/Settings/SplashScreenSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Misc/Settings/PlayerSettings.h"

namespace
{
// std::to_string prints floats with six decimals, so states count as equal when they agree to that
// precision.
std::string DescribeRect(const Rectf& rect)
{
    return std::to_string(rect.x) + "," + std::to_string(rect.y) + "," + std::to_string(rect.width) + "," + std::to_string(rect.height);
}

// Every value of the record, for comparing whole states.
std::string Describe(const SplashScreenSettings& settings)
{
    const ColorRGBAf& color = settings.m_SplashScreenBackgroundColor;
    // Size and capacity are both printed because Reset must also give up the storage; a list that
    // was only emptied could print 0/4 instead of 0/0.
    return std::to_string(settings.m_ShowVorelSplashScreen) + std::to_string(settings.m_ShowVorelSplashLogo) + " " +
        std::to_string(settings.m_SplashScreenLogoStyle) + std::to_string(settings.m_SplashScreenAnimation) + std::to_string(settings.m_SplashScreenDrawMode) + " " +
        std::to_string(settings.m_SplashScreenBackgroundAnimationZoom) + " " + std::to_string(settings.m_SplashScreenLogoAnimationZoom) + " " +
        std::to_string(settings.GetBackgroundLandscapeAspect()) + " " + std::to_string(settings.GetBackgroundPortraitAspect()) + " " +
        std::to_string(settings.m_SplashScreenOverlayOpacity) + " " +
        DescribeRect(settings.GetBackgroundLandscapeUvs()) + " " + DescribeRect(settings.GetBackgroundPortraitUvs()) + " logos " +
        std::to_string(settings.m_SplashScreenLogos.size()) + "/" + std::to_string(settings.m_SplashScreenLogos.capacity()) + " textures " +
        std::to_string(settings.GetBackgroundLandscape().GetInstanceID()) + std::to_string(settings.GetBackgroundPortrait().GetInstanceID()) +
        std::to_string(settings.m_VirtualRealitySplashScreen.GetInstanceID()) + " colour " +
        std::to_string(color.r) + "," + std::to_string(color.g) + "," + std::to_string(color.b) + "," + std::to_string(color.a);
}

// Reads as both flags on, then logo style 1, animation 1 and draw mode 0 run together as 110. The
// colour is 35, 31 and 32 divided by 255, so 35 / 255 gives 0.137255.
const char* const kResetState =
    "11 110 1.000000 1.000000 1.000000 1.000000 1.000000 0.000000,0.000000,1.000000,1.000000 "
    "0.000000,0.000000,1.000000,1.000000 logos 0/0 textures 000 colour 0.137255,0.121569,0.125490,1.000000";
}

TEST(SplashScreenSettings, ConstructionLeavesEmptyRectanglesNoLogosAndNullTextures)
{
    SplashScreenSettings settings(nullptr);
    EXPECT_EQ(DescribeRect(settings.GetBackgroundLandscapeUvs()), "0.000000,0.000000,0.000000,0.000000");
    EXPECT_EQ(DescribeRect(settings.GetBackgroundPortraitUvs()), "0.000000,0.000000,0.000000,0.000000");
    EXPECT_TRUE(settings.m_SplashScreenLogos.empty());
    EXPECT_EQ(settings.m_SplashScreenLogos.get_memory_label().identifier, kMemDynamicArray);
    EXPECT_TRUE(settings.GetBackgroundLandscape().IsNull());
    EXPECT_TRUE(settings.GetBackgroundPortrait().IsNull());
    EXPECT_TRUE(settings.m_VirtualRealitySplashScreen.IsNull());
}

TEST(SplashScreenSettings, ResetWritesTheDefaultsAndTwiceEqualsOnce)
{
    SplashScreenSettings settings(nullptr);
    // Gives Reset a texture and a logo to remove; without them the checks could not show that it
    // clears either.
    settings.m_SplashScreenBackgroundLandscape = PPtr<Texture2D>(424242);
    settings.m_SplashScreenLogos.push_back({ PPtr<Sprite>(8), 2.5f });
    settings.Reset();
    EXPECT_EQ(Describe(settings), kResetState);
    settings.Reset();
    EXPECT_EQ(Describe(settings), kResetState);
}

TEST(SplashScreenSettings, ResetLeavesLogoMemoryItDoesNotOwnUntouched)
{
    // Declared before the settings, so it is destroyed after them and the list never points at a
    // dead array.
    SplashScreenLogo borrowed[2] = { { PPtr<Sprite>(6), 1.0f }, { PPtr<Sprite>(10), 3.0f } };
    SplashScreenSettings settings(nullptr);
    settings.m_SplashScreenLogos.assign_external(borrowed, 2);
    settings.Reset();
    EXPECT_EQ(settings.m_SplashScreenLogos.size(), 0u);
    EXPECT_EQ(settings.m_SplashScreenLogos.capacity(), 0u);
    EXPECT_EQ(borrowed[1].logo.GetInstanceID(), 10);
    EXPECT_EQ(borrowed[1].duration, 3.0f);
}

TEST(SplashScreenSettings, BackgroundAccessorsAnswerTheStoredReferenceEvenWhenNothingIsLoaded)
{
    SplashScreenSettings settings(nullptr);
    settings.m_SplashScreenBackgroundLandscape = PPtr<Texture2D>(999990);
    settings.m_SplashScreenBackgroundPortrait = PPtr<Texture2D>(999992);
    // Comparing instance IDs needs no Texture2D object, since the getters return the PPtr itself
    // and not a pointer to the texture.
    EXPECT_EQ(settings.GetBackgroundLandscape().GetInstanceID(), 999990);
    EXPECT_EQ(settings.GetBackgroundPortrait().GetInstanceID(), 999992);
}

TEST(SplashScreenSettings, PlayerSettingsOwnsTheRecordAndResetsItWithItself)
{
    Object* object = Object::Produce(&PlayerSettings::s_TypeRecord, &PlayerSettings::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(object, nullptr);
    PlayerSettings& player = static_cast<PlayerSettings&>(*object);
    EXPECT_EQ(player.GetSplashScreenSettings().GetOwner(), &player);
    // Still false because producing the object does not run Reset; the call below turns the flag
    // on.
    EXPECT_FALSE(player.GetSplashScreenSettings().GetShowSplashScreen());
    player.Reset();
    EXPECT_EQ(Describe(player.GetSplashScreenSettings()), kResetState);
    Object::DestroySingleObject(object);
}
