#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Textures/GLTextureSettings.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/SerializedData/ExternalData/StreamingInfo.h"

class GfxDevice;

struct AsyncUploadRecord;
class ImageReference;

// The size record of the data an asynchronous texture upload reads or hands the device.
struct AsyncTextureUploadFormat
{
    uint64_t reserved = 0;
    uint64_t size = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t imageCount = 0;
    int32_t format = 0;
    int32_t mipCount = 0;
};

// What a texture whose pixels live in its stream data tells the asynchronous upload manager.
struct AsyncTextureUploadRecord
{
    enum Flags : uint8_t
    {
        kColorSpaceMask = 0x3,
        kSecondaryImageSets = 0x4,   // secondary image sets are derived from the data before upload
        kSeparateAlpha = 0x8,        // the second set goes to paddedTexture
        kHasMips = 0x10,
        kDownscaleFallback = 0x20,
    };

    TextureID texture;
    TextureID paddedTexture;
    uint64_t dataSize = 0;           // bytes read from the stream
    uint64_t reserved0 = 0;
    uint64_t sliceSize = 0;          // arrays only
    int32_t imageCount = 1;
    int32_t reserved1 = 0;
    int32_t readWidth = 0;
    int32_t readHeight = 0;
    int32_t sliceCount = 0;
    int32_t uploadWidth = 0;         // data size less the skipped levels
    int32_t uploadHeight = 0;
    float mipBias = 0.0f;
    int32_t format = 0;
    int32_t forcedFallbackFormat = 0;
    // Bits 0-7 mip count, 8-13 anisotropy, 14-17 dimension, 18-21 usage mode, 22-24 filter,
    // 25-26, 27-28, 29-30 wrap U, V, W.
    uint32_t samplerWord = 0;
    uint8_t flags = 0;
    AsyncTextureUploadFormat sourceFormat;
    AsyncTextureUploadFormat uploadFormat;
    uint64_t streamOffset = 0;       // past the skipped levels
    int32_t mipArgument = 0;
    core::string path;
    core::string name;
    uint8_t reserved2 = 0;

    void SetSamplerMipCount(int32_t mipCount) { samplerWord = (samplerWord & ~0xFFu) | (uint32_t(mipCount) & 0xFFu); }
};

// Base of every texture asset: the device texture id, the sampling settings and the colour-space,
// usage and fallback fields that decide how the device samples it, and the process-wide texture
// services (id map, anisotropy limits, global mip limit). Main thread only.
class Texture : public NamedObject
{
    DECLARE_OBJECT_CLASS(Texture, NamedObject)
public:
    explicit Texture(MemLabelId label);

    DECLARE_OBJECT_SERIALIZE()

    void CleanupBeforeDestroy() override;
    void CheckConsistency() override { m_TextureSettings.CheckConsistency(); }
    void Reset() override;
    void SetName(const char* name) override;

    // Sends the sampling record for the texture id to the device.
    virtual void ApplySettings();
    virtual TextureID GetTextureID() const { return m_TexID; }
    virtual int32_t GetGPUWidth() const { return GetDataWidth(); }
    virtual int32_t GetGPUHeight() const { return GetDataHeight(); }
    virtual Vector2f GetTexelSize() const { return Vector2f(m_TexelSizeX, m_TexelSizeY); }
    virtual bool HasMipMap() const { return m_MipCount > 1; }
    virtual int32_t GetMipmapCount() const { return m_MipCount; }
    virtual int32_t GetShadowSamplingMode() const { return 2; }
    virtual bool IsDepthSampled() const { return false; }
    virtual bool CanUseDataSizeOnGPU() const { return false; }
    virtual bool CanReloadData() const { return true; }
    virtual bool GetBindMultisampled() const { return false; }
    virtual bool IsRandomWriteEnabled() const { return false; }
    virtual int32_t GetDataWidth() const = 0;
    virtual int32_t GetDataHeight() const = 0;
    virtual int32_t GetImageCount() const { return 1; }
    // 2 2D, 3 3D, 4 cube, 5 2D array, 6 cube array.
    virtual int32_t GetDimension() const = 0;
    virtual int32_t GetStereoUsage() const { return 0; }
    // The class's part of an asynchronous upload request; FillAsyncUploadRecord fills the rest.
    virtual void FillAsyncUploadDescription(AsyncTextureUploadRecord& request, int32_t mipArgument) { (void)request; (void)mipArgument; }
    // Finishes an upload of data kept outside the object; false when there is none.
    virtual bool CompleteStreamedData();
    virtual bool IsReadable() const { return true; }
    virtual void UnloadFromGPU(bool force) = 0;
    virtual void ReloadToGPU() = 0;
    // One image of the CPU pixels into `destination` (blit modes of BlitImage); false where there
    // are none or they cannot be decoded.
    virtual bool ExtractImage(ImageReference& destination, int32_t blitMode = 0, bool pickBestMip = false, int32_t imageIndex = 0) const = 0;

