/*
 * Copies, converts, scales, clears and flips CPU images row by row. Each blit ends in BlitPixels:
 * the flipped entry point hands it a view with negative row bytes, and the offset ones hand it two
 * clipped views of equal size. BlitPixels picks CopyOrConvert when nothing has to be scaled,
 * otherwise ScaleInteger or ScaleFloat, which walk the source in 16.16 fixed-point steps and give
 * each row to a sampling kernel. Differing formats meet in RGBA float or ARGB32 rows. Working
 * memory belongs to a single blit, so nothing is carried over between calls.
 */
#include "Runtime/Graphics/Images/ImageBlitter.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Graphics/Images/BlitterKernels.h"
#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Graphics/Images/PixelFormatLayout.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
// A block from the global heap, freed when the blit ends.
class ScratchBuffer
{
public:
    // The block starts zeroed. A failed allocation leaves the pointer null, so callers test Get()
    // and return before they touch the destination.
    explicit ScratchBuffer(size_t bytes) : m_Data(static_cast<uint8_t*>(AllocateWithLabel(bytes, 16, kMemNewDelete, kAllocateOptionNone, __FILE__, __LINE__)))
    {
        if (m_Data != nullptr)
            memset(m_Data, 0, bytes);
    }
    ~ScratchBuffer() { FreeWithLabel(m_Data, kMemNewDelete); }
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;

    uint8_t* Get() const { return m_Data; }

private:
    uint8_t* m_Data;
};

bool IsEmpty(const ImageReference& image)
{
    return image.GetWidth() <= 0 || image.GetHeight() <= 0 || image.GetImageData() == nullptr;
}

// A view of the same pixels read bottom-up.
ImageReference FlippedView(const ImageReference& image)
{
    // With 3 rows of 16 bytes the new view starts at byte 32 and its rows lie at 32, 16 and 0. The
    // height must be at least 1. No pixel moves, and a bottom-up view turns top-down again.
    return ImageReference(image.GetWidth(), image.GetHeight(), -image.GetRowBytes(), image.GetFormat(), image.GetRowPtr(image.GetHeight() - 1));
}

void LogRemappingError(TextureFormat source, TextureFormat destination)
{
    LogFormatted(kLogModeError, 0, __LINE__, "Remapping between formats %d -> %d is not supported", source, destination);
}

// Converts one row of `count` pixels through the hubs; `scratch` holds count + 1 RGBA float pixels
// followed by count ARGB32 pixels (20 bytes a pixel).
void ConvertRow(TextureFormat sourceFormat, const uint8_t* source, TextureFormat destinationFormat, uint8_t* destination, int32_t count, uint8_t* scratch)
{
    const bool sourceFloat = IsFloatFamilyFormat(sourceFormat);
    const bool destinationFloat = IsFloatFamilyFormat(destinationFormat);
    if (sourceFloat && destinationFloat)
    {
        float* rgba = reinterpret_cast<float*>(scratch);
        ConvertRowToRGBAFloat(sourceFormat, source, rgba, count);
        ConvertRowFromRGBAFloat(destinationFormat, rgba, destination, count);
    }
    else if (sourceFloat)
    {
        float* rgba = reinterpret_cast<float*>(scratch);
        ConvertRowToRGBAFloat(sourceFormat, source, rgba, count);
        // The ARGB32 row is written over the start of the float row it is made from.
        ConvertRGBAFloatRowToARGB32(rgba, scratch, count);
        ConvertRowFromARGB32(destinationFormat, scratch, destination, count);
    }
    else if (destinationFloat)
    {
        float* rgba = reinterpret_cast<float*>(scratch);
        // Both rows are in use at once here, so ARGB32 starts behind count + 1 float pixels. For
        // count 4 that is byte 80, and its 16 bytes end at 96, inside the (count + 1) * 20 = 100
        // bytes callers reserve.
        uint8_t* argb = scratch + size_t(count + 1) * 16;
        ConvertRowToARGB32(sourceFormat, source, argb, count);
        ConvertARGB32RowToRGBAFloat(argb, rgba, count);
        ConvertRowFromRGBAFloat(destinationFormat, rgba, destination, count);
    }
    else
    {
        // Integer formats meet in ARGB32, so a channel keeps at most 8 bits of precision on this
        // route.
        ConvertRowToARGB32(sourceFormat, source, scratch, count);
        ConvertRowFromARGB32(destinationFormat, scratch, destination, count);
    }
}

