/*
 * Turns block-compressed images into plain pixels, picking one of three paths by the source
 * format. PVRTC is decoded here texel by texel: the colours of four surrounding blocks are blended
 * into a colour A and a colour B, which the texel's modulation weight then mixes. ASTC goes block
 * by block through the codec into a scratch buffer that is cropped into the destination, and the
 * ETC family is handed to a decoder function chosen from the format pair. The destination pitch is
 * counted in texels, and output is limited to the destination's rows.
 */
#include "Runtime/Graphics/Images/TextureDecompression.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "Platform/TextureCodecs/ASTCCodec.h"
#include "Runtime/Graphics/Images/BlockDecompression.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
// A colour with 8-bit channels, used for the PVRTC low-resolution colour images.
struct Colour8
{
    int32_t r, g, b, a;
};

uint32_t ReadLittleEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Widens a value to 8 bits by repeating its bit pattern from the top down, so 0 stays 0 and the
// highest value becomes 255. The 5-bit value 16 (10000) gives 16 << 3 = 128, then 16 >> 2 = 4 for
// the three bits left, together 132.
int32_t Replicate(uint32_t value, int32_t bits)
{
    uint32_t result = 0;
    for (int32_t filled = 8; filled > 0; filled -= bits)
        result |= filled >= bits ? value << (filled - bits) : value >> (bits - filled);
    return int32_t(result & 0xff);
}

// Colour B: opaque 5:5:5 or translucent 3:4:4:4 in bits 16-31 of the colour word.
Colour8 UnpackColourB(uint32_t word)
{
    const uint32_t half = word >> 16;
    if ((half & 0x8000u) != 0)
        return {Replicate((half >> 10) & 31, 5), Replicate((half >> 5) & 31, 5), Replicate(half & 31, 5), 255};
    return {Replicate((half >> 8) & 15, 4), Replicate((half >> 4) & 15, 4), Replicate(half & 15, 4), Replicate((half >> 12) & 7, 3)};
}

// Colour A: opaque 5:5:4 or translucent 3:4:4:3 in bits 1-15; bit 0 is the modulation mode.
Colour8 UnpackColourA(uint32_t word)
{
    const uint32_t half = word & 0xffffu;
    if ((half & 0x8000u) != 0)
        return {Replicate((half >> 10) & 31, 5), Replicate((half >> 5) & 31, 5), Replicate((half >> 1) & 15, 4), 255};
    return {Replicate((half >> 8) & 15, 4), Replicate((half >> 4) & 15, 4), Replicate((half >> 1) & 7, 3), Replicate((half >> 12) & 7, 3)};
}

int32_t FloorLog2(int32_t value)
{
    // Rounds down: 6 gives 2. Values below 2 give 0, so a grid one block wide would interleave no
    // bits.
    int32_t result = 0;
    while ((1 << (result + 1)) <= value)
        ++result;
    return result;
}

// The PVRTC block grid: blocks in Morton order, y bits below x bits, the larger side's extra bits
// on top. Blocks whose index lies past the data read as zero.
class PVRTCBlocks
{
public:
    // Keeps only a pointer to the data, which must outlive this object. The smaller side decides
    // how many coordinate bits interleave: 8 x 2 blocks give min(3, 1) = 1.
    PVRTCBlocks(const uint8_t* data, int32_t blocksX, int32_t blocksY)
        : m_Data(data), m_BlocksX(blocksX), m_BlocksY(blocksY), m_InterleavedBits(std::min(FloorLog2(blocksX), FloorLog2(blocksY)))
    {
    }

    int32_t BlocksX() const { return m_BlocksX; }
    int32_t BlocksY() const { return m_BlocksY; }

