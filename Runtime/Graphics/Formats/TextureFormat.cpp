/*
 * Answers questions about a texture format id from two constant tables, one for the serialized ids
 * and one for the engine-internal ids. Most queries go through one look-up that turns an id into a
 * table row and then return a column or test a flag bit, so a fact changed in a row reaches those
 * queries at once. The family tests, the read-back list and the uncrunch mapping work on the id
 * itself and must be kept in step by hand. Nothing here is written after start-up, so the calls
 * need no order.
 */
#include "Runtime/Graphics/Formats/TextureFormat.h"

namespace
{
// Each class is a bit of its own, so a row can belong to several: format 17 is valid, has alpha,
// is half, is HDR and is plain.
enum TextureFormatFlags : uint16_t
{
    kValid = 0x1,
    kCompressed = 0x2,
    kAlpha = 0x4,
    kFloat32 = 0x8,
    kHalf = 0x10,
    kHDR = 0x20,
    kPlain = 0x40,      // an image view keeps its pixels
    kCrunched = 0x80,
};

// The rows below fill these fields by position, so a field added or moved here shifts the meaning
// of the values in both tables.
struct TextureFormatInfo
{
    uint8_t bytesPerPixel;       // 0 for block formats
    uint8_t blockWidth;          // texels per block side; 1 for plain formats
    uint8_t blockBytes;          // 0 for plain formats
    uint8_t roundingBlock;       // device sizes round up to it
    uint8_t minimumDecodeDimension;
    // The graphics format columns are 8 bits wide. The largest number in use is 141, and one above
    // 255 would need a wider type.
    uint8_t linearGraphicsFormat;
    uint8_t sRGBGraphicsFormat;  // 0 when there is no sRGB variant
    uint16_t flags;              // TextureFormatFlags
};

// Ids 0 to 65.
const TextureFormatInfo kTextureFormats[] = {
    {0, 1, 0, 1, 1, 0, 0, 0},  // 0
    {1, 1, 0, 1, 1, 54, 0, kValid | kAlpha | kPlain},  // 1
    {2, 1, 0, 1, 1, 67, 0, kValid | kAlpha | kPlain},  // 2
    {3, 1, 0, 1, 1, 7, 3, kValid | kPlain},  // 3
    {4, 1, 0, 1, 1, 8, 4, kValid | kAlpha | kPlain},  // 4
    {4, 1, 0, 1, 1, 88, 87, kValid | kAlpha | kPlain},  // 5
    {16, 1, 0, 1, 1, 89, 0, kValid | kAlpha | kFloat32 | kHDR | kPlain},  // 6
    {2, 1, 0, 1, 1, 69, 0, kValid | kPlain},  // 7
    {3, 1, 0, 1, 1, 58, 56, kValid | kPlain},  // 8
    {2, 1, 0, 1, 1, 21, 0, kValid},  // 9
    {0, 4, 8, 4, 4, 97, 96, kValid | kCompressed},  // 10
    {0, 4, 16, 4, 4, 99, 98, kValid | kCompressed | kAlpha},  // 11
    {0, 4, 16, 4, 4, 101, 100, kValid | kCompressed | kAlpha},  // 12
    {2, 1, 0, 1, 1, 66, 0, kValid | kAlpha | kPlain},  // 13
    {4, 1, 0, 1, 1, 59, 57, kValid | kAlpha | kPlain},  // 14
    {2, 1, 0, 1, 1, 45, 0, kValid | kHalf | kHDR | kPlain},  // 15
    {4, 1, 0, 1, 1, 46, 0, kValid | kHalf | kHDR | kPlain},  // 16
    {8, 1, 0, 1, 1, 48, 0, kValid | kAlpha | kHalf | kHDR | kPlain},  // 17
    {4, 1, 0, 1, 1, 49, 0, kValid | kFloat32 | kHDR | kPlain},  // 18
    {8, 1, 0, 1, 1, 50, 0, kValid | kFloat32 | kHDR | kPlain},  // 19
    {16, 1, 0, 1, 1, 52, 0, kValid | kAlpha | kFloat32 | kHDR | kPlain},  // 20
    {2, 1, 0, 1, 1, 141, 0, kValid | kPlain},  // 21
    {4, 1, 0, 1, 1, 73, 0, kValid | kHDR | kPlain},  // 22
    {12, 1, 0, 1, 1, 51, 0, kValid | kFloat32 | kHDR | kPlain},  // 23
    {0, 4, 16, 4, 4, 106, 0, kValid | kCompressed | kHDR},  // 24
    {0, 4, 16, 4, 4, 109, 108, kValid | kCompressed | kAlpha},  // 25
    {0, 4, 8, 4, 4, 102, 0, kValid | kCompressed},  // 26
    {0, 4, 16, 4, 4, 104, 0, kValid | kCompressed},  // 27
    {0, 4, 16, 4, 1, 97, 96, kValid | kCompressed | kCrunched},  // 28
    {0, 4, 16, 4, 1, 101, 100, kValid | kCompressed | kAlpha | kCrunched},  // 29
    {0, 4, 16, 1, 16, 111, 110, kValid | kCompressed},  // 30
    {0, 4, 16, 1, 16, 115, 114, kValid | kCompressed | kAlpha},  // 31
    {0, 4, 16, 1, 8, 113, 112, kValid | kCompressed},  // 32
    {0, 4, 16, 1, 8, 117, 116, kValid | kCompressed | kAlpha},  // 33
    {0, 4, 8, 4, 4, 118, 119, kValid | kCompressed},  // 34
    {0, 1, 0, 1, 1, 0, 0, 0},  // 35
    {0, 1, 0, 1, 1, 0, 0, 0},  // 36
    {0, 1, 0, 1, 1, 0, 0, 0},  // 37
    {0, 1, 0, 1, 1, 0, 0, 0},  // 38
    {0, 1, 0, 1, 1, 0, 0, 0},  // 39
    {0, 1, 0, 1, 1, 0, 0, 0},  // 40
    {0, 4, 8, 4, 4, 125, 0, kValid | kCompressed},  // 41
    {0, 4, 8, 4, 4, 126, 0, kValid | kCompressed},  // 42
    {0, 4, 16, 4, 4, 127, 0, kValid | kCompressed},  // 43
    {0, 4, 16, 4, 4, 128, 0, kValid | kCompressed},  // 44
    {0, 4, 8, 4, 4, 120, 119, kValid | kCompressed},  // 45
    {0, 4, 8, 4, 4, 122, 121, kValid | kCompressed | kAlpha},  // 46
    {0, 4, 16, 4, 4, 124, 123, kValid | kCompressed | kAlpha},  // 47
    {0, 4, 16, 1, 1, 130, 129, kValid | kCompressed},  // 48
    {0, 5, 16, 1, 1, 132, 131, kValid | kCompressed},  // 49
    {0, 6, 16, 1, 1, 134, 133, kValid | kCompressed},  // 50
    {0, 8, 16, 1, 1, 136, 135, kValid | kCompressed},  // 51
    {0, 10, 16, 1, 1, 138, 137, kValid | kCompressed},  // 52
    {0, 12, 16, 1, 1, 140, 139, kValid | kCompressed},  // 53
    {0, 4, 16, 1, 1, 130, 129, kValid | kCompressed | kAlpha},  // 54
    {0, 5, 16, 1, 1, 132, 131, kValid | kCompressed | kAlpha},  // 55
    {0, 6, 16, 1, 1, 134, 133, kValid | kCompressed | kAlpha},  // 56
    {0, 8, 16, 1, 1, 136, 135, kValid | kCompressed | kAlpha},  // 57
    {0, 10, 16, 1, 1, 138, 137, kValid | kCompressed | kAlpha},  // 58
    {0, 12, 16, 1, 1, 140, 139, kValid | kCompressed | kAlpha},  // 59
    {0, 4, 8, 1, 8, 118, 0, kValid},  // 60
    {0, 4, 16, 1, 8, 124, 0, kValid | kAlpha},  // 61
    {2, 1, 0, 1, 1, 6, 0, kValid | kPlain},  // 62
    {1, 1, 0, 1, 1, 5, 0, kValid | kPlain},  // 63
    {0, 4, 16, 4, 4, 118, 119, kValid | kCompressed | kCrunched},  // 64
    {0, 4, 16, 4, 4, 124, 123, kValid | kCompressed | kAlpha | kCrunched},  // 65
};
// Catches a missing or extra row, but not two rows in the wrong order: the position of a row is
// its id. The bound in GetInfo has to grow together with this count.
static_assert(sizeof(kTextureFormats) / sizeof(kTextureFormats[0]) == 66, "texture formats 0 to 65");

// Ids 1000 to 1002.
const TextureFormatInfo kInternalTextureFormats[] = {
    {4, 1, 0, 1, 1, 0, 0, kPlain},  // 1000
    {1, 1, 0, 1, 1, 0, 0, 0},  // 1001
    {2, 1, 0, 1, 1, 0, 0, kPlain},  // 1002
};

// Ids outside both tables read as format 0.
const TextureFormatInfo& GetInfo(TextureFormat format)
{
    // The id is signed, so the lower bound is needed too: -1 would otherwise index in front of the
    // table.
    if (format >= 0 && format < 66)
        return kTextureFormats[format];
    // Id 1002 becomes index 2. No assertion ties this range to the length of the internal table,
    // so a new row there needs a new upper bound here.
    if (format >= 1000 && format <= 1002)
        return kInternalTextureFormats[format - 1000];
    // Row 0 has no flags and zero byte counts, yet its block width is 1, so code that divides by
    // the block width still works for an unknown id.
    return kTextureFormats[0];
}

// With several bits in `flag` this is true when at least one of them is set, not only when all
// are.
bool HasFlag(TextureFormat format, uint16_t flag)
{
    return (GetInfo(format).flags & flag) != 0;
}
}

