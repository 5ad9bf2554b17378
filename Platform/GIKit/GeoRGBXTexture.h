#pragma once

#include <cstdint>

namespace Geo
{
class IGeoInputStream;
class IGeoStream;

// A texture of 32-bit texels in the kit's chunked container: a "FORM" chunk of form type "RTEX"
// holding a "VERS" chunk (u32 version) and a "BODY" chunk (i32 width, i32 height, two u32
// words, width x height texels). A chunk is a tag, a u32 size of what follows the size (with a
// zero pad byte when its end would fall on an odd offset) and its content.
class GeoRGBXTexture
{
public:
    // An empty texture through the kit's allocator; null when refused.
    static GeoRGBXTexture* Create();
    // Frees the texels and the texture.
    void Destroy();

    // Replaces the texture by the one in the stream; false (texture left empty) when the stream
    // holds no such container, is cut or its texels cannot be allocated.
    bool Read(IGeoInputStream* stream);
    bool Write(IGeoStream* stream) const;
    // width x height zeroed texels; false (texture left empty) when refused.
    bool Resize(int32_t width, int32_t height);

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    uint32_t* GetTexels() { return m_Texels; }
    const uint32_t* GetTexels() const { return m_Texels; }
    uint32_t m_Words[2] = { 0, 0 };  // kept with the texture, not interpreted

private:
    void Clear();

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    uint32_t* m_Texels = nullptr;  // kit block of width x height texels; null while empty
};
}
