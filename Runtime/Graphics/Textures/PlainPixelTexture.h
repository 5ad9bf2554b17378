#pragma once

#include "Runtime/Graphics/Formats/TextureFormat.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Graphics/Textures/TexturePixelStorage.h"

// What array and volume textures share: one plain pixel buffer that callers write before
// ApplyPixelChanges, uploaded with one device call and dropped after upload unless readable.
// Not a registered class of its own; each subclass registers under Texture.
class PlainPixelTexture : public Texture
{
public:
    explicit PlainPixelTexture(MemLabelId label) : Texture(label) {}

    void CleanupBeforeDestroy() override;
    // A texture whose pixels live in its stream data has them read and uploaded.
    void AwakeFromLoadThreaded() override;
    void AwakeFromLoad(int32_t mode) override;
    void Reset() override;
    bool CanReloadData() const override;
    bool IsReadable() const override { return m_Storage.readable; }
    // An unreadable texture gives up its CPU pixels once they are uploaded.
    void SetIsReadable(bool readable) { m_Storage.readable = readable; }
    // Format, stream location, sizes and slices of the whole buffer; marks the texture uploaded.
    void FillAsyncUploadDescription(AsyncTextureUploadRecord& request, int32_t mipArgument) override;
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

    // False after an error naming the texture `kind` for an invalid format, or a width or height
    // outside 1 to the device's largest texture.
    bool CheckFormatAndSize(const char* kind, TextureFormat format, int32_t width, int32_t height) const;
    // Regenerates the chain of each of sliceCount slices (sliceSize apart) from its level 0;
    // nothing with one level or no buffer, only compressedMessage for block formats.
    void RebuildSliceMipMaps(int32_t sliceCount, uint64_t sliceSize, int32_t width, int32_t height, int32_t depth, const char* compressedMessage);

    // The stored "image data" after the other fields. Reading keeps it in a buffer of
    // bufferBytes (filled with fill) when accepted, else skips it (the caller has logged why),
    // then sets the texel size from the sizes read; writing stores the buffer as it is.
    template<class TransferFunction>
    void TransferImageData(TransferFunction& transfer, uint32_t byteCount, bool accepted, uint64_t bufferBytes, int32_t fill)
    {
        if constexpr (TransferFunction::IsReading())
        {
            if (accepted && byteCount != 0)
                m_Storage.Allocate(bufferBytes, fill);
            transfer.TransferTypelessData(byteCount, accepted ? m_Storage.data : nullptr);
            if (GetDataWidth() > 0 && GetDataHeight() > 0)
                SetTexelSize(1.0f / GetDataWidth(), 1.0f / GetDataHeight());
        }
        else
        {
            transfer.TransferTypelessData(byteCount, m_Storage.data);
        }
    }

    TextureFormat m_Format = kTexFormatARGB32;
    TexturePixelStorage m_Storage;
};
