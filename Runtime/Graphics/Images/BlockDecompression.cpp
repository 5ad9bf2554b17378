/*
 * Unpacks ETC2 and EAC textures, stored as blocks of 4 x 4 texels, into plain pixel formats. Each
 * public function gives ForEachBlock its block and texel sizes and a lambda; ForEachBlock finds
 * the source block and the visible part of the destination, and the lambda decodes into a small
 * local buffer and copies that part out. Colour blocks go through DecodeETC2Block, which picks one
 * of five modes from the bits, and alpha, red and green through DecodeEACBlock. Nothing but
 * constant tables is shared, so blocks don't depend on one another.
 */
#include "Runtime/Graphics/Images/BlockDecompression.h"

#include <algorithm>
#include <cstring>

namespace
{
// One row per 3-bit table code, holding a small and a large brightness step. The sign comes from
// the texel's index.
const int32_t kETCModifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};
// Offsets that the T and H modes add to or subtract from a base colour, selected by a 3-bit code.
const int32_t kETCDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};
// The row comes from the block's 4-bit table code and the column from the texel's 3-bit index.
// Columns 0 to 3 lower the value; 4 to 7 raise it or, in one row, start at 0.
const int32_t kEACModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14},
    {-3, -7, -10, -13, 2, 6, 9, 12},
    {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12},
    {-3, -6, -8, -12, 2, 5, 7, 11},
    {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10},
    {-3, -5, -8, -11, 2, 4, 7, 10},
    {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},
    {-2, -4, -8, -10, 1, 3, 7, 9},
    {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},
    {-1, -2, -3, -10, 0, 1, 2, 9},
    {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8},
};

// Texel (x, y) of a 4x4 block at scratch[(y * 4 + x) * 4], bytes R, G, B, A.
typedef uint8_t BlockScratch[64];

// Puts the first byte into bits 63 to 56 whatever the byte order of the machine, so the bit
// positions used below hold everywhere.
uint64_t ReadBigEndian64(const uint8_t* bytes)
{
    uint64_t word = 0;
    for (int32_t i = 0; i < 8; ++i)
        word = (word << 8) | bytes[i];
    return word;
}

// high is the position of the topmost bit wanted, not of the lowest: Bits(word, 39, 3) returns
// bits 39, 38 and 37.
uint32_t Bits(uint64_t word, int32_t high, int32_t count)
{
    return uint32_t((word >> (high - count + 1)) & ((uint64_t(1) << count) - 1));
}

uint8_t Clamp255(int32_t value)
{
    return uint8_t(std::clamp(value, 0, 255));
}

// These four widen a channel to 8 bits by repeating its top bits, so that zero stays 0 and the
// largest value becomes 255. For example 8 in 4 bits gives 136, and 16 in 5 bits gives 128 + 4 =
// 132.
uint8_t Extend4(uint32_t value) { return uint8_t(value * 17); }
uint8_t Extend5(uint32_t value) { return uint8_t((value << 3) | (value >> 2)); }
uint8_t Extend6(uint32_t value) { return uint8_t((value << 2) | (value >> 4)); }
uint8_t Extend7(uint32_t value) { return uint8_t((value << 1) | (value >> 6)); }

// Reads three bits as two's complement: 0 to 3 stay as they are, and 4 to 7 become -4 to -1.
int32_t SignExtend3(uint32_t value)
{
    return value >= 4 ? int32_t(value) - 8 : int32_t(value);
}

// Two index bits of texel (x, y): most significant at 16 + 4x + y, least at 4x + y.
uint32_t TexelIndex(uint64_t word, int32_t x, int32_t y)
{
    // Texels are numbered down the columns, unlike the scratch buffer, which goes along the rows.
    // Texel (2, 1) is number 9 and has its two bits at 25 and 9.
    const int32_t position = x * 4 + y;
    return uint32_t(((word >> (16 + position)) & 1) << 1 | ((word >> position) & 1));
}

void SetTexel(BlockScratch& scratch, int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    uint8_t* texel = scratch + (y * 4 + x) * 4;
    texel[0] = r;
    texel[1] = g;
    texel[2] = b;
    texel[3] = a;
}

