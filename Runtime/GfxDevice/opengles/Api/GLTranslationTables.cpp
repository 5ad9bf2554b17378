/*
 * Translates the engine's small integer codes for formats, states, targets and stages into GL
 * constants, and some GL constants back into codes. What is the same for all contexts sits in
 * constant arrays read by free functions, which need no setup. What depends on the context level
 * or on extensions is written by Fill into the tables of GLTranslationTables, so Fill has to run
 * before its getters give useful answers. The blend and stencil translations build on the free
 * functions and store whole states as ready GL values. Unknown codes give 0, -1 or a default row,
 * depending on the function.
 */
#include "Runtime/GfxDevice/opengles/Api/GLTranslationTables.h"

#include <algorithm>
#include <iterator>

#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"

namespace
{
// Bounds-checked read shared by the lookups below. The array is passed by reference, so N follows
// its declaration: a table of six entries answers index 5 and gives 0 for 6.
template<typename T, size_t N>
uint32_t Lookup(const T (&table)[N], int32_t index)
{
    // The sign test has to come first, since a negative index cast to size_t would turn into a
    // huge positive number.
    return index >= 0 && size_t(index) < N ? uint32_t(table[index]) : 0u;
}

// Rows that do not depend on the context; the dependent rows are written by Fill.
struct FixedFormatRow { int32_t format; uint32_t internalFormat, externalFormat, type; };
// Each row names its own format number, so the list may have gaps and its order does not matter.
// The last two columns describe pixel data in client memory and must be a pair that GL accepts for
// the internal format. Several formats may share one set of values, as 66 and 67 do with GL_RGBA4.
const FixedFormatRow kFixedFormats[] =
{
    {1, GL_SR8_EXT, GL_RED, GL_UNSIGNED_BYTE}, {2, GL_SRG8_EXT, GL_RG, GL_UNSIGNED_BYTE},
    {6, GL_RG8, GL_RG, GL_UNSIGNED_BYTE}, {7, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE}, {8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
    {9, GL_R8_SNORM, GL_RED, GL_BYTE}, {10, GL_RG8_SNORM, GL_RG, GL_BYTE}, {11, GL_RGB8_SNORM, GL_RGB, GL_BYTE}, {12, GL_RGBA8_SNORM, GL_RGBA, GL_BYTE},
    {13, GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE}, {14, GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE},
    {15, GL_RGB8UI, GL_RGB_INTEGER, GL_UNSIGNED_BYTE}, {16, GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE},
    {17, GL_R8I, GL_RED_INTEGER, GL_BYTE}, {18, GL_RG8I, GL_RG_INTEGER, GL_BYTE}, {19, GL_RGB8I, GL_RGB_INTEGER, GL_BYTE}, {20, GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE},
    {21, GL_R16, GL_RED, GL_UNSIGNED_SHORT}, {22, GL_RG16, GL_RG, GL_UNSIGNED_SHORT}, {23, GL_RGB16, GL_RGB, GL_UNSIGNED_SHORT}, {24, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT},
    {25, GL_R16_SNORM, GL_RED, GL_SHORT}, {26, GL_RG16_SNORM, GL_RG, GL_SHORT}, {27, GL_RGB16_SNORM, GL_RGB, GL_SHORT}, {28, GL_RGBA16_SNORM, GL_RGBA, GL_SHORT},
    {29, GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT}, {30, GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT},
    {31, GL_RGB16UI, GL_RGB_INTEGER, GL_UNSIGNED_SHORT}, {32, GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT},
    {33, GL_R16I, GL_RED_INTEGER, GL_SHORT}, {34, GL_RG16I, GL_RG_INTEGER, GL_SHORT}, {35, GL_RGB16I, GL_RGB_INTEGER, GL_SHORT}, {36, GL_RGBA16I, GL_RGBA_INTEGER, GL_SHORT},
    {37, GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT}, {38, GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT},
    {39, GL_RGB32UI, GL_RGB_INTEGER, GL_UNSIGNED_INT}, {40, GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT},
    {41, GL_R32I, GL_RED_INTEGER, GL_INT}, {42, GL_RG32I, GL_RG_INTEGER, GL_INT}, {43, GL_RGB32I, GL_RGB_INTEGER, GL_INT}, {44, GL_RGBA32I, GL_RGBA_INTEGER, GL_INT},
    {49, GL_R32F, GL_RED, GL_FLOAT}, {50, GL_RG32F, GL_RG, GL_FLOAT}, {51, GL_RGB32F, GL_RGB, GL_FLOAT}, {52, GL_RGBA32F, GL_RGBA, GL_FLOAT},
    {55, GL_R16, GL_RED, GL_UNSIGNED_SHORT}, {58, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
    {60, GL_RGB8_SNORM, GL_RGB, GL_BYTE}, {61, GL_RGBA8_SNORM, GL_RGBA, GL_BYTE},
    {62, GL_RGB8UI, GL_RGB_INTEGER, GL_UNSIGNED_BYTE}, {63, GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE},
    {64, GL_RGB8I, GL_RGB_INTEGER, GL_BYTE}, {65, GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE},
    {66, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4}, {67, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
    {68, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5}, {69, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {70, GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1}, {71, GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
    {72, GL_RGB5_A1, GL_BGRA_EXT, GL_UNSIGNED_SHORT_5_5_5_1},
    {73, GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV}, {74, GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV},
    {75, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV}, {76, GL_RGB10_A2UI, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV},
    {78, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV}, {79, GL_RGB10_A2UI, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV},
    {88, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE}, {89, GL_RGBA32F, GL_RGBA, GL_FLOAT},
    {93, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT},
    {94, GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV},
    {95, GL_STENCIL_INDEX8, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE},
    {142, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4}, {143, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
    {144, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4}, {145, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
};

// Compressed rows from 96 to 140, in format order; row 118 is written by Fill.
const uint32_t kCompressedFormats[] =
{
    GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGB_S3TC_DXT1_EXT,
    GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT,
    GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,
    GL_COMPRESSED_RED_RGTC1, GL_COMPRESSED_SIGNED_RED_RGTC1, GL_COMPRESSED_RG_RGTC2, GL_COMPRESSED_SIGNED_RG_RGTC2,
    GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT, GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT,
    GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM, GL_COMPRESSED_RGBA_BPTC_UNORM,
    GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG,
    GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG,
    GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG,
    GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG,
    0,
    GL_COMPRESSED_SRGB8_ETC2, GL_COMPRESSED_RGB8_ETC2,
    GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2,
    GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC, GL_COMPRESSED_RGBA8_ETC2_EAC,
    GL_COMPRESSED_R11_EAC, GL_COMPRESSED_SIGNED_R11_EAC, GL_COMPRESSED_RG11_EAC, GL_COMPRESSED_SIGNED_RG11_EAC,
    GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR, GL_COMPRESSED_RGBA_ASTC_4x4_KHR,
    GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR, GL_COMPRESSED_RGBA_ASTC_5x5_KHR,
    GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR, GL_COMPRESSED_RGBA_ASTC_6x6_KHR,
    GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR, GL_COMPRESSED_RGBA_ASTC_8x8_KHR,
    GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR, GL_COMPRESSED_RGBA_ASTC_10x10_KHR,
    GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR,
};
// Format 118 lies inside the compressed range, at position 118 - 96 = 22, where the list holds 0
// so that the entries after it keep their places.
enum { kFirstCompressedFormat = 96, kFirstS3TCFormat = 96, kLastS3TCFormat = 101, kETC1Format = 118 };
// The entries carry no format numbers, so their position alone decides which format they describe:
// 140 - 96 + 1 = 45 of them. The check catches a dropped or extra entry, which would shift those
// behind it, but not two that are swapped.
static_assert(std::size(kCompressedFormats) == 140 - kFirstCompressedFormat + 1);

// Indexed by the texture dimension code, where 2 is a plain 2D texture and 4 a cube map. Codes 0
// and 1 have no target. GetGLTextureDimension searches the same array in the other direction.
const uint32_t kTextureTargets[] = {0, 0, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_2D_ARRAY, GL_TEXTURE_CUBE_MAP_ARRAY, GL_TEXTURE_BUFFER};
// GL_POINTS has the value 0, so the zeros at 2 and 5 cannot be told apart from it, nor from the
// answer for an index out of range.
const uint32_t kTopologies[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, 0, GL_LINES, GL_LINE_STRIP, 0};
const uint32_t kShaderStages[] = {GL_VERTEX_SHADER, GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER, GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER, GL_COMPUTE_SHADER};
// Both 0 and 8 give GL_ALWAYS, so a compare function of 0 lets the test pass.
const uint32_t kCompareFunctions[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const uint32_t kStencilOperations[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
// The position is the factor's code, so common alpha blending with GL_SRC_ALPHA and
// GL_ONE_MINUS_SRC_ALPHA is the pair 5 and 10. GL_ZERO is 0, which is also what an unknown code
// gives.
const uint32_t kBlendFactors[] = {GL_ZERO, GL_ONE, GL_DST_COLOR, GL_SRC_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA,
    GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_ALPHA};
const uint32_t kBlendOperations[] =
{
    GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX,
    GL_CLEAR, GL_SET, GL_COPY, GL_COPY_INVERTED, GL_NOOP, GL_INVERT, GL_AND, GL_NAND,
    GL_OR, GL_NOR, GL_XOR, GL_EQUIV, GL_AND_REVERSE, GL_AND_INVERTED, GL_OR_REVERSE, GL_OR_INVERTED,
    GL_MULTIPLY_KHR, GL_SCREEN_KHR, GL_OVERLAY_KHR, GL_DARKEN_KHR, GL_LIGHTEN_KHR, GL_COLORDODGE_KHR,
    GL_COLORBURN_KHR, GL_HARDLIGHT_KHR, GL_SOFTLIGHT_KHR, GL_DIFFERENCE_KHR, GL_EXCLUSION_KHR,
    GL_HSL_HUE_KHR, GL_HSL_SATURATION_KHR, GL_HSL_COLOR_KHR, GL_HSL_LUMINOSITY_KHR,
};
// Group borders in kBlendOperations: 0 to 2 are the plain equations, 3 and 4 are minimum and
// maximum, 5 to 20 are logic operations, and 21 onwards are the KHR advanced equations.
// TranslateBlendState sorts operations by these numbers, so an entry inserted into the table means
// moving the borders behind it.
enum { kFirstMinMaxOperation = 3, kFirstLogicOperation = 5, kFirstAdvancedOperation = 21 };
const uint32_t kSwizzles[] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA, GL_ZERO, GL_ONE};
const uint32_t kSRGBDecodes[] = {GL_SKIP_DECODE_EXT, GL_DECODE_EXT};
const uint32_t kWrapModes[] = {GL_REPEAT, GL_CLAMP_TO_EDGE, GL_MIRRORED_REPEAT, GL_MIRROR_CLAMP_TO_EDGE};
const uint32_t kMagFilters[] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
const uint32_t kMinFilters[] = {GL_NEAREST, GL_LINEAR, 0};
// Used when the texture has mipmaps. The first half of each name is the filter within a level and
// the second half the one between levels, so only entry 2 blends two levels.
const uint32_t kMipMinFilters[] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
const uint32_t kBufferTargets[] = {GL_ELEMENT_ARRAY_BUFFER, GL_ARRAY_BUFFER, GL_COPY_WRITE_BUFFER, GL_COPY_READ_BUFFER, GL_DISPATCH_INDIRECT_BUFFER, GL_DRAW_INDIRECT_BUFFER};
const uint32_t kIndexedBufferTargets[] = {GL_UNIFORM_BUFFER, GL_TRANSFORM_FEEDBACK_BUFFER, GL_SHADER_STORAGE_BUFFER, GL_ATOMIC_COUNTER_BUFFER};
const uint32_t kCapabilities[] =
{
    GL_BLEND, GL_CULL_FACE, GL_DEBUG_OUTPUT, GL_DEBUG_OUTPUT_SYNCHRONOUS, GL_DEPTH_TEST, GL_DITHER,
    GL_FRAMEBUFFER_SRGB, GL_LINE_SMOOTH, GL_MULTISAMPLE, GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_LINE,
    GL_RASTERIZER_DISCARD, GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SCISSOR_TEST, GL_STENCIL_TEST,
    GL_TEXTURE_CUBE_MAP_SEAMLESS, GL_PROGRAM_POINT_SIZE, GL_DEPTH_CLAMP,
};
// The index is a code and not a bit set: 3 means colour and depth together because the table says
// so, not because 1 and 2 were joined.
const uint32_t kClearMasks[] = {GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT};
// From 3 onwards the entry is colour attachment index - 3, so 3 is attachment 0 and 10 is
// attachment 7.
const uint32_t kReadBuffers[] = {GL_NONE, GL_NONE, GL_BACK, GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2,
    GL_COLOR_ATTACHMENT3, GL_COLOR_ATTACHMENT4, GL_COLOR_ATTACHMENT5, GL_COLOR_ATTACHMENT6, GL_COLOR_ATTACHMENT7};
// Each kind gives one bit, so a caller that needs several barriers has to join the results with
// OR.
const uint32_t kMemoryBarriers[] =
{
    GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT, GL_ELEMENT_ARRAY_BARRIER_BIT, GL_UNIFORM_BARRIER_BIT, GL_TEXTURE_FETCH_BARRIER_BIT,
    GL_SHADER_IMAGE_ACCESS_BARRIER_BIT, GL_COMMAND_BARRIER_BIT, GL_PIXEL_BUFFER_BARRIER_BIT, GL_TEXTURE_UPDATE_BARRIER_BIT,
    GL_BUFFER_UPDATE_BARRIER_BIT, GL_FRAMEBUFFER_BARRIER_BIT, GL_TRANSFORM_FEEDBACK_BARRIER_BIT,
    GL_ATOMIC_COUNTER_BARRIER_BIT, GL_SHADER_STORAGE_BARRIER_BIT,
};
// The EXT names are the ones the debug label extension defines for these objects; the remaining
// kinds use the core enum. The order must follow the object kind numbers, and the check below
// covers only the count.
const uint32_t kObjectLabels[] = {GL_BUFFER_OBJECT_EXT, GL_SHADER_OBJECT_EXT, GL_PROGRAM_OBJECT_EXT, GL_VERTEX_ARRAY_OBJECT_EXT,
    GL_QUERY_OBJECT_EXT, GL_TRANSFORM_FEEDBACK, GL_SAMPLER, GL_TEXTURE, GL_RENDERBUFFER, GL_FRAMEBUFFER};
static_assert(std::size(kObjectLabels) == kGLObjectKindCount);

struct SamplerTypeRow { uint32_t type; int32_t dimension; };
// The dimensions are the codes that index kTextureTargets: GL_SAMPLER_CUBE has 4, where that array
// holds GL_TEXTURE_CUBE_MAP. Shadow, integer and multisample variants share the code of their
// plain shape.
const SamplerTypeRow kSamplerTypes[] =
{
    {GL_SAMPLER_2D, 2}, {GL_SAMPLER_3D, 3}, {GL_SAMPLER_CUBE, 4}, {GL_SAMPLER_2D_SHADOW, 2},
    {GL_SAMPLER_2D_ARRAY, 5}, {GL_SAMPLER_CUBE_SHADOW, 4},
    {GL_INT_SAMPLER_2D, 2}, {GL_INT_SAMPLER_3D, 3}, {GL_INT_SAMPLER_CUBE, 4},
    {GL_UNSIGNED_INT_SAMPLER_2D, 2}, {GL_UNSIGNED_INT_SAMPLER_3D, 3}, {GL_UNSIGNED_INT_SAMPLER_CUBE, 4},
    {GL_SAMPLER_BUFFER, 7}, {GL_INT_SAMPLER_BUFFER, 7}, {GL_UNSIGNED_INT_SAMPLER_BUFFER, 7},
    {GL_SAMPLER_CUBE_MAP_ARRAY, 6},
    {GL_SAMPLER_2D_MULTISAMPLE, 2}, {GL_INT_SAMPLER_2D_MULTISAMPLE, 2}, {GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE, 2},
};

struct ReverseFormatRow { uint32_t internalFormat; int32_t format; };
// Searched from the top, so the first row with a matching internal format wins. Where several
// formats use the same internal format, just one can come back: GL_RGBA4 gives 66 although 67 uses
// it too. Both 16-bit depth variants lead to 90, since Fill may have picked either for that row.
const ReverseFormatRow kReverseFormats[] =
{
    {GL_SRGB8, 3}, {GL_SRGB_ALPHA_EXT, 4}, {GL_SRGB8_ALPHA8, 4}, {GL_R8, 5}, {GL_RG8, 6}, {GL_RGB8, 7},
    {GL_R16, 21}, {GL_RG16, 22}, {GL_RGB16, 23}, {GL_RGBA16, 24},
    {GL_R16F, 45}, {GL_RG16F, 46}, {GL_RGB16F, 47}, {GL_RGBA16F, 48},
    {GL_R32F, 49}, {GL_RG32F, 50}, {GL_RGB32F, 51}, {GL_RGBA32F, 52},
    {GL_ALPHA, 54}, {GL_ALPHA8_EXT, 54}, {GL_ALPHA16, 55}, {GL_BGRA8_EXT, 59},
    {GL_RGBA4, 66}, {GL_RGB565, 68}, {GL_RGB5_A1, 70}, {GL_RGB9_E5, 73}, {GL_R11F_G11F_B10F, 74}, {GL_RGB10_A2, 75},
    {GL_DEPTH_COMPONENT16, 90}, {GL_DEPTH_COMPONENT16_NONLINEAR_NV, 90}, {GL_DEPTH_COMPONENT24, 91}, {GL_DEPTH24_STENCIL8, 92},
    {GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, 96}, {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 97},
    {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, 98}, {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 99},
    {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 100}, {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 101},
    {GL_COMPRESSED_RED_RGTC1, 102}, {GL_COMPRESSED_RG_RGTC2, 104},
    {GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT, 106}, {GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT, 107},
    {GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM, 108}, {GL_COMPRESSED_RGBA_BPTC_UNORM, 109},
    {GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT, 110}, {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 111},
    {GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT, 112}, {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 113},
    {GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT, 114}, {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 115},
    {GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT, 116}, {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 117},
    {GL_ETC1_RGB8_OES, 120}, {GL_COMPRESSED_RGB8_ETC2, 120}, {GL_COMPRESSED_RGBA8_ETC2_EAC, 123},
    {GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 124},
    {GL_COMPRESSED_R11_EAC, 125}, {GL_COMPRESSED_SIGNED_R11_EAC, 126}, {GL_COMPRESSED_RG11_EAC, 127}, {GL_COMPRESSED_SIGNED_RG11_EAC, 128},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR, 129}, {GL_COMPRESSED_RGBA_ASTC_4x4_KHR, 130},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR, 131}, {GL_COMPRESSED_RGBA_ASTC_5x5_KHR, 132},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR, 133}, {GL_COMPRESSED_RGBA_ASTC_6x6_KHR, 134},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR, 135}, {GL_COMPRESSED_RGBA_ASTC_8x8_KHR, 136},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR, 137}, {GL_COMPRESSED_RGBA_ASTC_10x10_KHR, 138},
    {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR, 139}, {GL_COMPRESSED_RGBA_ASTC_12x12_KHR, 140},
};

// Indexed by context level, with the major and minor GL version first. Level 1 is 2.0 and level 12
// is 4.5, while 3 and 4 share the same row. Row 0 is all zero and doubles as the answer for a
// level outside the table.
const GLVersionForLevel kVersions[] =
{
    {0, 0, 0}, {2, 0, 0xE3}, {3, 0, 0xEEB}, {3, 1, 0x10CEEB}, {3, 1, 0x10CEEB}, {3, 2, 0x1EFF}, {3, 3, 0x1EFF},
    {4, 0, 0x1EFF}, {4, 1, 0x133EFF}, {4, 2, 0x133EFF}, {4, 3, 0x13FEFF}, {4, 4, 0x13FEFF}, {4, 5, 0x13FEFF},
};
}

// Rebuilds the context-dependent tables from the level and the feature flags. Later steps
// overwrite or copy rows that earlier ones wrote, so the order of the blocks matters.
void GLTranslationTables::Fill(const GLFormatTableInputs& in)
{
    const bool levelOne = in.level == 1;
    // Becomes the last field of most rows and tells whether the format may be used with immutable
    // texture storage. Some rows below replace it with 0.
    const uint32_t storage = in.hasTextureStorage ? 1u : 0u;
    // Clears what an earlier Fill left behind. Formats that no step below writes, such as 0, 77
    // and 141, stay at this default.
    std::fill(std::begin(m_Formats), std::end(m_Formats), GLFormatDesc{});

    for (const FixedFormatRow& row : kFixedFormats)
        m_Formats[row.format] = {row.internalFormat, row.externalFormat, row.type, storage};

    // ES 2.0 gets half floats from an extension whose enum value differs from the core
    // GL_HALF_FLOAT, so the two cannot be exchanged.
    const uint32_t halfType = levelOne ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;
    const uint32_t halfFormats[4][2] = {{GL_R16F, GL_RED}, {GL_RG16F, GL_RG}, {GL_RGB16F, GL_RGB}, {GL_RGBA16F, GL_RGBA}};
    for (int32_t i = 0; i < 4; ++i)
        m_Formats[45 + i] = {halfFormats[i][0], halfFormats[i][1], halfType, storage};

    for (int32_t i = 0; i < int32_t(std::size(kCompressedFormats)); ++i)
    {
        // Position i stands for format 96 + i, so i = 24 writes format 120. The external format
        // and type stay 0 because compressed uploads pass a byte size instead of a pixel layout.
        const int32_t format = kFirstCompressedFormat + i;
        const bool s3tc = format >= kFirstS3TCFormat && format <= kLastS3TCFormat;
        // On Vivante GPUs the S3TC formats 96 to 101 are marked as not usable with texture
        // storage, even when the context has it. Other compressed formats keep the general flag.
        m_Formats[format] = {kCompressedFormats[i], 0, 0, s3tc && in.isVivante ? 0u : storage};
    }
    // Has to follow the loop, which has just written 0 as this row's internal format. Above level
    // 1 the ETC2 format takes over, which works because ETC2 decoders also read ETC1 data.
    m_Formats[kETC1Format] = {levelOne ? uint32_t(GL_ETC1_RGB8_OES) : uint32_t(GL_COMPRESSED_RGB8_ETC2), 0, 0, storage};

    // sRGB rows: unsized formats on ES 2.0 without texture storage.
    const bool unsized = levelOne && !in.hasTextureStorage;
    // Texture storage accepts only sized internal formats, so the unsized names are limited to the
    // case without it.
    const uint32_t srgbInternal = unsized ? GL_SRGB_EXT : GL_SRGB8;
    const uint32_t srgbAlphaInternal = unsized ? GL_SRGB_ALPHA_EXT : GL_SRGB8_ALPHA8;
    // The ES 2.0 sRGB extension wants the external format to equal the internal one. With level 1,
    // the extension and no storage, row 4 becomes GL_SRGB_ALPHA_EXT in both columns; at level 2 it
    // is GL_SRGB8_ALPHA8 with GL_RGBA.
    const bool srgbExternal = unsized && in.hasSRGBExtension;
    m_Formats[3] = {srgbInternal, srgbExternal ? uint32_t(GL_SRGB_EXT) : uint32_t(GL_RGB), GL_UNSIGNED_BYTE, storage};
    m_Formats[4] = {srgbAlphaInternal, srgbExternal ? uint32_t(GL_SRGB_ALPHA_EXT) : uint32_t(GL_RGBA), GL_UNSIGNED_BYTE, storage};
    // Copies a finished row, so it must stay below the assignment of row 3.
    m_Formats[56] = m_Formats[3];
    // With swizzling, the data is uploaded as GL_RGBA and red and blue have to be exchanged by the
    // texture's swizzle; without it, the upload itself names the BGRA order.
    m_Formats[57] = {srgbAlphaInternal, in.hasTextureSwizzle ? uint32_t(GL_RGBA) : uint32_t(GL_BGRA_EXT), GL_UNSIGNED_BYTE, storage};
    m_Formats[87] = {srgbInternal, GL_RGBA, GL_UNSIGNED_BYTE, storage};

    // The two choices read differently in a shader: GL_RED gives (r, 0, 0, 1), while GL_LUMINANCE
    // repeats the value in red, green and blue.
    m_Formats[5] = in.hasTwoChannelTextures ? GLFormatDesc{GL_R8, GL_RED, GL_UNSIGNED_BYTE, storage}
                                            : GLFormatDesc{GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, storage};
    // Without swizzling, rows 53 and 54 are barred from texture storage even if the context has
    // it. Row 54 then falls back to GL_ALPHA, an unsized format that storage calls do not take.
    const uint32_t swizzleStorage = in.hasTextureSwizzle ? storage : 0u;
    m_Formats[53] = {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, swizzleStorage};
    m_Formats[54] = in.hasTextureSwizzle ? GLFormatDesc{GL_R8, GL_RED, GL_UNSIGNED_BYTE, swizzleStorage}
                                         : GLFormatDesc{GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, swizzleStorage};

    // The linear counterpart of row 57: swizzling allows a plain RGBA texture here too, and only
    // the other branch needs a BGRA upload.
    if (in.hasTextureSwizzle)
        m_Formats[59] = {unsized ? uint32_t(GL_RGBA) : uint32_t(GL_RGBA8), GL_RGBA, GL_UNSIGNED_BYTE, storage};
    else
    {
        // From level 5 a BGRA upload can go into GL_RGBA8. Below that the internal format has to
        // be a BGRA one as well, sized for texture storage and unsized without it.
        const uint32_t internal = in.level >= 5 ? GL_RGBA8 : in.hasTextureStorage ? GL_BGRA8_EXT : GL_BGRA_EXT;
        m_Formats[59] = {internal, GL_BGRA_EXT, GL_UNSIGNED_BYTE, storage};
    }

    // Must be written before rows 91 and 92, which may copy it.
    m_Formats[90] = {in.hasNonLinearDepthNV ? uint32_t(GL_DEPTH_COMPONENT16_NONLINEAR_NV) : uint32_t(GL_DEPTH_COMPONENT16),
        GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, storage};
    // The depth formats fall back in a chain, 92 to 91 to 90. With neither 24-bit depth nor packed
    // depth-stencil, all three describe 16-bit depth, and row 92 then has no stencil part.
    m_Formats[91] = in.hasDepth24 ? GLFormatDesc{GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, storage} : m_Formats[90];
    m_Formats[92] = in.hasPackedDepthStencil ? GLFormatDesc{GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, storage}
                                             : m_Formats[91];

    const uint32_t halfVertexType = levelOne ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;
    // The two flags after the type mean normalised and integer. Normalised bytes reach the shader
    // as fractions, so 255 in an unsigned byte becomes 1.0, while integer types keep their value
    // and need the integer attribute call.
    const GLVertexFormatDesc vertexFormats[kGLVertexFormatCount] =
    {
        {GL_FLOAT, false, false}, {halfVertexType, false, false},
        {GL_UNSIGNED_BYTE, true, false}, {GL_UNSIGNED_BYTE, true, false}, {GL_BYTE, true, false},
        {GL_UNSIGNED_SHORT, true, false}, {GL_SHORT, true, false},
        {GL_UNSIGNED_BYTE, false, true}, {GL_BYTE, false, true}, {GL_UNSIGNED_SHORT, false, true},
        {GL_SHORT, false, true}, {GL_UNSIGNED_INT, false, true}, {GL_INT, false, true},
    };
    std::copy(std::begin(vertexFormats), std::end(vertexFormats), m_VertexFormats);
    std::copy(std::begin(kObjectLabels), std::end(kObjectLabels), m_ObjectLabels);

    // Index 0 is the target for drawing and index 1 the one for reading. Without separate bindings
    // both hold GL_FRAMEBUFFER, so binding through one also changes the other.
    if (in.hasSeparateReadDrawFramebuffers)
    {
        m_FramebufferTargets[0] = GL_DRAW_FRAMEBUFFER;
        m_FramebufferTargets[1] = GL_READ_FRAMEBUFFER;
    }
    else
        m_FramebufferTargets[0] = m_FramebufferTargets[1] = GL_FRAMEBUFFER;
}

// A number out of range gives row 0, which Fill leaves at its default, so callers can always read
// the result. The reference points into the table, and a later Fill changes what it shows.
const GLFormatDesc& GLTranslationTables::GetFormatDesc(int32_t format) const
{
    return format >= 0 && format < kGLGraphicsFormatCount ? m_Formats[format] : m_Formats[0];
}

// Here an unknown format gives row 0 as well, but that row is a real one, GL_FLOAT, so a bad
// number is not visible in the result.
const GLVertexFormatDesc& GLTranslationTables::GetVertexFormat(int32_t format) const
{
    return format >= 0 && format < kGLVertexFormatCount ? m_VertexFormats[format] : m_VertexFormats[0];
}

uint32_t GLTranslationTables::GetObjectLabelIdentifier(int32_t kind) const { return Lookup(m_ObjectLabels, kind); }

uint32_t GetGLTextureTarget(int32_t dimension) { return Lookup(kTextureTargets, dimension); }

int32_t GetGLTextureDimension(uint32_t target)
{
    // Starts at 2 because entries 0 and 1 hold 0, and a target of 0 would otherwise match them.
    for (int32_t dimension = 2; dimension < int32_t(std::size(kTextureTargets)); ++dimension)
    {
        if (kTextureTargets[dimension] == target)
            return dimension;
    }
    // Multisample targets have no dimension code of their own; they count as 2D and 2D array. The
    // way back through GetGLTextureTarget therefore gives the plain target.
    if (target == GL_TEXTURE_2D_MULTISAMPLE)
        return 2;
    if (target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY)
        return 5;
    // Here -1 means unknown, because 0 is itself a dimension code.
    return -1;
}

uint32_t GetGLTopology(int32_t topology) { return Lookup(kTopologies, topology); }
uint32_t GetGLShaderStage(int32_t stage) { return Lookup(kShaderStages, stage); }
uint32_t GetGLCompareFunction(int32_t function) { return Lookup(kCompareFunctions, function); }
uint32_t GetGLStencilOperation(int32_t operation) { return Lookup(kStencilOperations, operation); }
uint32_t GetGLBlendFactor(int32_t factor) { return Lookup(kBlendFactors, factor); }
uint32_t GetGLBlendOperation(int32_t operation) { return Lookup(kBlendOperations, operation); }
uint32_t GetGLSwizzle(int32_t channel) { return Lookup(kSwizzles, channel); }
uint32_t GetGLSRGBDecode(int32_t decode) { return Lookup(kSRGBDecodes, decode); }
// Mode 3, mirror once, needs driver support. Without it the lookup uses 2, so the texture mirrors
// repeatedly instead of stopping at the edge after one mirrored copy.
uint32_t GetGLWrapMode(int32_t mode, bool hasMirrorOnce) { return Lookup(kWrapModes, mode == 3 && !hasMirrorOnce ? 2 : mode); }
uint32_t GetGLMagFilter(int32_t filter) { return Lookup(kMagFilters, filter); }
// A mipmap filter on a texture without mipmaps would leave it incomplete, so the flag selects the
// table: filter 1 is GL_LINEAR_MIPMAP_NEAREST with mipmaps and GL_LINEAR without.
uint32_t GetGLMinFilter(int32_t filter, bool hasMipMaps) { return hasMipMaps ? Lookup(kMipMinFilters, filter) : Lookup(kMinFilters, filter); }
uint32_t GetGLBufferTarget(int32_t target) { return Lookup(kBufferTargets, target); }
uint32_t GetGLIndexedBufferTarget(int32_t target) { return Lookup(kIndexedBufferTargets, target); }
uint32_t GetGLCapabilityEnum(int32_t capability) { return Lookup(kCapabilities, capability); }
uint32_t GetGLClearMask(int32_t mask) { return Lookup(kClearMasks, mask); }
uint32_t GetGLReadBuffer(int32_t buffer) { return Lookup(kReadBuffers, buffer); }
uint32_t GetGLMemoryBarrier(int32_t kind) { return Lookup(kMemoryBarriers, kind); }

// Gives the texture dimension a shader's sampler expects, in the same codes as GetGLTextureTarget.
// A type that is not in the list gives -1.
int32_t GetSamplerTypeDimension(uint32_t samplerType)
{
    for (const SamplerTypeRow& row : kSamplerTypes)
    {
        if (row.type == samplerType)
            return row.dimension;
    }
    return -1;
}

bool IsMultisampleSamplerType(uint32_t samplerType) { return samplerType == GL_SAMPLER_2D_MULTISAMPLE; }

// Returns the block width in texels, with 1 for formats that are not compressed. The order of the
// tests matters, because the 8-wide formats lie inside the range that the later test answers with
// 4.
int32_t GetCompressedBlockEdge(int32_t format)
{
    // ASTC 4x4 to 12x12, as sRGB and linear pairs.
    const int32_t astcEdges[6] = {4, 5, 6, 8, 10, 12};
    // The sRGB and linear formats of one block size are neighbours, so halving the offset joins
    // them: 135 and 136 both give index 3, which is 8.
    if (format >= 129 && format <= 140)
        return astcEdges[(format - 129) / 2];
    // PVRTC at 2 bits per texel uses 8x4 blocks; at 4 bits 4x4.
    if (format == 110 || format == 111 || format == 114 || format == 115)
        return 8;
    if (format >= kFirstCompressedFormat && format <= 128)
        return 4;
    // Uncompressed formats end up here, where each texel stands alone.
    return 1;
}

int32_t GetGraphicsFormatForGLInternalFormat(uint32_t internalFormat)
{
    for (const ReverseFormatRow& row : kReverseFormats)
    {
        if (row.internalFormat == internalFormat)
            return row.format;
    }
    // Format 8 is GL_RGBA8, which has no row in the list and relies on this line. An internal
    // format the list does not know gives the same answer, so the result cannot tell the two
    // apart.
    return 8;
}

// Level 0, negative levels and levels past the table give the all-zero row, so a major version of
// 0 marks an invalid level.
GLVersionForLevel GetGLVersionForLevel(int32_t level)
{
    return level >= 1 && level < int32_t(std::size(kVersions)) ? kVersions[level] : kVersions[0];
}

// Converts the blend factors and operations of eight render targets to GL values once, so they
// need not be looked up again when the state is applied. The description is stored next to them.
void TranslateBlendState(const BlendStateDesc& desc, GLBlendStateGL& out)
{
    out.source = desc;
    // Starts from alpha to mask alone, and the loop can only raise it. One target that does more
    // than pass its source through is enough to set it for the whole state.
    out.blendingNeeded = desc.alphaToMask != 0;
    for (int32_t i = 0; i < 8; ++i)
    {
        const BlendTargetDesc& target = desc.targets[i];
        GLBlendStateGL::Target& gl = out.targets[i];
        // The GL constants in these tables fit in 16 bits, so the narrowing loses nothing.
        gl.srcColor = uint16_t(GetGLBlendFactor(target.srcBlend));
        gl.dstColor = uint16_t(GetGLBlendFactor(target.dstBlend));
        gl.srcAlpha = uint16_t(GetGLBlendFactor(target.srcBlendAlpha));
        gl.dstAlpha = uint16_t(GetGLBlendFactor(target.dstBlendAlpha));
        gl.colorOp = uint16_t(GetGLBlendOperation(target.blendOp));
        gl.alphaOp = uint16_t(GetGLBlendOperation(target.blendOpAlpha));

        auto isMinMax = [](uint8_t op) { return op >= kFirstMinMaxOperation && op < kFirstLogicOperation; };
        auto isAdvanced = [](uint8_t op) { return op >= kFirstAdvancedOperation; };
        // Bit 1 marks minimum or maximum and bit 2 an advanced equation, in either the colour or
        // the alpha operation. Colour 3 with alpha 0 gives 1, colour 21 with alpha 21 gives 2, and
        // colour 3 with alpha 21 gives 3. Plain and logic operations set neither bit.
        gl.opClass = uint16_t((isMinMax(target.blendOp) || isMinMax(target.blendOpAlpha) ? 1 : 0)
            | (isAdvanced(target.blendOp) || isAdvanced(target.blendOpAlpha) ? 2 : 0));

        // Factor 1 is GL_ONE, factor 0 is GL_ZERO and operation 0 is GL_FUNC_ADD, so the result is
        // source * 1 + destination * 0, the same as no blending.
        const bool passThrough = target.srcBlend == 1 && target.dstBlend == 0 && target.srcBlendAlpha == 1
            && target.dstBlendAlpha == 0 && target.blendOp == 0 && target.blendOpAlpha == 0;
        if (!passThrough)
            out.blendingNeeded = 1;
    }
}

// Stores both faces in one flat array of eight values, four for the front followed by four for the
// back.
void TranslateStencilState(const StencilStateDesc& desc, GLStencilStateGL& out)
{
    out.source = desc;
    const StencilFaceDesc* faces[2] = {&desc.front, &desc.back};
    for (int32_t face = 0; face < 2; ++face)
    {
        // The slots per face are compare function, pass, stencil fail and depth fail, so the back
        // face's stencil fail operation is at 1 * 4 + 2 = 6. This differs from
        // glStencilOpSeparate, which takes stencil fail, depth fail and then pass, so code that
        // applies the values has to reorder them.
        out.values[face * 4 + 0] = uint16_t(GetGLCompareFunction(faces[face]->func));
        out.values[face * 4 + 1] = uint16_t(GetGLStencilOperation(faces[face]->passOp));
        out.values[face * 4 + 2] = uint16_t(GetGLStencilOperation(faces[face]->failOp));
        out.values[face * 4 + 3] = uint16_t(GetGLStencilOperation(faces[face]->zFailOp));
    }
}
