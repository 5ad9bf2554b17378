/*
 * Checks fonts from four sides: glyph look-ups in a filled table, the stored form and its
 * conversion from older versions, the search for faces, and packing rendered glyphs into the
 * texture. The look-up and storage tests mostly add glyph records by hand and need no face. The
 * face tests load embedded font files and render from them directly, while the texture tests go
 * through PrepareGlyphs and compare the font's records with the uploads the test device recorded.
 * Several expected numbers depend on FontCore's defaults, such as a padding of 1 and a 256 by 256
 * texture.
 */
#include "Modules/TextRendering/Public/FontTestFixtures.h"

using namespace TextRendering;
using namespace FontTesting;

namespace
{
// Flattens a font into one string so that two fonts can be compared as text. Font data and
// fallback fonts appear only as counts, and a glyph's size, style and scale are left out, so a
// difference in those goes unnoticed. The first part is cut at 255 characters, which a long font
// name could use up.
std::string DescribeFont(Font& font)
{
    const FontCore& core = font.GetCore();
    char text[256];
    std::snprintf(text, sizeof(text), "%s|%g|%d|%d|%g|%d|%d|%d|%g|%g|%g|%u|%d|%d|%d|", font.GetName(), font.GetLineSpacing(), font.GetFontSize(),
        core.asciiStartOffset, core.tracking, core.characterSpacing, core.characterPadding, core.convertCase, core.pixelScale, core.ascent,
        core.descent, core.defaultStyle, core.fontRenderingMode, core.useLegacyBoundsCalculation, core.shouldRoundAdvanceValue);
    std::string result = text;
    for (const CharacterInfo& glyph : core.characterRects)
    {
        std::snprintf(text, sizeof(text), "[%d %g %g %g %g %g %g %g %g %g %d]", glyph.index, glyph.uv.x, glyph.uv.y, glyph.uv.width, glyph.uv.height,
            glyph.vert.x, glyph.vert.y, glyph.vert.width, glyph.vert.height, glyph.advance, glyph.flipped);
        result += text;
    }
    for (const KerningEntry& pair : core.kerningValues)
        result += std::to_string(pair.first) + "," + std::to_string(pair.second) + "=" + std::to_string(pair.amount) + ";";
    for (const core::string& name : core.fontNames)
        result += std::string(name.c_str()) + ";";
    result += std::to_string(core.fontData.size()) + ";" + std::to_string(core.fallbackFonts.size());
    return result;
}
}

// ---------------------------------------------------------------------------------------------
// Glyph look-ups

TEST(Font, LookupsNormaliseSizeAndStyleOfBitmapFonts)
{
    ScopedFont font;
    MakeBitmapFont(*font.font);
    Rectf vert, uv;
    bool flipped = true;
    struct Case { int32_t size, style; uint32_t expectedError; };
    // A bitmap font has one size and style, so the look-up still finds 'b' and reports what it
    // ignored: bit 1 for a size other than 0 or the font's 16, bit 2 for a style. Size 13 with
    // style 1 sets both, giving 3.
    const Case cases[] = { { 0, 0, 0 }, { 16, 0, 0 }, { 13, 0, 1 }, { 600, 0, 1 }, { 16, 2, 2 }, { 13, 1, 3 } };
    for (const Case& c : cases)
    {
        uint32_t error = 0;
        EXPECT_TRUE(font->GetGlyph('b', c.size, c.style, &error, 1.0f, vert, uv, flipped)) << c.size << " " << c.style;
        EXPECT_FLOAT_EQ(0.1f, uv.x);
        EXPECT_EQ(c.expectedError, error) << c.size << " " << c.style;
    }
    EXPECT_FALSE(flipped);
    EXPECT_FALSE(font->GetGlyph('z', 0, 0, nullptr, 1.0f, vert, uv, flipped));
    // uv still held the rectangle of 'b', 0.1 wide, so a width of 0 shows that a miss clears the
    // output.
    EXPECT_FLOAT_EQ(0.0f, uv.width);
    EXPECT_FLOAT_EQ(0.0f, font->GetAdvance('z', 0, 0, nullptr, 1.0f));
    font.Core().tracking = 1.5f;
    // Tracking multiplies the stored advance: 10 * 1.5 = 15.
    EXPECT_FLOAT_EQ(15.0f, font->GetAdvance('a', 0, 0, nullptr, 1.0f));
}

TEST(Font, DynamicFontsLookUpSizeZeroAsFontSizeAndCapAt500)
{
    ScopedFont font;
    font.Core().convertCase = -2;
    font->SetFontSize(20);
    font->AddGlyph(Rectf(), Rectf(), 'x', false, 20, 0, 11.0f, 1.0f);
    // Stored at size 500, so the request for 600 below can find it only if the look-up caps the
    // size first.
    font->AddGlyph(Rectf(), Rectf(), 'x', false, 500, 1, 99.0f, 1.0f);
    uint32_t error = 0;
    EXPECT_FLOAT_EQ(11.0f, font->GetAdvance('x', 0, 0, &error, 1.0f));
    EXPECT_FLOAT_EQ(99.0f, font->GetAdvance('x', 600, 1, &error, 1.0f));
    // 'x' exists at size 20 in style 0 alone. A dynamic font does not fall back to that record as
    // a bitmap font would; the advance is 0 until the style has a glyph of its own.
    EXPECT_FLOAT_EQ(0.0f, font->GetAdvance('x', 20, 1, &error, 1.0f));
    EXPECT_EQ(0u, error) << "dynamic fonts honour any size and style";
}

