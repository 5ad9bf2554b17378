/*
 * Asks a GL context for its version, extension names, limits and hardware names and turns the
 * answers into the capability data the renderer reads. InitGLESGraphicsCaps settles the context
 * level, seeds the shader flags from it and runs a row of passes over one shared Detection object.
 * The order of the passes matters, because later ones read flags and limits that earlier ones
 * wrote. A clamped run, chosen on the command line, ignores many extensions and leans on what the
 * level itself guarantees. The helper queries near the end take layer, level and clamping as
 * arguments, so they do not depend on a Detection.
 */
#include "Runtime/GfxDevice/opengles/Api/GLCapsDetection.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/Api/GLApiLayer.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Api/GLTranslationTables.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
// Bits of the capability flag word that detection sets or clears by name.
enum : uint32_t
{
    kCapsFourTargets = 0x8,
    kCapsEightTargets = 0x10,
    kCapsArrayTextures = 0x400,
    kCapsInstancing = 0x800,
    kCapsGeometryPrograms = 0x1000,
    kCapsCubeMapArrays = kShaderCapabilityCubeMapArrays,
    kCapsComputePrograms = 0x4000,
    kCapsRandomWrite = 0x8000,
    // Two bits, 16 and 17, that are set and cleared together.
    kCapsTessellation = 0x30000,
    kCapsLevel3AndAbove = 0x100000,
};

// The renderer names of the first generation of ES 2.0 parts.
const char* const kLegacyES2Renderers[] =
{
    "Mali-200", "Mali-300", "Mali-400", "Mali-450", "Mali-470", "PowerVR SGX", "Adreno (TM) 2", "Tegra 3",
    "Tegra 4", "Vivante GC1000", "GC1000 core", "VideoCore IV", "Bluestacks",
};

// Case-sensitive substring search, and neither pointer may be null. A short entry covers a family:
// "Adreno (TM) 2" also matches "Adreno (TM) 225".
bool Contains(const char* text, const char* part)
{
    return std::strstr(text, part) != nullptr;
}

// Stops at the first name the layer reports; an empty list gives false.
bool HasAny(const GLApiLayer& layer, std::initializer_list<const char*> names)
{
    for (const char* name : names)
    {
        if (layer.HasGLExtension(name))
            return true;
    }
    return false;
}

// One run of detection: the layer to ask, what is being filled and the facts every rule reads.
struct Detection
{
    // The layer and both structures are references, so each pass writes straight into the caller's
    // data. The object must not outlive them.
    GLApiLayer& layer;
    GraphicsCaps& caps;
    // The gles member of the same caps, so helpers that take the caps see what the passes have
    // stored here.
    GraphicsCapsGLES& gles;
    // Levels run in order: 1 to 4 are ES 2.0, 3.0, 3.1 and 3.1 AEP, and 5 to 12 are OpenGL 3.2 to
    // 4.5. Range tests depend on this numbering.
    int32_t level;
    bool clamped;
    bool desktop;

    // Takes no notice of clamping, and neither does Any. A rule that must obey the clamp uses
    // Unclamped or tests the field itself.
    bool Has(const char* name) const { return layer.HasGLExtension(name); }
    bool Any(std::initializer_list<const char*> names) const { return HasAny(layer, names); }
    // An extension test that clamping turns off.
    bool Unclamped(std::initializer_list<const char*> names) const { return !clamped && HasAny(layer, names); }
    // Both ends count. A feature that is core in both families needs two ranges: Within(2, 4) is
    // ES 3.0 and up, Within(10, 12) is OpenGL 4.3 and up.
    bool Within(int32_t low, int32_t high) const { return level >= low && level <= high; }
    // True only when all the given bits are set.
    bool Flag(uint32_t bits) const { return (caps.shaderCapabilities & bits) == bits; }
    // Also clears, so a pass can take away a bit that the level's base flags had granted.
    void SetFlag(uint32_t bits, bool on) { caps.shaderCapabilities = on ? (caps.shaderCapabilities | bits) : (caps.shaderCapabilities & ~bits); }
    void Set(GLESFeature feature, bool on) { gles.featureFlags[feature] = on ? 1 : 0; }
    bool Get(GLESFeature feature) const { return gles.featureFlags[feature] != 0; }
    int32_t Query(GLenum parameter) const { return layer.GetInteger(parameter); }
    // Keeps a count within the engine's own limit: a driver answer of 96 with a limit of 32 gives
    // 32, while an answer of 16 stays 16.
    int32_t QueryAtMost(GLenum parameter, int32_t most) const { return std::min(layer.GetInteger(parameter), most); }
};

// String index 0 is the vendor, 1 the renderer and 2 the version. The parsed version must be
// stored before the texture pass, since HasTextureStorage reads it.
void DetectStrings(Detection& d)
{
    GraphicsCaps& caps = d.caps;
    const char* version = d.layer.GetString(2);
    caps.vendorString = d.layer.GetString(0);
    caps.rendererString = d.layer.GetString(1);
    caps.versionString1 = version;
    const GLVersionText parsed = ParseGLVersionText(version);
    d.gles.versionFromString = parsed.versionFromString;
    caps.versionString2 = parsed.driverVersion;

    // The device version names the API once: texts that do not start with the word "OpenGL" get it.
    const char* firstPiece = version;
    while (*firstPiece == ' ')
        ++firstPiece;
    // The word must end after six characters. "4.1 build" becomes "OpenGL 4.1 build", while
    // "OpenGL ES 3.0 build" stays as it is. Reading index 6 is in bounds, because six matching
    // characters are followed at least by the terminator.
    const bool startsWithOpenGL = std::strncmp(firstPiece, "OpenGL", 6) == 0 && (firstPiece[6] == ' ' || firstPiece[6] == '\0');
    core::string deviceVersion(startsWithOpenGL ? "" : "OpenGL ");
    deviceVersion += version;
    caps.versionString = deviceVersion;
    caps.videoMemoryMB = float(GetGraphicsMemoryMB());
    caps.deviceGenerationAbove17 = DeviceGeneration() > 17;
}

// Matches hardware by parts of its name. Format rules, timer queries and several feature rules
// read these flags, so this runs ahead of them.
void DetectVendor(Detection& d)
{
    GraphicsCapsGLES& gles = d.gles;
    const char* renderer = d.layer.GetString(1);
    gles.isVideoCore = Contains(renderer, "VideoCore");
    gles.isPowerVR = Contains(renderer, "PowerVR");
    gles.isMali = Contains(renderer, "Mali");
    gles.isAdreno = Contains(renderer, "Adreno");
    gles.isTegra = Contains(renderer, "Tegra");
    gles.isIntel = Contains(renderer, "Intel");
    gles.isNvidia = Contains(renderer, "NVIDIA");
    gles.isAmd = Contains(renderer, "AMD") || Contains(renderer, "ATI");
    // This one is looked up in the vendor string, unlike the others, which use the renderer
    // string.
    gles.isVivante = Contains(d.layer.GetString(0), "Vivante");
    gles.isLegacyES2Renderer = 0;
    // The list counts only for an ES 2.0 context; the same renderer at a higher level keeps 0
    // here.
    if (d.level == kGLESContextLevelES20)
    {
        for (const char* name : kLegacyES2Renderers)
            gles.isLegacyES2Renderer |= Contains(renderer, name) ? 1 : 0;
    }
    // Every renderer is treated as PowerVR: its load and invalidate rules are the safe ones for
    // all tile-based parts, and a clear on load still renders correctly elsewhere.
    gles.isPowerVR = 1;
    if (gles.isPowerVR)
    {
        gles.powerVROrMali = 1;
        gles.invalidateUnlessPowerVROrMali = 0;
    }
    else
    {
        gles.powerVROrMali = gles.isMali;
        gles.invalidateUnlessPowerVROrMali = gles.isMali ? 0 : HasInvalidateFramebuffer(d.layer, d.level, d.clamped);
    }
}

