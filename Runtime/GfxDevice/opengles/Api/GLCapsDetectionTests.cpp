/*
 * Checks how capability detection turns a driver's answers into stored limits, flags and format
 * tables, mostly without a GL context. A test fills in a script of answers, `Detect` points the
 * static entry points at it and runs detection on a bare layer, and the test compares the
 * capabilities, settled level and console text that come back. The script pointer and joined
 * extension text are shared static state, so one script is in force at a time and it must stay
 * alive while a layer queries it. Switch tests install a command line around a single detection.
 * The last fixture repeats a few checks on a real context, where limits vary and are mostly tested
 * as minimums.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/Api/GLApiLayer.h"
#include "Runtime/GfxDevice/opengles/Api/GLCapsDetection.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Api/GLTestContext.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
// The answers a driver gives to the queries detection makes. Rules that the test machine's
// driver cannot show run over such a script: a layer whose query entry points read it.
struct DriverScript
{
    std::string vendor = "Scripted";
    std::string renderer = "Scripted Renderer";
    // Independent of the version numbers: `Version` leaves this text alone, so a test that needs
    // the text and the numbers to agree sets both.
    std::string version = "OpenGL ES 3.0 Scripted";
    std::vector<std::string> extensions;
    // Answers by query name. A name with no entry is answered with 0, so a test lists just the
    // limits it cares about.
    std::map<GLenum, GLint> integers;
    GLint fragmentHighFloat[3] = {127, 127, 23};   // range low, range high, precision

    // Sets the two integer answers from which the context level is settled. Without this call both
    // read 0, which the ES 2.0 tests use as they are.
    DriverScript& Version(int major, int minor)
    {
        integers[GL_MAJOR_VERSION] = major;
        integers[GL_MINOR_VERSION] = minor;
        return *this;
    }
};

// GL entry points are plain function pointers with no room for an object, so the functions are
// static and find their script through a static pointer.
struct ScriptedDriver
{
    // Not owned. It has to be set before a layer makes its first query, since the functions below
    // follow it without a null test.
    static inline const DriverScript* script = nullptr;
    // `GetString` returns a pointer into this string, so it must outlive the call. `Detect`
    // rebuilds it; a later change to a script's extension list reaches `GetStringi` and the count,
    // but not this text.
    static inline std::string joinedExtensions;

    // `GL_VENDOR + 1` and `GL_VENDOR + 2` are the values of `GL_RENDERER` and `GL_VERSION`, which
    // follow `GL_VENDOR` in the GL headers. An unknown name gets an empty text instead of null, so
    // a caller can read the result as a string.
    static const uint8_t* GetString(GLenum name)
    {
        const char* text = "";
        switch (name)
        {
            case GL_VENDOR: text = script->vendor.c_str(); break;
            case GL_VENDOR + 1: text = script->renderer.c_str(); break;
            case GL_VENDOR + 2: text = script->version.c_str(); break;
            case GL_EXTENSIONS: text = joinedExtensions.c_str(); break;
            default: break;
        }
        return reinterpret_cast<const uint8_t*>(text);
    }
    static const uint8_t* GetStringi(GLenum, GLuint index)
    {
        // An index at or past the end gives null. The pointer leads into the script's own string
        // and goes stale once the list is replaced.
        return index < script->extensions.size() ? reinterpret_cast<const uint8_t*>(script->extensions[index].c_str()) : nullptr;
    }
    static void GetIntegerv(GLenum parameter, GLint* value)
    {
        // Taken from the list itself, so the count and `GetStringi` cannot disagree; an entry for
        // this name in `integers` would be ignored.
        if (parameter == GL_NUM_EXTENSIONS)
        {
            *value = GLint(script->extensions.size());
            return;
        }
        // Writes exactly one integer. The 0 for a missing entry also serves as a test input: a
        // case in the limits test has 0 colour attachments and expects one render target to be
        // stored.
        const auto found = script->integers.find(parameter);
        *value = found != script->integers.end() ? found->second : 0;
    }
    // Ignores the shader stage and precision asked for, so each combination gets the script's one
    // set of numbers.
    static void GetShaderPrecisionFormat(GLenum, GLenum, GLint* range, GLint* precision)
    {
        range[0] = script->fragmentHighFloat[0];
        range[1] = script->fragmentHighFloat[1];
        *precision = script->fragmentHighFloat[2];
    }
};

// Runs detection for a requested level over a script; the layer is never initialised, so no GL
// context is needed.
struct Detected
{
    // The unique pointer makes the result movable but not copyable; tests that assign a `Detect`
    // result to an existing variable rely on the move.
    std::unique_ptr<GraphicsCaps> caps = std::make_unique<GraphicsCaps>();
    // Holds the requested level on the way into detection and the settled level afterwards.
    int32_t level = 0;
    // What was printed while detection ran.
    std::string console;
};

Detected Detect(const DriverScript& script, int32_t requestedLevel)
{
    // The script is borrowed, and the pointer is left in place on return. A test that goes on
    // querying a layer of its own must keep the script alive.
    ScriptedDriver::script = &script;
    ScriptedDriver::joinedExtensions.clear();
    // Builds the single space-separated text that `GL_EXTENSIONS` returns: "GL_A" and "GL_B"
    // become "GL_A GL_B". The separator depends on whether anything has been joined yet, so there
    // is no leading space, and the clear above keeps names from an earlier run out.
    for (const std::string& extension : script.extensions)
        ScriptedDriver::joinedExtensions += (ScriptedDriver::joinedExtensions.empty() ? "" : " ") + extension;
    GLApiLayer layer;
    layer.gl.glGetString = ScriptedDriver::GetString;
    layer.gl.glGetStringi = ScriptedDriver::GetStringi;
    layer.gl.glGetIntegerv = ScriptedDriver::GetIntegerv;
    // This slot has the generic `GLProc` type, so the cast hides the signature from the compiler.
    // The parameters of `ScriptedDriver::GetShaderPrecisionFormat` must match the type the caller
    // casts back to, or the call is undefined.
    layer.gl.glGetShaderPrecisionFormat = reinterpret_cast<GLProc>(ScriptedDriver::GetShaderPrecisionFormat);

    Detected result;
    result.level = requestedLevel;
    // Created just before detection, so the text holds nothing from the setup, and read while the
    // capture is still alive.
    ConsoleCapture console;
    InitGLESGraphicsCaps(layer, *result.caps, result.level);
    result.console = console.Text();
    return result;
}

// Sets the command line for the life of the object.
// Installs the arguments while it lives (the command line keeps pointers to them) and puts the
// process's own back afterwards.
struct CommandLine
{
    // Members are initialised in declaration order, and the process's own count and arguments are
    // fetched before the body installs the new ones. Fetched later, they would be the test's, and
    // the destructor would restore the wrong line.
    explicit CommandLine(std::vector<const char*> arguments)
        : m_Arguments(std::move(arguments))
        , m_OriginalCount(GetCommandLineArgumentCount())
        , m_OriginalArguments(GetCommandLineArguments())
    {
        // Argument 0 is the program name by convention, so tests pass just their switches. The
        // insert comes before `data()` is taken because it may reallocate the array.
        // {"-no-extensions"} is installed as two arguments.
        m_Arguments.insert(m_Arguments.begin(), "player");
        SetupCommandLine(int(m_Arguments.size()), m_Arguments.data());
    }
    // Runs before the members are destroyed, so the command line stops pointing at `m_Arguments`
    // while that array still exists.
    ~CommandLine() { SetupCommandLine(m_OriginalCount, m_OriginalArguments); }

    // Owns the array but not the characters; the strings must outlive the object, as the literals
    // used here do.
    std::vector<const char*> m_Arguments;
    int m_OriginalCount;
    const char* const* m_OriginalArguments;
};

// Every extension a rule of detection names.
const std::vector<std::string> kAllExtensions =
{
    "GL_OES_fbo_render_mipmap", "GL_EXT_debug_label", "GL_NV_depth_nonlinear", "GL_NV_coverage_sample",
    "GL_ARB_compute_shader", "GL_ARB_shader_image_load_store", "GL_ARB_shader_storage_buffer_object",
    "GL_ARB_draw_indirect", "GL_EXT_draw_elements_base_vertex", "GL_ARB_copy_buffer",
    "GL_EXT_multisampled_render_to_texture", "GL_IMG_multisampled_render_to_texture", "GL_ARB_framebuffer_object",
    "GL_EXT_texture_sRGB_decode", "GL_EXT_sRGB", "GL_EXT_pvrtc_sRGB", "GL_ARB_texture_view", "GL_APPLE_texture_max_level",
    "GL_OES_texture_npot", "GL_EXT_texture_mirror_clamp_to_edge", "GL_ARB_texture_storage", "GL_EXT_texture_storage",
    "GL_ARB_sparse_texture", "GL_EXT_texture_buffer", "GL_ARB_texture_swizzle", "GL_EXT_texture_rg", "GL_OES_texture_3D",
    "GL_ARB_texture_cube_map_array", "GL_EXT_direct_state_access", "GL_EXT_copy_image", "GL_ARB_sampler_objects",
    "GL_ARB_internalformat_query2", "GL_EXT_texture_filter_anisotropic", "GL_OES_depth_texture",
    "GL_OES_packed_depth_stencil", "GL_EXT_discard_framebuffer", "GL_ARB_framebuffer_blit",
    "GL_EXT_framebuffer_multisample_blit_scaled", "GL_ARB_ES2_compatibility", "WEBGL_draw_buffers", "GL_OES_depth24",
    "GL_EXT_shadow_samplers", "GL_OES_vertex_half_float", "GL_OES_element_index_uint", "GL_OES_mapbuffer",
    "GL_EXT_map_buffer_range", "GL_EXT_shader_texture_lod", "GL_ARB_shader_viewport_layer_array",
    "GL_EXT_geometry_shader", "GL_EXT_tessellation_shader", "GL_ARB_uniform_buffer_object", "GL_EXT_draw_instanced",
    "GL_EXT_blend_minmax", "GL_KHR_blend_equation_advanced", "GL_KHR_blend_equation_advanced_coherent",
    "GL_ARB_timer_query", "GL_EXT_disjoint_timer_query", "GL_EXT_clip_cull_distance", "GL_ARB_depth_clamp",
    "GL_OES_texture_half_float", "GL_OES_texture_float", "GL_APPLE_texture_packed_float",
    "GL_OES_texture_half_float_linear", "GL_OES_texture_float_linear", "GL_EXT_render_snorm", "GL_EXT_texture_norm16",
    "GL_EXT_color_buffer_float", "GL_EXT_color_buffer_half_float", "GL_EXT_float_blend",
    "GL_APPLE_color_buffer_packed_float", "GL_EXT_texture_format_BGRA8888", "GL_EXT_texture_type_2_10_10_10_REV",
    "GL_EXT_texture_compression_s3tc", "GL_EXT_texture_compression_rgtc", "GL_ARB_texture_compression_bptc",
    "GL_IMG_texture_compression_pvrtc", "GL_KHR_texture_compression_astc_ldr", "GL_OES_compressed_ETC1_RGB8_texture",
    "GL_EXT_texture_sRGB_R8", "GL_EXT_texture_sRGB_RG8", "GL_OVR_multiview", "GL_OVR_multiview_multisampled_render_to_texture",
};

TEST(GLCapsDetection, LevelFallsBackToWhatTheDriverReports)
{
    struct Case { int32_t requested, major, minor, expected; uint32_t baseFlags; };
    // The first case asks for level 4 from a 3.0 driver and gets 2. The second and fourth ask for
    // less than a 3.2 driver offers and keep 2 and 1, since a better driver does not raise the
    // request.
    const Case cases[] =
    {
        {4, 3, 0, 2, 0xEEB}, {2, 3, 2, 2, 0xEEB}, {4, 3, 2, 4, 0x10CEEB}, {1, 3, 2, 1, 0xE3}, {12, 4, 5, 12, 0x13FEFF},
    };
    for (const Case& c : cases)
    {
        DriverScript script;
        script.Version(c.major, c.minor);
        const Detected detected = Detect(script, c.requested);
        const GraphicsCaps& caps = *detected.caps;
        EXPECT_EQ(detected.level, c.expected) << c.requested;
        EXPECT_EQ(caps.glesLevel, c.expected) << c.requested;
        EXPECT_EQ(caps.gles.level, c.expected) << c.requested;
        // The flags the detection sets by name aside, the flag word is the level's base word.
        const uint32_t named = 0x8 | 0x10 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x8000 | 0x30000 | 0x100000;
        // The named flags add up to 0x13FC18. With them masked out, 0xEEB and 0x10CEEB both come
        // to 0x2E3, 0xE3 stays 0xE3 and 0x13FEFF becomes 0x2E7. A new flag that detection sets by
        // itself has to join the mask, or this comparison fails for the levels where it differs
        // from the base word.
        EXPECT_EQ(caps.shaderCapabilities & ~named, c.baseFlags & ~named) << c.requested;
    }
}

TEST(GLCapsDetection, ShaderLevelComesFromTheDetectedFlagWord)
{
    for (int32_t level : { kGLESContextLevelES20, kGLESContextLevelES30, kGLESContextLevelES31 })
    {
        DriverScript script;
        // Gives each level the version it needs: 2.0, 3.0 and 3.1. A lower number would make
        // detection settle below the level under test.
        script.Version(level == kGLESContextLevelES20 ? 2 : 3, level == kGLESContextLevelES31 ? 1 : 0);
        const Detected detected = Detect(script, level);
        // Set once the flag word is final, not from the level's base word.
        EXPECT_EQ(detected.caps->shaderLevel, GetShaderCapabilityLevel(detected.caps->shaderCapabilities)) << level;
        if (level == kGLESContextLevelES20)
        {
            // A fixed number beside the comparison above, which would still hold if the flag word
            // and the function drifted together.
            EXPECT_EQ(detected.caps->shaderLevel, 30);
        }
    }
}

TEST(GLCapsDetection, LimitsAreClampedAsDetectionStoresThem)
{
    struct Case { GLint attributes, colorAttachments; int32_t storedAttributes, targets; bool four, eight; };
    // Vertex attributes are capped at 15, so 16 and 32 both store 15 while 8 stays 8. Colour
    // attachments are held between 1 and 8: 16 becomes 8 and 0 becomes 1. The two booleans follow
    // the stored count: 6 targets set the flag for four but not for eight, and 3 set neither.
    const Case cases[] =
    {
        {16, 6, 15, 6, true, false}, {8, 16, 8, 8, true, true}, {15, 0, 15, 1, false, false}, {32, 3, 15, 3, false, false},
    };
    for (const Case& c : cases)
    {
        DriverScript script;
        script.Version(3, 0);
        script.integers[GL_MAX_VERTEX_ATTRIBS] = c.attributes;
        script.integers[GL_MAX_COLOR_ATTACHMENTS] = c.colorAttachments;
        script.integers[GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS] = 96;
        script.integers[GL_MAX_UNIFORM_BUFFER_BINDINGS] = 90;
        script.integers[GL_MAX_UNIFORM_BLOCK_SIZE] = 65536;
        script.integers[GL_MAX_TEXTURE_SIZE] = 4096;
        const Detected detected = Detect(script, kGLESContextLevelES30);
        const GraphicsCaps& caps = *detected.caps;
        // Render textures may be as large as textures, not only the caps' default 128.
        EXPECT_EQ(caps.maxRenderTextureSize, 4096);
        EXPECT_EQ(caps.gles.maxVertexAttributes, c.storedAttributes) << c.attributes;
        EXPECT_EQ(caps.maxRenderTargets, c.targets) << c.colorAttachments;
        EXPECT_EQ((caps.shaderCapabilities & 0x8) != 0, c.four) << c.colorAttachments;
        EXPECT_EQ((caps.shaderCapabilities & 0x10) != 0, c.eight) << c.colorAttachments;
        // The driver offers 96 units and 90 uniform bindings, and the stored values stop at 32 and
        // 64. The block size passes through unchanged.
        EXPECT_EQ(caps.maxTextureUnits, 32);
        EXPECT_EQ(caps.gles.maxUniformBufferBindings, 64);
        EXPECT_EQ(caps.maxUniformBlockSize, 65536);
        // The script sets nothing for these two, so 64 and 1 are what detection stores when the
        // driver's other answers are 0.
        EXPECT_EQ(caps.gles.minBufferSize, 64);
        EXPECT_EQ(caps.gles.maxTransformFeedbackBuffers, 1);
    }

    // Compute brings the storage limits and the random-write targets.
    DriverScript script;
    script.Version(3, 2);
    script.integers[GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS] = 36;
    script.integers[GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS] = 9;
    script.integers[GL_MAX_IMAGE_UNITS] = 12;
    const Detected compute = Detect(script, kGLESContextLevelES31);
    // 36 storage bindings are cut to 24 and 9 atomic counter bindings to 8, while 12 image units
    // fit and are kept as they are.
    EXPECT_EQ(compute.caps->gles.maxStorageBufferBindings, 24);
    EXPECT_EQ(compute.caps->gles.maxAtomicCounterBufferBindings, 8);
    EXPECT_EQ(compute.caps->maxRandomWriteTargets, 12);
    EXPECT_NE(compute.caps->shaderCapabilities & 0x8000, 0u);
}

// The deferred paths need four colour targets and depth textures, never on OpenGL ES 2; their
// cameras then take depth from the G-buffer.
TEST(GLCapsDetection, DeferredPathsNeedFourTargetsAndDepthTexturesAboveES2)
{
    struct Case { int major, minor; int32_t level; GLint colorAttachments; bool depthTextures, deferred; };
    // Each refused case lacks something different. The second has 3 targets instead of 4, the
    // third has both targets and depth textures but is on ES 2, and the fourth also loses the
    // depth textures.
    const Case cases[] =
    {
        {3, 0, kGLESContextLevelES30, 4, true, true}, {3, 0, kGLESContextLevelES30, 3, true, false},
        {2, 0, kGLESContextLevelES20, 4, true, false}, {2, 0, kGLESContextLevelES20, 4, false, false},
    };
    for (const Case& c : cases)
    {
        DriverScript script;
        script.Version(c.major, c.minor);
        // `Version` changes just the numbers, so the text is set as well to make the scripted
        // driver consistent.
        script.version = c.major == 2 ? "OpenGL ES 2.0 Scripted" : "OpenGL ES 3.0 Scripted";
        script.integers[GL_MAX_COLOR_ATTACHMENTS] = c.colorAttachments;
        // Core OpenGL ES 2.0 has a single colour attachment, so several targets there need an
        // extension. The ES 3 cases get the same list, which leaves the level as the difference.
        script.extensions = { "WEBGL_draw_buffers" };
        if (c.depthTextures)
            script.extensions.push_back("GL_OES_depth_texture");
        const Detected detected = Detect(script, c.level);
        const GraphicsCaps& caps = *detected.caps;
        // Adds the case to the message of each failed check below; the two ES 2 cases differ only
        // in the depth textures.
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << " targets " << c.colorAttachments << " depth textures " << c.depthTextures);
        EXPECT_EQ(caps.maxRenderTargets, c.colorAttachments);
        EXPECT_EQ(caps.hasDepthTextures, c.depthTextures);
        EXPECT_EQ(caps.hasDeferredShading, c.deferred);
        EXPECT_EQ(caps.hasLightPrePass, c.deferred);
        EXPECT_EQ(caps.hasDepthFromGBuffer, c.deferred);
    }
}

TEST(GLCapsDetection, VersionAndVendorTexts)
{
    DriverScript script;
    script.Version(3, 0);
    script.version = "OpenGL ES 3.0 V@415.0 (GIT@abc) extra";
    script.renderer = "Adreno (TM) 540";
    const Detected detected = Detect(script, kGLESContextLevelES30);
    const GraphicsCaps& caps = *detected.caps;
    EXPECT_EQ(caps.gles.versionFromString, 3);
    // The driver piece is the word after the version number and ends at the next space, so neither
    // the bracketed part nor "extra" is in it.
    EXPECT_STREQ(caps.versionString2.c_str(), "V@415.0");
    EXPECT_STREQ(caps.versionString.c_str(), script.version.c_str());
    EXPECT_STREQ(caps.rendererString.c_str(), "Adreno (TM) 540");
    // The newline in the search text keeps a longer number that starts with 3 from matching.
    EXPECT_NE(detected.console.find("GLES:     3\n"), std::string::npos);
    EXPECT_NE(detected.console.find("glGetString(GL_EXTENSIONS) - failure"), std::string::npos);

    // A text without the "OpenGL ES" form gives version 0 and "n/a" for the driver, and is stored
    // with "OpenGL " put in front. The integer answers still say 3.0, so this changes the text
    // alone.
    script.version = "4.5 (Core Profile) Mesa";
    const Detected other = Detect(script, kGLESContextLevelES30);
    EXPECT_STREQ(other.caps->versionString2.c_str(), "n/a");
    EXPECT_STREQ(other.caps->versionString.c_str(), "OpenGL 4.5 (Core Profile) Mesa");
    EXPECT_EQ(other.caps->gles.versionFromString, 0);
}

TEST(GLCapsDetection, VendorFlagsAndTheForcedPowerVRRule)
{
    // `flag` is a pointer to member, so one loop can check a different vendor flag per case; null
    // means that no flag is expected by name.
    struct Case { const char* renderer; const char* vendor; int32_t level; uint8_t GraphicsCapsGLES::*flag; bool legacy; };
    // The legacy mark depends on the level as well as on the renderer: the same "Mali-400 MP" is
    // legacy at level 1 and not at level 2.
    const Case cases[] =
    {
        {"Mali-G72", "ARM", 2, &GraphicsCapsGLES::isMali, false},
        {"Mali-400 MP", "ARM", 1, &GraphicsCapsGLES::isMali, true},
        {"Mali-400 MP", "ARM", 2, &GraphicsCapsGLES::isMali, false},
        {"Adreno (TM) 2xx", "Qualcomm", 1, &GraphicsCapsGLES::isAdreno, true},
        {"NVIDIA Tegra 3", "NVIDIA", 1, &GraphicsCapsGLES::isTegra, true},
        {"ATI Radeon", "ATI", 2, &GraphicsCapsGLES::isAmd, false},
        {"Intel HD", "Intel", 2, &GraphicsCapsGLES::isIntel, false},
        {"VideoCore IV HW", "Broadcom", 1, &GraphicsCapsGLES::isVideoCore, true},
        {"GC2000 core", "Vivante Corporation", 2, &GraphicsCapsGLES::isVivante, false},
        {"llvmpipe", "Mesa", 2, nullptr, false},
    };
    for (const Case& c : cases)
    {
        DriverScript script;
        script.Version(3, 0);
        script.renderer = c.renderer;
        script.vendor = c.vendor;
        const Detected detected = Detect(script, c.level);
        const GraphicsCapsGLES& gles = detected.caps->gles;
        if (c.flag != nullptr)
        {
            EXPECT_EQ(gles.*c.flag, 1) << c.renderer;
        }
        EXPECT_EQ(gles.isLegacyES2Renderer, c.legacy ? 1 : 0) << c.renderer;
        // Whatever the renderer, the PowerVR rules hold.
        EXPECT_EQ(gles.isPowerVR, 1) << c.renderer;
        // Both follow from the PowerVR flag: with it set, the combined flag is 1 and the rule for
        // other renderers is 0.
        EXPECT_EQ(gles.powerVROrMali, 1) << c.renderer;
        EXPECT_EQ(gles.invalidateUnlessPowerVROrMali, 0) << c.renderer;
    }
}

TEST(GLCapsDetection, NoExtensionsTurnsEveryExtensionRuleOff)
{
    for (int32_t level : {1, 2, 5})
    {
        DriverScript without;
        // Level 5 is a desktop level and is given 3.2; levels 1 and 2 run on 3.0.
        without.Version(3, level == 5 ? 2 : 0);
        without.integers[GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT] = 16;
        without.integers[GL_MAX_SAMPLES] = 4;
        without.integers[GL_MAX_SAMPLES_IMG] = 4;
        // Copied after the limits are set, so the two scripts differ in their extension lists and
        // nothing else.
        DriverScript with = without;
        with.extensions = kAllExtensions;

        const Detected none = Detect(without, level);
        const Detected all = Detect(with, level);
        Detected switchedOff;
        {
            // The braces end the switch right after this one run; left installed, it would also
            // act on detections in later tests.
            CommandLine arguments({"-no-extensions"});
            switchedOff = Detect(with, level);
        }
        // The extensions change something at every level, and the switch undoes all of it.
        EXPECT_NE(std::memcmp(&all.caps->gles, &none.caps->gles, sizeof(GraphicsCapsGLES)), 0) << level;
        // A raw byte comparison, so a field added to the structure is covered without a new line
        // here. It also takes in padding bytes, and a member that owns memory could not be
        // compared this way.
        EXPECT_EQ(std::memcmp(&switchedOff.caps->gles, &none.caps->gles, sizeof(GraphicsCapsGLES)), 0) << level;
        EXPECT_EQ(std::memcmp(switchedOff.caps->formatUsage, none.caps->formatUsage, sizeof(none.caps->formatUsage)), 0) << level;
        EXPECT_EQ(switchedOff.caps->shaderCapabilities, none.caps->shaderCapabilities) << level;
        // The driver still answers 16, but with the extension switched off the limit stays at 1.
        EXPECT_EQ(switchedOff.caps->maxAnisotropy, 1) << level;
        EXPECT_EQ(all.caps->maxAnisotropy, 16) << level;
        EXPECT_EQ(switchedOff.caps->hasTimerQueries, none.caps->hasTimerQueries) << level;
        EXPECT_EQ(switchedOff.caps->hasMultisampledRenderToTexture, false) << level;
        // Comparison sampling is core above OpenGL ES 2.0: only there does the extension decide.
        EXPECT_EQ(switchedOff.caps->hasShadowSamplers[2], level != 1) << level;
        EXPECT_TRUE(all.caps->hasShadowSamplers[2]) << level;
        EXPECT_EQ(switchedOff.caps->hasAdvancedBlendEquations, false) << level;
        // Compared with the plain run and not with false, because 32-bit indices are core in
        // OpenGL ES 3.0 and on desktop and need an extension just on ES 2.0.
        EXPECT_EQ(switchedOff.caps->Supports32BitIndices(), none.caps->Supports32BitIndices()) << level;
    }
}

// The testing switch takes away the depth cube maps that compare and nothing else of shadows.
TEST(GLCapsDetection, NativeCubeShadowSwitchTurnsOffOnlyTheCubeCopy)
{
    DriverScript script;
    script.Version(3, 0);
    Detected switchedOff;
    {
        // Detection reads the switch while it runs, so the object has to live through the call;
        // the plain run below comes after the original command line is back.
        CommandLine arguments({"-no-native-cube-shadow-maps"});
        switchedOff = Detect(script, 2);
    }
    const Detected plain = Detect(script, 2);
    // Index 1 is the entry for cube maps. The two entries around it and cube render textures must
    // stay on under the switch.
    EXPECT_TRUE(plain.caps->hasShadowSamplers[1]);
    EXPECT_FALSE(switchedOff.caps->hasShadowSamplers[1]);
    EXPECT_TRUE(switchedOff.caps->hasShadowSamplers[0]);
    EXPECT_TRUE(switchedOff.caps->hasShadowSamplers[2]);
    EXPECT_TRUE(switchedOff.caps->hasCubeRenderTextures);
}

TEST(GLCapsDetection, ClampedContextKeepsOnlyItsCore)
{
    DriverScript script;
    script.Version(3, 0);
    script.extensions = kAllExtensions;
    script.integers[GL_MAX_SAMPLES] = 4;
    script.integers[GL_MAX_SAMPLES_IMG] = 4;
    Detected clamped;
    {
        CommandLine arguments({"-force-clamped"});
        clamped = Detect(script, kGLESContextLevelES30);
        // Checked inside the braces because the name depends on the command line: without the
        // switch the same level has no "(no extensions)".
        EXPECT_STREQ(GetGLESContextLevelName(2), " <OpenGL ES 3.0 (no extensions)>");
    }
    const Detected open = Detect(script, kGLESContextLevelES30);
    const GraphicsCaps& caps = *clamped.caps;
    EXPECT_EQ(caps.gles.clamped, 1);
    EXPECT_FALSE(caps.gles.Has(kGLESRGTextures));
    EXPECT_FALSE(caps.gles.Has(kGLESMultiview));
    EXPECT_FALSE(caps.hasMultiviewWithMSAA);
    // Multisampled targets, sRGB and 3D textures are core in OpenGL ES 3.0, so they survive
    // although the extensions are ignored, and the 4 samples come from the core query.
    EXPECT_TRUE(caps.hasMultisampledRenderTargets);
    EXPECT_EQ(caps.gles.maxSamples, 4);
    EXPECT_TRUE(caps.hasSRGB);
    EXPECT_TRUE(caps.has3DTextures);
    EXPECT_EQ(caps.maxAnisotropy, 1);
    EXPECT_EQ(caps.formatUsage[97] & 0x1, 0u);   // no DXT when clamped

    EXPECT_EQ(open.caps->gles.clamped, 0);
    EXPECT_TRUE(open.caps->gles.Has(kGLESRGTextures));
    EXPECT_TRUE(open.caps->gles.Has(kGLESMultiview));
    EXPECT_TRUE(open.caps->hasMultiviewWithMSAA);
    // 3 with the full extension list; at this same level with no extensions the stored kind is 0,
    // as the format test checks.
    EXPECT_EQ(open.caps->stereoKind, 3);

    // Multiview alone, without its multisampled form.
    script.extensions = {"GL_OVR_multiview"};
    // Multiview must not imply its multisampled form or layered rendering; each needs support of
    // its own.
    const Detected plain = Detect(script, kGLESContextLevelES30);
    EXPECT_TRUE(plain.caps->gles.Has(kGLESMultiview));
    EXPECT_FALSE(plain.caps->hasMultiviewWithMSAA);
    EXPECT_FALSE(plain.caps->hasLayeredRendering);
    EXPECT_EQ(open.caps->formatUsage[97] & 0x1, 1u);
}

TEST(GLCapsDetection, MultisamplingOfES20ContextsFollowsItsExtensions)
{
    struct Case { std::vector<std::string> extensions; GLint maxSamples, maxSamplesIMG; bool renderTargets, renderToTexture; int32_t samples; };
    // The NV multisample extension counts only together with the NV blit. With the EXT form the
    // sample count is the 8 of `GL_MAX_SAMPLES`, with the IMG form the 2 of `GL_MAX_SAMPLES_IMG`.
    // In the last case the extensions are there but the driver reports 0 samples, so both features
    // are off and the count is 1, the same as with no support.
    const Case cases[] =
    {
        {{}, 4, 4, false, false, 1},
        {{"GL_ARB_framebuffer_object"}, 4, 2, true, false, 4},
        {{"GL_NV_framebuffer_multisample"}, 4, 2, false, false, 1},
        {{"GL_NV_framebuffer_multisample", "GL_NV_framebuffer_blit"}, 4, 2, true, false, 4},
        {{"GL_EXT_multisampled_render_to_texture", "GL_ARB_framebuffer_object"}, 8, 2, true, true, 8},
        {{"GL_IMG_multisampled_render_to_texture"}, 8, 2, true, true, 2},
        {{"GL_ARB_framebuffer_object", "GL_EXT_multisampled_render_to_texture"}, 0, 0, false, false, 1},
    };
    for (const Case& c : cases)
    {
        DriverScript script;
        script.extensions = c.extensions;
        script.integers[GL_MAX_SAMPLES] = c.maxSamples;
        script.integers[GL_MAX_SAMPLES_IMG] = c.maxSamplesIMG;
        const Detected detected = Detect(script, kGLESContextLevelES20);
        // `front()` on an empty list is undefined, so the case without extensions gets a name of
        // its own.
        const std::string name = c.extensions.empty() ? "none" : c.extensions.front();
        EXPECT_EQ(detected.caps->hasMultisampledRenderTargets, c.renderTargets) << name << " " << c.maxSamples;
        EXPECT_EQ(detected.caps->hasMultisampledRenderToTexture, c.renderToTexture) << name << " " << c.maxSamples;
        EXPECT_EQ(detected.caps->gles.maxSamples, c.samples) << name << " " << c.maxSamples;
    }
}

TEST(GLCapsDetection, AcceptedProgramKindsPerLevel)
{
    struct Case { int32_t level, major, minor; std::vector<int32_t> kinds; };
    // Order counts in this comparison. Level 3 keeps kind 4 first and adds 3, and level 4 adds 2
    // behind them; the desktop levels grow from 6 to 6, 7, 8 in the same way. Level 1 accepts only
    // kind 5, which level 2 no longer takes.
    const Case cases[] =
    {
        {1, 2, 0, {5}}, {2, 3, 0, {4}}, {3, 3, 1, {4, 3}}, {4, 3, 2, {4, 3, 2}},
        {5, 3, 2, {6}}, {8, 4, 1, {6, 7}}, {12, 4, 5, {6, 7, 8}},
    };
    for (const Case& c : cases)
    {
        DriverScript script;
        script.Version(c.major, c.minor);
        const Detected detected = Detect(script, c.level);
        const GraphicsCapsGLES& gles = detected.caps->gles;
        // Stops the test here, since the kinds of a different level would say nothing about this
        // case.
        ASSERT_EQ(detected.level, c.level);
        // Only the first `acceptedProgramKindCount` entries are valid, so the count sets the end
        // of the range.
        EXPECT_EQ(std::vector<int32_t>(gles.acceptedProgramKinds, gles.acceptedProgramKinds + gles.acceptedProgramKindCount), c.kinds) << c.level;
        // Never set, on any level.
        EXPECT_FALSE(gles.Has(kGLESTransformFeedbackSkinning)) << c.level;
        EXPECT_FALSE(gles.Has(kGLESKHRDebug)) << c.level;
    }
}

TEST(GLCapsDetection, FormatUsageWordsOfTheLevel)
{
    // No version is scripted, which is enough for level 1. None of the three scripts lists an
    // extension, so the words show what the level alone grants.
    DriverScript es2;
    const Detected level1 = Detect(es2, kGLESContextLevelES20);
    DriverScript es3;
    es3.Version(3, 0);
    const Detected level2 = Detect(es3, kGLESContextLevelES30);
    DriverScript desktop;
    desktop.Version(4, 5);
    const Detected level12 = Detect(desktop, kGLESContextLevelDesktop45);

    const uint32_t multisampled = 0x1E00;
    struct Case { int32_t format; uint32_t es20, es30, desktop45; };
    // Format 13 shows the steps: 0x2 on ES 2, then 0x1b with the multisample bits, 0x1E1B, on ES
    // 3, and 0x1F1B on desktop. More is not the rule, though: format 53 has 0x3 on ES 2 and drops
    // to 0x2 above it.
    const Case cases[] =
    {
        {0, 0x2, 0x2, 0x2},
        {7, 0x1b | multisampled, 0x1b | multisampled, 0x1b | multisampled},
        {8, 0x1b | multisampled, 0x1b | multisampled, 0x11b | multisampled},
        {13, 0x2, 0x1b | multisampled, 0x11b | multisampled},
        {15, 0x2, 0x1b | multisampled, 0x1b | multisampled},
        {53, 0x3, 0x2, 0x2},
        {67, 0xa | multisampled, 0xa | multisampled, 0xa | multisampled},
        {72, 0x2, 0x2, 0xb | multisampled},
        {90, 0x19 | multisampled, 0x19 | multisampled, 0x1b | multisampled},
        {97, 0x2, 0x2, 0x3},
        {119, 0x2, 0x3, 0x3},
        {144, 0x2, 0xa | multisampled, 0xa | multisampled},
        {145, 0x2, 0xa | multisampled, 0xa | multisampled},   // the shadow-map format: comparison is core above ES 2.0
    };
    for (const Case& c : cases)
    {
        // Bit 0x80 belongs to the format description and not to the table, so it is added here,
        // and just to words that can be rendered to. For a capable format 0x1F1B becomes 0x1F9B,
        // while a word without the render bit stays as listed.
        const uint32_t usage7 = (GetGraphicsFormatDesc(c.format).flags & kGraphicsFormatUsage7Capable) != 0 ? 0x80 : 0;
        auto expected = [usage7](uint32_t word) { return (word & kFormatUsageRender) != 0 ? word | usage7 : word; };
        EXPECT_EQ(level1.caps->formatUsage[c.format], expected(c.es20)) << c.format;
        EXPECT_EQ(level2.caps->formatUsage[c.format], expected(c.es30)) << c.format;
        EXPECT_EQ(level12.caps->formatUsage[c.format], expected(c.desktop45)) << c.format;
    }
    EXPECT_EQ(level1.caps->vertexFormatComponentMasks[1], 0u);
    EXPECT_EQ(level2.caps->vertexFormatComponentMasks[1], 0xau);
    EXPECT_EQ(level12.caps->stereoKind, 1);
    EXPECT_EQ(level2.caps->stereoKind, 0);
}

TEST(GLCapsDetection, DefaultFormatsFollowTheFramebufferAndUsages)
{
    DriverScript script;
    script.Version(3, 0);
    script.integers[GL_RED_BITS] = 5;
    script.integers[GL_GREEN_BITS] = 6;
    script.integers[GL_BLUE_BITS] = 5;
    const Detected rgb565 = Detect(script, kGLESContextLevelES30);
    EXPECT_EQ(rgb565.caps->defaultFormats[0], 71);
    EXPECT_EQ(rgb565.caps->defaultFormats[1], 71);
    // Half-float rendering is missing without its extensions, so the high range falls back.
    EXPECT_EQ(rgb565.caps->defaultFormats[2], 71);
    EXPECT_EQ(rgb565.caps->defaultFormatByte, 15);

    // Green and blue still answer 6 and 5; red is the one size that changes.
    script.integers[GL_RED_BITS] = 8;
    script.extensions = {"GL_EXT_color_buffer_float", "GL_EXT_texture_norm16"};
    const Detected rgba8 = Detect(script, kGLESContextLevelES30);
    EXPECT_EQ(rgba8.caps->defaultFormats[1], 8);
    // With the extensions in place the high range has a format of its own and no longer falls back
    // to the ordinary default.
    EXPECT_EQ(rgba8.caps->defaultFormats[2], 48);
    EXPECT_EQ(rgba8.caps->defaultFormatByte, 9);
}

TEST(GLCapsDetection, SharedExtensionRules)
{
    DriverScript script;
    const Detected detected = Detect(script, kGLESContextLevelES20);
    // The layer inside `Detect` is gone by now, so the rules get a new one with the two entry
    // points that list extensions by index.
    GLApiLayer layer;
    layer.gl.glGetStringi = ScriptedDriver::GetStringi;
    layer.gl.glGetIntegerv = ScriptedDriver::GetIntegerv;
    // Points at the local script, so each change to its list below is seen by the next rule call
    // without another detection.
    ScriptedDriver::script = &script;
    GraphicsCaps& caps = *detected.caps;

    struct StorageCase { std::vector<std::string> extensions; int32_t level, versionFromString; bool clamped, expected; };
    // With no extension, levels 2 and 9 have storage even when clamped and level 1 does not. The
    // ARB extension helps an unclamped context and is ignored in a clamped one. The EXT extension
    // at level 1 also needs a version text of 3, or the Apple maximum-level extension when the
    // text says 2.
    const StorageCase storage[] =
    {
        {{}, 2, 3, true, true}, {{}, 9, 0, true, true}, {{}, 1, 2, false, false}, {{"GL_ARB_texture_storage"}, 1, 2, true, false},
        {{"GL_ARB_texture_storage"}, 5, 0, false, true}, {{"GL_EXT_texture_storage"}, 1, 2, false, false},
        {{"GL_EXT_texture_storage"}, 1, 3, false, true},
        {{"GL_EXT_texture_storage", "GL_APPLE_texture_max_level"}, 1, 2, false, true},
    };
    for (const StorageCase& c : storage)
    {
        script.extensions = c.extensions;
        caps.gles.versionFromString = c.versionFromString;
        EXPECT_EQ(HasTextureStorage(layer, caps, c.level, c.clamped), c.expected) << c.level << " " << c.versionFromString;
    }

    // The NV draw-buffers extension is not enough by itself; it needs the colour-attachments one
    // beside it, and level 0 is refused even with both.
    script.extensions = {"GL_NV_draw_buffers"};
    EXPECT_FALSE(HasMultipleDrawBuffers(layer, 1));
    script.extensions = {"GL_NV_draw_buffers", "GL_NV_fbo_color_attachments"};
    EXPECT_TRUE(HasMultipleDrawBuffers(layer, 1));
    EXPECT_FALSE(HasMultipleDrawBuffers(layer, 0));

    script.extensions = {"GL_EXT_discard_framebuffer", "GL_EXT_disjoint_timer_query"};
    EXPECT_TRUE(HasInvalidateFramebuffer(layer, 1, false));
    EXPECT_FALSE(HasInvalidateFramebuffer(layer, 1, true));
    // Level 11 needs no extension for this, so clamping does not take it away, unlike at level 1.
    EXPECT_TRUE(HasInvalidateFramebuffer(layer, 11, true));
    EXPECT_TRUE(HasDisjointTimerQuery(layer, caps, false));
    // The extension is still listed, so the vendor flag by itself turns the timer query off.
    caps.gles.isAdreno = 1;
    EXPECT_FALSE(HasDisjointTimerQuery(layer, caps, false));
}

TEST(GLCapsDetection, LevelNamesOfTheDeviceLogLine)
{
    EXPECT_STREQ(GetGLESContextFamilySeparator(12), " ");
    EXPECT_STREQ(GetGLESContextFamilySeparator(5), " ");
    EXPECT_STREQ(GetGLESContextFamilySeparator(2), " ES ");
    EXPECT_STREQ(GetGLESContextFamilySeparator(1), " ES ");
    EXPECT_STREQ(GetGLESContextLevelName(12), " <OpenGL 4.5>");
    EXPECT_STREQ(GetGLESContextLevelName(4), " <OpenGL ES 3.1 AEP>");
    // Level 0 and level 13, one past the highest named here, both fall back to the plain name.
    // These texts hold without the clamped switch on the command line.
    EXPECT_STREQ(GetGLESContextLevelName(0), " <OpenGL>");
    EXPECT_STREQ(GetGLESContextLevelName(13), " <OpenGL>");
}

// Detection on the machine's driver: an ES 3.2 context at the highest ES level.
class GLCapsDetectionOnDriverTest : public GLTestContext
{
protected:
    void SetUp() override { MakeContext(kGLESContextLevelES31AEP); }
};

TEST_F(GLCapsDetectionOnDriverTest, RealContextFillsTheCapabilities)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // If the machine settled for a lower level, the checks below would fail for that reason alone,
    // so the test stops at this point.
    ASSERT_EQ(m_Layer->GetLevel(), kGLESContextLevelES31AEP);
    EXPECT_EQ(caps.gles.level, kGLESContextLevelES31AEP);
    EXPECT_NE(caps.shaderCapabilities & 0x4000, 0u);
    EXPECT_NE(caps.shaderCapabilities & 0x100000, 0u);
    EXPECT_GE(caps.shaderLevel, 45) << "compute programs";
    EXPECT_GE(caps.gles.maxSamples, 4);
    EXPECT_TRUE(caps.hasMultisampledRenderTargets);
    EXPECT_GE(caps.maxRandomWriteTargets, 1);
    EXPECT_GE(caps.maxRenderTargets, 4);
    EXPECT_GE(caps.maxTextureSize, 2048);
    EXPECT_NE(caps.formatUsage[8] & kFormatUsageRender, 0u);
    EXPECT_EQ(caps.gles.acceptedProgramKindCount, 3);
    EXPECT_EQ(caps.gles.versionFromString, 3);

    // The layer takes its features from what detection found.
    const GLLayerFeatures& features = m_Layer->GetFeatures();
    EXPECT_TRUE(features.hasCompute);
    EXPECT_TRUE(features.hasUniformBuffers);
    // The layer must use the stored values and not the driver's raw answers, or it could go past
    // the caps that detection applies, 15 attributes and 24 storage bindings.
    EXPECT_EQ(features.vertexAttributeCount, caps.gles.maxVertexAttributes);
    EXPECT_EQ(features.storageBufferBindings, caps.gles.maxStorageBufferBindings);
}
}