TEST(Font, CharacterToIndexConvertsCaseOnTheLowByte)
{
    ScopedFont font;
    font.Core().asciiStartOffset = 32;
    struct Case { int32_t convertCase; uint32_t character; int32_t index; };
    // Without conversion the whole code counts: 0x141 - 32 = 289. With conversion just the low
    // byte is used, as a signed char: 0x141 becomes 0x41, 'A', giving 33, and both 0xE9 and 0x1E9
    // become -23, giving -55.
    const Case cases[] = {
        { 1, 'a', 33 }, { 1, 'A', 33 }, { 2, 'A', 65 }, { 2, 'a', 65 }, { 0, 0x141, 0x141 - 32 },
        { 1, 0x141, 0x41 - 32 }, { 1, 0xE9, -23 - 32 }, { 2, 0x1E9, -23 - 32 },
    };
    for (const Case& c : cases)
    {
        font.Core().convertCase = c.convertCase;
        EXPECT_EQ(c.index, font->CharacterToIndex(c.character)) << c.convertCase << " " << c.character;
    }
    // A start so far from the code that no int holds the difference gives no glyph.
    font.Core().convertCase = 0;
    font.Core().asciiStartOffset = INT32_MIN;
    EXPECT_EQ(-1, font->CharacterToIndex(1));
    font.Core().asciiStartOffset = INT32_MAX;
    // Unsigned arithmetic would give 1 here. The expected -1 fits a code read as a signed int:
    // INT32_MIN minus INT32_MAX does not fit in 32 bits.
    EXPECT_EQ(-1, font->CharacterToIndex(0x80000000u));
    EXPECT_EQ(0, font->CharacterToIndex(INT32_MAX));
    font.Core().asciiStartOffset = 32;
    // A negative index finds no glyph, even where the table has records.
    font.Core().convertCase = 1;
    font->AddGlyph(Rectf(), Rectf(), 0xFFFFFFFFu, false, 0, 0, 4.0f, 1.0f);
    EXPECT_FLOAT_EQ(0.0f, font->GetAdvance(0xE9, 0, 0, nullptr, 1.0f));
}

TEST(Font, GlyphIndexTakesPositionsForMinusOneAndKeepsTheFirstOfEqualGlyphs)
{
    ScopedFont font;
    font->SetFontSize(12);
    dynamic_array<CharacterInfo>& table = font.Core().characterRects;
    for (int32_t i = 0; i < 3; ++i)
    {
        CharacterInfo glyph;
        glyph.index = -1;
        glyph.advance = float(i + 1);
        table.push_back(glyph);
    }
    // Positions turn the first two records into indices 0 and 1, and their size 0 into 12. The
    // third then equals the second in index, size, style and scale, so the sorted index holds two
    // glyphs while the table keeps three. Advance 2 rather than 3 for index 1 shows that the
    // earlier record wins.
    table[2].index = 1;  // the same glyph as the record at position 1
    font->RebuildGlyphIndex();
    EXPECT_EQ(3u, table.size());
    EXPECT_EQ(2u, font.Core().glyphIndex.size());
    EXPECT_EQ(12, table[0].size);
    EXPECT_FLOAT_EQ(1.0f, font->GetAdvance(0, 0, 0, nullptr, 1.0f));
    EXPECT_FLOAT_EQ(2.0f, font->GetAdvance(1, 0, 0, nullptr, 1.0f));
}

TEST(Font, CharacterIndexAtWidth)
{
    ScopedFont font;
    MakeBitmapFont(*font.font);
    struct Case { std::u16string text; float width; int32_t expected; };
    // Each letter advances 10 pixels. Width 25 falls between 20 and 30, inside the third letter,
    // so the index is 2; width 30 is exactly the whole text and gives its length, 3. The -1 case
    // combines a letter without a glyph with a width far past the text.
    const Case cases[] = { { u"", 5.0f, 0 }, { u"abc", 25.0f, 2 }, { u"abc", 30.0f, 3 }, { u"abc", 9.0f, 0 }, { u"abz", 100.0f, -1 } };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, font->GetCharacterIndexAtWidth(c.text.data(), int32_t(c.text.size()), 0, 0, c.width)) << c.width;
}

TEST(Font, HasCharacterOfDynamicAndBitmapFonts)
{
    ScopedFont bitmap;
    MakeBitmapFont(*bitmap.font);
    EXPECT_TRUE(bitmap->HasCharacter('a'));
    EXPECT_FALSE(bitmap->HasCharacter('z'));
    ScopedFont dynamic;
    // This font has neither glyphs nor faces, so the answer comes from the code alone. 0x100 and
    // 0x141 differ only in the low byte, 0x00 against 0x41, and 31 lies just below the first
    // printable code.
    dynamic.Core().convertCase = -2;
    EXPECT_FALSE(dynamic->HasCharacter(0x100));
    EXPECT_TRUE(dynamic->HasCharacter(0x141));
    EXPECT_FALSE(dynamic->HasCharacter(31));
}

