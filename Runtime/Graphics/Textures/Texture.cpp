/*
 * Manages what textures have in common: the device ID, sampler settings, streamed uploads and the
 * global quality switches. The setters change m_TextureSettings and call ApplySettings, which ends
 * in the free ApplyTextureSettings, where the values are fitted to the device and sent. Streamed
 * pixels are queued by ScheduleStreamedUpload and finished by CompleteStreamedData, which share
 * the upload record and fence. The anisotropy limits are file-level state read at each apply, so a
 * change reaches existing textures only when they are applied again.
 */
#include "Runtime/Graphics/Textures/Texture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/BitUtility.h"

TypeRecord Texture::s_TypeRecord {};

namespace
{
int32_t g_MasterTextureLimit = 0;
int32_t g_AnisotropicFilteringMode = 1;
const int32_t kForcedAnisoMinimum = 9;
const int32_t kAnisoMaximum = 16;
int32_t g_UserMinAniso = 1;
int32_t g_UserMaxAniso = 16;

std::map<uint32_t, Texture*>& GetTextureIdMap()
{
    // Created on first use, so it does not depend on the order in which static objects are
    // initialized.
    static std::map<uint32_t, Texture*> map;
    return map;
}

void ApplySettingsOfAllTextures()
{
    dynamic_array<Object*> textures(kMemTempAlloc);
    Object::FindAllDerivedObjects(&Texture::s_TypeRecord, textures, true);
    for (Object* object : textures)
        static_cast<Texture*>(object)->ApplySettings();
}
}

Texture::Texture(MemLabelId label) : NamedObject(label)
{
    // Without a device the ID stays at its default, and the device calls in cleanup and naming are
    // guarded by the same test.
    if (IsGfxDevice())
        m_TexID = GetGfxDevice().CreateTextureID();
}

template<class TransferFunction>
void Texture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_ForcedFallbackFormat, "m_ForcedFallbackFormat");
    transfer.Transfer(m_DownscaleFallback, "m_DownscaleFallback");
    // Pads after the last field, so that whatever a subclass transfers next starts aligned, in
    // reading and writing alike.
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Texture)

void Texture::CleanupBeforeDestroy()
{
    // The global shader properties and the ID map let go of the ID before it is freed, so neither
    // is left naming a freed texture. Clearing m_TexID comes last, since the steps before it need
    // the value.
    if (ShaderPassContext* globals = GetGlobalShaderPassContext())
        globals->properties.RemoveTextureReferences(m_TexID);
    TextureIdMapRemove(m_TexID);
    if (IsGfxDevice())
        GetGfxDevice().FreeTextureID(m_TexID);
    m_TexID = TextureID();
    Super::CleanupBeforeDestroy();
}

void Texture::Reset()
{
    Super::Reset();
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

void Texture::SetName(const char* name)
{
    // Compared with the stored name, so this has to run before Super::SetName replaces it; an
    // unchanged name causes no device call.
    if (name != nullptr && m_TexID.IsValid() && IsGfxDevice() && std::string_view(name) != GetName())
        GetGfxDevice().SetTextureName(m_TexID, name);
    Super::SetName(name);
}

int32_t Texture::GetActiveTextureColorSpace() const
{
    // The texture's own flag counts only while the active color space is 1; otherwise 0 is
    // reported whatever the flag holds.
    return GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
}

void Texture::ApplySettings()
{
    // One odd side is enough: 256 x 100 counts as non-power-of-two.
    const bool nonPowerOfTwo = !IsPowerOfTwo(GetDataWidth()) || !IsPowerOfTwo(GetDataHeight());
    ApplyTextureSettings(m_TextureSettings, GetTextureID(), GetDimension(), HasMipMap(), GetActiveTextureColorSpace(), GetShadowSamplingMode(), nonPowerOfTwo);
}

bool Texture::CompleteStreamedData()
{
    if (m_StreamData.path.empty())
        return false;
    // The ID is mapped before the upload is checked, so FindTextureByID finds the texture even
    // when the error below is logged.
    TextureIdMapInsert(m_TexID, this);
    // A null record means there is no queued upload to finish.
    if (m_UploadRecord != nullptr)
    {
        AsyncUploadManager::FinishUpload(m_UploadRecord, m_UploadFence);
        return true;
    }
    LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "No texture data available. Please mark the texture readable or don't instantiate it.");
    return false;
}

