/*
 * Compares the format conversions with expected values, mostly in tables with one row per input. A
 * table test loops over its rows, passes each input to the functions under test and prints the
 * input of a failing row. The rows mix ordinary formats with edge cases: unknown codes, sRGB
 * requests that change nothing, and dimension bits that are ignored. The functions are pure, so
 * the order of rows and tests does not matter.
 */
#include "Runtime/GfxDevice/metal/Resources/MetalFormats.h"

#include <gtest/gtest.h>

#include "Platform/Metal/MTLTexture.h"
#include "Platform/Metal/MTLVertexFormat.h"
#include "Runtime/Graphics/Mesh/Vertices/VertexChannelsInfo.h"

namespace
{
TEST(MetalFormats, TextureFormatsMapToPixelFormatsAndUploadFormats)
{
    // The sRGB flag may have no effect: 6 and 21 ask for it and expect a format without it. Format
    // 48 appears twice because the flag alone changes its result.
    const struct
    {
        int32_t textureFormat;
        bool sRGB;
        uint32_t pixelFormat;
        // Differs from textureFormat only where the data is converted first: 2 becomes 13, while 3
        // and 5 both become 4. Unknown formats such as 10 and -1 come back unchanged, although
        // their pixel format is Invalid.
        int32_t upload;
    } cases[] = {
        {2, false, MTLPixelFormatABGR4Unorm, 13}, {3, true, MTLPixelFormatRGBA8Unorm_sRGB, 4}, {5, false, MTLPixelFormatRGBA8Unorm, 4},
        {6, true, MTLPixelFormatRGBA32Float, 6}, {14, true, MTLPixelFormatBGRA8Unorm_sRGB, 14}, {48, true, 186, 48}, {48, false, 204, 48},
        {59, true, MTLPixelFormatASTC_12x12_sRGB, 59}, {45, false, MTLPixelFormatETC2_RGB8, 45}, {63, true, MTLPixelFormatR8Unorm_sRGB, 63},
        {21, true, MTLPixelFormatGBGR422, 21}, {10, false, MTLPixelFormatInvalid, 10}, {-1, false, MTLPixelFormatInvalid, -1},
    };
    for (const auto& c : cases)
    {
        // No row expects -99, so a call that left the upload format unwritten would fail, even for
        // an unknown format.
        int32_t upload = -99;
        EXPECT_EQ(GetMetalPixelFormatForTextureFormat(c.textureFormat, c.sRGB, &upload), c.pixelFormat) << c.textureFormat;
        EXPECT_EQ(upload, c.upload) << c.textureFormat;
    }
    EXPECT_EQ(GetMetalPixelFormatForTextureFormat(2, false, nullptr), MTLPixelFormatABGR4Unorm);
}

TEST(MetalFormats, SurfaceAndReadbackFormats)
{
    EXPECT_EQ(GetMetalColorSurfaceFormat(9, false), MTLPixelFormatRG11B10Float);
    EXPECT_EQ(GetMetalColorSurfaceFormat(1, true), MTLPixelFormatInvalid);
    EXPECT_EQ(GetMetalColorSurfaceFormat(0, true), MTLPixelFormatBGRA8Unorm_sRGB);
    EXPECT_EQ(GetMetalColorSurfaceFormat(27, true), MTLPixelFormatBGR10_XR_sRGB);
    EXPECT_EQ(GetMetalColorSurfaceFormat(28, false), MTLPixelFormatInvalid);
    EXPECT_EQ(GetMetalDepthSurfaceFormat(1), MTLPixelFormatDepth32Float);
    EXPECT_EQ(GetMetalDepthSurfaceFormat(0), MTLPixelFormatInvalid);
    EXPECT_EQ(GetMetalStencilSurfaceFormat(2), MTLPixelFormatStencil8);
    EXPECT_EQ(GetMetalStencilSurfaceFormat(1), MTLPixelFormatInvalid);
    EXPECT_EQ(GetReadbackTextureFormat(MTLPixelFormatBGRA8Unorm_sRGB), 14);
    EXPECT_EQ(GetReadbackTextureFormat(MTLPixelFormatRGBA8Unorm_sRGB), 4);
    // Readback is not the inverse of the upload mapping: texture format 6 maps to RGBA32Float, yet
    // that pixel format reads back as 20.
    EXPECT_EQ(GetReadbackTextureFormat(MTLPixelFormatRGBA32Float), 20);
}

TEST(MetalFormats, PixelFormatProperties)
{
    const struct
    {
        uint32_t pixelFormat;
        // Zero does not by itself mean compressed: A8Unorm gives 0 as well, with a block edge of
        // 1.
        uint32_t bytes;
        uint32_t blockEdge;
        bool copyCompatible;
        // Narrower than copyCompatible in these rows: RGBA32Float and R32Uint can be copied but
        // not blended.
        bool blendable;
    } cases[] = {
        {MTLPixelFormatRGBA32Float, 16, 1, true, false}, {MTLPixelFormatBGRA10_XR_sRGB, 8, 1, false, false},
        {MTLPixelFormatBGRA10_XR, 0, 1, true, true}, {MTLPixelFormatR32Uint, 4, 1, true, false},
        {MTLPixelFormatRGBA8Unorm_sRGB, 4, 1, true, true}, {MTLPixelFormatStencil8, 1, 1, false, false},
        {MTLPixelFormatA8Unorm, 0, 1, false, false}, {MTLPixelFormatPVRTC_RGBA_2BPP_sRGB, 0, 16, false, false},
        {MTLPixelFormatPVRTC_RGB_4BPP, 0, 8, false, false}, {MTLPixelFormatETC2_RGB8A1_sRGB, 0, 4, false, false},
        {MTLPixelFormatASTC_10x10_sRGB, 0, 10, false, false}, {MTLPixelFormatDepth32Float_Stencil8, 8, 1, false, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(GetMetalPixelFormatBytes(c.pixelFormat), c.bytes) << c.pixelFormat;
        EXPECT_EQ(GetMetalPixelFormatBlockEdge(c.pixelFormat), c.blockEdge) << c.pixelFormat;
        EXPECT_EQ(IsCopyCompatibleColorFormat(c.pixelFormat), c.copyCompatible) << c.pixelFormat;
        EXPECT_EQ(IsBlendableColorFormat(c.pixelFormat), c.blendable) << c.pixelFormat;
    }
}

TEST(MetalFormats, VertexFormatsOfChannelsAndDataTypes)
{
    const struct
    {
        uint8_t format;
        // Only the low 3 bits count: 0x84 & 7 is 4, so that row expects Half4. A dimension of 0
        // gives Invalid.
        uint8_t dimension;
        uint32_t vertexFormat;
    } channels[] = {
        {0, 3, MTLVertexFormatFloat3}, {1, 1, MTLVertexFormatInvalid}, {1, 0x84, MTLVertexFormatHalf4}, {3, 4, MTLVertexFormatUChar4Normalized},
        {12, 1, MTLVertexFormatInt}, {13, 2, MTLVertexFormatInvalid}, {0, 0, MTLVertexFormatInvalid},
    };
    for (const auto& c : channels)
    {
        ChannelInfo channel = {0, 0, c.format, c.dimension};
        // The casts make the message show numbers; a uint8_t would be streamed as a character.
        EXPECT_EQ(GetMetalVertexFormat(channel), c.vertexFormat) << int(c.format) << "x" << int(c.dimension);
    }
    const struct
    {
        uint32_t type;
        uint32_t vertexFormat;
        // Covers more types than vertexFormat: Half, Short2 and Char have an attribute format but
        // are Invalid in the other function.
        uint32_t attributeFormat;
        // Three-component types show the rounding: UChar3 goes from 3 bytes to 4 and Half3 from 6
        // to 8. Bool has a size although it has no format.
        uint32_t attributeSize;
    } types[] = {
        {MTLDataTypeFloat3, MTLVertexFormatFloat3, MTLVertexFormatFloat3, 16}, {MTLDataTypeHalf3, MTLVertexFormatHalf3, MTLVertexFormatHalf3, 8},
        {MTLDataTypeFloat3x3, MTLVertexFormatInvalid, MTLVertexFormatInvalid, 64}, {MTLDataTypeUChar3, MTLVertexFormatUChar3, MTLVertexFormatUChar3, 4},
        {MTLDataTypeHalf, MTLVertexFormatInvalid, MTLVertexFormatHalf, 2}, {MTLDataTypeShort2, MTLVertexFormatInvalid, MTLVertexFormatShort2, 4},
        {MTLDataTypeUShort4, MTLVertexFormatUShort4, MTLVertexFormatUShort4, 8}, {MTLDataTypeChar, MTLVertexFormatInvalid, MTLVertexFormatChar, 1},
        {MTLDataTypeFloat2x4, MTLVertexFormatInvalid, MTLVertexFormatInvalid, 32}, {MTLDataTypeBool, MTLVertexFormatInvalid, MTLVertexFormatInvalid, 1},
        {MTLDataTypeUInt, MTLVertexFormatUInt, MTLVertexFormatUInt, 4}, {2, MTLVertexFormatInvalid, MTLVertexFormatInvalid, 0},
    };
    for (const auto& c : types)
    {
        // 999 is in no row, so an expected Invalid must have been written by the call.
        uint32_t attributeFormat = 999;
        EXPECT_EQ(GetMetalVertexFormatForDataType(c.type), c.vertexFormat) << c.type;
        EXPECT_EQ(GetMetalAttributeFormatForDataType(c.type, &attributeFormat), c.attributeSize) << c.type;
        EXPECT_EQ(attributeFormat, c.attributeFormat) << c.type;
    }
}
}
