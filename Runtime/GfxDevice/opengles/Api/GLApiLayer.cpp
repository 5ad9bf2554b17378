/*
 * Wraps the OpenGL entry points behind a cache of the context's state, so that a setter whose
 * value is already in force makes no driver call. Init loads the entry points, detects
 * capabilities and derives the feature flags and format tables; ResetState then brings GL and the
 * cache to a common starting point. Between those resets most setters compare with the cache
 * first, so GL state changed behind the layer's back makes later calls skip wrongly. Buffer
 * uploads, draws and deletions go through the same binding methods. Framebuffer and vertex array
 * names carry their context, because GL does not share them between contexts.
 */
#include "Runtime/GfxDevice/opengles/Api/GLApiLayer.h"

#include <cstring>

#include "PlatformDependent/iPhonePlayer/Display/GLESPlatform.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/Api/GLCapsDetection.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Api/GLTranslationTables.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Threads/ThreadUtility.h"
#include "Runtime/Utilities/Argv.h"

// A marker for having no context; it is compared by value and is not an address to read from.
void* const kGLNoContext = reinterpret_cast<void*>(uintptr_t(0xDEADDEADDEADDEADull));

namespace
{
// Set by Init and cleared when that same layer is destroyed.
GLApiLayer* gCurrentLayer = nullptr;

// Equals no real binding, so the first bind after a reset is sent to GL instead of being taken for
// a repeat.
const GLContextObject kUnknownContextObject = {kGLUnknown, kGLNoContext};

// Index of the first slot of each indexed buffer target in the buffer-binding cache.
const int32_t kIndexedSlotStart[4] = {
    kGLBufferTargetSlots,
    kGLBufferTargetSlots + kGLUniformBufferSlots,
    kGLBufferTargetSlots + kGLUniformBufferSlots + kGLTransformFeedbackSlots,
    kGLBufferTargetSlots + kGLUniformBufferSlots + kGLTransformFeedbackSlots + kGLStorageBufferSlots,
};
// Slots per indexed target, in the order uniform, transform feedback, storage and atomic counter;
// kIndexedSlotStart uses the same order.
const int32_t kIndexedSlotCount[4] = {kGLUniformBufferSlots, kGLTransformFeedbackSlots, kGLStorageBufferSlots, kGLAtomicCounterSlots};

// Identifies the thread that built or last reset the layer, as kept in m_OwnerThread.
uint64_t ThreadKey()
{
    return uint64_t(GetCurrentThreadID());
}

// Whether name occurs in the blank-separated list as a whole name.
bool ListHasName(const char* list, const char* name)
{
    const size_t length = std::strlen(name);
    if (length == 0)
        return false;
    // A hit inside a longer name does not count. Looking for GL_EXT_sRGB in
    // "GL_EXT_sRGB_write_control GL_EXT_sRGB", the first hit is followed by an underscore, so the
    // search resumes one character later and finds the second.
    for (const char* found = std::strstr(list, name); found != nullptr; found = std::strstr(found + 1, name))
    {
        const bool startsName = found == list || found[-1] == ' ';
        const bool endsName = found[length] == '\0' || found[length] == ' ';
        if (startsName && endsName)
            return true;
    }
    return false;
}

// What the detected capabilities allow, limited to the entry points the driver offers: a feature
// whose entry point is missing stays off (the loader has reported the missing name).
GLLayerFeatures FeaturesFromCaps(int32_t level, const GLEntryPoints& gl, const GraphicsCaps& caps)
{
    const GraphicsCapsGLES& gles = caps.gles;
    // True only when every requested bit is set, which matters for masks of more than one bit such
    // as 0x30000.
    auto flag = [&caps](uint32_t bits) { return (caps.shaderCapabilities & bits) == bits; };
    GLLayerFeatures features;
    features.isDesktop = IsDesktopGLLevel(level);
    features.hasInstancing = flag(0x800) && gl.glDrawArraysInstanced != nullptr && gl.glDrawElementsInstanced != nullptr;
    features.hasBaseVertex = gles.Has(kGLESBaseVertex) && gl.glDrawElementsBaseVertex != nullptr
        && gl.glDrawElementsInstancedBaseVertex != nullptr;
    features.hasSamplerObjects = gles.Has(kGLESSamplerObjects) && gl.glBindSampler != nullptr;
    features.hasUniformBuffers = gles.Has(kGLESUniformBuffers) && gl.glBindBufferBase != nullptr;
    features.hasCompute = flag(0x4000) && gl.glDispatchCompute != nullptr;
    features.hasIndirectDraws = gles.Has(kGLESDrawIndirect) && gl.glDrawArraysIndirect != nullptr;
    features.hasCopyBuffers = gles.bufferCopyMode == 2 && gl.glCopyBufferSubData != nullptr;
    features.hasVertexArrayObjects = gl.glBindVertexArray != nullptr && gl.glGenVertexArrays != nullptr;
    features.hasMultisampledRenderTargets = caps.hasMultisampledRenderTargets && gl.glRenderbufferStorageMultisample != nullptr;
    features.hasObjectLabels = gles.Has(kGLESDebugLabels) && gl.glLabelObjectEXT != nullptr;
    features.hasClearDepthf = gl.glClearDepthf != nullptr;
    features.hasBufferRangeMapping = gles.Has(kGLESBufferRangeMapping) && gl.glMapBufferRange != nullptr;
    // The value doubles as the buffer slot that BindBufferForTarget uses for uploads: 2 is the
    // copy-write slot, 1 the vertex buffer slot.
    features.bufferCopyMode = features.hasCopyBuffers ? 2 : 1;
    features.isMali = gles.isMali != 0;
    features.hasImmutableStorage = gles.Has(kGLESImmutableTextureStorage) && gl.glTexStorage2D != nullptr;
    features.hasTextureMaxLevel = caps.hasTextureMaxLevel;
    features.has3DTextures = caps.has3DTextures;
    features.hasMirrorOnce = caps.hasMirrorOnce;
    features.hasShadowSamplers = caps.hasShadowSamplers[0];
    features.hasSRGBDecode = gles.Has(kGLESSRGBDecode);
    features.hasCopyImage = caps.textureCopyMask != 0 && gl.glCopyImageSubData != nullptr;
    features.maxAnisotropy = caps.maxAnisotropy;
    features.hasTessellation = flag(0x30000) && gl.glPatchParameteri != nullptr;
    features.hasClipDistances = gles.Has(kGLESClipDistances);
    features.textureUnitCount = caps.maxTextureUnits;
    features.vertexAttributeCount = gles.maxVertexAttributes;
    // The binding counts are filled in just for supported features, and ResetState goes by them
    // when it unbinds indexed buffers.
    if (features.hasUniformBuffers)
        features.uniformBufferBindings = gles.maxUniformBufferBindings;
    if (features.hasCompute)
    {
        features.storageBufferBindings = gles.maxStorageBufferBindings;
        features.atomicCounterBindings = gles.maxAtomicCounterBufferBindings;
    }
    return features;
}
}

