/*
 * Checks the layout through its public results: vertices, cursors, lines, indices and bounds. Each
 * case builds a Layout, which owns a test font and the vertices and runs Prepare and Generate in
 * its constructor, so the test body only reads the outcome. The expected numbers rest on
 * characters that advance by 10 and lines that are 16 high, with the baseline 12 below the top.
 */
#include <gtest/gtest.h>

#include <string>

#include "Modules/TextRendering/TextLayoutTestFont.h"
#include "Modules/TextRendering/TextMeshGenerator.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
dynamic_array<UIVertex> Sized(size_t count)
{
    dynamic_array<UIVertex> vertices;
    vertices.resize_initialized(count, UIVertex());
    return vertices;
}

// The member order matters: the font and the vertices must exist before the generator, which keeps
// references to both. One extra group of four vertices holds the closing line feed.
struct Layout
{
    explicit Layout(const std::u16string& text, const TextMeshGenerationSettings& settings = TextMeshGenerationSettings())
        : vertices(Sized(4 * (text.size() + 1))), generator(text.data(), int32_t(text.size()), *font.font, settings, vertices)
    {
        generator.Prepare();
        fits = generator.Generate();
    }

    LayoutTestFont font;
    dynamic_array<UIVertex> vertices;
    TextMeshGenerator generator;
    bool fits;
};

TextMeshGenerationSettings Wrapped(float width, float height = 3.4028235e38f)
{
    TextMeshGenerationSettings settings;
    settings.extents = Vector2f(width, height);
    return settings;
}
}

// Only the closing line feed is laid out, and it alone accounts for the four vertices, the line
// and the cursor.
TEST(TextMeshGenerator, EmptyTextIsOneLineOfOneHiddenCharacter)
{
    Layout layout(u"");
    EXPECT_TRUE(layout.fits);
    EXPECT_EQ(4, layout.generator.GetVertexCount());
    EXPECT_EQ(1u, layout.generator.GetLines().size());
    EXPECT_EQ(1u, layout.generator.GetCursorPositions().size());
}

