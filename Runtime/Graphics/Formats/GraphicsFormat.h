#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"

// The engine-wide pixel format ids (GraphicsFormat, 0 to 146) and their constant descriptions.
enum
{
    kGraphicsFormatCount = 147,
    kTextureFormatUsageTableSize = 66,        // serialized texture formats 0 to 65
    kRenderTextureFormatUsageTableSize = 28,  // render-texture formats 0 to 27
    kRenderTextureFormatNone = 28,
};

enum GraphicsFormatFlags : uint32_t
{
    kGraphicsFormatCompressed = 0x1,
    kGraphicsFormatPacked = 0x2,
    kGraphicsFormatSRGB = 0x4,
    kGraphicsFormatNormalized = 0x8,
    kGraphicsFormatUnsigned = 0x10,
    kGraphicsFormatSigned = 0x20,
    kGraphicsFormatInteger = 0x40,
    kGraphicsFormatFloat = 0x80,
    kGraphicsFormatDepth = 0x100,
    kGraphicsFormatStencil = 0x200,
    kGraphicsFormatBlockPadded = 0x400,
    kGraphicsFormatUsage7Capable = 0x1000,
};

struct GraphicsFormatDesc
{
    uint8_t blockSize;            // bytes of one block; bytes per pixel for uncompressed formats
    uint8_t blockWidth;
    uint8_t blockHeight;
    uint8_t blockDepth;
    uint32_t channelSource[4];    // per R, G, B, A: 0-3 a channel, 4 constant zero, 5 constant one
    uint32_t fallbackFormat;      // next format to try when a usage is missing; 0 none
    uint32_t alphaFormat;         // the corresponding format with alpha; 0 none
    uint32_t textureFormat;       // the serialized texture format that stores it; 0 none
    uint32_t renderTextureFormat; // kRenderTextureFormatNone when none
    uint8_t colorComponents;
    uint8_t alphaComponents;
    const char* name;             // stored short name of packed and compressed formats
    uint32_t flags;               // GraphicsFormatFlags
};

// Ids outside 0 to 146 read as format 0 (None). The table never changes; queries allocate nothing.
const GraphicsFormatDesc& GetGraphicsFormatDesc(int32_t format);
inline uint32_t GetBlockSize(int32_t format) { return GetGraphicsFormatDesc(format).blockSize; }
inline uint32_t GetColorComponentCount(int32_t format) { return GetGraphicsFormatDesc(format).colorComponents; }
inline uint32_t GetAlphaComponentCount(int32_t format) { return GetGraphicsFormatDesc(format).alphaComponents; }
inline uint32_t GetTextureFormat(int32_t format) { return GetGraphicsFormatDesc(format).textureFormat; }
inline uint32_t GetRenderTextureFormat(int32_t format) { return GetGraphicsFormatDesc(format).renderTextureFormat; }
inline bool HasGraphicsFormatFlags(int32_t format, uint32_t flags) { return (GetGraphicsFormatDesc(format).flags & flags) == flags; }
inline bool IsCompressedFormat(int32_t format) { return HasGraphicsFormatFlags(format, kGraphicsFormatCompressed); }
inline bool IsSRGBFormat(int32_t format) { return HasGraphicsFormatFlags(format, kGraphicsFormatSRGB); }
inline bool IsIntegerFormat(int32_t format) { return HasGraphicsFormatFlags(format, kGraphicsFormatInteger); }
inline bool IsFloatFormat(int32_t format) { return HasGraphicsFormatFlags(format, kGraphicsFormatFloat); }
inline bool IsDepthFormat(int32_t format) { return HasGraphicsFormatFlags(format, kGraphicsFormatDepth); }
inline bool IsStencilFormat(int32_t format) { return HasGraphicsFormatFlags(format, kGraphicsFormatStencil); }
// Float formats of 2 (half) or 4 bytes per component.
bool IsHalfFormat(int32_t format);
bool IsFloat32Format(int32_t format);
// The packed 16-bit colour formats 66 to 72.
bool IsPacked16BitColorFormat(int32_t format);

// Bytes of one row: width x blockSize / blockWidth.
int64_t GetRowSize(int32_t width, int32_t format);
// 1, or the largest block extent of the block-padded formats (PVRTC, ETC, ETC2, EAC).
uint32_t GetMinimumImageDimension(int32_t format);
uint64_t ComputeImageSize(int32_t width, int32_t height, int32_t format);
inline uint64_t ComputeImageSetSize(int32_t width, int32_t height, int32_t count, int32_t format) { return ComputeImageSize(width, height, format) * uint64_t(count > 0 ? count : 0); }

// Converts `count` consecutive images: compressed sources are decoded, plain ones blitted.
void ConvertImageFormat(int32_t srcFormat, const void* src, int32_t dstFormat, void* dst, int64_t dstRowBytes, int32_t width, int32_t height, int32_t count);
void ConvertImageFormatDefaultPitch(int32_t srcFormat, const void* src, int32_t dstFormat, void* dst, int32_t width, int32_t height, int32_t count);

// The readable name ("RGBA8 sRGB", "RGBA Compressed DXT5 UNorm", "D24 UNorm S8 UInt") under the
// string label; BuildGraphicsFormatName writes it into a caller's buffer without allocating.
core::string GetGraphicsFormatString(int32_t format);
enum { kGraphicsFormatNameCapacity = 64 };
const char* BuildGraphicsFormatName(int32_t format, char (&buffer)[kGraphicsFormatNameCapacity]);
// Prints "WARNING: <name> format is not supported, decompressing texture" on the console.
void WarnDecompressingFormat(int32_t format);

// The usage a multisample count needs: {3, 1}, {9, 2}, {10, 4}, {11, 8}.
struct SampleCountUsage
{
    int32_t usage;
    int32_t samples;
};
enum { kSampleCountUsageCount = 4 };
// Index 0 to 3; any other reads as index 0.
SampleCountUsage GetSampleCountUsage(int32_t index);
// Index of the pair with this sample count; 0 when none matches.
int32_t FindSampleCountIndex(int32_t samples);

// The linear and sRGB graphics formats that a serialized texture format (0 to 65) or a
// render-texture format (0 to 27) corresponds to: the first of each kind in id order, 0 when
// there is none or the id is out of range.
struct GraphicsFormatPair
{
    int32_t linear;
    int32_t sRGB;
};
GraphicsFormatPair GetGraphicsFormatsForTextureFormat(int32_t textureFormat);
GraphicsFormatPair GetGraphicsFormatsForRenderTextureFormat(int32_t renderTextureFormat);
