/*
 * Turns a string into four vertices per character, triangle indices per material, and cursor,
 * width and line records. Prepare parses markup, requests glyphs and sizes the arrays; Generate
 * then walks the characters once, applying the tags that start at or before each one. Because a
 * line's height depends on its largest character, characters are first placed relative to the
 * previous baseline, and the line is aligned and moved down when a line feed or a wrap ends it.
 * The pen, the word and line markers and the vertex cursor carry the state between these steps.
 */
#include "Modules/TextRendering/TextMeshGenerator.h"

#include <algorithm>
#include <cmath>

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Logging/LogSystem.h"

using TextRendering::CharacterInfo;
using TextRendering::KerningEntry;

namespace
{
const int32_t kLargestSize = 500;
// Indices are 16-bit: four vertices per character and the closing line feed.
const int32_t kMostCharacters = 16382;
}

// The text and settings are copied, but the font and the vertices are held by reference and must
// outlive the generator. A negative length counts as empty text.
TextMeshGenerator::TextMeshGenerator(const char16_t* text, int32_t length, TextRendering::Font& font, const TextMeshGenerationSettings& settings,
    dynamic_array<UIVertex>& vertices)
    : m_Text(kMemTempAlloc), m_Font(font), m_Settings(settings), m_Vertices(vertices), m_Tags(kMemTempAlloc), m_FormatStack(kMemTempAlloc),
      m_CursorPositions(kMemTempAlloc), m_CharacterWidths(kMemTempAlloc), m_CharacterSizes(kMemTempAlloc), m_Lines(kMemTempAlloc)
{
    m_Text.resize_uninitialized(static_cast<size_t>(std::max(0, length)));
    std::copy_n(text, m_Text.size(), m_Text.data());
    const int32_t baseSize = settings.size == 0 ? font.GetFontSize() : settings.size;
    // Rounds to the nearest whole size: 15 at a ratio of 1.5 is 22.5 and becomes 23.
    m_GenerationSize = static_cast<int32_t>(std::floor(baseSize * settings.sizeRatio + 0.5f));
    // Seeds the stack, because back() is read even when the text has no tags.
    m_FormatStack.push_back(FormatState { settings.fontStyle, settings.color, m_GenerationSize, 0 });
}

// Snaps to the nearest multiple of 1 / grid, with halves going up: on a grid of 2, 10.3 becomes
// floor(21.1) / 2 = 10.5. Without pixel rounding the value passes through unchanged.
float TextMeshGenerator::Round(float value) const
{
    if (!m_Settings.pixelRounding)
        return value;
    const float grid = m_Settings.pixelGrid;
    // A grid of 1 (the common case) needs no division.
    return grid == 1.0f ? std::floor(value + 0.5f) : std::floor(value * grid + 0.5f) / grid;
}

// Scales a metric given at the font's own size: an ascent of 12 in a size 16 font becomes 24 at
// size 32. Sizes above kLargestSize count as that size, and a zero on either side returns the
// metric unscaled.
float TextMeshGenerator::ScaledTo(float value, int32_t size) const
{
    const int32_t fontSize = m_Font.GetFontSize();
    return size != 0 && fontSize != 0 ? value * std::min(size, kLargestSize) / fontSize : value;
}

void TextMeshGenerator::SetIndexScratch(uint16_t* buffer, size_t capacity)
{
    dynamic_array<uint16_t>& indices = m_SubMeshIndices[0];
    indices.assign_external(buffer, capacity);
    indices.clear();
}

