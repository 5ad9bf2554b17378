/*
 * Gives pixel memory a non-owning view, an owning image built on it, and the blit, resample,
 * mipmap and HDR decode routines that use them. A null pixel pointer marks an image as invalid,
 * and the view's operations and BlitImage do nothing in that case. An owning image records its
 * size, format and row pitch first and then allocates from them. Conversion and scaling end up in
 * the pixel kernels, while the code here picks formats, temporaries and the order of steps.
 * Mipmaps are built directly on raw memory wrapped in short-lived views.
 */
#include "Runtime/Graphics/Images/Image.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Graphics/Images/BlitterKernels.h"
#include "Runtime/Graphics/Images/ImageBlitter.h"
#include "Runtime/Graphics/Images/ImageResampling.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Graphics/Images/PixelFormatLayout.h"
#include "Runtime/Graphics/Images/SharedExponentColor.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Math/Half.h"

ImageReference::ImageReference(int32_t width, int32_t height, int32_t rowBytes, TextureFormat format, void* image)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes), m_Image(nullptr)
{
    // Size, pitch and format are kept even when the pointer is rejected, so a positive width alone
    // doesn't prove there are pixels to read.
    if (image != nullptr && width > 0 && height > 0 && HasPlainPixels(format))
        m_Image = static_cast<uint8_t*>(image);
}

// The result shares this image's memory and row pitch, so writes through it land here and it must
// not outlive the pixels. Clipping 10 texels from x = 3 in an image 8 wide gives a view 5 wide.
ImageReference ImageReference::ClipImage(int32_t x, int32_t y, int32_t width, int32_t height) const
{
    if (m_Image == nullptr)
        return ImageReference(0, 0, 0, m_Format, nullptr);
    const int32_t clippedX = std::clamp(x, 0, m_Width);
    const int32_t clippedY = std::clamp(y, 0, m_Height);
    // The sum is made in 64 bits because a very large requested width plus the offset would
    // overflow 32.
    const int32_t clippedWidth = int32_t(std::max<int64_t>(0, std::min<int64_t>(int64_t(width) + clippedX, m_Width) - clippedX));
    const int32_t clippedHeight = int32_t(std::max<int64_t>(0, std::min<int64_t>(int64_t(height) + clippedY, m_Height) - clippedY));
    // An origin on the far edge points past the last texel, but the size is then 0 and the
    // constructor drops the pointer.
    uint8_t* data = GetRowPtr(clippedY) + int64_t(clippedX) * GetBytesPerPixel(m_Format);
    return ImageReference(clippedWidth, clippedHeight, m_RowBytes, m_Format, data);
}

void ImageReference::FlipImageY()
{
    if (m_Image != nullptr)
        FlipPixelRowsY(*this);
}

void ImageReference::ClearImage(const uint8_t color[4], uint32_t channelMask)
{
    if (m_Image != nullptr)
        ClearPixels(*this, color, channelMask);
}

Image::Image(int32_t width, int32_t height, TextureFormat format)
{
    m_Format = format;
    m_Width = width;
    m_Height = height;
    // Allocate sizes the buffer from the pitch and height, so these members must be set before it
    // runs.
    m_RowBytes = GetRowBytesFromWidthAndFormat(width, format);
    Allocate();
}

Image::~Image()
{
    Free();
}

// Overwrites the pointer without releasing it, so a caller that already owns a buffer must call
// Free first. The pointer stays null for an empty size, a format without plain pixels or a failed
// allocation.
void Image::Allocate()
{
    m_Image = nullptr;
    if (m_Width <= 0 || m_Height <= 0 || !HasPlainPixels(m_Format))
        return;
    const size_t pixelBytes = size_t(m_RowBytes) * size_t(m_Height);
    m_Image = static_cast<uint8_t*>(AllocateWithLabel(pixelBytes + GetImagePaddingBytes(), 16, kMemNewDelete, kAllocateOptionNone, __FILE__, __LINE__));
    // Just the padding behind the last row is zeroed; the pixels themselves start out
    // uninitialised.
    if (m_Image != nullptr)
        memset(m_Image + pixelBytes, 0, GetImagePaddingBytes());
}

void Image::Free()
{
    FreeWithLabel(m_Image, kMemNewDelete);
    m_Image = nullptr;
}

// Changes the description and reuses the buffer if the new layout fits, without converting the old
// pixels. With 4-byte pixels, four rows of 16 bytes count as 68 and two rows as 36, so that shrink
// keeps the buffer unless `exact` is set, which demands equal counts.
void Image::ReformatImage(int32_t width, int32_t height, TextureFormat format, bool exact)
{
    // Must be read before the members change. It reflects the current description and not the
    // allocated size, so growing again after a kept shrink reallocates.
    const int64_t oldBytes = int64_t(m_Height) * m_RowBytes + GetBytesPerPixel(m_Format);
    const int32_t rowBytes = GetRowBytesFromWidthAndFormat(width, format);
    const int64_t newBytes = int64_t(height) * rowBytes + GetBytesPerPixel(format);
    const bool keep = m_Image != nullptr && width > 0 && height > 0 && HasPlainPixels(format) && (exact ? oldBytes == newBytes : oldBytes >= newBytes);
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = rowBytes;
    if (keep)
        return;
    Free();
    Allocate();
}

