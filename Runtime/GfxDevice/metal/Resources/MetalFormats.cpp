/*
 * Translates between the engine's numeric format codes and Metal's pixel and vertex formats, and
 * answers questions about a Metal format such as its bytes per pixel, block edge or blendability.
 * It keeps no state: each answer comes from a switch or a constant table, and unknown input gets
 * an Invalid format, 0, 1, false or a fixed fallback code, depending on the function. Texture and
 * render texture codes are separate numberings with their own tables. The two data type functions
 * share ShapeOf, which splits a shader data type into scalar kind, columns and rows.
 */
#include "Runtime/GfxDevice/metal/Resources/MetalFormats.h"

#include "Platform/Metal/MTLTexture.h"
#include "Platform/Metal/MTLVertexFormat.h"
#include "Runtime/Graphics/Mesh/Vertices/VertexChannelsInfo.h"
#include "Runtime/Utilities/BitUtility.h"

namespace
{
// One row of the texture format mapping: the pixel formats to create the texture with, and the
// texture format code reported for its upload data.
struct TextureFormatEntry
{
    uint32_t linear;
    uint32_t sRGB;     // the linear format when there is no sRGB form
    int32_t upload;    // -1: the texture format itself
};

// Several codes can share one pixel format, and the upload column then tells them apart from the
// layout the texture takes: codes 3, 5 and 8 become RGBA8 and name 4 as their upload format. A
// code not listed gets Invalid for both pixel formats.
TextureFormatEntry TextureFormatEntryFor(int32_t format)
{
    switch (format)
    {
        case 1: return {MTLPixelFormatA8Unorm, MTLPixelFormatA8Unorm, 1};
        case 2: case 13: return {MTLPixelFormatABGR4Unorm, MTLPixelFormatABGR4Unorm, 13};
        case 3: case 4: case 5: case 8: return {MTLPixelFormatRGBA8Unorm, MTLPixelFormatRGBA8Unorm_sRGB, 4};
        case 6: case 20: return {MTLPixelFormatRGBA32Float, MTLPixelFormatRGBA32Float, -1};
        case 7: return {MTLPixelFormatB5G6R5Unorm, MTLPixelFormatB5G6R5Unorm, 7};
        case 9: return {MTLPixelFormatR16Unorm, MTLPixelFormatR16Unorm, 9};
        case 14: return {MTLPixelFormatBGRA8Unorm, MTLPixelFormatBGRA8Unorm_sRGB, 14};
        case 15: return {MTLPixelFormatR16Float, MTLPixelFormatR16Float, 15};
        case 16: return {MTLPixelFormatRG16Float, MTLPixelFormatRG16Float, 16};
        case 17: return {MTLPixelFormatRGBA16Float, MTLPixelFormatRGBA16Float, 17};
        case 18: return {MTLPixelFormatR32Float, MTLPixelFormatR32Float, 18};
        case 19: return {MTLPixelFormatRG32Float, MTLPixelFormatRG32Float, 19};
        case 21: return {MTLPixelFormatGBGR422, MTLPixelFormatGBGR422, 21};
        case 22: return {MTLPixelFormatRGB9E5Float, MTLPixelFormatRGB9E5Float, 22};
        case 30: return {MTLPixelFormatPVRTC_RGB_2BPP, MTLPixelFormatPVRTC_RGB_2BPP_sRGB, 30};
        case 31: return {MTLPixelFormatPVRTC_RGBA_2BPP, MTLPixelFormatPVRTC_RGBA_2BPP_sRGB, 31};
        case 32: return {MTLPixelFormatPVRTC_RGB_4BPP, MTLPixelFormatPVRTC_RGB_4BPP_sRGB, 32};
        case 33: return {MTLPixelFormatPVRTC_RGBA_4BPP, MTLPixelFormatPVRTC_RGBA_4BPP_sRGB, 33};
        // Both codes share one pixel format, yet -1 makes each report itself as the upload format,
        // so no switch between them is signalled.
        case 34: case 45: return {MTLPixelFormatETC2_RGB8, MTLPixelFormatETC2_RGB8_sRGB, -1};
        case 41: return {MTLPixelFormatEAC_R11Unorm, MTLPixelFormatEAC_R11Unorm, 41};
        case 42: return {MTLPixelFormatEAC_R11Snorm, MTLPixelFormatEAC_R11Snorm, 42};
        case 43: return {MTLPixelFormatEAC_RG11Unorm, MTLPixelFormatEAC_RG11Unorm, 43};
        case 44: return {MTLPixelFormatEAC_RG11Snorm, MTLPixelFormatEAC_RG11Snorm, 44};
        case 46: return {MTLPixelFormatETC2_RGB8A1, MTLPixelFormatETC2_RGB8A1_sRGB, 46};
        case 47: return {MTLPixelFormatEAC_RGBA8, MTLPixelFormatEAC_RGBA8_sRGB, 47};
        // The ASTC codes come in two runs, 48 to 53 and 54 to 59, with the same block sizes in the
        // same order, so code n and code n + 6 give the same pixel formats.
        case 48: case 54: return {MTLPixelFormatASTC_4x4_LDR, MTLPixelFormatASTC_4x4_sRGB, -1};
        case 49: case 55: return {MTLPixelFormatASTC_5x5_LDR, MTLPixelFormatASTC_5x5_sRGB, -1};
        case 50: case 56: return {MTLPixelFormatASTC_6x6_LDR, MTLPixelFormatASTC_6x6_sRGB, -1};
        case 51: case 57: return {MTLPixelFormatASTC_8x8_LDR, MTLPixelFormatASTC_8x8_sRGB, -1};
        case 52: case 58: return {MTLPixelFormatASTC_10x10_LDR, MTLPixelFormatASTC_10x10_sRGB, -1};
        case 53: case 59: return {MTLPixelFormatASTC_12x12_LDR, MTLPixelFormatASTC_12x12_sRGB, -1};
        case 62: return {MTLPixelFormatRG8Unorm, MTLPixelFormatRG8Unorm_sRGB, 62};
        case 63: return {MTLPixelFormatR8Unorm, MTLPixelFormatR8Unorm_sRGB, 63};
        default: return {MTLPixelFormatInvalid, MTLPixelFormatInvalid, -1};
    }
}

// A color format without an sRGB form repeats its linear format, so that a request for sRGB still
// yields a usable surface.
struct ColorSurfaceEntry
{
    uint32_t linear;
    uint32_t sRGB;
};

// Indexed directly by render texture format code, so the order of the rows is the mapping and a
// row can't be moved or dropped. Codes 1, 3 and 21 are held by Invalid rows that keep the later
// ones in place. Changing the number of rows also means changing the bound in
// GetMetalColorSurfaceFormat.
const ColorSurfaceEntry kColorSurfaceFormats[28] = {
    {MTLPixelFormatBGRA8Unorm, MTLPixelFormatBGRA8Unorm_sRGB}, {MTLPixelFormatInvalid, MTLPixelFormatInvalid},
    {MTLPixelFormatRGBA16Float, MTLPixelFormatRGBA16Float}, {MTLPixelFormatInvalid, MTLPixelFormatInvalid},
    {MTLPixelFormatB5G6R5Unorm, MTLPixelFormatB5G6R5Unorm}, {MTLPixelFormatABGR4Unorm, MTLPixelFormatABGR4Unorm},
    {MTLPixelFormatA1BGR5Unorm, MTLPixelFormatA1BGR5Unorm}, {MTLPixelFormatRGBA8Unorm, MTLPixelFormatRGBA8Unorm_sRGB},
    {MTLPixelFormatRGB10A2Unorm, MTLPixelFormatRGB10A2Unorm}, {MTLPixelFormatRG11B10Float, MTLPixelFormatRG11B10Float},
    {MTLPixelFormatRGBA16Unorm, MTLPixelFormatRGBA16Unorm}, {MTLPixelFormatRGBA32Float, MTLPixelFormatRGBA32Float},
    {MTLPixelFormatRG32Float, MTLPixelFormatRG32Float}, {MTLPixelFormatRG16Float, MTLPixelFormatRG16Float},
    {MTLPixelFormatR32Float, MTLPixelFormatR32Float}, {MTLPixelFormatR16Float, MTLPixelFormatR16Float},
    {MTLPixelFormatR8Unorm, MTLPixelFormatR8Unorm_sRGB}, {MTLPixelFormatRGBA32Uint, MTLPixelFormatRGBA32Uint},
    {MTLPixelFormatRG32Uint, MTLPixelFormatRG32Uint}, {MTLPixelFormatR32Uint, MTLPixelFormatR32Uint},
    {MTLPixelFormatBGRA8Unorm, MTLPixelFormatBGRA8Unorm_sRGB}, {MTLPixelFormatInvalid, MTLPixelFormatInvalid},
    {MTLPixelFormatRG11B10Float, MTLPixelFormatRG11B10Float}, {MTLPixelFormatRG16Unorm, MTLPixelFormatRG16Unorm},
    {MTLPixelFormatRGBA16Uint, MTLPixelFormatRGBA16Uint}, {MTLPixelFormatRG8Unorm, MTLPixelFormatRG8Unorm_sRGB},
    {MTLPixelFormatBGRA10_XR, MTLPixelFormatBGRA10_XR_sRGB}, {MTLPixelFormatBGR10_XR, MTLPixelFormatBGR10_XR_sRGB},
};

// The vertex formats of component counts 1 to 4 for each channel format code 0 to 12.
const uint32_t kChannelVertexFormats[13][4] = {
    {MTLVertexFormatFloat, MTLVertexFormatFloat2, MTLVertexFormatFloat3, MTLVertexFormatFloat4},
    {MTLVertexFormatInvalid, MTLVertexFormatHalf2, MTLVertexFormatHalf3, MTLVertexFormatHalf4},
    {MTLVertexFormatInvalid, MTLVertexFormatUChar2Normalized, MTLVertexFormatUChar3Normalized, MTLVertexFormatUChar4Normalized},
    {MTLVertexFormatInvalid, MTLVertexFormatUChar2Normalized, MTLVertexFormatUChar3Normalized, MTLVertexFormatUChar4Normalized},
    {MTLVertexFormatInvalid, MTLVertexFormatChar2Normalized, MTLVertexFormatChar3Normalized, MTLVertexFormatChar4Normalized},
    {MTLVertexFormatInvalid, MTLVertexFormatUShort2Normalized, MTLVertexFormatUShort3Normalized, MTLVertexFormatUShort4Normalized},
    {MTLVertexFormatInvalid, MTLVertexFormatShort2Normalized, MTLVertexFormatShort3Normalized, MTLVertexFormatShort4Normalized},
    {MTLVertexFormatInvalid, MTLVertexFormatUChar2, MTLVertexFormatUChar3, MTLVertexFormatUChar4},
    {MTLVertexFormatInvalid, MTLVertexFormatChar2, MTLVertexFormatChar3, MTLVertexFormatChar4},
    {MTLVertexFormatInvalid, MTLVertexFormatUShort2, MTLVertexFormatUShort3, MTLVertexFormatUShort4},
    {MTLVertexFormatInvalid, MTLVertexFormatShort2, MTLVertexFormatShort3, MTLVertexFormatShort4},
    {MTLVertexFormatUInt, MTLVertexFormatUInt2, MTLVertexFormatUInt3, MTLVertexFormatUInt4},
    {MTLVertexFormatInt, MTLVertexFormatInt2, MTLVertexFormatInt3, MTLVertexFormatInt4},
};

// The shape of a data type: its scalar kind (vertex formats of 1 to 4 components, Invalid where
// the kind has none), component bytes, columns and rows.
struct DataTypeShape
{
    const uint32_t* vectorFormats;  // null: no vertex format (matrices, Bool)
    uint32_t componentBytes;
    // 1 for scalars and vectors, whose component count is in rows instead; only matrices have
    // more.
    uint32_t columns;
    uint32_t rows;
};

const uint32_t kFloatFormats[4] = {MTLVertexFormatFloat, MTLVertexFormatFloat2, MTLVertexFormatFloat3, MTLVertexFormatFloat4};
const uint32_t kHalfFormats[4] = {MTLVertexFormatHalf, MTLVertexFormatHalf2, MTLVertexFormatHalf3, MTLVertexFormatHalf4};
const uint32_t kIntFormats[4] = {MTLVertexFormatInt, MTLVertexFormatInt2, MTLVertexFormatInt3, MTLVertexFormatInt4};
const uint32_t kUIntFormats[4] = {MTLVertexFormatUInt, MTLVertexFormatUInt2, MTLVertexFormatUInt3, MTLVertexFormatUInt4};
// The address of this array and of kCharFormats also serves as a tag for the signed small kinds in
// GetMetalVertexFormatForDataType, so neither array can be merged with another.
const uint32_t kShortFormats[4] = {MTLVertexFormatShort, MTLVertexFormatShort2, MTLVertexFormatShort3, MTLVertexFormatShort4};
const uint32_t kUShortFormats[4] = {MTLVertexFormatUShort, MTLVertexFormatUShort2, MTLVertexFormatUShort3, MTLVertexFormatUShort4};
const uint32_t kCharFormats[4] = {MTLVertexFormatChar, MTLVertexFormatChar2, MTLVertexFormatChar3, MTLVertexFormatChar4};
const uint32_t kUCharFormats[4] = {MTLVertexFormatUChar, MTLVertexFormatUChar2, MTLVertexFormatUChar3, MTLVertexFormatUChar4};

// Finds the range of type codes that holds the type and works out its size from the distance to
// the range's first code. This relies on each kind having consecutive codes, scalar first and then
// 2 to 4 components. For a type outside these ranges it returns false and leaves shape unwritten,
// so callers must test the result before they read it.
bool ShapeOf(uint32_t type, DataTypeShape& shape)
{
    // Float and Half come as 4 vectors and 9 matrices (2x2 ... 4x4, columns by rows).
    auto floatLike = [&](uint32_t first, const uint32_t* formats, uint32_t bytes) {
        // Indices 0 to 3 are the scalar and the vectors, 4 to 12 the matrices, with the row count
        // running fastest. Index 4 gives 2x2, index 5 gives 2 columns by 3 rows, and index 8 gives
        // 4 / 3 + 2 = 3 columns and 4 % 3 + 2 = 3 rows.
        const uint32_t index = type - first;
        if (index < 4)
            shape = {formats, bytes, 1, index + 1};
        else
            shape = {nullptr, bytes, (index - 4) / 3 + 2, (index - 4) % 3 + 2};
    };
    // The kinds without matrices need only the distance: the third code of a range gives 3 rows in
    // 1 column.
    auto vectors = [&](uint32_t first, const uint32_t* formats, uint32_t bytes) { shape = {formats, bytes, 1, type - first + 1}; };
    if (type >= MTLDataTypeFloat && type <= MTLDataTypeFloat4x4)
        floatLike(MTLDataTypeFloat, kFloatFormats, 4);
    else if (type >= MTLDataTypeHalf && type <= MTLDataTypeHalf4x4)
        floatLike(MTLDataTypeHalf, kHalfFormats, 2);
    else if (type >= MTLDataTypeInt && type <= MTLDataTypeInt4)
        vectors(MTLDataTypeInt, kIntFormats, 4);
    else if (type >= MTLDataTypeUInt && type <= MTLDataTypeUInt4)
        vectors(MTLDataTypeUInt, kUIntFormats, 4);
    else if (type >= MTLDataTypeShort && type <= MTLDataTypeShort4)
        vectors(MTLDataTypeShort, kShortFormats, 2);
    else if (type >= MTLDataTypeUShort && type <= MTLDataTypeUShort4)
        vectors(MTLDataTypeUShort, kUShortFormats, 2);
    else if (type >= MTLDataTypeChar && type <= MTLDataTypeChar4)
        vectors(MTLDataTypeChar, kCharFormats, 1);
    else if (type >= MTLDataTypeUChar && type <= MTLDataTypeUChar4)
        vectors(MTLDataTypeUChar, kUCharFormats, 1);
    else if (type >= MTLDataTypeBool && type <= MTLDataTypeBool4)
        shape = {nullptr, 1, 1, type - MTLDataTypeBool + 1};
    else
        return false;
    return true;
}
}