bool TextMeshGenerator::Prepare()
{
    const int32_t length = static_cast<int32_t>(m_Text.size());
    if (m_Settings.richText)
        ParseRichText(m_Text.data(), length, m_Tags);
    int32_t highestMaterial = 0;
    for (FormatTag& tag : m_Tags)
    {
        // Tag sizes are turned into final sizes before any glyph is requested, so that
        // PrepareGlyphs and the later look-ups see the same numbers. A tag size of 0 falls back to
        // the generation size, which already contains the size ratio and so takes only the scale
        // factor.
        if ((tag.flags & kFormatSize) != 0)
        {
            tag.size = tag.size != 0 ? static_cast<int32_t>(tag.size * m_Settings.scaleFactor * m_Settings.sizeRatio)
                                     : static_cast<int32_t>(m_GenerationSize * m_Settings.scaleFactor);
        }
        if ((tag.flags & (kFormatMaterial | kFormatQuad)) != 0)
        {
            if (tag.material >= kMaxMaterials)
            {
                LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "Only %d materials are allowed per TextMesh.", int(kMaxMaterials));
                tag.material = 0;
            }
            highestMaterial = std::max(highestMaterial, tag.material);
        }
    }
    m_MaterialCount = highestMaterial + 1;

    // The space is requested even if the text has none, because the tab width below is measured
    // from its advance.
    const char16_t space = u' ';
    m_Font.PrepareGlyphs(&space, 1, m_GenerationSize, static_cast<int32_t>(m_Settings.fontStyle), nullptr, 0, m_Settings.pixelGrid);
    m_Font.PrepareGlyphs(m_Text.data(), length, m_GenerationSize, static_cast<int32_t>(m_Settings.fontStyle), m_Tags.data(),
        static_cast<int32_t>(m_Tags.size()), m_Settings.pixelGrid);

    const float spaceAdvance = m_Font.GetAdvance(' ', m_GenerationSize, static_cast<int32_t>(m_Settings.fontStyle), nullptr, m_Settings.pixelGrid);
    // With a tab size of 4 and a space 10 wide, stops are 40 apart. A space without an advance
    // counts as 4 wide.
    m_TabWidth = static_cast<int32_t>(m_Settings.tabSize * (spaceAdvance != 0.0f ? spaceAdvance : 4.0f));

    // One group of four vertices is held back for the closing line feed: 24 vertices leave room
    // for five characters.
    m_MaxCharacters = std::min(length, (static_cast<int32_t>(m_Vertices.size()) - 4) / 4);
    if (4 * int64_t(m_MaxCharacters) + 4 >= 65536)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "String too long for TextMeshGenerator. Cutting off characters.");
        m_MaxCharacters = kMostCharacters;
    }
    // Fewer than four vertices leave no room even for the closing line feed.
    if (m_Vertices.size() < 4)
        m_MaxCharacters = -1;
    const size_t slots = static_cast<size_t>(m_MaxCharacters + 1);
    m_CursorPositions.resize_initialized(slots, Vector2f(0, 0));
    m_CharacterWidths.resize_initialized(slots, 0.0f);
    m_CharacterSizes.resize_initialized(slots, 0.0f);
    // Each material in use gets room for six indices for every slot, since a single material may
    // hold all the quads.
    for (int32_t material = 0; material < m_MaterialCount; ++material)
        m_SubMeshIndices[material].reserve(slots * 6);
    m_VertexCursor = 0;
    return true;
}

// Writes the corners clockwise from the top left, relative to the pen. Positions grow downwards
// while v grows upwards, so the top edge takes uv.y + uv.height. A flipped glyph swaps the uvs of
// the top left and bottom right corners, which transposes the image.
void TextMeshGenerator::WriteQuad(float left, float top, float right, float bottom, const Rectf& uv, bool flipped, const FormatState& format)
{
    UIVertex* vertex = &m_Vertices[static_cast<size_t>(m_VertexCursor)];
    const float x = m_Cursor.x, y = m_Cursor.y;
    vertex[0].position = Vector3f(x + left, y + top, 0);
    vertex[1].position = Vector3f(x + right, y + top, 0);
    vertex[2].position = Vector3f(x + right, y + bottom, 0);
    vertex[3].position = Vector3f(x + left, y + bottom, 0);
    const Vector2f topLeft(uv.x, uv.y + uv.height), bottomRight(uv.x + uv.width, uv.y);
    vertex[0].uv0 = flipped ? bottomRight : topLeft;
    vertex[1].uv0 = Vector2f(uv.x + uv.width, uv.y + uv.height);
    vertex[2].uv0 = flipped ? topLeft : bottomRight;
    vertex[3].uv0 = Vector2f(uv.x, uv.y);
    for (int32_t i = 0; i < 4; ++i)
        vertex[i].color = format.color;
    const uint16_t base = static_cast<uint16_t>(m_VertexCursor);
    // Prepare only limits material numbers from above, so the clamp also keeps a negative one
    // inside the array.
    dynamic_array<uint16_t>& indices = m_SubMeshIndices[std::clamp(format.material, 0, int32_t(kMaxMaterials) - 1)];
    const size_t at = indices.size();
    indices.resize_uninitialized(at + 6);
    uint16_t* triangles = indices.data() + at;
    triangles[0] = static_cast<uint16_t>(base + 1);
    triangles[1] = static_cast<uint16_t>(base + 2);
    triangles[2] = base;
    triangles[3] = static_cast<uint16_t>(base + 2);
    triangles[4] = static_cast<uint16_t>(base + 3);
    triangles[5] = base;
    m_VertexCursor += 4;
}

