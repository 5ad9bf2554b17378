#pragma once

#include "Runtime/Graphics/Textures/PlainPixelTexture.h"

// A volume texture in one plain byte buffer; level i holds max(1, w >> i) × max(1, h >> i) ×
// max(1, d >> i) texels, levels one after another. Main thread only.
class Texture3D : public PlainPixelTexture
{
    DECLARE_OBJECT_CLASS(Texture3D, Texture)
public:
    explicit Texture3D(MemLabelId label) : PlainPixelTexture(label) {}

    DECLARE_OBJECT_SERIALIZE()

    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetDimension() const override { return 3; }

    // False with an error, the texture unchanged, for unsupported non-power-of-two sizes, invalid
    // or block formats, sizes above 2048 or 2 GB or more; else a buffer filled with 0xCD.
    bool InitTexture(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipChain);
    void RebuildMipMap() override;

    int32_t GetDepth() const { return m_Depth; }

private:
    uint64_t GetStreamedDataSize(int32_t mipCount) const override;
    int32_t GetSliceCount() const override { return m_Depth; }
    void UploadTexture() override;

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
};

// Bytes of a volume's level chain; a mip count past the full chain counts the full chain.
uint64_t CalculateVolumeChainSize(int32_t width, int32_t height, int32_t depth, TextureFormat format, int32_t mipCount);

void RegisterTexture3DType();
