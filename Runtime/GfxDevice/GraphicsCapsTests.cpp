/*
 * Checks GraphicsCaps and the free functions around it with tables of inputs and expected results.
 * Most tests build a local GraphicsCaps, change the few fields that matter and compare what the
 * queries return. Two tests write to the object from GetGraphicsCaps, and one rewrites the format
 * fallback table; both are shared by the whole process, so those tests keep a copy and put it back
 * at the end. The checks on shared state use EXPECT, which carries on after a failure, so the
 * restoring lines are still reached.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"

TEST(GraphicsCaps, ConstructionGivesTheDefaults)
{
    GraphicsCaps caps;
    EXPECT_EQ(caps.shaderCapabilities, 1u);
    EXPECT_EQ(caps.activeTier, 2);
    EXPECT_EQ(caps.maxTextureSize, 256);
    EXPECT_EQ(caps.maxRenderTextureSize, 128);
    EXPECT_TRUE(caps.Supports32BitIndices());
    EXPECT_FALSE(caps.SupportsMemorylessSurfaces());
    EXPECT_EQ(caps.formatUsage[0], 0x112u);
    // Entry 142 starts with every bit set, unlike entry 0, so a query on it passes until the usage
    // table is filled.
    EXPECT_EQ(caps.formatUsage[142], 0xFFFFFFFFu);
    EXPECT_EQ(caps.GetDefaultLDRFormat(), 8);
    EXPECT_EQ(caps.GetDefaultHDRFormat(), 48);
    // Compares raw bytes rather than fields, so a member added to GraphicsCapsGLES later is
    // covered too, as is any padding between members.
    const uint8_t* gles = reinterpret_cast<const uint8_t*>(&caps.gles);
    for (size_t i = 0; i < sizeof(GraphicsCapsGLES); ++i)
        ASSERT_EQ(gles[i], 0u) << i;
    EXPECT_EQ(caps.glesLevel, 0);
}

TEST(GraphicsCaps, ShaderCapabilityLevels)
{
    // Zero is not the lowest level: no bits give 30, while bit 0 alone gives 20. Adding 0x10 to
    // 0x0010CEEB leaves the level at 45, and only 0x30000 on top of that raises it to 50. The last
    // row, 0x29, holds just part of the 45 set and so falls back to 30.
    const struct { uint32_t features; int32_t level; } cases[] = {
        {0, 30},
        {1, 20},
        {0x0010CEEB, 45},
        {0x0010CEEB | 0x10, 45},
        {0x0010CEEB | 0x10 | 0x30000, 50},
        {0xFFFFFFFF, 50},
        {0x21 | 0x8, 30},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(GetShaderCapabilityLevel(testCase.features), testCase.level) << std::hex << testCase.features;
}

TEST(GraphicsCaps, RequirementsNameWhatTheDeviceLacks)
{
    // An empty message means the requirements are met. For OpenGL ES 3 the level picks the minimum
    // version, 3.0 for level 2 and 3.1 for level 3, so version 3.0 passes the third row and fails
    // the fourth. A major version of 0 gets its own message instead of a version comparison. The
    // linear check applies to Metal here, but the null renderer passes even when linear rendering
    // is asked for and not supported.
    const struct
    {
        int32_t renderer;
        int32_t level;
        int32_t major;
        int32_t minor;
        bool linear;
        bool linearSupported;
        const char* message;
    } cases[] = {
        {kGfxRendererOpenGLES3x, 2, 0, 0, false, false, "Your GPU (TestGPU) or driver doesn't support OpenGL ES 3"},
        {kGfxRendererOpenGLES3x, 2, 2, 0, false, false, "OpenGL ES 3.0 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 2.0"},
        {kGfxRendererOpenGLES3x, 2, 3, 0, false, false, ""},
        {kGfxRendererOpenGLES3x, 3, 3, 0, false, false, "OpenGL ES 3.1 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 3.0"},
        {kGfxRendererOpenGLES20, 1, 1, 9, false, false, "OpenGL ES 2.0 is required. Your GPU (TestGPU) or OpenGL ES drivers only supports OpenGL 1.9"},
        {kGfxRendererOpenGLCore, 0, 3, 0, false, false, "OpenGL 3.2 is required. Your GPU (TestGPU) or OpenGL drivers only supports OpenGL 3.0"},
        {kGfxRendererOpenGLCore, 0, 3, 2, false, false, ""},
        {kGfxRendererMetal, 0, 0, 0, true, false, "Your GPU (TestGPU) or driver doesn't support linear rendering"},
        {kGfxRendererMetal, 0, 0, 0, true, true, ""},
        {kGfxRendererNull, 0, 0, 0, true, false, ""},
    };
    for (const auto& testCase : cases)
    {
        // A new object for each row keeps one row's version or linear support from leaking into
        // the next.
        GraphicsCaps caps;
        caps.rendererString = "TestGPU";
        caps.glesLevel = testCase.level;
        caps.glMajorVersion = testCase.major;
        caps.glMinorVersion = testCase.minor;
        caps.supportsLinearRendering = testCase.linearSupported;
        EXPECT_EQ(CheckGraphicsRequirements(caps, testCase.renderer, testCase.linear), testCase.message);
    }
}

TEST(GraphicsCaps, MemoryFlagsFollowMemoryFormatAndTargets)
{
    // With 400 MB neither flag is set, yet 0 MB counts as large. Three render targets are too few
    // for the second flag, and on Metal eight targets do not suffice unless metal[2] is set as
    // well.
    const struct
    {
        int32_t memoryMB;
        int32_t renderer;
        int32_t targets;
        bool family2;
        bool large;
        bool largeAndTargets;
    } cases[] = {
        {400, kGfxRendererOpenGLES3x, 8, false, false, false},
        {0, kGfxRendererOpenGLES3x, 8, false, true, true},
        {1024, kGfxRendererOpenGLES3x, 3, false, true, false},
        {1024, kGfxRendererMetal, 8, false, true, false},
        {1024, kGfxRendererMetal, 8, true, true, true},
    };
    for (const auto& testCase : cases)
    {
        GraphicsCaps caps;
        // The capability bit and render usage of format 144 are granted in every row, so the
        // outcome depends on just the columns of the table.
        caps.shaderCapabilities |= kShaderCapabilityLargeMemoryFormats;
        caps.formatUsage[144] |= kFormatUsageRender;
        caps.maxRenderTargets = testCase.targets;
        caps.metal[2] = testCase.family2;
        GraphicsCaps::ApplyMemoryLimitsFor(caps, testCase.memoryMB, testCase.renderer);
        EXPECT_EQ(caps.hasLargeMemory, testCase.large) << testCase.memoryMB;
        EXPECT_EQ(caps.hasLargeMemoryAndTargets, testCase.largeAndTargets) << testCase.memoryMB;
    }

    GraphicsCaps withoutFormat;
    withoutFormat.shaderCapabilities |= kShaderCapabilityLargeMemoryFormats;
    // Starting from true shows that ApplyMemoryLimitsFor clears an outdated flag. Here 4096 MB is
    // not enough, because format 144 is not given render usage.
    withoutFormat.hasLargeMemory = true;
    GraphicsCaps::ApplyMemoryLimitsFor(withoutFormat, 4096, kGfxRendererOpenGLES3x);
    EXPECT_FALSE(withoutFormat.hasLargeMemory);
}

TEST(GraphicsCaps, FallbackChainsAreFollowedOnlyInFallbackModeOne)
{
    // Formats 20 → 21 → 22 and a loop 30 → 31 → 30; only 22 renders.
    const int32_t saved[] = {GetGraphicsFormatFallback(20), GetGraphicsFormatFallback(21), GetGraphicsFormatFallback(30), GetGraphicsFormatFallback(31)};
    SetGraphicsFormatFallback(20, 21);
    SetGraphicsFormatFallback(21, 22);
    SetGraphicsFormatFallback(30, 31);
    SetGraphicsFormatFallback(31, 30);
    GraphicsCaps caps;
    // Render support is removed everywhere first; otherwise a default entry could let 20 or 21
    // pass by itself and the chain would never be walked.
    for (uint32_t& usage : caps.formatUsage)
        usage &= ~kFormatUsageRender;
    caps.formatUsage[22] |= kFormatUsageRender;

    // Usage 3 asks for rendering: 20 and 21 lack it, so the search goes on to 22.
    EXPECT_EQ(caps.FindSupportedCompatibleFormat(20, 3), 22);
    EXPECT_TRUE(caps.IsFormatSupported(20, 3, 1));
    EXPECT_FALSE(caps.IsFormatSupported(20, 3, 0));
    EXPECT_FALSE(caps.IsFormatSupported(20, 3, 2));
    // The loop must end with 0 instead of circling for ever between 30 and 31.
    EXPECT_EQ(caps.FindSupportedCompatibleFormat(30, 3), 0);
    EXPECT_FALSE(caps.IsFormatSupported(30, 3, 1));
    EXPECT_EQ(caps.FindSupportedCompatibleFormat(0, 3), 0);
    // A format number far beyond the known ones is refused, even in the mode that follows
    // fallbacks.
    EXPECT_FALSE(caps.IsFormatSupported(500, 3, 1));

    SetGraphicsFormatFallback(20, saved[0]);
    SetGraphicsFormatFallback(21, saved[1]);
    SetGraphicsFormatFallback(30, saved[2]);
    SetGraphicsFormatFallback(31, saved[3]);
}

TEST(GraphicsCaps, FirstSupportedDepthFormat)
{
    // FindFirstSupportedFormat takes no caps argument and reads the global object, so the test has
    // to change that one.
    GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCaps saved = caps;
    for (int32_t format : {90, 92, 94})
        caps.formatUsage[format] &= ~kFormatUsageRender;
    EXPECT_EQ(FindFirstSupportedFormat(0), 0);
    // With none of the three renderable the answer is still 94, the last resort. As support is
    // added, 92 wins over 94 and then 90 wins over 92.
    EXPECT_EQ(FindFirstSupportedFormat(1), 94);
    caps.formatUsage[92] |= kFormatUsageRender;
    EXPECT_EQ(FindFirstSupportedFormat(1), 92);
    EXPECT_EQ(FindFirstSupportedFormat(2), 92);
    caps.formatUsage[90] |= kFormatUsageRender;
    EXPECT_EQ(FindFirstSupportedFormat(1), 90);
    caps = saved;
}

TEST(GraphicsCaps, FormatUsageFillSpreadsTextureAndRenderTextureSupport)
{
    uint8_t textureUsage[kTextureFormatUsageTableSize] = {};
    bool renderTextureSupported[kRenderTextureFormatUsageTableSize] = {};
    textureUsage[4] = kFormatUsageSample;      // RGBA8: graphics formats 8 and 4
    textureUsage[1] = 0x20;                    // Alpha8: only a linear format
    renderTextureSupported[0] = true;          // RGBA8: linear only
    renderTextureSupported[20] = true;         // BGRA8: linear and sRGB
    GraphicsCaps caps;
    // The first argument is a set of usage bits that ends up in every format checked below, next
    // to the constant 0x112.
    caps.InitFormatUsage(0x4000, textureUsage, renderTextureSupported);

    const uint32_t base = 0x4000 | 0x112;
    // Format 8 gathers bits from both inputs: sampling from texture format 4 and rendering from
    // render texture format 0. Format 4 gets sampling alone, since that render texture format
    // counts for the linear variant only. Entry 142 began as 0xFFFFFFFF and must now equal base,
    // which is 0x4112, so the fill replaces old values and does not merge with them.
    const struct { int32_t format; uint32_t usage; } cases[] = {
        {0, base},
        {8, base | kFormatUsageSample | kFormatUsageRender},
        {4, base | kFormatUsageSample},
        {54, base | 0x20},
        {59, base | kFormatUsageRender},
        {57, base | kFormatUsageRender},
        {48, base},
        {142, base},
    };
    for (const auto& c : cases)
        EXPECT_EQ(caps.formatUsage[c.format], c.usage) << c.format;
}

TEST(GraphicsCaps, FormatDescriptionsGiveTheFallbacksAndDefaultRenderTextureFormats)
{
    // 1 (R8 sRGB) falls back to 4 (RGBA8 sRGB), which has none.
    GraphicsCaps caps;
    // With the render bit gone from every entry, format 1 can succeed only through its fallback to
    // 4.
    for (uint32_t& usage : caps.formatUsage)
        usage &= ~kFormatUsageRender;
    caps.formatUsage[4] |= kFormatUsageRender;
    EXPECT_EQ(caps.FindSupportedCompatibleFormat(1, 3), 4);
    EXPECT_EQ(caps.FindSupportedCompatibleFormat(5, 3), 0);

    GraphicsCaps& global = GetGraphicsCaps();
    const GraphicsCaps saved = global;
    // Slot 1 holds the ordinary default and slot 2 the HDR one. The device turns these graphics
    // formats back into render texture formats, the reverse of the fill tested above: 8 becomes 0
    // and 59 becomes 20.
    global.defaultFormats[1] = 8;
    global.defaultFormats[2] = 48;
    GfxDeviceNull device;
    EXPECT_EQ(device.GetDefaultRenderTextureFormat(), 0);
    EXPECT_EQ(device.GetDefaultHDRRenderTextureFormat(), 2);
    // The device already exists at this point, so the new answer shows that it reads the global
    // defaults at each call and keeps no copy.
    global.defaultFormats[1] = 59;
    EXPECT_EQ(device.GetDefaultRenderTextureFormat(), 20);
    global = saved;
}