void Image::Assign(const ImageReference& other, bool exact)
{
    // Source and target are the same pixels here, so there is nothing to reformat or copy.
    if (&other == this)
        return;
    ReformatImage(other.GetWidth(), other.GetHeight(), other.GetFormat(), exact);
    if (IsValidImage() && other.IsValidImage())
        BlitPixels(other, *this, kImageBlitCopy);
}

namespace
{
// The format high-quality resampling works in for a pair, or kTexFormatNone: the first of the
// resampler's formats that is the source's, or the destination's unless that would drop alpha.
TextureFormat ChooseResampleFormat(TextureFormat source, TextureFormat destination)
{
    // The order is the priority: the first entry matching either side wins, even if the other
    // side's format comes later in the list.
    static const TextureFormat kPreference[] = {1, 3, 8, 4, 14, 5, 23, 6, 20};
    // An ARGB4444 source going to a format without alpha rules out the destination here and falls
    // through to ARGB32 below, so alpha takes part in the filtering.
    const bool destinationMayWork = !HasAlphaChannel(source) || HasAlphaChannel(destination);
    for (TextureFormat candidate : kPreference)
        if (candidate == source || (candidate == destination && destinationMayWork))
            return candidate;
    if (source == kTexFormatARGB4444 || destination == kTexFormatARGB4444)
        return kTexFormatARGB32;
    if (source == kTexFormatRGBA4444 || destination == kTexFormatRGBA4444)
        return kTexFormatRGBA32;
    if (source == kTexFormatRGB565 || destination == kTexFormatRGB565)
        return kTexFormatRGB24;
    // ResampleBetweenSizes takes this as a refusal and returns without writing the destination.
    return kTexFormatNone;
}

// Resamples between two sizes in the working format, converting into and out of it as needed.
void ResampleBetweenSizes(ImageReference& destination, const ImageReference& source, bool sRGB)
{
    const TextureFormat working = ChooseResampleFormat(source.GetFormat(), destination.GetFormat());
    if (working == kTexFormatNone)
        return;
    // Declared outside the branch because resampleFrom may point to it until the resampling is
    // done.
    Image convertedSource;
    const ImageReference* resampleFrom = &source;
    if (source.GetFormat() != working)
    {
        convertedSource.ReformatImage(source.GetWidth(), source.GetHeight(), working);
        BlitPixels(source, convertedSource, kImageBlitCopy);
        resampleFrom = &convertedSource;
    }
    // A destination already in the working format is written directly, which saves the temporary
    // image and the second conversion.
    if (destination.GetFormat() == working)
    {
        ResampleImage(*resampleFrom, destination, sRGB);
        return;
    }
    Image resampled(destination.GetWidth(), destination.GetHeight(), working);
    // The copy back depends on success, so a failed resample leaves the destination as it was.
    if (ResampleImage(*resampleFrom, resampled, sRGB))
        BlitPixels(resampled, destination, kImageBlitCopy);
}
}

// A nonzero offset takes priority over the mode: `mode` and `sRGB` are then ignored. `sRGB`
// matters just for high-quality blits between different sizes.
void BlitImage(ImageReference& destination, int32_t x, int32_t y, const ImageReference& source, bool sRGB, int32_t mode, bool flip)
{
    if (!destination.IsValidImage() || !source.IsValidImage())
        return;
    if (x != 0 || y != 0)
    {
        if (flip)
            BlitPixelsAtOffsetFlipped(source, destination, x, y);
        else
            BlitPixelsAtOffset(source, destination, x, y);
        return;
    }
    if (mode == kImageBlitHighQuality)
    {
        if (source.GetWidth() == destination.GetWidth() && source.GetHeight() == destination.GetHeight())
            BlitPixels(source, destination, kImageBlitCopy);
        else
            ResampleBetweenSizes(destination, source, sRGB);
        // The high-quality path has no flipped variant, so the finished destination is flipped in
        // place.
        if (flip)
            destination.FlipImageY();
        return;
    }
    // Modes outside the known ones scale bilinearly.
    const int32_t blitMode = mode >= kImageBlitCopy && mode <= kImageBlitBilinearScale ? mode : kImageBlitBilinearScale;
    if (flip)
        BlitPixelsFlipped(source, destination, blitMode);
    else
        BlitPixels(source, destination, blitMode);
}

