/*
 * Checks Text on a small bitmap font by calling its setters, size getters and OnPopulateMesh
 * directly, or by running a single rebuild pass. Drawing tests compare the vertices that reach a
 * VertexHelper with those in the text's own generator, so scale, pixel offset and the dropped
 * closing quad show as differences between the two. Font rebuild tests follow the static event on
 * Font through UiFontUpdateTracker to the tracked texts. That event and the tracker's dictionary
 * are static and outlive a test, so the fixture resets the event and tears the scene down before
 * the font.
 */
#include "managed/ui-package/text/Text.h"

#include <gtest/gtest.h>

#include <string>

#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/TextLayoutTestFont.h"
#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/UI/Canvas.h"
#include "managed/engine-api/text/Font.h"
#include "managed/ui-package/rendering/UiGraphicTestScene.h"
#include "managed/ui-package/rendering/VertexHelper.h"
#include "managed/ui-package/text/UiFontUpdateTracker.h"

namespace
{
using VorelEngine::Vector2;
using VorelEngine::UI::Text;
using VorelEngine::UI::UiFontUpdateTracker;
using VorelEngine::UI::VertexHelper;

// The handlers are delegates without a target, so their counts live at namespace scope instead of
// in the fixture.
int s_LayoutMarks = 0;
int s_GeometryMarks = 0;
void CountLayoutMark() { ++s_LayoutMarks; }
void CountGeometryMark() { ++s_GeometryMarks; }

// Texts on the size-16 bitmap test font (glyphs 8 x 16, advancing 10) under a 100 x 100 canvas.
class TextTest : public UiGraphicTests::UiGraphicTestScene
{
protected:
    // The event is cleared before any text exists, so a non-null handler seen later comes from the
    // test's own texts.
    void SetUp() override
    {
        UiGraphicTestScene::SetUp();
        VorelEngine::Font::textureRebuilt = nullptr;
        m_Font = std::make_unique<LayoutTestFont>();
        fontWrapper = reinterpret_cast<VorelEngine::Font*>(GetOrCreateScriptingWrapper(m_Font->font));
        canvas = MakeCanvas("Canvas");
    }
    void TearDown() override
    {
        // The scene goes first: UnfollowText finds a text's set through its live font, so a font
        // released earlier could no longer lead to it.
        UiGraphicTestScene::TearDown();
        m_Font.reset();
        VorelEngine::Font::textureRebuilt = nullptr;
    }

    // The default content "ab" gives two glyph quads, and the vertex counts below rest on it. The
    // font size stays at the default 14 unless a test sets another.
    Text* MakeText(const char* name, float width = 100.0f, float height = 40.0f, const char* content = "ab")
    {
        VorelEngine::GameObject* object = MakeElement(name, canvas->get_gameObject(), width, height);
        Add<VorelEngine::CanvasRenderer>(object);
        Text* text = Add<Text>(object);
        text->set_font(fontWrapper);
        text->set_text(OrvaneNewString(content));
        return text;
    }
    static VertexHelper* NewHelper()
    {
        VertexHelper* helper = OrvaneNew<VertexHelper>();
        helper->ctor();
        return helper;
    }
    // Gives 0 for a font without an entry as well as for an empty set; a test that must tell them
    // apart asks ContainsKey.
    static int32_t TrackedTextsOf(VorelEngine::Font* font)
    {
        UiFontUpdateTracker::TextSet* texts = nullptr;
        return UiFontUpdateTracker::s_TrackedTexts->TryGetValue(font, &texts) ? texts->get_Count() : 0;
    }