// Returns the format to create the texture with and, if asked, the texture format its data is to
// be supplied in. Code 5 gives RGBA8 with upload format 4, while code 20 gives RGBA32Float with
// upload format 20. uploadFormat may be null.
uint32_t GetMetalPixelFormatForTextureFormat(int32_t textureFormat, bool sRGB, int32_t* uploadFormat)
{
    const TextureFormatEntry entry = TextureFormatEntryFor(textureFormat);
    // A negative entry stands for the caller's own code, so an unknown format comes back unchanged
    // here and only the Invalid pixel format shows the failure.
    if (uploadFormat != nullptr)
        *uploadFormat = entry.upload >= 0 ? entry.upload : textureFormat;
    return sRGB ? entry.sRGB : entry.linear;
}

uint32_t GetMetalColorSurfaceFormat(int32_t renderTextureFormat, bool sRGB)
{
    // The table has no default row, so this bound is what keeps negative and too large codes from
    // reading outside it.
    if (renderTextureFormat < 0 || renderTextureFormat >= 28)
        return MTLPixelFormatInvalid;
    const ColorSurfaceEntry& entry = kColorSurfaceFormats[renderTextureFormat];
    return sRGB ? entry.sRGB : entry.linear;
}

// Every nonzero depth code gets the same 32-bit float surface; the code's value matters only for
// the stencil, which is a surface of its own.
uint32_t GetMetalDepthSurfaceFormat(int32_t depthFormat)
{
    return depthFormat != 0 ? MTLPixelFormatDepth32Float : MTLPixelFormatInvalid;
}