namespace
{
// Counts the shifts until the value is gone: 5, 2, 1 gives 2. Zero gives -1, and the unsigned copy
// makes the loop end for negative input too.
int32_t FloorLog2(int32_t value)
{
    int32_t result = -1;
    for (uint32_t v = uint32_t(value); v != 0; v >>= 1)
        ++result;
    return result;
}

// Averages two pixels of a packed format channel by channel, each (a + b) >> 1 in its own field.
void AveragePackedSlices(uint8_t* into, const uint8_t* other, size_t bytes, TextureFormat format)
{
    const PixelFormatLayout& layout = GetPixelFormatLayout(format);
    const uint32_t pixelBytes = layout.bytesPerPixel;
    const PixelFormatChannel* channels[] = {&layout.alpha, &layout.red, &layout.green, &layout.blue};
    for (size_t i = 0; i + pixelBytes <= bytes; i += pixelBytes)
    {
        // Both start at zero because a pixel may fill fewer than 4 bytes, and the rest must not
        // hold stray bits.
        uint32_t a = 0, b = 0;
        memcpy(&a, into + i, pixelBytes);
        memcpy(&b, other + i, pixelBytes);
        uint32_t mean = 0;
        // Each field is shifted down before adding so that its carry can't reach the neighbouring
        // channel. Five-bit values 31 and 30 sum to 61 and halve to 30, which fits the field
        // again.
        for (const PixelFormatChannel* channel : channels)
            mean |= (((a & channel->mask) >> channel->shift) + ((b & channel->mask) >> channel->shift)) >> 1 << channel->shift;
        memcpy(into + i, &mean, pixelBytes);
    }
}

// Averages shared-exponent pixels by their decoded colours.
void AverageRGB9E5Slices(uint8_t* into, const uint8_t* other, size_t bytes)
{
    for (size_t i = 0; i + 4 <= bytes; i += 4)
    {
        uint32_t a, b;
        memcpy(&a, into + i, 4);
        memcpy(&b, other + i, 4);
        const ColorRGBAf first = UnpackRGB9E5(a);
        const ColorRGBAf second = UnpackRGB9E5(b);
        const uint32_t mean = PackRGB9E5((first.r + second.r) * 0.5f, (first.g + second.g) * 0.5f, (first.b + second.b) * 0.5f);
        memcpy(into + i, &mean, 4);
    }
}

// Averages `other` into `into` (count bytes of pixels): whole-byte channels (a + b) >> 1 byte by
// byte, packed channels field by field, halves, floats and shared exponents by their values.
void AverageSlices(uint8_t* into, const uint8_t* other, size_t bytes, TextureFormat format)
{
    // These formats must be caught before the byte loop at the end, where a channel crossing a
    // byte boundary would lose its carry.
    switch (format)
    {
    case kTexFormatARGB4444:
    case kTexFormatRGB565:
    case kTexFormatRGBA4444:
    case kTexFormatARGB1555:
        AveragePackedSlices(into, other, bytes, format);
        return;
    case kTexFormatRGB9E5:
        AverageRGB9E5Slices(into, other, bytes);
        return;
    default:
        break;
    }
    if (IsHalfTextureFormat(format))
    {
        for (size_t i = 0; i + 1 < bytes; i += 2)
        {
            uint16_t a, b;
            memcpy(&a, into + i, 2);
            memcpy(&b, other + i, 2);
            // Averaging the bytes would be wrong for halves: 1.0 (0x3c00) and 3.0 (0x4200) would
            // give 0x3f00, which is 1.75 and not 2.0.
            const uint16_t mean = FloatToHalf((HalfToFloat(a) + HalfToFloat(b)) * 0.5f);
            memcpy(into + i, &mean, 2);
        }
        return;
    }
    if (IsFloat32TextureFormat(format))
    {
        for (size_t i = 0; i + 3 < bytes; i += 4)
        {
            float a, b;
            memcpy(&a, into + i, 4);
            memcpy(&b, other + i, 4);
            const float mean = (a + b) * 0.5f;
            memcpy(into + i, &mean, 4);
        }
        return;
    }
    // The sum is formed as int, so 255 + 254 = 509 doesn't wrap and gives 254; odd sums round
    // down.
    for (size_t i = 0; i < bytes; ++i)
        into[i] = uint8_t((into[i] + other[i]) >> 1);
}
}

