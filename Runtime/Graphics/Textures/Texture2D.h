#pragma once

#include "Runtime/Graphics/Formats/TextureFormat.h"
#include "Runtime/Graphics/Textures/Texture.h"

class GfxDevice;
class ImageReference;
class SharedTextureData;
struct ColorRGBAf;
struct PackedColorRGBA;

// A two-dimensional texture with CPU-side pixels in a SharedTextureData, shared by reference with
// the device uploads and copied before it is written while others hold it. Decides the device
// size (power-of-two rounding where the device asks for it) and frees its CPU copy after upload
// unless readable. Main thread only.
class Texture2D : public Texture
{
    DECLARE_OBJECT_CLASS(Texture2D, Texture)
public:
    // Creation flags.
    enum : int32_t
    {
        kMipmapMask = 0x1,
        kNoFill = 0x4,
        kKeepDeviceTexture = 0x8,
        kExternalTexture = 0x10,
        kUploadFlag8 = 0x20,
        kCrunched = 0x40,
    };

    explicit Texture2D(MemLabelId label);
    ~Texture2D() override;

    DECLARE_OBJECT_SERIALIZE()

    void CleanupBeforeDestroy() override;
    void AwakeFromLoadThreaded() override;
    void AwakeFromLoad(int32_t mode) override;
    void Reset() override;
    void ApplySettings() override;
    TextureID GetTextureID() const override { return m_HasPaddedCopy ? m_SecondTexID : m_TexID; }
    int32_t GetGPUWidth() const override { return m_GPUWidth; }
    int32_t GetGPUHeight() const override { return m_GPUHeight; }
    Vector2f GetTexelSize() const override;
    bool CanUseDataSizeOnGPU() const override;
    bool CanReloadData() const override;
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetImageCount() const override { return m_ImageCount; }
    int32_t GetDimension() const override { return m_TextureDimension; }
    bool IsReadable() const override { return m_IsReadable; }
    // Level skipping by the mip argument (not for cubes), sizes, and whether the data is
    // converted or needs a padded copy; marks the texture uploaded.
    void FillAsyncUploadDescription(AsyncTextureUploadRecord& request, int32_t mipArgument) override;
    // With stream data: the padded copy's id joins the texture-id map, the upload is finished and
    // the CPU pixels are given up, as the device copy came from the stream.
    bool CompleteStreamedData() override;
    void UnloadFromGPU(bool force) override;
    void ReloadToGPU() override;
    // "Texture is not accessible." without CPU pixels.
    bool ExtractImage(ImageReference& destination, int32_t blitMode = 0, bool pickBestMip = false, int32_t imageIndex = 0) const override;

    // Sizes above 16384 or a format invalid for 2D textures fail with an error, leaving the
    // texture as it was. mipCount -1 means 1, or the full chain with kMipmapMask.
    virtual bool InitTexture(int32_t width, int32_t height, TextureFormat format, int32_t flags = 0, int32_t imageCount = 1, int32_t mipCount = -1,
        void* nativeTexture = nullptr, int32_t nativeDimension = 2);
    virtual void UploadTexture();
    // RebuildMipMap, then UploadTexture.
    void Apply();
    virtual void RebuildMipMap();
    // Clears readability first when asked; then uploads, rebuilding mips for plain formats.
    void ApplyPixelChanges(bool updateMipMaps, bool makeNoLongerReadable);
    // Drops the CPU data and the device texture.
    void ReleaseTextureData();