// Only depth code 2 comes with a stencil. Codes 0 and 1 give Invalid, so a caller must be ready
// for a depth surface without one.
uint32_t GetMetalStencilSurfaceFormat(int32_t depthFormat)
{
    return depthFormat == 2 ? MTLPixelFormatStencil8 : MTLPixelFormatInvalid;
}

// Has no failure value: whatever is not one of the listed RGBA formats is read back as 14, the
// code that maps to BGRA8 in the texture table. Linear and sRGB forms share a code, so the color
// space is lost.
int32_t GetReadbackTextureFormat(uint32_t pixelFormat)
{
    switch (pixelFormat)
    {
        case MTLPixelFormatRGBA8Unorm: case MTLPixelFormatRGBA8Unorm_sRGB: return 4;
        case MTLPixelFormatRGBA16Float: return 17;
        case MTLPixelFormatRGBA32Float: return 20;
        default: return 14;
    }
}

// Goes the other way from TextureFormatEntryFor, but not as an exact inverse. Where several codes
// share a pixel format one of them is chosen: a texture made from code 3, 5 or 8 comes back as 4,
// and one made from code 2 as 13. Compressed formats are not covered and give 0, as does any other
// format not listed.
int32_t GetTextureFormatForMetalPixelFormat(uint32_t pixelFormat)
{
    switch (pixelFormat)
    {
        case MTLPixelFormatA8Unorm: return 1;
        case MTLPixelFormatRGBA8Unorm: case MTLPixelFormatRGBA8Unorm_sRGB: return 4;
        case MTLPixelFormatB5G6R5Unorm: return 7;
        case MTLPixelFormatR16Unorm: return 9;
        case MTLPixelFormatABGR4Unorm: return 13;
        case MTLPixelFormatBGRA8Unorm: case MTLPixelFormatBGRA8Unorm_sRGB: return 14;
        case MTLPixelFormatR16Float: return 15;
        case MTLPixelFormatRG16Float: return 16;
        case MTLPixelFormatRGBA16Float: return 17;
        case MTLPixelFormatR32Float: return 18;
        case MTLPixelFormatRG32Float: return 19;
        case MTLPixelFormatRGBA32Float: return 20;
        case MTLPixelFormatRGB9E5Float: return 22;
        case MTLPixelFormatRG8Unorm: case MTLPixelFormatRG8Unorm_sRGB: return 62;
        case MTLPixelFormatR8Unorm: case MTLPixelFormatR8Unorm_sRGB: return 63;
        default: return 0;
    }
}

