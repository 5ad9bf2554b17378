/*
 * Converts and resamples single rows of pixels for the image blitter. Integer formats are unpacked
 * into 8-bit ARGB with the masks and shifts of their PixelFormatLayout, float formats into four
 * floats per pixel, and two further functions carry a row from one intermediate form to the other.
 * Scaling walks a 16.16 source position along the row and either copies the pixel it hits or
 * blends it with its right neighbour and the row below. Nothing is kept between calls and no sizes
 * are checked: the caller supplies rows long enough for the count, plus one readable pixel where
 * blending needs it.
 */
#include "Runtime/Graphics/Images/BlitterKernels.h"

#include <cstring>

#include "Runtime/Graphics/Images/PixelFormatLayout.h"
#include "Runtime/Graphics/Images/SharedExponentColor.h"
#include "Runtime/Math/Half.h"

namespace
{
// 1 / 255 as a float; 255 times this value rounds to exactly 1.0f, so full intensity survives the
// trip to float.
const float kByteToFloat = 0.003921569f;

uint32_t ReadPixelWord(const uint8_t* pixel, uint32_t bytes)
{
    // Starting from zero keeps the upper bits clear for pixels of 1 to 3 bytes. Larger pixels
    // deliver just their first four bytes. memcpy avoids any demand on alignment.
    uint32_t word = 0;
    memcpy(&word, pixel, bytes > 4 ? 4 : bytes);
    return word;
}

void WritePixelWord(uint8_t* pixel, uint32_t word, uint32_t bytes)
{
    // Copies no more than the pixel's own bytes, so writing a 3-byte pixel leaves the first byte
    // of the next one alone.
    memcpy(pixel, &word, bytes > 4 ? 4 : bytes);
}

// Widens an n-bit channel to 8 bits by repeating its bit pattern from the top.
uint8_t WidenTo8(uint32_t value, uint32_t bits)
{
    // Wide channels keep their top 8 bits: 0xabcd in 16 bits becomes 0xab.
    if (bits >= 8)
        return uint8_t(value >> (bits - 8));
    uint32_t result = 0;
    // Each pass lays another copy of the value below the last and cuts off what no longer fits.
    // For 16 in 5 bits: 16 << 3 = 128, then 16 >> 2 = 4, together 132. A 1-bit value of 1 fills
    // all eight bits and gives 255. With zero bits the loop would not end, so callers must sort
    // out absent channels first.
    for (int32_t filled = 8; filled > 0; filled -= int32_t(bits))
        result |= filled >= int32_t(bits) ? value << (filled - int32_t(bits)) : value >> (int32_t(bits) - filled);
    return uint8_t(result);
}

uint8_t ReadChannel(uint32_t word, const PixelFormatChannel& channel, uint8_t missing)
{
    if (channel.mask == 0)
        return missing;
    return WidenTo8((word & channel.mask) >> channel.shift, channel.bits);
}

uint32_t PackChannel(uint8_t value, const PixelFormatChannel& channel)
{
    if (channel.mask == 0)
        return 0;
    // Drops the low bits without rounding: 200 in 5 bits is 200 >> 3 = 25. This expects channels
    // of at most 8 bits, since the shift is by 8 minus the width.
    return (uint32_t(value) >> (8 - channel.bits) << channel.shift) & channel.mask;
}

uint8_t QuantiseToByte(float value)
{
    // Written as a negated comparison so that NaN also ends up as 0 and doesn't reach the cast to
    // an integer.
    if (!(value > 0.0f))
        return 0;
    if (value > 1.0f)
        return 255;
    // Adding 0.5 before truncation rounds to nearest: 0.5 gives 128, and 1.0 gives 255.5, which
    // truncates to 255.
    return uint8_t(value * 255.0f + 0.5f);
}

float ReadFloatComponent(const uint8_t* pixel, const PixelFormatLayout& layout, const PixelFormatChannel& channel)
{
    // Any channel the format lacks reads as 1.0, colour included, so a red-only pixel becomes (r,
    // 1, 1, 1).
    if (channel.mask == 0)
        return 1.0f;
    if (layout.halfChannels)
    {
        uint16_t half;
        // For float formats shift is used as the component's index in the pixel, not as a bit
        // count, so it is scaled by the component size to get a byte offset.
        memcpy(&half, pixel + channel.shift * 2, sizeof(half));
        return HalfToFloat(half);
    }
    float value;
    memcpy(&value, pixel + channel.shift * 4, sizeof(value));
    return value;
}

void WriteFloatComponent(uint8_t* pixel, const PixelFormatLayout& layout, const PixelFormatChannel& channel, float value)
{
    // Components the format has no place for are dropped, the counterpart of the 1.0 filled in on
    // reading.
    if (channel.mask == 0)
        return;
    if (layout.halfChannels)
    {
        const uint16_t half = FloatToHalf(value);
        memcpy(pixel + channel.shift * 2, &half, sizeof(half));
        return;
    }
    memcpy(pixel + channel.shift * 4, &value, sizeof(value));
}

// Position and width of one channel inside the pixel word, which is all that blending needs to
// know about it.
struct BilinearField
{
    uint8_t shift;
    uint8_t bits;
};

// Describes how to blend one format: weightBits sets how finely the position between two pixels is
// resolved, and fieldCount tells how many entries of fields are in use.
struct BilinearKernel
{
    TextureFormat format;
    uint8_t pixelBytes;
    uint8_t weightBits;
    uint8_t fieldCount;
    BilinearField fields[4];
};

// For the 4-byte formats just the format and the pixel size take effect, because
// BilinearSampleIntegerRow hands them to the packed-byte routine before it looks at weights or
// fields.
const BilinearKernel kBilinearKernels[] = {
    {5, 4, 8, 4, {{0, 8}, {8, 8}, {16, 8}, {24, 8}}},
    {1000, 4, 8, 4, {{0, 8}, {8, 8}, {16, 8}, {24, 8}}},
    {14, 4, 8, 4, {{0, 8}, {8, 8}, {16, 8}, {24, 8}}},
    {4, 4, 8, 4, {{0, 8}, {8, 8}, {16, 8}, {24, 8}}},
    {3, 3, 8, 3, {{0, 8}, {8, 8}, {16, 8}}},
    {8, 3, 8, 3, {{0, 8}, {8, 8}, {16, 8}}},
    {1, 1, 8, 1, {{0, 8}}},
    {63, 1, 8, 1, {{0, 8}}},
    {7, 2, 5, 3, {{0, 5}, {5, 6}, {11, 5}}},
    {2, 2, 4, 4, {{0, 4}, {4, 4}, {8, 4}, {12, 4}}},
    {13, 2, 4, 4, {{0, 4}, {4, 4}, {8, 4}, {12, 4}}},
    {62, 2, 16, 2, {{0, 8}, {8, 8}}},
};

// Searches the table in order and returns a pointer into it, or nullptr for an unlisted format.
// The support query and the sampler both come through here, so adding a table row serves both.
const BilinearKernel* FindBilinearKernel(TextureFormat format)
{
    for (const BilinearKernel& kernel : kBilinearKernels)
        if (kernel.format == format)
            return &kernel;
    return nullptr;
}
}

