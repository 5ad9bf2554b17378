/*
 * Checks GUI styles in three groups. State choice, placement and clipping are tested with plain
 * numbers and no font. The resource tests share the static cache, so each empties it before asking
 * for anything. The measuring and drawing tests use a fixture whose font has fixed character and
 * line sizes, which lets expected sizes be worked out by hand, and which clears the text mesh
 * cache around each test.
 */
#include "Modules/IMGUI/GUIStyle.h"

#include <gtest/gtest.h>

#include <string>

#include "Modules/IMGUI/GUIContent.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIStyleResources.h"
#include "Modules/TextRendering/TextLayoutTestFont.h"
#include "Modules/TextRendering/TextMeshCache.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
// Only being non-zero matters: the state tests compare the chosen index and never load a texture.
const int32_t kSomeTexture = 1234;
const Vector2f kNoOffset(0.0f, 0.0f);

// States not listed keep background 0, which counts as having none.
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
    // Each row gives the states with a background, the five flags and the expected pick. In the
    // fifth row active has no background, so the choice drops to normal and not to hover; in the
    // sixth, focus alone picks hover because focused has no background. The last row shows an on
    // style without any on background using normal.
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
    // The image may be fitted here, but 16 x 16 already fits in 200 x 40, so it keeps its size.
    const GUIContentPlacement placement = PlaceGUIContent(content, Vector2f(16.0f, 16.0f), Vector2f(50.0f, 12.0f), kGUIImageLeft, 0, kNoOffset, false);
    EXPECT_EQ(10.0f, placement.imageRect.x);
    EXPECT_EQ(16.0f, placement.imageRect.width);
    EXPECT_EQ(10.0f + 16.0f + 1.0f, placement.textRect.x);
    // Half the height difference: (16 - 12) / 2 = 2 below the top of the content.
    EXPECT_EQ(20.0f + 2.0f, placement.textRect.y);  // centred on the taller image
}

TEST(GUIStyleTest, PlacementFollowsAlignmentOffsetAndImagePosition)
{
    const Rectf content(0.0f, 0.0f, 100.0f, 50.0f);
    const Vector2f text(40.0f, 10.0f);
    // Middle centre, text only, moved by the content offset.
    GUIContentPlacement placement = PlaceGUIContent(content, Vector2f(0.0f, 0.0f), text, kGUITextOnly, 4, Vector2f(1.0f, 2.0f), false);
    // Centred x is (100 - 40) / 2 = 30 and y is (50 - 10) / 2 = 20; the content offset then adds 1
    // and 2.
    EXPECT_EQ(31.0f, placement.textRect.x);
    EXPECT_EQ(22.0f, placement.textRect.y);
    // Lower right.
    placement = PlaceGUIContent(content, Vector2f(0.0f, 0.0f), text, kGUITextOnly, 8, kNoOffset, false);
    // The text ends at the far corner: 100 - 40 = 60 and 50 - 10 = 40.
    EXPECT_EQ(60.0f, placement.textRect.x);
    EXPECT_EQ(40.0f, placement.textRect.y);
    // Image above, scaled down to the height left by the text.
    placement = PlaceGUIContent(content, Vector2f(80.0f, 80.0f), text, kGUIImageAbove, 0, kNoOffset, false);
    // The text takes 10 of the 50 pixels, so the 80 pixel image shrinks to 40. The text starts
    // right below it, without the one-pixel gap of the image-left layout.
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
    // The -1 values are a marker: they must survive a call that returns false.
    Rectf clip(-1.0f, -1.0f, -1.0f, -1.0f);

    style.m_TextClipping = 0;
    EXPECT_FALSE(GetGUIContentClipRect(style, content, wide, visible, clip));
    EXPECT_EQ(-1.0f, clip.x);

    style.m_TextClipping = 1;
    // Clipping is on, but 40 x 12 fits in 50 x 20, so no clip is needed.
    EXPECT_FALSE(GetGUIContentClipRect(style, content, Vector2f(40.0f, 12.0f), visible, clip));
    ASSERT_TRUE(GetGUIContentClipRect(style, content, wide, visible, clip));
    // The text is 120 wide against 50, and the visible rectangle is larger than the content, so
    // the clip is the content rectangle itself.
    EXPECT_EQ(10.0f, clip.x);
    EXPECT_EQ(50.0f, clip.width);

    // Cut further by the visible rectangle; nothing left when they do not meet.
    ASSERT_TRUE(GetGUIContentClipRect(style, content, wide, Rectf(30.0f, 0.0f, 10.0f, 500.0f), clip));
    // Content spans 10 to 60 and the visible part 30 to 40, which leaves 30 to 40.
    EXPECT_EQ(30.0f, clip.x);
    EXPECT_EQ(10.0f, clip.width);
    // Content ends at 60 and the visible part starts at 300. The result is still true with an
    // empty clip, which tells "draw nothing" apart from "no clip needed".
    ASSERT_TRUE(GetGUIContentClipRect(style, content, wide, Rectf(300.0f, 0.0f, 10.0f, 10.0f), clip));
    EXPECT_EQ(0.0f, clip.width);
}

TEST(GUIStyleResourcesTest, ClipTextureIsOpaqueInsideATransparentBorder)
{
    // Empties the cache so the texture is made here and not left over from an earlier test.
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
    // Forgetting only drops the reference, so the test destroys the texture itself and then clears
    // the slot that still names it.
    Object::DestroySingleObject(texture);
    ForgetGUIStyleResources();
}

