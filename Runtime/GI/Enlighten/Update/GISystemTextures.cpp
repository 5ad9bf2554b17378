/*
 * Builds GI textures and hands solver systems raw addresses inside textures shared by a whole
 * atlas. AcquireSystemOutputTexture finds the system and its atlas in the mapping, makes or joins
 * the atlas's record in the manager, fills in missing textures and returns a pointer into their
 * CPU pixels. Records hold instance IDs instead of pointers, so a texture that is gone resolves to
 * null and gets rebuilt on the next request. The user count in the record guards those pixels:
 * ReleaseTextures refuses to destroy them while it is above zero. The lookups at the end go from a
 * data hash through the manager's live maps.
 */
#include "Runtime/GI/Enlighten/Update/GISystemTextures.h"

#include <algorithm>
#include <cstring>

#include "Platform/GIKit/GeoRGBXTexture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GI/AtlasedSystem.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/HLRTManager.h"
#include "Runtime/GI/Enlighten/OutputTextureRecord.h"
#include "Runtime/GI/Enlighten/Data/RadiosityData.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
constexpr uint32_t kGITextureHideFlags = 61;
constexpr int32_t kClampWrapMode = 1;
constexpr int32_t kSampledRGB9e5Format = 73;
constexpr int32_t kColorSpaceSRGB = 1;
constexpr int32_t kColorSpaceLinear = 0;

// What differs between the texture types; the rest is the same for all and set in
// BuildSystemTexture. The suffix starts with a space because it is appended straight after the
// size in the name.
struct GITextureStyle
{
    const char* suffix;
    TextureFormat format;
    int32_t colorSpace;
    int32_t lightmapFormat;
    bool pointFilter;
    int32_t creationFlags;
};

bool CanSampleRGB9e5()
{
    return GetGraphicsCaps().IsFormatSupported(kSampledRGB9e5Format, 0, 0);
}

// The style of a type; false for a type without a row of its own (built with the defaults).
bool StyleOf(int32_t type, GITextureStyle& style)
{
    // Only irradiance depends on this. Without RGB9e5 sampling it becomes RGBA32 with another
    // lightmap format, and both variants take 4 bytes per texel.
    const bool rgb9e5 = CanSampleRGB9e5();
    switch (type)
    {
        case kGITextureCharting: style = { " Charting", kTexFormatRGBA32, kColorSpaceSRGB, 0, true, 0 }; return true;
        case kGITextureAlbedo: style = { " Albedo", kTexFormatRGBA32, kColorSpaceSRGB, 0, true, 0 }; return true;
        case kGITextureEmissive: style = { " Emissive fp16", kTexFormatRGBAHalf, kColorSpaceLinear, 0, true, 0 }; return true;
        case kGITextureIrradiance:
            style = rgb9e5 ? GITextureStyle { " Irradiance RGB9e5", 22, kColorSpaceLinear, 0, false, 0 }
                           : GITextureStyle { " Irradiance RGBM", kTexFormatRGBA32, kColorSpaceLinear, 9, false, 0 };
            return true;
        case kGITextureDirectionality: style = { " Realtime Directionality", kTexFormatRGBA32, kColorSpaceLinear, 0, false, 0 }; return true;
        case kGITextureBaked: style = { " Baked", kTexFormatRGBA32, kColorSpaceSRGB, 2, false, Texture2D::kUploadFlag8 }; return true;
        case kGITextureBakedDirectionality: style = { " Baked Dir", kTexFormatRGBA32, kColorSpaceSRGB, 0, false, Texture2D::kUploadFlag8 }; return true;
        case kGITextureInputWorkspace: style = { " Input Workspace", kTexFormatRGBA32, kColorSpaceSRGB, 0, true, 0 }; return true;
        case kGITextureBakedAlbedo: style = { " Baked Albedo", kTexFormatARGB32, kColorSpaceSRGB, 0, true, 0 }; return true;
        case kGITextureBakedEmissive: style = { " Baked Emissive fp16", kTexFormatRGBAHalf, kColorSpaceLinear, 0, true, 0 }; return true;
        case kGITextureBakedCharting: style = { " Baked Charting", kTexFormatRGBA32, kColorSpaceSRGB, 0, true, 0 }; return true;
        case kGITextureBakedTexelValidity: style = { " Baked Texel Validity", kTexFormatRGBA32, kColorSpaceSRGB, 0, true, 0 }; return true;
        case kGITextureBakedUVOverlap: style = { " Baked UV Overlap", kTexFormatRGBA32, kColorSpaceSRGB, 0, true, 0 }; return true;
        // The style is filled even though the result is false, so the caller can log and still
        // build a plain texture. Type 8, which has no enum value, ends up here.
        default: style = { "", kTexFormatRGBA32, kColorSpaceSRGB, 0, false, 0 }; return false;
    }
}