TEST(Font, AwakeConvertsGridFontsAgainstTheTextureWidth)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(256, 64, kTexFormatAlpha8, 0, 1, -1));
    ScopedFont font;
    font->SetTexture(texture->GetInstanceID());
    font->SetLineSpacing(1.0f);
    // A negative scale marks glyphs still measured in grid cells, here 16 to a row. Waking divides
    // the texture width by it, 256 / 16 = 16 pixels per cell, multiplies quads, advances and line
    // spacing by that, and leaves 1 / 16 = 0.0625 as the scale. The height of 64 plays no part: it
    // would give 4.
    font.Core().pixelScale = -16.0f;
    font->AddGlyph(Rectf(), Rectf(0, 0, 1, -1), 'a', false, 0, 0, 1.0f, 1.0f);
    font->AwakeFromLoad(1);
    EXPECT_FLOAT_EQ(0.0625f, font.Core().pixelScale);
    const CharacterInfo& glyph = font.Core().characterRects[0];
    EXPECT_FLOAT_EQ(16.0f, glyph.vert.width);
    EXPECT_FLOAT_EQ(-16.0f, glyph.vert.height);
    EXPECT_FLOAT_EQ(16.0f, glyph.advance);
    EXPECT_FLOAT_EQ(16.0f, font->GetLineSpacing());
    EXPECT_EQ(texture->GetInstanceID(), font->GetGlyphTextureID());
}

TEST(Font, DynamicFontWithoutNamesLogsAndUsesArial)
{
    LogRecorder log;
    ScopedFont font;
    font.Core().convertCase = -2;
    font->AwakeFromLoad(2);
    EXPECT_EQ(1u, log.WithPrefix("Font does not contain font names!").size());
    ASSERT_EQ(1u, font.Core().fontNames.size());
    EXPECT_STREQ("Arial", font.Core().fontNames[0].c_str());
}

// ---------------------------------------------------------------------------------------------
// Stored form

namespace
{
// The fields of older stored fonts that the conversions read; a font at the given class version.
struct StoredGlyphWithWidth
{
    uint32_t index = 0;
    Rectf uv = Rectf(0, 0, 0, 0);
    Rectf vert = Rectf(0, 0, 0, 0);
    float width = 0.0f;
    bool flipped = false;
    static const char* GetTypeString() { return "CharacterInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(index, "index");
        StoredRect storedUV { uv }, storedVert { vert };
        transfer.Transfer(storedUV, "uv");
        transfer.Transfer(storedVert, "vert");
        transfer.Transfer(width, "width");
        transfer.Transfer(flipped, "flipped");
        transfer.Align();
    }
};

// The order of the Transfer calls is the order of the bytes, and the grid fields are written only
// up to version 3. The defaults describe a version-4 font; a test changes just the fields it is
// about.
struct StoredOldFont
{
    int32_t version = 4;
    core::string name = core::string("Old");
    float lineSpacing = 16.0f;
    float fontSize = 12.9f;
    int32_t asciiStartOffset = 0;
    int32_t convertCase = 0;
    dynamic_array<StoredGlyphWithWidth> glyphs;
    float ascent = 12.0f;
    int32_t renderingMode = 0;
    bool gridFont = false;
    int32_t countX = 16, countY = 16;
    dynamic_array<StoredCharacterAdvance> perCharacterKerning;

    static const char* GetTypeString() { return "Font"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(lineSpacing, "m_LineSpacing");
        transfer.Transfer(fontSize, "m_FontSize");
        transfer.Transfer(asciiStartOffset, "m_AsciiStartOffset");
        transfer.Transfer(convertCase, "m_ConvertCase");
        transfer.Transfer(glyphs, "m_CharacterRects");
        transfer.Align();
        transfer.Transfer(ascent, "m_Ascent");
        transfer.Transfer(renderingMode, "m_FontRenderingMode");
        if (version <= 3)
        {
            transfer.Transfer(gridFont, "m_GridFont");
            transfer.Align();
            transfer.Transfer(countX, "m_FontCountX");
            transfer.Transfer(countY, "m_FontCountY");
            transfer.Transfer(perCharacterKerning, "m_PerCharacterKerning");
        }
    }
};

// Writes the old layout, describes it in a type tree and lets the font read it by conversion.
// Bytes and tree must come from the same object, because its version decides which fields are
// present. A failed read ends this helper but not the calling test.
void ReadStored(StoredOldFont& stored, Font& font)
{
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
    TypeTree tree;
    BuildTypeTree(stored, tree);
    ASSERT_TRUE(ReadConvertingBytes(font, bytes, tree));
}
}