    // The 64-bit block at wrapped block coordinates: modulation word, colour word.
    void Read(int32_t x, int32_t y, uint32_t& modulation, uint32_t& colour) const
    {
        // The remainder takes the sign of the dividend in C++, so the side is added and a second
        // remainder taken: with 2 columns, -1 becomes -1, then 1, the last column. Callers rely on
        // this to pass neighbours across the image edge.
        x = ((x % m_BlocksX) + m_BlocksX) % m_BlocksX;
        y = ((y % m_BlocksY) + m_BlocksY) % m_BlocksY;
        const uint64_t index = MortonIndex(uint32_t(x), uint32_t(y));
        // Morton order leaves gaps when a side is not a power of two: in a 5 x 4 grid block (4, 3)
        // has index 16 + 5 = 21, past the 20 blocks. The test keeps the read inside the data.
        if (index >= uint64_t(m_BlocksX) * uint64_t(m_BlocksY))
        {
            modulation = 0;
            colour = 0;
            return;
        }
        modulation = ReadLittleEndian32(m_Data + index * 8);
        colour = ReadLittleEndian32(m_Data + index * 8 + 4);
    }

private:
    // Expects wrapped coordinates. In a 4 x 2 grid one bit interleaves: block (3, 1) takes 1 from
    // y, 2 from x and the remaining x bit as 1 << 2, which makes 7.
    uint64_t MortonIndex(uint32_t x, uint32_t y) const
    {
        uint64_t index = 0;
        for (int32_t bit = 0; bit < m_InterleavedBits; ++bit)
        {
            index |= uint64_t((y >> bit) & 1) << (2 * bit);
            index |= uint64_t((x >> bit) & 1) << (2 * bit + 1);
        }
        const uint64_t rest = m_BlocksX > m_BlocksY ? (x >> m_InterleavedBits) : (y >> m_InterleavedBits);
        return index | (rest << (2 * m_InterleavedBits));
    }

    const uint8_t* m_Data;
    int32_t m_BlocksX;
    int32_t m_BlocksY;
    int32_t m_InterleavedBits;
};

// The unpacked colours of the 2x2 blocks around a texel, kept while consecutive texels share them.
struct PVRTCNeighbourhood
{
    // A position that is not requested, since DecodePVRTC starts at -1; the first Load therefore
    // always fills the colour arrays, which have no initial values.
    int32_t left = -1000000;
    int32_t top = -1000000;
    Colour8 a[4];  // top-left, top-right, bottom-left, bottom-right
    Colour8 b[4];

    // The cache key is the block position alone, so one instance must stay with one PVRTCBlocks.
    // The position may be -1 or reach past the last block, because Read wraps it.
    void Load(const PVRTCBlocks& blocks, int32_t blockLeft, int32_t blockTop)
    {
        if (blockLeft == left && blockTop == top)
            return;
        left = blockLeft;
        top = blockTop;
        for (int32_t i = 0; i < 4; ++i)
        {
            uint32_t modulation, colour;
            blocks.Read(blockLeft + (i & 1), blockTop + (i >> 1), modulation, colour);
            a[i] = UnpackColourA(colour);
            b[i] = UnpackColourB(colour);
        }
    }
};

// The four weights add up to blockWidth * blockHeight, and adding half of that rounds to nearest.
// With 4 x 4 blocks, fx = 1, fy = 0, black on the left and 255 on the right, the sum is 255 * 1 *
// 4 = 1020 and (1020 + 8) / 16 = 64.
int32_t Bilinear(const int32_t corner[4], int32_t fx, int32_t fy, int32_t blockWidth, int32_t blockHeight)
{
    const int32_t total = blockWidth * blockHeight;
    const int32_t sum = corner[0] * (blockWidth - fx) * (blockHeight - fy) + corner[1] * fx * (blockHeight - fy)
        + corner[2] * (blockWidth - fx) * fy + corner[3] * fx * fy;
    return (sum + total / 2) / total;
}

Colour8 Interpolate(const Colour8 colours[4], int32_t fx, int32_t fy, int32_t blockWidth, int32_t blockHeight)
{
    const int32_t r[4] = {colours[0].r, colours[1].r, colours[2].r, colours[3].r};
    const int32_t g[4] = {colours[0].g, colours[1].g, colours[2].g, colours[3].g};
    const int32_t b[4] = {colours[0].b, colours[1].b, colours[2].b, colours[3].b};
    const int32_t a[4] = {colours[0].a, colours[1].a, colours[2].a, colours[3].a};
    return {Bilinear(r, fx, fy, blockWidth, blockHeight), Bilinear(g, fx, fy, blockWidth, blockHeight), Bilinear(b, fx, fy, blockWidth, blockHeight),
        Bilinear(a, fx, fy, blockWidth, blockHeight)};
}