// Individual and differential modes: two sub-blocks, each a base colour plus table modifiers.
void DecodeSubBlocks(uint64_t word, const uint8_t base[2][3], bool punchthroughTransparent, BlockScratch& scratch)
{
    // Bit 32 chooses the split: set, the sub-blocks are the upper and lower halves; clear, they
    // are the left and right halves.
    const bool flip = ((word >> 32) & 1) != 0;
    const uint32_t tables[2] = {Bits(word, 39, 3), Bits(word, 36, 3)};
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
        {
            const int32_t subBlock = flip ? (y >= 2 ? 1 : 0) : (x >= 2 ? 1 : 0);
            const uint32_t index = TexelIndex(word, x, y);
            // In a block with transparency index 2 means a clear texel, written as zero in all
            // four channels.
            if (punchthroughTransparent && index == 2)
            {
                SetTexel(scratch, x, y, 0, 0, 0, 0);
                continue;
            }
            const int32_t* pair = kETCModifiers[tables[subBlock]];
            // The low index bit picks the small or the large step and the high bit makes it
            // negative. With table 0, indices 0 to 3 stand for +2, +8, -2 and -8.
            int32_t modifier = (index & 1) != 0 ? pair[1] : pair[0];
            if ((index & 2) != 0)
                modifier = -modifier;
            // Transparent blocks also give up the small positive step, so index 0 shows the base
            // colour itself.
            if (punchthroughTransparent && index == 0)
                modifier = 0;
            const uint8_t* colour = base[subBlock];
            // The same step goes to all three channels, so it changes brightness more than hue.
            // Sums may leave the byte range and are clamped.
            SetTexel(scratch, x, y, Clamp255(colour[0] + modifier), Clamp255(colour[1] + modifier), Clamp255(colour[2] + modifier), 255);
        }
}

// Shared last step of the T and H modes: the index picks one of four ready colours directly. The
// callers leave sums outside 0 to 255 in paint, and clamping happens here.
void WritePaintColours(uint64_t word, const int32_t paint[4][3], bool punchthroughTransparent, BlockScratch& scratch)
{
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
        {
            const uint32_t index = TexelIndex(word, x, y);
            if (punchthroughTransparent && index == 2)
                SetTexel(scratch, x, y, 0, 0, 0, 0);
            else
                SetTexel(scratch, x, y, Clamp255(paint[index][0]), Clamp255(paint[index][1]), Clamp255(paint[index][2]), 255);
        }
}

void DecodeTMode(uint64_t word, bool punchthroughTransparent, BlockScratch& scratch)
{
    // Red is put together from bits 60-59 and 57-56. Bits 63-61 and 58 are passed over because
    // they serve to push the red sum out of range, which is what selects this mode.
    const int32_t first[3] = {Extend4((Bits(word, 60, 2) << 2) | Bits(word, 57, 2)), Extend4(Bits(word, 55, 4)), Extend4(Bits(word, 51, 4))};
    const int32_t second[3] = {Extend4(Bits(word, 47, 4)), Extend4(Bits(word, 43, 4)), Extend4(Bits(word, 39, 4))};
    // Bit 33 is left out of the distance code since it is the mode flag, or the opaque flag in the
    // punchthrough form.
    const int32_t distance = kETCDistances[(Bits(word, 35, 2) << 1) | Bits(word, 32, 1)];
    int32_t paint[4][3];
    for (int32_t c = 0; c < 3; ++c)
    {
        // The first colour stands alone, while the other three lie on a line around the second
        // colour.
        paint[0][c] = first[c];
        paint[1][c] = second[c] + distance;
        paint[2][c] = second[c];
        paint[3][c] = second[c] - distance;
    }
    WritePaintColours(word, paint, punchthroughTransparent, scratch);
}

