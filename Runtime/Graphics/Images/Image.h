#pragma once

#include <cstdint>

#include "Runtime/Graphics/Formats/TextureFormat.h"

// A view of pixels it does not own. It keeps its data pointer only for positive sizes and formats
// with plain pixels; any other view is empty and every image operation leaves it alone. Row bytes
// may be negative for a bottom-up view.
class ImageReference
{
public:
    ImageReference() : m_Format(kTexFormatNone), m_Width(0), m_Height(0), m_RowBytes(0), m_Image(nullptr) {}
    ImageReference(int32_t width, int32_t height, int32_t rowBytes, TextureFormat format, void* image);

    TextureFormat GetFormat() const { return m_Format; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Image; }
    uint8_t* GetRowPtr(int32_t row) const { return m_Image + int64_t(row) * m_RowBytes; }
    bool IsValidImage() const { return m_Image != nullptr; }

    // A view of the sub-rectangle, moved inside and clipped to this image.
    ImageReference ClipImage(int32_t x, int32_t y, int32_t width, int32_t height) const;
    void FlipImageY();
    // 8-bit colour r, g, b, a; mask bit 0 writes the colour channels, bit 1 alpha.
    void ClearImage(const uint8_t color[4], uint32_t channelMask = 3);

protected:
    TextureFormat m_Format;
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_RowBytes;
    uint8_t* m_Image;
};

// An image that owns its pixels: row bytes x height plus 16 zeroed padding bytes, 16-byte aligned,
// for positive sizes and plain formats; no pixels otherwise.
class Image : public ImageReference
{
public:
    Image() = default;
    Image(int32_t width, int32_t height, TextureFormat format);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Keeps the buffer when it is large enough (or, with `exact`, exactly as large); a kept buffer
    // keeps its old bytes. Invalidates views of a replaced buffer.
    void ReformatImage(int32_t width, int32_t height, TextureFormat format, bool exact = false);
    void Assign(const ImageReference& other, bool exact = false);

private:
    void Allocate();
    void Free();
};

// Blit modes: 0 copy or convert without scaling, 1 point scaling, 2 bilinear scaling, 3
// high-quality resampling (cubic filters, channels independent).
enum ImageBlitMode : int32_t
{
    kImageBlitCopy = 0,
    kImageBlitPointScale = 1,
    kImageBlitBilinearScale = 2,
    kImageBlitHighQuality = 3,
};

// Copies or converts `source` into `destination`; with an offset the source is placed at (x, y),
// clipped and never scaled; with `flip` the source is read bottom-up (mode 3 flips the result).
// `sRGB` makes mode 3 filter colour in linear light. Does nothing unless both views hold pixels.
void BlitImage(ImageReference& destination, int32_t x, int32_t y, const ImageReference& source, bool sRGB, int32_t mode, bool flip);
inline void BlitImage(ImageReference& destination, int32_t x, int32_t y, const ImageReference& source) { BlitImage(destination, x, y, source, false, kImageBlitCopy, false); }
inline void BlitImageSimple(ImageReference& destination, const ImageReference& source, int32_t mode) { BlitImage(destination, 0, 0, source, false, mode, false); }

// Fills mip levels 1 and up behind level 0 in one buffer (each level width x height x depth
// pixels, dimensions halved and at least 1) from the level above, by bilinear halving; volume
// levels average pairs of scaled slices channel by channel. Block formats are left alone.
void CreateMipMap(uint8_t* pixels, int32_t width, int32_t height, int32_t depth, TextureFormat format);

// How a shader decodes an HDR-encoded texture (x, y, z, w), by the texture's lightmap encoding;
// sRGBInLinear is the texture's colour space while the project renders in linear space.
void GetTextureHDRDecodeValues(int32_t encoding, bool sRGBInLinear, float values[4]);
// The same with an intensity: `colorSpace` 1 (linear) takes the intensity into linear space first.
void GetTextureHDRDecodeValuesWithIntensity(int32_t encoding, bool sRGBInLinear, int32_t colorSpace, float intensity, float values[4]);
