#include <algorithm>
#include <cmath>

#include "Modules/TextRendering/FormatTag.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/BitUtility.h"

// The dynamic glyph texture: glyphs rendered on demand are packed, block by block, into one
// 8-bit alpha texture that grows and is refilled when it is full.
namespace TextRendering
{
namespace
{
const int32_t kLargestGlyphSize = 500;
const int32_t kLargestTextureSide = 4096;
const int32_t kAlpha8GraphicsFormat = 54;
// How many glyphs, and how many bytes of their pixels, are rendered before they are placed.
const size_t kGlyphRun = 32;
const size_t kGlyphRunBytes = 256 * 1024;

int32_t LargestTextureSide()
{
    return std::min(GetGraphicsCaps().maxTextureSize, kLargestTextureSide);
}

// OpenGL ES 2 and 3 and Metal lose nothing by a fresh texture at every clear.
bool IsRecreatingRenderer()
{
    if (!IsGfxDevice())
        return false;
    const int32_t renderer = GetGfxDevice().GetRenderer();
    return renderer == 8 || renderer == 11 || renderer == 16 || renderer == 17;
}

bool UpdatesThroughImage()
{
    return GetGraphicsCaps().updatesTexturesThroughImage;
}

// The glyph keys a preparation asks for, sorted by GlyphKeyLess and each once: a flat array, as
// a text asks for few distinct glyphs and walks them in order.
class GlyphRequestSet
{
public:
    explicit GlyphRequestSet(size_t capacity) : m_Keys(kMemTempAlloc) { m_Keys.reserve(capacity); }
    size_t size() const { return m_Keys.size(); }