void DecodeHMode(uint64_t word, bool punchthroughTransparent, BlockScratch& scratch)
{
    const int32_t first[3] = {Extend4(Bits(word, 62, 4)), Extend4((Bits(word, 58, 3) << 1) | Bits(word, 52, 1)),
        Extend4((Bits(word, 51, 1) << 3) | Bits(word, 49, 3))};
    const int32_t second[3] = {Extend4(Bits(word, 46, 4)), Extend4(Bits(word, 42, 4)), Extend4(Bits(word, 38, 4))};
    // The order of the two colours carries one more bit. Each is packed into a single number with
    // red on top, and the comparison supplies the lowest bit of the distance code, so swapping the
    // colours picks another distance.
    const bool firstNotBelow = (first[0] * 65536 + first[1] * 256 + first[2]) >= (second[0] * 65536 + second[1] * 256 + second[2]);
    // With bit 34 set, bit 32 clear and the first colour not below the second, the code is 4 + 0 +
    // 1 = 5 and the distance 32.
    const int32_t distance = kETCDistances[(Bits(word, 34, 1) << 2) | (Bits(word, 32, 1) << 1) | (firstNotBelow ? 1 : 0)];
    int32_t paint[4][3];
    for (int32_t c = 0; c < 3; ++c)
    {
        // Both colours are spread in both directions here, where the T mode keeps its first one
        // single.
        paint[0][c] = first[c] + distance;
        paint[1][c] = first[c] - distance;
        paint[2][c] = second[c] + distance;
        paint[3][c] = second[c] - distance;
    }
    WritePaintColours(word, paint, punchthroughTransparent, scratch);
}

// Draws a smooth gradient from three colours and has no texel indices, because the bits that hold
// them elsewhere are taken up by colour.
void DecodePlanarMode(uint64_t word, BlockScratch& scratch)
{
    // Bits 63, 55, 47 to 45, 42 and 33 are skipped. They steer the mode choice in DecodeETC2Block:
    // red and green must stay in range while blue leaves it.
    const int32_t origin[3] = {Extend6(Bits(word, 62, 6)), Extend7((Bits(word, 56, 1) << 6) | Bits(word, 54, 6)),
        Extend6((Bits(word, 48, 1) << 5) | (Bits(word, 44, 2) << 3) | Bits(word, 41, 3))};
    const int32_t horizontal[3] = {Extend6((Bits(word, 38, 5) << 1) | Bits(word, 32, 1)), Extend7(Bits(word, 31, 7)), Extend6(Bits(word, 24, 6))};
    const int32_t vertical[3] = {Extend6(Bits(word, 18, 6)), Extend7(Bits(word, 12, 7)), Extend6(Bits(word, 5, 6))};
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
        {
            uint8_t channel[3];
            for (int32_t c = 0; c < 3; ++c)
                channel[c] = Clamp255((x * (horizontal[c] - origin[c]) + y * (vertical[c] - origin[c]) + 4 * origin[c] + 2) >> 2);
            SetTexel(scratch, x, y, channel[0], channel[1], channel[2], 255);
        }
}

// ETC2 RGB (which contains ETC), or with `punchthrough` the RGB8A1 form whose bit 33 is the
// opaque flag and which has no individual mode.
void DecodeETC2Block(uint64_t word, bool punchthrough, BlockScratch& scratch)
{
    const bool differentialBit = ((word >> 33) & 1) != 0;
    // With punchthrough a clear bit 33 allows clear texels; it doesn't choose the individual mode
    // as it would otherwise.
    const bool transparent = punchthrough && !differentialBit;
    if (!punchthrough && !differentialBit)
    {
        // Individual mode stores two separate colours of 4 bits per channel, one for each
        // sub-block.
        const uint8_t base[2][3] = {{Extend4(Bits(word, 63, 4)), Extend4(Bits(word, 55, 4)), Extend4(Bits(word, 47, 4))},
            {Extend4(Bits(word, 59, 4)), Extend4(Bits(word, 51, 4)), Extend4(Bits(word, 43, 4))}};
        DecodeSubBlocks(word, base, false, scratch);
        return;
    }
    const int32_t red = int32_t(Bits(word, 63, 5));
    const int32_t green = int32_t(Bits(word, 55, 5));
    const int32_t blue = int32_t(Bits(word, 47, 5));
    // The second colour is a small signed difference from the first. A sum outside 0 to 31 makes
    // no valid 5-bit colour and is used as a signal for another mode: red 31 with a difference of
    // 1 gives 32 and selects the T mode.
    const int32_t red2 = red + SignExtend3(Bits(word, 58, 3));
    const int32_t green2 = green + SignExtend3(Bits(word, 50, 3));
    const int32_t blue2 = blue + SignExtend3(Bits(word, 42, 3));
    // The order of these tests matters, since more than one channel may be out of range and the
    // first one found decides.
    if (red2 < 0 || red2 > 31)
        DecodeTMode(word, transparent, scratch);
    else if (green2 < 0 || green2 > 31)
        DecodeHMode(word, transparent, scratch);
    else if (blue2 < 0 || blue2 > 31)
        DecodePlanarMode(word, scratch);
    else
    {
        const uint8_t base[2][3] = {{Extend5(uint32_t(red)), Extend5(uint32_t(green)), Extend5(uint32_t(blue))},
            {Extend5(uint32_t(red2)), Extend5(uint32_t(green2)), Extend5(uint32_t(blue2))}};
        DecodeSubBlocks(word, base, transparent, scratch);
    }
}

