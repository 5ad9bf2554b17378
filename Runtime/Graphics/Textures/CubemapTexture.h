#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/Formats/TextureFormat.h"
#include "Runtime/Graphics/Textures/Texture2D.h"

class GfxDevice;

// A texture of six square faces stored one after another, each with its own mip chain.
class Cubemap : public Texture2D
{
    DECLARE_OBJECT_CLASS(Cubemap, Texture2D)
public:
    explicit Cubemap(MemLabelId label);

    DECLARE_OBJECT_SERIALIZE()

    int32_t GetImageCount() const override { return 6; }
    int32_t GetDimension() const override { return 4; }

    // Refuses faces that are not square, and sizes that are not powers of two where the device
    // cannot take them ("Cubemap faces must be square", "NPOT Cubemaps are not supported");
    // otherwise a Texture2D of six images.
    bool InitTexture(int32_t width, int32_t height, TextureFormat format, int32_t flags = 0, int32_t imageCount = 6, int32_t mipCount = -1,
        void* nativeTexture = nullptr, int32_t nativeDimension = 4) override;
    // Sends the six faces to the device's cube upload; without six square faces of pixel data
    // nothing is sent.
    void UploadTexture() override;
    // Regenerates each face's mip chain from its level 0; block formats only log.
    void RebuildMipMap() override;

    const dynamic_array<PPtr<Texture2D> >& GetSourceTextures() const { return m_SourceTextures; }
    dynamic_array<PPtr<Texture2D> >& GetSourceTexturesForEdit() { return m_SourceTextures; }

private:
    dynamic_array<PPtr<Texture2D> > m_SourceTextures;
};

void RegisterCubemapType();

// Uploads cube faces; crunched data (flag bit 2) is unpacked first. False when unpacking fails.
bool UploadCubemapData(TextureID texture, const uint8_t* data, uint64_t dataSize, uint64_t faceSize, int32_t width, int32_t height, int32_t mipCount,
    int32_t graphicsFormat, uint32_t uploadFlags, GfxDevice& device);

// Unpacks crunch-compressed data (all levels of `faceCount` images) into plain blocks under
// `label`, writing back the unpacked size and texture format; null after a logged error.
uint8_t* DecompressCrunchTexture(const uint8_t* data, uint64_t& size, TextureFormat& format, int32_t mipCount,
    int32_t width, int32_t height, int32_t faceCount, MemLabelId label);