bool IsFloatFamilyFormat(TextureFormat format)
{
    return (format >= 15 && format <= 20) || format == 6 || format == 22 || format == 23;
}

bool HasBlitterChannels(TextureFormat format)
{
    const PixelFormatLayout& layout = GetPixelFormatLayout(format);
    // A layout whose masks are all zero gives the converters nothing to extract or pack.
    return (layout.alpha.mask | layout.red.mask | layout.green.mask | layout.blue.mask) != 0;
}

void ConvertRowToARGB32(TextureFormat format, const uint8_t* source, uint8_t* argb, int32_t count)
{
    // The hub format itself needs no unpacking, so the row is copied as it is.
    if (format == kTexFormatARGB32)
    {
        memcpy(argb, source, size_t(count) * 4);
        return;
    }
    const PixelFormatLayout& layout = GetPixelFormatLayout(format);
    const uint8_t missingColor = format == kTexFormatAlpha8 ? 0 : 255;
    // Source and result advance by different strides, so the two rows must not overlap.
    for (int32_t i = 0; i < count; ++i, source += layout.bytesPerPixel, argb += 4)
    {
        const uint32_t word = ReadPixelWord(source, layout.bytesPerPixel);
        argb[0] = ReadChannel(word, layout.alpha, 255);
        argb[1] = ReadChannel(word, layout.red, missingColor);
        argb[2] = ReadChannel(word, layout.green, missingColor);
        argb[3] = ReadChannel(word, layout.blue, missingColor);
    }
}