// EAC 8-bit values of the 16 texels, texel (x, y) at y * 4 + x.
void DecodeEACBlock(uint64_t word, uint8_t values[16])
{
    // The same layout serves alpha, red and green: an 8-bit base, a 4-bit multiplier, a 4-bit
    // table code and sixteen 3-bit indices.
    const int32_t base = int32_t(Bits(word, 63, 8));
    const int32_t multiplier = int32_t(Bits(word, 55, 4));
    const int32_t* modifiers = kEACModifiers[Bits(word, 51, 4)];
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
        {
            // Indices run down the columns, from bits 47-45 for texel (0, 0) to bits 2-0 for texel
            // (3, 3).
            const uint32_t index = uint32_t((word >> (45 - 12 * x - 3 * y)) & 7);
            // With base 128, multiplier 2, table 0 and index 7 the result is 128 + 14 x 2 = 156. A
            // multiplier of 0 makes the whole block equal to the base.
            values[y * 4 + x] = Clamp255(base + modifiers[index] * multiplier);
        }
}

// Which texels of a block the destination shows.
struct BlockTarget
{
    uint8_t* texel;  // the block's top-left texel
    int64_t pitch;   // bytes per destination row
    int32_t columns;
    int32_t rows;
};

// Walks the blocks of a width x height image in row order and hands each, with its visible part
// of the destination, to `decode`.
template<class DecodeBlock>
void ForEachBlock(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t destinationWidth,
    int32_t destinationHeight, int32_t blockBytes, int32_t texelBytes, DecodeBlock decode)
{
    // Null pointers or an empty image end the walk before anything is written.
    if (destination == nullptr || source == nullptr || width <= 0 || height <= 0)
        return;
    // Rounds up, as a partly used block is still stored whole: a width of 5 takes 2 blocks.
    const int32_t blocksPerRow = (width + 3) / 4;
    const int32_t blockRows = (height + 3) / 4;
    // Destination rows are expected back to back without padding. Working in 64 bits keeps the
    // offsets of large images from overflowing.
    const int64_t pitch = int64_t(destinationWidth) * texelBytes;
    for (int32_t i = 0; i < blockRows; ++i)
        for (int32_t j = 0; j < blocksPerRow; ++j)
        {
            BlockTarget target;
            // Cuts the block to the destination's size. At a destination width of 6 the first
            // block shows 4 columns, the second 2, and a third would get clamp(-2) = 0 and be
            // skipped.
            target.columns = std::clamp(destinationWidth - 4 * j, 0, 4);
            target.rows = std::clamp(destinationHeight - 4 * i, 0, 4);
            if (target.columns == 0 || target.rows == 0)
                continue;
            target.texel = destination + int64_t(4 * i) * pitch + int64_t(4 * j) * texelBytes;
            target.pitch = pitch;
            // The source offset is computed from i and j, not advanced step by step, so skipped
            // blocks still count. decode therefore sees 1 to 4 columns and rows.
            decode(source + (int64_t(i) * blocksPerRow + j) * blockBytes, target);
        }
}

void WriteRGBA32(const BlockScratch& scratch, const BlockTarget& target, bool writeAlpha)
{
    for (int32_t y = 0; y < target.rows; ++y)
    {
        uint8_t* row = target.texel + y * target.pitch;
        for (int32_t x = 0; x < target.columns; ++x)
            memcpy(row + x * 4, scratch + (y * 4 + x) * 4, writeAlpha ? 4 : 3);
    }
}