bool Texture::ScheduleStreamedUpload(int32_t mipOffset)
{
    if (m_StreamData.path.empty())
        return false;
    AsyncUploadManager::QueueTextureUpload(*this, mipOffset, m_UploadRecord, m_UploadFence);
    return true;
}

bool Texture::IsStreamedUploadComplete() const
{
    return AsyncUploadManager::HasCompleted(m_UploadRecord, m_UploadFence);
}

void Texture::SetFilterMode(int32_t mode)
{
    // An unchanged value returns early and spares the device call; the setters below do the same.
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetWrapMode(int32_t mode)
{
    // All three axes must match before the call is skipped: with U = 1, V = 1 and W = 0, mode 1 is
    // still applied.
    if (m_TextureSettings.m_WrapU == mode && m_TextureSettings.m_WrapV == mode && m_TextureSettings.m_WrapW == mode)
        return;
    m_TextureSettings.m_WrapU = m_TextureSettings.m_WrapV = m_TextureSettings.m_WrapW = mode;
    ApplySettings();
}

void Texture::SetAnisoLevel(int32_t level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetColorSpaceFlag(int32_t value)
{
    if (m_ColorSpace == value)
        return;
    m_ColorSpace = value;
    ApplySettings();
}

void Texture::SetLightmapFormat(int32_t value)
{
    if (m_LightmapFormat == value)
        return;
    m_LightmapFormat = value;
    ApplySettings();
}

void Texture::FillAsyncUploadRecord(AsyncTextureUploadRecord& request, int32_t mipArgument)
{
    // A pooled record's strings keep their memory.
    core::string path = std::move(request.path);
    core::string name = std::move(request.name);
    // Resets the other fields, so nothing of an earlier request carries over. The path is then cut
    // to length zero because a subclass may not set one, while the name is overwritten below.
    request = AsyncTextureUploadRecord();
    request.path = std::move(path);
    request.path.Resize(0);
    request.name = std::move(name);
    request.texture = m_TexID;
    request.name = GetName();
    request.forcedFallbackFormat = m_ForcedFallbackFormat;
    request.imageCount = 1;
    request.uploadWidth = GetDataWidth();
    request.uploadHeight = GetDataHeight();
    request.mipBias = m_TextureSettings.m_MipBias;
    // Packs the sampler state from the low bit up: mip count 8 bits, anisotropy 6, dimension 4,
    // lightmap format 4, filter 3, then 2 for each wrap axis. Seven mips, anisotropy 4, dimension
    // 2, filter 1 and zeros elsewhere give 0x408407. The masks keep an oversized value out of the
    // neighbouring fields.
    request.samplerWord = (uint32_t(GetMipmapCount()) & 0xFFu) | ((uint32_t(m_TextureSettings.m_Aniso) & 0x3Fu) << 8)
        | ((uint32_t(GetDimension()) & 0xFu) << 14) | ((uint32_t(m_LightmapFormat) & 0xFu) << 18) | ((uint32_t(m_TextureSettings.m_FilterMode) & 0x7u) << 22)
        | ((uint32_t(m_TextureSettings.m_WrapU) & 0x3u) << 25) | ((uint32_t(m_TextureSettings.m_WrapV) & 0x3u) << 27)
        | ((uint32_t(m_TextureSettings.m_WrapW) & 0x3u) << 29);
    request.flags = uint8_t(GetActiveTextureColorSpace() & AsyncTextureUploadRecord::kColorSpaceMask);
    request.flags |= m_DownscaleFallback ? uint8_t(AsyncTextureUploadRecord::kDownscaleFallback) : uint8_t(0);
    // Called last because subclasses build on the fields above; PlainPixelTexture reads the upload
    // size and adds to the flags.
    FillAsyncUploadDescription(request, mipArgument);
}

void Texture::FlipTexelSizeY(bool upright)
{
    if (GetGraphicsCaps().usesTopTextureOrigin)
        return;
    // Taking the absolute value first makes repeated calls harmless: 0.01 with upright false
    // becomes -0.01 and stays there.
    m_TexelSizeY = upright ? std::fabs(m_TexelSizeY) : -std::fabs(m_TexelSizeY);
}

bool Texture::ReloadFromDisk(bool hasPixelData, bool readable)
{
    // False tells the caller to upload its own pixels, as PlainPixelTexture::ReloadToGPU does.
    if (hasPixelData || readable)
        return false;
    // Run-time setting changes survive the re-read.
    const GLTextureSettings saved = m_TextureSettings;
    // Without persistent backing nothing is read, but the settings are still applied and the
    // result is true.
    if (HasPersistentBacking())
        GetPersistentManager().ReloadFromDisk(this);
    m_TextureSettings = saved;
    ApplySettings();
    return true;
}

bool Texture::HasPersistentBacking() const
{
    return IsPersistent() && GetPersistentManager().IsObjectAvailable(GetInstanceID());
}

void Texture::SetMasterTextureLimit(int32_t limit, bool reload)
{
    if (limit == g_MasterTextureLimit)
        return;
    // Stored before the loop, so the reloads already run under the new limit. Without reload,
    // existing textures are not touched here.
    g_MasterTextureLimit = limit;
    if (!reload)
        return;
    dynamic_array<Object*> textures(kMemTempAlloc);
    Object::FindAllDerivedObjects(&Texture::s_TypeRecord, textures, true);
    for (Object* object : textures)
    {
        Texture* texture = static_cast<Texture*>(object);
        // A texture that cannot supply its pixels again is left alone, since unloading would lose
        // them.
        if (!texture->CanReloadData())
            continue;
        texture->UnloadFromGPU(false);
        texture->ReloadToGPU();
    }
}

int32_t Texture::GetMasterTextureLimit()
{
    return g_MasterTextureLimit;
}

void Texture::SetAnisotropicFilteringMode(int32_t mode, bool force)
{
    if (mode == g_AnisotropicFilteringMode && !force)
        return;
    g_AnisotropicFilteringMode = mode;
    // Mode 2 raises the lower limit, mode 0 pins both limits to 1, and other modes allow the full
    // range. A texture asking for level 4 with filter 1 gets 9, 1 and 4 respectively. The limits
    // must be set before the textures are applied again, because that step clamps against them.
    if (mode == 2)
        SetGlobalAnisoLimits(kForcedAnisoMinimum, kAnisoMaximum);
    else if (mode == 0)
        SetGlobalAnisoLimits(1, 1);
    else
        SetGlobalAnisoLimits(1, kAnisoMaximum);
    ApplySettingsOfAllTextures();
}

int32_t Texture::GetAnisotropicFilteringMode()
{
    return g_AnisotropicFilteringMode;
}

// The minimum must not exceed the maximum, because ApplyTextureSettings passes both to std::clamp,
// which requires that order.
void Texture::SetGlobalAnisoLimits(int32_t minimum, int32_t maximum)
{
    g_UserMinAniso = minimum;
    g_UserMaxAniso = maximum;
    if (minimum < 1)
        LogFormatted(kLogModeError, 0, __LINE__, "gUserMinAniso < 1");
    if (maximum > 16)
        LogFormatted(kLogModeError, 0, __LINE__, "gUserMaxAniso > 16");
}

void Texture::GetGlobalAnisoLimits(int32_t& minimum, int32_t& maximum)
{
    minimum = g_UserMinAniso;
    maximum = g_UserMaxAniso;
}

void Texture::ReloadAllTextures(bool unload, bool reload, bool argument)
{
    // Collects IDs instead of pointers, so a texture destroyed while others reload is looked up as
    // null and skipped.
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    Object::FindAllDerivedObjectIDs(&Texture::s_TypeRecord, ids, true);
    for (InstanceID id : ids)
    {
        Texture* texture = static_cast<Texture*>(Object::IDToPointer(id));
        if (texture == nullptr)
            continue;
        if (unload)
            texture->UnloadFromGPU(argument);
        if (reload)
            texture->ReloadToGPU();
    }
}

void Texture::TextureIdMapInsert(TextureID id, Texture* texture)
{
    // An existing entry wins: emplace does not replace it, so an ID has to be removed before it
    // can map to another texture.
    GetTextureIdMap().emplace(id.m_ID, texture);
}

void Texture::TextureIdMapRemove(TextureID id)
{
    GetTextureIdMap().erase(id.m_ID);
}

Texture* Texture::FindTextureByID(TextureID id)
{
    const std::map<uint32_t, Texture*>& map = GetTextureIdMap();
    const auto found = map.find(id.m_ID);
    return found == map.end() ? nullptr : found->second;
}

void TextureBindInfo::Fill(TextureBindInfo& info, const Texture* texture, bool rawID)
{
    if (texture == nullptr)
    {
        // For a null texture only the ID is cleared; the other fields keep their earlier values.
        info.texture = TextureID();
        return;
    }
    // The rawID choice also selects the size below, so the raw ID is paired with the GPU size and
    // the normal ID with the data size.
    info.texture = rawID ? texture->GetRawTextureID() : texture->GetTextureID();
    info.dimension = texture->GetDimension();
    info.stereoUsage = texture->GetStereoUsage();
    info.bindMultisampled = texture->GetBindMultisampled();
    info.texelSizeX = texture->m_TexelSizeX;
    info.texelSizeY = texture->m_TexelSizeY;
    info.width = float(rawID ? texture->GetGPUWidth() : texture->GetDataWidth());
    info.height = float(rawID ? texture->GetGPUHeight() : texture->GetDataHeight());
    float hdr[4];
    GetTextureHDRDecodeValues(texture->GetLightmapFormat(), texture->GetActiveTextureColorSpace() != 0, hdr);
    info.hdrDecode = Vector4f(hdr[0], hdr[1], hdr[2], hdr[3]);
}

void ApplyTextureSettings(const GLTextureSettings& settings, TextureID id, int32_t dimension, bool hasMips, int32_t colorSpace,
    int32_t shadowSamplingMode, bool nonPowerOfTwo)
{
    // With no device the call does nothing, so setters can still store their values.
    if (!IsGfxDevice())
        return;
    ApplyTextureSettings(GetGfxDevice(), settings, id, dimension, hasMips, colorSpace, shadowSamplingMode, nonPowerOfTwo);
}

void ApplyTextureSettings(GfxDevice& device, const GLTextureSettings& settings, TextureID id, int32_t dimension, bool hasMips,
    int32_t colorSpace, int32_t shadowSamplingMode, bool nonPowerOfTwo)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    GfxTextureSamplingParams params;
    params.dimension = dimension;
    // Clamps local copies, because SetWrapMode stores its argument unchecked; the texture's own
    // settings stay as they were.
    params.wrapU = std::clamp(settings.m_WrapU, 0, 3);
    params.wrapV = std::clamp(settings.m_WrapV, 0, 3);
    params.wrapW = std::clamp(settings.m_WrapW, 0, 3);
    // Where support for such 2D textures is below level 2, all axes fall back to clamp, whatever
    // was requested.
    if (nonPowerOfTwo && dimension == 2 && caps.nonPowerOfTwoLevel[0] < 2)
        params.wrapU = params.wrapV = params.wrapW = 1;
    // Runs after the fallback above, so axes already forced to clamp raise no warning. Otherwise
    // wraps 3, 0, 3 become 2, 0, 2.
    if (!caps.hasMirrorOnce && (params.wrapU == 3 || params.wrapV == 3 || params.wrapW == 3))
    {
        LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "Using mirror once texture wrap mode which is not supported by the platform. Using mirror wrap mode instead, check SystemInfo.supportsTextureWrapMirrorOnce before using.\n");
        for (int32_t* wrap : {&params.wrapU, &params.wrapV, &params.wrapW})
            *wrap = *wrap == 3 ? 2 : *wrap;
    }
    // Trilinear filtering blends between mips, so without a mip chain it drops to bilinear.
    params.filter = settings.m_FilterMode == 2 && !hasMips ? 1 : settings.m_FilterMode;
    // Level 0 and point filtering bypass the global minimum: under limits 9 to 16, level 0 gives 1
    // but level 1 gives 9.
    if (settings.m_Aniso == 0 || params.filter == 0)
        params.anisotropy = 1;
    else
        params.anisotropy = std::clamp(settings.m_Aniso, g_UserMinAniso, g_UserMaxAniso);
    params.mipBias = settings.m_MipBias;
    params.hasMipMaps = hasMips ? 1 : 0;
    params.colorSpace = colorSpace;
    params.compareMode = shadowSamplingMode;
    device.SetTextureParams(id, params);
}

void RegisterTextureType()
{
    // Registered as abstract; the concrete texture kinds register themselves beneath it.
    RegisterObjectClass<Texture>({ "Texture", "", "Core", 27, kAbstractClass }, {}, kNoVisitClassAttributes);
}
