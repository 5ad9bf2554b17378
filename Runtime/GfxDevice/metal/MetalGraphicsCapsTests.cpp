#include "Runtime/GfxDevice/metal/MetalGraphicsCaps.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/Metal/MTLDevice.h"
#include "Runtime/GfxDevice/Drawing/Instancing.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Each constant sets the bit whose position is the feature set's raw value, so kF5 makes the
// device report set 5, the one the fill knows as family 1 v3.
const uint64_t kF1 = 1u << 1;
const uint64_t kF4 = 1u << 4;
const uint64_t kF5 = 1u << 5;
const uint64_t kF7 = 1u << 7;
// 12.1.0, which is past every version threshold in the fill: 80100, 99999 and 101303.
const int32_t kRecentSystem = 120100;

// In sampleCounts the bit position is the sample count: the default allows 1, 2 and 4 samples but
// not 8.
GraphicsCaps CapsFor(uint64_t featureSets, const char* name = "Apple A11 GPU", int32_t osVersion = kRecentSystem,
    uint32_t sampleCounts = (1u << 1) | (1u << 2) | (1u << 4))
{
    MTLDeviceConfiguration configuration;
    configuration.name = name;
    configuration.featureSets = featureSets;
    configuration.supportedSampleCounts = sampleCounts;
    MTLDevice device(configuration);
    GraphicsCaps caps;
    InitMetalGraphicsCapsFor(caps, device, osVersion);
    return caps;
}

TEST(MetalGraphicsCaps, TextureLimitsAndTargetsFollowTheFeatureSets)
{
    // The first row shows f4 winning over f5 and f1. The last has no feature set and falls through
    // to 16384 with 4 targets, while f1 alone has the smallest textures but 8 targets.
    const struct
    {
        uint64_t featureSets;
        int32_t textureSize;
        int32_t renderTargets;
    } cases[] = {
        {kF4 | kF5 | kF1, 16384, 8}, {kF5, 8192, 4}, {kF1, 4096, 8}, {0, 16384, 4},
    };
    for (const auto& c : cases)
    {
        const GraphicsCaps caps = CapsFor(c.featureSets);
        EXPECT_EQ(caps.maxTextureSize, c.textureSize) << c.featureSets;
        EXPECT_EQ(caps.maxCubeMapSize, c.textureSize) << c.featureSets;
        EXPECT_EQ(caps.maxRenderTextureSize, c.textureSize) << c.featureSets;
        EXPECT_EQ(caps.maxRenderTargets, c.renderTargets) << c.featureSets;
    }
}

TEST(MetalGraphicsCaps, WithoutFamilyTwoNoAstcFormatsAreSampled)
{
    const GraphicsCaps withF1 = CapsFor(kF1);
    // kF5 lacks the family 2 set, which is the only thing that opens texture formats 48 to 59 to
    // sampling.
    const GraphicsCaps without = CapsFor(kF5);
    for (int32_t textureFormat = 48; textureFormat <= 59; ++textureFormat)
    {
        const GraphicsFormatPair pair = GetGraphicsFormatsForTextureFormat(textureFormat);
        if (pair.linear == 0)
            continue;  // no graphics format stands for it
        EXPECT_EQ(without.formatUsage[pair.linear] & kFormatUsageSample, 0u) << textureFormat;
        EXPECT_NE(withF1.formatUsage[pair.linear] & kFormatUsageSample, 0u) << textureFormat;
    }
}

TEST(MetalGraphicsCaps, FamilyThreeVersionOneHasResolveAndIndirectButNotItsSecondVersionsFeatures)
{
    // Everything except kF7, so whatever is false below depends on that set, apart from
    // NotFamily3, which kF4 alone already clears.
    const GraphicsCaps caps = CapsFor(kF4 | kF5 | kF1);
    EXPECT_TRUE(caps.metal[kMetalCapsDepthResolve]);
    EXPECT_TRUE(caps.metal[kMetalCapsStencilResolve]);
    EXPECT_TRUE(caps.metal[kMetalCapsIndirectDraws]);
    EXPECT_FALSE(caps.metal[kMetalCapsStoreAndResolve]);
    EXPECT_FALSE(caps.metal[kMetalCapsFeatureSet7]);
    EXPECT_FALSE(caps.metal[kMetalCapsNotFamily3]);
    EXPECT_TRUE(CapsFor(kF5).metal[kMetalCapsNotFamily3]);
    // The default system version already satisfies the memoryless half of this flag, so the absent
    // kF7 is what makes it false.
    EXPECT_FALSE(caps.featureFlags[10]) << "memoryless with store-and-resolve needs the second version";
}

// The mask does not depend on the device: even one with no feature set has to report 31, the five
// low bits.
TEST(MetalGraphicsCaps, EveryFeatureSetCopiesTexturesOfEveryKindSoConversionIsSupported)
{
    // Texture conversion refuses a device whose copy mask is 0.
    for (uint64_t featureSets : {uint64_t(0), kF5, kF1, kF4 | kF5 | kF1, kF1 | kF4 | kF5 | kF7})
        EXPECT_EQ(CapsFor(featureSets).textureCopyMask, 31u) << featureSets;
}

