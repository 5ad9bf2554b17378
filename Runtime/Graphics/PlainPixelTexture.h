#pragma once

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TexturePixelStorage.h"

// What array and volume textures share: one plain pixel buffer that callers write before
// ApplyPixelChanges, uploaded with one device call and dropped after upload unless readable.
// Not a registered class of its own; each subclass registers under Texture.
class PlainPixelTexture : public Texture
{
public:
    explicit PlainPixelTexture(MemLabelId label) : Texture(label) {}

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(int32_t mode) override;
    void Reset() override;
    bool CanReloadData() const override;
    bool IsReadable() const override { return m_Storage.readable; }
    // Format, stream location, sizes and slices of the whole buffer; marks the texture uploaded.
    void FillAsyncUploadDescription(AsyncTextureUploadRequest& request, int32_t mipArgument) override;
    void UnloadFromGPU(bool force) override;
    void ReloadToGPU() override;
    // Level 0 of the first slice; false without a buffer or for block formats.
    bool ExtractImage(ImageReference& destination, int32_t blitMode = 0, bool pickBestMip = false, int32_t imageIndex = 0) const override;

    // RebuildMipMap when asked, then upload.
    void ApplyPixelChanges(bool updateMipMaps);
    virtual void RebuildMipMap() = 0;

    TextureFormat GetTextureFormat() const { return m_Format; }
    uint8_t* GetPixelData() { return m_Storage.data; }
    uint64_t GetDataSize() const { return m_Storage.size; }
    bool IsUploaded() const { return m_Storage.uploaded; }

protected:
    // Bytes of the buffer's level chains for `mipCount` levels; slice size of arrays (0 for volumes).
    virtual uint64_t GetStreamedDataSize(int32_t mipCount) const = 0;
    virtual uint64_t GetStreamedSliceSize() const { return 0; }
    virtual int32_t GetSliceCount() const = 0;
    // The device upload; nothing where the device lacks the texture kind.
    virtual void UploadTexture() = 0;

    TextureFormat m_Format = kTexFormatARGB32;
    TexturePixelStorage m_Storage;
};