    // False when the key was there already.
    bool insert(const CharacterInfo& key)
    {
        CharacterInfo* const at = std::lower_bound(m_Keys.begin(), m_Keys.end(), key, GlyphKeyLess());
        if (at != m_Keys.end() && !GlyphKeyLess()(key, *at))
            return false;
        m_Keys.insert(at, key);
        return true;
    }
    const CharacterInfo* begin() const { return m_Keys.begin(); }
    const CharacterInfo* end() const { return m_Keys.end(); }

private:
    dynamic_array<CharacterInfo> m_Keys;
};
}

Texture2D* Font::ResolveGlyphTexture() const
{
    Object* object = Object::IDToPointer(GetGlyphTextureID());
    return object != nullptr && object->IsDerivedFrom(&Texture2D::s_TypeRecord) ? static_cast<Texture2D*>(object) : nullptr;
}

void Font::WriteGlyphPixels(Texture2D& texture, const uint8_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Without a device (shut down, or a tool) the glyphs go into the texture's own image, if any.
    if (!UpdatesThroughImage() && IsGfxDevice())
    {
        GetGfxDevice().UploadTextureSubData2D(texture.GetTextureID(), pixels, static_cast<size_t>(width) * height, 0, x, y, width, height,
            kAlpha8GraphicsFormat);
        return;
    }
    texture.UnshareTextureData();
    ImageReference image;
    if (!texture.GetPixelsRaw(image, 0, 0))
        return;
    ImageReference target = image.ClipImage(x, y, width, height);
    const ImageReference source(width, height, width, kTexFormatAlpha8, const_cast<uint8_t*>(pixels));
    BlitImageSimple(target, source, 0);
}

bool Font::CellFits(int32_t x, int32_t y, int32_t width, int32_t height) const
{
    int32_t leftEdge = 0;
    return CellFitsWithLeftEdge(x, y, width, height, leftEdge);
}

bool Font::CellFitsWithLeftEdge(int32_t x, int32_t y, int32_t width, int32_t height, int32_t& leftEdge) const
{
    const int64_t block = m_Core->blockSize;
    if (x < 0 || y < 0 || int64_t(x) + width > block || int64_t(y) + height > block)
        return false;
    // Newest first: candidates lie at the corners of recent cells, which are what they collide
    // with. A rectangle in the cell's rows either overlaps it or lies wholly to one side.
    leftEdge = 0;
    const RectInt* const first = m_Core->placedRects.begin();
    for (const RectInt* placed = m_Core->placedRects.end(); placed != first;)
    {
        --placed;
        if (placed->y + placed->height <= y || placed->y >= y + height)
            continue;
        const int32_t right = placed->x + placed->width;
        if (right <= x)
            leftEdge = std::max(leftEdge, right);
        else if (placed->x < x + width)
            return false;
    }
    return true;
}

void Font::ResetPacker()
{
    m_Core->candidates.clear();
    m_Core->placedRects.clear();
    m_Core->candidates.push_back(PackPoint { 0, 0 });
    m_Core->candidateCursor = 0;
}

void Font::GrowGlyphTexture(int32_t largestGlyphSize)
{
    FontCore& core = *m_Core;
    if (core.textureWidth < core.textureHeight)
        core.textureWidth *= 2;
    else
        core.textureHeight *= 2;
    const uint32_t wanted = NextPowerOfTwo(static_cast<uint32_t>(std::max(0, largestGlyphSize)) * 4);
    core.blockSize = std::min(core.textureWidth, std::max(core.blockSize, wanted));
}

namespace
{
// Keeps the candidates sorted and free of repeats; the cursor goes on naming the same candidate.
void InsertCandidate(FontCore& core, const PackPoint& point)
{
    PackPoint* const begin = core.candidates.begin();
    PackPoint* const at = std::lower_bound(begin, core.candidates.end(), point);
    if (at != core.candidates.end() && !(point < *at))
        return;
    const size_t index = static_cast<size_t>(at - begin);
    core.candidates.insert(at, point);
    if (index <= core.candidateCursor)
        ++core.candidateCursor;
}
}

bool Font::SearchCandidates(int32_t width, int32_t height, int32_t& x, int32_t& y)
{
    FontCore& core = *m_Core;
    for (size_t candidate = core.candidateCursor; candidate < core.candidates.size(); ++candidate)
    {
        int32_t leftmost = 0;
        if (!CellFitsWithLeftEdge(core.candidates[candidate].x, core.candidates[candidate].y, width, height, leftmost))
            continue;
        y = core.candidates[candidate].y;
        // Slides left, then up, as far as the cell still fits: to the nearest edge of a placed
        // rectangle in the way, or to the block's edge.
        x = leftmost;
        // Without branches: which rectangles lie above follows no pattern a processor predicts.
        int32_t topmost = 0;
        for (const RectInt& placed : core.placedRects)
        {
            const int32_t placedBottom = placed.y + placed.height;
            const bool above = (placed.x < x + width) & (placed.x + placed.width > x) & (placedBottom <= y);
            topmost = std::max(topmost, above ? placedBottom : 0);
        }
        y = topmost;
        core.placedRects.push_back(RectInt(x, y, width, height));
        core.candidates.erase(core.candidates.begin() + candidate);
        core.candidateCursor = candidate;
        if (uint32_t(x + width) < core.blockSize)
            InsertCandidate(core, PackPoint { x + width, y });
        if (uint32_t(y + height) < core.blockSize)
            InsertCandidate(core, PackPoint { x, y + height });
        return true;
    }
    return false;
}

void Font::RenderGlyphForPacking(uint32_t character, int32_t size, int32_t style, float scale, PendingGlyph& glyph)
{
    FontCore& core = *m_Core;
    GlyphBitmap bitmap = RenderGlyphBitmap(character, size, scale, static_cast<uint32_t>(style) | core.defaultStyle);
    glyph.character = character;
    glyph.size = size;
    glyph.style = style;
    glyph.scale = scale;
    glyph.advance = core.shouldRoundAdvanceValue ? std::floor(bitmap.advance + 0.5f) : bitmap.advance;
    int32_t width = bitmap.width, height = bitmap.height;
    if (bitmap.pixels == nullptr && width * height != 0)
        width = height = 0, glyph.advance = 0.0f;

    // The pixels are copied out of the face's slot, which the next glyph overwrites. The packer
    // only sees images no wider than tall: wider ones are stored transposed.
    dynamic_array<uint8_t>& shaped = core.glyphScratch;
    const uint8_t* pixels = bitmap.pixels;
    glyph.offset = shaped.size();
    glyph.hasPixels = pixels != nullptr;
    glyph.flipped = false;
    if (pixels != nullptr && width > height)
    {
        shaped.resize_uninitialized(glyph.offset + static_cast<size_t>(width) * height);
        uint8_t* const target = shaped.data() + glyph.offset;
        for (int32_t row = 0; row < width; ++row)
            for (int32_t column = 0; column < height; ++column)
                target[static_cast<size_t>(row) * height + column] = pixels[static_cast<ptrdiff_t>(height - 1 - column) * bitmap.pitch + (width - 1 - row)];
        std::swap(width, height);
        glyph.flipped = true;
    }
    else if (pixels != nullptr)
    {
        shaped.resize_uninitialized(glyph.offset + static_cast<size_t>(width) * height);
        uint8_t* const target = shaped.data() + glyph.offset;
        for (int32_t row = 0; row < height; ++row)
            std::copy_n(pixels + static_cast<ptrdiff_t>(row) * bitmap.pitch, width, target + static_cast<size_t>(row) * width);
    }
    glyph.width = width;
    glyph.height = height;
    glyph.vert = bitmap.vert;
}

bool Font::PackGlyph(uint32_t character, int32_t size, int32_t style, float scale)
{
    m_Core->glyphScratch.clear();
    PendingGlyph glyph;
    RenderGlyphForPacking(character, size, style, scale, glyph);
    return PlaceGlyph(glyph, ResolveGlyphTexture());
}

bool Font::PlaceGlyph(const PendingGlyph& glyph, Texture2D* texture)
{
    FontCore& core = *m_Core;
    const int32_t width = glyph.width, height = glyph.height;
    const float scale = glyph.scale;
    const uint8_t* const pixels = glyph.hasPixels ? core.glyphScratch.data() + glyph.offset : nullptr;
    Rectf vert = glyph.vert;
    const float padding = core.characterPadding / scale;
    vert.x -= padding;
    vert.y += padding;
    vert.width += 2 * padding;
    vert.height -= 2 * padding;

    const int32_t cellWidth = width + core.characterSpacing + 2 * core.characterPadding;
    const int32_t cellHeight = height + core.characterSpacing + 2 * core.characterPadding;
    // Blocks are cut from the texture that holds the glyphs now.
    const uint32_t textureWidth = core.realTextureWidth, textureHeight = core.realTextureHeight;
    const uint32_t blockCount = core.blockSize == 0 ? 0 : (textureHeight / core.blockSize) * (textureWidth / core.blockSize);
    int32_t x = 0, y = 0;
    for (;;)
    {
        const bool fromStart = core.candidateCursor == 0;
        if (SearchCandidates(cellWidth, cellHeight, x, y))
            break;
        if (!fromStart)
        {
            core.candidateCursor = 0;
            continue;
        }
        if (core.blockIndex + 1 >= blockCount)
            return false;
        ++core.blockIndex;
        ResetPacker();
    }
    const uint64_t blockStart = uint64_t(core.blockIndex) * core.blockSize;
    x += static_cast<int32_t>(blockStart % textureWidth);
    y += static_cast<int32_t>(core.blockSize * (blockStart / textureWidth));
    if (pixels != nullptr && texture != nullptr)
        WriteGlyphPixels(*texture, pixels, x + core.characterPadding, y + core.characterPadding, width, height);
    const float paddedWidth = static_cast<float>(width + 2 * core.characterPadding);
    const float paddedHeight = static_cast<float>(height + 2 * core.characterPadding);
    const Rectf uv(x / float(textureWidth), (y + paddedHeight) / float(textureHeight), paddedWidth / float(textureWidth), -paddedHeight / float(textureHeight));
    AddGlyph(uv, vert, glyph.character, glyph.flipped, glyph.size, glyph.style, glyph.advance, scale);
    return true;
}

bool Font::ClearGlyphTexture()
{
    if (!GetDynamic())
        return true;
    FontCore& core = *m_Core;
    const int32_t largest = LargestTextureSide();
    if (core.textureWidth > uint32_t(largest) || core.textureHeight > uint32_t(largest))
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__,
            "Failed to update dynamic font (%s) texture; all the needed characters do not fit onto a single texture (max size %i). Try using less text or a smaller font size.",
            GetName(), largest);
        core.textureWidth = core.textureHeight = static_cast<uint32_t>(largest);
        return false;
    }
    core.characterRects.clear_dealloc();
    core.glyphIndex.clear();
    core.glyphScratch.clear_dealloc();
    Texture2D* texture = ResolveGlyphTexture();
    if (texture == nullptr)
        return false;
    const bool throughImage = UpdatesThroughImage();
    texture->SetIsReadable(throughImage);
    const int32_t width = static_cast<int32_t>(core.textureWidth), height = static_cast<int32_t>(core.textureHeight);
    if (texture->GetDataWidth() != width || texture->GetDataHeight() != height || !texture->IsUploaded() || IsRecreatingRenderer())
    {
        if (!texture->InitTexture(width, height, kTexFormatAlpha8, 0, 1, -1))
            return false;
        texture->Apply();
    }
    core.realTextureWidth = core.textureWidth;
    core.realTextureHeight = core.textureHeight;
    dynamic_array<uint8_t> zeros(kMemTempAlloc);
    zeros.resize_initialized(static_cast<size_t>(width) * height, 0);
    WriteGlyphPixels(*texture, zeros.data(), 0, 0, width, height);
    if (throughImage)
        texture->Apply();
    ResetPacker();
    core.blockIndex = 0;
    const uint32_t wanted = NextPowerOfTwo(static_cast<uint32_t>(std::max(0, m_FontSize)) * 8);
    core.blockSize = std::min(core.textureWidth, std::max(core.blockSize, wanted));
    return true;
}