// Makes no GL call, so a layer can be built before a context exists. The cache gets placeholder
// values until Init and ResetState run.
GLApiLayer::GLApiLayer()
    : m_Translation(new GLTranslationTables())
    , m_Context(kGLNoContext)
{
    m_Framebuffers[0] = m_Framebuffers[1] = kUnknownContextObject;
    m_VertexArray = {0, kGLNoContext};
    m_DefaultVertexArray = {0, kGLNoContext};
    for (VertexAttrib& attrib : m_Attribs)
        attrib = {0, 0, 0, kGLUnknown, 0};
    m_OwnerThread = ThreadKey();
}

GLApiLayer::~GLApiLayer()
{
    // Another layer may have become current since, and it must stay so.
    if (gCurrentLayer == this)
        gCurrentLayer = nullptr;
    delete m_Translation;
}

GLApiLayer* GLApiLayer::Current()
{
    return gCurrentLayer;
}

// Needs a current GL context. The steps build on one another: capability detection queries through
// the loaded entry points, the features combine both results, and the format tables read the
// features. No bindings are changed here, which is left to ResetState.
void GLApiLayer::Init(int32_t& level)
{
    m_Context = QueryCurrentNativeContext();
    gCurrentLayer = this;
    // Set before detection because the extension queries choose their method by m_Level, and
    // stored again afterwards in case detection changed the level.
    m_Level = level;
    LoadGLEntryPoints(gl, level, *this);
    InitGLESGraphicsCaps(*this, GetGraphicsCaps(), level);
    m_Level = level;
    const GraphicsCaps& caps = GetGraphicsCaps();
    m_Features = FeaturesFromCaps(level, gl, caps);

    GLFormatTableInputs inputs;
    inputs.level = level;
    inputs.hasTextureStorage = m_Features.hasImmutableStorage;
    inputs.hasTextureSwizzle = caps.gles.Has(kGLESTextureSwizzle);
    inputs.hasSRGBExtension = HasGLExtension("GL_EXT_sRGB");
    // Two-channel textures are core from level 2 on; below that the extension has to be present.
    inputs.hasTwoChannelTextures = level >= 2 || HasGLExtension("GL_EXT_texture_rg");
    inputs.hasDepth24 = caps.gles.Has(kGLESDepth24);
    inputs.hasPackedDepthStencil = caps.gles.Has(kGLESPackedDepthStencil);
    inputs.hasNonLinearDepthNV = caps.gles.Has(kGLESNonLinearDepth);
    inputs.isVivante = caps.gles.isVivante != 0;
    inputs.hasSeparateReadDrawFramebuffers = level >= 2;
    m_Translation->Fill(inputs);

    for (GLenum& target : m_UnitTargets)
        target = GL_TEXTURE_2D;
}

void* GLApiLayer::QueryCurrentNativeContext() const
{
    return GetCurrentGLContextEntry();
}

// Records the context without making it current in GL and without touching the cache. From then
// on, framebuffers and vertex arrays made under another context count as foreign.
bool GLApiLayer::SetCurrentContext(void* context)
{
    if (context == kGLNoContext)
        return false;
    m_Context = context;
    return true;
}

