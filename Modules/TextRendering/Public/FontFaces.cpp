/*
 * Finds FreeType faces for font names, styles and characters, and renders single glyphs from them.
 * A look-up tries the asking font's own face table, then those of its fallback fonts, then
 * installed fonts, whose locations are kept in a table for the whole process once the platform has
 * named a file and it has been scanned. Glyph rendering runs this search per character, sizes and
 * transforms the face it gets, and hands out pixels that FreeType still owns. The library has to
 * be created before faces can be opened, and face tables must be closed before it is shut down,
 * because FreeType destroys the faces still open along with the library.
 */
#include "Modules/TextRendering/Public/FontFaces.h"

#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_MODULE_H

#include "Modules/TextRendering/Public/Font.h"
#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/Resources/BuiltinResourceManager.h"

namespace TextRendering
{
namespace
{
struct SystemFaceLocation
{
    core::string path;      // empty: recorded as missing
    // One font file can hold several faces, so the path alone does not identify one.
    int32_t faceIndex;
};
typedef std::map<FontFaceKey, SystemFaceLocation, std::less<FontFaceKey>, stl_allocator<std::pair<const FontFaceKey, SystemFaceLocation>, kMemFont> > SystemFaceMap;
struct PathLess
{
    bool operator()(const core::string& a, const core::string& b) const { return std::strcmp(a.c_str(), b.c_str()) < 0; }
};
// Without this set, a second key matched to the same file would open all its faces again.
typedef std::set<core::string, PathLess, stl_allocator<core::string, kMemFont> > ScannedPathSet;

// Installed fonts by (family, style), with the font files already scanned.
struct SystemFaceTable
{
    SystemFaceMap faces;
    ScannedPathSet scanned;
};

FT_Library s_Library = nullptr;
FT_Memory s_Memory = nullptr;
// Set once creation has been attempted, even if it failed, so code that opens faces tests
// s_Library instead.
bool s_LibraryInitialized = false;
// Target shared by all pixel format conversions; each conversion overwrites the pixels of the one
// before.
FT_Bitmap s_ConversionBitmap;
bool s_ConversionBitmapInitialized = false;
SystemFaceTable* s_SystemFaces = nullptr;
// The face whose character size and transform were set last, with them: setting them again
// recomputes the face's size metrics for nothing.
FT_Face s_SizedFace = nullptr;
// Height is in 1/64 pixel and the transform in 16.16 fixed point. These values mean something only
// while s_SizedFace is not null.
FT_F26Dot6 s_SizedHeight = 0;
FT_Fixed s_TransformXX = 0;
FT_Fixed s_TransformXY = 0;
dynamic_array<core::string>* s_FallbackNames = nullptr;

void* AllocateFontMemory(FT_Memory, long size)
{
    return AllocateWithLabel(static_cast<uint64_t>(size), 16, kMemFont, 0, __FILE__, __LINE__);
}

void FreeFontMemory(FT_Memory, void* block)
{
    FreeWithLabel(block, kMemFont);
}

// FreeType also passes the old size, which the engine's reallocation does not take.
void* ReallocateFontMemory(FT_Memory, long, long newSize, void* block)
{
    return ReallocateWithLabel(block, static_cast<uint64_t>(newSize), 16, kMemFont, 0, __FILE__, __LINE__);
}

// Creates the table on first use; ShutdownFontLibrary deletes it.
SystemFaceTable& GetSystemFaceTable()
{
    if (s_SystemFaces == nullptr)
        s_SystemFaces = NewObjectWithLabel<SystemFaceTable>(kMemFont);
    return *s_SystemFaces;
}

// Packs the style as in FontFaceKey: bit 0 is bold and bit 1 italic, so a bold italic face gives
// 3.
uint32_t StyleOfFace(FT_Face face)
{
    return ((face->style_flags & FT_STYLE_FLAG_BOLD) != 0 ? 1u : 0u) | ((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0 ? 2u : 0u);
}

// Removes the first occurrence of part from name; true when there was one.
bool RemovePart(core::string& name, const char* part)
{
    const char* found = std::strstr(name.c_str(), part);
    if (found == nullptr)
        return false;
    // The result is built apart because found points into name's own buffer. Removing " Bold" from
    // "Arial Bold Italic" joins "Arial" and " Italic".
    const size_t at = static_cast<size_t>(found - name.c_str());
    core::string result(name.c_str(), at);
    result += found + std::strlen(part);
    name = result;
    return true;
}

// The empty path marks the key as looked up without success, so the platform is not asked again.
// Since insert keeps an existing entry, calling this after a scan leaves a face that the scan
// registered untouched.
void RecordMissing(SystemFaceMap& map, const FontFaceKey& key)
{
    map.insert(std::make_pair(key, SystemFaceLocation { core::string(), 0 }));
}
}

int32_t InitializeFontLibrary()
{
    // FreeType keeps this pointer and allocates through it for the library's whole life, so the
    // record is freed only after the library is gone.
    s_Memory = static_cast<FT_Memory>(AllocateWithLabel(sizeof(FT_MemoryRec_), 16, kMemFont, 1, __FILE__, __LINE__));
    if (s_Memory == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "FT_Init_FreeType: cannot allocate memory manager");
        s_LibraryInitialized = true;
        return FT_Err_Out_Of_Memory;
    }
    s_Memory->user = nullptr;
    s_Memory->alloc = AllocateFontMemory;
    s_Memory->free = FreeFontMemory;
    s_Memory->realloc = ReallocateFontMemory;
    const FT_Error error = FT_New_Library(s_Memory, &s_Library);
    s_LibraryInitialized = true;
    if (error != 0)
    {
        FreeWithLabel(s_Memory, kMemFont);
        s_Memory = nullptr;
        s_Library = nullptr;
        return error;
    }
    // FT_New_Library registers no modules, unlike FT_Init_FreeType; without this call there would
    // be no font drivers or rasterizers.
    FT_Add_Default_Modules(s_Library);
    return 0;
}

void ShutdownFontLibrary()
{
    // The bitmap's buffer is released through the library, so this has to come before
    // FT_Done_Library. That call in turn frees through s_Memory, which therefore goes last.
    if (s_ConversionBitmapInitialized && s_Library != nullptr)
        FT_Bitmap_Done(s_Library, &s_ConversionBitmap);
    s_ConversionBitmapInitialized = false;
    if (s_Library != nullptr)
    {
        FT_Done_Library(s_Library);
        FreeWithLabel(s_Memory, kMemFont);
    }
    s_Library = nullptr;
    s_Memory = nullptr;
    s_LibraryInitialized = false;
    // The face went with the library; a later face at the same address would otherwise be taken as
    // already sized.
    s_SizedFace = nullptr;
    if (s_SystemFaces != nullptr)
        DeleteObjectWithLabel(s_SystemFaces, kMemFont);
    s_SystemFaces = nullptr;
    if (s_FallbackNames != nullptr)
        DeleteObjectWithLabel(s_FallbackNames, kMemFont);
    s_FallbackNames = nullptr;
}

bool IsFontLibraryInitialized()
{
    return s_LibraryInitialized;
}

// The order is the search order: the fixed names, the platform's own families, then "LastResort"
// as the final attempt.
const dynamic_array<core::string>& GetFallbackFontNames()
{
    if (s_FallbackNames == nullptr)
        s_FallbackNames = NewObjectWithLabel<dynamic_array<core::string> >(kMemFont, kMemFont);
    if (s_FallbackNames->empty())
    {
        static const char* const kOwnNames[] = { "Arial", "Arial Unicode MS", "Helvetica Neue", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim",
            "Malgun Gothic", "MS Gothic", "Nirmala UI" };
        for (const char* name : kOwnNames)
            s_FallbackNames->push_back(core::string(name));
        for (const char* const* name = GetSystemFallbackFontNames(); *name != nullptr; ++name)
            s_FallbackNames->push_back(core::string(*name));
        s_FallbackNames->push_back(core::string("LastResort"));
    }
    return *s_FallbackNames;
}

int32_t FontRenderingModeToLoadFlags(int32_t mode)
{
    switch (mode)
    {
        case 0:
        case 3: return FT_LOAD_NO_HINTING;
        case 1: return FT_LOAD_DEFAULT;
        // This flag also carries the monochrome render mode in bits 16 to 19, where
        // RenderGlyphBitmap reads it back.
        case 2: return FT_LOAD_TARGET_MONO;
        default:
            LogFormatted(kLogModeError, 0, __LINE__, "Unknown font rendering mode.");
            return FT_LOAD_NO_HINTING;
    }
}

// An entry found in a table ends the search even when its face is null, which is how
// OpenSystemFace remembers a file that would not open. A face from a fallback font stays owned by
// that font's table, while an installed one is opened into the caller's.
FontFace FindFace(FontFaceTable& faces, const FontFaceKey& key, const dynamic_array<PPtr<Font> >& fallbacks)
{
    FontFaceTable::iterator found = faces.find(key);
    if (found != faces.end())
        return found->second;
    for (const PPtr<Font>& reference : fallbacks)
    {
        Font* fallback = reference;
        if (fallback == nullptr)
            continue;
        FontFaceTable& fallbackFaces = fallback->GetCore().faces;
        FontFaceTable::iterator entry = fallbackFaces.find(key);
        if (entry != fallbackFaces.end())
            return entry->second;
    }
    return OpenSystemFace(faces, key);
}

// When the styled face is absent or lacks the character, the plain face of the family is tried
// once. Style 3 goes straight to 0, not through 1 or 2, and RenderGlyphBitmap then imitates the
// style the face lacks.
FontFace FindFaceWithCharacter(FontFaceTable& faces, const FontFaceKey& key, const dynamic_array<PPtr<Font> >& fallbacks, uint32_t code)
{
    FontFace face = FindFace(faces, key, fallbacks);
    if (face != nullptr && FT_Get_Char_Index(face, code) != 0)
        return face;
    if (key.style == 0)
        return nullptr;
    return FindFaceWithCharacter(faces, FontFaceKey { key.family, 0 }, fallbacks, code);
}

FontFace FindFaceForCharacter(FontFaceTable& faces, const dynamic_array<core::string>& names, const dynamic_array<PPtr<Font> >& fallbacks,
    uint32_t style, uint32_t code)
{
    for (const core::string& name : names)
    {
        if (FontFace face = FindFaceWithCharacter(faces, FontFaceKey { name, style }, fallbacks, code))
            return face;
        // Names may carry the style in their text. "Arial Bold" at style 0 is tried as written
        // first, then as family "Arial" at style 1; style bits already requested are kept.
        FontFaceKey stripped { name, style };
        if (RemovePart(stripped.family, " Bold"))
            stripped.style |= 1;
        if (RemovePart(stripped.family, " Italic"))
            stripped.style |= 2;
        if (FontFace face = FindFaceWithCharacter(faces, stripped, fallbacks, code))
            return face;
    }
    // Reached only when none of the font's own names has the character. These names are searched
    // as they are, without taking style words out.
    for (const core::string& name : GetFallbackFontNames())
    {
        if (FontFace face = FindFaceWithCharacter(faces, FontFaceKey { name, style }, fallbacks, code))
            return face;
    }
    return nullptr;
}

void RegisterSystemFace(const FontFaceKey& key, const core::string& path, int32_t faceIndex)
{
    // The first location registered for a key wins, because insert does not replace an entry.
    GetSystemFaceTable().faces.insert(std::make_pair(key, SystemFaceLocation { path, faceIndex }));
}

void ScanSystemFontFile(const core::string& path)
{
    if (s_Library == nullptr)
        return;
    // The real count is known only after a face has been opened, so the loop starts with one and
    // is extended by the first face. A file whose first face fails is therefore given up at once.
    int32_t faceCount = 1;
    for (int32_t index = 0; index < faceCount; ++index)
    {
        FT_Face face = nullptr;
        if (FT_New_Face(s_Library, path.c_str(), index, &face) != 0)
            continue;
        faceCount = static_cast<int32_t>(face->num_faces);
        const bool named = face->family_name != nullptr;
        const bool scalable = (face->face_flags & FT_FACE_FLAG_SCALABLE) != 0;
        // Copied before FT_Done_Face, which frees the family name.
        FontFaceKey key { named ? core::string(face->family_name) : core::string(), StyleOfFace(face) };
        FT_Done_Face(face);
        // Bitmap-only faces and faces without a family name cannot be served by a scalable look-up
        // by name, so they are left out.
        if (named && scalable)
            RegisterSystemFace(key, path, index);
    }
}

// Turns a key into an installed face in two stages: it settles the key's location in the
// process-wide table, then opens that file into the caller's table. Each way through the first
// stage leaves an entry for the key, found or missing, which is why the platform is not asked
// twice.
FontFace OpenSystemFace(FontFaceTable& faces, const FontFaceKey& key)
{
    SystemFaceTable& system = GetSystemFaceTable();
    SystemFaceMap::iterator entry = system.faces.find(key);
    if (entry == system.faces.end())
    {
        const FontInformation match = MatchInstalledFont(key.family.c_str(), (key.style & 1) != 0, (key.style & 2) != 0);
        const bool sameFamily = key.family == match.familyName;
        bool alias = false;
        if (match.path.empty())
            RecordMissing(system.faces, key);
        else if (system.scanned.count(match.path) != 0)
        {
            // The file was scanned before and still gave no entry for this key, so the family is
            // there but not in this style.
            if (sameFamily)
                RecordMissing(system.faces, key);
            else
                alias = true;
        }
        else
        {
            ScanSystemFontFile(match.path);
            system.scanned.insert(match.path);
            // Takes effect only if the scan did not register the exact key, since an entry already
            // present is kept.
            if (sameFamily)
                RecordMissing(system.faces, key);
            else
                alias = true;
        }
        if (alias)
        {
            // The platform answered with another family. If "Foo" is requested and "Bar" comes
            // back, the location of "Bar" in the matched style is copied under "Foo", so the next
            // request for "Foo" finds it directly.
            const FontFaceKey matched { match.familyName, (match.bold ? 1u : 0u) | (match.italic ? 2u : 0u) };
            SystemFaceMap::iterator matchedEntry = system.faces.find(matched);
            if (matchedEntry == system.faces.end())
            {
                RecordMissing(system.faces, matched);
                RecordMissing(system.faces, key);
            }
            else
                system.faces.insert(std::make_pair(key, matchedEntry->second));
        }
        entry = system.faces.find(key);
    }
    if (entry == system.faces.end() || entry->second.path.empty() || s_Library == nullptr)
        return nullptr;
    // Indexing creates a null slot that stays if the file cannot be opened, so FindFace answers
    // null for this key from then on without touching the file.
    FontFace& slot = faces[key];
    if (slot == nullptr && FT_New_Face(s_Library, entry->second.path.c_str(), entry->second.faceIndex, &slot) != 0)
        slot = nullptr;
    return slot;
}

// Uses the plain style of the first name that has a face and converts its design units to pixels:
// an ascender of 1854 in a 2048-unit em at 16 pixels gives about 14.5.
bool ComputeFaceMetrics(FontFaceTable& faces, const dynamic_array<core::string>& names, int32_t pixelSize,
    const dynamic_array<PPtr<Font> >& fallbacks, float& ascent, float& lineSpacing)
{
    for (const core::string& name : names)
    {
        FontFace face = FindFace(faces, FontFaceKey { name, 0 }, fallbacks);
        if (face == nullptr)
            continue;
        FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(pixelSize), 0);
        // The size was just changed behind the cached record, so RenderGlyphBitmap must set it
        // again.
        s_SizedFace = nullptr;
        // A zero em size is read as 1 to keep the divisions below defined.
        const float unitsPerEM = face->units_per_EM != 0 ? static_cast<float>(face->units_per_EM) : 1.0f;
        const float pixelsPerEM = static_cast<float>(face->size->metrics.y_ppem);
        ascent = face->ascender * pixelsPerEM / unitsPerEM;
        lineSpacing = face->height * pixelsPerEM / unitsPerEM;
        return true;
    }
    return false;
}