// Bytes of one pixel. Block-compressed formats have no whole number of bytes per pixel to report
// and fall to the default, so a caller must handle 0 before it computes a row size or divides by
// the result.
uint32_t GetMetalPixelFormatBytes(uint32_t pixelFormat)
{
    switch (pixelFormat)
    {
        case MTLPixelFormatRGBA32Uint: case MTLPixelFormatRGBA32Float:
            return 16;
        case MTLPixelFormatRG32Uint: case MTLPixelFormatRG32Float: case MTLPixelFormatRGBA16Unorm: case MTLPixelFormatRGBA16Uint:
        // The combined depth and stencil format counts as 8 bytes, more than the 4 + 1 its two
        // parts need.
        case MTLPixelFormatRGBA16Float: case MTLPixelFormatDepth32Float_Stencil8: case MTLPixelFormatBGRA10_XR_sRGB:
            return 8;
        case MTLPixelFormatR32Uint: case MTLPixelFormatR32Float: case MTLPixelFormatRG16Unorm: case MTLPixelFormatRG16Float:
        case MTLPixelFormatRGBA8Unorm: case MTLPixelFormatRGBA8Unorm_sRGB: case MTLPixelFormatBGRA8Unorm: case MTLPixelFormatBGRA8Unorm_sRGB:
        case MTLPixelFormatRGB10A2Unorm: case MTLPixelFormatRG11B10Float: case MTLPixelFormatRGB9E5Float: case MTLPixelFormatDepth32Float:
        case MTLPixelFormatBGR10_XR_sRGB:
            return 4;
        case MTLPixelFormatR16Unorm: case MTLPixelFormatR16Float: case MTLPixelFormatRG8Unorm: case MTLPixelFormatRG8Unorm_sRGB:
        case MTLPixelFormatB5G6R5Unorm: case MTLPixelFormatA1BGR5Unorm: case MTLPixelFormatABGR4Unorm:
            return 2;
        case MTLPixelFormatR8Unorm: case MTLPixelFormatR8Unorm_sRGB: case MTLPixelFormatStencil8:
            return 1;
        default:
            return 0;
    }
}

