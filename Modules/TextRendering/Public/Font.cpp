#include "Modules/TextRendering/Public/Font.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Modules/TextRendering/Public/FontFaces.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Stored/StoredRect.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/SerializedData/TypeTrees/RenamedFieldTable.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/SerializedData/TransferMap.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

TypeRecord TextRendering::Font::s_TypeRecord {};

namespace TextRendering
{
namespace
{
const int32_t kDynamicFontCase = -2;
const int32_t kLargestGlyphSize = 500;
enum { kInvokeTextureRebuiltSlot = 1 };

int32_t CurrentFrameCount()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFrameCount() : 0;
}

void InitializeFontClass()
{
    if (InitializeFontLibrary() != 0)
        LogFormatted(kLogModeError, 0, __LINE__, "Could not initialize FreeType");
    RegisterRenamedField("CharacterInfo", "width", "advance");
}

void CleanupFontClass()
{
    ShutdownFontLibrary();
}
}

bool FontFaceKey::operator<(const FontFaceKey& other) const
{
    const size_t common = std::min(family.size(), other.family.size());
    const int compared = std::memcmp(family.c_str(), other.family.c_str(), common);
    if (compared != 0)
        return compared < 0;
    if (family.size() != other.family.size())
        return family.size() < other.family.size();
    return style < other.style;
}

FontCore::FontCore(MemLabelId label)
    : kerningValues(label), characterRects(label), glyphIndex(label), fontData(label), fontNames(label), fallbackFonts(label), placedRects(label), candidates(label), glyphScratch(label)
{
    candidates.push_back(PackPoint { 0, 0 });
}

FontCore::~FontCore()
{
    primaryFace = nullptr;
    CloseFontFaces(faces);
}

Font::Font(MemLabelId label) : NamedObject(label), m_Core(NewObjectWithLabel<FontCore>(label, label))
{
    m_Core->owner = this;
}

Font::~Font()
{
    DeleteObjectWithLabel(m_Core, GetMemoryLabel());
}

void Font::Reset()
{
    Super::Reset();
    m_Core->tracking = 1.0f;
    m_Core->asciiStartOffset = 0;
    m_Core->convertCase = 0;
    m_LineSpacing = 0.1f;
}

bool Font::GetDynamic() const
{
    return m_Core->convertCase == kDynamicFontCase;
}

namespace
{
// A character code less the ASCII start, taken in 64 bits: a stored start far from the codes gives
// no int index, and then the -1 of no glyph.
int32_t GlyphIndexOfCode(int64_t code, int32_t asciiStart)
{
    const int64_t index = code - asciiStart;
    return index >= INT32_MIN && index <= INT32_MAX ? static_cast<int32_t>(index) : -1;
}

// The stored size is a float; one that no int holds (NaN, infinite, beyond the int range) is
// logged and read as 0.
int32_t StoredFontSize(float stored, const Font& font)
{
    if (stored >= -2147483648.0f && stored < 2147483648.0f)
        return static_cast<int32_t>(stored);
    LogFormatted(kLogModeError, font.GetInstanceID(), __LINE__, "Font '%s' has a stored size out of range (%g); it is read as 0.", font.GetName(),
        static_cast<double>(stored));
    return 0;
}
}

int32_t Font::CharacterToIndex(uint32_t character) const
{
    int32_t code = static_cast<int32_t>(character);
    const uint8_t low = static_cast<uint8_t>(character & 0xFF);
    if (m_Core->convertCase == 1)
        code = static_cast<int8_t>(low >= 'a' && low <= 'z' ? low - 32 : low);
    else if (m_Core->convertCase == 2)
        code = static_cast<int8_t>(low >= 'A' && low <= 'Z' ? low + 32 : low);
    return GlyphIndexOfCode(code, m_Core->asciiStartOffset);
}

void Font::NormalizeSizeAndStyle(int32_t& size, int32_t& style, uint32_t* errorWord) const
{
    if (GetDynamic())
        return;
    uint32_t errors = 0;
    if (size != m_FontSize)
    {
        size = 0;
        errors |= kFontErrorSize;
    }
    if (style != 0)
    {
        style = 0;
        errors |= kFontErrorStyle;
    }
    if (errorWord != nullptr)
        *errorWord |= errors;
}