// Has to run while the library still exists. FontCore::primaryFace may point at an entry of this
// table, so it must be nulled before the next glyph look-up, as LoadEmbeddedFaces does.
void CloseFontFaces(FontFaceTable& faces)
{
    for (auto& entry : faces)
    {
        // A face opened later could get the same address and would then wrongly skip its sizing.
        if (entry.second == s_SizedFace)
            s_SizedFace = nullptr;
        if (entry.second != nullptr)
            FT_Done_Face(entry.second);
        entry.second = nullptr;
    }
    faces.clear();
}

Font* GetDefaultFont()
{
    const InstanceID id = GetBuiltinResourceManager().GetResourceInstanceID(&Font::s_TypeRecord, "Arial.ttf");
    Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
    // The type is checked before the cast, because the ID only leads to some Object.
    return object != nullptr && object->IsDerivedFrom(&Font::s_TypeRecord) ? static_cast<Font*>(object) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Font operations over the faces

void Font::LoadEmbeddedFaces()
{
    FontCore& core = *m_Core;
    core.primaryFace = nullptr;
    if (!core.fontData.empty() && core.faces.empty() && s_Library != nullptr)
    {
        // FreeType reads from these bytes for as long as the face is open and makes no copy, so
        // core.fontData must not be changed or freed before the faces are closed.
        const FT_Byte* bytes = reinterpret_cast<const FT_Byte*>(core.fontData.data());
        const FT_Long byteCount = static_cast<FT_Long>(core.fontData.size());
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(s_Library, bytes, byteCount, 0, &face) != 0)
            LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Failed to load font from memory");
        else
        {
            const core::string family(face->family_name != nullptr ? face->family_name : "Unreadeable font name.");
            // The file's own family goes to the front, so it is searched before the other names
            // and is the one FindPrimaryFace looks for.
            if (core.fontNames.empty() || core.fontNames[0] != family)
                core.fontNames.insert(core.fontNames.begin(), family);
            const uint32_t style = StyleOfFace(face);
            core.faces[FontFaceKey { family, style }] = face;
            // A file that is itself bold or italic is opened a second time under style 0. A bold
            // file thus answers both style 1 and style 0, and plain requests do not drift to
            // another font.
            FT_Face plain = nullptr;
            if (style != 0 && FT_New_Memory_Face(s_Library, bytes, byteCount, 0, &plain) == 0)
            {
                FontFace& slot = core.faces[FontFaceKey { family, 0 }];
                if (slot == s_SizedFace)
                    s_SizedFace = nullptr;
                if (slot != nullptr)
                    FT_Done_Face(slot);
                slot = plain;
            }
        }
    }
    // A nonzero ascent counts as already known, and the line spacing is then kept as well.
    if (core.ascent != 0.0f)
        return;
    if (ComputeFaceMetrics(core.faces, core.fontNames, m_FontSize, core.fallbackFonts, core.ascent, m_LineSpacing))
        return;
    if (ComputeFaceMetrics(core.faces, GetFallbackFontNames(), m_FontSize, core.fallbackFonts, core.ascent, m_LineSpacing))
        return;
    // Last resort when neither the font's names nor the fallback names have a face: take over the
    // default font's metrics, unless this is that font.
    Font* defaultFont = GetDefaultFont();
    if (defaultFont != nullptr && defaultFont != this)
    {
        core.ascent = defaultFont->m_Core->ascent;
        m_LineSpacing = defaultFont->m_LineSpacing;
    }
}