// Gives characters without a picture their four vertices but no indices, so nothing is drawn and
// vertex 4i still belongs to character i. Only positions are written; colour and uvs keep what the
// caller's array held.
void TextMeshGenerator::WriteHiddenVertices(float x0, float x1)
{
    UIVertex* vertex = &m_Vertices[static_cast<size_t>(m_VertexCursor)];
    vertex[0].position = Vector3f(x0, m_Cursor.y, 0);
    vertex[1].position = Vector3f(x1, m_Cursor.y, 0);
    vertex[2].position = Vector3f(x1, m_Cursor.y, 0);
    vertex[3].position = Vector3f(x0, m_Cursor.y, 0);
    m_VertexCursor += 4;
}

bool TextMeshGenerator::ApplyFormatTags()
{
    // Takes each tag that starts at or before the current character and steps m_Index over the
    // text it covers, so adjacent tags are used up in one call. In "<b>a</b>b" the first call
    // moves from 0 to 3, and the one at 4 moves to 8.
    while (m_NextTag < static_cast<int32_t>(m_Tags.size()) && m_Tags[m_NextTag].start <= m_Index)
    {
        const FormatTag& tag = m_Tags[m_NextTag++];
        ApplyFormatTag(tag, m_FormatStack);
        int32_t covered = tag.length;
        // An opening quad tag draws its picture on the tag's first character; the rest of the tag
        // is hidden by the loop below.
        if ((tag.flags & kFormatQuad) != 0 && (tag.flags & kFormatClosing) == 0 && m_Index < m_MaxCharacters)
        {
            const FormatState& format = m_FormatStack.back();
            float height = Round(static_cast<float>(format.size));
            if (height == 0.0f)
                height = m_Font.GetFontSize() != 0 ? static_cast<float>(m_Font.GetFontSize()) : Round(m_Font.GetCore().ascent);
            // Keeps the tag's proportions at the height of the text: a 2 by 1 rectangle at height
            // 20 is 40 wide.
            const float width = Round(height * tag.width / tag.height);
            m_CursorPositions[m_Index] = Vector2f(m_Cursor.x, m_Cursor.y);
            m_CharacterWidths[m_Index] = width;
            m_CharacterSizes[m_Index] = height;
            WriteQuad(0.0f, -height, width, 0.0f, Rectf(tag.x, tag.y, tag.width, tag.height), false, format);
            if (m_BlankCount > 0)
            {
                m_BlankCount = 0;
                m_WordStart = m_Index;
                m_WordStartX = m_Cursor.x;
            }
            if (m_Settings.extents.x > 0.0f && m_Cursor.x + width > m_Settings.extents.x && !Wrap())
                return false;
            m_Cursor.x += width;
            m_LineWidth += width;
            m_WordWidth += width;
            m_PreviousCharacter = 0;
            ++m_Index;
            --covered;
        }
        // Hidden characters record size 0, so markup does not raise the line's height.
        for (; covered > 0 && m_Index < m_MaxCharacters; --covered, ++m_Index)
        {
            m_CursorPositions[m_Index] = Vector2f(m_Cursor.x, m_Cursor.y);
            m_CharacterWidths[m_Index] = 0.0f;
            m_CharacterSizes[m_Index] = 0.0f;
            WriteHiddenVertices(m_Cursor.x, m_Cursor.x);
        }
    }
    // The index is at most m_MaxCharacters here, which is the slot of the closing line feed.
    // FinishLine reads this size to find the largest on the line.
    m_CharacterSizes[m_Index] = static_cast<float>(m_FormatStack.back().size);
    return true;
}