// Puts GL into a known state and rebuilds the cache to match. It is needed whenever the cache can
// no longer be trusted, such as after other code has used the context. Expects Init to have run,
// since the feature flags decide which state exists.
void GLApiLayer::ResetState()
{
    m_Context = QueryCurrentNativeContext();
    m_OwnerThread = ThreadKey();
    // While this is 0 the cached setters skip their comparison, so the calls below reach GL even
    // where the old cache already holds the value.
    m_CacheValid = 0;
    m_EnabledFlags = 0;

    CallEnable(GL_DEPTH_TEST, false);
    Disable(kGLBlend);
    Disable(kGLSampleAlphaToCoverage);
    Disable(kGLStencilTest);
    Disable(kGLPolygonOffsetFill);
    Disable(kGLScissorTest);

    Enable(kGLDither);
    if (IsDesktopGLLevel(m_Level) && m_Features.hasMultisampledRenderTargets)
        Enable(kGLMultisample);
    if (m_Features.isDesktop)
        Enable(kGLTextureCubeMapSeamless);
    if (IsDesktopGLLevel(m_Level))
        Enable(kGLProgramPointSize);

    // The depth test stays on with GL_ALWAYS and writes off, so fragments pass without changing
    // the depth buffer.
    if (gl.glDepthMask) gl.glDepthMask(0);
    Enable(kGLDepthTest);
    if (gl.glDepthFunc) gl.glDepthFunc(GL_ALWAYS);
    if (gl.glColorMask) gl.glColorMask(1, 1, 1, 1);
    if (gl.glBlendFuncSeparate) gl.glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    if (gl.glBlendEquationSeparate) gl.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    for (GLenum face : {GL_FRONT, GL_BACK})
    {
        if (gl.glStencilFuncSeparate) gl.glStencilFuncSeparate(face, GL_ALWAYS, 0, 0xFF);
        if (gl.glStencilOpSeparate) gl.glStencilOpSeparate(face, GL_KEEP, GL_KEEP, GL_KEEP);
    }
    if (gl.glStencilMask) gl.glStencilMask(0xFF);

    // Back faces are culled and clockwise triangles count as front faces; the two settings work as
    // a pair, and changing one alone would cull the visible side.
    SetCullMode(2);
    if (gl.glFrontFace) gl.glFrontFace(GL_CW);
    SetWireframe(false);
    SetClipDistances(0);

    // Forgets the old samplers first, so that units the loop below does not reach cannot match a
    // later bind by accident.
    for (GLuint& sampler : m_UnitSamplers)
        sampler = kGLUnknown;
    if (m_Features.hasSamplerObjects)
    {
        for (int32_t unit = 0; unit < m_Features.textureUnitCount && unit < kGLMaxTextureUnits; ++unit)
            BindSampler(unit, 0);
    }

    // Slots whose feature is missing stay unknown, because binding to a target the driver lacks
    // would raise a GL error.
    for (int32_t slot = 0; slot < kGLBufferTargetSlots; ++slot)
        m_BufferBindings[slot] = kGLUnknown;
    BindBuffer(1, 0);
    BindBuffer(0, 0);
    if (m_Features.hasIndirectDraws)
        BindBuffer(5, 0);
    if (m_Features.hasCopyBuffers)
    {
        BindBuffer(3, 0);
        BindBuffer(2, 0);
    }
    // A count of 0 skips a target. Transform feedback has 0 here, as do targets whose feature is
    // off; the other counts are also capped by the size of the cache.
    const int32_t indexedCounts[4] = {m_Features.hasUniformBuffers ? m_Features.uniformBufferBindings : 0, 0,
        m_Features.hasCompute ? m_Features.storageBufferBindings : 0, m_Features.hasCompute ? m_Features.atomicCounterBindings : 0};
    for (int32_t target = 0; target < 4; ++target)
    {
        for (int32_t index = 0; index < indexedCounts[target] && index < kIndexedSlotCount[target]; ++index)
        {
            m_BufferBindings[kIndexedSlotStart[target] + index] = kGLUnknown;
            BindBufferBase(target, uint32_t(index), 0);
        }
    }
    if (m_Features.hasCompute)
        BindBuffer(4, 0);
    // No real patch size is -1, so the first SetPatchVertices call goes through.
    m_PatchVertices = -1;

    m_Program = 0;
    m_ProgramUsesPatches = false;
    if (gl.glUseProgram) gl.glUseProgram(0);

    m_ActiveUnit = -1;
    // Runs downwards so that unit 0 is the active one at the end. Units beyond the driver's count
    // are reset in the cache alone, since GL would reject them.
    for (int32_t unit = kGLMaxTextureUnits - 1; unit >= 0; --unit)
    {
        if (unit >= m_Features.textureUnitCount)
        {
            m_UnitTextures[unit] = 0;
            m_UnitTargets[unit] = GL_TEXTURE_2D;
            continue;
        }
        BindTextureToUnit(unit, 0, GL_TEXTURE_2D);
    }

    if (gl.glPixelStorei)
    {
        // The row length setting does not exist in OpenGL ES 2.0.
        if (m_Level >= 2)
            gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        // Alignment 1 means rows without padding: three RGB pixels of 8 bits per channel take 9
        // bytes, where GL's default alignment of 4 would expect 12.
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }

    // Without this, a cached name of 0 would make BindFramebuffer skip the call, because it
    // compares even during a reset.
    m_Framebuffers[0] = m_Framebuffers[1] = kUnknownContextObject;
    BindFramebuffer(0, {0, m_Context});
    BindFramebuffer(1, {0, m_Context});

    m_DefaultVertexArray = {0, m_Context};
    if (m_Features.hasVertexArrayObjects)
    {
        m_VertexArray = kUnknownContextObject;
        BindVertexArray(m_DefaultVertexArray);
    }
    // Comes after the vertex array bind, because attribute enables belong to the bound vertex
    // array and would otherwise be cleared on the wrong one.
    for (int32_t index = 0; index < m_Features.vertexAttributeCount && index < kGLMaxVertexAttributes; ++index)
        DisableVertexAttrib(uint32_t(index));

    // Has to be last: from here on setters trust the cache, which now matches what was sent above.
    m_CacheValid = 1;
}

// Looks for a whole extension name. The no-extensions argument makes each query fail, which lets
// the fallback paths run on a capable driver. An ES 2.0 context offers one blank-separated string,
// while later levels are asked for one name per index.
bool GLApiLayer::HasGLExtension(const char* name) const
{
    if (HasCommandLineArgument("no-extensions") || name == nullptr)
        return false;
    if (m_Level == kGLESContextLevelES20)
    {
        const char* list = gl.glGetString ? reinterpret_cast<const char*>(gl.glGetString(GL_EXTENSIONS)) : nullptr;
        return list != nullptr && ListHasName(list, name);
    }
    if (gl.glGetStringi == nullptr)
        return false;
    // Stays 0 if the driver gives no answer, so the loop then finds nothing.
    const int32_t count = GetInteger(GL_NUM_EXTENSIONS);
    for (int32_t index = 0; index < count; ++index)
    {
        const char* extension = reinterpret_cast<const char*>(gl.glGetStringi(GL_EXTENSIONS, GLuint(index)));
        if (extension != nullptr && std::strcmp(extension, name) == 0)
            return true;
    }
    return false;
}

// Joins the extension names for display or searching. On levels with indexed queries the result
// begins with a blank, as one is put before each name. The no-extensions argument has no effect
// here.
core::string GLApiLayer::GetGLExtensionString() const
{
    if (m_Level == kGLESContextLevelES20)
        return GetString(3);
    core::string result;
    if (gl.glGetStringi == nullptr)
        return result;
    const int32_t count = GetInteger(GL_NUM_EXTENSIONS);
    for (int32_t index = 0; index < count; ++index)
    {
        if (const char* extension = reinterpret_cast<const char*>(gl.glGetStringi(GL_EXTENSIONS, GLuint(index))))
        {
            result += " ";
            result += extension;
        }
    }
    return result;
}