namespace
{
// The opened face of the first font name at the style, from the font's own table, or null.
const FontFaceTable::value_type* FindPrimaryFace(FontCore& core, uint32_t style)
{
    if (core.fontNames.empty())
        return nullptr;
    const FontFaceTable::value_type* primary = core.primaryFace;
    // The remembered entry is used only while style and first name still match; otherwise the
    // table is searched again and the outcome, even null, is remembered.
    if (primary == nullptr || primary->first.style != style || primary->first.family != core.fontNames[0])
    {
        const FontFaceTable::iterator found = core.faces.find(FontFaceKey { core.fontNames[0], style });
        primary = found != core.faces.end() ? &*found : nullptr;
        core.primaryFace = primary;
    }
    return primary != nullptr && primary->second != nullptr ? primary : nullptr;
}
}

// Renders at size times scale and reports the geometry divided by scale again, so scale must not
// be zero. The returned pixels belong to the face's glyph slot or the shared conversion bitmap, so
// they must be copied before the next glyph is rendered. With no face or a FreeType failure, the
// result stays empty with advance 0.
GlyphBitmap Font::RenderGlyphBitmap(uint32_t code, int32_t size, float scale, uint32_t style)
{
    GlyphBitmap result;
    if (size == 0)
        size = m_FontSize;
    FontCore& core = *m_Core;
    // The search over the names starts with the first name's face at the style: when that one
    // has the character, it is the answer.
    FontFace face = nullptr;
    FT_UInt glyphIndex = 0;
    if (const FontFaceTable::value_type* primary = FindPrimaryFace(core, style))
    {
        face = primary->second;
        glyphIndex = FT_Get_Char_Index(face, code);
    }
    // FreeType uses index 0 for a character the face does not map.
    if (glyphIndex == 0)
    {
        face = FindFaceForCharacter(core.faces, core.fontNames, core.fallbackFonts, style, code);
        if (face == nullptr)
        {
            Font* defaultFont = GetDefaultFont();
            if (defaultFont != nullptr && defaultFont != this)
            {
                // The search now runs over the default font's names and fallbacks, and faces
                // opened on the way go into its table, not this font's.
                FontCore& fallback = *defaultFont->m_Core;
                face = FindFaceForCharacter(fallback.faces, fallback.fontNames, fallback.fallbackFonts, style, code);
            }
        }
        if (face == nullptr)
            return result;
        glyphIndex = FT_Get_Char_Index(face, code);
    }
    // Styles the face lacks are imitated in 16.16 fixed point: 0x14000 widens the outline by 1.25
    // for bold, and 0x4000 shears it by 0.25 for italic, moving a point 8 pixels up by 2 pixels to
    // the right. A face that already has the style is left alone.
    const FT_Fixed xx = (style & 1) != 0 && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0 ? 0x14000 : 0x10000;
    const FT_Fixed xy = (style & 2) != 0 && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0 ? 0x4000 : 0;
    // Size 16 at scale 2 gives 2048, which is 32 pixels in 1/64 units; at 72 dpi below, one point
    // is one pixel.
    const FT_F26Dot6 height = static_cast<FT_F26Dot6>(size * scale * 64.0f);
    if (face != s_SizedFace || xx != s_TransformXX || xy != s_TransformXY)
    {
        FT_Matrix matrix;
        matrix.xx = xx;
        matrix.xy = xy;
        matrix.yx = 0;
        matrix.yy = 0x10000;
        FT_Set_Transform(face, &matrix, nullptr);
        s_TransformXX = xx;
        s_TransformXY = xy;
    }
    // s_SizedFace is updated only here, after the transform, because a change of face has to pass
    // both tests.
    if (face != s_SizedFace || height != s_SizedHeight)
    {
        FT_Set_Char_Size(face, 0, height, 72, 72);
        s_SizedFace = face;
        s_SizedHeight = height;
    }
    if (glyphIndex == 0)
        return result;
    // The mode is this font's own, even when the face came from a fallback or the default font.
    const int32_t loadFlags = FontRenderingModeToLoadFlags(core.fontRenderingMode);
    if (FT_Load_Glyph(face, glyphIndex, loadFlags) != 0)
        return result;
    FT_GlyphSlot slot = face->glyph;
    // Embedded bitmaps are already pixels and need no rendering. For outlines, the render mode is
    // taken from bits 16 to 19 of the load flags: 2 for monochrome, 0 for the other modes.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, static_cast<FT_Render_Mode>((loadFlags >> 16) & 0xF)) != 0)
        return result;
    const FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        if (!s_ConversionBitmapInitialized)
        {
            FT_Bitmap_Init(&s_ConversionBitmap);
            s_ConversionBitmapInitialized = true;
        }
        // Expands the pixels to one byte each, with rows padded to multiples of 4 bytes.
        if (FT_Bitmap_Convert(s_Library, bitmap, &s_ConversionBitmap, 4) != 0)
            return result;
        const int32_t levels = s_ConversionBitmap.num_grays;
        // Converted values run from 0 to levels - 1 and are stretched to 0 to 255. A monochrome
        // glyph has 2 levels, so its 1 becomes 255 instead of a nearly invisible 1.
        if (levels != 256 && levels > 1)
        {
            // Pitch is negative for bitmaps stored bottom up, hence the absolute value.
            const size_t byteCount = static_cast<size_t>(s_ConversionBitmap.rows) * static_cast<size_t>(std::abs(s_ConversionBitmap.pitch));
            for (size_t i = 0; i < byteCount; ++i)
                s_ConversionBitmap.buffer[i] = static_cast<uint8_t>((1.0f / (levels - 1)) * 255.0f * s_ConversionBitmap.buffer[i]);
        }
        bitmap = &s_ConversionBitmap;
    }
    const float inverse = 1.0f / scale;
    result.width = static_cast<int32_t>(bitmap->width);
    result.height = static_cast<int32_t>(bitmap->rows);
    result.pitch = bitmap->pitch;
    // The height is negative because the rectangle starts at the glyph's top and runs down to its
    // bottom. At scale 2, left 2, top 20 and 16 by 24 pixels become (1, 10, 8, -12).
    result.vert = Rectf(slot->bitmap_left * inverse, slot->bitmap_top * inverse, result.width * inverse, -(result.height * inverse));
    // These metrics are in 1/64 pixel and are not affected by the face's transform, so imitated
    // bold does not widen the advance. A value of 640 at scale 2 gives 5.
    result.advance = slot->metrics.horiAdvance / 64.0f * inverse;
    // Blank glyphs such as a space keep their advance but have null pixels.
    if (result.width * result.height != 0)
        result.pixels = bitmap->buffer;
    return result;
}
}
