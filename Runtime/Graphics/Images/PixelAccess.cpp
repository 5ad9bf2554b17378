/*
 * Reads and writes rectangles and single pixels of raw image memory as float or 8-bit RGBA
 * colours. Rectangle reads share ReadPixels, which checks the arguments, classifies the format,
 * and then either walks the pixels or decodes the covering blocks into a temporary RGBA32 buffer;
 * the public readers supply the lambdas that store the colours. Rectangle writes run their own
 * checks before packing pixel by pixel. The wrapped and bilinear readers fold coordinates into the
 * image and build on the same unpacking. Rows are taken as tightly packed, and no state is kept
 * between calls. Failures are logged and answered with false or with white.
 */
#include "Runtime/Graphics/Images/PixelAccess.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Graphics/Formats/TextureSize.h"
#include "Runtime/Graphics/Images/BlitterKernels.h"
#include "Runtime/Graphics/Images/TextureDecompression.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
const char* const kUnsupportedReadFormat = "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, RGBAFloat, RGBAHalf or one of supported compressed formats.";
const char* const kUnsupportedWriteFormat = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";
const char* const kNotPartiallyDecodable = "Cannot access pixel data of compressed texture formats which cannot be partially decompressed (such as Crunch).";

// Reciprocals of the largest field values 15, 31 and 63, so a full field reads as 1.
const float k4BitToFloat = 0.06666667f;
const float k5BitToFloat = 0.032258064f;
const float k6BitToFloat = 0.015873017f;

void LogError(const char* message)
{
    LogFormatted(kLogModeError, 0, __LINE__, "%s", message);
}

enum PixelAccessClass
{
    kAccessUnsupported,
    kAccessPlain,                // read directly
    kAccessPartialBlocks,        // decoded over the blocks that cover the request
    kAccessWholeImageBlocks,     // decoded only as a whole image
    kAccessUndecodableBlocks,
};

// Decides how a rectangle read gets at its pixels. The plain list is narrower than what
// UnpackPixelRGBAf knows: RHalf or ARGB4444 is unsupported here, yet GetImagePixelWrapped can
// still read it.
PixelAccessClass GetReadClass(TextureFormat format)
{
    switch (format)
    {
        case kTexFormatAlpha8:
        case kTexFormatRGB24:
        case kTexFormatRGBA32:
        case kTexFormatARGB32:
        case kTexFormatRGB565:
        case kTexFormatBGRA32:
        case kTexFormatRGBAHalf:
        case kTexFormatRGBAFloat:
        case kTexFormatRGB9E5:
            return kAccessPlain;
        default:
            break;
    }
    // The signed EAC formats and the crunched ETC formats have no decoder: reads of them fail
    // rather than answer pixels that were never decoded.
    if (format == kTexFormatETCRGB || (format >= kTexFormatEACR && format <= kTexFormatASTCRGBA12x12))
        return format == kTexFormatEACRSigned || format == kTexFormatEACRGSigned ? kAccessUnsupported : kAccessPartialBlocks;
    // A part of such an image cannot be decoded by itself, so ReadPixels accepts these formats
    // only when the request covers the full image.
    if (IsPVRTCTextureFormat(format))
        return kAccessWholeImageBlocks;
    // These range tests, like the one above, depend on the numeric order of the format enum. A
    // format added between the end points takes on the class of its range, and an earlier test
    // wins over a later one.
    if ((format >= kTexFormatDXT1 && format <= kTexFormatDXT5) || (format >= kTexFormatBC6H && format <= kTexFormatDXT5Crunched))
        return kAccessUndecodableBlocks;
    return kAccessUnsupported;
}

// One edge length serves for both axes: the block width for ASTC and 4 for the other block
// formats.
int32_t GetDecodeBlockSize(TextureFormat format)
{
    return IsASTCTextureFormat(format) ? GetTextureFormatBlockWidth(format) : 4;
}