// Counts from GL_VENDOR: 0 is the vendor, 1 the renderer, 2 the version and 3 the extension list.
// A missing answer becomes an empty text, so callers need no null check.
const char* GLApiLayer::GetString(int32_t which) const
{
    const uint8_t* text = gl.glGetString ? gl.glGetString(GL_VENDOR + GLenum(which)) : nullptr;
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// Returns 0 when the query is unavailable or GL leaves the value alone. The parameter must be one
// that yields a single integer, because there is room for just one.
int32_t GLApiLayer::GetInteger(GLenum parameter) const
{
    GLint value = 0;
    if (gl.glGetIntegerv)
        gl.glGetIntegerv(parameter, &value);
    return value;
}

// Goes straight to GL and leaves m_EnabledFlags alone, for capabilities that are tracked elsewhere
// or not at all.
void GLApiLayer::CallEnable(GLenum capability, bool on)
{
    if (on && gl.glEnable)
        gl.glEnable(capability);
    else if (!on && gl.glDisable)
        gl.glDisable(capability);
}

void GLApiLayer::SetEnabled(GLCapability capability, bool on)
{
    if (capability < 0 || capability >= kGLCapabilityCount)
        return;
    // Each capability owns one bit, number 3 having the value 8, so the enumeration has to stay
    // within 32 entries.
    const uint32_t bit = 1u << capability;
    if (m_CacheValid && ((m_EnabledFlags & bit) != 0) == on)
        return;
    CallEnable(GetGLCapabilityEnum(capability), on);
    m_EnabledFlags = on ? (m_EnabledFlags | bit) : (m_EnabledFlags & ~bit);
}

void GLApiLayer::Enable(GLCapability capability) { SetEnabled(capability, true); }
void GLApiLayer::Disable(GLCapability capability) { SetEnabled(capability, false); }

// Mode 0 culls nothing, 1 front faces and 2 back faces. Another value is remembered but changes no
// GL state.
void GLApiLayer::SetCullMode(int32_t mode)
{
    if (m_CacheValid && m_CullMode == mode)
        return;
    m_CullMode = mode;
    if (mode == 0)
        Disable(kGLCullFace);
    else if (mode == 1 || mode == 2)
    {
        // The face is chosen before culling is switched on, so no draw can see the old face with
        // culling enabled.
        if (gl.glCullFace)
            gl.glCullFace(mode == 1 ? GL_FRONT : GL_BACK);
        Enable(kGLCullFace);
    }
}

// Does nothing on OpenGL ES, which has no polygon mode. The line offset is switched along with it,
// because GL applies the fill offset to filled polygons only and depth bias would be lost on
// lines.
void GLApiLayer::SetWireframe(bool on)
{
    if (!IsDesktopGLLevel(m_Level) || (m_CacheValid && m_Wireframe == uint8_t(on)))
        return;
    m_Wireframe = on;
    SetEnabled(kGLPolygonOffsetLine, on);
    if (gl.glPolygonMode)
        gl.glPolygonMode(GL_FRONT_AND_BACK, on ? GL_LINE : GL_FILL);
}

void GLApiLayer::SetClipDistances(uint32_t mask)
{
    if (!m_Features.hasClipDistances)
        return;
    // Touches just the bits that differ. Going from mask 6 to mask 5 gives 3: distance 0 is
    // switched on, distance 1 off, and distance 2 is left as it is. This comparison does not
    // depend on m_CacheValid.
    const uint32_t changed = mask ^ m_ClipDistances;
    for (uint32_t bit = 0; bit < 32; ++bit)
    {
        if (changed & (1u << bit))
            CallEnable(GL_CLIP_DISTANCE0 + bit, (mask >> bit) & 1u);
    }
    m_ClipDistances = mask;
}

// Sets how many vertices make up one patch for draws with a tessellating program.
void GLApiLayer::SetPatchVertices(int32_t count)
{
    if (m_CacheValid && m_PatchVertices == count)
        return;
    m_PatchVertices = count;
    if (gl.glPatchParameteri)
        gl.glPatchParameteri(GL_PATCH_VERTICES, count);
}

// States are compared by address, so a state object must not be altered or replaced in place while
// it is bound. Null keeps the current state.
void GLApiLayer::SetStencilState(const GLStencilStateGL* state, int32_t reference)
{
    // Compared even while the cache is invalid: ResetState does not forget the stencil state.
    if (state == nullptr || (m_StencilState == state && m_StencilReference == reference))
        return;
    m_StencilState = state;
    m_StencilReference = reference;
    const StencilStateDesc& desc = state->source;
    SetEnabled(kGLStencilTest, desc.stencilEnable != 0);
    const GLenum faces[2] = {GL_FRONT, GL_BACK};
    for (int32_t face = 0; face < 2; ++face)
    {
        // Four values per face, the front at 0 and the back at 4: comparison, then the operations
        // for pass, stencil fail and depth fail. GL wants the pass operation last, hence the
        // changed order below.
        const uint16_t* values = state->values + face * 4;
        if (gl.glStencilFuncSeparate)
            gl.glStencilFuncSeparate(faces[face], values[0], reference, desc.readMask);
        if (gl.glStencilOpSeparate)
            gl.glStencilOpSeparate(faces[face], values[2], values[3], values[1]);
    }
    if (gl.glStencilMask)
        gl.glStencilMask(desc.writeMask);
}

// Also remembers whether the program takes patches, which DrawMode needs for later draws. For a
// program that is already bound, usesPatches is not looked at, so it must be the same for a given
// program each time.
void GLApiLayer::UseProgram(GLuint program, bool usesPatches)
{
    if (m_CacheValid && m_Program == program)
        return;
    m_Program = program;
    m_ProgramUsesPatches = usesPatches;
    if (gl.glUseProgram)
        gl.glUseProgram(program);
}

// Call this when a program is to be deleted. GL may give its name to a new program, and the cache
// would then take the new one for already bound. It also lets GL free the old program, which lives
// on while in use.
void GLApiLayer::ForgetProgram(GLuint program)
{
    if (m_Program != program)
        return;
    m_Program = 0;
    m_ProgramUsesPatches = false;
    if (gl.glUseProgram)
        gl.glUseProgram(0);
}

// Pairs the name with the current context, the only one in which it is valid. The name is 0 where
// vertex arrays are unsupported.
GLContextObject GLApiLayer::GenVertexArray()
{
    GLuint name = 0;
    if (gl.glGenVertexArrays)
        gl.glGenVertexArrays(1, &name);
    return {name, m_Context};
}

void GLApiLayer::BindVertexArray(GLContextObject vertexArray)
{
    if (m_CacheValid && m_VertexArray == vertexArray)
        return;
    m_VertexArray = vertexArray;
    // The same number may name an unrelated object in this context, so a foreign name is replaced
    // by kGLUnknown. Name 0 exists in each context and is passed on.
    const bool foreign = vertexArray.name != 0 && vertexArray.context != m_Context;
    if (gl.glBindVertexArray)
        gl.glBindVertexArray(foreign ? kGLUnknown : vertexArray.name);
}

// GL reports a generated name as a vertex array only after it has been bound once, so a fresh
// result of GenVertexArray still gives false.
bool GLApiLayer::IsVertexArray(GLContextObject vertexArray)
{
    const bool foreign = vertexArray.name != 0 && vertexArray.context != m_Context;
    return gl.glIsVertexArray != nullptr && gl.glIsVertexArray(foreign ? kGLUnknown : vertexArray.name) != 0;
}

void GLApiLayer::DisableVertexAttrib(uint32_t index)
{
    if (index >= kGLMaxVertexAttributes)
        return;
    const uint32_t bit = 1u << index;
    if (m_CacheValid && (m_EnabledAttribs & bit) == 0)
        return;
    m_EnabledAttribs &= ~bit;
    // The unknown stride matches no real layout, so the next SetVertexAttrib for this index is
    // sent in full.
    m_Attribs[index] = {0, 0, 0, kGLUnknown, 0};
    if (gl.glDisableVertexAttribArray)
        gl.glDisableVertexAttribArray(index);
}

// Points an attribute at buffer data, or, with a stride of 0, gives it a constant value for meshes
// that lack it. Repeats are dropped in both cases: DisableVertexAttrib leaves the record alone
// when the attribute is already off, so an unchanged constant still matches.
void GLApiLayer::SetVertexAttrib(uint32_t index, GLuint buffer, int32_t format, int32_t dimension, uint32_t stride, uint64_t offset)
{
    if (index >= kGLMaxVertexAttributes)
        return;
    const uint32_t bit = 1u << index;
    if (stride != 0)
    {
        if (!m_CacheValid || (m_EnabledAttribs & bit) == 0)
        {
            m_EnabledAttribs |= bit;
            if (gl.glEnableVertexAttribArray)
                gl.glEnableVertexAttribArray(index);
        }
    }
    else
        DisableVertexAttrib(index);

    VertexAttrib& entry = m_Attribs[index];
    const VertexAttrib wanted = {buffer, uint16_t(format), uint8_t(dimension), stride, offset};
    if (m_CacheValid && entry.buffer == wanted.buffer && entry.format == wanted.format && entry.dimension == wanted.dimension
        && entry.stride == wanted.stride && entry.offset == wanted.offset)
        return;
    entry = wanted;

    // GL ties the attribute to the vertex buffer bound at the moment of the pointer call, so the
    // bind has to come first. The pointer itself is then a byte offset into that buffer.
    BindBuffer(1, buffer);
    if (stride != 0)
    {
        const GLVertexFormatDesc& desc = m_Translation->GetVertexFormat(format);
        const void* pointer = reinterpret_cast<const void*>(uintptr_t(offset));
        // Integer formats need their own call; the other one would convert the values to floating
        // point for the shader.
        if (desc.integer && gl.glVertexAttribIPointer)
            gl.glVertexAttribIPointer(index, dimension, desc.type, GLsizei(stride), pointer);
        else if (!desc.integer && gl.glVertexAttribPointer)
            gl.glVertexAttribPointer(index, dimension, desc.type, desc.normalized, GLsizei(stride), pointer);
        return;
    }

    // A constant attribute; the values stand in for the normal, tangent or colour a mesh lacks.
    GLfloat value[4] = {0, 0, 0, 0};
    // With no stride, the offset selects the constant. For format 0, offset 0 gives the normal (0,
    // 0, -1, 0) and others the tangent (1, 0, 0, -1). For other formats, 0 gives (0, 0, 1, 0), 4
    // gives (1, 0, 0, 1), 8 gives all ones, and the rest give zeros.
    if (format == 0)
    {
        const GLfloat normal[4] = {0, 0, -1, 0}, tangent[4] = {1, 0, 0, -1};
        std::memcpy(value, offset == 0 ? normal : tangent, sizeof(value));
    }
    else if (offset == 0)
        value[2] = 1;
    else if (offset == 4)
        value[0] = value[3] = 1;
    else if (offset == 8)
        value[0] = value[1] = value[2] = value[3] = 1;
    if (gl.glVertexAttrib4fv)
        gl.glVertexAttrib4fv(index, value);
}

// The slot is a cache index that GetGLBufferTarget turns into a GL target. Slots out of range are
// ignored.
void GLApiLayer::BindBuffer(int32_t slot, GLuint buffer)
{
    if (slot < 0 || slot >= kGLBufferTargetSlots || (m_CacheValid && m_BufferBindings[slot] == buffer))
        return;
    m_BufferBindings[slot] = buffer;
    if (gl.glBindBuffer)
        gl.glBindBuffer(GetGLBufferTarget(slot), buffer);
}

void GLApiLayer::BindBufferBase(int32_t target, uint32_t index, GLuint buffer)
{
    if (target < 0 || target >= 4 || index >= uint32_t(kIndexedSlotCount[target]))
        return;
    // One flat array holds the plain and the indexed bindings. Index 3 of the storage target,
    // number 2, sits 3 places after the uniform and transform feedback slots.
    GLuint& cached = m_BufferBindings[kIndexedSlotStart[target] + index];
    if (m_CacheValid && cached == buffer)
        return;
    cached = buffer;
    if (gl.glBindBufferBase)
        gl.glBindBufferBase(GetGLIndexedBufferTarget(target), index, buffer);
}

void GLApiLayer::BindFramebuffer(int32_t index, GLContextObject framebuffer)
{
    // Framebuffer bindings are compared even while the cache is being rebuilt; ResetState marks
    // them unknown first.
    GLContextObject& cached = m_Framebuffers[index & 1];
    // Name 0 is the default framebuffer, so two zero names count as equal whatever contexts they
    // carry.
    if ((framebuffer.name == 0 && cached.name == 0) || cached == framebuffer)
        return;
    const GLenum target = m_Translation->GetFramebufferTarget(index);
    cached = framebuffer;
    // A single GL_FRAMEBUFFER target serves both reading and drawing, so one bind changes both
    // records.
    if (target == GL_FRAMEBUFFER)
        m_Framebuffers[0] = m_Framebuffers[1] = framebuffer;
    const bool foreign = framebuffer.name != 0 && framebuffer.context != m_Context;
    if (gl.glBindFramebuffer)
        gl.glBindFramebuffer(target, foreign ? kGLUnknown : framebuffer.name);
}

void GLApiLayer::InsertDebugMarker(const char* text)
{
    if (!m_Features.hasKHRDebug || gl.glDebugMessageInsert == nullptr)
        return;
    gl.glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_OTHER, 0, GL_DEBUG_SEVERITY_NOTIFICATION, -1, text);
}

