#include "Modules/IMGUI/GUIStyle.h"

#include <gtest/gtest.h>

#include "Modules/IMGUI/GUIStyleResources.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
const int32_t kSomeTexture = 1234;
const Vector2f kNoOffset(0.0f, 0.0f);

GUIStyle StyleWithBackgrounds(std::initializer_list<GUIStyleStateIndex> states)
{
    GUIStyle style;
    for (GUIStyleStateIndex state : states)
        style.m_States[state].background = kSomeTexture;
    return style;
}
}

TEST(GUIStyleTest, StateChoiceFallsBackToNormalWithoutBackgroundOrWhenDisabled)
{
    struct Case
    {
        std::initializer_list<GUIStyleStateIndex> backgrounds;
        bool enabled, hover, active, on, focused;
        GUIStyleStateIndex expected;
    };
    const Case cases[] = {
        { { kGUIStyleNormal }, true, true, false, false, false, kGUIStyleNormal },
        { { kGUIStyleNormal, kGUIStyleHover }, true, true, false, false, false, kGUIStyleHover },
        { { kGUIStyleNormal, kGUIStyleHover }, false, true, false, false, false, kGUIStyleNormal },
        { { kGUIStyleHover, kGUIStyleActive }, true, true, true, false, false, kGUIStyleActive },
        { { kGUIStyleHover }, true, false, true, false, false, kGUIStyleNormal },
        { { kGUIStyleHover }, true, false, false, false, true, kGUIStyleHover },
        { { kGUIStyleFocused }, true, false, false, false, true, kGUIStyleFocused },
        { { kGUIStyleOnNormal, kGUIStyleOnHover }, true, true, false, true, false, kGUIStyleOnHover },
        { { kGUIStyleOnNormal }, true, true, false, true, false, kGUIStyleOnNormal },
        { { kGUIStyleOnNormal, kGUIStyleOnHover }, false, true, false, true, false, kGUIStyleOnNormal },
        { { kGUIStyleNormal }, true, false, false, true, false, kGUIStyleNormal },
    };
    for (const Case& c : cases)
    {
        const GUIStyle style = StyleWithBackgrounds(c.backgrounds);
        EXPECT_EQ(c.expected, style.ChooseState(c.enabled, c.hover, c.active, c.on, c.focused))
            << "enabled " << c.enabled << " hover " << c.hover << " active " << c.active << " on " << c.on << " focused " << c.focused;
    }
}

TEST(GUIStyleTest, ImageLeftPutsTheTextOnePixelRightOfTheImage)
{
    const Rectf content(10.0f, 20.0f, 200.0f, 40.0f);
    const GUIContentPlacement placement = PlaceGUIContent(content, Vector2f(16.0f, 16.0f), Vector2f(50.0f, 12.0f), kGUIImageLeft, 0, kNoOffset, false);
    EXPECT_EQ(10.0f, placement.imageRect.x);
    EXPECT_EQ(16.0f, placement.imageRect.width);
    EXPECT_EQ(10.0f + 16.0f + 1.0f, placement.textRect.x);
    EXPECT_EQ(20.0f + 2.0f, placement.textRect.y);  // centred on the taller image
}

