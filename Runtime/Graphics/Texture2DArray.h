#pragma once

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TexturePixelStorage.h"

// A stack of equally sized 2D slices in one plain byte buffer: slice i, with its mip chain,
// starts at i × slice size. Callers write the buffer and then ApplyPixelChanges. Main thread only.
class Texture2DArray : public Texture
{
    DECLARE_OBJECT_CLASS(Texture2DArray, Texture)
public:
    explicit Texture2DArray(MemLabelId label) : Texture(label) {}

    DECLARE_OBJECT_SERIALIZE()

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(int32_t mode) override;
    void Reset() override;
    bool CanReloadData() const override;
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetDimension() const override { return 5; }
    bool IsReadable() const override { return m_Storage.readable; }
    void UnloadFromGPU(bool force) override;
    void ReloadToGPU() override;

    // False with an error, the texture unchanged, without array support, for an invalid format or
    // sizes outside the device's limits, or at 2 GB or more; else a buffer filled with 0xFF.
    bool InitTexture(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipChain);
    void ApplyPixelChanges(bool updateMipMaps);
    void RebuildMipMap();

    int32_t GetDepth() const { return m_Depth; }
    TextureFormat GetTextureFormat() const { return m_Format; }
    uint8_t* GetPixelData() { return m_Storage.data; }
    uint64_t GetDataSize() const { return m_Storage.size; }
    uint64_t GetSliceSize() const { return m_SliceSize; }
    bool IsUploaded() const { return m_Storage.uploaded; }

private:
    void UploadTexture();

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    TextureFormat m_Format = kTexFormatARGB32;
    uint64_t m_SliceSize = 0;     // one slice with its mip chain
    TexturePixelStorage m_Storage;
};

void RegisterTexture2DArrayType();