void GLApiLayer::SetObjectLabel(int32_t kind, GLuint name, const char* text)
{
    // A length of 0 tells this extension that the text ends with a zero character.
    if (m_Features.hasObjectLabels && gl.glLabelObjectEXT)
        gl.glLabelObjectEXT(m_Translation->GetObjectLabelIdentifier(kind), name, 0, text);
}

// Leaves length and buffer untouched when labels are unavailable, so the caller should initialise
// both.
void GLApiLayer::GetObjectLabel(int32_t kind, GLuint name, GLsizei bufferSize, GLsizei* length, char* buffer)
{
    if (m_Features.hasObjectLabels && gl.glGetObjectLabelEXT)
        gl.glGetObjectLabelEXT(m_Translation->GetObjectLabelIdentifier(kind), name, bufferSize, length, buffer);
}

// With 0 the queued commands are handed to the driver, with 1 the call also waits until they are
// done. Other values do nothing.
void GLApiLayer::Flush(int32_t finish)
{
    if (finish == 0 && gl.glFlush)
        gl.glFlush();
    else if (finish == 1 && gl.glFinish)
        gl.glFinish();
}

// The unit is not range-checked here; BindTextureToUnit does that before calling.
void GLApiLayer::SetActiveTextureUnit(int32_t unit)
{
    if (m_CacheValid && m_ActiveUnit == unit)
        return;
    m_ActiveUnit = unit;
    if (gl.glActiveTexture)
        gl.glActiveTexture(GL_TEXTURE0 + GLenum(unit));
}