// Same-size copy or conversion of the overlapping top-left rectangle.
void CopyOrConvert(const ImageReference& source, const ImageReference& destination)
{
    // The sizes may differ when the mode asks for no scaling; the rest of a larger destination
    // then keeps its pixels.
    const int32_t width = std::min(source.GetWidth(), destination.GetWidth());
    const int32_t height = std::min(source.GetHeight(), destination.GetHeight());
    const TextureFormat sourceFormat = source.GetFormat();
    const TextureFormat destinationFormat = destination.GetFormat();
    // Equal formats are copied as bytes and need no known channels. Row padding is left alone, and
    // memmove allows the two rows to overlap.
    if (sourceFormat == destinationFormat)
    {
        const size_t rowBytes = size_t(width) * GetBytesPerPixel(sourceFormat);
        for (int32_t y = 0; y < height; ++y)
            memmove(destination.GetRowPtr(y), source.GetRowPtr(y), rowBytes);
        return;
    }
    if (!HasBlitterChannels(sourceFormat) || !HasBlitterChannels(destinationFormat))
    {
        LogRemappingError(sourceFormat, destinationFormat);
        return;
    }
    // RGBA floats plus the ARGB32 row of the integer-to-float route, one spare pixel each.
    ScratchBuffer scratch(size_t(width + 1) * 20);
    if (scratch.Get() == nullptr)
        return;
    for (int32_t y = 0; y < height; ++y)
        ConvertRow(sourceFormat, source.GetRowPtr(y), destinationFormat, destination.GetRowPtr(y), width, scratch.Get());
}

// First sample position and distance between samples along one axis, in 16.16 fixed point: the
// high half is the source index, the low half the fraction towards the next pixel.
struct Stepping
{
    uint32_t start;
    uint32_t step;
};

// Both sizes must lie between 1 and 32767, so that the products fit 32 bits and no division is by
// zero. IsEmpty and ScalingSizesFit see to that in BlitPixels.
Stepping ComputeStepping(int32_t sourceSize, int32_t destinationSize, bool bilinear)
{
    const uint32_t source = uint32_t(sourceSize);
    const uint32_t destination = uint32_t(destinationSize);
    if (!bilinear)
    {
        // Point sampling takes the source pixel under the centre of the destination pixel: 4 to 2
        // gives step 2.0 and start 1.0, which picks pixels 1 and 3.
        const uint32_t step = (source * 65536u) / destination;
        return {step / 2, step};
    }
    if (destination < source)
    {
        // Shrinking lines up pixel centres. Half a pixel (32768) comes off because bilinear
        // position 0 means the centre of pixel 0: 4 to 2 gives positions 0.5 and 2.5, an even mix
        // of pixels 0 and 1, then of 2 and 3. The step is at least 1.0, so the start cannot drop
        // below zero.
        const uint32_t step = (source * 65536u) / destination;
        return {step / 2 - 32768u, step};
    }
    // Otherwise the end pixels of both sizes are lined up: 2 to 4 gives step 21845 and positions
    // 0, 21845, 43690 and 65535. Rounding down keeps the last position from passing the last
    // source pixel. A destination of 1 means a source of 1 here, and the step becomes 0.
    const uint32_t divisor = destination > 1 ? destination - 1 : 1;
    return {0, (source * 65536u - 65536u) / divisor};
}

// A source row converted to the working format, kept while later destination rows need it.
struct ConvertedRow
{
    uint8_t* pixels;
    // The source row now held in `pixels`, or -1 before the first conversion, which matches no
    // real row.
    int32_t sourceRow;
};