// Eighths of colour B for the stored 2-bit modulation values.
const int32_t kModulationWeights[4] = {0, 3, 5, 8};

// A stored 2-bit modulation value of texel (x, y) of the 2-bit-per-texel interpolated mode, at a
// position whose x + y is even; the block's 16 stored values lie in checkerboard order.
int32_t StoredTwoBitValue(const PVRTCBlocks& blocks, int32_t x, int32_t y)
{
    // A shift rounds down where division would round towards zero: x = -1 must land in block -1,
    // not block 0. The local coordinates below match this, turning -1 into column 7 or row 3.
    const int32_t blockX = x >> 3;
    const int32_t blockY = y >> 2;
    uint32_t modulation, colour;
    blocks.Read(blockX, blockY, modulation, colour);
    const int32_t localX = ((x % 8) + 8) % 8;
    const int32_t localY = ((y % 4) + 4) % 4;
    // Each row of 8 texels stores 4 values, so halving the texel number gives the slot: texel (1,
    // 1) is number 9 and uses slot 4. Its neighbour (0, 1) would get the same slot, which is why x
    // + y must be even.
    const int32_t index = (localY * 8 + localX) >> 1;
    return int32_t((modulation >> (2 * index)) & 3);
}

// Modulation weight in eighths of texel (x, y) of the whole image, and whether it is punched out.
int32_t ModulationWeight(const PVRTCBlocks& blocks, int32_t x, int32_t y, bool twoBitsPerTexel, bool& transparent)
{
    transparent = false;
    const int32_t blockWidth = twoBitsPerTexel ? 8 : 4;
    uint32_t modulation, colour;
    blocks.Read(x / blockWidth, y / 4, modulation, colour);
    const int32_t localX = x % blockWidth;
    const int32_t localY = y % 4;
    const bool modeFlag = (colour & 1) != 0;
    if (!twoBitsPerTexel)
    {
        const int32_t value = int32_t((modulation >> (2 * (localY * 4 + localX))) & 3);
        if (!modeFlag)
            return kModulationWeights[value];
        // With the mode flag set, the values mean colour A, an even mix, the same even mix with
        // alpha 0, and colour B. A punched-out texel still gets the mixed colour.
        transparent = value == 2;
        return value == 0 ? 0 : (value == 3 ? 8 : 4);
    }
    // Without the flag the 32 bits of the word serve the 8 x 4 texels one each, choosing pure A or
    // pure B.
    if (!modeFlag)
        return ((modulation >> (localY * 8 + localX)) & 1) != 0 ? 8 : 0;
    if (((localX + localY) & 1) == 0)
        return kModulationWeights[StoredTwoBitValue(blocks, x, y)];
    // The four direct neighbours of an odd position are all even, so each has a stored value. They
    // may lie in another block or across the image edge, hence image coordinates rather than local
    // ones. Weights 0, 3, 5 and 8 average to (16 + 2) / 4 = 4.
    const int32_t sum = kModulationWeights[StoredTwoBitValue(blocks, x - 1, y)] + kModulationWeights[StoredTwoBitValue(blocks, x + 1, y)]
        + kModulationWeights[StoredTwoBitValue(blocks, x, y - 1)] + kModulationWeights[StoredTwoBitValue(blocks, x, y + 1)];
    return (sum + 2) / 4;
}