void ConvertRowFromARGB32(TextureFormat format, const uint8_t* argb, uint8_t* destination, int32_t count)
{
    if (format == kTexFormatARGB32)
    {
        memcpy(destination, argb, size_t(count) * 4);
        return;
    }
    const PixelFormatLayout& layout = GetPixelFormatLayout(format);
    for (int32_t i = 0; i < count; ++i, destination += layout.bytesPerPixel, argb += 4)
    {
        // The masks put each channel in its own bits, so OR can join them. The bytes 255, 132,
        // 130, 132 written as 5-6-5 give 16 << 11, 32 << 5 and 16, which is 0x8410; widening that
        // value again yields the same bytes.
        const uint32_t word = PackChannel(argb[0], layout.alpha) | PackChannel(argb[1], layout.red) | PackChannel(argb[2], layout.green) | PackChannel(argb[3], layout.blue);
        WritePixelWord(destination, word, layout.bytesPerPixel);
    }
}

void ConvertRowToRGBAFloat(TextureFormat format, const uint8_t* source, float* rgba, int32_t count)
{
    if (format == kTexFormatRGBAFloat)
    {
        memcpy(rgba, source, size_t(count) * 16);
        return;
    }
    // The three colours share an exponent here, so they can't be read one by one through the
    // layout and are unpacked together. Alpha is set to 1.
    if (format == kTexFormatRGB9E5)
    {
        for (int32_t i = 0; i < count; ++i, source += 4, rgba += 4)
        {
            uint32_t packed;
            memcpy(&packed, source, sizeof(packed));
            const ColorRGBAf color = UnpackRGB9E5(packed);
            rgba[0] = color.r;
            rgba[1] = color.g;
            rgba[2] = color.b;
            rgba[3] = 1.0f;
        }
        return;
    }
    const PixelFormatLayout& layout = GetPixelFormatLayout(format);
    for (int32_t i = 0; i < count; ++i, source += layout.bytesPerPixel, rgba += 4)
    {
        rgba[0] = ReadFloatComponent(source, layout, layout.red);
        rgba[1] = ReadFloatComponent(source, layout, layout.green);
        rgba[2] = ReadFloatComponent(source, layout, layout.blue);
        rgba[3] = ReadFloatComponent(source, layout, layout.alpha);
    }
}

void ConvertRowFromRGBAFloat(TextureFormat format, const float* rgba, uint8_t* destination, int32_t count)
{
    if (format == kTexFormatRGBAFloat)
    {
        memcpy(destination, rgba, size_t(count) * 16);
        return;
    }
    if (format == kTexFormatRGB9E5)
    {
        for (int32_t i = 0; i < count; ++i, destination += 4, rgba += 4)
        {
            // The fourth float is not passed on, as the packed word holds no alpha.
            const uint32_t packed = PackRGB9E5(rgba[0], rgba[1], rgba[2]);
            memcpy(destination, &packed, sizeof(packed));
        }
        return;
    }
    const PixelFormatLayout& layout = GetPixelFormatLayout(format);
    for (int32_t i = 0; i < count; ++i, destination += layout.bytesPerPixel, rgba += 4)
    {
        WriteFloatComponent(destination, layout, layout.red, rgba[0]);
        WriteFloatComponent(destination, layout, layout.green, rgba[1]);
        WriteFloatComponent(destination, layout, layout.blue, rgba[2]);
        WriteFloatComponent(destination, layout, layout.alpha, rgba[3]);
    }
}