// Writes the smaller levels straight behind level 0 in the same buffer, rows tightly packed, so
// the caller must provide room for the whole chain. A 4 x 4 x 4 volume with 4-byte pixels has
// level 1 at byte 256 and level 2 at byte 288.
void CreateMipMap(uint8_t* pixels, int32_t width, int32_t height, int32_t depth, TextureFormat format)
{
    if (width == 0 || height == 0)
    {
        LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "Invalid width (%d) or height (%d) used for creating mipmaps.", width, height);
        return;
    }
    if (pixels == nullptr || width < 0 || height < 0 || depth < 1 || !HasPlainPixels(format))
        return;
    // The longest side sets the count, while shorter ones stay at 1: 8 x 2 x 1 yields 4 x 1, 2 x 1
    // and 1 x 1.
    const int32_t levels = std::max(std::max(FloorLog2(width), FloorLog2(height)), FloorLog2(depth));
    const int32_t pixelBytes = GetBytesPerPixel(format);
    uint8_t* scratch = nullptr;
    uint8_t* level = pixels;
    for (int32_t i = 0; i < levels; ++i)
    {
        const int32_t nextWidth = std::max(width / 2, 1);
        const int32_t nextHeight = std::max(height / 2, 1);
        const int32_t nextDepth = std::max(depth / 2, 1);
        const size_t sliceBytes = size_t(width) * height * pixelBytes;
        const size_t nextSliceBytes = size_t(nextWidth) * nextHeight * pixelBytes;
        uint8_t* next = level + sliceBytes * depth;
        if (depth < 2)
        {
            const ImageReference source(width, height, width * pixelBytes, format, level);
            ImageReference destination(nextWidth, nextHeight, nextWidth * pixelBytes, format, next);
            BlitImageSimple(destination, source, kImageBlitBilinearScale);
        }
        else
        {
            // Allocated once at the first volume level, whose slices are the largest needed, and
            // reused for the later ones. Failure here returns before any level has been written.
            if (scratch == nullptr)
            {
                scratch = static_cast<uint8_t*>(AllocateWithLabel(nextSliceBytes + pixelBytes, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__));
                if (scratch == nullptr)
                    return;
            }
            // Each target slice is the mean of two source slices, both shrunk first. With an odd
            // depth the last slice is left out: depth 5 uses slices 0 to 3 for 2 targets.
            for (int32_t slice = 0; slice < nextDepth; ++slice)
            {
                const ImageReference first(width, height, width * pixelBytes, format, level + sliceBytes * (2 * slice));
                const ImageReference second(width, height, width * pixelBytes, format, level + sliceBytes * (2 * slice + 1));
                uint8_t* target = next + nextSliceBytes * slice;
                ImageReference targetView(nextWidth, nextHeight, nextWidth * pixelBytes, format, target);
                ImageReference scratchView(nextWidth, nextHeight, nextWidth * pixelBytes, format, scratch);
                BlitImageSimple(targetView, first, kImageBlitBilinearScale);
                BlitImageSimple(scratchView, second, kImageBlitBilinearScale);
                AverageSlices(target, scratch, nextSliceBytes, format);
            }
        }
        // The level just written becomes the next source. Once depth reaches 1, the remaining
        // levels take the single-slice path above.
        level = next;
        width = nextWidth;
        height = nextHeight;
        depth = nextDepth;
    }
    FreeWithLabel(scratch, kMemTempAlloc);
}

void GetTextureHDRDecodeValues(int32_t encoding, bool sRGBInLinear, float values[4])
{
    // Intensity 1 in gamma space gives the plain decode values.
    GetTextureHDRDecodeValuesWithIntensity(encoding, sRGBInLinear, 0, 1.0f, values);
}

// Starts from plain values (intensity, 1, 0, 0) and lets the encoding override them. `colorSpace`
// affects just the encodings that keep or scale the initial values[0]; the others replace it.
void GetTextureHDRDecodeValuesWithIntensity(int32_t encoding, bool sRGBInLinear, int32_t colorSpace, float intensity, float values[4])
{
    values[0] = colorSpace == 1 ? GammaToLinearSpace(intensity) : intensity;
    values[1] = 1.0f;
    values[2] = 0.0f;
    values[3] = 0.0f;
    switch (encoding)
    {
    case 0:
        break;
    case 1:
    case 7:
        // The doubling happens before the conversion, since the factor 2 belongs to gamma space.
        values[0] = sRGBInLinear ? GammaToLinearSpace(2.0f * intensity) : 2.0f * intensity;
        break;
    case 2:
    case 5:
    case 9:
        values[3] = 1.0f;
        if (sRGBInLinear)
        {
            // 34.493244 is 5 raised to 2.2, the linear counterpart of the factor 5 used in the
            // other branch, and values[1] carries the same exponent.
            values[0] = GammaToLinearSpace(intensity) * 34.493244f;
            values[1] = 2.2f;
        }
        else
            values[0] *= 5.0f;
        break;
    case 4:
        // Intensity has no effect for this encoding, nor for the unknown ones below, which get a
        // factor of 1.
        values[0] = 2.0f;
        values[2] = -1.0f;
        break;
    default:
        values[0] = 1.0f;
        break;
    }
}
