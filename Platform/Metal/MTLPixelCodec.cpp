/*
 * Converts single pixels between doubles and the bytes of a pixel format, at two levels.
 * MTLEncodePixel and MTLDecodePixel work in linear RGBA, while MTLDecodePixelChannels and
 * MTLStorePixelChannels keep the stored order and scale. The levels share code: MTLDecodePixel
 * first reads the stored channels and then normalises, reorders and linearises them, and
 * MTLStorePixelChannels hands float formats to MTLEncodePixel. Packed formats go through pack and
 * unpack helpers that must agree on bit layout. The functions keep no state, and an unhandled
 * format makes encoding and decoding return false.
 */
#include "Platform/Metal/MTLPixelCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/Metal/MTLTexture.h"

namespace
{
// Clamping before scaling makes out-of-range colours saturate instead of wrapping in the byte. A
// value of 0.5 scales to 127.5 and rounds to 128.
uint8_t ToUnorm8(double value)
{
    return uint8_t(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

// Near zero the curve is a straight line, above it a power function. Linear 0.5 becomes about
// 0.735, which ToUnorm8 stores as 188.
double LinearToSRGB(double value)
{
    value = std::clamp(value, 0.0, 1.0);
    return value <= 0.0031308 ? value * 12.92 : 1.055 * std::pow(value, 1.0 / 2.4) - 0.055;
}


// The threshold is the encoded end of the straight piece (0.0031308 * 12.92 is about 0.04045), so
// both directions switch branch at the same colour.
double SRGBToLinear(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// RGB10A2Unorm: red in the low ten bits, then green and blue, alpha in the top two; channels in
// stored scale (0 to 1023, alpha 0 to 3).
const double kRGB10A2Scale[4] = {1023.0, 1023.0, 1023.0, 3.0};

void PackRGB10A2(const double channels[4], uint8_t* out)
{
    uint32_t packed = 0;
    // The clamp keeps a channel inside its own bits, since an excess would spill into the next
    // one. Channels {1023, 0, 0, 3} give 0xC00003FF.
    for (int i = 0; i < 4; ++i)
        packed |= uint32_t(std::lround(std::clamp(channels[i], 0.0, kRGB10A2Scale[i]))) << (10 * i);
    std::memcpy(out, &packed, 4);
}

void UnpackRGB10A2(const uint8_t* in, double channels[4])
{
    uint32_t packed = 0;
    std::memcpy(&packed, in, 4);
    for (int i = 0; i < 4; ++i)
        channels[i] = double((packed >> (10 * i)) & (i < 3 ? 0x3FFu : 0x3u));
}

// RGB9E5Float: three nine-bit mantissas from the low bits up and a five-bit exponent (bias 15)
// they share, as the GI's irradiance is stored.
void PackRGB9E5(const double rgb[3], uint8_t* out)
{
    // Including 0.0 makes a colour with no positive channel take exponent 0 and store three zero
    // mantissas.
    const double largest = std::max({ rgb[0], rgb[1], rgb[2], 0.0 });
    // The brightest channel picks the exponent. For 1.0 the logarithm is 0, so the exponent is 16,
    // the step 1/256 and the mantissa 256. The test for zero keeps log2 away from it.
    int exponent = largest > 0.0 ? std::max(-16, int(std::floor(std::log2(largest)))) + 16 : 0;
    exponent = std::min(exponent, 31);
    // Rounding can push the largest mantissa to 512, one more than nine bits hold. For 1.999 the
    // step 1/256 gives 512, so the exponent rises to 17 and the mantissa becomes 256.
    if (std::lround(largest / std::ldexp(1.0, exponent - 24)) > 511 && exponent < 31)
        ++exponent;
    const double step = std::ldexp(1.0, exponent - 24);
    uint32_t packed = uint32_t(exponent) << 27;
    // Negative channels become 0, as the format has no sign. At exponent 31 the step is 128, so
    // brighter values saturate at 511 * 128 = 65408.
    for (int i = 0; i < 3; ++i)
        packed |= uint32_t(std::clamp(std::lround(std::max(rgb[i], 0.0) / step), 0L, 511L)) << (9 * i);
    std::memcpy(out, &packed, 4);
}

void UnpackRGB9E5(const uint8_t* in, double rgba[4])
{
    uint32_t packed = 0;
    std::memcpy(&packed, in, 4);
    const double step = std::ldexp(1.0, int(packed >> 27) - 24);
    for (int i = 0; i < 3; ++i)
        rgba[i] = double((packed >> (9 * i)) & 0x1FFu) * step;
    rgba[3] = 1.0;
}

}

// Exponent 0 holds zero and the subnormals, which lack the implicit leading bit; exponent 31 holds
// infinity and NaN. Otherwise the leading bit is put back: 0x3C00 has exponent 15 and mantissa 0,
// giving 1024 * 2^-10 = 1.
float MTLHalfToFloat(uint16_t half)
{
    const uint32_t sign = uint32_t(half >> 15) << 31;
    const int32_t exponent = (half >> 10) & 0x1F;
    const uint32_t mantissa = half & 0x3FF;
    float value;
    if (exponent == 0)
        value = std::ldexp(float(mantissa), -24);
    else if (exponent == 31)
        value = mantissa != 0 ? NAN : INFINITY;
    else
        value = std::ldexp(float(mantissa | 0x400), exponent - 25);
    return sign != 0 ? -value : value;
}

uint16_t MTLFloatToHalf(float value)
{
    const uint16_t sign = std::signbit(value) ? 0x8000 : 0;
    value = std::fabs(value);
    // NaN must be caught before the comparisons below, which are all false for it. Its sign is
    // dropped.
    if (std::isnan(value))
        return 0x7E00;
    // 65520 lies halfway between the largest half, 65504, and the next step, 65536, so from there
    // on values round to infinity.
    if (value >= 65520.0f)
        return uint16_t(sign | 0x7C00);
    // Below the smallest normal half the result counts units of 2^-24. If rounding reaches 1024,
    // the bits read 0x0400, which is exactly the smallest normal value, so no carry is needed.
    if (value < std::ldexp(1.0f, -14))
        return uint16_t(sign | uint16_t(std::lround(value * std::ldexp(1.0f, 24))));
    int exponent = 0;
    const float fraction = std::frexp(value, &exponent);  // value = fraction * 2^exponent, fraction in [0.5, 1)
    uint32_t mantissa = uint32_t(std::lround((fraction * 2.0f - 1.0f) * 1024.0f));
    // frexp gives a fraction below 1 where a half counts from 1, hence the minus one, and 15 is
    // the bias. For 1.0, frexp returns 0.5 and exponent 1, so the result is 0x3C00.
    int32_t biased = exponent - 1 + 15;
    // A mantissa rounded up to 1024 does not fit ten bits and carries into the exponent: 1.9999
    // becomes 2.0. The check against 65520 above keeps this carry from reaching the infinity
    // exponent.
    if (mantissa == 1024)
    {
        mantissa = 0;
        ++biased;
    }
    return uint16_t(sign | uint16_t(biased << 10) | uint16_t(mantissa));
}

bool IsMTLSRGBPixelFormat(uint32_t format)
{
    return format == MTLPixelFormatRGBA8Unorm_sRGB || format == MTLPixelFormatBGRA8Unorm_sRGB || format == MTLPixelFormatR8Unorm_sRGB ||
        format == MTLPixelFormatRG8Unorm_sRGB;
}

// One pixel as the format stores it; false for formats the pass does not write. Colour values
// of sRGB formats are encoded from linear, as the GPU does.
bool MTLEncodePixel(uint32_t format, const double rgba[4], uint8_t* out)
{
    double c[4] = {rgba[0], rgba[1], rgba[2], rgba[3]};
    // Only the three colour channels are encoded; alpha stays linear in sRGB formats.
    if (IsMTLSRGBPixelFormat(format))
        for (int i = 0; i < 3; ++i)
            c[i] = LinearToSRGB(c[i]);
    switch (format)
    {
        case MTLPixelFormatR8Unorm: case MTLPixelFormatR8Unorm_sRGB: case MTLPixelFormatA8Unorm:
            out[0] = ToUnorm8(format == MTLPixelFormatA8Unorm ? c[3] : c[0]);
            return true;
        case MTLPixelFormatStencil8:
            // A stencil value is an integer, so it is not scaled by 255 like the normalised
            // formats.
            out[0] = uint8_t(rgba[0]);
            return true;
        case MTLPixelFormatRG8Unorm: case MTLPixelFormatRG8Unorm_sRGB:
            out[0] = ToUnorm8(c[0]);
            out[1] = ToUnorm8(c[1]);
            return true;
        case MTLPixelFormatRGBA8Unorm: case MTLPixelFormatRGBA8Unorm_sRGB:
            for (int i = 0; i < 4; ++i)
                out[i] = ToUnorm8(c[i]);
            return true;
        case MTLPixelFormatRGB9E5Float:
            PackRGB9E5(c, out);
            return true;
        case MTLPixelFormatRGB10A2Unorm:
        {
            // PackRGB10A2 expects stored scale, so the 0 to 1 colour is scaled here first;
            // MTLStorePixelChannels already has stored values and calls it directly.
            double scaled[4];
            for (int i = 0; i < 4; ++i)
                scaled[i] = std::clamp(c[i], 0.0, 1.0) * kRGB10A2Scale[i];
            PackRGB10A2(scaled, out);
            return true;
        }
        case MTLPixelFormatBGRA8Unorm: case MTLPixelFormatBGRA8Unorm_sRGB:
            out[0] = ToUnorm8(c[2]);
            out[1] = ToUnorm8(c[1]);
            out[2] = ToUnorm8(c[0]);
            out[3] = ToUnorm8(c[3]);
            return true;
        case MTLPixelFormatR16Float: case MTLPixelFormatRG16Float: case MTLPixelFormatRGBA16Float:
        {
            const int channels = format == MTLPixelFormatR16Float ? 1 : format == MTLPixelFormatRG16Float ? 2 : 4;
            for (int i = 0; i < channels; ++i)
            {
                // Float channels are not clamped to 0 to 1, so negative and brighter values are
                // kept.
                const uint16_t half = MTLFloatToHalf(float(c[i]));
                std::memcpy(out + i * 2, &half, 2);
            }
            return true;
        }
        case MTLPixelFormatR32Float: case MTLPixelFormatRG32Float: case MTLPixelFormatRGBA32Float: case MTLPixelFormatDepth32Float:
        {
            const int channels = format == MTLPixelFormatRGBA32Float ? 4 : format == MTLPixelFormatRG32Float ? 2 : 1;
            for (int i = 0; i < channels; ++i)
            {
                const float value = float(c[i]);
                std::memcpy(out + i * 4, &value, 4);
            }
            return true;
        }
        default:
            return false;
    }
}

// The channels of a pixel as stored (no sRGB decoding), for averaging samples.
bool MTLDecodePixelChannels(uint32_t format, const uint8_t* in, double rgba[4])
{
    // The defaults are set before the switch, so each case writes just the channels its format
    // has.
    rgba[0] = rgba[1] = rgba[2] = 0.0;
    rgba[3] = 1.0;
    switch (format)
    {
        case MTLPixelFormatR8Unorm: case MTLPixelFormatR8Unorm_sRGB: case MTLPixelFormatStencil8:
            rgba[0] = in[0];
            return true;
        case MTLPixelFormatA8Unorm:
            rgba[3] = in[0];
            return true;
        case MTLPixelFormatRG8Unorm: case MTLPixelFormatRG8Unorm_sRGB:
            rgba[0] = in[0];
            rgba[1] = in[1];
            return true;
        case MTLPixelFormatRGBA8Unorm: case MTLPixelFormatRGBA8Unorm_sRGB: case MTLPixelFormatBGRA8Unorm: case MTLPixelFormatBGRA8Unorm_sRGB:
            // BGRA stays in memory order, blue first. MTLStorePixelChannels writes in that same
            // order, so a round trip needs no swap, while MTLDecodePixel swaps afterwards.
            for (int i = 0; i < 4; ++i)
                rgba[i] = in[i];
            return true;
        case MTLPixelFormatRGB10A2Unorm:
            UnpackRGB10A2(in, rgba);
            return true;
        case MTLPixelFormatRGB9E5Float:
            UnpackRGB9E5(in, rgba);
            return true;
        case MTLPixelFormatR16Float: case MTLPixelFormatRG16Float: case MTLPixelFormatRGBA16Float:
        {
            const int channels = format == MTLPixelFormatR16Float ? 1 : format == MTLPixelFormatRG16Float ? 2 : 4;
            for (int i = 0; i < channels; ++i)
            {
                uint16_t half;
                std::memcpy(&half, in + i * 2, 2);
                rgba[i] = MTLHalfToFloat(half);
            }
            return true;
        }
        case MTLPixelFormatR32Float: case MTLPixelFormatRG32Float: case MTLPixelFormatRGBA32Float: case MTLPixelFormatDepth32Float:
        {
            const int channels = format == MTLPixelFormatRGBA32Float ? 4 : format == MTLPixelFormatRG32Float ? 2 : 1;
            for (int i = 0; i < channels; ++i)
            {
                float value;
                std::memcpy(&value, in + i * 4, 4);
                rgba[i] = value;
            }
            return true;
        }
        default:
            return false;
    }
}

// Stored-channel values back into the format, rounding unsigned bytes.
void MTLStorePixelChannels(uint32_t format, const double channels[4], uint8_t* out)
{
    const uint32_t bytes = MTLPixelFormatBytesPerPixel(format);
    if (IsMTLFloatPixelFormat(format) || format == MTLPixelFormatRGB9E5Float)
    {
        // Encode without the sRGB step: the values are already as stored.
        const double same[4] = {channels[0], channels[1], channels[2], channels[3]};
        MTLEncodePixel(format, same, out);
        return;
    }
    // Ten-bit channels do not fall on byte boundaries, so this format must leave before the byte
    // loop below.
    if (format == MTLPixelFormatRGB10A2Unorm)
    {
        PackRGB10A2(channels, out);
        return;
    }
    const double* source = channels;
    // The only stored byte of A8 is alpha, which sits in channels[3], while the loop reads from
    // its first element.
    if (format == MTLPixelFormatA8Unorm)
        source = channels + 3;
    for (uint32_t i = 0; i < bytes; ++i)
        out[i] = uint8_t(std::lround(std::clamp(source[i], 0.0, 255.0)));
}

bool IsMTLFloatPixelFormat(uint32_t format)
{
    return format == MTLPixelFormatR16Float || format == MTLPixelFormatRG16Float || format == MTLPixelFormatRGBA16Float ||
        format == MTLPixelFormatR32Float || format == MTLPixelFormatRG32Float || format == MTLPixelFormatRGBA32Float || format == MTLPixelFormatDepth32Float;
}

bool MTLDecodePixel(uint32_t format, const uint8_t* in, double rgba[4])
{
    if (!MTLDecodePixelChannels(format, in, rgba))
        return false;
    // These formats already hold their final values: floats and shared-exponent colours need no
    // scaling, and stencil stays an integer.
    if (IsMTLFloatPixelFormat(format) || format == MTLPixelFormatStencil8 || format == MTLPixelFormatRGB9E5Float)
        return true;
    if (format == MTLPixelFormatRGB10A2Unorm)
    {
        for (int i = 0; i < 4; ++i)
            rgba[i] /= kRGB10A2Scale[i];
        return true;
    }
    // Only channels present in the pixel are divided, one byte each. For R8 just red is scaled, so
    // the default alpha of 1 is not turned into 1/255. A8 skips the loop and scales alpha alone.
    const int channels = format == MTLPixelFormatA8Unorm ? 0 : int(MTLPixelFormatBytesPerPixel(format));
    for (int i = 0; i < channels && i < 4; ++i)
        rgba[i] /= 255.0;
    if (format == MTLPixelFormatA8Unorm)
        rgba[3] /= 255.0;
    if (format == MTLPixelFormatBGRA8Unorm || format == MTLPixelFormatBGRA8Unorm_sRGB)
        std::swap(rgba[0], rgba[2]);
    // The sRGB curve is defined on 0 to 1, so this step must come after the division by 255.
    if (IsMTLSRGBPixelFormat(format))
        for (int i = 0; i < 3; ++i)
            rgba[i] = SRGBToLinear(rgba[i]);
    return true;
}