void GLApiLayer::BindTextureToUnit(int32_t unit, GLuint texture, GLenum target)
{
    if (unit < 0 || unit >= kGLMaxTextureUnits)
        return;
    SetActiveTextureUnit(unit);
    BindTextureOnActiveUnit(texture, target);
}

// Requires an active unit, which SetActiveTextureUnit or ResetState provides.
void GLApiLayer::BindTextureOnActiveUnit(GLuint texture, GLenum target)
{
    if (m_ActiveUnit < 0 || m_ActiveUnit >= kGLMaxTextureUnits)
        return;
    // Comparing the name is enough for a texture, because GL fixes its target at the first bind.
    // The target is recorded so that UnbindTextureEverywhere can clear the right one.
    if (m_CacheValid && m_UnitTextures[m_ActiveUnit] == texture)
        return;
    m_UnitTextures[m_ActiveUnit] = texture;
    m_UnitTargets[m_ActiveUnit] = target;
    if (gl.glBindTexture)
        gl.glBindTexture(target, texture);
}

// Samplers are bound by plain unit number, so the active texture unit plays no part and is not
// changed.
void GLApiLayer::BindSampler(int32_t unit, GLuint sampler)
{
    if (unit < 0 || unit >= kGLMaxTextureUnits || (m_CacheValid && m_UnitSamplers[unit] == sampler))
        return;
    m_UnitSamplers[unit] = sampler;
    if (gl.glBindSampler)
        gl.glBindSampler(GLuint(unit), sampler);
}

// Clears a texture from the units that hold it, so that the cache cannot match its name if GL
// reuses it after deletion.
void GLApiLayer::UnbindTextureEverywhere(GLuint texture)
{
    const int32_t previous = m_ActiveUnit;
    for (int32_t unit = 0; unit < m_Features.textureUnitCount && unit < kGLMaxTextureUnits; ++unit)
    {
        if (m_UnitTextures[unit] == texture)
            BindTextureToUnit(unit, 0, m_UnitTargets[unit]);
    }
    // The unbinding moved the active unit, and code using BindTextureOnActiveUnit relies on it, so
    // it is put back.
    if (previous >= 0)
        SetActiveTextureUnit(previous);
}

// With a tessellating program bound GL accepts patches only, so the requested topology gives way.
// The answer depends on the last UseProgram, which therefore has to precede the draw.
GLenum GLApiLayer::DrawMode(int32_t topology) const
{
    return m_ProgramUsesPatches ? GLenum(GL_PATCHES) : GetGLTopology(topology);
}

// An instance count of 1 or less takes the plain call, as does any count where instancing is
// unsupported.
void GLApiLayer::DrawArrays(int32_t topology, int32_t first, int32_t count, int32_t instances)
{
    const GLenum mode = DrawMode(topology);
    if (instances > 1 && m_Features.hasInstancing && gl.glDrawArraysInstanced)
        gl.glDrawArraysInstanced(mode, first, count, instances);
    else if (gl.glDrawArrays)
        gl.glDrawArrays(mode, first, count);
}

// Draws from the index buffer that is currently bound. indexOffset is in bytes, not indices:
// starting at index 300 of a 16-bit buffer means 600. An indexSize of 4 selects 32-bit indices and
// other values select 16-bit ones.
void GLApiLayer::DrawElements(int32_t topology, uint64_t indexOffset, int32_t indexCount, int32_t baseVertex,
    int32_t instances, int32_t indexSize)
{
    if (indexSize == 4 && !GetGraphicsCaps().Supports32BitIndices())
    {
        LogFormatted(kLogModeAssert, 0, __LINE__, "OpenGL: GPU does not support 32 bit mesh index buffers; skipped draw call");
        return;
    }
    const GLenum mode = DrawMode(topology);
    const GLenum type = indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    const void* offset = reinterpret_cast<const void*>(uintptr_t(indexOffset));
    const bool instanced = instances > 1 && m_Features.hasInstancing;
    // A base vertex of 0 takes the plain calls further down, which exist on more drivers and draw
    // the same.
    if (baseVertex != 0 && m_Features.hasBaseVertex)
    {
        if (instanced && gl.glDrawElementsInstancedBaseVertex)
            gl.glDrawElementsInstancedBaseVertex(mode, indexCount, type, offset, instances, baseVertex);
        else if (!instanced && gl.glDrawElementsBaseVertex)
            gl.glDrawElementsBaseVertex(mode, indexCount, type, offset, baseVertex);
        return;
    }
    if (instanced && gl.glDrawElementsInstanced)
        gl.glDrawElementsInstanced(mode, indexCount, type, offset, instances);
    else if (!instanced && gl.glDrawElements)
        gl.glDrawElements(mode, indexCount, type, offset);
}