// An ID of 0 means no texture. The cast also gives null when the ID leads to nothing or to an
// object that is not a Texture2D.
Texture2D* ResolveTexture(int32_t instanceID)
{
    return instanceID != 0 ? dynamic_cast<Texture2D*>(Object::IDToPointer(instanceID)) : nullptr;
}

// Kind 0 is irradiance and follows the runtime's output format; kinds 1 and 2 are both RGBA32.
int32_t OutputFormatOfKind(int32_t kind)
{
    return kind == 0 ? GetGIOutputTextureFormat() : kTexFormatRGBA32;
}

// The system's entry and its atlas in the mapping; false when either is missing.
bool FindSystemInAtlas(const EnlightenSceneMapping& mapping, const Hash128& systemGuid, const EnlightenSystemInformation*& system,
                       const EnlightenSystemAtlasInformation*& atlas)
{
    system = mapping.FindSystem(systemGuid);
    atlas = mapping.GetSystemAtlas(system);
    return system != nullptr && atlas != nullptr;
}

// Makes the kind's texture when the record has none that lives.
void EnsureKindTexture(OutputTextureRecord& record, int32_t kind, int32_t atlasSize, bool written)
{
    // A texture that lives keeps its pending and written marks, so a later system of the atlas
    // does not reset what earlier ones have set.
    if (ResolveTexture(record.texture[kind]) != nullptr)
        return;
    // Kind 2, the RGBX texture, shares the directionality style, which has the 4 byte texels that
    // CopyRGBXTexels relies on.
    Texture2D* texture = BuildSystemTexture(atlasSize, atlasSize, kind == 0 ? kGITextureIrradiance : kGITextureDirectionality);
    // A failed build stores 0, so the next request tries again.
    record.texture[kind] = texture != nullptr ? texture->GetInstanceID() : 0;
    record.pending[kind] = 1;
    record.written[kind] = written ? 1 : 0;
}

// Copies the system's precomputed RGBX texels into the RGBX atlas texture at its offset.
void CopyRGBXTexels(Texture2D& atlasTexture, const Geo::GeoRGBXTexture& texels, const EnlightenSystemInformation& system, int32_t atlasSize)
{
    SharedTextureData* data = atlasTexture.GetSharedTextureData();
    if (data == nullptr || texels.GetTexels() == nullptr)
        return;
    // Cuts the copy at the atlas edge: in a 64 texel atlas, a system at x offset 32 with 40
    // columns copies 32. An offset beyond the edge gives zero or less and is turned away below, as
    // is a negative offset, which would write ahead of the row or the pixels.
    const int32_t rows = std::min(texels.GetHeight(), atlasSize - system.atlasOffsetY);
    const int32_t columns = std::min(texels.GetWidth(), atlasSize - system.atlasOffsetX);
    if (system.atlasOffsetX < 0 || system.atlasOffsetY < 0 || rows <= 0 || columns <= 0)
        return;
    const int32_t rowPitch = atlasSize * 4;
    // The source advances by its own full width even when columns were cut, while the destination
    // advances by the atlas's row.
    for (int32_t row = 0; row < rows; ++row)
        std::memcpy(data->pixels.data() + size_t(system.atlasOffsetY + row) * size_t(rowPitch) + size_t(system.atlasOffsetX) * 4,
                    texels.GetTexels() + size_t(row) * size_t(texels.GetWidth()), size_t(columns) * 4);
}
}

