/*
 * Turns what a Metal device reports (feature sets, sample counts, name, protocol methods) and a
 * system version into the GraphicsCaps record. InitMetalGraphicsCapsFor asks for the four feature
 * sets once and hands the answers to helpers that fill the format usage table, the Metal flags and
 * the render-path limits. The order counts: the shader level is computed from the capability word,
 * and InitRenderPathAbilities reads the render target count set before it.
 */
#include "Runtime/GfxDevice/metal/MetalGraphicsCaps.h"

#include <strings.h>

#include <cstring>

#include "Platform/Metal/MTLDevice.h"
#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/Frame/MetalFrame.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
// Raw values of Metal's MTLFeatureSet. They do not rise with the family: family 3 v1 is 4 while
// family 1 v3 is 5, so each set is asked for by itself rather than compared by size.
enum
{
    kFeatureSetFamily1v3 = 5,
    kFeatureSetFamily2v1 = 1,
    kFeatureSetFamily3v1 = 4,
    kFeatureSetFamily3v2 = 7,
};

// Ignores case and tries the word at each position of the name, so "intel" is found in "INTEL HD".
// The comparison ends at the terminator, which keeps a tail shorter than the word from being read
// past. The name must not be null; an empty one matches nothing.
bool NameContains(const char* name, const char* word)
{
    const size_t length = strlen(word);
    for (const char* at = name; *at != '\0'; ++at)
    {
        if (strncasecmp(at, word, length) == 0)
            return true;
    }
    return false;
}

// Both ends are included, so {8, 8} marks one entry.
struct FormatRange
{
    int32_t first;
    int32_t last;  // below first: an empty range
};

// Ranges are not clipped to the table; the caller has to pass ones that fit.
template <typename Value>
void MarkRange(Value* table, FormatRange range, Value value)
{
    for (int32_t format = range.first; format <= range.last; ++format)
        table[format] = value;
}

// The order of the tests decides: a device with both f4 and f5 gets 16384, not 8192. One with none
// of the three also gets 16384, so 4096 is left for f1 alone.
int32_t TextureSizeLimit(bool f4, bool f5, bool f1)
{
    if (f4)
        return 16384;
    if (f5)
        return 8192;
    return f1 ? 4096 : 16384;
}

void InitFormatUsage(GraphicsCaps& caps, const MTLDevice& device, bool f1, bool f7)
{
    uint32_t multisample = 0;
    if (device.SupportsTextureSampleCount(2))
        multisample |= kFormatUsageMSAA2x;
    if (device.SupportsTextureSampleCount(4))
        multisample |= kFormatUsageMSAA4x;
    if (device.SupportsTextureSampleCount(8))
        multisample |= kFormatUsageMSAA8x;

    uint8_t textureUsage[kTextureFormatUsageTableSize] = {};
    // Without f1 the last range becomes {48, 47}, which is empty, and formats 48 to 59 stay
    // unmarked.
    for (const FormatRange range : {FormatRange {1, 9}, {13, 22}, {30, 34}, {41, 47}, {62, 63}, {48, f1 ? 59 : 47}})
        MarkRange(textureUsage, range, uint8_t(kFormatUsageSample));
    bool renderTextureSupported[kRenderTextureFormatUsageTableSize] = {};
    // The last range works the same way: 26 and 27 are marked with f7, and {26, 25} marks nothing
    // without it.
    for (const FormatRange range : {FormatRange {0, 6}, {8, 8}, {10, 19}, {22, 25}, {26, f7 ? 27 : 25}})
        MarkRange(renderTextureSupported, range, true);

    caps.InitFormatUsage(multisample, textureUsage, renderTextureSupported);
    // From here on single words are corrected, which needs the table filled first because most of
    // these steps change bits of the existing value.
    for (int32_t format : {32, 41, 42, 44})
        caps.formatUsage[format] &= ~uint32_t(kFormatUsageBlend);
    // Clears bits 4 and 9 to 12 and leaves the others alone.
    caps.formatUsage[52] &= ~0x1E10u;
    for (int32_t format : {92, 93, 94})
        caps.formatUsage[format] |= 0x9;
    // Assigned rather than or-ed, so the earlier word is lost. A device with 2x and 4x sampling
    // gets those two bits plus 0x119.
    for (int32_t format : {0, 142, 143, 144, 145})
        caps.formatUsage[format] = multisample | 0x119;
    // Runs after the corrections so that it tests the final render bit of each word.
    for (int32_t format = 0; format < kGraphicsFormatCount; ++format)
    {
        if ((caps.formatUsage[format] & kFormatUsageRender) != 0 && HasGraphicsFormatFlags(format, kGraphicsFormatUsage7Capable))
            caps.formatUsage[format] |= 0x80;
    }
}

void InitMetalFlags(GraphicsCaps& caps, const MTLDevice& device, bool f1, bool f4, bool f7, int32_t osVersion)
{
    const char* name = device.Name();
    bool* metal = caps.metal;
    metal[kMetalCapsStoreAndResolve] = f7;
    metal[kMetalCapsDeferredStoreActions] = f7;
    metal[kMetalCapsFamily2] = f1;
    // Either family 3 set is enough to clear this.
    metal[kMetalCapsNotFamily3] = !f7 && !f4;
    metal[kMetalCapsDepthResolve] = f4;
    metal[kMetalCapsStencilResolve] = f4;
    metal[kMetalCapsIndirectDraws] = f4;
    metal[kMetalCapsFeatureSet7] = f7;
    metal[kMetalCapsVendorAMD] = NameContains(name, "amd");
    metal[kMetalCapsVendorApple] = NameContains(name, "apple");
    metal[kMetalCapsVendorIntel] = NameContains(name, "intel");
    metal[kMetalCapsVendorNVIDIA] = NameContains(name, "nvidia");
    // 80100 is 8.1.0, so 8.0.0 (80000) counts as old and 8.1.0 itself does not.
    metal[kMetalCapsOldSystem] = osVersion < 80100;
    // These three ask whether the protocol declares the method instead of deriving it from the
    // system version.
    metal[kMetalCapsOffsetOnlyRebinding] = MTLProtocolHasRequiredInstanceMethod(device, "MTLRenderCommandEncoder", "setVertexBufferOffset:atIndex:");
    metal[kMetalCapsTextureViews] = MTLProtocolHasRequiredInstanceMethod(device, "MTLTexture", "newTextureViewWithPixelFormat:textureType:levels:slices:");
    metal[kMetalCapsFunctionLabels] = MTLProtocolHasRequiredInstanceMethod(device, "MTLFunction", "setLabel:");
}