// Scales between integer formats in working format `working`, converting source rows into it
// and its rows out to the destination as needed.
void ScaleInteger(const ImageReference& source, const ImageReference& destination, bool bilinear, TextureFormat working)
{
    const TextureFormat sourceFormat = source.GetFormat();
    const TextureFormat destinationFormat = destination.GetFormat();
    // Only a side that really converts needs known channels; an image already in the working
    // format is sampled as it is.
    if ((working != sourceFormat && !HasBlitterChannels(sourceFormat)) || (working != destinationFormat && !HasBlitterChannels(destinationFormat)))
    {
        LogRemappingError(sourceFormat, destinationFormat);
        return;
    }
    const int32_t sourceWidth = source.GetWidth();
    const int32_t destinationWidth = destination.GetWidth();
    const bool convertSource = working != sourceFormat;
    const bool convertDestination = working != destinationFormat;
    const int32_t workingPixel = GetBytesPerPixel(working);
    // Long enough for whichever side converts, plus a spare pixel. The block holds two cached
    // source rows, one output row and the scratch for ConvertRow, in that order.
    const int32_t rowPixels = std::max(convertSource ? sourceWidth : 0, convertDestination ? destinationWidth : 0) + 1;
    const size_t rowBytes = size_t(rowPixels) * workingPixel;
    const size_t conversionBytes = size_t(std::max(sourceWidth, destinationWidth) + 1) * 20;
    ScratchBuffer buffers(rowBytes * 3 + conversionBytes);
    if (buffers.Get() == nullptr)
        return;
    ConvertedRow upperRow = {buffers.Get(), -1};
    ConvertedRow lowerRow = {buffers.Get() + rowBytes, -1};
    uint8_t* destinationRow = buffers.Get() + rowBytes * 2;
    uint8_t* conversion = buffers.Get() + rowBytes * 3;

    const Stepping xStepping = ComputeStepping(sourceWidth, destinationWidth, bilinear);
    const Stepping yStepping = ComputeStepping(source.GetHeight(), destination.GetHeight(), bilinear);
    uint32_t y = yStepping.start;
    for (int32_t row = 0; row < destination.GetHeight(); ++row, y += yStepping.step)
    {
        const int32_t upper = int32_t(y >> 16);
        // On the last source row both samples come from that row, so nothing below the image is
        // read.
        const int32_t lower = std::min(upper + 1, source.GetHeight() - 1);
        BlitRowJob job = {};
        if (convertSource)
        {
            // Going from rows 3 and 4 to rows 4 and 5, the swap keeps the converted row 4 and only
            // row 5 is converted. When enlarging, several destination rows can reuse both.
            if (lowerRow.sourceRow == upper)
                std::swap(upperRow, lowerRow);
            if (upperRow.sourceRow != upper)
            {
                ConvertRow(sourceFormat, source.GetRowPtr(upper), working, upperRow.pixels, sourceWidth, conversion);
                upperRow.sourceRow = upper;
            }
            if (bilinear && lowerRow.sourceRow != lower)
            {
                ConvertRow(sourceFormat, source.GetRowPtr(lower), working, lowerRow.pixels, sourceWidth, conversion);
                lowerRow.sourceRow = lower;
            }
            job.source = upperRow.pixels;
            job.secondSource = bilinear ? lowerRow.pixels : upperRow.pixels;
        }
        else
        {
            job.source = source.GetRowPtr(upper);
            job.secondSource = source.GetRowPtr(lower);
        }
        job.destination = convertDestination ? destinationRow : destination.GetRowPtr(row);
        job.destinationPixelSize = uint8_t(workingPixel);
        job.sourcePixelSize = uint8_t(workingPixel);
        job.count = uint64_t(destinationWidth);
        job.xStart = xStepping.start;
        job.xStep = xStepping.step;
        // The share of the lower row, 0 to 65535: position 2.5 blends rows 2 and 3 with weight
        // 32768.
        job.yWeight = y & 0xffffu;
        if (bilinear)
            BilinearSampleIntegerRow(working, job);
        else
            PointSampleRow(job);
        if (convertDestination)
            ConvertRow(working, destinationRow, destinationFormat, destination.GetRowPtr(row), destinationWidth, conversion);
    }
}

