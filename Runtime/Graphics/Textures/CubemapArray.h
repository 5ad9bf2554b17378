#pragma once

#include "Runtime/Graphics/Textures/PlainPixelTexture.h"

// Several cube maps in one device texture. The plain buffer holds cube after cube, each cube's
// six square faces in device order, each face with its own mip chain; face i starts at
// i × face size. No file of the player stores one: the class joins the class tree without a
// persistent id. Main thread only.
class CubemapArray : public PlainPixelTexture
{
    DECLARE_OBJECT_CLASS(CubemapArray, Texture)
public:
    explicit CubemapArray(MemLabelId label) : PlainPixelTexture(label) {}

    DECLARE_OBJECT_SERIALIZE()

    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Width; }
    int32_t GetImageCount() const override;
    int32_t GetDimension() const override { return 6; }
    void FillAsyncUploadDescription(AsyncTextureUploadRecord& request, int32_t mipArgument) override;

    // False with an error and the texture unchanged without cube-array support, for an invalid
    // format, sizes or counts outside the device's limits, at 2 GB or more, or when the buffer
    // cannot be had; else a buffer of width × width faces filled with 0xFF. The height is only
    // checked against the limits.
    bool InitTexture(int32_t width, int32_t height, int32_t cubemapCount, TextureFormat format, bool mipChain);
    void Apply(bool updateMipMaps) { ApplyPixelChanges(updateMipMaps); }
    // Regenerates each face's chain from its level 0; block formats only log.
    void RebuildMipMap() override;

    int32_t GetCubemapCount() const { return m_CubemapCount; }
    uint64_t GetFaceSize() const { return m_FaceSize; }

private:
    // Six faces a cube, counted in 64 bits; 0 for a count below 1.
    uint64_t GetFaceCount() const { return m_CubemapCount > 0 ? uint64_t(m_CubemapCount) * 6 : 0; }
    // Whether a stored cube count is one InitTexture could have made (0: the empty texture);
    // logs the refusal of any other.
    bool AcceptStoredCubemapCount() const;
    uint64_t GetStreamedDataSize(int32_t mipCount) const override;
    uint64_t GetStreamedSliceSize() const override { return m_FaceSize; }
    int32_t GetSliceCount() const override { return m_CubemapCount; }
    void UploadTexture() override;

    int32_t m_Width = 0;          // edge of every face
    int32_t m_CubemapCount = 0;   // 0 to the device's layers / 6
    uint64_t m_FaceSize = 0;      // one face with its mip chain
};

void RegisterCubemapArrayType();
