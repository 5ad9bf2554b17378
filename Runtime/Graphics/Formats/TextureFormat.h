#pragma once

#include <cstdint>

// The serialized texture format id (`m_TextureFormat`, `m_Format`) and its per-id facts: bytes per
// pixel, validity, block compression, decode and rounding sizes, pixel classes and the graphics
// formats it stands for. Every query is a table look-up or a range test; ids outside the table
// (anything but 0-65 and 1000-1002) read as format 0.
typedef int32_t TextureFormat;

enum : TextureFormat
{
    kTexFormatNone = 0,
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatR16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRHalf = 15,
    kTexFormatRGHalf = 16,
    kTexFormatRGBAHalf = 17,
    kTexFormatRFloat = 18,
    kTexFormatRGFloat = 19,
    kTexFormatRGBAFloat = 20,
    kTexFormatVideoYUV = 21,
    kTexFormatRGB9E5 = 22,
    kTexFormatRGBFloat = 23,
    kTexFormatBC6H = 24,
    kTexFormatBC7 = 25,
    kTexFormatBC4 = 26,
    kTexFormatBC5 = 27,
    kTexFormatDXT1Crunched = 28,
    kTexFormatDXT5Crunched = 29,
    kTexFormatPVRTC2RGB = 30,
    kTexFormatPVRTC2RGBA = 31,
    kTexFormatPVRTC4RGB = 32,
    kTexFormatPVRTC4RGBA = 33,
    kTexFormatETCRGB = 34,
    kTexFormatEACR = 41,
    kTexFormatEACRSigned = 42,
    kTexFormatEACRG = 43,
    kTexFormatEACRGSigned = 44,
    kTexFormatETC2RGB = 45,
    kTexFormatETC2Punchthrough = 46,
    kTexFormatETC2RGBA = 47,
    kTexFormatASTCRGB4x4 = 48,
    kTexFormatASTCRGB12x12 = 53,
    kTexFormatASTCRGBA4x4 = 54,
    kTexFormatASTCRGBA12x12 = 59,
    kTexFormatETCRGBLegacy = 60,
    kTexFormatETCRGBALegacy = 61,
    kTexFormatRG16 = 62,
    kTexFormatR8 = 63,
    kTexFormatETCRGBCrunched = 64,
    kTexFormatETC2RGBACrunched = 65,
    kTexFormatABGR32 = 1000,    // engine-internal: A, B, G, R bytes
    kTexFormatByte = 1001,      // engine-internal: one byte
    kTexFormatARGB1555 = 1002,  // engine-internal: A 1 bit (15), R 5 (10-14), G 5 (5-9), B 5 (0-4)
};

int32_t GetBytesPerPixel(TextureFormat format);
inline int32_t GetRowBytesFromWidthAndFormat(int32_t width, TextureFormat format) { return width * GetBytesPerPixel(format); }

bool IsValidTextureFormat(TextureFormat format);        // 1-34, 41-65
bool IsCompressedTextureFormat(TextureFormat format);   // 10-12, 24-34, 41-59, 64, 65
bool IsCrunchedTextureFormat(TextureFormat format);     // 28, 29, 64, 65
bool IsASTCTextureFormat(TextureFormat format);         // 48-59
bool IsPVRTCTextureFormat(TextureFormat format);        // 30-33
int32_t GetPlainBytesPerPixel(TextureFormat format);    // 0 for block formats
int32_t GetTextureSizeRoundingBlock(TextureFormat format);
int32_t GetMinimumDecodeDimension(TextureFormat format);
bool IsFloat32TextureFormat(TextureFormat format);
bool IsHalfTextureFormat(TextureFormat format);
bool IsHighDynamicRangeFormat(TextureFormat format);
bool HasAlphaChannel(TextureFormat format);
bool IsReadPixelsFormat(TextureFormat format, int32_t renderer);
TextureFormat GetUncrunchedFormat(TextureFormat format);
// Texels per block side of a block format (ASTC 4-12, 4 for the others), 1 for plain formats.
int32_t GetTextureFormatBlockWidth(TextureFormat format);
// Bytes of one block of a block format (8 or 16), 0 for plain formats.
int32_t GetTextureFormatBlockBytes(TextureFormat format);
// True for the formats whose pixels an image view keeps (1-8, 13-23, 62, 63, 1000, 1002).
bool HasPlainPixels(TextureFormat format);

// The graphics format of a texture format: its sRGB variant when `sRGB` is asked and there is one,
// else the linear one; 0 for formats without one.
int32_t GetGraphicsFormatForTextureFormat(TextureFormat format, bool sRGB);
// The same look-up by colour-space index (0 linear, 1 sRGB), as texture uploads and the managed
// graphics-format utility call it.
inline int32_t GetGraphicsFormat(TextureFormat format, int32_t sRGBIndex) { return GetGraphicsFormatForTextureFormat(format, sRGBIndex == 1); }

// Images allocate this many zeroed bytes after their pixels, so row kernels may read one pixel past.
inline int32_t GetImagePaddingBytes() { return 16; }

// Render-texture format predicates.
bool IsDepthRenderTextureFormat(int32_t renderTextureFormat);
bool IsHDRRenderTextureFormat(int32_t renderTextureFormat);