bool IsGIOutputRGB9e5()
{
    // 22 is the format StyleOf gives to RGB9e5 irradiance.
    return GetGIOutputTextureFormat() == 22;
}

Texture2D* BuildSystemTexture(int32_t width, int32_t height, int32_t type)
{
    GITextureStyle style;
    // An unknown type is only logged; the build goes on with the default style.
    if (!StyleOf(type, style))
        LogFormatted(kLogModeError, 0, __LINE__, "Explicitly handle all the GI texture types in BuildSystemTexture.");
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(&Texture2D::s_TypeRecord, &Texture2D::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->SetHideFlags(kGITextureHideFlags);
    // The object already exists at this point, so a failure has to destroy it before returning
    // null.
    if (!texture->InitTexture(width, height, style.format, style.creationFlags, 1, -1))
    {
        Object::DestroySingleObject(texture);
        return nullptr;
    }
    texture->SetName(FormatString("Vorel GI (%dx%d)%s", width, height, style.suffix).c_str());
    texture->SetLightmapFormat(style.lightmapFormat);
    texture->SetWrapMode(kClampWrapMode);
    texture->SetColorSpaceRaw(style.colorSpace);
    // Types that do not ask for point filtering keep the filter mode the texture already has.
    if (style.pointFilter)
        texture->SetFilterMode(0);
    // The solver writes into the CPU pixels every frame: they stay after each upload.
    texture->SetIsReadable(true);
    // Gives the texture pixel data of its own before any address into it is handed out. Clearing
    // comes before the upload, so that the GPU copy starts from zeros as well.
    texture->UnshareTextureData();
    if (SharedTextureData* data = texture->GetSharedTextureData())
        std::memset(data->pixels.data(), 0, data->pixels.size());
    texture->UploadTexture();
    return texture;
}

void* AcquireSystemOutputTexture(EnlightenRuntimeManager& manager, const Hash128& systemGuid, int32_t selector, AtlasedSystem& system,
                                 const EnlightenSceneMapping& mapping)
{
    // Any selector other than 1 counts as irradiance.
    const int32_t kind = selector == 1 ? 1 : 0;
    const EnlightenSystemInformation* information = nullptr;
    const EnlightenSystemAtlasInformation* atlas = nullptr;
    if (!FindSystemInAtlas(mapping, systemGuid, information, atlas))
    {
        system.m_OutputTextureRecord = nullptr;
        return nullptr;
    }
    // The map makes an empty slot for an atlas seen for the first time. The slot is a reference,
    // so the new record assigned below lands in the map.
    OutputTextureRecord*& slot = manager.GetOutputTextureRecords()[atlas->atlasHash];
    // Uses are counted per call, not per system. A new record already counts its maker, so a
    // second call brings it to 2, and one system that asks for both selectors holds two uses.
    if (slot == nullptr)
        slot = NewObjectWithLabel<OutputTextureRecord>(kMemGI);
    else
        slot->userCount.fetch_add(1);
    OutputTextureRecord& record = *slot;
    EnsureKindTexture(record, kind, atlas->atlasSize, false);
    if (kind == 1)
    {
        EnsureKindTexture(record, 2, atlas->atlasSize, true);
        const RadiosityData* data = manager.GetDataCache().FindSystemData(information->radiositySystemHash);
        Texture2D* rgbx = ResolveTexture(record.texture[2]);
        // Without precomputed texels the system's area in the RGBX texture is left as it is.
        if (rgbx != nullptr && data != nullptr && data->rgbxTexture != nullptr)
            CopyRGBXTexels(*rgbx, *data->rgbxTexture, *information, atlas->atlasSize);
        // Set again here because EnsureKindTexture leaves the marks alone when the texture
        // existed, yet this system may just have added texels to it.
        record.pending[2] = 1;
        record.written[2] = 1;
    }
    // Stored before the texture is checked: if the texture could not be made, the call returns
    // null but the system still holds the record and its use.
    system.m_OutputTextureRecord = &record;
    Texture2D* texture = ResolveTexture(record.texture[kind]);
    if (texture == nullptr)
        return nullptr;
    // Made private when the texture was built; not copied again, so that the addresses earlier
    // systems of the atlas hold stay valid for the texture's life.
    SharedTextureData* pixels = texture->GetSharedTextureData();
    if (pixels == nullptr)
        return nullptr;
    const int32_t bytesPerTexel = GetBytesPerPixel(texture->GetTextureFormat());
    const size_t rowPitch = size_t(atlas->atlasSize) * size_t(bytesPerTexel);
    // For a 64 texel atlas with 4 byte texels, an offset of (8, 2) gives 2 * 256 + 8 * 4 = 544
    // bytes. Rows of one system therefore lie a whole atlas row apart, which is the pitch
    // GetSystemOutputRowPitch reports.
    return pixels->pixels.data() + size_t(information->atlasOffsetY) * rowPitch + size_t(information->atlasOffsetX) * size_t(bytesPerTexel);
}

// Worked out from the mapping and the format alone, so it answers before any texture has been
// made. An atlas 64 texels wide gives 256 bytes.
int32_t GetSystemOutputRowPitch(const Hash128& systemGuid, int32_t kind, const EnlightenSceneMapping& mapping)
{
    const EnlightenSystemInformation* information = nullptr;
    const EnlightenSystemAtlasInformation* atlas = nullptr;
    if (!FindSystemInAtlas(mapping, systemGuid, information, atlas))
        return 0;
    return GetRowBytesFromWidthAndFormat(atlas->atlasSize, OutputFormatOfKind(kind));
}

// Destroying a texture ends the pixel addresses given to its systems, hence the refusal while uses
// remain. Clearing each ID lets a later request build the texture anew.
void OutputTextureRecord::ReleaseTextures()
{
    if (userCount.load() > 0)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Attempting to release atlas texture that is in use. Cannot release texture.");
        return;
    }
    for (int32_t kind = 0; kind < kKindCount; ++kind)
    {
        if (Texture2D* kindTexture = ResolveTexture(texture[kind]))
            Object::DestroySingleObject(kindTexture);
        texture[kind] = 0;
    }
}