// Bilinear scaling between two images of one float-family format, through RGBAFloat rows.
void ScaleFloat(const ImageReference& source, const ImageReference& destination)
{
    // One format decodes the source and encodes the destination, so both views must share it.
    // BlitPixels goes through a temporary image when only one side is float.
    const TextureFormat format = source.GetFormat();
    const int32_t sourceWidth = source.GetWidth();
    const int32_t destinationWidth = destination.GetWidth();
    const size_t sourceRowBytes = size_t(sourceWidth + 1) * 16;
    const size_t destinationRowBytes = size_t(destinationWidth + 1) * 16;
    ScratchBuffer buffers(sourceRowBytes * 2 + destinationRowBytes);
    if (buffers.Get() == nullptr)
        return;
    float* upperRow = reinterpret_cast<float*>(buffers.Get());
    float* lowerRow = reinterpret_cast<float*>(buffers.Get() + sourceRowBytes);
    float* destinationRow = reinterpret_cast<float*>(buffers.Get() + sourceRowBytes * 2);

    const Stepping xStepping = ComputeStepping(sourceWidth, destinationWidth, true);
    const Stepping yStepping = ComputeStepping(source.GetHeight(), destination.GetHeight(), true);
    uint32_t y = yStepping.start;
    for (int32_t row = 0; row < destination.GetHeight(); ++row, y += yStepping.step)
    {
        const int32_t upper = int32_t(y >> 16);
        const int32_t lower = std::min(upper + 1, source.GetHeight() - 1);
        ConvertRowToRGBAFloat(format, source.GetRowPtr(upper), upperRow, sourceWidth);
        ConvertRowToRGBAFloat(format, source.GetRowPtr(lower), lowerRow, sourceWidth);
        BlitRowJob job = {};
        job.destination = reinterpret_cast<uint8_t*>(destinationRow);
        job.source = reinterpret_cast<const uint8_t*>(upperRow);
        job.secondSource = reinterpret_cast<const uint8_t*>(lowerRow);
        job.destinationPixelSize = 16;
        job.sourcePixelSize = 16;
        job.count = uint64_t(destinationWidth);
        job.xStart = xStepping.start;
        job.xStep = xStepping.step;
        // The same fraction as in ScaleInteger, but as a float below 1: 32768 becomes 0.5.
        job.yWeightFloat = float(y & 0xffffu) / 65536.0f;
        BilinearSampleFloatRow(job);
        ConvertRowFromRGBAFloat(format, destinationRow, destination.GetRowPtr(row), destinationWidth);
    }
}

// Scaling positions are 16.16 fixed point in 32-bit integers: larger sizes would wrap and sample
// outside the source, so they are refused.
bool ScalingSizesFit(const ImageReference& source, const ImageReference& destination)
{
    // The largest accepted size, 32767, times 65536 stays below 2^31.
    const int32_t kLimit = 32768;
    if (source.GetWidth() < kLimit && source.GetHeight() < kLimit && destination.GetWidth() < kLimit && destination.GetHeight() < kLimit)
        return true;
    LogFormatted(kLogModeError, 0, __LINE__, "Scaling images of %d x %d to %d x %d is not supported: sizes must stay below 32768",
        source.GetWidth(), source.GetHeight(), destination.GetWidth(), destination.GetHeight());
    return false;
}

}