// GL applies the scissor and the write masks to clears as well, so the caller has to open them
// first; after ResetState, for one, depth writes are off.
void GLApiLayer::Clear(GLbitfield flags, const float color[4], bool alphaOnly, float depth, int32_t stencil)
{
    if (flags == 0 || gl.glClear == nullptr)
        return;
    // Masking out red, green and blue lets the colour clear change alpha alone.
    if (alphaOnly && gl.glColorMask)
        gl.glColorMask(0, 0, 0, 1);
    if ((flags & GL_COLOR_BUFFER_BIT) && gl.glClearColor)
        gl.glClearColor(color[0], color[1], color[2], color[3]);
    if (flags & GL_DEPTH_BUFFER_BIT)
    {
        typedef void (*ClearDepthProc)(double);
        // The float version is preferred. Desktop GL's older call takes a double, so its pointer
        // is called through a matching signature.
        if (m_Features.hasClearDepthf && gl.glClearDepthf)
            gl.glClearDepthf(depth);
        else if (gl.glClearDepth)
            reinterpret_cast<ClearDepthProc>(gl.glClearDepth)(double(depth));
    }
    if ((flags & GL_STENCIL_BUFFER_BIT) && gl.glClearStencil)
        gl.glClearStencil(stencil);
    gl.glClear(flags);
    // The mask ends up fully open and not as it was before the call, so a caller with a narrower
    // mask has to set it again.
    if (alphaOnly && gl.glColorMask)
        gl.glColorMask(1, 1, 1, 1);
}

// Answers from the cache without asking the driver. An index or target out of range gives 0, the
// same as nothing bound.
GLuint GLApiLayer::GetBoundIndexedBuffer(int32_t target, uint32_t index) const
{
    if (target < 0 || target >= 4 || index >= uint32_t(kIndexedSlotCount[target]))
        return 0;
    return m_BufferBindings[kIndexedSlotStart[target] + index];
}

// Binds a buffer for uploading or mapping. Mali drivers get the buffer's own target, others one
// shared slot, which leaves the target's own binding undisturbed. Callers must use the returned GL
// target in the call that follows, as it may differ from the one they passed.
GLenum GLApiLayer::BindBufferForTarget(GLuint buffer, int32_t target)
{
    const int32_t slot = m_Features.isMali ? target : m_Features.bufferCopyMode;
    BindBuffer(slot, buffer);
    return GetGLBufferTarget(slot);
}

// Picks the slot as BindBufferForTarget does, so it undoes that bind. GL is told even if the cache
// already says 0.
void GLApiLayer::UnbindBufferTarget(int32_t target)
{
    const int32_t slot = m_Features.isMali ? target : m_Features.bufferCopyMode;
    if (slot < 0 || slot >= kGLBufferTargetSlots)
        return;
    m_BufferBindings[slot] = 0;
    if (gl.glBindBuffer)
        gl.glBindBuffer(GetGLBufferTarget(slot), 0);
}

// The new buffer stays bound to the upload slot. Null data reserves the size with undefined
// contents, and a result of 0 means that no buffer could be made.
GLuint GLApiLayer::CreateBuffer(int32_t target, uint64_t size, const void* data, GLenum usage)
{
    GLuint buffer = 0;
    if (gl.glGenBuffers == nullptr)
        return 0;
    gl.glGenBuffers(1, &buffer);
    BufferData(buffer, target, size, data, usage);
    return buffer;
}

// Replaces the buffer's whole storage, contents and size included; BufferSubData can then change
// parts within that size.
void GLApiLayer::BufferData(GLuint buffer, int32_t target, uint64_t size, const void* data, GLenum usage)
{
    const GLenum glTarget = BindBufferForTarget(buffer, target);
    if (gl.glBufferData)
        gl.glBufferData(glTarget, GLsizeiptr(size), data, usage);
}

void GLApiLayer::BufferSubData(GLuint buffer, int32_t target, uint64_t offset, uint64_t size, const void* data)
{
    const GLenum glTarget = BindBufferForTarget(buffer, target);
    if (gl.glBufferSubData)
        gl.glBufferSubData(glTarget, GLintptr(offset), GLsizeiptr(size), data);
}

// Returns null if mapping is unsupported or refused. A mapped buffer has to go through UnmapBuffer
// before GL may draw from it.
void* GLApiLayer::MapBufferRange(GLuint buffer, int32_t target, uint64_t offset, uint64_t length, GLbitfield access)
{
    const GLenum glTarget = BindBufferForTarget(buffer, target);
    return gl.glMapBufferRange ? gl.glMapBufferRange(glTarget, GLintptr(offset), GLsizeiptr(length), access) : nullptr;
}

void GLApiLayer::UnmapBuffer(GLuint buffer, int32_t target)
{
    // Binds again because another upload may have taken the shared slot since the mapping.
    const GLenum glTarget = BindBufferForTarget(buffer, target);
    if (gl.glUnmapBuffer)
        gl.glUnmapBuffer(glTarget);
}

// The offset counts from the start of the mapped range, not of the buffer. With a mapping that
// begins at 256, the 32 bytes from 300 on are flushed with offset 44. GL demands that the range
// was mapped for explicit flushing.
void GLApiLayer::FlushMappedBufferRange(GLuint buffer, int32_t target, uint64_t offset, uint64_t length)
{
    const GLenum glTarget = BindBufferForTarget(buffer, target);
    if (gl.glFlushMappedBufferRange)
        gl.glFlushMappedBufferRange(glTarget, GLintptr(offset), GLsizeiptr(length));
}

// Requires hasCopyBuffers, since only then does the destination reach the copy-write slot on
// drivers other than Mali. The source goes to slot 3, the copy-read one, so both stay bound side
// by side.
void GLApiLayer::CopyBufferSubData(GLuint source, GLuint destination, uint64_t sourceOffset, uint64_t destinationOffset, uint64_t size)
{
    BindBufferForTarget(destination, 2);
    BindBuffer(3, source);
    if (gl.glCopyBufferSubData)
        gl.glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, GLintptr(sourceOffset), GLintptr(destinationOffset), GLsizeiptr(size));
}