bool Font::PrepareGlyphs(const char16_t* text, int32_t count, int32_t size, int32_t style, const FormatTag* tags, int32_t tagCount, float scale)
{
    if (!GetDynamic())
        return true;
    FontCore& core = *m_Core;
    if (ResolveGlyphTexture() == nullptr && !ClearGlyphTexture())
        return false;

    // Visits the glyph key of every character, with the format tags applied, until visit says stop.
    const auto forEachKey = [&](auto visit) {
        dynamic_array<FormatState> stack(kMemTempAlloc);
        stack.push_back(FormatState { static_cast<uint32_t>(style), PackedColorRGBA(255, 255, 255, 255), size, 0 });
        int32_t nextTag = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            while (nextTag < tagCount && i >= tags[nextTag].start)
            {
                ApplyFormatTag(tags[nextTag], stack);
                i += tags[nextTag].length;
                ++nextTag;
            }
            if (i >= count)
                return;
            CharacterInfo key;
            key.index = CharacterToIndex(text[i]);
            key.size = std::min(stack.back().size != 0 ? stack.back().size : m_FontSize, kLargestGlyphSize);
            key.style = static_cast<int32_t>(stack.back().style);
            key.scale = scale;
            if (!visit(key))
                return;
        }
    };

    // Text whose glyphs are all cached (the common case of a text laid out again) needs no
    // request set: the lookups stamp the glyphs as used, as the packing pass would.
    const TimeManager* time = GetTimeManager();
    const int32_t frame = time != nullptr ? time->GetFrameCount() : 0;
    // Codes below 128 at the requested size and style are looked up once.
    bool stamped[128] = {};
    const int32_t baseSize = std::min(size != 0 ? size : m_FontSize, kLargestGlyphSize);
    bool allCached = true;
    forEachKey([&](const CharacterInfo& key) {
        const uint32_t code = static_cast<uint16_t>(int64_t(key.index) + core.asciiStartOffset);
        if (code < 32)
            return true;
        const bool common = code < 128 && key.size == baseSize && key.style == style;
        if (common && stamped[code])
            return true;
        CharacterInfo* glyph = const_cast<CharacterInfo*>(FindGlyph(code, key.size, key.style, nullptr, key.scale));
        allCached = glyph != nullptr;
        if (allCached)
            glyph->lastUsedFrame = frame;
        if (common)
            stamped[code] = allCached;
        return allCached;
    });
    if (allCached)
        return true;

    GlyphRequestSet requests(static_cast<size_t>(std::max(count, 0)));
    int64_t requestedArea = 0;
    int32_t largestSize = 0;
    forEachKey([&](const CharacterInfo& key) {
        if (requests.insert(key))
        {
            requestedArea += int64_t(key.size) * key.size;
            largestSize = std::max(largestSize, key.size);
        }
        return true;
    });

    dynamic_array<PendingGlyph> pending(kMemTempAlloc);
    pending.reserve(kGlyphRun);
    // Room for a run of glyphs as large as the largest asked for, so the buffer grows once.
    const double runBytes = double(kGlyphRun) * largestSize * largestSize * scale * scale;
    core.glyphScratch.reserve(static_cast<size_t>(std::min(runBytes, double(kGlyphRunBytes))));
    bool rebuilt = false, added = false;
    for (;;)
    {
        // Room in the glyph tables and the packer for every glyph asked for, so a pass grows
        // nothing glyph by glyph (a clear releases the tables).
        core.characterRects.reserve(core.characterRects.size() + requests.size());
        core.glyphIndex.reserve(core.glyphIndex.size() + requests.size());
        core.placedRects.reserve(core.placedRects.size() + requests.size());
        core.candidates.reserve(core.candidates.size() + 2 * requests.size());
        // Glyphs are rendered a run at a time and then placed: FreeType's code stays in the
        // cache while it renders one glyph after another, and the packer's while it places them.
        bool failed = false;
        const CharacterInfo* next = requests.begin();
        while (next != requests.end() && !failed)
        {
            pending.clear();
            core.glyphScratch.clear();
            for (; next != requests.end() && pending.size() < kGlyphRun && core.glyphScratch.size() < kGlyphRunBytes; ++next)
            {
                const uint32_t code = static_cast<uint16_t>(int64_t(next->index) + core.asciiStartOffset);
                if (code < 32 || IsGlyphCached(code, next->size, next->style, nullptr, next->scale))
                    continue;
                pending.push_back(PendingGlyph());
                RenderGlyphForPacking(code, next->size, next->style, next->scale, pending.back());
            }
            Texture2D* const texture = ResolveGlyphTexture();
            for (const PendingGlyph& glyph : pending)
            {
                if (!PlaceGlyph(glyph, texture))
                {
                    failed = true;
                    break;
                }
                added = true;
            }
        }
        if (!failed)
            break;
        if (!rebuilt)
        {
            int64_t cachedArea = 0;
            for (const CharacterInfo& glyph : core.glyphIndex)
            {
                if (glyph.lastUsedFrame == frame && requests.insert(glyph))
                {
                    requestedArea += int64_t(glyph.size) * glyph.size;
                    largestSize = std::max(largestSize, glyph.size);
                }
                cachedArea += int64_t(glyph.size) * glyph.size;
            }
            const double density = cachedArea != 0 ? double(cachedArea) / (double(core.textureWidth) * core.textureHeight) : 2.0;
            const int64_t needed = static_cast<int64_t>((requestedArea / density) * 1.1 + 0.5);
            while (int64_t(core.textureWidth) * core.textureHeight < needed)
                GrowGlyphTexture(static_cast<int32_t>(std::floor(largestSize * scale + 0.5f)));
        }
        else
            GrowGlyphTexture(static_cast<int32_t>(std::floor(largestSize * scale + 0.5f)));
        if (!ClearGlyphTexture())
            return false;
        rebuilt = true;
    }

    if (added && UpdatesThroughImage())
    {
        if (Texture2D* texture = ResolveGlyphTexture())
            texture->Apply();
    }
    if (rebuilt)
    {
        ++core.notificationDepth;
        RefreshAllTextMeshes();
        --core.notificationDepth;
        if (core.notificationDepth == 0)
            RaiseTextureRebuilt();
    }
    return true;
}

void RebuildAllDynamicFontTextures()
{
    dynamic_array<Object*> fonts(kMemTempAlloc);
    Object::FindAllDerivedObjects(&Font::s_TypeRecord, fonts, false);
    for (Object* font : fonts)
        static_cast<Font*>(font)->ClearGlyphTexture();
    RefreshAllTextMeshes();
}
}