TEST(FontSerialization, EveryFieldThroughEverySerializer)
{
    ScopedFont font;
    font->SetName("Sample");
    MakeBitmapFont(*font.font);
    font->SetLineSpacing(18.5f);
    // The FontCore fields set below differ from their defaults, so a serializer that drops one
    // changes the string DescribeFont builds.
    FontCore& core = font.Core();
    core.asciiStartOffset = 3;
    core.tracking = 1.25f;
    core.characterSpacing = 2;
    core.characterPadding = 3;
    core.convertCase = 1;
    // Pushed in (first, second) order, which kerningValues has to keep.
    core.kerningValues.push_back(KerningEntry { 'a', 'b', -1.5f });
    core.kerningValues.push_back(KerningEntry { 'a', 'c', 0.5f });
    core.pixelScale = 0.5f;
    // Five bytes, not a multiple of four, so the padding after the data is exercised too.
    for (char byte : { 1, 2, 3, 4, 5 })
        core.fontData.push_back(byte);
    core.ascent = 14.0f;
    core.descent = -3.0f;
    core.defaultStyle = 2;
    core.fontNames.push_back(core::string("First"));
    core.fontNames.push_back(core::string("Second name"));
    core.fallbackFonts.push_back(PPtr<Font>(font->GetInstanceID()));
    core.fontRenderingMode = 2;
    core.useLegacyBoundsCalculation = true;
    core.shouldRoundAdvanceValue = false;
    CheckObjectThroughEverySerializer(*font.font, NewFont, DescribeFont);
}

TEST(FontSerialization, GlyphRecordsTake44BytesAndDynamicFontsStoreNone)
{
    ScopedFont empty;
    ScopedFont three;
    for (uint32_t c = 'a'; c < 'd'; ++c)
        three->AddGlyph(Rectf(), Rectf(), c, false, 0, 0, 1.0f, 1.0f);
    // A record takes 4 bytes of index, 16 each for the two rectangles, 4 of advance and 1 for the
    // flag padded to 4, 44 in all. The element count is stored for the empty table as well and
    // cancels out.
    EXPECT_EQ(WriteBinaryBytes(*empty.font).size() + 3 * 44, WriteBinaryBytes(*three.font).size());

    ScopedFont dynamic;
    dynamic.Core().convertCase = -2;
    const size_t emptyDynamicSize = WriteBinaryBytes(*dynamic.font).size();
    for (uint32_t c = 0; c < 500; ++c)
        dynamic->AddGlyph(Rectf(), Rectf(), c + 32, false, 16, 0, 1.0f, 1.0f);
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*dynamic.font);
    EXPECT_EQ(emptyDynamicSize, bytes.size());
    EXPECT_EQ(500u, dynamic.Core().characterRects.size()) << "writing keeps the cached glyphs";

    // The reading font is already dynamic and holds a cached glyph, so the read has to cope with a
    // table that is not empty.
    ScopedFont read;
    read.Core().convertCase = -2;
    read->AddGlyph(Rectf(), Rectf(), 'q', false, 16, 0, 1.0f, 1.0f);
    ASSERT_TRUE(ReadBinaryBytes(*read.font, bytes));
    EXPECT_EQ(-2, read.Core().convertCase);
}

TEST(FontSerialization, FontDataIsPaddedToFourBytes)
{
    ScopedFont none;
    ScopedFont five;
    for (char byte : { 1, 2, 3, 4, 5 })
        five.Core().fontData.push_back(byte);
    // Five bytes are padded to eight. The length is written for empty data too, so it does not
    // show in the difference.
    EXPECT_EQ(WriteBinaryBytes(*none.font).size() + 8, WriteBinaryBytes(*five.font).size());
}

TEST(FontSerialization, VersionFourDerivesDescentAndTruncatesTheSize)
{
    StoredOldFont stored;
    stored.glyphs.resize_initialized(1);
    // Unlike the quad's width of 3, so that an advance of 7.5 can come only from the stored
    // "width".
    stored.glyphs[0].width = 7.5f;
    stored.glyphs[0].vert.width = 3.0f;
    ScopedFont font;
    ReadStored(stored, *font.font);
    // Version 4 stores no descent; it is derived as ascent minus line spacing, 12 - 16 = -4. The
    // size 12.9 is cut to 12, not rounded.
    EXPECT_FLOAT_EQ(-4.0f, font.Core().descent);
    EXPECT_EQ(12, font->GetFontSize());
    ASSERT_EQ(1u, font.Core().characterRects.size());
    EXPECT_FLOAT_EQ(7.5f, font.Core().characterRects[0].advance) << "a stored \"width\" is the advance";
}

TEST(FontSerialization, StoredSizesNoIntHoldsReadAsZeroWithAnError)
{
    const struct
    {
        float stored;
        int32_t size;
        size_t errors;
    } cases[] = { { -12.9f, -12, 0 }, { -2147483648.0f, INT32_MIN, 0 }, { 3e9f, 0, 1 }, { -3e9f, 0, 1 }, { NAN, 0, 1 }, { INFINITY, 0, 1 } };
    for (const auto& test : cases)
    {
        StoredOldFont stored;
        stored.fontSize = test.stored;
        ScopedFont font;
        LogRecorder log;
        ReadStored(stored, *font.font);
        EXPECT_EQ(test.size, font->GetFontSize()) << test.stored;
        // The message quotes the stored name, so the name has to be read before the size is
        // checked.
        EXPECT_EQ(test.errors, log.WithPrefix("Font 'Old' has a stored size out of range").size()) << test.stored;
    }
}