void BlitPixels(const ImageReference& source, const ImageReference& destination, int32_t mode)
{
    if (IsEmpty(source) || IsEmpty(destination))
        return;
    const bool sizesDiffer = source.GetWidth() != destination.GetWidth() || source.GetHeight() != destination.GetHeight();
    // Other modes do not scale even when the sizes differ, and equal sizes make any mode a plain
    // copy or conversion.
    const bool scaling = sizesDiffer && (mode == 1 || mode == 2);
    const TextureFormat sourceFormat = source.GetFormat();
    const TextureFormat destinationFormat = destination.GetFormat();
    if (!scaling)
    {
        CopyOrConvert(source, destination);
        return;
    }
    if (!ScalingSizesFit(source, destination))
        return;
    const bool sourceFloat = IsFloatFamilyFormat(sourceFormat);
    const bool destinationFloat = IsFloatFamilyFormat(destinationFormat);
    if (sourceFloat && destinationFloat)
    {
        if (sourceFormat != destinationFormat)
        {
            LogFormatted(kLogModeError, 0, __LINE__, "Bilinear floating-point blitter is not supported for different pixel formats");
            return;
        }
        // ScaleFloat takes no mode, so float formats are filtered bilinearly in mode 1 as well.
        ScaleFloat(source, destination);
        return;
    }
    if (sourceFloat)
    {
        // Scales in float first, so precision is reduced only once, in the final conversion.
        Image scaled(destination.GetWidth(), destination.GetHeight(), sourceFormat);
        ScaleFloat(source, scaled);
        CopyOrConvert(scaled, destination);
        return;
    }
    if (destinationFloat)
    {
        // Here the conversion comes first, so that the blending is done in float.
        Image converted(source.GetWidth(), source.GetHeight(), destinationFormat);
        CopyOrConvert(source, converted);
        ScaleFloat(converted, destination);
        return;
    }

    const bool bilinear = mode == 2;
    TextureFormat working = kTexFormatNone;
    // Chooses the format in which samples are taken. Point sampling converts on the narrower side:
    // from 100 to 50 pixels wide it samples in the source format and then converts 50 pixels a
    // row.
    if (sourceFormat == destinationFormat)
        working = sourceFormat;
    else if (!bilinear)
        working = destination.GetWidth() < source.GetWidth() ? sourceFormat : destinationFormat;
    else
    {
        // The earlier entry wins when both formats are listed, whichever side it belongs to. If
        // neither is listed, `working` stays kTexFormatNone.
        static const TextureFormat kBilinearPreference[] = {5, 1000, 14, 4, 3, 8, 7, 2, 13, 1, 62};
        for (TextureFormat candidate : kBilinearPreference)
            if (candidate == sourceFormat || candidate == destinationFormat)
            {
                working = candidate;
                break;
            }
    }
    // Point sampling moves whole pixels, so the size alone decides; bilinear sampling needs a
    // kernel for the format itself. Without one, the samples are taken in ARGB32.
    const int32_t workingPixel = GetBytesPerPixel(working);
    const bool hasKernel = bilinear ? HasIntegerBilinearKernel(working) : (workingPixel >= 1 && workingPixel <= 4);
    if (!hasKernel)
        working = kTexFormatARGB32;
    ScaleInteger(source, destination, bilinear, working);
}

void BlitPixelsFlipped(const ImageReference& source, const ImageReference& destination, int32_t mode)
{
    if (IsEmpty(source) || IsEmpty(destination))
        return;
    BlitPixels(FlippedView(source), destination, mode);
}

namespace
{
void BlitAtOffset(const ImageReference& source, const ImageReference& destination, int32_t x, int32_t y, bool flipped)
{
    if (IsEmpty(source) || IsEmpty(destination))
        return;
    // Finds the destination area the source covers. With x = -3, a source 10 wide and a
    // destination 5 wide, left is 0, the right edge is min(5, 7) = 5 and the width 5; sourcePart
    // then starts at source column left - x = 3. A source wholly outside gives a zero width or
    // height.
    const int32_t left = std::max(0, x);
    const int32_t top = std::max(0, y);
    // 64-bit edges, so offsets near the integer limits clip instead of wrapping.
    const int32_t width = int32_t(std::max<int64_t>(0, std::min<int64_t>(destination.GetWidth(), int64_t(x) + source.GetWidth()) - left));
    const int32_t height = int32_t(std::max<int64_t>(0, std::min<int64_t>(destination.GetHeight(), int64_t(y) + source.GetHeight()) - top));
    if (width == 0 || height == 0)
        return;
    // The flip comes before the cut, so `top - y` counts rows of the flipped picture and clipping
    // at the top drops the last stored rows.
    const ImageReference sourceView = flipped ? FlippedView(source) : source;
    const int32_t sourcePixel = GetBytesPerPixel(source.GetFormat());
    const int32_t destinationPixel = GetBytesPerPixel(destination.GetFormat());
    const ImageReference destinationPart(width, height, destination.GetRowBytes(), destination.GetFormat(),
        destination.GetRowPtr(top) + int64_t(left) * destinationPixel);
    const ImageReference sourcePart(width, height, sourceView.GetRowBytes(), source.GetFormat(),
        sourceView.GetRowPtr(top - y) + int64_t(left - x) * sourcePixel);
    BlitPixels(sourcePart, destinationPart, 0);
}
}