void WriteRGB565(const BlockScratch& scratch, const BlockTarget& target)
{
    for (int32_t y = 0; y < target.rows; ++y)
    {
        uint8_t* row = target.texel + y * target.pitch;
        for (int32_t x = 0; x < target.columns; ++x)
        {
            const uint8_t* texel = scratch + (y * 4 + x) * 4;
            // Keeps the top 5, 6 and 5 bits without rounding: 132, 130, 132 becomes 0x8410.
            const uint16_t value = uint16_t(((texel[0] >> 3) << 11) | ((texel[1] >> 2) << 5) | (texel[2] >> 3));
            memcpy(row + x * 2, &value, 2);
        }
    }
}

// Writes R, G, B into bits 4-15; with `writeAlpha` alpha into bits 0-3, else they are kept.
void WriteRGBA4444(const BlockScratch& scratch, const BlockTarget& target, bool writeAlpha)
{
    for (int32_t y = 0; y < target.rows; ++y)
    {
        uint8_t* row = target.texel + y * target.pitch;
        for (int32_t x = 0; x < target.columns; ++x)
        {
            const uint8_t* texel = scratch + (y * 4 + x) * 4;
            uint16_t value;
            // The old pixel is read first because its low four bits are put back when alpha isn't
            // written.
            memcpy(&value, row + x * 2, 2);
            const uint16_t alpha = writeAlpha ? uint16_t(texel[3] >> 4) : uint16_t(value & 0xf);
            value = uint16_t(((texel[0] >> 4) << 12) | ((texel[1] >> 4) << 8) | ((texel[2] >> 4) << 4) | alpha);
            memcpy(row + x * 2, &value, 2);
        }
    }
}

// One EAC channel into byte `offset` of texels `texelBytes` apart.
void WriteChannel(const uint8_t values[16], const BlockTarget& target, int32_t texelBytes, int32_t offset)
{
    for (int32_t y = 0; y < target.rows; ++y)
    {
        uint8_t* row = target.texel + y * target.pitch;
        for (int32_t x = 0; x < target.columns; ++x)
            row[x * texelBytes + offset] = values[y * 4 + x];
    }
}

// ETC2 RGBA: the first half is the EAC alpha, the second the ETC2 colour.
void DecodeETC2RGBA8Block(const uint8_t* block, BlockScratch& scratch)
{
    uint8_t alpha[16];
    DecodeEACBlock(ReadBigEndian64(block), alpha);
    // Colour decoding writes an alpha of its own into scratch, so the decoded alpha has to be put
    // in afterwards. Both buffers run along the rows, so one index fits both.
    DecodeETC2Block(ReadBigEndian64(block + 8), false, scratch);
    for (int32_t i = 0; i < 16; ++i)
        scratch[i * 4 + 3] = alpha[i];
}

// Gives the channels that an EAC block doesn't supply their defaults, blue (and green for a
// red-only block) 0 and alpha 255.
void FillOpaqueBlack(const BlockTarget& target)
{
    static const uint8_t kOpaqueBlack[4] = {0, 0, 0, 255};
    for (int32_t y = 0; y < target.rows; ++y)
        for (int32_t x = 0; x < target.columns; ++x)
            memcpy(target.texel + y * target.pitch + x * 4, kOpaqueBlack, 4);
}
}

void DecodeETC2RGBToRGB565(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t destinationWidth, int32_t destinationHeight)
{
    ForEachBlock(destination, source, width, height, destinationWidth, destinationHeight, 8, 2, [](const uint8_t* block, const BlockTarget& target) {
        // Scratch may stay uninitialised, since each mode of DecodeETC2Block fills all 16 texels.
        BlockScratch scratch;
        DecodeETC2Block(ReadBigEndian64(block), false, scratch);
        WriteRGB565(scratch, target);
    });
}

void DecodeETC2RGBToRGBA32(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t destinationWidth, int32_t destinationHeight)
{
    ForEachBlock(destination, source, width, height, destinationWidth, destinationHeight, 8, 4, [](const uint8_t* block, const BlockTarget& target) {
        BlockScratch scratch;
        DecodeETC2Block(ReadBigEndian64(block), false, scratch);
        WriteRGBA32(scratch, target, true);
    });
}

