#pragma once

#include <cstdint>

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

// Callers pass ids 0 to 146; the table never changes.
const GraphicsFormatDesc& GetGraphicsFormatDesc(int32_t format);
inline uint32_t GetTextureFormat(int32_t format) { return GetGraphicsFormatDesc(format).textureFormat; }
inline uint32_t GetRenderTextureFormat(int32_t format) { return GetGraphicsFormatDesc(format).renderTextureFormat; }
inline bool IsCompressedFormat(int32_t format) { return (GetGraphicsFormatDesc(format).flags & kGraphicsFormatCompressed) != 0; }
inline bool IsSRGBFormat(int32_t format) { return (GetGraphicsFormatDesc(format).flags & kGraphicsFormatSRGB) != 0; }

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