// Decodes blocks of an ETC, ETC2 or EAC format with the decoder its destination format selects.
bool DecodeETCFamily(TextureFormat format, TextureFormat destinationFormat, int32_t width, int32_t height, const uint8_t* source,
    int32_t destinationPitch, int32_t destinationRows, uint8_t* destination)
{
    typedef void (*Decoder)(uint8_t*, const uint8_t*, int32_t, int32_t, int32_t, int32_t);
    Decoder decoder = nullptr;
    // Each format has one compact destination; whatever else is asked for is written as RGBA32, so
    // the destination needs room for 4 bytes a texel then. An unlisted format fails before
    // anything is written.
    switch (format)
    {
        case kTexFormatETCRGB:
        case kTexFormatETC2RGB:
            // ETC2 extends ETC1 compatibly, so one decoder reads both.
            decoder = destinationFormat == kTexFormatRGB565 ? DecodeETC2RGBToRGB565 : DecodeETC2RGBToRGBA32;
            break;
        case kTexFormatETC2Punchthrough:
            decoder = destinationFormat == kTexFormatRGBA4444 ? DecodeETC2PunchthroughToRGBA4444 : DecodeETC2PunchthroughToRGBA32;
            break;
        case kTexFormatETC2RGBA:
            decoder = destinationFormat == kTexFormatRGBA4444 ? DecodeETC2RGBA8ToRGBA4444 : DecodeETC2RGBA8ToRGBA32;
            break;
        case kTexFormatEACR:
            decoder = destinationFormat == kTexFormatR8 ? DecodeEACRToR8 : DecodeEACRToRGBA32;
            break;
        case kTexFormatEACRG:
            decoder = destinationFormat == kTexFormatRG16 ? DecodeEACRGToRG16 : DecodeEACRGToRGBA32;
            break;
        default:
            return false;
    }
    // The decoders write whole visible blocks; rows past the destination are not written.
    decoder(destination, source, width, height, destinationPitch, destinationRows);
    return true;
}
}

void DecodePVRTC(const uint8_t* source, int32_t width, int32_t height, bool twoBitsPerTexel, int32_t destinationPitch, int32_t destinationRows, uint8_t* destination)
{
    if (source == nullptr || destination == nullptr || width <= 0 || height <= 0)
        return;
    const int32_t blockWidth = twoBitsPerTexel ? 8 : 4;
    const int32_t blockHeight = 4;
    // The minimum of two blocks each way counts for the source size: even a 2 x 2 image needs 4
    // blocks, 32 bytes.
    const PVRTCBlocks blocks(source, std::max((width + blockWidth - 1) / blockWidth, 2), std::max((height + blockHeight - 1) / blockHeight, 2));
    const int32_t rows = std::min(height, destinationRows);
    // Texels beyond the pitch are dropped, as they would run into the next row.
    const int32_t columns = std::min(width, destinationPitch);
    PVRTCNeighbourhood neighbourhood;
    for (int32_t y = 0; y < rows; ++y)
    {
        // Block colours sit at block centres; a texel mixes the four blocks whose centres surround it.
        const int32_t offsetY = y - blockHeight / 2;
        // Offsets before the first block centre are negative and would divide to 0, so they are
        // sent to block -1 explicitly. Row 0 has offset -2, top -1 and fy = -2 + 4 = 2, halfway
        // between the wrapped last row of blocks and the first.
        const int32_t top = offsetY >= 0 ? offsetY / blockHeight : -1;
        const int32_t fy = offsetY - top * blockHeight;
        // The 64-bit product keeps large images from overflowing the offset.
        uint8_t* row = destination + int64_t(y) * destinationPitch * 4;
        for (int32_t x = 0; x < columns; ++x)
        {
            const int32_t offsetX = x - blockWidth / 2;
            const int32_t left = offsetX >= 0 ? offsetX / blockWidth : -1;
            const int32_t fx = offsetX - left * blockWidth;
            neighbourhood.Load(blocks, left, top);
            const Colour8 a = Interpolate(neighbourhood.a, fx, fy, blockWidth, blockHeight);
            const Colour8 b = Interpolate(neighbourhood.b, fx, fy, blockWidth, blockHeight);
            bool transparent;
            const int32_t weight = ModulationWeight(blocks, x, y, twoBitsPerTexel, transparent);
            uint8_t* texel = row + x * 4;
            // The weight counts eighths of colour B and the division truncates: black A and white
            // B at weight 3 give 255 * 3 / 8 = 95.
            texel[0] = uint8_t((a.r * (8 - weight) + b.r * weight) / 8);
            texel[1] = uint8_t((a.g * (8 - weight) + b.g * weight) / 8);
            texel[2] = uint8_t((a.b * (8 - weight) + b.b * weight) / 8);
            texel[3] = transparent ? 0 : uint8_t((a.a * (8 - weight) + b.a * weight) / 8);
        }
    }
}