TEST(MetalGraphicsCaps, ShaderCapabilitiesAndLevel)
{
    // Only kF1 and kF7 add bits to the capability word; kF4 and kF5 leave it alone, which is why
    // kF5 by itself yields the bare base value below.
    const GraphicsCaps full = CapsFor(kF1 | kF4 | kF5 | kF7);
    EXPECT_EQ(full.shaderCapabilities, 0x0010CEEBu | 0x10u | 0x30000u);
    EXPECT_EQ(full.shaderLevel, 50);
    EXPECT_EQ(CapsFor(kF5).shaderCapabilities, 0x0010CEEBu);
    EXPECT_EQ(full.rendererString, "Apple A11 GPU");
    EXPECT_EQ(full.vendorString, "Apple");
    EXPECT_EQ(full.versionString1, "Metal");
    EXPECT_TRUE(full.usesReversedDepth);
    EXPECT_EQ(full.maxTextureUnits, 31);
}

TEST(MetalGraphicsCaps, InstancingSizesItsBuffersExactlyUpTo64KB)
{
    const GraphicsCaps caps = CapsFor(kF5);
    EXPECT_EQ(caps.maxUniformBlockSize, 65536);
    // Instancing keeps its flags for the whole process, so the earlier state is noted here and put
    // back after the checks; otherwise later tests would run with this device's settings.
    const bool wasEnabled = Instancing::IsEnabled();
    Instancing::InitFlagsFor(caps, kGfxRendererMetal);
    EXPECT_EQ(Instancing::GetFlags(), Instancing::kFlagEnabled | Instancing::kFlagRuntimeSized | Instancing::kFlagExactSizes);
    EXPECT_EQ(Instancing::GetMaxConstantBufferSize(), 65536u);
    Instancing::InitFlags();
    if (!wasEnabled)
        Instancing::SetEnabled(false);
}

TEST(MetalGraphicsCaps, FormatUsageWordsFromSampleCountsAndTheirFixes)
{
    const GraphicsCaps caps = CapsFor(kF1 | kF4 | kF5 | kF7, "Apple A11 GPU", kRecentSystem, (1u << 1) | (1u << 2) | (1u << 4));
    // No 8x bit is expected, because the device was given only 1, 2 and 4 samples.
    const uint32_t mask = kFormatUsageMSAA2x | kFormatUsageMSAA4x;
    EXPECT_EQ(caps.formatUsage[0], mask | 0x119);
    EXPECT_EQ(caps.formatUsage[142], mask | 0x119);
    // For the corrected words only the touched bits are checked; the rest comes from the general
    // table.
    EXPECT_EQ(caps.formatUsage[52] & 0x1E10u, 0u);
    EXPECT_EQ(caps.formatUsage[32] & kFormatUsageBlend, 0u);
    EXPECT_EQ(caps.formatUsage[92] & 0x9u, 0x9u);
    // With single sampling alone the multisample part is zero and just the fixed 0x119 is left.
    const GraphicsCaps noSamples = CapsFor(kF1, "Apple A7 GPU", kRecentSystem, 1u << 1);
    EXPECT_EQ(noSamples.formatUsage[0], 0x119u);
}

TEST(MetalGraphicsCaps, VendorFlagsAndSystemVersionRules)
{
    // The rows sit on both sides of the limits: 101303 and 101304 for 32-bit indices on Intel,
    // 99999 and 100000 for memoryless surfaces, and 80000 for the old system. The mixed spellings
    // of Intel and AMD check that case is ignored.
    const struct
    {
        const char* name;
        int32_t osVersion;
        bool intel;
        bool amd;
        bool indices32;
        bool memoryless;
        bool oldSystem;
    } cases[] = {
        {"Apple A11 GPU", kRecentSystem, false, false, true, true, false},
        {"Intel(R) Iris", 101303, true, false, false, true, false},
        {"INTEL HD", 101304, true, false, true, true, false},
        {"my AMD Radeon", 100000, false, true, true, true, false},
        {"Apple A7 GPU", 99999, false, false, true, false, false},
        {"Apple A7 GPU", 80000, false, false, true, false, true},
    };
    for (const auto& c : cases)
    {
        // The feature sets stay the same for all rows, so differences come from the name and
        // version alone.
        const GraphicsCaps caps = CapsFor(kF1 | kF5, c.name, c.osVersion);
        const std::string label = std::string(c.name) + " " + std::to_string(c.osVersion);
        EXPECT_EQ(caps.metal[kMetalCapsVendorIntel], c.intel) << label;
        EXPECT_EQ(caps.metal[kMetalCapsVendorAMD], c.amd) << label;
        EXPECT_EQ(caps.Supports32BitIndices(), c.indices32) << label;
        EXPECT_EQ(caps.SupportsMemorylessSurfaces(), c.memoryless) << label;
        EXPECT_EQ(caps.metal[kMetalCapsOldSystem], c.oldSystem) << label;
    }
}

// Builds its own device, as CapsFor has no parameter for missing methods.
TEST(MetalGraphicsCaps, ProtocolProbesFollowTheSystem)
{
    MTLDeviceConfiguration configuration;
    // An entry is the protocol name, a space and the selector. Only the texture view method is
    // taken away, so the other two probes must still succeed.
    configuration.missingProtocolMethods = {"MTLTexture newTextureViewWithPixelFormat:textureType:levels:slices:"};
    MTLDevice device(configuration);
    GraphicsCaps caps;
    InitMetalGraphicsCapsFor(caps, device, kRecentSystem);
    EXPECT_TRUE(caps.metal[kMetalCapsOffsetOnlyRebinding]);
    EXPECT_FALSE(caps.metal[kMetalCapsTextureViews]);
    EXPECT_TRUE(caps.metal[kMetalCapsFunctionLabels]);
}
}
