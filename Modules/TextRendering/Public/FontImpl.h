#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Geometry/Rect.h"

struct FT_FaceRec_;
typedef FT_FaceRec_* FontFace;

namespace TextRendering
{
class Font;

// A pair of the kerning table, stored as a map entry: ((first, second), amount).
struct KerningEntry
{
    uint16_t first;
    uint16_t second;
    float amount;

    enum : uint64_t { kStoredSize = 8 };
    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// One glyph: where it lies in the texture and on the quad, and what it was made for.
struct CharacterInfo
{
    int32_t index = 0;           // code after case conversion minus the start offset; -1 stored = its position
    Rectf uv = Rectf(0, 0, 0, 0);      // normalised texture rectangle; packed glyphs have a negative height
    Rectf vert = Rectf(0, 0, 0, 0);    // quad relative to the pen, y up, height negative
    float advance = 0.0f;
    int32_t size = 0;            // 0 in stored data means the font's size
    int32_t style = 0;           // 1 bold, 2 italic
    float scale = 1.0f;
    int32_t lastUsedFrame = 0;
    bool flipped = false;        // the texture image is stored transposed

    static const char* GetTypeString() { return "CharacterInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// One entry of the per-character advances of version-3 grid fonts: (character, advance).
struct StoredCharacterAdvance
{
    int32_t first = 0;
    float second = 0.0f;
    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// Glyph index order: index (unsigned) ascending, size ascending, style (unsigned) descending, scale ascending.
struct GlyphKeyLess
{
    bool operator()(const CharacterInfo& a, const CharacterInfo& b) const
    {
        if (a.index != b.index)
            return static_cast<uint32_t>(a.index) < static_cast<uint32_t>(b.index);
        if (a.size != b.size)
            return a.size < b.size;
        if (a.style != b.style)
            return static_cast<uint32_t>(a.style) > static_cast<uint32_t>(b.style);
        return a.scale < b.scale;
    }
};

struct FontFaceKey
{
    core::string family;
    uint32_t style;
    // Byte-wise on the family (a prefix first), then by style.
    bool operator<(const FontFaceKey& other) const;
};

// Opened faces of one font by (family, style); an entry may hold no face (an open that failed).
typedef std::map<FontFaceKey, FontFace, std::less<FontFaceKey>, stl_allocator<std::pair<const FontFaceKey, FontFace>, kMemFont> > FontFaceTable;

struct PackPoint
{
    int32_t x, y;
    // By x + y, then by x.
    bool operator<(const PackPoint& other) const
    {
        const int32_t sum = x + y, otherSum = other.x + other.y;
        return sum != otherSum ? sum < otherSum : x < other.x;
    }
};

// Everything of a font beyond its four leading fields.
// A glyph rendered for the texture and waiting to be placed; its pixels lie in the font's
// scratch buffer from offset on, width * height bytes.
struct PendingGlyph
{
    uint32_t character = 0;
    int32_t size = 0, style = 0;
    float scale = 1.0f;
    int32_t width = 0, height = 0;  // as stored: a transposed glyph has its sides swapped
    size_t offset = 0;
    bool hasPixels = false;
    bool flipped = false;
    Rectf vert = Rectf(0, 0, 0, 0);
    float advance = 0.0f;
};

struct FontCore
{
    explicit FontCore(MemLabelId label);
    ~FontCore();

    dynamic_array<KerningEntry> kerningValues;        // sorted by (first, second)
    float tracking = 1.0f;
    int32_t characterSpacing = 0;
    int32_t characterPadding = 1;
    int32_t asciiStartOffset = 0;
    bool useLegacyBoundsCalculation = false;
    bool shouldRoundAdvanceValue = true;
    int32_t convertCase = 0;                          // 0 none, 1 upper, 2 lower, -2 dynamic
    float pixelScale = 0.1f;                          // negative: a grid conversion pending until awake
    dynamic_array<CharacterInfo> characterRects;      // the glyph table, in creation or load order
    dynamic_array<CharacterInfo> glyphIndex;          // sorted copies, each glyph once
    Font* owner = nullptr;
    dynamic_array<char> fontData;
    dynamic_array<core::string> fontNames;
    dynamic_array<PPtr<Font> > fallbackFonts;

    // Packing state of the glyph texture.
    dynamic_array<RectInt> placedRects;
    // Where the next cell may go, sorted and without repeats; a flat array, as the packer inserts
    // and removes one or two points per glyph and walks them in order.
    dynamic_array<PackPoint> candidates;
    // Rendered glyphs' pixels shaped for the texture (rows made contiguous, or transposed) until
    // they are placed; kept between preparations so packing allocates nothing per glyph.
    dynamic_array<uint8_t> glyphScratch;
    size_t candidateCursor = 0;  // index of the next candidate to try
    uint32_t textureWidth = 256;
    uint32_t textureHeight = 256;
    // The size of the texture that holds the glyphs now; differs from the wanted size above after
    // a clear refused at the size limit, until a clear re-creates the texture.
    uint32_t realTextureWidth = 256;
    uint32_t realTextureHeight = 256;
    uint32_t blockSize = 1;
    uint32_t blockIndex = 0;

    uint32_t defaultStyle = 0;
    float ascent = 0.0f;
    float descent = 0.0f;
    int32_t fontRenderingMode = 0;
    int32_t notificationDepth = 0;
    FontFaceTable faces;
    // The entry of faces for the first font name at the style asked last, or null: most
    // characters come from it, so a glyph is rendered without searching the names. Entries are
    // never removed while the table lives; cleared wherever faces are closed or replaced.
    const FontFaceTable::value_type* primaryFace = nullptr;
};
}