void BlitPixelsAtOffset(const ImageReference& source, const ImageReference& destination, int32_t x, int32_t y)
{
    BlitAtOffset(source, destination, x, y, false);
}

void BlitPixelsAtOffsetFlipped(const ImageReference& source, const ImageReference& destination, int32_t x, int32_t y)
{
    BlitAtOffset(source, destination, x, y, true);
}

void ClearPixels(const ImageReference& image, const uint8_t color[4], uint32_t channelMask)
{
    if (IsEmpty(image))
        return;
    if (IsFloatFamilyFormat(image.GetFormat()))
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Clearing float images not supported in player");
        return;
    }
    const PixelFormatLayout& layout = GetPixelFormatLayout(image.GetFormat());
    // Each 8-bit channel moves so that its top bit lands on the top bit of the channel's mask.
    const auto place = [](uint8_t value, const PixelFormatChannel& channel) -> uint32_t {
        if (channel.mask == 0)
            return 0;
        // For a 5-bit channel at shift 11 this is 8: 0xff moves to 0xff00 and the mask leaves
        // 0xf800. At shift 0 it is -3, and the value moves right instead. Bits that do not fit are
        // dropped without rounding.
        const int32_t topBit = int32_t(channel.shift + channel.bits) - 8;
        const uint32_t moved = topBit >= 0 ? uint32_t(value) << topBit : uint32_t(value) >> -topBit;
        return moved & channel.mask;
    };
    const uint32_t fill = place(color[3], layout.alpha) | place(color[0], layout.red) | place(color[1], layout.green) | place(color[2], layout.blue);
    uint32_t writeMask = 0;
    if ((channelMask & 1) != 0)
        writeMask |= layout.red.mask | layout.green.mask | layout.blue.mask;
    if ((channelMask & 2) != 0)
        writeMask |= layout.alpha.mask;
    // Nothing is selected, for instance when only alpha is asked for and the format has none.
    if (writeMask == 0)
        return;
    const uint32_t pixelBytes = layout.bytesPerPixel;
    for (int32_t y = 0; y < image.GetHeight(); ++y)
    {
        uint8_t* pixel = image.GetRowPtr(y);
        for (int32_t x = 0; x < image.GetWidth(); ++x, pixel += pixelBytes)
        {
            // Bits outside writeMask must survive, hence the read before the write. memcpy copes
            // with 3-byte and unaligned pixels; a pixel may not be larger than the 4 bytes of
            // `word`.
            uint32_t word = 0;
            memcpy(&word, pixel, pixelBytes);
            word = (fill & writeMask) | (word & ~writeMask);
            memcpy(pixel, &word, pixelBytes);
        }
    }
}

void FlipPixelRowsY(const ImageReference& image)
{
    if (image.GetWidth() <= 0 || image.GetHeight() < 2 || image.GetImageData() == nullptr)
        return;
    const size_t rowBytes = size_t(image.GetWidth()) * GetBytesPerPixel(image.GetFormat());
    uint8_t swapBuffer[256];
    // The rows close in on the middle, and the middle row of an odd height stays where it is.
    for (int32_t upper = 0, lower = image.GetHeight() - 1; upper < lower; ++upper, --lower)
    {
        uint8_t* a = image.GetRowPtr(upper);
        uint8_t* b = image.GetRowPtr(lower);
        // Swapping in pieces lets a fixed buffer serve any width: a 600-byte row goes as 256, 256
        // and 88 bytes.
        for (size_t done = 0; done < rowBytes; done += sizeof(swapBuffer))
        {
            const size_t part = std::min(sizeof(swapBuffer), rowBytes - done);
            memcpy(swapBuffer, a + done, part);
            memcpy(a + done, b + done, part);
            memcpy(b + done, swapBuffer, part);
        }
    }
}