TEST(FontSerialization, VersionThreeGridFontsGetAGlyphPerCell)
{
    StoredOldFont stored;
    stored.version = 3;
    stored.gridFont = true;
    stored.asciiStartOffset = 32;
    // Keyed by character, not by cell: 37 minus the start offset 32 is glyph 5. Glyphs without an
    // entry keep an advance of one cell, as glyph 17 shows.
    stored.perCharacterKerning.push_back(StoredCharacterAdvance { 32 + 5, 0.5f });
    ScopedFont font;
    ReadStored(stored, *font.font);
    const dynamic_array<CharacterInfo>& glyphs = font.Core().characterRects;
    ASSERT_EQ(256u, glyphs.size());
    // Still measured in cells: reading leaves the negative scale for AwakeFromLoad to resolve once
    // the texture width is known.
    EXPECT_FLOAT_EQ(-16.0f, font.Core().pixelScale);
    // Cell 17 of a 16 by 16 grid is column 1, row 1. Rows count from the top while v runs upwards,
    // so the lower edge of the cell is at 1 - 2/16 = 0.875. Grid rectangles have a positive
    // height, unlike those of packed glyphs.
    EXPECT_EQ(17, glyphs[17].index);
    EXPECT_FLOAT_EQ(1.0f / 16, glyphs[17].uv.x);
    EXPECT_FLOAT_EQ(1.0f - 2.0f / 16, glyphs[17].uv.y);
    EXPECT_FLOAT_EQ(1.0f / 16, glyphs[17].uv.width);
    EXPECT_FLOAT_EQ(1.0f / 16, glyphs[17].uv.height);
    EXPECT_FLOAT_EQ(-1.0f, glyphs[17].vert.height);
    EXPECT_FLOAT_EQ(1.0f, glyphs[17].advance);
    EXPECT_FLOAT_EQ(0.5f, glyphs[5].advance);
}

// ---------------------------------------------------------------------------------------------
// Faces

namespace
{
// An entry alone proves nothing, since a failed open is recorded with a null face.
bool HasFace(const FontFaceTable& faces, const char* family, uint32_t style)
{
    FontFaceTable::const_iterator found = faces.find(FontFaceKey { core::string(family), style });
    return found != faces.end() && found->second != nullptr;
}
}

TEST(FontFaces, EmbeddedBoldFaceAnswersForItsStyleAndThePlainOne)
{
    ScopedFont font;
    MakeDynamicFont(*font.font, kBoldFontPath, 16);
    // Named before loading, so the checks below show that the embedded family is put first in the
    // list and the given name is kept.
    font.Core().fontNames.push_back(core::string("Other"));
    font->LoadEmbeddedFaces();
    EXPECT_TRUE(HasFace(font.Core().faces, "DejaVu Sans", 1));
    EXPECT_TRUE(HasFace(font.Core().faces, "DejaVu Sans", 0));
    ASSERT_EQ(2u, font.Core().fontNames.size());
    EXPECT_STREQ("DejaVu Sans", font.Core().fontNames[0].c_str());
    EXPECT_GT(font.Core().ascent, 10.0f);
    EXPECT_GT(font->GetLineSpacing(), font.Core().ascent);
}

TEST(FontFaces, StyledNamesAreRetriedAsTheFamilyWithStyleBits)
{
    ScopedFont font;
    MakeDynamicFont(*font.font, kRegularFontPath, 16);
    font->LoadEmbeddedFaces();
    dynamic_array<core::string> names;
    // No family has this name. The search has to take the style words off the end and try again
    // with "DejaVu Sans", although style 0 was asked for.
    names.push_back(core::string("DejaVu Sans Bold Italic"));
    FontFace face = FindFaceForCharacter(font.Core().faces, names, font.Core().fallbackFonts, 0, 'A');
    ASSERT_NE(nullptr, face);
    EXPECT_STREQ("DejaVu Sans", face->family_name);
}

TEST(FontFaces, SyntheticBoldWidensOnlyFacesWithoutBold)
{
    ScopedFont regular;
    MakeDynamicFont(*regular.font, kRegularFontPath, 32);
    regular->LoadEmbeddedFaces();
    // A failed open under the bold key keeps installed bold faces out of the search.
    regular.Core().faces[FontFaceKey { core::string("DejaVu Sans"), 1 }] = nullptr;
    const int32_t plainWidth = regular->RenderGlyphBitmap('H', 32, 1.0f, 0).width;
    const int32_t widenedWidth = regular->RenderGlyphBitmap('H', 32, 1.0f, 1).width;
    ASSERT_GT(plainWidth, 0);
    EXPECT_NEAR(1.25, double(widenedWidth) / plainWidth, 0.1);

    ScopedFont bold;
    MakeDynamicFont(*bold.font, kBoldFontPath, 32);
    bold->LoadEmbeddedFaces();
    // A face that is bold already must not be widened again, so both styles render equally wide.
    EXPECT_EQ(bold->RenderGlyphBitmap('H', 32, 1.0f, 0).width, bold->RenderGlyphBitmap('H', 32, 1.0f, 1).width);
}