    std::unique_ptr<LayoutTestFont> m_Font;
    // Managed wrapper of the font that m_Font owns, and the key under which the tracker files
    // these texts.
    VorelEngine::Font* fontWrapper = nullptr;
    VorelEngine::Canvas* canvas = nullptr;
};

// Comparing the delegate pointer catches a second subscription, because combining two handlers
// makes a new delegate object.
TEST_F(TextTest, TextsOfOneFontShareOneSubscriptionUntilTheLastIsUntracked)
{
    Text* first = MakeText("First");
    System::Action1<VorelEngine::Font*>* subscription = VorelEngine::Font::textureRebuilt;
    ASSERT_NE(nullptr, subscription);
    Text* second = MakeText("Second");
    // MakeText has already tracked this text by giving it a font, so this call is a duplicate that
    // the set must drop.
    UiFontUpdateTracker::FollowText(second);
    EXPECT_EQ(2, TrackedTextsOf(fontWrapper)) << "each text once";
    EXPECT_EQ(subscription, VorelEngine::Font::textureRebuilt) << "subscribed once";

    // A font nobody uses is not asked about; null and fontless texts are ignored.
    LayoutTestFont other;
    UiFontUpdateTracker::RebuildTextsOf(reinterpret_cast<VorelEngine::Font*>(GetOrCreateScriptingWrapper(other.font)));
    UiFontUpdateTracker::FollowText(nullptr);
    UiFontUpdateTracker::UnfollowText(nullptr);

    // Disabling a text untracks it. The first step, 2 to 1, must keep entry and subscription; the
    // second empties the set, which drops the entry and, with no font left, the subscription.
    first->set_enabled(false);
    EXPECT_EQ(1, TrackedTextsOf(fontWrapper));
    EXPECT_EQ(subscription, VorelEngine::Font::textureRebuilt);
    second->set_enabled(false);
    EXPECT_FALSE(UiFontUpdateTracker::s_TrackedTexts->ContainsKey(fontWrapper));
    EXPECT_EQ(nullptr, VorelEngine::Font::textureRebuilt);
}

TEST_F(TextTest, AGlyphTextureRebuildRedrawsTheTextUnlessItCameFromItsOwnPopulation)
{
    Text* text = MakeText("Text");
    RunPass();
    ASSERT_TRUE(text->GetRenderGenerator()->m_HasGenerated);
    ASSERT_FALSE(text->m_GeometryStale);

    // The event reaches the text only through RebuildTextsOf, so this also depends on MakeText
    // having tracked it.
    m_Font->font->RaiseTextureRebuilt();
    EXPECT_FALSE(text->GetRenderGenerator()->m_HasGenerated) << "the layout is made again";
    EXPECT_TRUE(text->m_GeometryStale);
    // This pass generates again and clears the stale flag, giving the ignored rebuild below a
    // settled state to leave untouched.
    RunPass();
    EXPECT_TRUE(text->GetRenderGenerator()->m_HasGenerated);

    // Set by hand to imitate a rebuild raised while the text itself is generating; reacting then
    // would throw away the layout being made.
    text->m_IgnoreFontRebuild = true;
    m_Font->font->RaiseTextureRebuilt();
    EXPECT_TRUE(text->GetRenderGenerator()->m_HasGenerated);
    EXPECT_FALSE(text->m_GeometryStale);
    text->m_IgnoreFontRebuild = false;
}

// The cases run in order on one text and each builds on the state the last one left: "same text"
// is no change only because "new text" has just set "abc". Moving or removing a case can change
// the counts expected of those after it.
TEST_F(TextTest, SettersMarkOnlyWhatTheirChangeAffects)
{
    Text* text = MakeText("Text", 100.0f, 40.0f, "");
    text->AddLayoutStaleHandler(OrvaneNewDelegate<System::Action>(nullptr, &CountLayoutMark));
    text->AddGeometryStaleHandler(OrvaneNewDelegate<System::Action>(nullptr, &CountGeometryMark));
    const struct
    {
        const char* change;
        void (*apply)(Text*);
        int geometry, layout;
    } cases[] = {
        { "empty on empty", [](Text* t) { t->set_text(OrvaneNewString("")); }, 0, 0 },
        { "null on empty", [](Text* t) { t->set_text(nullptr); }, 0, 0 },
        { "new text", [](Text* t) { t->set_text(OrvaneNewString("abc")); }, 1, 1 },
        { "same text", [](Text* t) { t->set_text(OrvaneNewString("abc")); }, 0, 0 },
        { "empty on text", [](Text* t) { t->set_text(OrvaneNewString("")); }, 1, 0 },
        { "align by geometry", [](Text* t) { t->set_alignByGeometry(true); }, 1, 0 },
        { "font size", [](Text* t) { t->set_fontSize(20); }, 1, 1 },
        { "same font size", [](Text* t) { t->set_fontSize(20); }, 0, 0 },
        { "line spacing", [](Text* t) { t->set_lineSpacing(1.5f); }, 1, 1 },
        { "alignment", [](Text* t) { t->set_alignment(4); }, 1, 1 },
        { "same font", [](Text* t) { t->set_font(t->get_font()); }, 0, 0 },
    };
    for (const auto& c : cases)
    {
        s_LayoutMarks = s_GeometryMarks = 0;
        c.apply(text);
        EXPECT_EQ(c.geometry, s_GeometryMarks) << c.change;
        EXPECT_EQ(c.layout, s_LayoutMarks) << c.change;
    }
    // The content left by "empty on text" is still there, since no later case sets it: a real
    // string of length 0, not null.
    EXPECT_EQ(0, text->m_Content->length);
}

TEST_F(TextTest, ABitmapFontAtHalfItsSizeDrawsItsQuadsAtHalfScale)
{
    Text* text = MakeText("Text");
    text->set_fontSize(8);
    // The ratio is the font's own size over the wanted one, 16 / 8 = 2 generated pixels to a unit.
    EXPECT_EQ(2.0f, text->UnitPixelRatio());
    EXPECT_EQ(0, text->BuildGenerationSettings(Vector2 { 10.0f, 10.0f }).fontSize) << "a bitmap font keeps its own size";

    VertexHelper* helper = NewHelper();
    text->OnPopulateMesh(helper);
    System::Collections::Generic::List<VorelEngine::UIVertex>* generated = text->GetRenderGenerator()->get_verts();
    ASSERT_EQ(12, generated->get_Count()) << "two glyph quads and the closing one";
    ASSERT_EQ(8, helper->get_VertexCount()) << "the closing quad is not drawn";
    // Two triangles for each drawn quad, 2 x 6 = 12 indices. That this equals the number of
    // generated vertices is a coincidence.
    EXPECT_EQ(12, helper->get_IndexCount());
    for (int32_t i = 0; i < helper->get_VertexCount(); ++i)
    {
        VorelEngine::UIVertex vertex {};
        helper->ReadVertex(vertex, i);
        // Index i means the same vertex on both sides because only the tail of the generated list
        // is dropped. Dividing by the ratio of 2 turns a generated x of 16 into 8.
        EXPECT_FLOAT_EQ(generated->get_Item(i).position.x / 2.0f, vertex.position.x) << i;
        EXPECT_FLOAT_EQ(generated->get_Item(i).position.y / 2.0f, vertex.position.y) << i;
    }
    // A flag left set would make the text ignore every later rebuild of its font texture.
    EXPECT_FALSE(text->m_IgnoreFontRebuild);
}

// On a pixel-perfect canvas the first vertex is moved onto the pixel grid and every other vertex
// by the same amount; a first vertex already on the grid moves nothing.
TEST_F(TextTest, QuadsAreSnappedToPixelsAsOneBlock)
{
    static_cast<UI::Canvas*>(canvas->m_CachedPtr)->SetPixelPerfect(true);
    const struct
    {
        float placedAt;  // the element's x from the centre of the canvas
        bool shifted;
    } cases[] = { { 0.25f, true }, { 0.0f, false } };
    for (const auto& c : cases)
    {
        Text* text = MakeText("Text");
        // At the font's own size the ratio is 16 / 16 = 1, so the pixel offset is the only
        // difference between generated and drawn positions.
        text->set_fontSize(16);
        text->GetOwnRect()->set_anchoredPosition(Vector2 { c.placedAt, 0.0f });
        VertexHelper* helper = NewHelper();
        text->OnPopulateMesh(helper);
        System::Collections::Generic::List<VorelEngine::UIVertex>* generated = text->GetRenderGenerator()->get_verts();
        ASSERT_EQ(8, helper->get_VertexCount());
        VorelEngine::UIVertex first {};
        helper->ReadVertex(first, 0);
        // The offset is measured on vertex 0 and then required of the other seven. Rounding each
        // vertex by itself could pass for the first one but would change the width or height of
        // glyphs.
        const Vector2 offset { first.position.x - generated->get_Item(0).position.x, first.position.y - generated->get_Item(0).position.y };
        EXPECT_EQ(c.shifted, offset.x != 0.0f || offset.y != 0.0f) << c.placedAt;
        for (int32_t i = 1; i < helper->get_VertexCount(); ++i)
        {
            VorelEngine::UIVertex vertex {};
            helper->ReadVertex(vertex, i);
            EXPECT_FLOAT_EQ(generated->get_Item(i).position.x + offset.x, vertex.position.x) << c.placedAt << " " << i;
            EXPECT_FLOAT_EQ(generated->get_Item(i).position.y + offset.y, vertex.position.y) << c.placedAt << " " << i;
        }
    }
}

// With convertCase at -2 the settings carry the text's own size, where the bitmap case above got
// 0, and the ratio is the canvas scale of 2 instead of 16 / 14.
TEST_F(TextTest, ADynamicFontFollowsTheCanvasScaleAndGetsTheWantedSize)
{
    Text* text = MakeText("Text");
    TextRendering::FontCore& core = m_Font->font->GetCore();
    const int32_t convertCase = core.convertCase;
    core.convertCase = -2;
    canvas->set_scaleFactor(2.0f);
    EXPECT_EQ(2.0f, text->UnitPixelRatio());
    const VorelEngine::TextGenerationSettings settings = text->BuildGenerationSettings(Vector2 { 10.0f, 10.0f });
    // Size and best-fit limits are the defaults 14, 10 and 40, passed on unscaled; the canvas
    // scale travels separately in scaleFactor.
    EXPECT_EQ(14, settings.fontSize);
    EXPECT_EQ(10, settings.resizeTextMinSize);
    EXPECT_EQ(40, settings.resizeTextMaxSize);
    EXPECT_EQ(2.0f, settings.scaleFactor);
    // The checks above are EXPECTs, which carry on after a failure, so this restore is reached; an
    // ASSERT before it could skip it.
    core.convertCase = convertCase;
}

// A generator list shorter than one quad (here left from a cached layout) draws nothing, and a
// failing population still clears the flag that hides font rebuilds.
TEST_F(TextTest, FewerThanFourGeneratorVerticesEmptyTheBuilderAndTheFlagAlwaysClears)
{
    Text* text = MakeText("Text");
    VertexHelper* helper = NewHelper();
    // Fills the builder with 8 vertices and leaves a cached layout, which the next call reuses
    // because the settings are the same.
    text->OnPopulateMesh(helper);
    ASSERT_EQ(8, helper->get_VertexCount());
    VorelEngine::TextGenerator* generator = text->GetRenderGenerator();
    // Cutting the list by hand works only while that layout counts as generated; a new generation
    // would fill it again. The 8 vertices of the first call must then be gone, not merely left
    // alone.
    generator->m_Verts->_size = 3;
    text->OnPopulateMesh(helper);
    EXPECT_EQ(0, helper->get_VertexCount());
    EXPECT_EQ(0, helper->get_IndexCount());
    EXPECT_FALSE(text->m_IgnoreFontRebuild);

    // Invalidate drops the cached layout, so the next call has to generate with the disposed
    // generator and fails instead of reusing old vertices.
    generator->Dispose();
    generator->Invalidate();
    const std::string raised = DescribeRaised([&] { text->OnPopulateMesh(helper); });
    // Searching backwards from position 0 can match only at the start, so this tests the
    // exception's type and lets any message follow.
    EXPECT_EQ(0u, raised.rfind("System.ArgumentNullException", 0)) << raised;
    EXPECT_FALSE(text->m_IgnoreFontRebuild);
}

TEST_F(TextTest, WithoutAFontNothingIsGeneratedAndTheBuilderKeepsItsGeometry)
{
    Text* text = MakeText("Text");
    text->set_font(nullptr);
    VertexHelper* helper = NewHelper();
    // A marker vertex: a count of 1 afterwards shows that the builder was neither cleared nor
    // filled, unlike the short list above, which empties it.
    helper->AppendVertex(VorelEngine::UIVertex::simpleVert);
    text->OnPopulateMesh(helper);
    EXPECT_EQ(1, helper->get_VertexCount());
    EXPECT_FALSE(text->GetRenderGenerator()->m_HasGenerated);
}

TEST_F(TextTest, PreferredSizesComeFromTheLayoutGeneratorInRectangleUnits)
{
    // Glyphs advance 10 and lines are 16 tall; at size 8 the font draws at half scale.
    Text* text = MakeText("Text", 25.0f, 40.0f, "abcdef");
    text->set_fontSize(8);
    // The width ignores wrapping: six glyphs of 10 pixels make 60, and 60 / 2 = 30 units, more
    // than the 25 the element has.
    EXPECT_FLOAT_EQ(30.0f, text->get_IdealWidth());
    // The 50 pixels hold five glyphs, so the sixth starts a second line: 2 x 16 = 32 pixels, or 16
    // units.
    EXPECT_FLOAT_EQ(16.0f, text->get_IdealHeight()) << "wrapped at 25 units, 50 glyph pixels: two lines";
    // Measuring with a generator of its own keeps a size query from replacing the layout used for
    // drawing.
    EXPECT_FALSE(text->GetRenderGenerator()->m_HasGenerated) << "the drawing generator is not used";
    EXPECT_EQ(0.0f, text->get_LeastWidth());
    EXPECT_EQ(-1.0f, text->get_StretchHeight());
}

TEST(TextAnchorTest, EachAnchorHasItsPivotAndAnyOtherTheLowerLeft)
{
    // Anchors run left to right in rows from the top, so anchor % 3 gives the column and anchor /
    // 3 the row: 5 is column 2 of row 1, pivot (1, 0.5).
    const Vector2 expected[] = { { 0, 1 }, { 0.5f, 1 }, { 1, 1 }, { 0, 0.5f }, { 0.5f, 0.5f }, { 1, 0.5f }, { 0, 0 }, { 0.5f, 0 }, { 1, 0 } };
    for (int32_t anchor = 0; anchor < 9; ++anchor)
        EXPECT_TRUE(Text::AnchorPivot(anchor) == expected[anchor]) << anchor;
    const Vector2 lowerLeft { 0, 0 };
    // 9 and -1 lie just outside the range on either side; both get the pivot of anchor 6.
    EXPECT_TRUE(Text::AnchorPivot(9) == lowerLeft);
    EXPECT_TRUE(Text::AnchorPivot(-1) == lowerLeft);
}
}