// Statements here build on each other as well: the sample count needs the render-to-texture flag,
// combined depth-stencil textures need three earlier results, and resolving needs the blit answer.
// Check what reads a value before moving its line.
void DetectTextureAndFramebufferFeatures(Detection& d)
{
    GraphicsCaps& caps = d.caps;
    const int32_t level = d.level;
    const bool es20 = level == kGLESContextLevelES20;
    const char* renderer = d.layer.GetString(1);

    d.Set(kGLESFramebufferMipRendering, es20 ? d.Has("GL_OES_fbo_render_mipmap") : true);
    caps.hasStereoBackBuffer = d.desktop && d.Query(GL_STEREO) == 1;
    d.Set(kGLESDebugLabels, d.Has("GL_EXT_debug_label"));
    d.Set(kGLESNonLinearDepth, d.Unclamped({"GL_NV_depth_nonlinear"}));
    d.Set(kGLESCoverageSampling, d.Unclamped({"GL_NV_coverage_sample"}));
    // Core from OpenGL 4.3 and ES 3.1. On other levels all three extensions must be present
    // together, so compute support here always includes image writes and storage buffers.
    d.SetFlag(kCapsComputePrograms, d.Within(10, 12) || d.Within(3, 4)
        || (!d.clamped && d.Has("GL_ARB_compute_shader") && d.Has("GL_ARB_shader_image_load_store") && d.Has("GL_ARB_shader_storage_buffer_object")));
    d.Set(kGLESDrawIndirect, d.Within(7, 12) || d.Within(3, 4) || d.Unclamped({"GL_ARB_draw_indirect"}));
    d.Set(kGLESBaseVertex, d.desktop
        || d.Unclamped({"GL_EXT_draw_elements_base_vertex", "GL_OES_draw_elements_base_vertex", "GL_ARB_draw_elements_base_vertex"}));
    // The conditional applies to the whole condition: level 2 and up or the extension gives 2,
    // anything else 1.
    d.gles.bufferCopyMode = level >= 2 || d.Unclamped({"GL_ARB_copy_buffer"}) ? 2 : 1;
    caps.hasMultisampledRenderToTexture = HasMultisampledRenderToTexture(d.layer, d.clamped);

    // Multisampled render targets and the sample count.
    bool multisampled = false;
    // Multisampled targets are core from level 2. Below it, a clamped run ends as false, because
    // the render-to-texture helper also answers false when clamped. The last extension counts only
    // together with a blit, which is needed to resolve the samples.
    if (level >= 2)
        multisampled = true;
    else if (d.clamped || caps.hasMultisampledRenderToTexture)
        multisampled = caps.hasMultisampledRenderToTexture;
    else if (d.Any({"GL_ARB_framebuffer_object", "GL_APPLE_framebuffer_multisample"}))
        multisampled = true;
    else if (d.Has("GL_NV_framebuffer_multisample"))
        multisampled = d.Has("GL_NV_framebuffer_blit");
    caps.hasMultisampledRenderTargets = multisampled;
    d.gles.maxSamples = 1;
    if (multisampled || caps.hasMultisampledRenderToTexture)
    {
        // The IMG extension defines its own enum for the limit, so the query has to follow the
        // extension that is present.
        d.gles.maxSamples = d.Query(d.Has("GL_IMG_multisampled_render_to_texture") ? GL_MAX_SAMPLES_IMG : GL_MAX_SAMPLES);
        // A driver that offers multisampling but reports 0 samples loses both flags, and the count
        // goes back to 1 so that readers do not meet a zero.
        if (d.gles.maxSamples == 0)
        {
            caps.hasMultisampledRenderToTexture = false;
            caps.hasMultisampledRenderTargets = false;
            d.gles.maxSamples = 1;
        }
    }

    d.Set(kGLESSRGBDecode, d.Unclamped({"GL_EXT_texture_sRGB_decode"}));
    // At ES 2.0 both extensions are required, one for plain sRGB formats and one for compressed
    // PVRTC textures.
    caps.hasSRGB = level >= 2 || (d.Has("GL_EXT_sRGB") && d.Has("GL_EXT_pvrtc_sRGB"));
    d.Set(kGLESTextureViews, d.Within(10, 12) || d.Unclamped({"GL_ARB_texture_view", "GL_OES_texture_view", "GL_EXT_texture_view"}));
    caps.isDesktopGL = d.desktop;
    // Partial clears are drawn: the device clear is not relied on to keep to the scissor.
    caps.clearHonoursScissor = false;
    caps.hasTextureMaxLevel = !es20 || d.Unclamped({"GL_APPLE_texture_max_level"});
    d.Set(kGLESNotES20, !es20);
    int32_t nonPowerOfTwo = 2;
    // ES 2.0 itself allows other sizes only without mipmaps and with clamped wrapping, which is
    // value 1. Full support, value 2, needs the extension, an unclamped run and a renderer other
    // than VideoCore.
    if (es20)
        nonPowerOfTwo = d.clamped || d.gles.isVideoCore ? 1 : (d.Has("GL_OES_texture_npot") ? 2 : 1);
    caps.nonPowerOfTwoLevel[0] = caps.nonPowerOfTwoLevel[1] = nonPowerOfTwo;
    caps.hasMirrorOnce = d.Within(11, 12) || d.Unclamped({"GL_EXT_texture_mirror_clamp_to_edge",
        "GL_ARB_texture_mirror_clamp_to_edge", "GL_EXT_texture_mirror_clamp", "GL_ATI_texture_mirror_once"});
    d.Set(kGLESImmutableTextureStorage, HasTextureStorage(d.layer, caps, level, d.clamped));
    caps.hasSparseTextures = d.Unclamped({"GL_ARB_sparse_texture", "GL_EXT_sparse_texture"});
    d.Set(kGLESTextureBuffers, d.Within(10, 12) || (d.Within(3, 4) && d.Unclamped({"GL_EXT_texture_buffer"})));
    d.Set(kGLESES20TextureStorage, es20 && HasTextureStorage(d.layer, caps, 1, d.clamped));
    const bool oldRadeon = Contains(renderer, "Radeon HD 2") || Contains(renderer, "Radeon HD 3") || Contains(renderer, "Radeon HD 4");
    // The three renderer families matched above lose swizzling even when their level or extensions
    // would grant it.
    d.Set(kGLESTextureSwizzle, !oldRadeon
        && (d.Within(6, 12) || d.Within(2, 4) || d.Unclamped({"GL_ARB_texture_swizzle", "GL_EXT_texture_swizzle"})));
    d.Set(kGLESIsES, !d.desktop);
    d.Set(kGLESRGTextures, !d.clamped && (!es20 || d.Has("GL_EXT_texture_rg")));
    caps.has3DTextures = !es20 || d.Has("GL_OES_texture_3D");
    // On Vivante this clears the bit even at levels that have array textures in core, and the
    // slice limit then becomes 1.
    d.SetFlag(kCapsArrayTextures, !es20 && !d.gles.isVivante);
    d.SetFlag(kCapsCubeMapArrays, d.Within(7, 12)
        || (d.Within(5, 6) && d.Unclamped({"GL_ARB_texture_cube_map_array", "GL_OES_texture_cube_map_array", "GL_EXT_texture_cube_map_array"})));
    d.Set(kGLESDirectStateAccess, level == 12 || d.Unclamped({"GL_EXT_direct_state_access", "GL_ARB_direct_state_access"}));
    const bool copyImage = level == 4 || d.Within(10, 12) || d.Unclamped({"GL_ARB_copy_image", "GL_OES_copy_image", "GL_EXT_copy_image"});
    // All or nothing: 31 sets the five low bits.
    caps.textureCopyMask = copyImage ? 31 : 0;
    d.Set(kGLESDesktopContextForced, d.desktop || HasCommandLineArgument("force-desktop-glcontext"));
    d.Set(kGLESSamplerObjects, d.Within(6, 12) || d.Within(2, 4) || d.Unclamped({"GL_ARB_sampler_objects"}));
    d.Set(kGLESInternalFormatQuery, d.Within(10, 12) || d.Unclamped({"GL_ARB_internalformat_query2"}));
    // A value of 1 means no anisotropic filtering. The limit is queried only with the extension,
    // since its enum is not valid without it, so a clamped run stays at 1.
    caps.maxAnisotropy = 1;
    if (d.Unclamped({"GL_EXT_texture_filter_anisotropic", "WEBKIT_EXT_texture_filter_anisotropic"}))
        caps.maxAnisotropy = d.Query(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT);
    caps.hasAnisotropicFiltering = caps.maxAnisotropy > 1;
    caps.has3DAndArrayTextures = caps.has3DTextures && d.Flag(kCapsArrayTextures);
    // Feeds the depth-stencil rule below: such a device is also denied combined depth-stencil
    // textures.
    d.Set(kGLESNoDepthCubeMapsOnAdreno, es20 && d.gles.isAdreno && !d.Has("GL_OES_depth_texture_cube_map"));
    caps.hasDepthTextures = !es20
        || d.Any({"GL_OES_depth_texture", "GL_GOOGLE_depth_texture", "WEBGL_depth_texture", "GL_WEBGL_depth_texture", "GL_ARB_depth_texture"});
    d.Set(kGLESPackedDepthStencil, !es20 || d.Any({"GL_OES_packed_depth_stencil", "GL_EXT_packed_depth_stencil"}));
    caps.hasDepthStencilTextures = caps.hasDepthTextures && d.Get(kGLESPackedDepthStencil) && !d.Get(kGLESNoDepthCubeMapsOnAdreno);
    d.Set(kGLESFramebufferInvalidate, HasInvalidateFramebuffer(d.layer, level, d.clamped));
    bool blit = true;
    // At ES 2.0 the NV route needs both the blit and the read-buffer extension, while the ARB
    // extension is enough alone. Clamping rules out both routes.
    if (es20)
        blit = !d.clamped && ((d.Has("GL_NV_framebuffer_blit") && d.Has("GL_NV_read_buffer")) || d.Has("GL_ARB_framebuffer_blit"));
    d.Set(kGLESFramebufferBlit, blit);
    // The APPLE extension brings its own resolve call, so resolving can work where general blits
    // do not.
    d.Set(kGLESMultisampleResolve, blit || d.Has("GL_APPLE_framebuffer_multisample"));
    d.Set(kGLESScaledMultisampleBlit, d.Unclamped({"GL_EXT_framebuffer_multisample_blit_scaled"}));
    // Intel and AMD renderers on desktop are treated as lacking ES 2.0 compatibility even when
    // they list the extension.
    d.Set(kGLESDesktopWithoutES2Compatibility, d.desktop && (!d.Has("GL_ARB_ES2_compatibility") || d.gles.isIntel || d.gles.isAmd));
    d.Set(kGLESMultipleDrawBuffers, HasMultipleDrawBuffers(d.layer, level));
    d.Set(kGLESDepth24, !es20 || d.Has("GL_OES_depth24"));

    // The driver's answer is held between 1 and 8, so 16 attachments become 8 and set both target
    // flags, while 4 sets only the first. Without multiple draw buffers the count stays 1.
    int32_t targets = 1;
    if (d.Get(kGLESMultipleDrawBuffers))
        targets = std::clamp(d.Query(GL_MAX_COLOR_ATTACHMENTS), 1, 8);
    caps.maxRenderTargets = targets;
    d.SetFlag(kCapsFourTargets, targets >= 4);
    d.SetFlag(kCapsEightTargets, targets >= 8);
    // The deferred and light pre-pass paths draw into four targets and sample depth.
    caps.hasDeferredShading = !es20 && targets >= 4 && caps.hasDepthTextures;
    caps.hasLightPrePass = caps.hasDeferredShading;
    // Those paths copy their depth into a texture of their own ("Deferred Depth"), so their
    // cameras need no depth pass before them.
    caps.hasDepthFromGBuffer = caps.hasDeferredShading;
}