// Edge length in pixels of the unit that a compressed format's sizes are measured in. Formats not
// listed give 1, so rounding a size up to a multiple of the result leaves uncompressed textures as
// they are.
uint32_t GetMetalPixelFormatBlockEdge(uint32_t pixelFormat)
{
    switch (pixelFormat)
    {
        // PVRTC answers with two blocks and not one, since its data is at least two blocks wide
        // and high: a 2BPP block is 8 pixels wide, which makes 16, and a 4BPP block is 4 wide,
        // which makes 8.
        case MTLPixelFormatPVRTC_RGB_2BPP: case MTLPixelFormatPVRTC_RGB_2BPP_sRGB: case MTLPixelFormatPVRTC_RGBA_2BPP: case MTLPixelFormatPVRTC_RGBA_2BPP_sRGB:
            return 16;
        case MTLPixelFormatPVRTC_RGB_4BPP: case MTLPixelFormatPVRTC_RGB_4BPP_sRGB: case MTLPixelFormatPVRTC_RGBA_4BPP: case MTLPixelFormatPVRTC_RGBA_4BPP_sRGB:
            return 8;
        case MTLPixelFormatEAC_R11Unorm: case MTLPixelFormatEAC_R11Snorm: case MTLPixelFormatEAC_RG11Unorm: case MTLPixelFormatEAC_RG11Snorm:
        case MTLPixelFormatEAC_RGBA8: case MTLPixelFormatEAC_RGBA8_sRGB: case MTLPixelFormatETC2_RGB8: case MTLPixelFormatETC2_RGB8_sRGB:
        case MTLPixelFormatETC2_RGB8A1: case MTLPixelFormatETC2_RGB8A1_sRGB: case MTLPixelFormatASTC_4x4_LDR: case MTLPixelFormatASTC_4x4_sRGB:
            return 4;
        case MTLPixelFormatASTC_5x5_LDR: case MTLPixelFormatASTC_5x5_sRGB: return 5;
        case MTLPixelFormatASTC_6x6_LDR: case MTLPixelFormatASTC_6x6_sRGB: return 6;
        case MTLPixelFormatASTC_8x8_LDR: case MTLPixelFormatASTC_8x8_sRGB: return 8;
        case MTLPixelFormatASTC_10x10_LDR: case MTLPixelFormatASTC_10x10_sRGB: return 10;
        case MTLPixelFormatASTC_12x12_LDR: case MTLPixelFormatASTC_12x12_sRGB: return 12;
        default: return 1;
    }
}