    // Each setter stores the value and reapplies the settings only when something changed.
    void SetFilterMode(int32_t mode);
    void SetWrapMode(int32_t mode);
    void SetAnisoLevel(int32_t level);
    void SetColorSpaceFlag(int32_t value);
    void SetLightmapFormat(int32_t value);
    void SetColorSpaceRaw(int32_t value) { m_ColorSpace = value; }
    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    GLTextureSettings& GetSettingsForEdit() { return m_TextureSettings; }
    int32_t GetLightmapFormat() const { return m_LightmapFormat; }
    int32_t GetColorSpace() const { return m_ColorSpace; }
    // m_ColorSpace while the project renders in linear space, else 0.
    int32_t GetActiveTextureColorSpace() const;
    int32_t GetPixelAccessCount() const { return m_PixelAccessCount; }
    // Raised by whoever rewrites the texture's contents on the GPU (a reflection probe publishing
    // a capture), so readers can tell a new image from the one they saw; wraps around.
    uint32_t GetUpdateCount() const { return m_UpdateCount; }
    void IncrementUpdateCount() { ++m_UpdateCount; }
    // The texture id field itself, whatever copy GetTextureID answers.
    TextureID GetRawTextureID() const { return m_TexID; }
    StreamingInfo& GetStreamData() { return m_StreamData; }

    // The whole asynchronous upload request: the fields every texture shares, then the class's.
    void FillAsyncUploadRecord(AsyncTextureUploadRecord& request, int32_t mipArgument);
    // Has the asynchronous upload manager read and upload the stream data, leaving out mipOffset
    // top levels; false, queueing nothing, when the texture has no stream data.
    bool ScheduleStreamedUpload(int32_t mipOffset);
    // True unless a streamed upload is still pending.
    bool IsStreamedUploadComplete() const;
    // The streamed upload last scheduled: record and fence, both zero when there was none.
    void GetPendingUpload(AsyncUploadRecord*& record, uint64_t& fence) const
    {
        record = m_UploadRecord;
        fence = m_UploadFence;
    }

    // Gives the texel size's y the sign of the way rows run: positive when upright, negative when
    // not. Nothing where the device's texture origin is at the top.
    void FlipTexelSizeY(bool upright);

    // Re-reads a texture that dropped its CPU pixels from its file, keeping run-time setting
    // changes; false when it still has pixels or is readable (the caller uploads those).
    bool ReloadFromDisk(bool hasPixelData, bool readable);
    bool HasPersistentBacking() const;

    // The global mip limit: top mip levels every upload skips. With reload, textures that can
    // reload their data are unloaded and uploaded again under the new limit.
    static void SetMasterTextureLimit(int32_t limit, bool reload);
    static int32_t GetMasterTextureLimit();
    // 0 off, 1 each texture's own level, 2 forced on; reapplies every texture's settings when
    // the mode changes or force is set.
    static void SetAnisotropicFilteringMode(int32_t mode, bool force);
    static int32_t GetAnisotropicFilteringMode();
    static void SetGlobalAnisoLimits(int32_t minimum, int32_t maximum);
    static void GetGlobalAnisoLimits(int32_t& minimum, int32_t& maximum);
    // UnloadFromGPU (when unload) then ReloadToGPU (when reload) on every live texture.
    static void ReloadAllTextures(bool unload, bool reload, bool argument);

    // The texture-id map: which texture owns a device texture id.
    static void TextureIdMapInsert(TextureID id, Texture* texture);
    static void TextureIdMapRemove(TextureID id);
    static Texture* FindTextureByID(TextureID id);

protected:
    friend struct TextureBindInfo;
    void SetTexelSize(float x, float y) { m_TexelSizeX = x; m_TexelSizeY = y; }

    GLTextureSettings m_TextureSettings;
    TextureID m_TexID;
    int32_t m_LightmapFormat = 0;
    int32_t m_ColorSpace = 0;
    int32_t m_ForcedFallbackFormat = 4;
    bool m_DownscaleFallback = false;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
    int32_t m_MipCount = 1;
    StreamingInfo m_StreamData;
    int32_t m_PixelAccessCount = 0;
    uint32_t m_UpdateCount = 0;
    AsyncUploadRecord* m_UploadRecord = nullptr;   // pooled by the upload manager; never dangles
    uint64_t m_UploadFence = 0;
};

// What a render loop binds for one texture.
struct TextureBindInfo
{
    TextureID texture;              // 0 for no texture
    int32_t dimension = 0;
    int32_t stereoUsage = 0;
    bool bindMultisampled = false;
    float texelSizeX = 0.0f;
    float texelSizeY = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    Vector4f hdrDecode {0.0f, 0.0f, 0.0f, 0.0f};

    // With a null texture only the id is set (to 0). rawID takes the texture's own id and its
    // device size instead of GetTextureID and the data size.
    static void Fill(TextureBindInfo& info, const Texture* texture, bool rawID);
};

// The sampler record for one texture id: wraps clamped (all clamp for a non-power-of-two 2D
// texture on a device without full support, mirror once as mirror where unsupported),
// trilinear without mips as bilinear, anisotropy within the global limits.
void ApplyTextureSettings(const GLTextureSettings& settings, TextureID id, int32_t dimension, bool hasMips, int32_t colorSpace,
    int32_t shadowSamplingMode, bool nonPowerOfTwo);
// The same on the given device: the render thread's uploads set the record on the real device,
// never through the current (threaded) one.
void ApplyTextureSettings(GfxDevice& device, const GLTextureSettings& settings, TextureID id, int32_t dimension, bool hasMips,
    int32_t colorSpace, int32_t shadowSamplingMode, bool nonPowerOfTwo);

void RegisterTextureType();