// Logs exactly one message on failure and none on success. For an image 16 wide with x = -1 and
// width 20, the test -1 + 20 = 19 > 16 holds as well, so its text replaces "(-1 < 0)".
bool CheckReadArguments(int32_t imageWidth, int32_t imageHeight, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
    {
        LogError("Width and height must be positive");
        return false;
    }
    if (x >= 0 && y >= 0 && x + width <= imageWidth && y + height <= imageHeight)
        return true;
    // Each test that holds replaces the message before it: the last one is logged.
    char message[256] = "Texture rectangle is out of bounds";
    if (x < 0)
        snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", x);
    if (y < 0)
        snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", y);
    if (x + width > imageWidth)
        snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", x, width, imageWidth);
    if (y + height > imageHeight)
        snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", y, height, imageHeight);
    LogError(message);
    return false;
}

// Repeats the top bits in the freed low bits so that the largest field gives 255: 31 becomes 248 |
// 7 and 63 becomes 252 | 3. A bit count other than 5 is treated as 6.
uint8_t Widen(uint32_t value, uint32_t bits)
{
    return bits == 5 ? uint8_t((value << 3) | (value >> 2)) : uint8_t((value << 2) | (value >> 4));
}

uint8_t QuantiseToByte(float value)
{
    // Written as a negated comparison so that NaN also ends as 0. With this and the upper limit,
    // the cast sees only values that fit in a byte.
    if (!(value > 0.0f))
        return 0;
    return value >= 1.0f ? 255 : uint8_t(value * 255.0f + 0.5f);
}

