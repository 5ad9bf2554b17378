#pragma once

#include <cstdint>

#include "Modules/TextRendering/TextMeshGenerator.h"
#include "Runtime/Math/Color/ColorRGBAf.h"

namespace TextRendering
{
class Font;
}

// What the managed TextGenerator asks a layout for.
struct TextGenerationRequest
{
    TextRendering::Font* font = nullptr;
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
    int32_t fontSize = 0;
    float scaleFactor = 1.0f;
    float lineSpacing = 1.0f;
    uint32_t fontStyle = 0;
    bool richText = false;
    bool resizeTextForBestFit = false;
    int32_t resizeTextMinSize = 10;
    int32_t resizeTextMaxSize = 40;
    int32_t verticalOverflow = 0;     // 1 overflow, 0 truncate
    int32_t horizontalOverflow = 0;   // 1 overflow, 0 wrap
    bool updateBounds = false;
    int32_t textAnchor = 0;           // 0-8, rows upper, middle, lower of left, centre, right
    Vector2f extents = Vector2f(0, 0);
    Vector2f pivot = Vector2f(0, 0);
    bool generateOutOfBounds = false;
    bool alignByGeometry = false;
};

// The native side of the managed TextGenerator: the vertices, characters and lines of its last
// layout, placed by anchor and pivot, with the best-fit size search. Main thread only.
class TextGenerator
{
public:
    TextGenerator();

    // Lays the text out; false (error word 4, lists kept) without a font.
    bool Populate(const char16_t* text, int32_t length, const TextGenerationRequest& request, uint32_t& errorWord);

    bool IsValid() const { return m_Valid; }
    Rectf GetRectExtents() const { return Rectf(0, 0, m_RectWidth, m_RectHeight); }
    int32_t GetCharacterCount() const { return m_Valid ? static_cast<int32_t>(m_Characters.size()) : 0; }
    int32_t GetLineCount() const { return m_Valid ? static_cast<int32_t>(m_Lines.size()) : 0; }
    int32_t GetFontSizeUsed() const { return m_FontSizeUsed; }
    const dynamic_array<UIVertex>& GetVertices() const { return m_Vertices; }
    const dynamic_array<UICharInfo>& GetCharacters() const { return m_Characters; }
    const dynamic_array<UILineInfo>& GetLines() const { return m_Lines; }

private:
    dynamic_array<UIVertex> m_Vertices;
    dynamic_array<UICharInfo> m_Characters;
    dynamic_array<UILineInfo> m_Lines;
    bool m_Valid = false;
    float m_RectWidth = 0.0f;
    float m_RectHeight = 0.0f;
    int32_t m_VertexCount = 0;
    int32_t m_FontSizeUsed = 0;
};