bool TextMeshGenerator::Generate()
{
    // The extra turn at m_MaxCharacters handles an imagined line feed, so the last line is
    // finished by the same path as the others.
    for (m_Index = 0; m_Index <= m_MaxCharacters; ++m_Index)
    {
        if (!ApplyFormatTags())
            return false;
        const uint32_t character = m_Index < m_MaxCharacters ? m_Text[m_Index] : 10;
        const int32_t size = m_FormatStack.back().size;
        if (size != m_AscentSize)
        {
            m_AscentSize = size;
            m_Ascent = Round(ScaledTo(m_Font.GetCore().ascent, size));
        }
        // This y is provisional. With an ascent of 12 the first line gets 0 - 12, and FinishLine
        // later adds the line height of 12 to bring it to 0.
        m_CursorPositions[m_Index] = Vector2f(m_Cursor.x, m_Cursor.y - m_Ascent);
        bool succeeded = true;
        switch (character)
        {
            case 9: succeeded = Tab(); break;
            case 32: Space(); break;
            case 10: succeeded = NewLine(); break;
            default: succeeded = Character(character); break;
        }
        if (!succeeded)
            return false;
    }
    return m_Fits;
}

// Measures a glyph relative to the pen, negating y because font rectangles grow upwards. A glyph
// the font does not find becomes an empty quad without advance, and still counts as known so that
// it is not asked for again while cached.
void TextMeshGenerator::MakeGlyphQuad(uint32_t character, const FormatState& format, GlyphQuad& quad)
{
    const CharacterInfo* glyph = m_Font.FindGlyph(character, format.size, static_cast<int32_t>(format.style), &m_ErrorWord, m_Settings.pixelGrid);
    Rectf vert = glyph != nullptr ? glyph->vert : Rectf(0, 0, 0, 0);
    quad.uv = glyph != nullptr ? glyph->uv : Rectf(0, 0, 0, 0);
    quad.flipped = glyph != nullptr && glyph->flipped;
    quad.advance = Round(glyph != nullptr ? glyph->advance * m_Font.GetCore().tracking : 0.0f);
    // A glyph without width, such as a blank, gets its advance as width and no height.
    if (vert.width == 0.0f)
        vert = Rectf(vert.x, vert.y, quad.advance, 0.0f);
    quad.left = Round(vert.x);
    quad.right = Round(vert.x + vert.width);
    quad.top = Round(-vert.y);
    quad.bottom = Round(-(vert.y + vert.height));
    quad.known = true;
}

// Keeps codes below 128 for one size and style at a time; a change of either forgets them all. The
// reference for a higher code is overwritten by the next such look-up, so callers must take what
// they need from it first.
const TextMeshGenerator::GlyphQuad& TextMeshGenerator::LookupGlyph(uint32_t character, const FormatState& format)
{
    if (character >= 128)
    {
        MakeGlyphQuad(character, format, m_OtherGlyph);
        return m_OtherGlyph;
    }
    const int32_t style = static_cast<int32_t>(format.style);
    if (format.size != m_CommonSize || style != m_CommonStyle)
    {
        for (GlyphQuad& quad : m_CommonGlyphs)
            quad.known = false;
        m_CommonSize = format.size;
        m_CommonStyle = style;
    }
    // The first look-up of a size and style adds the font's refusals to the error word.
    GlyphQuad& quad = m_CommonGlyphs[character];
    if (!quad.known)
        MakeGlyphQuad(character, format, quad);
    return quad;
}

