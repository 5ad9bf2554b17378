/*
 * Checks the translation of engine codes into GL enums by comparing lookups with literal expected
 * values. The fixed tables are free functions and share one list of cases. The per-context tables
 * start zeroed, so each test builds a GLFormatTableInputs and calls Fill before it reads a getter.
 * The reverse lookups, the version table and the blend and stencil translators have tests of their
 * own, and the translators write into a struct the caller owns. The tests create no GL context;
 * they rest on enum constants alone.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Api/GLTranslationTables.h"

namespace
{
// One row of the fixed-table test: lookup(code) has to equal expected. The plain one-argument
// function pointer lets tables of different kinds share a single list.
struct FixedCase
{
    // Goes into the failure message together with code, since the loop itself gives no hint which
    // row failed.
    const char* table;
    uint32_t (*lookup)(int32_t);
    int32_t code;
    uint32_t expected;
};

// Adapters that pin the second argument of GetGLWrapMode and GetGLMinFilter, so that both variants
// of each fit the one-argument pointer in FixedCase.
uint32_t WrapWithMirrorOnce(int32_t mode) { return GetGLWrapMode(mode, true); }
uint32_t WrapWithoutMirrorOnce(int32_t mode) { return GetGLWrapMode(mode, false); }
uint32_t MinFilter(int32_t filter) { return GetGLMinFilter(filter, false); }
uint32_t MipMinFilter(int32_t filter) { return GetGLMinFilter(filter, true); }

TEST(GLTranslationTables, FixedTablesMapEngineCodesToGLEnums)
{
    // The codes include gaps and ends as well as ordinary entries: topology 2 is a hole inside the
    // range, while texture target 8 and blend operation 36 lie just past the end, and these give
    // 0. GL_ZERO and GL_NONE are 0 too, so a row expecting one of them cannot tell a real entry
    // from an absent one. Some results depend on the adapter: wrap mode 3 falls back to
    // GL_MIRRORED_REPEAT without mirror-once, and min filter 2 has a value just with mipmaps.
    // Clear mask 3 combines two bits, colour and depth.
    const FixedCase cases[] =
    {
        {"texture target", GetGLTextureTarget, 2, GL_TEXTURE_2D}, {"texture target", GetGLTextureTarget, 4, GL_TEXTURE_CUBE_MAP},
        {"texture target", GetGLTextureTarget, 6, GL_TEXTURE_CUBE_MAP_ARRAY}, {"texture target", GetGLTextureTarget, 7, GL_TEXTURE_BUFFER},
        {"texture target", GetGLTextureTarget, 1, 0}, {"texture target", GetGLTextureTarget, 8, 0},
        {"topology", GetGLTopology, 0, GL_TRIANGLES}, {"topology", GetGLTopology, 1, GL_TRIANGLE_STRIP},
        {"topology", GetGLTopology, 2, 0}, {"topology", GetGLTopology, 3, GL_LINES}, {"topology", GetGLTopology, 4, GL_LINE_STRIP},
        {"topology", GetGLTopology, 5, 0},
        {"stage", GetGLShaderStage, 0, GL_VERTEX_SHADER}, {"stage", GetGLShaderStage, 1, GL_TESS_CONTROL_SHADER},
        {"stage", GetGLShaderStage, 2, GL_TESS_EVALUATION_SHADER}, {"stage", GetGLShaderStage, 3, GL_GEOMETRY_SHADER},
        {"stage", GetGLShaderStage, 4, GL_FRAGMENT_SHADER}, {"stage", GetGLShaderStage, 5, GL_COMPUTE_SHADER},
        {"compare", GetGLCompareFunction, 0, GL_ALWAYS}, {"compare", GetGLCompareFunction, 1, GL_NEVER},
        {"compare", GetGLCompareFunction, 4, GL_LEQUAL}, {"compare", GetGLCompareFunction, 6, GL_NOTEQUAL},
        {"compare", GetGLCompareFunction, 7, GL_GEQUAL}, {"compare", GetGLCompareFunction, 8, GL_ALWAYS},
        {"stencil", GetGLStencilOperation, 0, GL_KEEP}, {"stencil", GetGLStencilOperation, 3, GL_INCR},
        {"stencil", GetGLStencilOperation, 4, GL_DECR}, {"stencil", GetGLStencilOperation, 5, GL_INVERT},
        {"stencil", GetGLStencilOperation, 6, GL_INCR_WRAP}, {"stencil", GetGLStencilOperation, 7, GL_DECR_WRAP},
        {"blend factor", GetGLBlendFactor, 0, GL_ZERO}, {"blend factor", GetGLBlendFactor, 2, GL_DST_COLOR},
        {"blend factor", GetGLBlendFactor, 4, GL_ONE_MINUS_DST_COLOR}, {"blend factor", GetGLBlendFactor, 6, GL_ONE_MINUS_SRC_COLOR},
        {"blend factor", GetGLBlendFactor, 9, GL_SRC_ALPHA_SATURATE}, {"blend factor", GetGLBlendFactor, 10, GL_ONE_MINUS_SRC_ALPHA},
        {"blend op", GetGLBlendOperation, 0, GL_FUNC_ADD}, {"blend op", GetGLBlendOperation, 2, GL_FUNC_REVERSE_SUBTRACT},
        {"blend op", GetGLBlendOperation, 4, GL_MAX}, {"blend op", GetGLBlendOperation, 5, 0x1500},
        {"blend op", GetGLBlendOperation, 6, 0x150F}, {"blend op", GetGLBlendOperation, 8, 0x150C},
        {"blend op", GetGLBlendOperation, 20, 0x150D}, {"blend op", GetGLBlendOperation, 21, 0x9294},
        {"blend op", GetGLBlendOperation, 35, GL_HSL_LUMINOSITY_KHR}, {"blend op", GetGLBlendOperation, 36, 0},
        {"swizzle", GetGLSwizzle, 0, GL_RED}, {"swizzle", GetGLSwizzle, 4, GL_ZERO}, {"swizzle", GetGLSwizzle, 5, GL_ONE},
        {"srgb decode", GetGLSRGBDecode, 0, GL_SKIP_DECODE_EXT}, {"srgb decode", GetGLSRGBDecode, 1, GL_DECODE_EXT},
        {"wrap", WrapWithMirrorOnce, 0, GL_REPEAT}, {"wrap", WrapWithMirrorOnce, 1, GL_CLAMP_TO_EDGE},
        {"wrap", WrapWithMirrorOnce, 3, GL_MIRROR_CLAMP_TO_EDGE}, {"wrap", WrapWithoutMirrorOnce, 3, GL_MIRRORED_REPEAT},
        {"mag", GetGLMagFilter, 0, GL_NEAREST}, {"mag", GetGLMagFilter, 2, GL_LINEAR},
        {"min", MinFilter, 1, GL_LINEAR}, {"min", MinFilter, 2, 0},
        {"mip min", MipMinFilter, 0, GL_NEAREST_MIPMAP_NEAREST}, {"mip min", MipMinFilter, 2, GL_LINEAR_MIPMAP_LINEAR},
        {"buffer", GetGLBufferTarget, 0, GL_ELEMENT_ARRAY_BUFFER}, {"buffer", GetGLBufferTarget, 5, GL_DRAW_INDIRECT_BUFFER},
        {"indexed", GetGLIndexedBufferTarget, 0, GL_UNIFORM_BUFFER}, {"indexed", GetGLIndexedBufferTarget, 3, GL_ATOMIC_COUNTER_BUFFER},
        {"capability", GetGLCapabilityEnum, 0, GL_BLEND}, {"capability", GetGLCapabilityEnum, 1, GL_CULL_FACE},
        {"capability", GetGLCapabilityEnum, 15, GL_TEXTURE_CUBE_MAP_SEAMLESS}, {"capability", GetGLCapabilityEnum, 17, GL_DEPTH_CLAMP},
        {"clear", GetGLClearMask, 3, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT},
        {"read buffer", GetGLReadBuffer, 1, GL_NONE}, {"read buffer", GetGLReadBuffer, 2, GL_BACK},
        {"read buffer", GetGLReadBuffer, 10, GL_COLOR_ATTACHMENT7},
        {"barrier", GetGLMemoryBarrier, 0, GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT}, {"barrier", GetGLMemoryBarrier, 12, GL_SHADER_STORAGE_BARRIER_BIT},
    };
    for (const FixedCase& c : cases)
        EXPECT_EQ(c.lookup(c.code), c.expected) << c.table << " " << c.code;

    // The reverse lookup is many-to-one: the multisample targets share the dimension of their
    // plain forms. GL_TEXTURE_2D_MULTISAMPLE gives 2, and GetGLTextureTarget(2) gives
    // GL_TEXTURE_2D, so a round trip loses the multisample part.
    EXPECT_EQ(GetGLTextureDimension(GL_TEXTURE_2D_ARRAY), 5);
    EXPECT_EQ(GetGLTextureDimension(GL_TEXTURE_2D_MULTISAMPLE), 2);
    EXPECT_EQ(GetGLTextureDimension(GL_TEXTURE_2D_MULTISAMPLE_ARRAY), 5);
    // An unknown target gives -1 here, not the 0 that the enum lookups use.
    EXPECT_EQ(GetGLTextureDimension(0x1234), -1);
}

// One format row under one set of capabilities. The same format code can appear in several cases
// with different inputs and a different expected row.
struct FormatCase
{
    const char* what;
    GLFormatTableInputs inputs;
    int32_t format;
    GLFormatDesc expected;
};

// Sets the inputs that vary most between cases and leaves the others at their defaults, which are
// false. A case that needs another capability sets it on the returned copy.
GLFormatTableInputs Inputs(int32_t level, bool storage, bool swizzle = false, bool srgbExtension = false)
{
    GLFormatTableInputs inputs;
    inputs.level = level;
    inputs.hasTextureStorage = storage;
    inputs.hasTextureSwizzle = swizzle;
    inputs.hasSRGBExtension = srgbExtension;
    return inputs;
}

TEST(GLTranslationTables, FormatRowsFollowLevelAndCapabilities)
{
    GLFormatTableInputs vivante = Inputs(2, true);
    vivante.isVivante = true;
    GLFormatTableInputs depth = Inputs(2, true);
    depth.hasDepth24 = true;
    // Copied from depth, so hasDepth24 stays set as well. The packed case therefore also shows
    // that packed depth-stencil wins over plain 24-bit depth.
    GLFormatTableInputs packed = depth;
    packed.hasPackedDepthStencil = true;
    GLFormatTableInputs twoChannel = Inputs(2, false);
    twoChannel.hasTwoChannelTextures = true;

    // Expected rows read internal format, external format, type, storage. Compressed formats carry
    // 0 for external format and type, as they are uploaded without them. Format 92 shows how
    // capabilities pick a row: GL_DEPTH_COMPONENT16 by default, GL_DEPTH_COMPONENT24 with
    // hasDepth24, GL_DEPTH24_STENCIL8 with packed depth-stencil. Format 147 equals
    // kGLGraphicsFormatCount, the first index past the table, and has to give an empty row rather
    // than read beyond the array.
    const FormatCase cases[] =
    {
        {"RGBA8", Inputs(2, true), 8, {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 1}},
        {"RGBA8 without storage", Inputs(2, false), 8, {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0}},
        {"half at ES 2.0", Inputs(1, false), 48, {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT_OES, 0}},
        {"half", Inputs(2, true), 45, {GL_R16F, GL_RED, GL_HALF_FLOAT, 1}},
        {"sRGB alpha, ES 2.0 with the extension", Inputs(1, false, false, true), 4, {GL_SRGB_ALPHA_EXT, GL_SRGB_ALPHA_EXT, GL_UNSIGNED_BYTE, 0}},
        {"sRGB alpha, ES 2.0 without it", Inputs(1, false), 4, {GL_SRGB_ALPHA_EXT, GL_RGBA, GL_UNSIGNED_BYTE, 0}},
        {"sRGB alpha", Inputs(2, true), 4, {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 1}},
        {"sRGB BGRA without swizzle", Inputs(2, true), 57, {GL_SRGB8_ALPHA8, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 1}},
        {"BGRA without swizzle", Inputs(2, true), 59, {GL_BGRA8_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 1}},
        {"BGRA with swizzle", Inputs(2, true, true), 59, {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 1}},
        {"BGRA on desktop", Inputs(12, false), 59, {GL_RGBA8, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0}},
        {"alpha without swizzle", Inputs(2, true), 54, {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 0}},
        {"alpha with swizzle", Inputs(2, true, true), 54, {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1}},
        {"R8 without two channels", Inputs(1, false), 5, {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 0}},
        {"R8 with two channels", twoChannel, 5, {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 0}},
        {"ETC at ES 2.0", Inputs(1, false), 118, {GL_ETC1_RGB8_OES, 0, 0, 0}},
        {"ETC", Inputs(2, true), 118, {GL_COMPRESSED_RGB8_ETC2, 0, 0, 1}},
        {"S3TC on Vivante", vivante, 101, {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 0}},
        {"ASTC 12x12", Inputs(2, true), 140, {GL_COMPRESSED_RGBA_ASTC_12x12_KHR, 0, 0, 1}},
        {"depth 16", Inputs(2, true), 92, {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 1}},
        {"depth 24", depth, 92, {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 1}},
        {"depth stencil", packed, 92, {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 1}},
        {"no GL form", Inputs(2, true), 77, {0, 0, 0, 0}},
        {"out of range", Inputs(2, true), 147, {0, 0, 0, 0}},
    };
    for (const FormatCase& c : cases)
    {
        // A new object for each case, so that a row left by an earlier Fill cannot make a later
        // case pass.
        GLTranslationTables tables;
        tables.Fill(c.inputs);
        const GLFormatDesc& row = tables.GetFormatDesc(c.format);
        EXPECT_EQ(row.internalFormat, c.expected.internalFormat) << c.what;
        EXPECT_EQ(row.externalFormat, c.expected.externalFormat) << c.what;
        EXPECT_EQ(row.type, c.expected.type) << c.what;
        // Compared as a truth value because the field promises no more than non-zero for formats
        // that glTexStorage may allocate.
        EXPECT_EQ(row.storage != 0, c.expected.storage != 0) << c.what;
        // Support follows from the internal format alone, so formats 77 and 147 must report false.
        EXPECT_EQ(tables.IsFormatSupported(c.format), c.expected.internalFormat != 0) << c.what;
    }
}

// Fills the same object twice with different inputs, so the second Fill has to overwrite what the
// first one left.
TEST(GLTranslationTables, PerContextTablesFollowTheirInputs)
{
    GLTranslationTables tables;
    GLFormatTableInputs inputs = Inputs(1, false);
    tables.Fill(inputs);
    // Without separate read and draw framebuffers both indices must give the one combined target.
    EXPECT_EQ(tables.GetFramebufferTarget(0), uint32_t(GL_FRAMEBUFFER));
    EXPECT_EQ(tables.GetFramebufferTarget(1), uint32_t(GL_FRAMEBUFFER));
    // GL_HALF_FLOAT_OES and GL_HALF_FLOAT are different numbers, so the vertex table has to follow
    // the context level just as the texture formats do.
    EXPECT_EQ(tables.GetVertexFormat(1).type, uint32_t(GL_HALF_FLOAT_OES));

    inputs = Inputs(2, true);
    inputs.hasSeparateReadDrawFramebuffers = true;
    tables.Fill(inputs);
    // Index 0 is the draw target and index 1 the read target. The getter masks the index with 1,
    // so swapping the two entries would redirect both kinds of binding.
    EXPECT_EQ(tables.GetFramebufferTarget(0), uint32_t(GL_DRAW_FRAMEBUFFER));
    EXPECT_EQ(tables.GetFramebufferTarget(1), uint32_t(GL_READ_FRAMEBUFFER));
    EXPECT_EQ(tables.GetVertexFormat(1).type, uint32_t(GL_HALF_FLOAT));
    EXPECT_TRUE(tables.GetVertexFormat(2).normalized);
    EXPECT_TRUE(tables.GetVertexFormat(12).integer);
    EXPECT_FALSE(tables.GetVertexFormat(0).normalized || tables.GetVertexFormat(0).integer);
    EXPECT_EQ(tables.GetObjectLabelIdentifier(0), uint32_t(GL_BUFFER_OBJECT_EXT));
    // Kind 9 is the last entry, as kGLObjectKindCount is 10.
    EXPECT_EQ(tables.GetObjectLabelIdentifier(9), uint32_t(GL_FRAMEBUFFER));
}

TEST(GLTranslationTables, ReverseLookupAndSamplerTypes)
{
    // Several internal formats may share one graphics format, as both sRGB alpha enums do with 4.
    // The result 8 is ambiguous: it is the mapping of GL_RGBA8 and also the fallback, which 0x1234
    // shows.
    const std::pair<uint32_t, int32_t> formats[] =
    {
        {GL_SRGB8_ALPHA8, 4}, {GL_SRGB_ALPHA_EXT, 4}, {GL_RGBA16F, 48}, {GL_BGRA8_EXT, 59},
        {GL_DEPTH_COMPONENT16_NONLINEAR_NV, 90}, {GL_DEPTH24_STENCIL8, 92}, {GL_ETC1_RGB8_OES, 120},
        {GL_COMPRESSED_SRGB8_ETC2, 8}, {GL_COMPRESSED_RGBA_ASTC_4x4_KHR, 130}, {GL_RGBA8, 8}, {0x1234, 8},
    };
    for (const auto& [internalFormat, format] : formats)
        EXPECT_EQ(GetGraphicsFormatForGLInternalFormat(internalFormat), format) << std::hex << internalFormat;

    // The dimensions are the codes GetGLTextureTarget takes: a cube shadow sampler gives 4, which
    // that table turns into GL_TEXTURE_CUBE_MAP.
    const std::pair<uint32_t, int32_t> samplers[] =
    {
        {GL_SAMPLER_2D, 2}, {GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE, 2}, {GL_SAMPLER_3D, 3}, {GL_SAMPLER_CUBE_SHADOW, 4},
        {GL_SAMPLER_2D_ARRAY, 5}, {GL_SAMPLER_CUBE_MAP_ARRAY, 6}, {GL_INT_SAMPLER_BUFFER, 7}, {GL_SAMPLER_2D_ARRAY_SHADOW, -1},
    };
    for (const auto& [type, dimension] : samplers)
        EXPECT_EQ(GetSamplerTypeDimension(type), dimension) << std::hex << type;
    EXPECT_TRUE(IsMultisampleSamplerType(GL_SAMPLER_2D_MULTISAMPLE));
    EXPECT_FALSE(IsMultisampleSamplerType(GL_INT_SAMPLER_2D_MULTISAMPLE));
}

// Levels 0 and 13 sit just outside the valid range of 1 to 12, where a major version of 0 marks
// the level as unknown. The capability flags are compared as whole words, so one added or dropped
// bit fails the test.
TEST(GLTranslationTables, VersionTableByLevel)
{
    EXPECT_EQ(GetGLVersionForLevel(1).major, 2);
    EXPECT_EQ(GetGLVersionForLevel(2).baseCapabilityFlags, 0xEEBu);
    EXPECT_EQ(GetGLVersionForLevel(4).minor, 1);
    EXPECT_EQ(GetGLVersionForLevel(8).baseCapabilityFlags, 0x133EFFu);
    EXPECT_EQ(GetGLVersionForLevel(12).minor, 5);
    EXPECT_EQ(GetGLVersionForLevel(13).major, 0);
    EXPECT_EQ(GetGLVersionForLevel(0).major, 0);
}

TEST(GLTranslationTables, BlendStateClassesAndNeedsBlending)
{
    // Reused by the calls below, so each translation has to rewrite the fields that are checked
    // after it.
    GLBlendStateGL gl = {};
    // A default description must come out as source factor one with add, which needs no blending.
    BlendStateDesc passThrough;
    TranslateBlendState(passThrough, gl);
    EXPECT_EQ(gl.blendingNeeded, 0);
    EXPECT_EQ(gl.targets[0].srcColor, GL_ONE);
    EXPECT_EQ(gl.targets[0].colorOp, GL_FUNC_ADD);

    BlendStateDesc maxBlend;
    // Changes one target out of eight. The class is kept per target, so target 0 stays at 0, but
    // blendingNeeded covers the whole state and becomes 1 as soon as one target needs it.
    maxBlend.targets[3].blendOp = 4;
    TranslateBlendState(maxBlend, gl);
    EXPECT_EQ(gl.targets[3].opClass, 1);
    EXPECT_EQ(gl.targets[3].colorOp, GL_MAX);
    EXPECT_EQ(gl.targets[0].opClass, 0);
    EXPECT_EQ(gl.blendingNeeded, 1);

    BlendStateDesc both;
    // Colour and alpha operations both feed the class of a target: operation 3 for colour with 21
    // for alpha gives 3, where the maximum operation above gives 1.
    both.targets[0].blendOp = 3;
    both.targets[0].blendOpAlpha = 21;
    TranslateBlendState(both, gl);
    EXPECT_EQ(gl.targets[0].opClass, 3);

    // Alpha-to-mask alone must set blendingNeeded, even though the targets keep their defaults.
    BlendStateDesc alphaToMask;
    alphaToMask.alphaToMask = 1;
    TranslateBlendState(alphaToMask, gl);
    EXPECT_EQ(gl.blendingNeeded, 1);
}

TEST(GLTranslationTables, StencilStateKeepsFaceOrder)
{
    StencilStateDesc desc;
    // The eight codes translate to eight different enums, so a swapped face or field shows up.
    // Front {3, 2, 1, 7} becomes GL_EQUAL, GL_REPLACE, GL_ZERO, GL_DECR_WRAP in values 0 to 3, and
    // the back face fills 4 to 7.
    desc.front = {3, 2, 1, 7};
    desc.back = {5, 6, 0, 4};
    GLStencilStateGL gl = {};
    TranslateStencilState(desc, gl);
    const uint16_t expected[8] = {GL_EQUAL, GL_REPLACE, GL_ZERO, GL_DECR_WRAP, GL_GREATER, GL_INCR_WRAP, GL_KEEP, GL_DECR};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(gl.values[i], expected[i]) << i;
}
}