Texture2D* GetSystemOutputTexture(EnlightenRuntimeManager& manager, const Hash128& dataHash, int32_t kind)
{
    // The live map turns the data hash into the system's guid, which then finds the system and its
    // record.
    const SortedHashMapEntry* live = manager.GetLiveSystems().Find(dataHash);
    AtlasedSystem* system = live != nullptr ? manager.FindSystemByGuid(live->value) : nullptr;
    OutputTextureRecord* record = system != nullptr ? system->m_OutputTextureRecord : nullptr;
    return record != nullptr && kind >= 0 && kind < OutputTextureRecord::kKindCount ? ResolveTexture(record->texture[kind]) : nullptr;
}

bool IsSystemLive(EnlightenRuntimeManager& manager, const Hash128& dataHash)
{
    const SortedHashMapEntry* live = manager.GetLiveSystems().Find(dataHash);
    HLRTManager* kit = manager.GetUpdateManager();
    // An entry in the live map is not enough: the kit must exist and hold the system under the
    // same guid, converted to the kit's type.
    return live != nullptr && kit != nullptr && kit->HasSystem(ToGeoGuid(live->value));
}

bool IsProbeSetLive(EnlightenRuntimeManager& manager, const Hash128& dataHash)
{
    const SortedHashMapEntry* live = manager.GetLiveProbeSets().Find(dataHash);
    HLRTManager* kit = manager.GetUpdateManager();
    // The same double check as for systems, against the probe set map.
    return live != nullptr && kit != nullptr && kit->HasProbeSet(ToGeoGuid(live->value));
}
