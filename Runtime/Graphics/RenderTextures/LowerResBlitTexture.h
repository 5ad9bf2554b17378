#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Textures/Texture.h"

// The reduced-resolution target of the back-buffer blit: a texture id and a size, no pixels of its
// own, so that materials and scripts can name the surface like any 2D texture.
class LowerResBlitTexture : public Texture
{
    DECLARE_OBJECT_CLASS(LowerResBlitTexture, Texture)
public:
    explicit LowerResBlitTexture(MemLabelId label) : Texture(label) {}

    // The id the final blit points at the frame's colour texture; taken from the graphics device
    // on first use (0 without a device) and kept while the device lives.
    TextureID GetTextureID();
    using Texture::GetTextureID;
    // The size of the texture the id currently names, and one texel in texture coordinates (the
    // height's sign says which way rows run).
    void SetSize(int32_t width, int32_t height, float texelWidth, float texelHeight);
    // How the back end frees the native record it stores under the id for the blit (the record
    // names the source's texture, which it does not own); called when the texture is destroyed.
    typedef void (*NativeRecordRelease)(TextureID id);
    void SetNativeRecordRelease(NativeRecordRelease release) { m_NativeRecordRelease = release; }
    // Gives the id and its native record back to the device, before that device goes; the next
    // use takes a new id.
    void ReleaseTextureID();
    void CleanupBeforeDestroy() override;
    // Nothing to sample, upload or read back: the surface belongs to the screen manager.
    void ApplySettings() override {}
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetImageCount() const override { return 1; }
    int32_t GetDimension() const override { return 2; }
    void UnloadFromGPU(bool) override {}
    void ReloadToGPU() override {}
    bool ExtractImage(ImageReference&, int32_t = 0, bool = false, int32_t = 0) const override { return false; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    float GetTexelWidth() const { return m_TexelWidth; }
    float GetTexelHeight() const { return m_TexelHeight; }

private:
    TextureID m_TextureID;
    NativeRecordRelease m_NativeRecordRelease = nullptr;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    float m_TexelWidth = 0.0f;
    float m_TexelHeight = 0.0f;
};

void RegisterLowerResBlitTextureType();
