#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Geometry/Rect.h"

class Material;
class Texture;
class Texture2D;
struct FormatTag;

namespace TextRendering
{
struct FontCore;
struct CharacterInfo;
struct PendingGlyph;

// Error-word bits of glyph requests that a non-dynamic font cannot honour.
enum FontRequestError : uint32_t
{
    kFontErrorSize = 1,
    kFontErrorStyle = 2,
    kFontErrorNoFont = 4,
};

// A rendered glyph bitmap as the face layer answers it; pixels are null when there is none.
struct GlyphBitmap
{
    const uint8_t* pixels = nullptr;
    int32_t width = 0, height = 0, pitch = 0;
    Rectf vert = Rectf(0, 0, 0, 0);
    float advance = 0.0f;
};

// A font asset: a baked glyph sheet with its glyph table, or (dynamic) the bytes of a font file
// whose glyphs are rendered on demand and packed into a texture the font owns. Main thread only.
class Font : public NamedObject
{
    DECLARE_OBJECT_CLASS(Font, NamedObject)
public:
    explicit Font(MemLabelId label);
    ~Font() override;

    DECLARE_OBJECT_SERIALIZE()

    void Reset() override;
    void AwakeFromLoad(int32_t mode) override;

    // Glyph look-ups; size 0 stands for the font's size, sizes above 500 for 500.
    int32_t CharacterToIndex(uint32_t character) const;
    // The glyph record of a request, or null; valid until glyphs are next added or cleared.
    const CharacterInfo* FindGlyph(uint32_t character, int32_t size, int32_t style, uint32_t* errorWord, float scale) const;
    void NormalizeSizeAndStyle(int32_t& size, int32_t& style, uint32_t* errorWord) const;
    bool GetGlyph(uint32_t character, int32_t size, int32_t style, uint32_t* errorWord, float scale, Rectf& vert, Rectf& uv, bool& flipped) const;
    float GetAdvance(uint32_t character, int32_t size, int32_t style, uint32_t* errorWord, float scale) const;
    bool IsGlyphCached(uint32_t character, int32_t size, int32_t style, uint32_t* errorWord, float scale);
    // The binding hands the UTF-16 unit's low byte as a signed byte.
    bool HasCharacter(int32_t character);
    bool GetDynamic() const;
    InstanceID GetMaterial() const { return m_DefaultMaterial.GetInstanceID(); }
    InstanceID GetGlyphTextureID() const;
    // Index of the first character at which the advances exceed width; -1 at a character
    // without advance, the count when everything fits.
    int32_t GetCharacterIndexAtWidth(const char16_t* text, int32_t count, int32_t size, int32_t style, float width);
    void AddGlyph(const Rectf& uv, const Rectf& vert, uint32_t character, bool flipped, int32_t size, int32_t style, float advance, float scale);
    void RebuildGlyphIndex();
    void RaiseTextureRebuilt();

    // Dynamic glyph texture.
    bool PrepareGlyphs(const char16_t* text, int32_t count, int32_t size, int32_t style, const FormatTag* tags, int32_t tagCount, float scale);
    bool PackGlyph(uint32_t character, int32_t size, int32_t style, float scale);
    bool ClearGlyphTexture();
    void GrowGlyphTexture(int32_t largestGlyphSize);
    void ResetPacker();
    bool CellFits(int32_t x, int32_t y, int32_t width, int32_t height) const;

    // Faces over FreeType.
    void LoadEmbeddedFaces();
    GlyphBitmap RenderGlyphBitmap(uint32_t code, int32_t size, float scale, uint32_t style);

    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    int32_t GetFontSize() const { return m_FontSize; }
    void SetFontSize(int32_t size) { m_FontSize = size; }
    PPtr<Texture> GetTexture() const { return m_Texture; }
    void SetTexture(InstanceID texture) { m_Texture.SetInstanceID(texture); }
    void SetDefaultMaterial(InstanceID material) { m_DefaultMaterial.SetInstanceID(material); }
    FontCore& GetCore() { return *m_Core; }
    const FontCore& GetCore() const { return *m_Core; }

private:
    Texture2D* ResolveGlyphTexture() const;
    void WriteGlyphPixels(Texture2D& texture, const uint8_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height);
    bool SearchCandidates(int32_t width, int32_t height, int32_t& x, int32_t& y);
    // CellFits that also answers, when the cell fits, the rightmost edge of the placed
    // rectangles on its left within its rows (0 when there is none).
    bool CellFitsWithLeftEdge(int32_t x, int32_t y, int32_t width, int32_t height, int32_t& leftEdge) const;
    // Packing in two steps, so a run of glyphs is rendered before any is placed: renders one
    // glyph and appends its pixels, shaped for the texture, to the font's scratch buffer; then
    // places a rendered glyph, writes its pixels into the texture (resolved once per run; none
    // writes nothing) and adds it to the glyph table.
    void RenderGlyphForPacking(uint32_t character, int32_t size, int32_t style, float scale, PendingGlyph& glyph);
    bool PlaceGlyph(const PendingGlyph& glyph, Texture2D* texture);

    float m_LineSpacing = 0.1f;
    int32_t m_FontSize = 0;
    PPtr<Material> m_DefaultMaterial;
    PPtr<Texture> m_Texture;
    FontCore* m_Core;
};

// Flushes the text mesh cache and lets every text mesh rebuild; run after a glyph texture rebuild.
void RefreshAllTextMeshes();
// Run by every refresh in place of the text meshes' rebuild, which may prepare glyphs and so
// refresh again; null removes it. For tests, until text meshes exist.
typedef void (*TextMeshRefreshHook)(void* userData);
void SetTextMeshRefreshHook(TextMeshRefreshHook hook, void* userData);
// Clears every dynamic font's texture, then refreshes the text meshes once.
void RebuildAllDynamicFontTextures();
}

void RegisterFontType();