// Accepts whatever can be blended plus four formats that cannot. Since the rest is delegated,
// adding a format to IsBlendableColorFormat, or removing one there, changes the answer here as
// well.
bool IsCopyCompatibleColorFormat(uint32_t pixelFormat)
{
    switch (pixelFormat)
    {
        case MTLPixelFormatR32Uint: case MTLPixelFormatRG32Uint: case MTLPixelFormatRGBA32Uint: case MTLPixelFormatRGBA32Float:
            return true;
        default:
            return IsBlendableColorFormat(pixelFormat);
    }
}

// Integer formats are left out because Metal can't blend them, and RGBA32Float is left out too.
// Invalid, depth, stencil and compressed formats end in the default.
bool IsBlendableColorFormat(uint32_t pixelFormat)
{
    switch (pixelFormat)
    {
        case MTLPixelFormatR8Unorm: case MTLPixelFormatR8Unorm_sRGB: case MTLPixelFormatR16Unorm: case MTLPixelFormatR16Float:
        case MTLPixelFormatRG8Unorm: case MTLPixelFormatRG8Unorm_sRGB: case MTLPixelFormatB5G6R5Unorm: case MTLPixelFormatA1BGR5Unorm:
        case MTLPixelFormatABGR4Unorm: case MTLPixelFormatR32Float: case MTLPixelFormatRG16Unorm: case MTLPixelFormatRG16Float:
        case MTLPixelFormatRGBA8Unorm: case MTLPixelFormatRGBA8Unorm_sRGB: case MTLPixelFormatBGRA8Unorm: case MTLPixelFormatBGRA8Unorm_sRGB:
        case MTLPixelFormatRGB10A2Unorm: case MTLPixelFormatRG11B10Float: case MTLPixelFormatRGB9E5Float: case MTLPixelFormatRG32Float:
        case MTLPixelFormatRGBA16Unorm: case MTLPixelFormatRGBA16Float: case MTLPixelFormatBGRA10_XR: case MTLPixelFormatBGR10_XR:
            return true;
        default:
            return false;
    }
}