const CharacterInfo* Font::FindGlyph(uint32_t character, int32_t size, int32_t style, uint32_t* errorWord, float scale) const
{
    if (size == 0)
        size = m_FontSize;
    size = std::min(size, kLargestGlyphSize);
    NormalizeSizeAndStyle(size, style, errorWord);
    CharacterInfo key;
    key.index = CharacterToIndex(character);
    // A negative index stands for no glyph of the table.
    if (key.index < 0)
        return nullptr;
    key.size = size == 0 ? m_FontSize : size;
    key.style = style;
    key.scale = scale;
    const dynamic_array<CharacterInfo>& index = m_Core->glyphIndex;
    const CharacterInfo* found = std::lower_bound(index.begin(), index.end(), key, GlyphKeyLess());
    if (found == index.end() || GlyphKeyLess()(key, *found))
        return nullptr;
    return found;
}

bool Font::GetGlyph(uint32_t character, int32_t size, int32_t style, uint32_t* errorWord, float scale, Rectf& vert, Rectf& uv, bool& flipped) const
{
    const CharacterInfo* glyph = FindGlyph(character, size, style, errorWord, scale);
    if (glyph == nullptr)
    {
        vert = uv = Rectf(0, 0, 0, 0);
        flipped = false;
        return false;
    }
    vert = glyph->vert;
    uv = glyph->uv;
    flipped = glyph->flipped;
    return true;
}

float Font::GetAdvance(uint32_t character, int32_t size, int32_t style, uint32_t* errorWord, float scale) const
{
    const CharacterInfo* glyph = FindGlyph(character, size, style, errorWord, scale);
    return glyph != nullptr ? glyph->advance * m_Core->tracking : 0.0f;
}

bool Font::IsGlyphCached(uint32_t character, int32_t size, int32_t style, uint32_t* errorWord, float scale)
{
    CharacterInfo* glyph = const_cast<CharacterInfo*>(FindGlyph(character, size, style, errorWord, scale));
    if (glyph == nullptr)
        return false;
    glyph->lastUsedFrame = CurrentFrameCount();
    return true;
}

bool Font::HasCharacter(int32_t character)
{
    const int8_t low = static_cast<int8_t>(character & 0xFF);
    if (GetDynamic())
        return low >= 32;
    return IsGlyphCached(static_cast<uint32_t>(static_cast<int32_t>(low)), 0, 0, nullptr, 1.0f);
}

InstanceID Font::GetGlyphTextureID() const
{
    if (static_cast<Texture*>(m_Texture) != nullptr)
        return m_Texture.GetInstanceID();
    Material* material = m_DefaultMaterial;
    if (material == nullptr)
        return 0;
    FastPropertyName mainTexture;
    mainTexture.Init("_MainTex");
    Texture* texture = material->GetTexture(mainTexture.index);
    return texture != nullptr ? texture->GetInstanceID() : 0;
}

int32_t Font::GetCharacterIndexAtWidth(const char16_t* text, int32_t count, int32_t size, int32_t style, float width)
{
    if (count <= 0)
        return 0;
    PrepareGlyphs(text, count, 0, 0, nullptr, 0, 1.0f);
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        const float advance = GetAdvance(text[i], size, style, nullptr, 1.0f);
        if (advance == 0.0f)
            return -1;
        sum += advance;
        if (sum > width)
            return i;
    }
    return count;
}

void Font::AddGlyph(const Rectf& uv, const Rectf& vert, uint32_t character, bool flipped, int32_t size, int32_t style, float advance, float scale)
{
    CharacterInfo glyph;
    glyph.index = GlyphIndexOfCode(static_cast<int32_t>(character), m_Core->asciiStartOffset);
    glyph.uv = uv;
    glyph.vert = vert;
    glyph.advance = advance;
    glyph.size = size == 0 ? m_FontSize : size;
    glyph.style = style;
    glyph.scale = scale;
    glyph.lastUsedFrame = CurrentFrameCount();
    glyph.flipped = flipped;
    dynamic_array<CharacterInfo>& table = m_Core->characterRects;
    if (table.size() == table.capacity())
        table.reserve(std::max<size_t>(1, table.capacity() * 2));
    table.push_back(glyph);
    dynamic_array<CharacterInfo>& index = m_Core->glyphIndex;
    CharacterInfo* at = std::lower_bound(index.begin(), index.end(), glyph, GlyphKeyLess());
    if (at == index.end() || GlyphKeyLess()(glyph, *at))
        index.insert(at, glyph);
}

