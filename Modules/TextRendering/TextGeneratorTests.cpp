/*
 * Checks the text generator against a test font whose glyphs advance 10 and whose lines are 16
 * tall, so expected positions can be worked out by hand. The tests cover best-fit sizing, the
 * state left by a failed run, and anchoring around a pivot. Each one builds a request, runs it
 * through the local Populate helper and reads the generator's results.
 */
#include <gtest/gtest.h>

#include <string>

#include "Modules/TextRendering/TextGenerator.h"
#include "Modules/TextRendering/TextLayoutTestFont.h"

namespace
{
// Size 16 is the test font's own size, so glyph metrics apply unscaled. The remaining fields keep
// their defaults unless a test sets them.
TextGenerationRequest Request(TextRendering::Font* font)
{
    TextGenerationRequest request;
    request.font = font;
    request.fontSize = 16;
    request.extents = Vector2f(100.0f, 100.0f);
    return request;
}

bool Populate(TextGenerator& generator, const std::u16string& text, const TextGenerationRequest& request, uint32_t& error)
{
    return generator.Populate(text.data(), int32_t(text.size()), request, error);
}
}

TEST(TextGenerator, BestFitFindsTheLargestSizeThatFits)
{
    LayoutTestFont font;
    TextGenerationRequest request = Request(font.font);
    // One line of size s is s tall: it fits 24.5 pixels up to size 24.
    request.extents = Vector2f(1000.0f, 24.5f);
    request.resizeTextForBestFit = true;
    request.resizeTextMinSize = 10;
    request.resizeTextMaxSize = 40;
    // Deliberately outside the expected answer: 33 would be too tall for 24.5, so a result of 24
    // shows that the search chose the size.
    request.fontSize = 33;
    TextGenerator generator;
    uint32_t error = 0;
    EXPECT_TRUE(Populate(generator, u"ab", request, error));
    EXPECT_EQ(24, generator.GetFontSizeUsed());

    request.verticalOverflow = request.horizontalOverflow = 1;
    EXPECT_TRUE(Populate(generator, u"ab", request, error));
    EXPECT_EQ(33, generator.GetFontSizeUsed()) << "with both overflows best fit does not run";

    request.verticalOverflow = request.horizontalOverflow = 0;
    // The range is now 10 to 5. The rectangle is roomy and the requested size is 600, so only the
    // handling of the range can produce 10.
    request.resizeTextMaxSize = 5;
    request.fontSize = 600;
    request.extents = Vector2f(1000.0f, 1000.0f);
    EXPECT_TRUE(Populate(generator, u"ab", request, error));
    EXPECT_EQ(10, generator.GetFontSizeUsed()) << "a maximum below the minimum is the minimum";
}

TEST(TextGenerator, WithoutAFontKeepsThePreviousLists)
{
    LayoutTestFont font;
    TextGenerator generator;
    uint32_t error = 0;
    ASSERT_TRUE(Populate(generator, u"abc", Request(font.font), error));
    // Three letters plus the closing line feed.
    EXPECT_EQ(4, generator.GetCharacterCount());
    EXPECT_FALSE(Populate(generator, u"abc", Request(nullptr), error));
    EXPECT_EQ(uint32_t(TextRendering::kFontErrorNoFont), error);
    EXPECT_FALSE(generator.IsValid());
    // The count drops to zero after the failure, yet the lists still hold the earlier run: 4
    // characters with 4 vertices each make 16 vertices.
    EXPECT_EQ(0, generator.GetCharacterCount());
    EXPECT_EQ(16u, generator.GetVertices().size());
    EXPECT_EQ(4u, generator.GetCharacters().size());
}

TEST(TextGenerator, MiddleCentreAnchorWithCentredPivotCentresTheBlock)
{
    LayoutTestFont font;
    TextGenerationRequest request = Request(font.font);
    request.textAnchor = 4;
    request.pivot = Vector2f(0.5f, 0.5f);
    TextGenerator generator;
    uint32_t error = 0;
    ASSERT_TRUE(Populate(generator, u"ab", request, error));
    const dynamic_array<UICharInfo>& characters = generator.GetCharacters();
    EXPECT_FLOAT_EQ(-10.0f, characters[0].cursorPos.x);
    EXPECT_FLOAT_EQ(10.0f, characters[1].cursorPos.x + characters[1].charWidth);
    ASSERT_EQ(1u, generator.GetLines().size());
    const UILineInfo& line = generator.GetLines()[0];
    EXPECT_FLOAT_EQ(8.0f, line.topY);
    EXPECT_FLOAT_EQ(-8.0f, line.topY - line.height);
    EXPECT_FLOAT_EQ(8.0f, characters[0].cursorPos.y);
    EXPECT_FLOAT_EQ(100.0001f, generator.GetRectExtents().width);
    EXPECT_EQ(8u, generator.GetVertices().size() - 4) << "the closing line feed keeps its four vertices";
}