void GLApiLayer::ClearBuffer(GLuint buffer, int32_t target, uint64_t offset, uint64_t length)
{
    // The old contents may be discarded because the whole range is overwritten; this spares the
    // driver from waiting for or copying them. If mapping fails, the buffer keeps its bytes.
    void* bytes = MapBufferRange(buffer, target, offset, length, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (bytes == nullptr)
        return;
    std::memset(bytes, 0, size_t(length));
    UnmapBuffer(buffer, target);
}

// Removes the buffer from the cached bindings before deleting it. GL may give the same name to a
// later buffer, and a stale entry would make its first bind look like a repeat. The caller's name
// becomes kGLUnknown, so a second call returns at once.
void GLApiLayer::DeleteBuffer(GLuint& buffer)
{
    if (buffer == 0 || buffer == kGLUnknown)
        return;
    // Slots of missing features are skipped, because GL would reject their targets.
    const bool slotInUse[kGLBufferTargetSlots] = {true, true, m_Features.hasCopyBuffers, m_Features.hasCopyBuffers,
        m_Features.hasCompute, m_Features.hasIndirectDraws};
    for (int32_t slot = 0; slot < kGLBufferTargetSlots; ++slot)
    {
        if (slotInUse[slot] && m_BufferBindings[slot] == buffer)
        {
            m_BufferBindings[slot] = 0;
            if (gl.glBindBuffer)
                gl.glBindBuffer(GetGLBufferTarget(slot), 0);
        }
    }
    for (int32_t target = 0; target < 4; ++target)
    {
        for (int32_t index = 0; index < kIndexedSlotCount[target]; ++index)
        {
            GLuint& cached = m_BufferBindings[kIndexedSlotStart[target] + index];
            if (cached != buffer)
                continue;
            cached = 0;
            if (gl.glBindBufferBase)
                gl.glBindBufferBase(GetGLIndexedBufferTarget(target), GLuint(index), 0);
        }
    }
    if (gl.glDeleteBuffers)
        gl.glDeleteBuffers(1, &buffer);
    buffer = kGLUnknown;
}

void GLApiLayer::DrawArraysIndirect(int32_t topology, GLuint indirectBuffer, uint64_t offset)
{
    // Slot 5 holds the draw arguments, and the offset is a byte position within that buffer.
    BindBuffer(5, indirectBuffer);
    if (gl.glDrawArraysIndirect)
        gl.glDrawArraysIndirect(DrawMode(topology), reinterpret_cast<const void*>(uintptr_t(offset)));
}

void GLApiLayer::DrawElementsIndirect(int32_t topology, GLuint indirectBuffer, uint64_t offset, int32_t indexSize)
{
    BindBuffer(5, indirectBuffer);
    if (gl.glDrawElementsIndirect)
        gl.glDrawElementsIndirect(DrawMode(topology), indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
            reinterpret_cast<const void*>(uintptr_t(offset)));
}

// Captures the vertices that the bound program puts out; the receiving buffers must be bound
// beforehand. The three entry points are checked together, so a capture is not begun without a way
// to draw and end it.
void GLApiLayer::DrawTransformFeedback(int32_t topology, int32_t vertexCount)
{
    if (gl.glBeginTransformFeedback == nullptr || gl.glEndTransformFeedback == nullptr || gl.glDrawArrays == nullptr)
        return;
    gl.glBeginTransformFeedback(GetGLTopology(topology));
    gl.glDrawArrays(DrawMode(topology), 0, vertexCount);
    gl.glEndTransformFeedback();
}

void GLApiLayer::DispatchCompute(uint32_t x, uint32_t y, uint32_t z)
{
    if (gl.glDispatchCompute)
        gl.glDispatchCompute(x, y, z);
}

void GLApiLayer::DispatchComputeIndirect(GLuint indirectBuffer, uint64_t offset)
{
    // Slot 4 holds the group counts, which the GPU reads at the byte offset.
    BindBuffer(4, indirectBuffer);
    if (gl.glDispatchComputeIndirect)
        gl.glDispatchComputeIndirect(GLintptr(offset));
}

GLContextObject GLApiLayer::GenFramebuffer()
{
    GLuint name = 0;
    if (gl.glGenFramebuffers)
        gl.glGenFramebuffers(1, &name);
    return {name, m_Context};
}

// Deletes a framebuffer without leaving it bound in the cache. A name of 0 or one already deleted
// is ignored, and the caller's copy is marked unknown afterwards.
void GLApiLayer::DeleteFramebuffer(GLContextObject& framebuffer, GLContextObject defaultFramebuffer)
{
    if (framebuffer.name == 0 || (framebuffer.name == kGLUnknown && framebuffer.context == kGLNoContext))
        return;
    // Bindings fall back to the given default framebuffer, or to name 0 when that default is the
    // one being deleted.
    const GLContextObject fallback = framebuffer == defaultFramebuffer ? GLContextObject{0, m_Context} : defaultFramebuffer;
    for (int32_t index = 0; index < 2; ++index)
    {
        if (m_Framebuffers[index] == framebuffer)
            BindFramebuffer(index, fallback);
    }
    // In another context the number may belong to a different framebuffer, so kGLUnknown is sent
    // instead; GL ignores names it does not know when deleting.
    const GLuint name = framebuffer.context == m_Context ? framebuffer.name : kGLUnknown;
    if (gl.glDeleteFramebuffers)
        gl.glDeleteFramebuffers(1, &name);
    framebuffer = kUnknownContextObject;
}

// The selection is stored in the framebuffer bound for drawing, so that one has to be bound first.
void GLApiLayer::DrawBuffers(int32_t count, const GLenum* buffers)
{
    if (gl.glDrawBuffers && count > 0 && buffers != nullptr)
        gl.glDrawBuffers(count, buffers);
}

// Checks whichever framebuffer is bound at index 0, so the caller binds it and attaches its
// surfaces first. Where the driver cannot be asked, the answer is true and rendering goes ahead.
// The text in what serves the log message alone.
bool GLApiLayer::CheckFramebufferComplete(const char* what)
{
    if (gl.glCheckFramebufferStatus == nullptr)
        return true;
    const GLenum status = gl.glCheckFramebufferStatus(m_Translation->GetFramebufferTarget(0));
    if (status == GL_FRAMEBUFFER_COMPLETE)
        return true;
    LogFormatted(kLogModeError, 0, __LINE__, "OpenGL: %s framebuffer is incomplete (status 0x%04X)", what, unsigned(status));
    return false;
}