// Depends on the vendor flags, and writes the shader flags and shadow entries that the limit and
// format passes read afterwards.
void DetectProgramAndBufferFeatures(Detection& d)
{
    GraphicsCaps& caps = d.caps;
    const int32_t level = d.level;
    const bool es20 = level == kGLESContextLevelES20;

    caps.isES20Level = caps.glesLevel == kGLESContextLevelES20;
    // Differs from the next flag only for Intel on desktop: at OpenGL 4.1 such a renderer gets the
    // next flag but not this one.
    d.Set(kGLESES2CompatibilityUsable, d.Within(1, 4)
        || ((d.Within(8, 12) || d.Unclamped({"GL_ARB_ES2_compatibility"})) && !d.gles.isIntel));
    d.Set(kGLESES2Compatibility, d.Within(8, 12) || d.Within(1, 4) || d.Unclamped({"GL_ARB_ES2_compatibility"}));
    // Comparison sampling of depth textures is core from OpenGL ES 3.0; ES 2.0 needs the extension.
    const bool shadowSamplers = !es20 || d.Has("GL_EXT_shadow_samplers");
    for (bool& copy : caps.hasShadowSamplers)
        copy = shadowSamplers;
    // Testing switch: point lights take the colour cube maps of devices without depth cube maps.
    if (HasCommandLineArgument("no-native-cube-shadow-maps"))
    {
        // Only entry 1 is switched off. The format table looks at entry 0, so depth formats keep
        // their usages.
        caps.hasShadowSamplers[1] = false;
        PrintToConsole("OPENGL LOG: native cube shadow maps switched off\n");
    }
    d.Set(kGLESHalfFloatVertices, !es20 || d.Unclamped({"GL_OES_vertex_half_float"}));
    caps.SetSupports32BitIndices(!es20 || d.Unclamped({"GL_OES_element_index_uint"}));
    d.Set(kGLESBufferMapping, d.desktop || d.Unclamped({"GL_OES_mapbuffer", "GL_ARB_vertex_buffer_object"}));
    d.Set(kGLESBufferRangeMapping, !es20 || d.Unclamped({"GL_EXT_map_buffer_range", "GL_ARB_map_buffer_range"}));
    d.Set(kGLESCopyBuffer, !es20 || d.Unclamped({"GL_ARB_copy_buffer"}));
    d.Set(kGLESLevel3OrAbove, level >= 3);
    d.Set(kGLESES3Compatibility, d.desktop && d.Has("GL_ARB_ES3_compatibility"));
    d.Set(kGLESES31Compatibility, d.desktop && d.Has("GL_ARB_ES3_1_compatibility"));
    bool highPrecision = true;
    // High precision in fragment programs is optional in ES 2.0, so the driver has to be asked. GL
    // answers with zeros for a precision it lacks, and a missing entry point leaves the zeros set
    // here, so both cases end as false.
    if (es20)
    {
        typedef void (*PrecisionFormatProc)(GLenum, GLenum, GLint*, GLint*);
        const PrecisionFormatProc precisionFormat = reinterpret_cast<PrecisionFormatProc>(d.layer.gl.glGetShaderPrecisionFormat);
        GLint range[2] = {0, 0};
        GLint precision = 0;
        if (precisionFormat != nullptr)
            precisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
        highPrecision = range[0] != 0 || range[1] != 0 || precision != 0;
    }
    d.Set(kGLESFragmentHighPrecision, highPrecision);
    caps.isESLevel = d.Within(1, 4);
    d.Set(kGLESTextureLodInFragment, !es20 || d.Has("GL_EXT_shader_texture_lod"));
    d.Set(kGLESLevel2OrAbove, level >= 2);
    caps.hasLayerFromVertexPrograms = d.Any({"GL_NV_viewport_array2", "GL_AMD_vertex_shader_layer", "GL_ARB_shader_viewport_layer_array"});
    // Offered for ES 3.0 to 3.1 AEP only; the multisampled variant below needs its own extension
    // on top.
    const bool multiview = d.Within(2, 4) && d.Unclamped({"GL_OVR_multiview"});
    d.Set(kGLESMultiview, multiview);
    caps.hasMultiviewWithMSAA = multiview && d.Has("GL_OVR_multiview_multisampled_render_to_texture");
    caps.hasLayeredRendering = d.Within(4, 12) || caps.hasMultiviewWithMSAA;
    d.Set(kGLESVivante, d.gles.isVivante);
    d.Set(kGLESTextureMaxLevel, !es20 || d.Unclamped({"GL_APPLE_texture_max_level"}));
    // Desktop levels always have geometry programs. At level 4 the clamp is ignored, because that
    // level is itself defined by an extension pack, but one of the names must still be listed.
    d.SetFlag(kCapsGeometryPrograms, d.desktop
        || ((level == 4 || !d.clamped) && d.Any({"GL_ARB_geometry_shader4", "GL_OES_geometry_shader", "GL_EXT_geometry_shader"})));
    d.Set(kGLESDesktop, d.desktop);
    d.SetFlag(kCapsTessellation, d.Within(7, 12)
        || ((level == 4 || !d.clamped) && d.Any({"GL_ARB_tessellation_shader", "GL_OES_tessellation_shader", "GL_EXT_tessellation_shader"})));
    // Core at levels 2 to 12, so the extension matters only below them.
    const bool uniformBuffers = d.Within(5, 12) || d.Within(2, 4) || d.Unclamped({"GL_ARB_uniform_buffer_object"});
    d.Set(kGLESUniformBuffers, uniformBuffers);
    // The limits are asked for only when the feature exists, as their enums would raise a GL error
    // elsewhere. Otherwise the three fields are left untouched.
    if (uniformBuffers)
    {
        d.gles.maxUniformBlockSize = d.Query(GL_MAX_UNIFORM_BLOCK_SIZE);
        d.gles.maxUniformBufferBindings = d.QueryAtMost(GL_MAX_UNIFORM_BUFFER_BINDINGS, kGLUniformBufferSlots);
        caps.maxUniformBlockSize = d.gles.maxUniformBlockSize;
    }
    // Instancing is tied to uniform buffers: an ES 2.0 device that lists an instancing extension
    // but has no uniform buffers does not get it.
    d.SetFlag(kCapsInstancing, uniformBuffers && (level >= 2
        || d.Unclamped({"GL_NV_draw_instanced", "GL_EXT_draw_instanced", "GL_ARB_draw_instanced", "ANGLE_instanced_arrays"})));
    caps.hasBlendingPerTarget = d.Within(7, 12) || (d.desktop && d.Has("GL_ARB_draw_buffers_blend"));
    caps.hasMinMaxBlending = !es20 || d.Has("GL_EXT_blend_minmax");
    // Clamping blocks this below level 4 only. From level 4 up an extension still counts in a
    // clamped run.
    caps.hasAdvancedBlendEquations = !(d.clamped && level < 4) && d.Any({"GL_KHR_blend_equation_advanced", "GL_NV_blend_equation_advanced"});
    caps.hasCoherentAdvancedBlending = !d.clamped
        && (d.Has("GL_KHR_blend_equation_advanced_coherent") || d.Has("GL_NV_blend_equation_advanced_coherent"));
    d.Set(kGLESDesktopThird, d.desktop);
    // The helper is asked with clamping off because the surrounding condition has already excluded
    // a clamped run. It also reads the vendor flags.
    caps.hasTimerQueries = d.Within(6, 12)
        || (!d.clamped && (d.Any({"GL_ARB_timer_query", "GL_NV_timer_query"}) || HasDisjointTimerQuery(d.layer, caps, false)));
    d.Set(kGLESDisjointTimerQuery, HasDisjointTimerQuery(d.layer, caps, d.clamped));
    d.Set(kGLESClipDistances, d.desktop || d.Unclamped({"GL_EXT_clip_cull_distance"}));
    d.Set(kGLESDepthClamp, d.desktop || d.Unclamped({"GL_ARB_depth_clamp"}));
    d.Set(kGLESLevel3To12, level >= 3);
    d.SetFlag(kCapsLevel3AndAbove, level >= 3);
    d.Set(kGLESLevel3To4Or10To12, d.Within(3, 4) || d.Within(10, 12));
    d.Set(kGLESKHRDebug, false);
    d.Set(kGLESTransformFeedbackSkinning, false);
}