TEST(GUIStyleResourcesTest, MissingFontAndSkinAreLoggedAndGiveNull)
{
    ForgetGUIStyleResources();
    LogRecorder log;
    // With m_Font 0 and the default font just cleared, the lookup runs through to the built-in
    // font, which this test expects to be missing.
    GUIStyle style;
    EXPECT_EQ(nullptr, style.GetCurrentFont());
    EXPECT_EQ(1u, log.WithPrefix("Couldn't load default font or font material!").size());
    EXPECT_EQ(nullptr, GetGUIDefaultSkin());
    EXPECT_EQ(1u, log.WithPrefix("Failed to find default skin in editor resources!").size());
}

namespace
{
// Measures content with the layout test font: every character advances 10, lines are 16 high.
class GUIStyleMeasureTest : public ::testing::Test
{
protected:
    GUIStyleMeasureTest() : state(0)
    {
        // Starts the entry count at zero, which the drawing test relies on.
        TextRendering::ClearTextMeshGeneratorCache();
        style.m_Font = font.font->GetInstanceID();
        // All four insets differ, so swapped sides would show; they add 8 to widths and 6 to
        // heights.
        style.m_Padding.left = 3;
        style.m_Padding.right = 5;
        style.m_Padding.top = 2;
        style.m_Padding.bottom = 4;
    }
    // The body runs before the members are destroyed, so the cache is emptied while the test font
    // still exists.
    ~GUIStyleMeasureTest() override { TextRendering::ClearTextMeshGeneratorCache(); }

    // Returns the fixture's single content, so a second call changes the text behind a reference
    // kept from the first.
    GUIContent& Text(const std::u16string& text)
    {
        content.m_Text.CopyFrom(text.data(), static_cast<int32_t>(text.size()));
        return content;
    }

    // Declared first, so the time manager exists before the font and the state and is destroyed
    // after them.
    ScopedManager<TimeManager, kTimeManagerSlot> time;
    LayoutTestFont font;
    GUIState state;
    GUIStyle style;
    GUIContent content;
};
}

TEST_F(GUIStyleMeasureTest, SizeIsTheTextPlusPaddingAndEmptyContentIsOneLineHigh)
{
    const Vector2f size = style.CalcSize(state, Text(u"Hello"), Vector2f(0.0f, 0.0f));
    // Five characters of 10 make 50.
    EXPECT_EQ(50.0f + 8.0f, size.x);
    EXPECT_EQ(16.0f + 6.0f, size.y);

    const Vector2f empty = style.CalcSize(state, Text(u""), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(8.0f, empty.x);
    EXPECT_EQ(16.0f + 6.0f, empty.y);
    // A size asked of a bitmap font scales the line all the same.
    style.m_FontSize = 32;
    // Twice the font's 16 pixel line gives 32 before padding.
    EXPECT_EQ(32.0f + 6.0f, style.CalcSize(state, Text(u""), Vector2f(0.0f, 0.0f)).y);

    style.m_FixedWidth = 70.0f;
    style.m_FixedHeight = 30.0f;
    // Fixed sizes replace the measured ones entirely; padding is not added on top.
    EXPECT_EQ(Vector2f(70.0f, 30.0f), style.CalcSize(state, Text(u"Hello"), Vector2f(0.0f, 0.0f)));
}

TEST_F(GUIStyleMeasureTest, WordWrappedHeightFollowsTheWidthAndTheMinimumWidthIsSmall)
{
    // Fourteen characters with the two spaces, 140 wide on one line.
    GUIContent& words = Text(u"aaaa bbbb cccc");
    // Unwrapped the height stays one line whatever the width.
    EXPECT_EQ(16.0f + 6.0f, style.CalcHeight(state, words, 60.0f + 8.0f));
    float minWidth = 0.0f, maxWidth = 0.0f;
    style.CalcMinMaxWidth(state, words, minWidth, maxWidth);
    EXPECT_EQ(140.0f + 8.0f, minWidth);
    EXPECT_EQ(140.0f + 8.0f, maxWidth);

    style.m_WordWrap = 1;
    EXPECT_EQ(16.0f + 6.0f, style.CalcHeight(state, words, 200.0f + 8.0f));
    // Of the 100 pixels left after padding, "aaaa bbbb" takes 90 and "cccc" wraps, giving two
    // lines. At 60 only one 40 pixel word fits, giving three.
    EXPECT_EQ(2.0f * 16.0f + 6.0f, style.CalcHeight(state, words, 100.0f + 8.0f));
    EXPECT_EQ(3.0f * 16.0f + 6.0f, style.CalcHeight(state, words, 60.0f + 8.0f));
    style.CalcMinMaxWidth(state, words, minWidth, maxWidth);
    // The wrapped minimum is smaller than even one 40 pixel word, so it does not follow the
    // longest word.
    EXPECT_EQ(32.0f + 8.0f, minWidth);
    EXPECT_EQ(140.0f + 8.0f, maxWidth);
}

// Disabled, a style draws its normal state with the text alpha halved: the text's cached mesh
// carries the halved colour.
TEST_F(GUIStyleMeasureTest, DisabledDrawUsesHalfTheTextAlpha)
{
    style.m_States[kGUIStyleNormal].textColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    state.m_Enabled = 0;
    style.Draw(state, Rectf(0.0f, 0.0f, 100.0f, 30.0f), Text(u"Hello"), true, false, false, false);
    ASSERT_EQ(1, TextRendering::GetTextMeshCacheEntryCount());

    TextRendering::TextMeshRequest request;
    const std::u16string hello(u"Hello");
    request.text = hello.data();
    request.length = static_cast<int32_t>(hello.size());
    request.font = font.font;
    // Half of 255 is 127.5, rounded up to 128.
    request.color = PackedColorRGBA(255, 255, 255, 128);
    TextRendering::GetTextMeshEntry(request);
    // An equal request finds the entry the draw made; a different alpha would have added a second
    // one.
    EXPECT_EQ(1, TextRendering::GetTextMeshCacheEntryCount()) << "the draw asked for the half-alpha text";
}