TEST(FontFaces, RenderedGlyphsAndMonochromeMode)
{
    ScopedFont font;
    MakeDynamicFont(*font.font, kRegularFontPath, 32);
    font->LoadEmbeddedFaces();
    GlyphBitmap grey = font->RenderGlyphBitmap('A', 32, 1.0f, 0);
    ASSERT_NE(nullptr, grey.pixels);
    EXPECT_GT(grey.advance, 15.0f);
    EXPECT_FLOAT_EQ(-grey.height, grey.vert.height);
    GlyphBitmap blank = font->RenderGlyphBitmap(' ', 32, 1.0f, 0);
    EXPECT_EQ(nullptr, blank.pixels) << blank.width << "x" << blank.height;
    font.Core().fontRenderingMode = 2;
    GlyphBitmap mono = font->RenderGlyphBitmap('A', 32, 1.0f, 0);
    ASSERT_NE(nullptr, mono.pixels);
    // Guards against a blank bitmap, which would pass the check that each value is 0 or 255.
    bool anySet = false;
    for (int32_t row = 0; row < mono.height; ++row)
    {
        for (int32_t column = 0; column < mono.width; ++column)
        {
            // Rows are pitch bytes apart, which may be more than the width, so the offset cannot
            // be computed from the width.
            const uint8_t value = mono.pixels[row * mono.pitch + column];
            EXPECT_TRUE(value == 0 || value == 255) << int(value);
            anySet |= value == 255;
        }
    }
    EXPECT_TRUE(anySet);
}

TEST(FontFaces, CorruptEmbeddedDataLogsAndRendersNothingFromIt)
{
    LogRecorder log;
    ScopedFont font;
    MakeDynamicFont(*font.font, kRegularFontPath, 16);
    // Cuts the font file to its first 100 bytes, too few for a face to be opened from it.
    font.Core().fontData.resize_uninitialized(100);
    font.Core().fontNames.push_back(core::string("No Such Family Anywhere"));
    font->LoadEmbeddedFaces();
    EXPECT_EQ(1u, log.WithPrefix("Failed to load font from memory").size());
    EXPECT_TRUE(font.Core().faces.empty() || !HasFace(font.Core().faces, "DejaVu Sans", 0));
    // 0xE000 is the first code of Unicode's private use area, which has no standard glyph. With
    // the embedded data rejected and the only name unknown, the result is an empty bitmap, not a
    // failure.
    EXPECT_EQ(0, font->RenderGlyphBitmap(0xE000, 16, 1.0f, 0).width);
}

TEST(FontFaces, AFamilyAskedTwiceAsksThePlatformOnce)
{
    FontFaceTable faces;
    const FontFaceKey missing { core::string("Family Asked Twice"), 0 };
    // The counter runs on across tests, so only differences from a value taken here mean anything.
    const uint32_t before = GetFontDescriptorMatchCount();
    EXPECT_EQ(nullptr, OpenSystemFace(faces, missing));
    EXPECT_EQ(before + 1, GetFontDescriptorMatchCount());
    // The first call left a null entry for this key in the table, and that entry now answers.
    EXPECT_EQ(nullptr, OpenSystemFace(faces, missing));
    EXPECT_EQ(before + 1, GetFontDescriptorMatchCount()) << "a recorded miss is not asked again";

    const FontFaceKey installed { core::string("DejaVu Sans"), 1 };
    ASSERT_NE(nullptr, OpenSystemFace(faces, installed));
    // Taken after the first open, so the check holds whether or not an earlier test already had
    // this family looked up. The second table starts empty, which shows that the record of the
    // file lives outside the per-font tables.
    const uint32_t afterFirst = GetFontDescriptorMatchCount();
    FontFaceTable otherFont;
    EXPECT_NE(nullptr, OpenSystemFace(otherFont, installed));
    EXPECT_EQ(afterFirst, GetFontDescriptorMatchCount()) << "another font opens the recorded file";
    // These tables belong to no FontCore, so the test closes the faces itself.
    CloseFontFaces(faces);
    CloseFontFaces(otherFont);
}

// ---------------------------------------------------------------------------------------------
// Glyph texture

TEST_F(FontTextureTest, ClearSetsTheBlockSizeFromTheFontSize)
{
    struct Case { int32_t size; uint32_t blockSize; };
    // A size of 0, or one whose block no 32 bits hold, keeps the block the font has.
    for (const Case& c : { Case { 16, 128 }, Case { 40, 256 }, Case { 0, 1 }, Case { 300000000, 1 } })
    {
        ScopedFont font;
        MakeFont(font, c.size);
        EXPECT_EQ(c.blockSize, font.Core().blockSize) << c.size;
        EXPECT_EQ(256, (*m_Texture)->GetDataWidth());
        EXPECT_EQ(kTexFormatAlpha8, (*m_Texture)->GetTextureFormat());
    }
    // The last upload comes from the final font of the loop: a clear covers the whole texture at
    // one byte per pixel, 256 * 256 = 65536 bytes, even when the block size was not updated.
    const TextureTestDevice::SubUpload& clear = Device().subUploads.back();
    EXPECT_EQ(RectInt(0, 0, 256, 256).width, clear.rect.width);
    EXPECT_EQ(256u * 256u, clear.bytes.size());
    EXPECT_EQ(54, clear.format);
}