// Needs the array, compute and blit flags of the passes before it. Counts that have an engine
// limit go through QueryAtMost, while texture sizes are taken as the driver reports them.
void DetectLimits(Detection& d)
{
    GraphicsCaps& caps = d.caps;
    GraphicsCapsGLES& gles = d.gles;
    const int32_t level = d.level;
    caps.maxTextureUnits = d.QueryAtMost(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, kGLMaxTextureUnits);
    caps.maxTextureSize = d.Query(GL_MAX_TEXTURE_SIZE);
    // Render textures are textures: they may be as large.
    caps.maxRenderTextureSize = caps.maxTextureSize;
    caps.maxCubeMapSize = d.Query(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    caps.maxRenderbufferSize = d.Query(GL_MAX_RENDERBUFFER_SIZE);
    // One slice stands for no array textures, and the query is skipped because ES 2.0 does not
    // know its enum.
    caps.maxTextureArraySlices = d.Flag(kCapsArrayTextures) ? d.Query(GL_MAX_ARRAY_TEXTURE_LAYERS) : 1;

    caps.maxRandomWriteTargets = 0;
    if (d.Flag(kCapsComputePrograms))
    {
        gles.maxStorageBufferBindings = d.QueryAtMost(GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS, kGLStorageBufferSlots);
        gles.maxAtomicCounterBufferBindings = d.QueryAtMost(GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS, kGLAtomicCounterSlots);
        // The smaller count wins: 8 storage bindings with 4 image units give 4 targets. The
        // storage count has already been cut to the engine's slots.
        caps.maxRandomWriteTargets = std::min(gles.maxStorageBufferBindings, d.Query(GL_MAX_IMAGE_UNITS));
        d.SetFlag(kCapsRandomWrite, caps.maxRandomWriteTargets >= 1);
    }

    // ES 2.0 has no transform feedback, so it gets 0. The driver is asked from OpenGL 4.0 up, or
    // at levels 2 to 6 with the extension; an ES 3.0 context without it gets 1.
    if (level == kGLESContextLevelES20)
        gles.maxTransformFeedbackBuffers = 0;
    else if (d.Within(7, 12) || (d.Within(2, 6) && d.Unclamped({"GL_ARB_transform_feedback3"})))
        gles.maxTransformFeedbackBuffers = d.QueryAtMost(GL_MAX_TRANSFORM_FEEDBACK_BUFFERS, kGLTransformFeedbackSlots);
    else
        gles.maxTransformFeedbackBuffers = 1;

    // ES 2.0 counts in vectors of four, the other levels in single components. An answer of 128
    // vectors becomes 512, so the stored unit is the same everywhere.
    gles.maxVertexUniformComponents = level == kGLESContextLevelES20
        ? d.Query(GL_MAX_VERTEX_UNIFORM_VECTORS) * 4 : d.Query(GL_MAX_VERTEX_UNIFORM_COMPONENTS);
    gles.maxVertexAttributes = d.QueryAtMost(GL_MAX_VERTEX_ATTRIBS, kGLMaxVertexAttributes);
    gles.hasVertexTextures = d.Query(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS) > 0;
    gles.minBufferSize = 64;
    gles.framebufferReadTarget = gles.isVivante && d.Get(kGLESFramebufferBlit) ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
}

void DetectProgramKinds(Detection& d)
{
    GraphicsCapsGLES& gles = d.gles;
    const int32_t level = d.level;
    // Reset first, because accept appends. Level 12 yields 6, 7, 8, level 4 yields 4, 3, 2, and ES
    // 2.0 yields 5 alone, so the order puts the kind with the lowest requirement first.
    gles.acceptedProgramKindCount = 0;
    auto accept = [&gles](int32_t kind) { gles.acceptedProgramKinds[gles.acceptedProgramKindCount++] = kind; };
    if (d.desktop)
    {
        accept(6);
        if (level >= 8)
            accept(7);
        if (level >= 10)
            accept(8);
    }
    if (level == kGLESContextLevelES20)
        accept(5);
    if (d.Within(2, 4))
    {
        accept(4);
        if (level >= 3)
            accept(3);
        if (level == 4)
            accept(2);
    }
}

// Writes one word per graphics format, in which bit n stands for usage n. The conditions are
// worked out first from level, extensions and earlier flags, then combined row by row, and a last
// loop adds what follows from being renderable.
void DetectFormatUsage(Detection& d)
{
    GraphicsCaps& caps = d.caps;
    const int32_t level = d.level;
    const bool clamped = d.clamped;
    const bool es20 = level == kGLESContextLevelES20;
    // Each condition is 0 or 1; where a row ors it in, it grants usage 0 (sampling).
    const uint32_t ES2 = es20, ES3 = !es20, DESK = d.desktop, CS = d.Flag(kCapsComputePrograms);
    const uint32_t ESLevel = d.Within(1, 4);
    // Usage 8 for formats that get it only on desktop with compute programs. CSWrite below grants
    // the same bit for compute at any level, so ES 3.1 receives it in fewer rows.
    const uint32_t X = CS && DESK ? 0x100 : 0;
    const uint32_t RG = !clamped && (!es20 || d.Has("GL_EXT_texture_rg"));
    // In a clamped run the level alone decides, so ES 2.0 gets 0 even if the driver lists the
    // extension. Otherwise either the level or one of the names is enough.
    auto floatTextures = [&](std::initializer_list<const char*> es20Extensions) -> uint32_t {
        return clamped ? ES3 : (!es20 || d.Any(es20Extensions));
    };
    const uint32_t HF = floatTextures({"GL_OES_texture_half_float"});
    const uint32_t FT = floatTextures({"GL_OES_texture_float"});
    const uint32_t PF = floatTextures({"GL_APPLE_texture_packed_float", "GL_NV_packed_float"});
    // Usage 1 (linear filtering) of half-float and float textures.
    const uint32_t HFL = !es20 || d.Has("GL_OES_texture_half_float_linear") ? 0x2 : 0;
    const uint32_t FL = d.desktop || d.Has("GL_OES_texture_float_linear") ? 0x2 : 0;
    const uint32_t SRGB = level >= 2 || d.Has("GL_EXT_sRGB");
    const uint32_t SN = DESK || d.Has("GL_EXT_render_snorm");
    const uint32_t N16 = DESK || (d.Within(2, 4) && d.Has("GL_EXT_texture_norm16"));
    const uint32_t N16R = DESK || d.Has("GL_EXT_texture_norm16");
    const bool colorBufferFloat = d.Has("GL_EXT_color_buffer_float");
    const bool colorBufferHalfFloat = d.Has("GL_EXT_color_buffer_half_float");
    const uint32_t CBF = DESK || (!clamped && colorBufferFloat);
    const uint32_t CBF2 = DESK || (!clamped && (colorBufferFloat || d.Has("WEBGL_color_buffer_float")));
    // Rendering to the half-float formats 45 and 46. Desktop has it and a clamped ES run does not.
    // The full float extension is looked at first and settles the matter: with it, a renderer
    // matching "Adreno (TM) 3" is refused, and the half-float extension is not consulted.
    uint32_t HR = DESK;
    if (!DESK && !clamped)
    {
        const bool oldAdreno = d.Within(1, 4) && d.gles.isAdreno && Contains(d.layer.GetString(1), "Adreno (TM) 3");
        if (colorBufferFloat)
            HR = !oldAdreno;
        else if (colorBufferHalfFloat)
            HR = d.Within(2, 4) || (es20 && d.Has("GL_EXT_texture_rg") && d.Has("GL_OES_texture_half_float"));
    }
    const uint32_t HR2 = DESK || (!clamped && (colorBufferFloat || colorBufferHalfFloat));
    const uint32_t FB = DESK || d.Has("GL_EXT_float_blend");
    // Rendering to the packed float format 74. Desktop and level 4 always have it, even when
    // clamped; levels 2 and 3 need one of two extensions, and ES 2.0 needs texture and render
    // support together.
    uint32_t PFR;
    if (DESK || level == 4)
        PFR = 1;
    else if (clamped)
        PFR = 0;
    else if (d.Within(2, 3))
        PFR = colorBufferFloat || d.Has("GL_APPLE_color_buffer_packed_float");
    else
        PFR = (d.Has("GL_APPLE_texture_packed_float") && d.Has("GL_APPLE_color_buffer_packed_float")) || d.Has("GL_NV_packed_float");
    const uint32_t APF = !clamped && (d.Within(2, 4) || d.Has("GL_APPLE_texture_packed_float")) && d.Has("GL_APPLE_color_buffer_packed_float");
    const uint32_t SW = d.Get(kGLESTextureSwizzle);
    // Swizzling can reorder the channels while sampling, so it counts as much as native BGRA
    // support.
    const uint32_t BGRA = DESK || SW
        || d.Any({"GL_APPLE_texture_format_BGRA8888", "GL_EXT_texture_format_BGRA8888", "GL_IMG_texture_format_BGRA8888"});
    const uint32_t T10 = !es20 || d.Has("GL_EXT_texture_type_2_10_10_10_REV");
    const uint32_t D24 = d.Get(kGLESDepth24), PDS = d.Get(kGLESPackedDepthStencil);
    const uint32_t DT = caps.hasDepthTextures, SS = caps.hasShadowSamplers[0];
    const uint32_t DXT = !clamped
        && (DESK || d.Any({"GL_EXT_texture_compression_s3tc", "WEBGL_compressed_texture_s3tc", "WEBKIT_WEBGL_compressed_texture_s3tc"}));
    const uint32_t DXTS = !clamped && (DESK || d.gles.isIntel
        || d.Any({"GL_EXT_sRGB", "GL_NV_sRGB_formats", "WEBGL_compressed_texture_s3tc_srgb"}));
    const uint32_t RGTC = !clamped && (DESK || d.Any({"GL_ARB_texture_compression_rgtc", "GL_EXT_texture_compression_rgtc"}));
    const uint32_t BPTC = !clamped && (d.Within(9, 12) || d.Has("GL_ARB_texture_compression_bptc"));
    const uint32_t PVR = !clamped && d.Any({"GL_IMG_texture_compression_pvrtc", "WEBGL_compressed_texture_pvrtc"});
    const uint32_t PVRS = !clamped && d.Has("GL_EXT_pvrtc_sRGB");
    // Level 4 keeps ASTC even when clamped, since LDR ASTC belongs to the extension pack that
    // defines the level.
    const uint32_t ASTC = (!clamped || level == 4) && d.Any({"GL_KHR_texture_compression_astc_ldr", "WEBGL_compressed_texture_astc_ldr"});
    uint32_t ETC2 = 0;
    if (!d.gles.isAmd)
        ETC2 = d.Within(2, 4) || d.Within(10, 12) || d.Unclamped({"GL_ARB_ES3_compatibility", "WEBGL_compressed_texture_es3"});
    // An ETC2 decoder also reads ETC1 data, so ETC2 support is enough. AMD renderers are denied
    // ETC2 above and depend on the ETC1 extensions alone.
    const uint32_t ETC1 = d.Unclamped({"GL_OES_compressed_ETC1_RGB8_texture", "WEBGL_compressed_texture_etc1"}) || ETC2;
    const uint32_t CSWrite = CS ? 0x100 : 0;

    uint32_t* words = caps.formatUsage;
    // Assigns the whole word instead of adding bits, so a later row for the same format replaces
    // the earlier one. Formats must be valid indexes, as nothing checks them.
    auto fill = [words](std::initializer_list<int32_t> formats, uint32_t word) {
        for (int32_t format : formats)
            words[format] = word;
    };
    auto fillRange = [words](int32_t first, int32_t last, uint32_t word) {
        for (int32_t format = first; format <= last; ++format)
            words[format] = word;
    };
    // A word of 0x2 holds linear filtering without sampling, so the filter bit does not show by
    // itself that a format can be used. Many rows below fall back to this value.
    fill({0, 77, 141, 146}, 0x2);
    fillRange(80, 89, 0x2);
    fill({1}, 0x2 | uint32_t(d.Has("GL_EXT_texture_sRGB_R8")));
    fill({2}, 0x2 | uint32_t(d.Has("GL_EXT_texture_sRGB_RG8")));
    fill({3, 4}, SRGB ? 0x1b : 0x2);
    // ES 2.0 without the RG extension gives 1 | 0x2 = 0x3, sampled and filtered but not rendered.
    // With the extension the word is 0x1b. Format 6 lacks the ES term and falls back to 0x2.
    fill({5}, ESLevel | RG | (RG ? 0x1a : 0x2) | X);
    fill({6}, RG | (RG ? 0x1a : 0x2) | X);
    fill({7}, 0x1b);
    fill({8}, 0x1b | CSWrite);
    fill({9, 10}, ES3 | X | (SN ? 0x1a : 0x2));
    fill({11}, ES3 | 0x2 | (DESK ? 0x18 : 0));
    fill({12}, ES3 | CSWrite | (SN ? 0x1a : 0x2));
    fill({13, 14, 17, 18, 29, 30, 33, 34, 38, 42}, X | (ES3 ? 0x1b : 0x2));
    fill({15, 19, 31, 35, 39, 43, 95}, ES2 ? 0x2 : 0x1b);
    fill({16, 20, 32, 36, 37, 40, 41, 44}, CSWrite | (ES3 ? 0x1b : 0x2));
    fill({21, 22, 24}, N16 | X | (N16R ? 0x18 : 0) | 0x2);
    fill({23, 27}, N16 | (DESK ? 0x1a : 0x2));
    fill({25, 26, 28}, N16 | (SN ? 0x18 : 0) | X | 0x2);
    // Both conditions are needed to sample these: the one- and two-channel layout and the
    // half-float type come from separate extensions at ES 2.0.
    fill({45, 46}, (RG & HF) | (HR ? 0x18 : 0) | X | HFL);
    fill({47}, (DESK ? 0x18 : 0) | HF | HFL);
    fill({48}, HF | CSWrite | (HR2 ? 0x18 : 0) | HFL);
    // Rendering (0x8) and blending (0x10) are granted separately. An unclamped ES 3.0 device with
    // GL_EXT_color_buffer_float but no linear filtering gets 0x1 | 0x8 = 0x9, and
    // GL_EXT_float_blend raises that to 0x19.
    fill({49}, CSWrite | (CBF ? 0x8 : 0) | (RG & FT) | (FB && CBF ? 0x10 : 0) | FL);
    fill({50}, X | (CBF ? 0x8 : 0) | (RG & FT) | (FB && CBF ? 0x10 : 0) | FL);
    fill({51}, (DESK ? 0x18 : 0) | FT | FL);
    fill({52}, (CBF2 ? 0x8 : 0) | FT | (FB && CBF2 ? 0x10 : 0) | CSWrite | FL);
    fill({53}, ES2 ? 0x3 : 0x2);
    fill({54}, 0x2 | uint32_t(ES2 || (RG && SW)));
    fill({55}, 0x2 | (SW & N16));
    fill({56, 58}, 0x2 | SW);
    fill({57, 59}, 0x2 | BGRA);
    fillRange(60, 65, 0x2 | ES3);
    fill({78, 79}, 0x2 | ES3);
    fill({66, 68}, 0xa | DESK);
    fill({67}, 0xa);
    fill({69, 71}, 0xb);
    fill({70}, 0xa | ESLevel);
    fill({72}, DESK ? 0xb : 0x2);
    fill({73}, APF ? (PF | 0x1a) : (PF | 0x2));
    fill({74}, PF | (PFR ? 0x18 : 0) | X | 0x2);
    fill({75, 76}, X | (T10 ? 0x1b : 0x2));
    fill({90}, DESK ? 0x1b : 0x19);
    fill({91}, D24 | (DESK ? 0x2 : 0) | (D24 ? 0x18 : 0));
    fill({92}, PDS | (DESK ? 0x2 : 0) | (PDS ? 0x10 : 0) | 0x8);
    fill({93, 94}, (DESK ? 0x2 : 0) | (ES3 ? 0x19 : 0));
    // The compressed rows share one pattern: the condition supplies bit 0, so a supported format
    // reads 0x3 and an unsupported one 0x2.
    fill({96, 98, 100}, DXTS | 0x2);
    fill({97, 99, 101}, DXT | 0x2);
    fillRange(102, 105, RGTC | 0x2);
    fillRange(106, 109, BPTC | 0x2);
    fill({110, 112, 114, 116}, PVRS | 0x2);
    fill({111, 113, 115, 117}, PVR | 0x2);
    fill({118}, ETC1 | 0x2);
    fillRange(119, 128, ETC2 | 0x2);
    fillRange(129, 140, ASTC | 0x2);
    fill({142, 143}, 0x1a);
    fill({144}, DT ? 0xa : 0x2);
    fill({145}, SS ? 0xa : 0x2);

    // Whatever renders also renders multisampled.
    for (int32_t format = 0; format < kGraphicsFormatCount; ++format)
    {
        // Has to follow the rows above, since it tests the render bit they wrote.
        if ((words[format] & kFormatUsageRender) == 0)
            continue;
        // Adds 0x1e00, so a word of 0x1b becomes 0x1e1b.
        words[format] |= kFormatUsageMSAA2x | kFormatUsageMSAA4x | kFormatUsageMSAA8x | (1u << 12);  // usages 9-12
        if ((GetGraphicsFormatDesc(format).flags & kGraphicsFormatUsage7Capable) != 0)
            words[format] |= 1u << 7;
    }
}

// Runs after the format table is complete, because the default formats are chosen by asking that
// table.
void DetectVertexAndDefaultFormats(Detection& d)
{
    GraphicsCaps& caps = d.caps;
    const uint32_t halfFloat = d.Get(kGLESHalfFloatVertices) ? 0xa : 0;
    // Entry 1 is the half-float type; its mask is 0 when the device cannot read half-float
    // vertices, so no component count is offered for it.
    const uint32_t masks[13] = {0xf, halfFloat, 0xf, 0x8, 0x8, 0xa, 0xa, 0x8, 0x8, 0xa, 0xa, 0xf, 0xf};
    std::copy(masks, masks + 13, caps.vertexFormatComponentMasks);

    // The level test comes first so that desktop contexts are not asked: the core profile no
    // longer has these bit-count queries. All three channels must match, 5, 6 and 5 bits.
    const bool framebuffer565 = IsGLESLevel(d.level) && d.Query(GL_RED_BITS) == 5 && d.Query(GL_GREEN_BITS) == 6
        && d.Query(GL_BLUE_BITS) == 5;
    // A 5-6-5 framebuffer wins over the colour space. Otherwise colour space 1 selects format 4
    // and anything else format 8, while the second default ignores the colour space.
    caps.defaultFormats[0] = framebuffer565 ? 71 : (GetActiveColorSpace() == 1 ? 4 : 8);
    caps.defaultFormats[1] = framebuffer565 ? 71 : 8;
    // Format 48 is used when it can be rendered to, otherwise this repeats the first default,
    // which must therefore be set already.
    caps.defaultFormats[2] = caps.IsFormatSupported(48, 3, 0) ? 48 : caps.defaultFormats[0];
    if (caps.IsFormatSupported(21, 0, 0))
        caps.defaultFormatByte = 9;
    else
        caps.defaultFormatByte = caps.IsFormatSupported(45, 0, 0) ? 15 : 63;

    // The first match wins: desktop, then multiview, then choosing the layer in the vertex
    // program. A device with both of the last two gets 3.
    if (d.desktop)
        caps.stereoKind = 1;
    else if (d.Get(kGLESMultiview))
        caps.stereoKind = 3;
    else
        caps.stereoKind = caps.hasLayerFromVertexPrograms ? 2 : 0;
}
}