uint32_t GetMetalVertexFormat(const ChannelInfo& channel)
{
    // Only the low three bits hold the component count, so higher bits in dimension are ignored:
    // 0x14 still means 4 components.
    const uint32_t components = channel.dimension & 7;
    // The mask lets through 0 and 5 to 7, which have no column in the table. A count of 0 would
    // wrap around in components - 1.
    if (channel.format > 12 || components < 1 || components > 4)
        return MTLVertexFormatInvalid;
    // Format 5 with 2 components gives UShort2Normalized. The result can still be Invalid, since
    // formats 1 to 10 have no single-component entry.
    return kChannelVertexFormats[channel.format][components - 1];
}

// Gives a vertex format only for the data types this path accepts, which are fewer than
// GetMetalAttributeFormatForDataType reports. Matrices and Bool types are turned away because
// ShapeOf gives them no format list.
uint32_t GetMetalVertexFormatForDataType(uint32_t dataType)
{
    DataTypeShape shape;
    // The order matters: shape has no contents until ShapeOf has returned true.
    if (!ShapeOf(dataType, shape) || shape.vectorFormats == nullptr)
        return MTLVertexFormatInvalid;
    // Scalars of half and of the small integer kinds, and the signed small vectors, have no
    // vertex form here.
    const bool smallSigned = shape.vectorFormats == kShortFormats || shape.vectorFormats == kCharFormats;
    // Half has 1 row of 2 bytes and is refused, while Half2 passes with 2 rows and Float passes
    // with 4 bytes. Matrices can't reach this line, so rows is the component count.
    const bool smallScalar = shape.rows == 1 && shape.componentBytes < 4;
    if (smallSigned || smallScalar)
        return MTLVertexFormatInvalid;
    // rows runs from 1 to 4 and the list starts with the scalar, so UChar4 reads entry 3.
    return shape.vectorFormats[shape.rows - 1];
}

// Returns a byte size; the vertex format goes out through the optional pointer. Unlike
// GetMetalVertexFormatForDataType it does not refuse the small kinds, so Short3 yields its own
// format here and Invalid there.
uint32_t GetMetalAttributeFormatForDataType(uint32_t dataType, uint32_t* format)
{
    DataTypeShape shape;
    const bool known = ShapeOf(dataType, shape);
    // Written before the check for unknown types, so the caller's variable is set on every path.
    // Matrices and Bool types get Invalid here and still return a size.
    if (format != nullptr)
        *format = known && shape.vectorFormats != nullptr ? shape.vectorFormats[shape.rows - 1] : MTLVertexFormatInvalid;
    if (!known)
        return 0;
    // Sizes between powers of two are rounded up: Float3 has 1 * 4 * 3 = 12 bytes and gives 16,
    // Half3 goes from 6 to 8, and a 3x3 float matrix goes from 36 to 64.
    return NextPowerOfTwo(shape.columns * shape.componentBytes * shape.rows);
}