// Values of the limits and abilities the render paths read, for the devices the player runs on.
void InitRenderPathAbilities(GraphicsCaps& caps)
{
    caps.hasAnisotropicFiltering = true;
    caps.maxAnisotropy = 16;
    caps.maxTextureArraySlices = 2048;
    caps.maxRandomWriteTargets = 8;
    caps.hasNativeRenderPasses = true;
    caps.hasMultisampledRenderTargets = true;
    caps.hasBlendingPerTarget = true;
    caps.has3DAndArrayTextures = true;
    caps.has3DTextures = true;
    caps.hasSRGB = true;
    caps.hasDepthTextures = true;
    caps.hasDepthStencilTextures = true;
    for (bool& shadowSamplers : caps.hasShadowSamplers)
        shadowSamplers = true;
    caps.nonPowerOfTwoLevel[0] = caps.nonPowerOfTwoLevel[1] = 2;
    caps.usesTopTextureOrigin = true;
    // Needs maxRenderTargets already set; the caller stores 4 or 8, and both pass.
    caps.hasDeferredShading = caps.maxRenderTargets >= 4;
    caps.hasHiddenSurfaceRemovalGPU = true;
    caps.supportsGPUFence = true;
    // The blit encoder copies between textures of every kind, which texture conversion needs.
    caps.textureCopyMask = 31;
}
}

void InitMetalGraphicsCaps(GraphicsCaps& caps, const MTLDevice& device)
{
    InitMetalGraphicsCapsFor(caps, device, GetOSVersionNumber());
}

void InitMetalGraphicsCapsFor(GraphicsCaps& caps, const MTLDevice& device, int32_t osVersion)
{
    const char* name = device.Name();
    PrintToConsole("Initializing Metal device caps: %s\n", name);
    const bool f5 = device.SupportsFeatureSet(kFeatureSetFamily1v3);
    const bool f1 = device.SupportsFeatureSet(kFeatureSetFamily2v1);
    const bool f4 = device.SupportsFeatureSet(kFeatureSetFamily3v1);
    const bool f7 = device.SupportsFeatureSet(kFeatureSetFamily3v2);

    caps.rendererString = name;
    caps.vendorString = "Apple";
    caps.versionString = "Metal";
    caps.versionString2 = caps.versionString;
    caps.versionString1 = caps.versionString;
    caps.reservedWord0 = 0;
    // The added bits are clear in the base word, so the parts can be told apart: f1 and f7
    // together give 0x0013CEFB.
    caps.shaderCapabilities = 0x0010CEEBu | (f1 ? 0x10u : 0u) | (f7 ? 0x30000u : 0u);
    caps.shaderLevel = GetShaderCapabilityLevel(caps.shaderCapabilities);
    caps.activeTier = 1;
    caps.videoMemoryMB = float(GetGraphicsMemoryMB());
    caps.usesReversedDepth = true;
    caps.reservedWord1 = 1;
    caps.reservedWord2 = 16;
    caps.maxTextureUnits = 31;
    caps.reservedWord3 = 65536;
    // Constant buffers of up to 64 KB, which instancing sizes its buffers by.
    caps.maxUniformBlockSize = 65536;

    // One limit serves 2D textures, cube maps and render textures alike.
    caps.maxTextureSize = caps.maxCubeMapSize = caps.maxRenderTextureSize = TextureSizeLimit(f4, f5, f1);
    caps.max3DTextureSize = 2048;
    caps.maxRenderTargets = f1 ? 8 : 4;
    caps.reservedLimit0 = 8;

    InitFormatUsage(caps, device, f1, f7);
    // The shell may not have installed this call; that counts as no sRGB and selects formats 4 and
    // 8.
    const bool srgb = GetMetalShellCalls().useSRGB != nullptr && GetMetalShellCalls().useSRGB();
    caps.defaultFormats[0] = srgb ? 83 : 4;
    caps.defaultFormats[1] = srgb ? 84 : 8;
    caps.defaultFormats[2] = 48;

    // True from 10.0.0 (100000) on; 99999 is the last value that fails.
    const bool memoryless = osVersion > 99999;
    caps.featureFlags[9] = memoryless;
    caps.featureFlags[10] = memoryless && f7;
    // Only Intel devices up to 10.13.3 (101303) are refused; 101304 passes.
    caps.SetSupports32BitIndices(!NameContains(name, "intel") || osVersion > 101303);
    // These flags are numbered from 1, so 1, 3, 5 and 12 land in slots 0, 2, 4 and 11. The
    // memoryless lines above use the slot number directly.
    for (int32_t flag : {1, 3, 5, 12})
        caps.featureFlags[flag - 1] = true;
    caps.featureFlags[18 - 1] = false;

    InitMetalFlags(caps, device, f1, f4, f7, osVersion);
    InitRenderPathAbilities(caps);
}