// Lowers the requested level to what the context reports and never raises it. An ES 2.0 request is
// returned without looking at the version.
int32_t SettleGLContextLevel(int32_t requested, int32_t major, int32_t minor)
{
    if (requested == kGLESContextLevelES20)
        return requested;
    // Starts at the highest level, so a version that no branch below recognises leaves the request
    // unchanged. An ES 3.1 request on an ES 3.2 context stays at 3.
    int32_t detected = kGLESContextLevelDesktop45;
    if (IsDesktopGLLevel(requested))
    {
        // OpenGL 4.0 is level 7, so 4.1 gives 1 + 7 = 8 and a request for 4.5 on it settles at 8.
        // Version 4.6 would give 13, which the minimum below cuts back to the request.
        if (major == 4)
            detected = minor + 7;
        else if (major == 3)
            detected = minor <= 2 ? 5 : 6;
    }
    else if (major == 2)
        detected = kGLESContextLevelES20;
    else if (major == 3 && minor == 0)
        detected = kGLESContextLevelES30;
    return std::min(requested, detected);
}

// Splits the text at spaces into at most four pieces. "OpenGL ES 3.2 build-7" gives version 3 and
// driver text "build-7". Null, empty and desktop texts keep 0 and "n/a".
GLVersionText ParseGLVersionText(const char* version)
{
    GLVersionText result = {0, "n/a"};
    const char* pieces[4] = {};
    size_t lengths[4] = {};
    int32_t count = 0;
    for (const char* at = version != nullptr ? version : ""; *at != '\0' && count < 4;)
    {
        while (*at == ' ')
            ++at;
        // Trailing spaces end the loop here, so no empty piece is counted.
        if (*at == '\0')
            break;
        const char* end = std::strchr(at, ' ');
        const size_t length = end != nullptr ? size_t(end - at) : std::strlen(at);
        pieces[count] = at;
        lengths[count++] = length;
        at += length;
    }
    // Comparing lengths first makes the match exact, since the pieces are not terminated where
    // they end. A missing piece has length 0 and cannot match a word.
    auto is = [&](int32_t index, const char* word) {
        return lengths[index] == std::strlen(word) && std::strncmp(pieces[index], word, lengths[index]) == 0;
    };
    if (count >= 3 && is(0, "OpenGL") && is(1, "ES"))
    {
        // atoi stops at the dot, so only the major number is kept.
        result.versionFromString = std::atoi(pieces[2]);
        // The precision limits the copy to the piece itself, and snprintf shortens it further if
        // the buffer is smaller.
        if (count > 3)
            std::snprintf(result.driverVersion, sizeof(result.driverVersion), "%.*s", int(lengths[3]), pieces[3]);
    }
    return result;
}