    TextureFormat GetTextureFormat() const { return m_Format; }
    int32_t GetCreationFlags() const { return m_CreationFlags; }
    bool IsUploaded() const { return m_Uploaded; }
    bool HasPaddedCopy() const { return m_HasPaddedCopy; }
    TextureID GetMainTextureID() const { return m_TexID; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    uint64_t GetCompleteImageSize() const { return m_CompleteImageSize; }
    bool GetStreamingMipmaps() const { return m_StreamingMipmaps; }
    void SetStreamingMipmaps(bool streaming) { m_StreamingMipmaps = streaming; }
    int32_t GetStreamingMipmapsPriority() const { return m_StreamingMipmapsPriority; }
    void SetStreamingMipmapsPriority(int32_t priority) { m_StreamingMipmapsPriority = priority; }
    // The texture's record in the texture streaming manager; -1 when not registered. Only the
    // manager sets it.
    int32_t GetStreamingIndex() const { return m_StreamingIndex; }
    void SetStreamingIndex(int32_t index) { m_StreamingIndex = index; }

    // The CPU pixels, or null; made private to this texture when the render thread shares them.
    SharedTextureData* GetSharedTextureData() const { return m_TexData; }
    void UnshareTextureData();
    // False when a block is present and the new one is not compatible with it.
    bool SetSharedTextureData(SharedTextureData* data);
    // A view of one mip level of one image, counted as a pixel access; false for block formats.
    bool GetPixelsRaw(ImageReference& view, int32_t imageIndex, int32_t mip);
    // Logged once per texture: no data, not readable, or a zero dimension.
    bool CheckPixelAccess() const;
    // Rectangle reads and writes of one mip level of one image through the per-format kernels;
    // an empty rectangle reads as success and writes nothing.
    bool GetPixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mip, ColorRGBAf* colors, int32_t imageIndex = 0);
    bool GetPixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mip, PackedColorRGBA* colors, int32_t imageIndex = 0);
    void SetPixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t colorCount, const ColorRGBAf* colors, int32_t mip, int32_t imageIndex = 0);
    // A whole level of image 0 as 32-bit colours; block formats are decoded, and false (with the
    // unsupported-format error) where they cannot be.
    bool GetPixels32(int32_t mip, PackedColorRGBA* colors, int32_t capacity);
    void SetPixels32(int32_t mip, const PackedColorRGBA* colors, int32_t count);
    // White on failure.
    ColorRGBAf GetPixelBilinear(int32_t imageIndex, float u, float v);
    // Copies the rectangle of the active render target into level 0 of the image.
    void ReadPixels(int32_t imageIndex, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destinationX, int32_t destinationY, bool flip,
        bool rebuildMipMaps);

    // The device size of one dimension: block-rounded, and a power of two where the device needs it.
    static int32_t GetGPUSize(int32_t size, bool hasMips, TextureFormat format);

protected:
    bool IsCrunchedData() const;
    // Checks of a pixel operation: access, mip and image; logs and answers false.
    bool CheckPixelOperation(int32_t mip, int32_t imageIndex, const char* operation);
    // The pixels of one mip level of one image, any format.
    uint8_t* GetLevelPixels(int32_t imageIndex, int32_t mip) const;
    void Allocate(int32_t width, int32_t height, TextureFormat format, uint64_t imageSize, int32_t flags, int32_t imageCount, int32_t mipCount);
    void DropTextureData();
    SharedTextureData* MakePaddedCopy(bool scaled) const;
    bool NeedsCompleteMipChain(const GfxDevice& device) const;
    void SetPowerOfTwoFlag();

    SharedTextureData* m_TexData = nullptr;   // owned reference, null without CPU pixels
    int32_t m_TextureDimension = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    TextureFormat m_Format = -1;              // -1 until initialised
    uint64_t m_CompleteImageSize = 0;
    int32_t m_ImageCount = 0;
    int32_t m_GPUWidth = 0;
    int32_t m_GPUHeight = 0;
    int32_t m_CreationFlags = 0;
    bool m_PowerOfTwo = true;
    bool m_Uploaded = false;
    bool m_HasPaddedCopy = false;
    bool m_IsReadable = true;
    bool m_StreamingMipmaps = false;
    int32_t m_StreamingMipmapsPriority = 0;
    int32_t m_StreamingIndex = -1;
    bool m_DataDiscarded = false;
    TextureID m_SecondTexID;
};

void RegisterTexture2DType();

// A block at the device size holding `source`: with scaled, every image and level scaled to it
// (block formats decoded to RGBA32 first); else the data unscaled at the top-left corner, whole
// blocks copied or plain texels padded by repeating the edges.
SharedTextureData* MakeTextureDataCopyForGPU(const SharedTextureData& source, int32_t gpuWidth, int32_t gpuHeight, int32_t mipCount, bool scaled);
// Fills `copy`, whose sizes, format and pixels (maybe memory it does not own) are set, the same
// way; memory outside the copied levels is zeroed.
void FillTextureDataCopyForGPU(const SharedTextureData& source, SharedTextureData& copy, bool scaled);