bool TextMeshGenerator::Character(uint32_t character)
{
    const FormatState& format = m_FormatStack.back();
    const float grid = m_Settings.pixelGrid;
    const GlyphQuad& glyph = LookupGlyph(character, format);
    const float advance = glyph.advance;
    m_CharacterWidths[m_Index] = advance;
    float left = glyph.left, right = glyph.right, top = glyph.top, bottom = glyph.bottom;
    Rectf uv = glyph.uv;
    const bool flipped = glyph.flipped;

    const TextRendering::FontCore& core = m_Font.GetCore();
    if (!core.kerningValues.empty() && m_PreviousCharacter != -1)
    {
        const KerningEntry key { static_cast<uint16_t>(m_PreviousCharacter), static_cast<uint16_t>(character), 0.0f };
        const auto less = [](const KerningEntry& a, const KerningEntry& b) { return a.first != b.first ? a.first < b.first : a.second < b.second; };
        // The binary search needs the kerning table sorted by first and then second character. The
        // adjustment moves the pen before the quad is written, so it shifts this character and
        // everything after it.
        const KerningEntry* found = std::lower_bound(core.kerningValues.begin(), core.kerningValues.end(), key, less);
        if (found != core.kerningValues.end() && !less(key, *found))
        {
            const int32_t fontSize = m_Font.GetFontSize();
            const float ratio = m_GenerationSize != 0 && fontSize != 0 ? static_cast<float>(format.size) / fontSize : 1.0f;
            const float kerning = Round(found->amount * ratio);
            m_Cursor.x += kerning;
            m_LineWidth += kerning;
            m_WordWidth += kerning;
        }
    }

    if (core.characterPadding == 0)
    {
        if (Texture* texture = dynamic_cast<Texture*>(Object::IDToPointer(m_Font.GetGlyphTextureID())))
        {
            // Without padding in the atlas, the quad grows by half a pixel on each side and the
            // uvs by half a texel. The sign in sx and sy makes a negative extent grow outwards
            // too: at a texture width of 256, uv.x moves by 1/512 and the width by 1/256.
            const float d = 0.5f / grid;
            left -= d;
            right += d;
            top -= d;
            bottom += d;
            const float sx = (uv.width >= 0.0f ? 1.0f : -1.0f) / texture->GetDataWidth();
            const float sy = (uv.height >= 0.0f ? 1.0f : -1.0f) / texture->GetDataHeight();
            uv.x -= 0.5f * sx;
            uv.width += sx;
            uv.y -= 0.5f * sy;
            uv.height += sy;
        }
    }
    // Must come before Wrap, which moves the vertices of the current word, including this
    // character, to the next line.
    WriteQuad(left, top, right, bottom, uv, flipped, format);

    // The first visible character after blanks begins a new word, the place where Wrap may later
    // break the line.
    if (m_BlankCount > 0)
    {
        m_BlankCount = 0;
        m_WordStart = m_Index;
        m_WordStartX = m_Cursor.x;
    }
    // A character that ends exactly at the limit still fits, and a width of 0 or less turns
    // wrapping off.
    if (m_Settings.extents.x > 0.0f && m_Cursor.x + advance > m_Settings.extents.x && !Wrap())
        return false;
    m_WordWidth += advance;
    m_Cursor.x += advance;
    m_LineWidth += advance;
    m_PreviousCharacter = static_cast<int32_t>(character);
    return true;
}

// Does not test the width, so trailing spaces may run past the limit; the next visible character
// decides on the break. The first blank of a run records the end of the word before it, which
// keeps those spaces out of the alignment of a wrapped line.
void TextMeshGenerator::Space()
{
    const float advance = LookupGlyph(' ', m_FormatStack.back()).advance;
    WriteHiddenVertices(m_Cursor.x, m_Cursor.x + advance);
    m_CharacterWidths[m_Index] = advance;
    if (m_BlankCount == 0)
        m_LastWordEnd = m_Index - 1;
    ++m_BlankCount;
    m_LineWidth += advance;
    m_WordWidth = 0.0f;
    m_Cursor.x += advance;
}