void Font::RebuildGlyphIndex()
{
    dynamic_array<CharacterInfo>& index = m_Core->glyphIndex;
    index.clear();
    dynamic_array<CharacterInfo>& table = m_Core->characterRects;
    index.reserve(table.size());
    for (size_t position = 0; position < table.size(); ++position)
    {
        CharacterInfo& glyph = table[position];
        if (glyph.index == -1)
            glyph.index = static_cast<int32_t>(position);
        if (glyph.size == 0)
            glyph.size = m_FontSize;
        index.push_back(glyph);
    }
    // A stable sort keeps the first of equal glyphs in front, so the de-duplication keeps it.
    std::stable_sort(index.begin(), index.end(), GlyphKeyLess());
    CharacterInfo* end = std::unique(index.begin(), index.end(), [](const CharacterInfo& a, const CharacterInfo& b) {
        return !GlyphKeyLess()(a, b) && !GlyphKeyLess()(b, a);
    });
    index.resize_uninitialized(static_cast<size_t>(end - index.begin()));
}

void Font::RaiseTextureRebuilt()
{
    if (!HasManagerInContext(kMonoManagerSlot))
        return;
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(this);
    if (wrapper == nullptr)
        return;
    ScriptingInvocation invocation(GetOrBuildTextRenderingScriptingClasses().Method(kInvokeTextureRebuiltSlot));
    invocation.arguments.AddObject(wrapper);
    invocation.contextInstanceID = GetInstanceID();
    InvokeScriptingTableMethod(invocation, nullptr);
}

void Font::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    if (m_Core->pixelScale < 0.0f)
    {
        float scale = 1.0f;
        if (Texture* texture = dynamic_cast<Texture*>(Object::IDToPointer(GetGlyphTextureID())))
            scale = -m_Core->pixelScale / static_cast<float>(texture->GetDataWidth());
        m_Core->pixelScale = scale;
        for (CharacterInfo& glyph : m_Core->characterRects)
        {
            glyph.vert = Rectf(0.0f, 0.0f, 1.0f / scale, -1.0f / scale);
            glyph.advance /= scale;
        }
        m_LineSpacing /= scale;
    }
    RebuildGlyphIndex();
    if (GetDynamic())
    {
        if (m_Core->fontNames.empty())
        {
            LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Font does not contain font names!");
            m_Core->fontNames.push_back(core::string("Arial"));
        }
        LoadEmbeddedFaces();
        ClearGlyphTexture();
        if (mode == 0 || (mode & 1) != 0)
            RaiseTextureRebuilt();
    }
    if ((mode & 1) == 0)
        RefreshAllTextMeshes();
}

// ---------------------------------------------------------------------------------------------
// Serialization

template<class TransferFunction>
void KerningEntry::Transfer(TransferFunction& transfer)
{
    // The key is itself a pair of two 16-bit characters.
    struct Key
    {
        uint16_t& first;
        uint16_t& second;
        static const char* GetTypeString() { return "pair"; }
        void Transfer(TransferFunction& keyTransfer)
        {
            keyTransfer.Transfer(first, "first");
            keyTransfer.Transfer(second, "second");
        }
    } key { first, second };
    transfer.Transfer(key, "first");
    transfer.Transfer(amount, "second");
}


template<class TransferFunction>
void CharacterInfo::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    uint32_t storedIndex = static_cast<uint32_t>(index);
    transfer.Transfer(storedIndex, "index");
    index = static_cast<int32_t>(storedIndex);
    StoredRect storedUV { uv };
    StoredRect storedVert { vert };
    transfer.Transfer(storedUV, "uv");
    transfer.Transfer(storedVert, "vert");
    transfer.Transfer(advance, "advance");
    transfer.Transfer(flipped, "flipped");
    transfer.Align();
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (!transfer.IsCurrentVersion())
            advance = vert.width;
    }
}