TEST_F(FontTextureTest, FirstGlyphIsPlacedAtTheOriginAndWrittenInsideItsPadding)
{
    ScopedFont font;
    MakeFont(font, 16);
    // Drops the upload made by the clear, so that index 0 below is the glyph's own.
    Device().subUploads.clear();
    ASSERT_TRUE(Prepare(*font.font, u"l"));
    ASSERT_EQ(1u, Device().subUploads.size());
    const RectInt written = Device().subUploads[0].rect;
    EXPECT_EQ(1, written.x);
    EXPECT_EQ(1, written.y);
    EXPECT_EQ(size_t(written.width) * written.height, Device().subUploads[0].bytes.size());
    const FontCore& core = font.Core();
    ASSERT_EQ(1u, core.placedRects.size());
    EXPECT_EQ(0, core.placedRects[0].x);
    EXPECT_EQ(0, core.placedRects[0].y);
    std::vector<std::pair<int32_t, int32_t> > candidates;
    for (const PackPoint& point : core.candidates)
        candidates.push_back({ point.x, point.y });
    // The cell is the bitmap plus one pixel of padding on each side, hence the + 2. Placing it at
    // the origin leaves two points to try next, one beside it and one past its height. Their order
    // depends on the glyph's shape, since points sort by x + y, so only membership is checked.
    const std::vector<std::pair<int32_t, int32_t> > expected = { { written.width + 2, 0 }, { 0, written.height + 2 } };
    EXPECT_EQ(expected.size(), candidates.size());
    for (const auto& point : expected)
        EXPECT_NE(candidates.end(), std::find(candidates.begin(), candidates.end(), point)) << point.first << "," << point.second;
}

// Glyphs prepared once the device is gone are still placed; nothing is uploaded.
TEST_F(FontTextureTest, GlyphsArePlacedWithoutADevice)
{
    ScopedFont font;
    MakeFont(font, 16);
    m_Device.reset();
    ASSERT_FALSE(IsGfxDevice());
    EXPECT_TRUE(Prepare(*font.font, u"ab"));
    EXPECT_EQ(2u, font.Core().placedRects.size());
}

TEST_F(FontTextureTest, WideGlyphsAreStoredTransposed)
{
    ScopedFont font;
    MakeFont(font, 32);
    Device().subUploads.clear();
    ASSERT_TRUE(Prepare(*font.font, u"="));
    // Rendered again, outside the packer, as the reference for the size and pixels that were
    // uploaded.
    GlyphBitmap rendered = font->RenderGlyphBitmap('=', 32, 1.0f, 0);
    ASSERT_GT(rendered.width, rendered.height);
    ASSERT_EQ(1u, Device().subUploads.size());
    EXPECT_EQ(rendered.height, Device().subUploads[0].rect.width);
    EXPECT_EQ(rendered.width, Device().subUploads[0].rect.height);
    const CharacterInfo& glyph = font.Core().characterRects[0];
    EXPECT_TRUE(glyph.flipped);
    // The sides are swapped and padded by 2 before dividing by the texture size; the height is
    // negative, as for other packed glyphs.
    EXPECT_FLOAT_EQ((rendered.height + 2) / 256.0f, glyph.uv.width);
    EXPECT_FLOAT_EQ(-(rendered.width + 2) / 256.0f, glyph.uv.height);
    // The stored image's first row is the rendered image's last column, read bottom-up.
    std::vector<uint8_t> expectedRow;
    for (int32_t column = 0; column < rendered.height; ++column)
        expectedRow.push_back(rendered.pixels[(rendered.height - 1 - column) * rendered.pitch + rendered.width - 1]);
    const std::vector<uint8_t>& stored = Device().subUploads[0].bytes;
    // Compares one stored row, as long as the rendered image is high. The upload has no gaps
    // between rows, while the rendered bitmap has to be read through its pitch.
    EXPECT_TRUE(std::equal(expectedRow.begin(), expectedRow.end(), stored.begin()));
}

TEST_F(FontTextureTest, ControlCodesAreNeverPackedAndRepeatsPackNothing)
{
    ScopedFont font;
    MakeFont(font, 16);
    Device().subUploads.clear();
    // Preparation succeeds although nothing is packed: control codes are skipped, not counted as
    // failures.
    ASSERT_TRUE(Prepare(*font.font, u"\t\n\x1f"));
    EXPECT_TRUE(font.Core().characterRects.empty());
    ASSERT_TRUE(Prepare(*font.font, u"Hello"));
    const size_t uploads = Device().subUploads.size();
    // "Hello" has four different letters; the second 'l' finds the glyph of the first.
    EXPECT_EQ(4u, uploads);
    EXPECT_EQ(4u, font.Core().characterRects.size());
    ASSERT_TRUE(Prepare(*font.font, u"Hello"));
    EXPECT_EQ(uploads, Device().subUploads.size());
    EXPECT_GT(font->GetAdvance('H', 0, 0, nullptr, 1.0f), 5.0f);
}

