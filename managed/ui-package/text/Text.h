#pragma once
// The UI graphic that draws a string in a font. Lays the text out through the engine's text
// generator (one generator for drawing, another for size queries), converts the glyph quads from
// generator pixels into rectangle units, snaps them to the pixel grid as one block, and follows
// its font so that a rebuilt glyph texture draws it again. Also a layout source: its preferred
// size is the size of its text.
#include "managed/engine-api/text/TextGenerator.h"
#include "managed/ui-package/layout/IUiLayoutSource.h"
#include "managed/ui-package/text/UiFontData.h"
#include "managed/ui-package/rendering/UiMaskableGraphic.h"

namespace VorelEngine
{
struct Texture;
}

namespace VorelEngine::UI
{
struct VertexHelper;

struct Text : UiMaskableGraphic
{
    enum : int32_t
    {
        kSlotGetText = UiMaskableGraphic::kVirtualSlotCount,
        kSlotSetText,
        kVirtualSlotCount
    };

    UiFontData* m_FontSettings;                 // never null
    OrvaneString* m_Content;                    // may be null when loaded so
    TextGenerator* m_RenderGenerator;           // made on first use; draws the mesh
    TextGenerator* m_LayoutGenerator;           // made on first use; answers preferred sizes
    bool m_IgnoreFontRebuild;                   // set while this text fills its mesh
    OrvaneArrayOf<UIVertex>* m_QuadScratch;     // four vertices, reused for every quad

    void ctor();

    TextGenerator* GetRenderGenerator();
    TextGenerator* GetLayoutGenerator();

    Font* get_font() { return m_FontSettings->m_Face; }
    // Moves the text to the font's tracking; everything is rebuilt.
    void set_font(Font* value);
    OrvaneString* get_text() { return OrvaneCallVirtual<OrvaneString*>(this, kSlotGetText); }
    void set_text(OrvaneString* value) { OrvaneCallVirtual<void>(this, kSlotSetText, value); }
    OrvaneString* BaseGetText() { return m_Content; }
    // Empty text on a non-empty text rebuilds only the geometry; another text the layout too.
    void BaseSetText(OrvaneString* value);

    // Setters store a changed value and rebuild geometry and layout (align-by-geometry: geometry).
    bool get_supportRichText() { return m_FontSettings->m_Markup; }
    void set_supportRichText(bool value);
    bool get_resizeTextForBestFit() { return m_FontSettings->m_AutoSize; }
    void set_resizeTextForBestFit(bool value);
    int32_t get_resizeTextMinSize() { return m_FontSettings->m_AutoSizeMin; }
    void set_resizeTextMinSize(int32_t value);
    int32_t get_resizeTextMaxSize() { return m_FontSettings->m_AutoSizeMax; }
    void set_resizeTextMaxSize(int32_t value);
    int32_t get_alignment() { return m_FontSettings->m_TextAlign; }
    void set_alignment(int32_t value);
    bool get_alignByGeometry() { return m_FontSettings->m_AlignToGlyphs; }
    void set_alignByGeometry(bool value);
    int32_t get_fontSize() { return m_FontSettings->m_PointSize; }
    void set_fontSize(int32_t value);
    int32_t get_horizontalOverflow() { return m_FontSettings->m_WrapMode; }
    void set_horizontalOverflow(int32_t value);
    int32_t get_verticalOverflow() { return m_FontSettings->m_ClipMode; }
    void set_verticalOverflow(int32_t value);
    float get_lineSpacing() { return m_FontSettings->m_LineGap; }
    void set_lineSpacing(float value);
    int32_t get_fontStyle() { return m_FontSettings->m_FaceStyle; }
    void set_fontStyle(int32_t value);

    // Glyph pixels per rectangle unit: 1 without a canvas; the canvas scale for a dynamic font (or
    // none); a fixed-glyph font's own size over the wanted size.
    float UnitPixelRatio();
    TextGenerationSettings BuildGenerationSettings(Vector2 extents);
    // The pivot of each text anchor (0 to 8); (0, 0) for any other.
    static Vector2 AnchorPivot(int32_t anchor);
    void UseBuiltinFont();
    // Called by the font tracker; ignored while this text fills its own mesh.
    void OnFontTextureRebuilt();

    // Graphic overrides: the font's glyph texture when there is one; no upload without a font;
    // the generator's quads, and without a font the builder keeps what it had.
    Texture* TextGetMainTexture();
    void TextPushGeometry();
    void TextOnPopulateMesh(VertexHelper* builder);

    // Engine messages.
    void OnEnable();
    void OnDisable();

    // Layout source.
    void MeasureHorizontal() {}
    void MeasureVertical() {}
    float get_LeastWidth() { return 0.0f; }
    float get_IdealWidth();
    float get_StretchWidth() { return -1.0f; }
    float get_LeastHeight() { return 0.0f; }
    float get_IdealHeight();
    float get_StretchHeight() { return -1.0f; }
    int32_t get_SourcePriority() { return 0; }

private:
    // Stores a changed font setting, then rebuilds the geometry and, when asked, the layout.
    template<class T>
    void SetFontSetting(T& setting, T value, bool affectsLayout);
};
}