void DecodeETC2PunchthroughToRGBA4444(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t destinationWidth, int32_t destinationHeight)
{
    ForEachBlock(destination, source, width, height, destinationWidth, destinationHeight, 8, 2, [](const uint8_t* block, const BlockTarget& target) {
        BlockScratch scratch;
        // Texel alpha is 0 or 255 here, which becomes 0 or 15 in the 4-bit channel.
        DecodeETC2Block(ReadBigEndian64(block), true, scratch);
        WriteRGBA4444(scratch, target, true);
    });
}

void DecodeETC2PunchthroughToRGBA32(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t destinationWidth, int32_t destinationHeight)
{
    ForEachBlock(destination, source, width, height, destinationWidth, destinationHeight, 8, 4, [](const uint8_t* block, const BlockTarget& target) {
        BlockScratch scratch;
        DecodeETC2Block(ReadBigEndian64(block), true, scratch);
        WriteRGBA32(scratch, target, true);
    });
}

void DecodeETC2RGBA8ToRGBA4444(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t destinationWidth, int32_t destinationHeight)
{
    ForEachBlock(destination, source, width, height, destinationWidth, destinationHeight, 16, 2, [](const uint8_t* block, const BlockTarget& target) {
        BlockScratch scratch;
        DecodeETC2RGBA8Block(block, scratch);
        WriteRGBA4444(scratch, target, true);
    });
}

void DecodeETC2RGBA8ToRGBA32(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t destinationWidth, int32_t destinationHeight)
{
    ForEachBlock(destination, source, width, height, destinationWidth, destinationHeight, 16, 4, [](const uint8_t* block, const BlockTarget& target) {
        BlockScratch scratch;
        DecodeETC2RGBA8Block(block, scratch);
        WriteRGBA32(scratch, target, true);
    });
}

void DecodeEACRToR8(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t destinationWidth, int32_t destinationHeight)
{
    ForEachBlock(destination, source, width, height, destinationWidth, destinationHeight, 8, 1, [](const uint8_t* block, const BlockTarget& target) {
        // A single channel needs no RGBA scratch; the 16 values go straight to the destination.
        uint8_t values[16];
        DecodeEACBlock(ReadBigEndian64(block), values);
        WriteChannel(values, target, 1, 0);
    });
}

void DecodeEACRToRGBA32(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t destinationWidth, int32_t destinationHeight)
{
    ForEachBlock(destination, source, width, height, destinationWidth, destinationHeight, 8, 4, [](const uint8_t* block, const BlockTarget& target) {
        uint8_t values[16];
        DecodeEACBlock(ReadBigEndian64(block), values);
        // The fill covers all four bytes of each texel, so it has to come before the red values
        // are written.
        FillOpaqueBlack(target);
        WriteChannel(values, target, 4, 0);
    });
}

namespace
{
// Decodes both EAC halves of an RG block into bytes 0 and 1 of texels `texelBytes` apart.
void DecodeEACRGBlock(const uint8_t* block, const BlockTarget& target, int32_t texelBytes)
{
    uint8_t red[16];
    uint8_t green[16];
    // The first 8 bytes of the block hold red and the next 8 green, each a complete EAC block with
    // its own base and table.
    DecodeEACBlock(ReadBigEndian64(block), red);
    DecodeEACBlock(ReadBigEndian64(block + 8), green);
    WriteChannel(red, target, texelBytes, 0);
    WriteChannel(green, target, texelBytes, 1);
}
}

void DecodeEACRGToRG16(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t destinationWidth, int32_t destinationHeight)
{
    ForEachBlock(destination, source, width, height, destinationWidth, destinationHeight, 16, 2, [](const uint8_t* block, const BlockTarget& target) {
        DecodeEACRGBlock(block, target, 2);
    });
}

void DecodeEACRGToRGBA32(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t destinationWidth, int32_t destinationHeight)
{
    ForEachBlock(destination, source, width, height, destinationWidth, destinationHeight, 16, 4, [](const uint8_t* block, const BlockTarget& target) {
        // Filling first leaves blue at 0 and alpha at 255, as DecodeEACRGBlock touches just bytes
        // 0 and 1 of each texel.
        FillOpaqueBlack(target);
        DecodeEACRGBlock(block, target, 4);
    });
}
