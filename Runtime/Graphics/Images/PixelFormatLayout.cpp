/*
 * Looks up where each channel sits in a pixel from a constant table keyed by format id. Small
 * constexpr helpers build the rows: Integer, Float, Half and Unflagged set the kind flags and
 * leave luminance empty, while Bits and Component describe one channel. The row helpers take
 * channels as alpha, red, green, blue, whatever their order in memory.
 */
#include "Runtime/Graphics/Images/PixelFormatLayout.h"

namespace
{
constexpr PixelFormatChannel None()
{
    return {0, 0, 0};
}
constexpr PixelFormatChannel Bits(uint32_t count, uint32_t shift)
{
    // Bits(5, 11) gives 31 << 11 = 0xf800. The count must stay below 32, as shifting a 32-bit
    // value by 32 is undefined.
    return {count, shift, ((1u << count) - 1u) << shift};
}
constexpr PixelFormatChannel Component(uint32_t index)
{
    return {1, index, 1u << index};
}
constexpr PixelFormatLayout Integer(uint32_t bytes, PixelFormatChannel a, PixelFormatChannel r, PixelFormatChannel g, PixelFormatChannel b)
{
    return {1, 0, 0, bytes, None(), a, r, g, b};
}
constexpr PixelFormatLayout Float(uint32_t bytes, PixelFormatChannel a, PixelFormatChannel r, PixelFormatChannel g, PixelFormatChannel b)
{
    return {0, 1, 0, bytes, None(), a, r, g, b};
}
constexpr PixelFormatLayout Half(uint32_t bytes, PixelFormatChannel a, PixelFormatChannel r, PixelFormatChannel g, PixelFormatChannel b)
{
    return {0, 0, 1, bytes, None(), a, r, g, b};
}
// Sets no kind flag, so code that branches on the flags matches none of them, even where channels
// are listed as for format 22.
constexpr PixelFormatLayout Unflagged(uint32_t bytes, PixelFormatChannel a, PixelFormatChannel r, PixelFormatChannel g, PixelFormatChannel b)
{
    return {0, 0, 0, bytes, None(), a, r, g, b};
}

// Serves as the fallback record; it is returned by reference and so needs static storage.
const PixelFormatLayout kRGBA32 = Integer(4, Bits(8, 24), Bits(8, 0), Bits(8, 8), Bits(8, 16));

struct LayoutEntry
{
    TextureFormat format;
    PixelFormatLayout layout;
};

// Shifts count from the pixel's first byte: format 3 has red at 0, its first byte, and format 8
// has red at 16, its third.
const LayoutEntry kLayouts[] = {
    {1, Integer(1, Bits(8, 0), None(), None(), None())},
    {2, Integer(2, Bits(4, 12), Bits(4, 8), Bits(4, 4), Bits(4, 0))},
    {3, Integer(3, None(), Bits(8, 0), Bits(8, 8), Bits(8, 16))},
    {5, Integer(4, Bits(8, 0), Bits(8, 8), Bits(8, 16), Bits(8, 24))},
    {6, Float(16, Component(0), Component(1), Component(2), Component(3))},
    {7, Integer(2, None(), Bits(5, 11), Bits(6, 5), Bits(5, 0))},
    {8, Integer(3, None(), Bits(8, 16), Bits(8, 8), Bits(8, 0))},
    {13, Integer(2, Bits(4, 0), Bits(4, 12), Bits(4, 8), Bits(4, 4))},
    {14, Integer(4, Bits(8, 24), Bits(8, 16), Bits(8, 8), Bits(8, 0))},
    {15, Half(2, None(), Component(0), None(), None())},
    {16, Half(4, None(), Component(0), Component(1), None())},
    {17, Half(8, Component(3), Component(0), Component(1), Component(2))},
    {18, Float(4, None(), Component(0), None(), None())},
    {19, Float(8, None(), Component(0), Component(1), None())},
    {20, Float(16, Component(3), Component(0), Component(1), Component(2))},
    {21, Unflagged(2, None(), None(), None(), None())},
    {22, Unflagged(4, None(), Bits(9, 0), Bits(9, 9), Bits(9, 18))},
    {23, Float(12, None(), Component(0), Component(1), Component(2))},
    {62, Integer(2, None(), Bits(8, 0), Bits(8, 8), None())},
    {63, Integer(1, None(), Bits(8, 0), None(), None())},
    {1000, Integer(4, Bits(8, 0), Bits(8, 24), Bits(8, 16), Bits(8, 8))},
    {1002, Integer(2, Bits(1, 15), Bits(5, 10), Bits(5, 5), Bits(5, 0))},
};
}

const PixelFormatLayout& GetPixelFormatLayout(TextureFormat format)
{
    // The first match wins, so ids must stay unique. A caller cannot tell the fallback from a real
    // match and has to rule out block formats beforehand.
    for (const LayoutEntry& entry : kLayouts)
        if (entry.format == format)
            return entry.layout;
    return kRGBA32;
}