void ConvertARGB32RowToRGBAFloat(const uint8_t* argb, float* rgba, int32_t count)
{
    for (int32_t i = 0; i < count; ++i, argb += 4, rgba += 4)
    {
        // The byte row starts with alpha and the float row ends with it, so the indices are
        // rotated by one place here and back again in ConvertRGBAFloatRowToARGB32.
        rgba[0] = float(argb[1]) * kByteToFloat;
        rgba[1] = float(argb[2]) * kByteToFloat;
        rgba[2] = float(argb[3]) * kByteToFloat;
        rgba[3] = float(argb[0]) * kByteToFloat;
    }
}

void ConvertRGBAFloatRowToARGB32(const float* rgba, uint8_t* argb, int32_t count)
{
    for (int32_t i = 0; i < count; ++i, argb += 4, rgba += 4)
    {
        argb[0] = QuantiseToByte(rgba[3]);
        argb[1] = QuantiseToByte(rgba[0]);
        argb[2] = QuantiseToByte(rgba[1]);
        argb[3] = QuantiseToByte(rgba[2]);
    }
}

void PointSampleRow(const BlitRowJob& job)
{
    uint32_t x = job.xStart;
    uint8_t* destination = job.destination;
    // The upper 16 bits of x are the pixel index. Halving 8 pixels to 4 with a start of 0x10000
    // and a step of 0x20000 copies pixels 1, 3, 5 and 7. The copy is of source size, so both sizes
    // have to agree for the pixels to sit next to each other.
    for (uint64_t i = 0; i < job.count; ++i, x += job.xStep, destination += job.destinationPixelSize)
        memcpy(destination, job.source + size_t(x >> 16) * job.sourcePixelSize, job.sourcePixelSize);
}

bool HasIntegerBilinearKernel(TextureFormat format)
{
    return FindBilinearKernel(format) != nullptr;
}

namespace
{
// Interpolates the four bytes of two pixels at once, two bytes per multiply: each byte lane of
// (a x (256 - w) + b x w) stays below 65536, so alternate bytes never carry into each other.
inline uint32_t LerpBytes4(uint32_t a, uint32_t b, uint32_t weight)
{
    // The weight runs from 0 to 255, so a weight of 0 gives 256 x a >> 8 and returns a unchanged,
    // while b is never reached in full.
    const uint32_t inverse = 256u - weight;
    const uint32_t evenBytes = (((a & 0x00ff00ffu) * inverse + (b & 0x00ff00ffu) * weight) >> 8) & 0x00ff00ffu;
    // The odd bytes were shifted down before the multiply, so each product already has its result
    // in the right byte. The mask alone finishes the job, where the even bytes also need the shift
    // by 8.
    const uint32_t oddBytes = (((a >> 8) & 0x00ff00ffu) * inverse + ((b >> 8) & 0x00ff00ffu) * weight) & 0xff00ff00u;
    return evenBytes | oddBytes;
}

// The four 8-bit channel kernel (formats 5, 1000, 14, 4), whichever channel each byte holds.
void BilinearSampleBytes4Row(const BlitRowJob& job)
{
    // Keeps the top 8 of the 16 fraction bits, the range LerpBytes4 works with.
    const uint32_t wy = (job.yWeight & 0xffffu) >> 8;
    const uint8_t* upper = job.source;
    const uint8_t* lower = job.secondSource;
    uint8_t* destination = job.destination;
    uint32_t x = job.xStart;
    for (uint64_t i = 0; i < job.count; ++i, x += job.xStep, destination += 4)
    {
        const uint32_t wx = (x & 0xffffu) >> 8;
        const size_t offset = size_t(x >> 16) * 4;
        uint32_t p[4];
        // Eight bytes take in the sampled pixel and its right neighbour together. They are loaded
        // even at a weight of 0, so the rows must be readable one pixel past the last sample.
        memcpy(&p[0], upper + offset, 8);
        memcpy(&p[2], lower + offset, 8);
        // Blends along x in both rows first, then between the rows. Each step truncates.
        const uint32_t result = LerpBytes4(LerpBytes4(p[0], p[1], wx), LerpBytes4(p[2], p[3], wx), wy);
        memcpy(destination, &result, 4);
    }
}
}