bool TextMeshGenerator::Tab()
{
    if (m_BlankCount == 0)
        m_LastWordEnd = m_Index;
    ++m_BlankCount;
    const float tabWidth = static_cast<float>(m_TabWidth);
    // Moves to the next stop even when the pen is already on one: with stops 40 apart, 25 goes to
    // 40 and 40 goes to 80.
    const float stops = tabWidth > 0.0f ? std::floor(m_Cursor.x / tabWidth) + 1.0f : 1.0f;
    const float x = Round(tabWidth * stops);
    m_CharacterWidths[m_Index] = x - m_Cursor.x;
    m_Cursor.x = m_LineWidth = x;
    WriteHiddenVertices(m_Cursor.x, m_Cursor.x);
    m_WordWidth = 0.0f;
    if (m_Settings.extents.x > 0.0f && tabWidth * stops > m_Settings.extents.x)
        return Wrap();
    return true;
}

bool TextMeshGenerator::NewLine()
{
    WriteHiddenVertices(m_Cursor.x, m_Cursor.x);
    m_CharacterWidths[m_Index] = 0.0f;
    // The line is measured without its line feed, but the line feed is moved along with it.
    AlignLine(m_LineStart, m_Index - 1, m_Index);
    m_WidestLine = std::max(m_WidestLine, m_LineWidth);
    float height = 0.0f;
    if (!FinishLine(m_LineStart, m_Index + 1, height))
        return false;
    m_Cursor.x = 0.0f;
    m_LineWidth = 0.0f;
    m_BlankCount = 0;
    // m_WordStartX and m_WordWidth may stay stale here. Equal word and line starts make Wrap set
    // both itself, and a later word sets them after its blank.
    m_LineStart = m_WordStart = m_LastWordEnd = m_Index + 1;
    return true;
}

// Ends the line before the current word and carries that word down. For "ab cd" at width 45 with
// characters 10 wide, 'd' would end at 50: the line closes before index 3, "cd" moves left by 30,
// and the pen goes from 40 to 10.
bool TextMeshGenerator::Wrap()
{
    int32_t lineEnd = m_LastWordEnd;
    // The word fills the whole line, so it is broken before the current character, and the text
    // counts as not fitting.
    if (m_WordStart == m_LineStart)
    {
        m_WordStart = m_Index;
        m_WordWidth = 0.0f;
        m_WordStartX = m_Cursor.x;
        m_LastWordEnd = m_Index - 1;
        m_Fits = false;
        lineEnd = m_Index - 1;
    }
    AlignLine(m_LineStart, lineEnd, m_WordStart - 1);
    m_WidestLine = std::max(m_WidestLine, m_WordStartX);
    float height = 0.0f;
    if (!FinishLine(m_LineStart, m_WordStart, height))
        return false;
    // FinishLine lowered the pen but moved only the finished line, so the carried word needs the
    // same height added.
    MoveCharacters(m_WordStart, m_Index, -m_WordStartX, height);
    m_Cursor.x -= m_WordStartX;
    m_LineWidth = m_WordWidth;
    m_LineStart = m_LastWordEnd = m_WordStart;
    m_WordStartX = 0.0f;
    return true;
}

void TextMeshGenerator::MoveCharacters(int32_t first, int32_t last, float dx, float dy)
{
    if (dx == 0.0f && dy == 0.0f)
        return;
    const int32_t written = m_VertexCursor / 4;
    for (int32_t i = std::max(first, 0); i <= last && i < static_cast<int32_t>(m_CursorPositions.size()); ++i)
    {
        m_CursorPositions[i].x += dx;
        m_CursorPositions[i].y += dy;
        if (i >= written)
            continue;
        for (int32_t v = 0; v < 4; ++v)
        {
            Vector3f& position = m_Vertices[static_cast<size_t>(4 * i + v)].position;
            position.x += dx;
            position.y += dy;
        }
    }
}

// Aligns around x = 0, not inside the extents: a line from 0 to 20 moves by -10 when centred and
// by -20 when right-aligned. The edges come from first to last, while the move reaches moveUntil
// to take trailing blanks along.
void TextMeshGenerator::AlignLine(int32_t first, int32_t last, int32_t moveUntil)
{
    if (last < first)
        return;
    const bool geometry = m_Settings.alignByGeometry;
    const float left = geometry ? m_Vertices[static_cast<size_t>(4 * first)].position.x : m_CursorPositions[first].x;
    const float right = geometry ? m_Vertices[static_cast<size_t>(4 * last + 1)].position.x : m_CursorPositions[last].x + m_CharacterWidths[last];
    float dx = 0.0f;
    switch (m_Settings.alignment)
    {
        case 0: dx = -Round(left); break;
        case 1: dx = -Round((left + right) / 2.0f); break;
        case 2: dx = -Round(right); break;
        default: return;
    }
    MoveCharacters(first, moveUntil, dx, 0.0f);
}