int32_t GetBytesPerPixel(TextureFormat format) { return GetInfo(format).bytesPerPixel; }
// False for 1000 to 1002, whose rows leave out kValid although they have a pixel size.
bool IsValidTextureFormat(TextureFormat format) { return HasFlag(format, kValid); }
// Formats 60 and 61 do not carry this flag although they are stored in blocks of 8 and 16 bytes.
// Code that needs the storage layout should ask for the block bytes instead.
bool IsCompressedTextureFormat(TextureFormat format) { return HasFlag(format, kCompressed); }
bool IsCrunchedTextureFormat(TextureFormat format) { return HasFlag(format, kCrunched); }
// A range test that relies on ids 48 to 59 being contiguous: 48 to 53 without alpha, then 54 to 59
// with it.
bool IsASTCTextureFormat(TextureFormat format) { return format >= kTexFormatASTCRGB4x4 && format <= kTexFormatASTCRGBA12x12; }
bool IsPVRTCTextureFormat(TextureFormat format) { return format >= kTexFormatPVRTC2RGB && format <= kTexFormatPVRTC4RGBA; }
// Format 4 gives 4 and format 12 gives 0. Formats 60 and 61 pass the compression test as
// uncompressed but still give 0, because their rows hold no pixel size.
int32_t GetPlainBytesPerPixel(TextureFormat format) { return IsCompressedTextureFormat(format) ? 0 : GetBytesPerPixel(format); }
int32_t GetTextureSizeRoundingBlock(TextureFormat format) { return GetInfo(format).roundingBlock; }
int32_t GetMinimumDecodeDimension(TextureFormat format) { return GetInfo(format).minimumDecodeDimension; }
bool IsFloat32TextureFormat(TextureFormat format) { return HasFlag(format, kFloat32); }
bool IsHalfTextureFormat(TextureFormat format) { return HasFlag(format, kHalf); }
// Wider than the two float classes together: 22 and 24 are HDR but neither Float32 nor Half.
bool IsHighDynamicRangeFormat(TextureFormat format) { return HasFlag(format, kHDR); }
bool HasAlphaChannel(TextureFormat format) { return HasFlag(format, kAlpha); }
// Not the same as having a pixel size: 9 and 1001 have 2 and 1 bytes per pixel but no kPlain flag.
bool HasPlainPixels(TextureFormat format) { return HasFlag(format, kPlain); }
int32_t GetTextureFormatBlockWidth(TextureFormat format) { return GetInfo(format).blockWidth; }
int32_t GetTextureFormatBlockBytes(TextureFormat format) { return GetInfo(format).blockBytes; }