TEST(GUIStyleTest, PlacementFollowsAlignmentOffsetAndImagePosition)
{
    const Rectf content(0.0f, 0.0f, 100.0f, 50.0f);
    const Vector2f text(40.0f, 10.0f);
    // Middle centre, text only, moved by the content offset.
    GUIContentPlacement placement = PlaceGUIContent(content, Vector2f(0.0f, 0.0f), text, kGUITextOnly, 4, Vector2f(1.0f, 2.0f), false);
    EXPECT_EQ(31.0f, placement.textRect.x);
    EXPECT_EQ(22.0f, placement.textRect.y);
    // Lower right.
    placement = PlaceGUIContent(content, Vector2f(0.0f, 0.0f), text, kGUITextOnly, 8, kNoOffset, false);
    EXPECT_EQ(60.0f, placement.textRect.x);
    EXPECT_EQ(40.0f, placement.textRect.y);
    // Image above, scaled down to the height left by the text.
    placement = PlaceGUIContent(content, Vector2f(80.0f, 80.0f), text, kGUIImageAbove, 0, kNoOffset, false);
    EXPECT_EQ(40.0f, placement.imageRect.height);
    EXPECT_EQ(40.0f, placement.textRect.y);
    // Image only ignores the text.
    placement = PlaceGUIContent(content, Vector2f(20.0f, 20.0f), text, kGUIImageOnly, 0, kNoOffset, false);
    EXPECT_EQ(20.0f, placement.imageRect.width);
    EXPECT_EQ(0.0f, placement.textRect.width);
}

TEST(GUIStyleTest, WideTextIsClippedToTheContentRectOnlyWithClippingOn)
{
    GUIStyle style;
    const Rectf content(10.0f, 10.0f, 50.0f, 20.0f);
    const Rectf visible(0.0f, 0.0f, 500.0f, 500.0f);
    const Vector2f wide(120.0f, 12.0f);
    Rectf clip(-1.0f, -1.0f, -1.0f, -1.0f);

    style.m_TextClipping = 0;
    EXPECT_FALSE(GetGUIContentClipRect(style, content, wide, visible, clip));
    EXPECT_EQ(-1.0f, clip.x);

    style.m_TextClipping = 1;
    EXPECT_FALSE(GetGUIContentClipRect(style, content, Vector2f(40.0f, 12.0f), visible, clip));
    ASSERT_TRUE(GetGUIContentClipRect(style, content, wide, visible, clip));
    EXPECT_EQ(10.0f, clip.x);
    EXPECT_EQ(50.0f, clip.width);

    // Cut further by the visible rectangle; nothing left when they do not meet.
    ASSERT_TRUE(GetGUIContentClipRect(style, content, wide, Rectf(30.0f, 0.0f, 10.0f, 500.0f), clip));
    EXPECT_EQ(30.0f, clip.x);
    EXPECT_EQ(10.0f, clip.width);
    ASSERT_TRUE(GetGUIContentClipRect(style, content, wide, Rectf(300.0f, 0.0f, 10.0f, 10.0f), clip));
    EXPECT_EQ(0.0f, clip.width);
}

TEST(GUIStyleResourcesTest, ClipTextureIsOpaqueInsideATransparentBorder)
{
    ForgetGUIStyleResources();
    Texture2D* texture = GetGUIClipTexture();
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(texture, GetGUIClipTexture());
    EXPECT_STREQ("VorelGUIClip", texture->GetName());
    ASSERT_EQ(16, texture->GetDataWidth());
    ASSERT_EQ(16, texture->GetDataHeight());
    PackedColorRGBA pixels[16 * 16];
    ASSERT_TRUE(texture->GetPixels32(0, pixels, 16 * 16));
    for (int32_t y = 0; y < 16; ++y)
    {
        for (int32_t x = 0; x < 16; ++x)
        {
            const bool border = x == 0 || y == 0 || x == 15 || y == 15;
            EXPECT_EQ(border ? 0 : 255, pixels[y * 16 + x].a) << x << ", " << y;
        }
    }
    Object::DestroySingleObject(texture);
    ForgetGUIStyleResources();
}

TEST(GUIStyleResourcesTest, MissingFontAndSkinAreLoggedAndGiveNull)
{
    ForgetGUIStyleResources();
    LogRecorder log;
    GUIStyle style;
    EXPECT_EQ(nullptr, style.GetCurrentFont());
    EXPECT_EQ(1u, log.WithPrefix("Couldn't load default font or font material!").size());
    EXPECT_EQ(nullptr, GetGUIDefaultSkin());
    EXPECT_EQ(1u, log.WithPrefix("Failed to find default skin in editor resources!").size());
}