namespace
{
// Appends the glyphs of a version-3 grid font: X x Y cells of the texture, row by row.
void AppendGridGlyphs(FontCore& core, int32_t countX, int32_t countY, const dynamic_array<StoredCharacterAdvance>& kerning)
{
    if (countX <= 0 || countY <= 0 || static_cast<int64_t>(countX) * countY > (1 << 20))
        return;
    const int32_t total = countX * countY;
    core.characterRects.reserve(core.characterRects.size() + static_cast<size_t>(total));
    for (int32_t i = 0; i < total; ++i)
    {
        CharacterInfo glyph;
        glyph.index = i;
        const int16_t column = static_cast<int16_t>(i % countX);
        const int16_t row = static_cast<int16_t>(i / countX);
        const float x = static_cast<float>(countX), y = static_cast<float>(countY);
        glyph.uv = Rectf(column / x, 1.0f - row / y - 1.0f / y, 1.0f / x, 1.0f / y);
        glyph.vert = Rectf(0.0f, 0.0f, 1.0f, -1.0f);
        glyph.advance = 1.0f;
        for (const StoredCharacterAdvance& pair : kerning)
        {
            if (pair.first - core.asciiStartOffset == i)
                glyph.advance = pair.second;
        }
        core.characterRects.push_back(glyph);
    }
}
}

template<class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    FontCore& core = *m_Core;
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (transfer.IsStoredVersionAtMost(1))
            m_LineSpacing += 1.0f;
    }
    float fontSize = static_cast<float>(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize", 1);
    if constexpr (TransferFunction::IsReading())
        m_FontSize = StoredFontSize(fontSize, *this);
    transfer.Transfer(m_Texture, "m_Texture", 1);
    transfer.Align();
    transfer.Transfer(core.asciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(core.tracking, "m_Tracking");
    transfer.Transfer(core.characterSpacing, "m_CharacterSpacing");
    transfer.Transfer(core.characterPadding, "m_CharacterPadding");
    transfer.Transfer(core.convertCase, "m_ConvertCase");
    // Dynamic fonts store no glyphs: their table is rebuilt from the faces.
    if (GetDynamic() && !TransferFunction::IsRemapPPtrTransfer())
    {
        dynamic_array<CharacterInfo> none(kMemTempAlloc);
        transfer.Transfer(none, "m_CharacterRects");
    }
    else
        transfer.Transfer(core.characterRects, "m_CharacterRects");
    transfer.Align();
    TransferMap(transfer, core.kerningValues, "m_KerningValues");
    transfer.Transfer(core.pixelScale, "m_PixelScale", 1);
    transfer.Align();
    transfer.Transfer(core.fontData, "m_FontData", 1);
    transfer.Align();
    transfer.Align();
    transfer.Transfer(core.ascent, "m_Ascent", 1);
    bool descentRead = true;
    if constexpr (TransferFunction::IsConvertingRead())
        descentRead = !transfer.IsStoredVersionAtMost(4);
    if (descentRead)
        transfer.Transfer(core.descent, "m_Descent", 1);
    else
        core.descent = core.ascent - m_LineSpacing;
    transfer.Transfer(core.defaultStyle, "m_DefaultStyle", 1);
    transfer.Transfer(core.fontNames, "m_FontNames", 1);
    transfer.Align();
    transfer.Transfer(core.fallbackFonts, "m_FallbackFonts", 1);
    transfer.Align();
    transfer.Align();
    transfer.Transfer(core.fontRenderingMode, "m_FontRenderingMode");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (transfer.IsStoredVersionAtMost(3))
        {
            bool gridFont = false;
            transfer.Transfer(gridFont, "m_GridFont");
            if (gridFont)
            {
                int32_t countX = 0, countY = 0;
                dynamic_array<StoredCharacterAdvance> kerning(kMemTempAlloc);
                transfer.Transfer(countX, "m_FontCountX");
                transfer.Transfer(countY, "m_FontCountY");
                transfer.Transfer(kerning, "m_PerCharacterKerning");
                core.pixelScale = -static_cast<float>(countX);
                AppendGridGlyphs(core, countX, countY, kerning);
            }
        }
    }
    transfer.Transfer(core.useLegacyBoundsCalculation, "m_UseLegacyBoundsCalculation", 1);
    transfer.Transfer(core.shouldRoundAdvanceValue, "m_ShouldRoundAdvanceValue", 1);
}

IMPLEMENT_OBJECT_SERIALIZE(Font)
}

void RegisterFontType()
{
    ClassCallbacks callbacks;
    callbacks.initialize = TextRendering::InitializeFontClass;
    callbacks.cleanup = TextRendering::CleanupFontClass;
    RegisterObjectClass<TextRendering::Font>({ "Font", "TextRendering", "TextRendering", 128, kConcreteClass }, callbacks);
}