const char* GetGLESContextLevelName(int32_t level)
{
    // Indexed by level, so the rows must stay in level order; the second column is for clamped
    // runs.
    static const char* const kNames[13][2] =
    {
        {" <OpenGL>", " <OpenGL>"},
        {" <OpenGL ES 2.0>", " <OpenGL ES 2.0 (no extensions)>"},
        {" <OpenGL ES 3.0>", " <OpenGL ES 3.0 (no extensions)>"},
        {" <OpenGL ES 3.1>", " <OpenGL ES 3.1 (no extensions)>"},
        {" <OpenGL ES 3.1 AEP>", " <OpenGL ES 3.1 AEP (no extensions)>"},
        {" <OpenGL 3.2>", " <OpenGL 3.2 (no extensions)>"},
        {" <OpenGL 3.3>", " <OpenGL 3.3 (no extensions)>"},
        {" <OpenGL 4.0>", " <OpenGL 4.0 (no extensions)>"},
        {" <OpenGL 4.1>", " <OpenGL 4.1 (no extensions)>"},
        {" <OpenGL 4.2>", " <OpenGL 4.2 (no extensions)>"},
        {" <OpenGL 4.3>", " <OpenGL 4.3 (no extensions)>"},
        {" <OpenGL 4.4>", " <OpenGL 4.4 (no extensions)>"},
        {" <OpenGL 4.5>", " <OpenGL 4.5 (no extensions)>"},
    };
    // A level outside the table gets the neutral name instead of reading past the array.
    if (level < 0 || level > kGLESContextLevelDesktop45)
        level = kGLESContextLevelNone;
    return kNames[level][HasCommandLineArgument("force-clamped") ? 1 : 0];
}

