#pragma once

#include "Runtime/Graphics/Textures/PlainPixelTexture.h"

// A stack of equally sized 2D slices in one plain byte buffer: slice i, with its mip chain,
// starts at i × slice size. Callers write the buffer and then ApplyPixelChanges. Main thread only.
class Texture2DArray : public PlainPixelTexture
{
    DECLARE_OBJECT_CLASS(Texture2DArray, Texture)
public:
    explicit Texture2DArray(MemLabelId label) : PlainPixelTexture(label) {}

    DECLARE_OBJECT_SERIALIZE()

    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetDimension() const override { return 5; }

    // False with an error, the texture unchanged, without array support, for an invalid format or
    // sizes outside the device's limits, or at 2 GB or more; else a buffer filled with 0xFF.
    bool InitTexture(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipChain);
    void RebuildMipMap() override;

    int32_t GetDepth() const { return m_Depth; }
    uint64_t GetSliceSize() const { return m_SliceSize; }

private:
    uint64_t GetStreamedDataSize(int32_t mipCount) const override;
    uint64_t GetStreamedSliceSize() const override { return m_SliceSize; }
    int32_t GetSliceCount() const override { return m_Depth; }
    void UploadTexture() override;

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    uint64_t m_SliceSize = 0;     // one slice with its mip chain
};

void RegisterTexture2DArrayType();