namespace
{
void ASTCErrorHandler(const char* file, int32_t line)
{
    PrintToConsole("ASTCenc: Internal error: File=%s Line=%d\n", file, line);
}
}

bool DecodeASTCImage(const uint8_t* source, int32_t width, int32_t height, int32_t destinationPitch, int32_t destinationRows,
    uint8_t* destination, int32_t blockWidth, int32_t blockHeight)
{
    if (source == nullptr || destination == nullptr || width <= 0 || height <= 0 || blockWidth <= 0 || blockHeight <= 0)
        return false;
    // The callback is set once per process, before the first block is decoded; threads that arrive
    // meanwhile wait in call_once until it is in place.
    static std::once_flag s_ErrorHandlerInstalled;
    std::call_once(s_ErrorHandlerInstalled, []() { ASTCSetErrorCallback(ASTCErrorHandler); });
    const int32_t blocksX = (width + blockWidth - 1) / blockWidth;
    const int32_t blocksY = (height + blockHeight - 1) / blockHeight;
    const int32_t rows = std::min(height, destinationRows);
    const int32_t columns = std::min(width, destinationPitch);
    // Room for the largest two-dimensional ASTC block, so blockWidth and blockHeight must each be
    // 12 or less.
    uint8_t decoded[12 * 12 * 4];
    for (int32_t by = 0; by < blocksY && by * blockHeight < rows; ++by)
        for (int32_t bx = 0; bx < blocksX && bx * blockWidth < columns; ++bx)
        {
            // Blocks are 16 bytes whatever their footprint, and a source row spans blocksX blocks
            // even when the destination shows fewer columns. A failure stops the decoding but
            // leaves the blocks copied so far in the destination.
            if (!ASTCDecodeBlockRGBA8(source + (int64_t(by) * blocksX + bx) * 16, blockWidth, blockHeight, decoded, blockWidth * 4))
                return false;
            // Edge blocks are cropped: at 25 columns and 10-texel blocks, the third block shows
            // min(10, 25 - 20) = 5 columns. Decoding to the scratch buffer first keeps the hidden
            // texels out of the destination.
            const int32_t visibleColumns = std::min(blockWidth, columns - bx * blockWidth);
            const int32_t visibleRows = std::min(blockHeight, rows - by * blockHeight);
            for (int32_t y = 0; y < visibleRows; ++y)
                memcpy(destination + (int64_t(by * blockHeight + y) * destinationPitch + bx * blockWidth) * 4, decoded + y * blockWidth * 4,
                    size_t(visibleColumns) * 4);
        }
    return true;
}

bool DecompressNativeTextureFormat(TextureFormat format, TextureFormat destinationFormat, int32_t width, int32_t height,
    const uint8_t* source, int32_t destinationPitch, int32_t destinationRows, uint8_t* destination)
{
    if (source == nullptr || destination == nullptr || width <= 0 || height <= 0 || destinationPitch <= 0 || destinationRows <= 0)
        return false;
    if (IsPVRTCTextureFormat(format))
    {
        // The remaining PVRTC formats are taken as 4 bits per texel. This path and the ASTC one
        // ignore destinationFormat and write RGBA32.
        const bool twoBits = format == kTexFormatPVRTC2RGB || format == kTexFormatPVRTC2RGBA;
        DecodePVRTC(source, width, height, twoBits, destinationPitch, destinationRows, destination);
        // DecodePVRTC reports no result; the arguments it would reject were already turned away
        // above.
        return true;
    }
    if (IsASTCTextureFormat(format))
    {
        // One size serves both directions, so the ASTC formats here are treated as having square
        // blocks.
        const int32_t blockSize = GetTextureFormatBlockWidth(format);
        return DecodeASTCImage(source, width, height, destinationPitch, destinationRows, destination, blockSize, blockSize);
    }
    // Comes last because it also settles unknown formats, by returning false.
    return DecodeETCFamily(format, destinationFormat, width, height, source, destinationPitch, destinationRows, destination);
}
