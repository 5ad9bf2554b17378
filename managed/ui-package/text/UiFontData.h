#pragma once
// The font settings of a text component, stored with it: the font, its size and style, best fit
// and its limits, alignment, rich text, overflows and line spacing. Enumerated fields hold the
// engine's font-style, text-anchor and overflow values.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct Font;
}

namespace VorelEngine::UI
{
struct UiFontData : OrvaneObject
{
    Font* m_Face;           // may be null: nothing is drawn
    int32_t m_PointSize;    // 0 to 300 once loaded
    int32_t m_FaceStyle;
    bool m_AutoSize;        // best fit: the size shrinks or grows to fit the rectangle
    int32_t m_AutoSizeMin;  // 0 to m_PointSize once loaded
    int32_t m_AutoSizeMax;  // m_PointSize to 300 once loaded
    int32_t m_TextAlign;
    bool m_AlignToGlyphs;   // align by glyph geometry instead of font metrics
    bool m_Markup;          // rich-text tags are interpreted
    int32_t m_WrapMode;     // horizontal overflow
    int32_t m_ClipMode;     // vertical overflow
    float m_LineGap;        // line spacing factor

    // Size 14, best fit between 10 and 40, rich text, line spacing 1; everything else zero. A
    // record from the plain constructor is all zero instead.
    static UiFontData* DefaultFontSettings();
    void ctor() {}

    void OnBeforeSerialize() {}
    void OnAfterDeserialize() { ClampSizes(); }
    // The size first, then the best-fit limits against the clamped size.
    void ClampSizes();

    Font* get_font() { return m_Face; }
    void set_font(Font* value) { m_Face = value; }
    int32_t get_fontSize() { return m_PointSize; }
    void set_fontSize(int32_t value) { m_PointSize = value; }
    int32_t get_fontStyle() { return m_FaceStyle; }
    void set_fontStyle(int32_t value) { m_FaceStyle = value; }
    bool get_bestFit() { return m_AutoSize; }
    void set_bestFit(bool value) { m_AutoSize = value; }
    int32_t get_minSize() { return m_AutoSizeMin; }
    void set_minSize(int32_t value) { m_AutoSizeMin = value; }
    int32_t get_maxSize() { return m_AutoSizeMax; }
    void set_maxSize(int32_t value) { m_AutoSizeMax = value; }
    int32_t get_alignment() { return m_TextAlign; }
    void set_alignment(int32_t value) { m_TextAlign = value; }
    bool get_alignByGeometry() { return m_AlignToGlyphs; }
    void set_alignByGeometry(bool value) { m_AlignToGlyphs = value; }
    bool get_richText() { return m_Markup; }
    void set_richText(bool value) { m_Markup = value; }
    int32_t get_horizontalOverflow() { return m_WrapMode; }
    void set_horizontalOverflow(int32_t value) { m_WrapMode = value; }
    int32_t get_verticalOverflow() { return m_ClipMode; }
    void set_verticalOverflow(int32_t value) { m_ClipMode = value; }
    float get_lineSpacing() { return m_LineGap; }
    void set_lineSpacing(float value) { m_LineGap = value; }
};
}