TEST_F(FontTextureTest, FullTextureGrowsAndRefillsTheRequestedGlyphs)
{
    ScopedFont font;
    MakeFont(font, 100);
    std::u16string text;
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        text += c;
    ASSERT_TRUE(Prepare(*font.font, text));
    // The area is compared because the test does not fix which side grows.
    EXPECT_GT(font.Core().textureWidth * font.Core().textureHeight, 256u * 256u);
    EXPECT_EQ(int32_t(font.Core().textureWidth), (*m_Texture)->GetDataWidth());
    // Growing clears the texture, so letters placed before it must have been packed again. A
    // letter left out would have an advance of 0.
    for (char16_t c : text)
        EXPECT_GT(font->GetAdvance(c, 0, 0, nullptr, 1.0f), 0.0f) << char(c);
}

TEST_F(FontTextureTest, PreparingManyGlyphsPlacesAndWritesThemAsPackingOneByOne)
{
    // More printable glyphs than one run renders before placing, wide ones among them.
    std::u16string text;
    // Codes 32 to 126, 95 in all.
    for (char16_t c = 32; c < 127; ++c)
        text.push_back(c);
    struct Packed
    {
        std::vector<TextureTestDevice::SubUpload> uploads;
        std::vector<CharacterInfo> glyphs;
    };
    // Each run gets a new font over the same texture, and waking it clears that texture, so both
    // start from the same empty state.
    const auto pack = [&](bool oneByOne) {
        ScopedFont font;
        MakeFont(font, 32);
        Device().subUploads.clear();
        if (oneByOne)
        {
            for (char16_t c : text)
                EXPECT_TRUE(font->PackGlyph(c, 32, 0, 1.0f)) << char(c);
        }
        else
            EXPECT_TRUE(Prepare(*font.font, text));
        // Copied while the font still exists; its glyph table is gone once the lambda returns.
        Packed packed { Device().subUploads, {} };
        packed.glyphs.assign(font.Core().characterRects.begin(), font.Core().characterRects.end());
        return packed;
    };
    const Packed prepared = pack(false), reference = pack(true);
    const auto same = [](const auto& a, const auto& b) { return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height; };
    // Records and uploads are compared by position and with exact equality: preparing in groups
    // has to keep the order of the text as well as the resulting values.
    ASSERT_EQ(reference.glyphs.size(), prepared.glyphs.size());
    for (size_t i = 0; i < reference.glyphs.size(); ++i)
    {
        const CharacterInfo& a = prepared.glyphs[i];
        const CharacterInfo& b = reference.glyphs[i];
        EXPECT_EQ(b.index, a.index);
        EXPECT_TRUE(same(b.uv, a.uv)) << b.index;
        EXPECT_TRUE(same(b.vert, a.vert)) << b.index;
        EXPECT_EQ(b.advance, a.advance) << b.index;
        EXPECT_EQ(b.flipped, a.flipped) << b.index;
    }
    ASSERT_EQ(reference.uploads.size(), prepared.uploads.size());
    for (size_t i = 0; i < reference.uploads.size(); ++i)
    {
        EXPECT_TRUE(same(reference.uploads[i].rect, prepared.uploads[i].rect)) << i;
        EXPECT_EQ(reference.uploads[i].bytes, prepared.uploads[i].bytes) << i;
    }
}

TEST_F(FontTextureTest, RefusedClearKeepsPackingInTheRealTexture)
{
    LogRecorder log;
    ScopedFont font;
    MakeFont(font, 16);
    font->SetName("Big");
    // 8192 exceeds the 4096 limit on a glyph texture. The clear is refused, but the wanted size is
    // lowered to 4096 and recorded, while the texture keeps its 256 pixels.
    font.Core().textureWidth = font.Core().textureHeight = 8192;
    EXPECT_FALSE(font->ClearGlyphTexture());
    EXPECT_EQ(1u, log.WithPrefix("Failed to update dynamic font (Big) texture; all the needed characters do not fit onto a single texture (max size 4096).").size());
    EXPECT_EQ(4096u, font.Core().textureWidth);
    EXPECT_EQ(256, (*m_Texture)->GetDataWidth());
    ASSERT_TRUE(font->PackGlyph('A', 16, 0, 1.0f));
    const CharacterInfo& glyph = font.Core().characterRects.back();
    const RectInt written = Device().subUploads.back().rect;
    // Dividing by the wanted 4096 would give a rectangle sixteen times too small, so packing has
    // to use realTextureWidth until the texture is re-created.
    EXPECT_FLOAT_EQ((written.width + 2) / 256.0f, glyph.uv.width) << "uvs follow the texture that holds the glyph";
    EXPECT_LE(written.x + written.width, 256);
    ASSERT_TRUE(font->ClearGlyphTexture()) << "the next clear re-creates the texture at the recorded size";
    EXPECT_EQ(4096, (*m_Texture)->GetDataWidth());
    EXPECT_EQ(4096u, font.Core().realTextureWidth);
}

TEST_F(FontTextureTest, MissingTextureMakesPreparationFail)
{
    ScopedFont font;
    MakeDynamicFont(*font.font, kRegularFontPath, 16);
    // Faces are loaded, so glyphs could be rendered; the texture that was never set is what makes
    // preparation fail, and no records may be left behind.
    font->LoadEmbeddedFaces();
    EXPECT_FALSE(Prepare(*font.font, u"abc"));
    EXPECT_TRUE(font.Core().characterRects.empty());
}