const char* GetGLESContextFamilySeparator(int32_t level)
{
    return IsGLESLevel(level) ? " ES " : " ";
}

// Core from ES 3.0 and from OpenGL 4.3, whatever the clamp says. The levels between depend on
// extensions and lose the feature when clamped.
bool HasInvalidateFramebuffer(const GLApiLayer& layer, int32_t level, bool clamped)
{
    if ((level >= 2 && level <= 4) || (level >= 10 && level <= 12))
        return true;
    return !clamped && HasAny(layer, {"GL_ARB_invalidate_subdata", "GL_EXT_discard_framebuffer"});
}

bool HasMultisampledRenderToTexture(const GLApiLayer& layer, bool clamped)
{
    return !clamped && HasAny(layer, {"GL_EXT_multisampled_render_to_texture", "GL_IMG_multisampled_render_to_texture"});
}

// Core from ES 3.0 and OpenGL 4.2. The ARB extension is accepted as it is, while the EXT one has
// to pass a further check at ES 2.0.
bool HasTextureStorage(const GLApiLayer& layer, const GraphicsCaps& caps, int32_t level, bool clamped)
{
    if ((level >= 9 && level <= 12) || (level >= 2 && level <= 4))
        return true;
    if (clamped)
        return false;
    if (layer.HasGLExtension("GL_ARB_texture_storage"))
        return true;
    if (!layer.HasGLExtension("GL_EXT_texture_storage"))
        return false;
    // Early ES 2.0 drivers offer the extension without the max-level control it relies on.
    const bool lacksMaxLevel = level == kGLESContextLevelES20 && !layer.HasGLExtension("GL_APPLE_texture_max_level");
    // A driver whose text says ES 2.0 and that lacks the max-level extension is refused. One that
    // reports ES 3.0 but runs an ES 2.0 context passes, because its parsed version is 3. This
    // needs DetectStrings to have run.
    return !(lacksMaxLevel && caps.gles.versionFromString <= 2);
}