void BilinearSampleIntegerRow(TextureFormat format, const BlitRowJob& job)
{
    const BilinearKernel* kernel = FindBilinearKernel(format);
    // An unlisted format leaves the destination untouched, so ask HasIntegerBilinearKernel
    // beforehand.
    if (kernel == nullptr)
        return;
    if (kernel->pixelBytes == 4)
    {
        BilinearSampleBytes4Row(job);
        return;
    }
    const uint32_t n = kernel->weightBits;
    const uint64_t full = uint64_t(1) << n;
    // Fractions are cut down to the kernel's own weight bits; with n = 4 a fraction of 0x4000
    // becomes 4 out of 16.
    const uint64_t wy = uint64_t(job.yWeight & 0xffffu) >> (16 - n);
    uint32_t x = job.xStart;
    uint8_t* destination = job.destination;
    for (uint64_t i = 0; i < job.count; ++i, x += job.xStep, destination += kernel->pixelBytes)
    {
        const uint64_t wx = uint64_t(x & 0xffffu) >> (16 - n);
        const size_t offset = size_t(x >> 16) * kernel->pixelBytes;
        const uint32_t p00 = ReadPixelWord(job.source + offset, kernel->pixelBytes);
        const uint32_t p01 = ReadPixelWord(job.source + offset + kernel->pixelBytes, kernel->pixelBytes);
        const uint32_t p10 = ReadPixelWord(job.secondSource + offset, kernel->pixelBytes);
        const uint32_t p11 = ReadPixelWord(job.secondSource + offset + kernel->pixelBytes, kernel->pixelBytes);
        uint32_t result = 0;
        // Channels are blended one at a time, so no carry can run into a neighbour. A 4-bit
        // channel going from 0 to 15 at weight 4 of 16 gives 15 x 4 >> 4 = 3.
        for (uint32_t f = 0; f < kernel->fieldCount; ++f)
        {
            const BilinearField field = kernel->fields[f];
            const uint32_t mask = (1u << field.bits) - 1u;
            const uint64_t top = (((p00 >> field.shift) & mask) * (full - wx) + ((p01 >> field.shift) & mask) * wx) >> n;
            const uint64_t bottom = (((p10 >> field.shift) & mask) * (full - wx) + ((p11 >> field.shift) & mask) * wx) >> n;
            result |= uint32_t(((top * (full - wy) + bottom * wy) >> n) & mask) << field.shift;
        }
        WritePixelWord(destination, result, kernel->pixelBytes);
    }
}

void BilinearSampleFloatRow(const BlitRowJob& job)
{
    const float wy = job.yWeightFloat;
    uint32_t x = job.xStart;
    // The buffers are used as float arrays, so they need float alignment and four floats per pixel
    // whatever the pixel sizes in the job say.
    float* destination = reinterpret_cast<float*>(job.destination);
    const float* upper = reinterpret_cast<const float*>(job.source);
    const float* lower = reinterpret_cast<const float*>(job.secondSource);
    for (uint64_t i = 0; i < job.count; ++i, x += job.xStep, destination += 4)
    {
        // Dividing by 65536 turns the low 16 bits into a fraction in [0, 1).
        const float wx = float(x & 0xffffu) * (1.0f / 65536.0f);
        const size_t index = size_t(x >> 16) * 4;
        // index + 4 is the pixel to the right. The four products of the weights add up to 1, so a
        // flat area keeps its value apart from float rounding.
        for (int32_t c = 0; c < 4; ++c)
            destination[c] = (1.0f - wy) * ((1.0f - wx) * upper[index + c] + wx * upper[index + 4 + c]) + wy * ((1.0f - wx) * lower[index + c] + wx * lower[index + 4 + c]);
    }
}
