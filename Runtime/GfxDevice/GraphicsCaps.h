#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Graphics/Formats/GraphicsFormat.h"

enum
{
    kDefaultFormatCount = 6,
    kGraphicsFeatureFlagCount = 20,
};

// Usage bits of GraphicsCaps::formatUsage (bit n is usage n of IsFormatSupported).
enum FormatUsageBits : uint32_t
{
    kFormatUsageSample = 1u << 0,
    kFormatUsageLinear = 1u << 1,
    kFormatUsageRender = 1u << 3,
    kFormatUsageBlend = 1u << 4,
    kFormatUsageDefault = 1u << 8,
    kFormatUsageMSAA2x = 1u << 9,
    kFormatUsageMSAA4x = 1u << 10,
    kFormatUsageMSAA8x = 1u << 11,
};

// Shader feature bits of GraphicsCaps::shaderCapabilities.
enum ShaderCapabilityBits : uint32_t
{
    kShaderCapabilityCompute = 0x40,
    kShaderCapabilityLargeMemoryFormats = 0x80,
    kShaderCapabilityInstancing = 0x800,
    kShaderCapabilityCubeMapArrays = 0x2000,
    kShaderCapabilityDrawIndirect = 0x4000,
};

// Indices of GraphicsCapsGLES::featureFlags, in the order the OpenGL ES detection settles them.
enum GLESFeature : int32_t
{
    kGLESFramebufferMipRendering, kGLESDebugLabels, kGLESNonLinearDepth, kGLESCoverageSampling,
    kGLESDrawIndirect, kGLESBaseVertex, kGLESSRGBDecode, kGLESTextureViews, kGLESNotES20,
    kGLESImmutableTextureStorage, kGLESTextureBuffers, kGLESES20TextureStorage, kGLESTextureSwizzle,
    kGLESIsES, kGLESRGTextures, kGLESDirectStateAccess, kGLESDesktopContextForced, kGLESSamplerObjects,
    kGLESInternalFormatQuery, kGLESNoDepthCubeMapsOnAdreno, kGLESPackedDepthStencil,
    kGLESFramebufferInvalidate, kGLESFramebufferBlit, kGLESMultisampleResolve, kGLESScaledMultisampleBlit,
    kGLESDesktopWithoutES2Compatibility, kGLESMultipleDrawBuffers, kGLESDepth24,
    kGLESES2CompatibilityUsable, kGLESES2Compatibility, kGLESHalfFloatVertices, kGLESBufferMapping,
    kGLESBufferRangeMapping, kGLESCopyBuffer, kGLESLevel3OrAbove, kGLESES3Compatibility,
    kGLESES31Compatibility, kGLESFragmentHighPrecision, kGLESTextureLodInFragment, kGLESLevel2OrAbove,
    kGLESMultiview, kGLESVivante, kGLESTextureMaxLevel, kGLESDesktop, kGLESUniformBuffers,
    kGLESDesktopThird, kGLESDisjointTimerQuery, kGLESClipDistances, kGLESDepthClamp, kGLESLevel3To12,
    kGLESLevel3To4Or10To12,
    kGLESKHRDebug,                     // cleared and never set: debug output reaches no driver here
    kGLESTransformFeedbackSkinning,    // never set on any level
    kGLESFeatureCount
};

// The OpenGL ES tail of the capabilities, filled by the OpenGL ES device's detection; zero after
// construction, and whatever the detection does not set stays zero. Counts are 32-bit, flags bytes.
struct GraphicsCapsGLES
{
    enum { kMaxAcceptedProgramKinds = 10, kFeatureFlagCount = 100 };

    int32_t level;                        // the context level in force after detection
    uint8_t clamped;                      // the "force-clamped" switch is present
    int32_t maxVertexAttributes;          // at most 15
    int32_t maxSamples;                   // at least 1
    int32_t hasVertexTextures;
    int32_t maxUniformBufferBindings;     // at most 64
    int32_t maxTransformFeedbackBuffers;
    int32_t maxStorageBufferBindings;     // at most 24
    int32_t maxAtomicCounterBufferBindings;  // at most 8
    int32_t maxUniformBlockSize;          // bytes
    int32_t maxVertexUniformComponents;
    int32_t minBufferSize;                // 64
    int32_t versionFromString;            // the number after "OpenGL ES" in the version text, else 0
    int32_t acceptedProgramKinds[kMaxAcceptedProgramKinds];
    int32_t acceptedProgramKindCount;
    int32_t bufferCopyMode;               // 2 when buffers copy on the GPU, else 1
    uint8_t isVideoCore, isPowerVR, isMali, isAdreno, isTegra, isIntel, isNvidia, isAmd, isVivante;
    uint8_t isLegacyES2Renderer;
    uint8_t invalidateUnlessPowerVROrMali;
    uint8_t powerVROrMali;
    int32_t framebufferReadTarget;        // GL target a framebuffer is bound to for reading a copy
    uint8_t featureFlags[kFeatureFlagCount];  // one byte per detected feature, indexed by GLESFeature