ColorRGBAf ToColorRGBAf(const PackedColorRGBA& color)
{
    return ColorRGBAf(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

// Copying the bytes avoids a 16-bit load from an address that may be odd.
uint16_t ReadWord16(const uint8_t* pixel)
{
    uint16_t word;
    memcpy(&word, pixel, sizeof(word));
    return word;
}

// The 8-bit reading of the plain readable formats; 8-bit formats keep their bytes exactly.
PackedColorRGBA ReadPlain32(const uint8_t* pixel, TextureFormat format)
{
    switch (format)
    {
        // A format with alpha alone reads as white, so the pixel acts as a white mask.
        case kTexFormatAlpha8: return PackedColorRGBA(255, 255, 255, pixel[0]);
        case kTexFormatRGB24: return PackedColorRGBA(pixel[0], pixel[1], pixel[2], 255);
        case kTexFormatRGBA32: return PackedColorRGBA(pixel[0], pixel[1], pixel[2], pixel[3]);
        case kTexFormatARGB32: return PackedColorRGBA(pixel[1], pixel[2], pixel[3], pixel[0]);
        case kTexFormatBGRA32: return PackedColorRGBA(pixel[2], pixel[1], pixel[0], pixel[3]);
        case kTexFormatRGB565:
        {
            const uint16_t word = ReadWord16(pixel);
            return PackedColorRGBA(Widen(word >> 11, 5), Widen((word >> 5) & 63, 6), Widen(word & 31, 5), 255);
        }
        // Other formats go through floats, so values above 1 saturate at 255. A format that
        // UnpackPixelRGBAf does not know is logged and comes back as opaque white.
        default: return ToColorRGBA32(UnpackPixelRGBAf(pixel, format));
    }
}

// The float reading of the plain readable formats.
ColorRGBAf ReadPlainF(const uint8_t* pixel, TextureFormat format)
{
    switch (format)
    {
        case kTexFormatAlpha8:
        case kTexFormatRGB24:
        case kTexFormatRGBA32:
        case kTexFormatARGB32:
        case kTexFormatBGRA32:
            return ToColorRGBAf(ReadPlain32(pixel, format));
        // RGB565 lands here too, so its floats come from the fields themselves: a red of 16 gives
        // 16 / 31 = 0.516, not 132 / 255 = 0.518 as the widened byte would.
        default:
            return UnpackPixelRGBAf(pixel, format);
    }
}

// A buffer from the calling thread's temporary allocator, freed at the end of the call.
class TemporaryPixels
{
public:
    // The allocation can fail, so users have to test Get() for null before writing.
    explicit TemporaryPixels(size_t bytes) : m_Data(static_cast<uint8_t*>(AllocateWithLabel(bytes, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__))) {}
    ~TemporaryPixels() { FreeWithLabel(m_Data, kMemTempAlloc); }
    // A copy would free the same block a second time, so the object is the sole owner.
    TemporaryPixels(const TemporaryPixels&) = delete;
    TemporaryPixels& operator=(const TemporaryPixels&) = delete;
    uint8_t* Get() const { return m_Data; }

private:
    uint8_t* m_Data;
};

// Decodes the block-aligned area covering the rectangle into RGBA32 and hands each requested
// pixel to `emit` (index, colour). False when the blocks cannot be decoded.
template<class Emit>
bool ReadBlockPixels(const uint8_t* image, int32_t imageWidth, int32_t imageHeight, TextureFormat format,
    int32_t x, int32_t y, int32_t width, int32_t height, Emit emit)
{
    const int32_t blockSize = GetDecodeBlockSize(format);
    const bool wholeImage = x == 0 && y == 0 && width == imageWidth && height == imageHeight;
    // Rounds the corner down to a block boundary, and the sizes below round the far edge up. With
    // blocks of 4, x = 5 and width = 6 give x0 = 4 and a decoded width of (5 + 6 - 4 + 3) / 4 * 4
    // = 8, covering columns 4 to 11.
    const int32_t x0 = x / blockSize * blockSize;
    const int32_t y0 = y / blockSize * blockSize;
    const int32_t decodedWidth = (x + width - x0 + blockSize - 1) / blockSize * blockSize;
    const int32_t decodedHeight = (y + height - y0 + blockSize - 1) / blockSize * blockSize;
    TemporaryPixels decoded(size_t(decodedWidth) * decodedHeight * 4);
    if (decoded.Get() == nullptr)
        return false;
    bool decodedAll = true;
    // A full request is decoded in one call with the true image size, while the output size is
    // rounded up to whole blocks. Formats that cannot be decoded in part depend on this branch.
    if (wholeImage)
        decodedAll = DecompressNativeTextureFormat(format, kTexFormatRGBA32, imageWidth, imageHeight, image, decodedWidth, decodedHeight, decoded.Get());
    else
    {
        // The size of an area x0 wide and one block high equals the bytes of the blocks to the
        // left within a block row. At 8 bytes per 4 x 4 block, x0 = 8 gives 16.
        const uint64_t leftBytes = CalculateImageSize(x0, blockSize, format);
        // Goes one block row at a time, because the blocks needed from consecutive rows are
        // separated in memory by those outside the rectangle.
        for (int32_t row = 0; row * blockSize < decodedHeight && decodedAll; ++row)
        {
            // Counts the bytes of the block rows above. The maximum is needed because an image
            // narrower than a block still stores one full block per row.
            const uint64_t rowStart = CalculateImageSize(std::max(imageWidth, blockSize), y0 + row * blockSize, format);
            decodedAll = DecompressNativeTextureFormat(format, kTexFormatRGBA32, decodedWidth, blockSize, image + rowStart + leftBytes,
                decodedWidth, blockSize, decoded.Get() + size_t(row) * blockSize * decodedWidth * 4);
        }
    }
    // Returning before the first emit leaves the caller's array untouched when a block fails to
    // decode.
    if (!decodedAll)
        return false;
    for (int32_t row = 0; row < height; ++row)
    {
        // The decoded area starts at (x0, y0), so the request begins x - x0 columns and y - y0
        // rows into it.
        const uint8_t* source = decoded.Get() + (size_t(y - y0 + row) * decodedWidth + (x - x0)) * 4;
        for (int32_t column = 0; column < width; ++column, source += 4)
            emit(row * width + column, PackedColorRGBA(source[0], source[1], source[2], source[3]));
    }
    return true;
}

// Common path of both rectangle readers. `emitBlock` receives decoded 8-bit colours, while
// `emitPlain` receives the raw pixel address, so a float reader need not go through bytes. Both
// get the index row * width + column, which packs the output to the size of the request.
template<class Emit32, class EmitPlain>
bool ReadPixels(const uint8_t* image, int32_t imageWidth, int32_t imageHeight, TextureFormat format,
    int32_t x, int32_t y, int32_t width, int32_t height, Emit32 emitBlock, EmitPlain emitPlain)
{
    if (!CheckReadArguments(imageWidth, imageHeight, x, y, width, height))
        return false;
    const PixelAccessClass accessClass = GetReadClass(format);
    if (accessClass == kAccessPlain)
    {
        const int32_t pixelBytes = GetBytesPerPixel(format);
        for (int32_t row = 0; row < height; ++row)
        {
            // The 64-bit product keeps the offset right when the pixel count times the pixel size
            // exceeds 32 bits.
            const uint8_t* pixel = image + (int64_t(y + row) * imageWidth + x) * pixelBytes;
            for (int32_t column = 0; column < width; ++column, pixel += pixelBytes)
                emitPlain(row * width + column, pixel);
        }
        return true;
    }
    const bool wholeImage = x == 0 && y == 0 && width == imageWidth && height == imageHeight;
    // Formats that exist but cannot be decoded for this request get their own message, separate
    // from formats that are not supported.
    if (accessClass == kAccessUndecodableBlocks || (accessClass == kAccessWholeImageBlocks && !wholeImage))
    {
        LogError(kNotPartiallyDecodable);
        return false;
    }
    // The class is tested first so that the decoder does not run for an unsupported format. A
    // failed decode ends in the same message.
    if (accessClass == kAccessUnsupported || !ReadBlockPixels(image, imageWidth, imageHeight, format, x, y, width, height, emitBlock))
    {
        LogError(kUnsupportedReadFormat);
        return false;
    }
    return true;
}

int32_t WrapCoordinate(int32_t value, int32_t size, bool clamp)
{
    if (size <= 0)
        return 0;
    if (clamp)
        return std::clamp(value, 0, size - 1);
    // The remainder takes the sign of the dividend, so -1 % 4 is -1 and is lifted to 3; 5 becomes
    // 1. Clamping gives 0 and 3 for the same inputs.
    const int32_t wrapped = value % size;
    return wrapped < 0 ? wrapped + size : wrapped;
}

// `levels` is the largest field value, not a count: 0.5 with 31 gives 15.5 + 0.5 = 16. Clamping
// first keeps the result inside its bit field, so it cannot spill into a neighbour when shifted.
uint32_t Quantise(float value, float levels)
{
    const float clamped = std::clamp(value, 0.0f, 1.0f);
    return uint32_t(clamped * levels + 0.5f);
}

// Writes the named channels of the colour ('r', 'g', 'b', 'a'), in order, as quantised bytes.
void WriteByteChannels(uint8_t* pixel, const ColorRGBAf& color, const char* order)
{
    // The length of the string sets how many bytes are written: one for "a", four for "argb".
    for (; *order != '\0'; ++order, ++pixel)
    {
        const float value = *order == 'r' ? color.r : (*order == 'g' ? color.g : (*order == 'b' ? color.b : color.a));
        *pixel = uint8_t(Quantise(value, 255.0f));
    }
}

// Has to agree with the cases of PackPixelRGBAf. A format accepted here but absent there would
// make SetImagePixels report success without writing. The list differs from the readable one:
// BGRA32 can be read but not written, RHalf the other way round.
bool IsWritableFormat(TextureFormat format)
{
    switch (format)
    {
        case kTexFormatAlpha8:
        case kTexFormatRGB24:
        case kTexFormatRGBA32:
        case kTexFormatARGB32:
        case kTexFormatRGB565:
        case kTexFormatRHalf:
        case kTexFormatRGHalf:
        case kTexFormatRGBAHalf:
        case kTexFormatRFloat:
        case kTexFormatRGFloat:
        case kTexFormatRGBAFloat:
        case kTexFormatRGB9E5:
            return true;
        default:
            return false;
    }
}
}

// Clamps each channel to 0..1 and rounds to the nearest byte, so 0.5 becomes 128.
PackedColorRGBA ToColorRGBA32(const ColorRGBAf& color)
{
    return PackedColorRGBA(QuantiseToByte(color.r), QuantiseToByte(color.g), QuantiseToByte(color.b), QuantiseToByte(color.a));
}

// `colors` must have room for width * height entries, since no count is passed. Block formats
// arrive with 8-bit precision, while half and float pixels keep values beyond 1.
bool GetImagePixels(const uint8_t* image, int32_t imageWidth, int32_t imageHeight, TextureFormat format,
    int32_t x, int32_t y, int32_t width, int32_t height, ColorRGBAf* colors)
{
    return ReadPixels(image, imageWidth, imageHeight, format, x, y, width, height,
        [colors](int32_t index, const PackedColorRGBA& color) { colors[index] = ToColorRGBAf(color); },
        [colors, format](int32_t index, const uint8_t* pixel) { colors[index] = ReadPlainF(pixel, format); });
}

// Block-decoded and 8-bit plain pixels are stored without a detour through floats, so their bytes
// stay exact.
bool GetImagePixels32(const uint8_t* image, int32_t imageWidth, int32_t imageHeight, TextureFormat format,
    int32_t x, int32_t y, int32_t width, int32_t height, PackedColorRGBA* colors)
{
    return ReadPixels(image, imageWidth, imageHeight, format, x, y, width, height,
        [colors](int32_t index, const PackedColorRGBA& color) { colors[index] = color; },
        [colors, format](int32_t index, const uint8_t* pixel) { colors[index] = ReadPlain32(pixel, format); });
}

bool SetImagePixels(uint8_t* image, int32_t imageWidth, int32_t imageHeight, TextureFormat format,
    int32_t x, int32_t y, int32_t width, int32_t height, const ColorRGBAf* colors, int32_t colorCount)
{
    // Stops block formats before the byte size per pixel is needed, as they have no addressable
    // single pixels.
    if (IsCompressedTextureFormat(format))
    {
        LogError(kUnsupportedWriteFormat);
        return false;
    }
    if (width <= 0 || height <= 0)
    {
        LogError("Width and height must be positive");
        return false;
    }
    // The product is formed in 64 bits, because a size such as 65536 x 65536 would wrap to zero in
    // 32 and pass any count.
    if (int64_t(colorCount) < int64_t(width) * height)
    {
        LogError("Array size must be at least width*height");
        return false;
    }
    if (x < 0 || y < 0 || x + width < 0 || y + height > imageHeight || x + width > imageWidth || y + height < 0)
    {
        LogError("Texture rectangle is out of bounds");
        return false;
    }
    // The last check before the loop; all of them precede the first write, so a refused call
    // leaves the image as it was.
    if (!IsWritableFormat(format))
    {
        LogError(kUnsupportedWriteFormat);
        return false;
    }
    const int32_t pixelBytes = GetBytesPerPixel(format);
    for (int32_t row = 0; row < height; ++row)
    {
        uint8_t* pixel = image + (int64_t(y + row) * imageWidth + x) * pixelBytes;
        for (int32_t column = 0; column < width; ++column, pixel += pixelBytes)
            PackPixelRGBAf(pixel, colors[row * width + column], format);
    }
    return true;
}

// Writes one pixel and clamps the integer formats to 0..1. An unlisted format leaves the memory
// untouched and logs nothing, so callers that need an error must test the format first.
void PackPixelRGBAf(uint8_t* pixel, const ColorRGBAf& color, TextureFormat format)
{
    switch (format)
    {
        case kTexFormatAlpha8:
            WriteByteChannels(pixel, color, "a");
            break;
        case kTexFormatRGB24:
            WriteByteChannels(pixel, color, "rgb");
            break;
        case kTexFormatRGBA32:
            WriteByteChannels(pixel, color, "rgba");
            break;
        case kTexFormatARGB32:
            WriteByteChannels(pixel, color, "argb");
            break;
        case kTexFormatRGB565:
        {
            // Red takes the top five bits, green the middle six, blue the low five. The colour (1,
            // 0.5, 0) gives 31 << 11 | 32 << 5 = 0xfc00.
            const uint16_t word = uint16_t(Quantise(color.r, 31.0f) << 11 | Quantise(color.g, 63.0f) << 5 | Quantise(color.b, 31.0f));
            memcpy(pixel, &word, sizeof(word));
            break;
        }
        case kTexFormatRHalf:
        case kTexFormatRGHalf:
        case kTexFormatRGBAHalf:
        case kTexFormatRFloat:
        case kTexFormatRGFloat:
        case kTexFormatRGBAFloat:
        case kTexFormatRGB9E5:
        {
            // Reuses the row converter with a count of one. The components are handed over without
            // clamping here.
            const float components[4] = {color.r, color.g, color.b, color.a};
            ConvertRowFromRGBAFloat(format, components, pixel, 1);
            break;
        }
        default:
            break;
    }
}

// Channels a format lacks read as 1, so R8 gives its red with full green, blue and alpha. Unlike
// the rectangle readers, this takes no part in format classification.
ColorRGBAf UnpackPixelRGBAf(const uint8_t* pixel, TextureFormat format)
{
    switch (format)
    {
        case kTexFormatAlpha8: return ColorRGBAf(1.0f, 1.0f, 1.0f, pixel[0] / 255.0f);
        case kTexFormatARGB4444:
        {
            // Alpha sits in the top nibble, followed by red, green and blue; RGBA4444 below keeps
            // alpha in the lowest nibble instead.
            const uint16_t w = ReadWord16(pixel);
            return ColorRGBAf(((w >> 8) & 15) * k4BitToFloat, ((w >> 4) & 15) * k4BitToFloat, (w & 15) * k4BitToFloat, (w >> 12) * k4BitToFloat);
        }
        case kTexFormatRGB24: return ColorRGBAf(pixel[0] / 255.0f, pixel[1] / 255.0f, pixel[2] / 255.0f, 1.0f);
        case kTexFormatBGR24: return ColorRGBAf(pixel[2] / 255.0f, pixel[1] / 255.0f, pixel[0] / 255.0f, 1.0f);
        case kTexFormatRGBA32: return ColorRGBAf(pixel[0] / 255.0f, pixel[1] / 255.0f, pixel[2] / 255.0f, pixel[3] / 255.0f);
        case kTexFormatARGB32: return ColorRGBAf(pixel[1] / 255.0f, pixel[2] / 255.0f, pixel[3] / 255.0f, pixel[0] / 255.0f);
        case kTexFormatBGRA32: return ColorRGBAf(pixel[2] / 255.0f, pixel[1] / 255.0f, pixel[0] / 255.0f, pixel[3] / 255.0f);
        case kTexFormatABGR32: return ColorRGBAf(pixel[3] / 255.0f, pixel[2] / 255.0f, pixel[1] / 255.0f, pixel[0] / 255.0f);
        case kTexFormatRGB565:
        {
            const uint16_t w = ReadWord16(pixel);
            return ColorRGBAf((w >> 11) * k5BitToFloat, ((w >> 5) & 63) * k6BitToFloat, (w & 31) * k5BitToFloat, 1.0f);
        }
        case kTexFormatRGBA4444:
        {
            const uint16_t w = ReadWord16(pixel);
            return ColorRGBAf((w >> 12) * k4BitToFloat, ((w >> 8) & 15) * k4BitToFloat, ((w >> 4) & 15) * k4BitToFloat, (w & 15) * k4BitToFloat);
        }
        case kTexFormatARGBFloat:
        case kTexFormatRHalf:
        case kTexFormatRGHalf:
        case kTexFormatRGBAHalf:
        case kTexFormatRFloat:
        case kTexFormatRGFloat:
        case kTexFormatRGBAFloat:
        case kTexFormatRGBFloat:
        case kTexFormatRGB9E5:
        {
            float c[4];
            ConvertRowToRGBAFloat(format, pixel, c, 1);
            return ColorRGBAf(c[0], c[1], c[2], c[3]);
        }
        case kTexFormatRG16: return ColorRGBAf(pixel[0] / 255.0f, pixel[1] / 255.0f, 1.0f, 1.0f);
        case kTexFormatR8: return ColorRGBAf(pixel[0] / 255.0f, 1.0f, 1.0f, 1.0f);
        case kTexFormatR16: return ColorRGBAf(ReadWord16(pixel) / 65535.0f, 1.0f, 1.0f, 1.0f);
        case kTexFormatARGB1555:
        {
            const uint16_t w = ReadWord16(pixel);
            // Alpha is a single bit, so it reads as fully opaque or fully transparent.
            return ColorRGBAf(((w >> 10) & 31) * k5BitToFloat, ((w >> 5) & 31) * k5BitToFloat, (w & 31) * k5BitToFloat, (w >> 15) != 0 ? 1.0f : 0.0f);
        }
        default:
            LogError(kUnsupportedReadFormat);
            return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

PackedColorRGBA UnpackPixelRGBA32(const uint8_t* pixel, TextureFormat format)
{
    return ReadPlain32(pixel, format);
}

ColorRGBAf GetImagePixelWrapped(const uint8_t* image, int32_t imageWidth, int32_t imageHeight, TextureFormat format,
    bool clampU, bool clampV, int32_t x, int32_t y)
{
    // Folding both coordinates first puts the pixel inside any image of positive size, so the
    // address needs no further bounds check.
    x = WrapCoordinate(x, imageWidth, clampU);
    y = WrapCoordinate(y, imageHeight, clampV);
    if (IsCompressedTextureFormat(format))
    {
        // GetImagePixels leaves its output alone on failure, so this starting value is what the
        // caller gets then.
        ColorRGBAf color(1.0f, 1.0f, 1.0f, 1.0f);
        GetImagePixels(image, imageWidth, imageHeight, format, x, y, 1, 1, &color);
        return color;
    }
    return UnpackPixelRGBAf(image + (int64_t(y) * imageWidth + x) * GetBytesPerPixel(format), format);
}

ColorRGBAf GetImagePixelBilinear(const uint8_t* image, int32_t imageWidth, int32_t imageHeight, TextureFormat format,
    bool clampU, bool clampV, float u, float v)
{
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    const PixelAccessClass accessClass = GetReadClass(format);
    // Refused before sampling, so that one message is logged rather than one for each of the four
    // samples. Unsupported formats pass on purpose-built terms: UnpackPixelRGBAf knows some that
    // the rectangle readers do not.
    if (accessClass == kAccessUndecodableBlocks || accessClass == kAccessWholeImageBlocks)
    {
        LogError(kUnsupportedReadFormat);
        return white;
    }
    // No half-pixel shift is applied: with a width of 4, u = 0.25 hits pixel 1 exactly and u =
    // 0.375 lies midway between pixels 1 and 2.
    const float x = float(imageWidth) * u;
    const float y = float(imageHeight) * v;
    // Rounding down, unlike a plain cast, also works left of the image: x = -0.25 gives pixel -1
    // with a fraction of 0.75.
    const float floorX = std::floor(x);
    const float floorY = std::floor(y);
    const int32_t ix = int32_t(floorX);
    const int32_t iy = int32_t(floorY);
    const float fx = x - floorX;
    const float fy = y - floorY;
    ColorRGBAf c[4] = {white, white, white, white};
    const bool inside = ix >= 0 && iy >= 0 && ix + 2 <= imageWidth && iy + 2 <= imageHeight;
    // One 2 x 2 request decodes the covering blocks once, where four single reads would decode a
    // block each time. At an edge the neighbours may wrap to the far side, so those samples are
    // read one by one.
    if (IsCompressedTextureFormat(format) && inside)
    {
        if (!GetImagePixels(image, imageWidth, imageHeight, format, ix, iy, 2, 2, c))
            return white;
    }
    else
    {
        // Bit 0 of i selects the column and bit 1 the row, which matches the row-by-row order of
        // the 2 x 2 read above. The blend below relies on that order.
        for (int32_t i = 0; i < 4; ++i)
            c[i] = GetImagePixelWrapped(image, imageWidth, imageHeight, format, clampU, clampV, ix + (i & 1), iy + (i >> 1));
    }
    // Blends along x in both rows, then between the rows. With fx = 0.5 and fy = 0 the result is
    // the mean of the upper two samples.
    const auto mix = [fx, fy](float c00, float c10, float c01, float c11) {
        return (c00 * (1.0f - fx) + c10 * fx) * (1.0f - fy) + (c01 * (1.0f - fx) + c11 * fx) * fy;
    };
    return ColorRGBAf(mix(c[0].r, c[1].r, c[2].r, c[3].r), mix(c[0].g, c[1].g, c[2].g, c[3].g), mix(c[0].b, c[1].b, c[2].b, c[3].b),
        mix(c[0].a, c[1].a, c[2].a, c[3].a));
}