bool TextMeshGenerator::FinishLine(int32_t first, int32_t end, float& height)
{
    float largest = 0.0f;
    for (int32_t i = first; i < end; ++i)
        largest = std::max(largest, m_CharacterSizes[i]);
    const int32_t size = static_cast<int32_t>(largest);
    const TextRendering::FontCore& core = m_Font.GetCore();
    const float ascent = Round(ScaledTo(core.ascent, size));
    const float descent = Round(ScaledTo(core.descent, size));
    const float spacing = Round(ScaledTo(m_Font.GetLineSpacing(), size));
    const float leading = spacing - (ascent - descent);
    // The first line drops by its ascent. Later ones add the previous descent, which is negative
    // below the baseline: ascent 12, descent -4 and spacing 16 give leading 0 and a height of 0 +
    // 12 + 4 = 16.
    height = m_Lines.empty() ? ascent : Round(m_Settings.lineSpacing * (leading + ascent - m_PreviousDescent));
    MoveCharacters(first, end - 1, 0.0f, height);
    m_Cursor.y += height;
    if (m_Cursor.y - descent > m_Settings.extents.y)
    {
        m_Fits = false;
        // Drops the overflowing line together with any word being carried over from it, and
        // returning false stops Generate. No line record is added.
        if (!m_Settings.generateOutOfBounds)
        {
            m_VertexCursor = std::min(m_VertexCursor, 4 * first);
            m_CursorPositions.resize_uninitialized(static_cast<size_t>(first));
            m_CharacterWidths.resize_uninitialized(static_cast<size_t>(first));
            m_CharacterSizes.resize_uninitialized(static_cast<size_t>(first));
            for (dynamic_array<uint16_t>& indices : m_SubMeshIndices)
            {
                // Quads are appended in text order, so the indices of dropped characters are all
                // at the back of each list.
                while (!indices.empty() && indices.back() >= 4 * first)
                    indices.pop_back();
            }
            return false;
        }
    }
    if (m_Settings.alignByGeometry)
    {
        for (int32_t i = first; i < end && i < m_VertexCursor / 4; ++i)
        {
            for (int32_t v = 0; v < 4; ++v)
            {
                const float y = m_Vertices[static_cast<size_t>(4 * i + v)].position.y;
                m_Top = std::min(m_Top, y);
                m_Bottom = std::max(m_Bottom, y);
            }
        }
    }
    else
    {
        m_Top = std::min(m_Top, m_Cursor.y - ascent - (core.useLegacyBoundsCalculation ? leading : 0.0f));
        m_Bottom = std::max(m_Bottom, m_Cursor.y - descent);
    }
    m_PreviousDescent = descent;
    // The recorded height is truncated to a whole number without grid rounding, unlike the spacing
    // used above.
    m_Lines.push_back(UILineInfo { m_LineStart, static_cast<int32_t>(ScaledTo(m_Font.GetLineSpacing(), size)), m_Cursor.y - ascent, leading });
    return true;
}

// Meaningful after Generate. The left edge follows the anchor AlignLine uses: a widest line of 20
// starts at 0, -10 or -20.
Rectf TextMeshGenerator::GetBounds() const
{
    const float top = Round(m_Top), bottom = Round(m_Bottom);
    const float widest = Round(m_WidestLine);
    switch (m_Settings.alignment)
    {
        case 0: return Rectf(0.0f, top, widest, bottom - top);
        case 1: return Rectf(-Round(m_WidestLine / 2.0f), top, widest, bottom - top);
        case 2: return Rectf(-widest, top, std::fabs(widest), bottom - top);
        default: return Rectf(0.0f, top, 0.0f, bottom - top);
    }
}