// The accepted formats are listed here and not flagged in the table, so a new format is refused
// until it gets a case.
bool IsReadPixelsFormat(TextureFormat format, int32_t renderer)
{
    switch (format)
    {
        case kTexFormatRGB24:
        case kTexFormatRGBA32:
        case kTexFormatARGB32:
        case kTexFormatARGBFloat:
        case kTexFormatRGBAHalf:
        case kTexFormatRGBAFloat:
        case kTexFormatRG16:
            return true;
        case kTexFormatRGB565:
            // The only case that depends on the renderer; the formats above are accepted whatever
            // value is passed.
            return renderer == 8 || renderer == 11 || renderer == 16;
        default:
            return false;
    }
}

// Maps 28 to 10, 29 to 12, 64 to 34 and 65 to 47, and returns other ids unchanged, unknown ones
// included. CalculateImageSize gives 0 for a crunched id, so the size of the unpacked image has to
// be asked with the result of this mapping.
TextureFormat GetUncrunchedFormat(TextureFormat format)
{
    switch (format)
    {
        case kTexFormatDXT1Crunched: return kTexFormatDXT1;
        case kTexFormatDXT5Crunched: return kTexFormatDXT5;
        case kTexFormatETCRGBCrunched: return kTexFormatETCRGB;
        case kTexFormatETC2RGBACrunched: return kTexFormatETC2RGBA;
        default: return format;
    }
}

int32_t GetGraphicsFormatForTextureFormat(TextureFormat format, bool sRGB)
{
    const TextureFormatInfo& info = GetInfo(format);
    // Format 4 gives 4 with sRGB and 8 without. Format 1 has 0 in its sRGB column, so it gives 54
    // either way.
    return sRGB && info.sRGBGraphicsFormat != 0 ? info.sRGBGraphicsFormat : info.linearGraphicsFormat;
}

// Render-texture ids are a separate numbering: 3 is a depth format here but a three-byte colour
// format as a TextureFormat. Both are int32_t, so the compiler does not notice when they are mixed
// up.
bool IsDepthRenderTextureFormat(int32_t renderTextureFormat)
{
    return renderTextureFormat == 1 || renderTextureFormat == 3;
}

// Shares no id with the depth formats above; ids not listed, negative ones included, give false.
bool IsHDRRenderTextureFormat(int32_t renderTextureFormat)
{
    switch (renderTextureFormat)
    {
        case 2: case 11: case 12: case 13: case 14: case 15: case 22:
            return true;
        default:
            return false;
    }
}