bool HasMultipleDrawBuffers(const GLApiLayer& layer, int32_t level)
{
    if (level >= 2 && level <= 12)
        return true;
    if (level != kGLESContextLevelES20)
        return false;
    // The NV extension for draw buffers is not enough alone: the additional colour attachments
    // come from a second extension.
    return layer.HasGLExtension("WEBGL_draw_buffers")
        || (layer.HasGLExtension("GL_NV_draw_buffers") && layer.HasGLExtension("GL_NV_fbo_color_attachments"));
}

// Reads vendor flags from the caps, so the answer is meaningful only after DetectVendor. NVIDIA,
// Tegra and Adreno are refused even when they list the extension.
bool HasDisjointTimerQuery(const GLApiLayer& layer, const GraphicsCaps& caps, bool clamped)
{
    const GraphicsCapsGLES& gles = caps.gles;
    if (gles.isNvidia || gles.isTegra || gles.isAdreno || clamped)
        return false;
    return layer.HasGLExtension("GL_EXT_disjoint_timer_query");
}

// The level goes in as the request and comes back as the level settled on. Questions go to GL
// throughout, so the context must be current.
void InitGLESGraphicsCaps(GLApiLayer& layer, GraphicsCaps& caps, int32_t& level)
{
    // ES 2.0 has no integer queries for its version and would raise an error, so 2.0 is assumed
    // for it.
    int32_t major = 2, minor = 0;
    if (level != kGLESContextLevelES20)
    {
        major = layer.GetInteger(GL_MAJOR_VERSION);
        minor = layer.GetInteger(GL_MINOR_VERSION);
    }
    level = SettleGLContextLevel(level, major, minor);
    caps.glesLevel = level;
    caps.glMajorVersion = major;
    caps.glMinorVersion = minor;
    // Must precede the passes, as SetFlag adds to and removes from these starting bits.
    caps.shaderCapabilities = GetGLVersionForLevel(level).baseCapabilityFlags;
    caps.gles.level = level;
    caps.gles.clamped = HasCommandLineArgument("force-clamped") ? 1 : 0;

    // Filled by position, so the order has to match the members of Detection. The level is copied,
    // which is why it is settled beforehand.
    Detection detection = {layer, caps, caps.gles, level, caps.gles.clamped != 0, IsDesktopGLLevel(level)};
    // Keep this order: the version text and vendor flags feed the feature passes, their flags feed
    // the limits and formats, and the default formats are picked from the finished format table.
    DetectStrings(detection);
    DetectVendor(detection);
    DetectTextureAndFramebufferFeatures(detection);
    DetectProgramAndBufferFeatures(detection);
    DetectLimits(detection);
    DetectProgramKinds(detection);
    DetectFormatUsage(detection);
    DetectVertexAndDefaultFormats(detection);
    // OpenGL ES names its hardware only in texts: no device or vendor id.
    caps.deviceID = 0;
    caps.vendorID = 0;
    // Derived from the flags, so it has to wait until the passes have made their changes.
    caps.shaderLevel = GetShaderCapabilityLevel(caps.shaderCapabilities);

    PrintToConsole("Renderer: %s\n", layer.GetString(1));
    PrintToConsole("Vendor:   %s\n", layer.GetString(0));
    PrintToConsole("Version:  %s\n", layer.GetString(2));
    PrintToConsole("GLES:     %d\n", int(caps.gles.versionFromString));
    const core::string extensions = layer.GetGLExtensionString();
    if (extensions.empty())
        PrintToConsole("glGetString(GL_EXTENSIONS) - failure");
    else
        PrintTextByLines(extensions.c_str());
}
