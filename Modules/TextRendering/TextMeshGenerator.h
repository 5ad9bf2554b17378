#pragma once

#include <cstdint>

#include "Modules/TextRendering/FormatTag.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/UI/UIStructs.h"

namespace TextRendering
{
class Font;
struct CharacterInfo;
}

// One laid-out line, shared bit for bit with the managed UILineInfo.
struct UILineInfo
{
    int32_t startCharIdx;
    int32_t height;
    float topY;
    float leading;
};
static_assert(sizeof(UILineInfo) == 16);

// One character's cursor and width, shared bit for bit with the managed UICharInfo.
struct UICharInfo
{
    Vector2f cursorPos;
    float charWidth;
};
static_assert(sizeof(UICharInfo) == 12);

// What a layout is asked for; a width or height of 3.4028235e38 means no limit.
struct TextMeshGenerationSettings
{
    PackedColorRGBA color = PackedColorRGBA(255, 255, 255, 255);
    int32_t size = 0;                 // pixels before the size ratio; 0 is the font's size
    uint32_t fontStyle = 0;           // 1 bold, 2 italic
    bool richText = false;
    Vector2f extents = Vector2f(3.4028235e38f, 3.4028235e38f);
    float scaleFactor = 1.0f;
    float lineSpacing = 1.0f;
    float pixelGrid = 1.0f;
    float sizeRatio = 1.0f;
    int32_t alignment = 0;            // 0 left, 1 centre, 2 right
    int32_t tabSize = 4;              // in space advances
    bool pixelRounding = false;
    bool generateOutOfBounds = false;
    bool alignByGeometry = false;
};

// Lays out one UTF-16 string in one font: four vertices per character (markup hidden behind
// zero-area quads, so vertex 4i is character i), cursor records, lines, per-material indices and
// bounds, in a y-down space whose origin is the top of the first line. Used once: construct,
// Prepare, Generate, read. Main thread only.
class TextMeshGenerator
{
public:
    enum { kMaxMaterials = 8 };

    // The vertices are the caller's, already sized; the layout fills as many as it can.
    TextMeshGenerator(const char16_t* text, int32_t length, TextRendering::Font& font, const TextMeshGenerationSettings& settings,
        dynamic_array<UIVertex>& vertices);

    // Lends the indices of material 0 the caller's buffer of capacity indices, so that a
    // single-material layout of up to capacity / 6 - 1 characters allocates no index memory.
    // Call before Prepare; the buffer must outlive the generator.
    void SetIndexScratch(uint16_t* buffer, size_t capacity);
    // Parses markup, requests the glyphs and sizes every array; always true.
    bool Prepare();
    // Whether everything fit; false also when generation stopped early.
    bool Generate();
    Rectf GetBounds() const;

    int32_t GetVertexCount() const { return m_VertexCursor; }
    const dynamic_array<uint16_t>& GetSubMeshIndices(int32_t material) const { return m_SubMeshIndices[material]; }
    int32_t GetMaterialCount() const { return m_MaterialCount; }
    const dynamic_array<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    const dynamic_array<float>& GetCharacterWidths() const { return m_CharacterWidths; }
    const dynamic_array<UILineInfo>& GetLines() const { return m_Lines; }
    // Bits of the font's refusals of sizes and styles (TextRendering::FontRequestError).
    uint32_t GetErrorWord() const { return m_ErrorWord; }

private:
    // A glyph as laid out: grid-rounded quad edges relative to the pen, uvs and advance.
    struct GlyphQuad
    {
        bool known = false;
        bool flipped = false;
        float left = 0, right = 0, top = 0, bottom = 0;
        float advance = 0;
        Rectf uv = Rectf(0, 0, 0, 0);
    };

    float Round(float value) const;
    const GlyphQuad& LookupGlyph(uint32_t character, const FormatState& format);
    void MakeGlyphQuad(uint32_t character, const FormatState& format, GlyphQuad& quad);
    float ScaledTo(float value, int32_t size) const;
    bool ApplyFormatTags();
    void WriteQuad(float left, float top, float right, float bottom, const Rectf& uv, bool flipped, const FormatState& format);
    void WriteHiddenVertices(float x0, float x1);
    bool Character(uint32_t character);
    void Space();
    bool Tab();
    bool NewLine();
    bool Wrap();
    void AlignLine(int32_t first, int32_t last, int32_t moveUntil);
    bool FinishLine(int32_t first, int32_t end, float& height);
    void MoveCharacters(int32_t first, int32_t last, float dx, float dy);

    dynamic_array<char16_t> m_Text;
    TextRendering::Font& m_Font;
    TextMeshGenerationSettings m_Settings;
    dynamic_array<UIVertex>& m_Vertices;
    int32_t m_GenerationSize;

    dynamic_array<FormatTag> m_Tags;
    dynamic_array<uint16_t> m_SubMeshIndices[kMaxMaterials];
    int32_t m_MaterialCount = 1;
    dynamic_array<FormatState> m_FormatStack;
    int32_t m_NextTag = 0;
    int32_t m_Index = 0;
    int32_t m_PreviousCharacter = -1;
    int32_t m_LineStart = 0;
    int32_t m_WordStart = 0;
    float m_WordStartX = 0.0f;
    int32_t m_LastWordEnd = 0;
    int32_t m_BlankCount = 0;
    int32_t m_MaxCharacters = 0;
    int32_t m_TabWidth = 0;
    Vector3f m_Cursor = Vector3f(0, 0, 0);
    float m_LineWidth = 0.0f;
    float m_WordWidth = 0.0f;
    float m_WidestLine = 0.0f;
    float m_PreviousDescent = 0.0f;
    float m_Top = 3.4028235e38f;
    float m_Bottom = 0.0f;
    bool m_Fits = true;
    uint32_t m_ErrorWord = 0;
    dynamic_array<Vector2f> m_CursorPositions;
    dynamic_array<float> m_CharacterWidths;
    dynamic_array<float> m_CharacterSizes;
    dynamic_array<UILineInfo> m_Lines;
    int32_t m_VertexCursor = 0;   // index of the next four vertices to write
    // Glyphs of codes below 128 at one size and style, worked out once per generation.
    GlyphQuad m_CommonGlyphs[128];
    GlyphQuad m_OtherGlyph;
    int32_t m_CommonSize = -1;
    int32_t m_CommonStyle = -1;
    // The grid-rounded ascent at the last size met.
    int32_t m_AscentSize = -1;
    float m_Ascent = 0.0f;
};
