#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"

// The reduced-resolution target of the back-buffer blit.
class LowerResBlitTexture : public RenderTexture
{
    DECLARE_OBJECT_CLASS(LowerResBlitTexture, RenderTexture)
public:
    explicit LowerResBlitTexture(MemLabelId label) : RenderTexture(label) {}

    // The id the final blit points at the frame's colour texture; taken from the graphics device
    // on first use (0 without a device) and kept while the device lives.
    TextureID GetTextureID();
    using RenderTexture::GetTextureID;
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