    bool Has(GLESFeature feature) const { return featureFlags[feature] != 0; }
};
static_assert(int(kGLESFeatureCount) <= int(GraphicsCapsGLES::kFeatureFlagCount));
static_assert(sizeof(GraphicsCapsGLES) == 216);

// What the graphics device can do. The back end fills it while it is created; everything else
// only reads it, from any thread, through GetGraphicsCaps.
struct GraphicsCaps
{
    GraphicsCaps();

    core::string rendererString;
    core::string vendorString;
    core::string versionString1;         // the API version text
    core::string versionString2;         // the driver version text
    core::string versionString;          // the device version text
    uint64_t reservedWord0 = 0;
    uint32_t shaderCapabilities = 1;
    int32_t activeTier = 2;
    float videoMemoryMB = 16.0f;
    bool usesOpenGLDepthRange = false;   // clip-space depth is -1…1
    bool usesReversedDepth = false;      // depth runs from 1 (near) to 0
    uint32_t reservedWord1 = 0;
    uint32_t reservedWord2 = 1;
    int32_t maxTextureUnits = 8;
    uint32_t reservedWord3 = 0;
    int32_t maxTextureSize = 256;
    int32_t maxCubeMapSize = 64;
    int32_t maxRenderTextureSize = 128;
    int32_t max3DTextureSize = 1;
    int32_t maxRenderTargets = 1;
    int32_t reservedLimit0 = 0;
    // Feature flags 1 to 20; flag 10 allows memoryless surfaces, flag 17 32-bit indices.
    bool featureFlags[kGraphicsFeatureFlagCount] = {};
    uint32_t formatUsage[kGraphicsFormatCount];
    int32_t defaultFormats[kDefaultFormatCount] = {4, 8, 48, 92, 90, 141};
    bool supportsLinearRendering = false;
    // Limits and flags that the OpenGL ES detection sets and its backend reads.
    bool deviceGenerationAbove17 = false;
    bool hasAnisotropicFiltering = false;    // a maximum anisotropy above 1
    int32_t maxAnisotropy = 1;
    int32_t maxRenderbufferSize = 0;
    int32_t maxTextureArraySlices = 0;
    int32_t maxRandomWriteTargets = 0;
    bool isDesktopGL = false;
    bool hasTextureMaxLevel = false;
    bool hasStereoBackBuffer = false;
    bool hasMultisampledRenderToTexture = false;
    bool hasMultisampledRenderTargets = false;
    bool hasMultiviewWithMSAA = false;
    bool hasBlendingPerTarget = false;
    bool hasTimerQueries = false;
    bool hasLayeredRendering = false;
    bool hasLayerFromVertexPrograms = false;
    bool isES20Level = false;                // context level 1
    bool isESLevel = false;                  // context levels 1-4
    bool hasMinMaxBlending = false;          // blend operations 3-4
    bool hasLogicalBlendOps = false;         // blend operations 5-20
    bool hasAdvancedBlendEquations = false;  // blend operations 21-35
    bool hasCoherentAdvancedBlending = false;
    bool has3DAndArrayTextures = false;
    int32_t maxUniformBlockSize = 0;         // bytes
    // The attenuation texture format: 9, 15 or 63 as graphics format 21, 45 or neither samples;
    // -1 when the back end sets none.
    int32_t defaultFormatByte = -1;
    uint32_t vertexFormatComponentMasks[13] = {};
    int32_t nonPowerOfTwoLevel[2] = {};      // 0 none, 1 restricted, 2 full; kept twice
    bool hasMirrorOnce = false;
    bool has3DTextures = false;
    bool hasSRGB = false;
    bool hasDepthTextures = false;
    bool hasDepthStencilTextures = false;
    bool hasShadowSamplers[3] = {};          // kept three times
    bool hasSparseTextures = false;
    bool hasMipStreaming = false;            // uploads that leave out top mip levels of streamed data
    uint32_t textureCopyMask = 0;
    int32_t stereoKind = 0;
    bool defaultVertexBuffersFixed = false;  // default vertex buffers never grow
    bool supportsGPUFence = false;
    bool clearHonoursScissor = true;         // a device clear keeps to the scissor; the OpenGL ES and Metal fills clear it
    bool forcesDrawnClears = false;          // every clear is drawn with the clear shader
    bool hasLargeMemory = false;             // settled by ApplyMemoryLimits
    bool hasLargeMemoryAndTargets = false;   // settled by ApplyMemoryLimits
    int32_t glesLevel = 0;                   // 1 ES 2.0, 2 ES 3.0, 3 and 4 ES 3.1 and later
    int32_t glMajorVersion = 0;
    int32_t glMinorVersion = 0;
    bool metal[16] = {};                     // Metal-only flags; [2] GPU family 2, [7] feature set 7 (extended-range wide colour)
    GraphicsCapsGLES gles = {};
    bool hasNativeQuads = false;             // quads are drawn as they are, not as triangle pairs
    bool hasNativeRenderPasses = false;      // the back end runs render passes itself; otherwise they bind their subpasses as render targets
    // Texture and render-texture abilities. The values are those of the OpenGL ES 3 and Metal
    // devices the player runs on; a back end that differs overwrites them in its fill.
    bool requiresPowerOfTwoCompressedTextures = false;  // block formats need power-of-two sizes
    bool hasRenderTextureMips = true;
    bool hasCubeRenderTextures = true;
    bool hasDepthCubeRenderTextures = true;   // cube render textures in the depth-only formats
    bool has3DRenderTextures = true;
    bool hasDynamicResolution = false;       // surfaces may follow the dynamic-resolution factors
    bool usesTopTextureOrigin = false;       // row 0 is the top: render textures need no projection flip
    // Texture content changes go into the texture's image followed by an apply, not straight to the device.
    bool updatesTexturesThroughImage = false;
    bool hasDeferredShading = false;         // the deferred render path can run
    bool hasLightPrePass = false;            // the light pre-pass render path can run
    bool hasDepthFromGBuffer = false;        // deferred shading reads depth from its G-buffer, not a depth texture
    bool hasAfterTransparentDepth = false;   // a deferred render draws its transparent objects into the depth texture too
    bool hasHiddenSurfaceRemovalGPU = false; // the GPU skips hidden fragments itself: no front-to-back sort needed
    // Vertex fetch flags; 4: skinned meshes may keep non-float positions, normals and tangents.
    uint32_t vertexFormatFlags = 0;
    // Identity of the graphics hardware as the device reports it; 0 when it does not.
    int32_t deviceID = 0;
    int32_t vendorID = 0;
    // Shader model times ten (30 for OpenGL ES 2, 35 for OpenGL ES 3 and Metal).
    int32_t shaderLevel = 30;