TEST(TextMeshGenerator, CharactersAdvanceAndTabsStopAtMultiplesOfFourSpaces)
{
    Layout layout(u"\t\ta b");
    const dynamic_array<Vector2f>& cursors = layout.generator.GetCursorPositions();
    // Each tab moves to the next multiple of 40, then 'a', the space and 'b' take 10 each. The
    // sixth cursor belongs to the closing line feed.
    const float expectedX[] = { 0, 40, 80, 90, 100, 110 };
    for (size_t i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(expectedX[i], cursors[i].x) << i;
    EXPECT_FLOAT_EQ(0.0f, cursors[0].y) << "cursors stand at the top of their line";
    // 'a' is a quad 8 wide from the baseline 12 up to the line top.
    const UIVertex* a = &layout.vertices[8];
    EXPECT_FLOAT_EQ(80.0f, a[0].position.x);
    EXPECT_FLOAT_EQ(88.0f, a[1].position.x);
    EXPECT_FLOAT_EQ(0.0f, a[0].position.y);
    EXPECT_FLOAT_EQ(16.0f, a[2].position.y);
    EXPECT_EQ(24, layout.generator.GetVertexCount());
    const Rectf bounds = layout.generator.GetBounds();
    EXPECT_FLOAT_EQ(110.0f, bounds.width);
    EXPECT_FLOAT_EQ(16.0f, bounds.height);
}

TEST(TextMeshGenerator, WrapsAtWordsAndBreaksWordsWiderThanTheLine)
{
    struct Case { std::u16string text; float width; bool fits; std::vector<int32_t> lineStarts; };
    // "abcdef" breaks inside the word because 'd' would end at 40, past 35, and so does not fit.
    // "ab cd" needs 50, so it wraps at 45 but not at 55. In "ab  cd ef" both spaces stay on the
    // first line, and the second line starts at index 4.
    const Case cases[] = {
        { u"abcdef", 35.0f, false, { 0, 3 } },
        { u"ab cd", 45.0f, true, { 0, 3 } },
        { u"ab cd", 55.0f, true, { 0 } },
        { u"ab  cd ef", 45.0f, true, { 0, 4, 7 } },
    };
    for (const Case& c : cases)
    {
        Layout layout(c.text, Wrapped(c.width));
        EXPECT_EQ(c.fits, layout.fits) << c.width;
        const dynamic_array<UILineInfo>& lines = layout.generator.GetLines();
        ASSERT_EQ(c.lineStarts.size(), lines.size()) << std::string(c.text.begin(), c.text.end());
        for (size_t i = 0; i < lines.size(); ++i)
        {
            EXPECT_EQ(c.lineStarts[i], lines[i].startCharIdx);
            EXPECT_FLOAT_EQ(0.0f, layout.generator.GetCursorPositions()[lines[i].startCharIdx].x) << "a wrapped line starts at the margin";
            EXPECT_FLOAT_EQ(16.0f * i, lines[i].topY);
        }
    }
    // 'a', 'b' and the space make 30, the x at which the carried word began.
    Layout spaced(u"ab cd", Wrapped(45.0f));
    EXPECT_FLOAT_EQ(30.0f, spaced.generator.GetBounds().width) << "the wrapped line keeps its trailing space";
}

TEST(TextMeshGenerator, LinesBelowTheHeightAreDroppedUnlessGeneratedOutOfBounds)
{
    // The lines end at 16, 32 and 48, so the third passes the limit of 40. The two lines kept hold
    // two letters and two line feeds, which makes 16 vertices.
    Layout truncated(u"a\nb\nc", Wrapped(1000.0f, 40.0f));
    EXPECT_FALSE(truncated.fits);
    EXPECT_EQ(2u, truncated.generator.GetLines().size());
    EXPECT_EQ(16, truncated.generator.GetVertexCount());

    TextMeshGenerationSettings settings = Wrapped(1000.0f, 40.0f);
    settings.generateOutOfBounds = true;
    // The same text now keeps all five characters and the closing line feed, 24 vertices, yet
    // still reports that it does not fit.
    Layout kept(u"a\nb\nc", settings);
    EXPECT_FALSE(kept.fits);
    ASSERT_EQ(3u, kept.generator.GetLines().size());
    EXPECT_FLOAT_EQ(32.0f, kept.generator.GetLines()[2].topY);
    EXPECT_EQ(16, kept.generator.GetLines()[2].height);
    EXPECT_EQ(24, kept.generator.GetVertexCount());
}

TEST(TextMeshGenerator, MarkupHidesTagsBehindZeroAreaQuads)
{
    TextMeshGenerationSettings settings;
    settings.richText = true;
    Layout layout(u"<b>a</b>b", settings);
    EXPECT_EQ(40, layout.generator.GetVertexCount());
    // Indices 0 to 2 and 4 to 7 are the tags; the letters stand at 3 and 8, hence vertices 12 and
    // 32 below.
    for (int32_t hidden : { 0, 1, 2, 4, 5, 6, 7 })
    {
        const UIVertex* quad = &layout.vertices[4 * hidden];
        EXPECT_FLOAT_EQ(quad[0].position.x, quad[1].position.x) << hidden;
        EXPECT_FLOAT_EQ(quad[0].position.y, quad[2].position.y) << hidden;
    }
    EXPECT_FLOAT_EQ(0.0f, layout.vertices[12].position.x) << "vertex 4i is character i";
    EXPECT_FLOAT_EQ(8.0f, layout.vertices[13].position.x);
    // 'b' follows 'a' directly at 10, because the closing tag between them takes no width.
    EXPECT_FLOAT_EQ(10.0f, layout.vertices[32].position.x);
    EXPECT_EQ(uint32_t(TextRendering::kFontErrorStyle), layout.generator.GetErrorWord()) << "bold asked of a bitmap font";
    // Six indices for each of the two visible letters; hidden characters add none.
    EXPECT_EQ(6u * 2, layout.generator.GetSubMeshIndices(0).size());
}

TEST(TextMeshGenerator, CentredAndRightAlignedLines)
{
    struct Case { int32_t alignment; float firstX, boundsX; };
    // The line is 20 wide and is placed around x = 0, so its left edge lands at -10 when centred
    // and at -20 when right-aligned.
    for (const Case& c : { Case { 1, -10.0f, -10.0f }, Case { 2, -20.0f, -20.0f } })
    {
        TextMeshGenerationSettings settings;
        settings.alignment = c.alignment;
        settings.pixelRounding = true;
        Layout layout(u"ab", settings);
        EXPECT_FLOAT_EQ(c.firstX, layout.generator.GetCursorPositions()[0].x) << c.alignment;
        EXPECT_FLOAT_EQ(c.boundsX, layout.generator.GetBounds().x) << c.alignment;
        EXPECT_FLOAT_EQ(20.0f, layout.generator.GetBounds().width);
    }
}

TEST(TextMeshGenerator, TextBeyondSixteenBitIndicesIsCut)
{
    // Declared before the layout, whose constructor already logs the error.
    LogRecorder log;
    // One character over the limit: 4 * 16383 + 4 is 65536, so the text is cut to 16382
    // characters, and the closing line feed brings the slots back to 16383.
    Layout layout(std::u16string(16383, u'a'));
    EXPECT_EQ(1u, log.WithPrefix("String too long for TextMeshGenerator. Cutting off characters.").size());
    EXPECT_EQ(16383u, layout.generator.GetCursorPositions().size());
    EXPECT_EQ(4 * 16383, layout.generator.GetVertexCount());
}