    bool SupportsMemorylessSurfaces() const { return featureFlags[9]; }
    bool Supports32BitIndices() const { return featureFlags[16]; }
    bool HasCubeMapArrays() const { return (shaderCapabilities & kShaderCapabilityCubeMapArrays) != 0; }
    void SetSupports32BitIndices(bool supported) { featureFlags[16] = supported; }
    int32_t GetDefaultLDRFormat() const { return defaultFormats[1]; }
    int32_t GetDefaultHDRFormat() const { return defaultFormats[2]; }
    // Whether the OpenGL ES detection accepted GLSL programs of the type.
    bool SupportsGLSLProgramType(int32_t type) const
    {
        for (int32_t index = 0; index < gles.acceptedProgramKindCount && index < GraphicsCapsGLES::kMaxAcceptedProgramKinds; ++index)
        {
            if (gles.acceptedProgramKinds[index] == type)
                return true;
        }
        return false;
    }

    // The shared fill of the back ends: every word gets the base bits and the default usages,
    // each serialized texture format's usages go to its linear and sRGB graphics formats, and each
    // supported render-texture format makes its formats renderable (formats 0 and 24 only the
    // linear one).
    void InitFormatUsage(uint32_t baseBits, const uint8_t textureUsage[kTextureFormatUsageTableSize],
        const bool renderTextureSupported[kRenderTextureFormatUsageTableSize]);
    // Bit `usage` of the format's usage word; when missing and fallbackMode is 1, whether the
    // format's fallback chain has a format with it.
    bool IsFormatSupported(int32_t format, int32_t usage, int32_t fallbackMode) const;
    // The first format of the fallback chain, starting at the format, that has the usage bit; 0
    // for format 0 and when the chain loops or ends without one.
    int32_t FindSupportedCompatibleFormat(int32_t format, int32_t usage) const;
    // Settles the two memory flags once the device exists and runs the caps-final callbacks.
    static void ApplyMemoryLimits(GraphicsCaps& caps);
    // The flag rules alone, for a given physical memory (0: not reported) and renderer id.
    static void ApplyMemoryLimitsFor(GraphicsCaps& caps, int32_t physicalMemoryMB, int32_t renderer);
    // Empties the five strings, freeing their memory.
    void ReleaseStrings();
};

// The global record, created on first use.
GraphicsCaps& GetGraphicsCaps();

namespace ScriptingGraphicsCaps
{
// Whether the device supports the graphics format for the usage (no fallback format counts).
bool IsFormatSupported(int32_t format, int32_t usage);
}

// The depth format to render with: kind 0 → 0; kind 1 the first of 90, 92, 94 that renders,
// kind 2 the first of 92, 94; 94 when none does.
int32_t FindFirstSupportedFormat(int32_t depthKind);

// The shader level (20, 25, 30, 35, 40, 45, 46 or 50) that a shaderCapabilities word gives.
int32_t GetShaderCapabilityLevel(uint32_t features);
// Empty, or why the device cannot run the engine; renderer is the device's renderer id and
// linearColorSpace whether the player renders in linear colour space.
core::string CheckGraphicsRequirements(const GraphicsCaps& caps, int32_t renderer, bool linearColorSpace);

// The graphics format that each format falls back to when a usage is missing (0 ends a chain),
// as the format descriptions give it. Back ends and tests may replace entries.
int32_t GetGraphicsFormatFallback(int32_t format);
void SetGraphicsFormatFallback(int32_t format, int32_t fallback);
