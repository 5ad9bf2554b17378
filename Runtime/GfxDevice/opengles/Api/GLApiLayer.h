#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/GfxDevice/opengles/Api/GLEntryPoints.h"

class GLTranslationTables;
struct StencilStateDesc;
struct GLStencilStateGL;
struct GfxTextureSamplingParams;

// Context levels: 1-4 OpenGL ES 2.0, 3.0, 3.1, 3.1 AEP; 5-12 desktop OpenGL 3.2 to 4.5.
enum GLESContextLevel : int32_t
{
    kGLESContextLevelNone = 0,
    kGLESContextLevelES20 = 1,
    kGLESContextLevelES30 = 2,
    kGLESContextLevelES31 = 3,
    kGLESContextLevelES31AEP = 4,
    kGLESContextLevelDesktop32 = 5,
    kGLESContextLevelDesktop45 = 12,
};

inline bool IsGLESLevel(int32_t level) { return level >= 1 && level <= 4; }
inline bool IsDesktopGLLevel(int32_t level) { return level >= 5 && level <= 12; }

// Bits of the enable-flag word; the GL enum of each is in the translation tables.
enum GLCapability : int32_t
{
    kGLBlend, kGLCullFace, kGLDebugOutput, kGLDebugOutputSynchronous, kGLDepthTest, kGLDither,
    kGLFramebufferSRGB, kGLLineSmooth, kGLMultisample, kGLPolygonOffsetFill, kGLPolygonOffsetLine,
    kGLRasterizerDiscard, kGLSampleAlphaToCoverage, kGLScissorTest, kGLStencilTest,
    kGLTextureCubeMapSeamless, kGLProgramPointSize, kGLDepthClamp, kGLCapabilityCount
};

// A GL object that belongs to the context that created it (framebuffers, vertex array objects).
struct GLContextObject
{
    uint32_t name;
    void* context;
    bool operator==(const GLContextObject& other) const { return name == other.name && context == other.context; }
};

// What the layer may use on the current context. Capability detection fills it; Init gives the
// defaults of the context level and of the entry points the driver offers.
struct GLLayerFeatures
{
    bool hasInstancing = false;
    bool hasBaseVertex = false;
    bool hasClipDistances = false;
    bool hasTessellation = false;
    bool hasSamplerObjects = false;
    bool hasUniformBuffers = false;
    bool hasCompute = false;
    bool hasIndirectDraws = false;
    bool hasCopyBuffers = false;
    bool hasVertexArrayObjects = false;
    bool hasMultisampledRenderTargets = false;
    bool hasKHRDebug = false;               // never set here: debug markers reach no driver
    bool hasObjectLabels = false;
    bool hasClearDepthf = false;
    bool hasBufferRangeMapping = false;
    bool hasImmutableStorage = false;
    bool hasTextureMaxLevel = false;
    bool has3DTextures = false;
    bool hasMirrorOnce = false;
    bool hasShadowSamplers = false;
    bool hasSRGBDecode = false;
    bool hasCopyImage = false;              // the texture copy mask is non-zero
    int32_t maxAnisotropy = 1;
    bool isMali = false;
    int32_t bufferCopyMode = 1;             // 2 when buffers copy on the GPU, else 1
    bool isDesktop = false;
    int32_t textureUnitCount = 8;
    int32_t vertexAttributeCount = 8;       // at most kGLMaxVertexAttributes
    int32_t uniformBufferBindings = 0;      // at most 64
    int32_t storageBufferBindings = 0;      // at most 24
    int32_t atomicCounterBindings = 0;      // at most 8
};

enum
{
    kGLMaxTextureUnits = 32,
    kGLMaxVertexAttributes = 15,
    kGLBufferTargetSlots = 6,
    kGLUniformBufferSlots = 64,
    kGLTransformFeedbackSlots = 4,
    kGLStorageBufferSlots = 24,
    kGLAtomicCounterSlots = 8,
    kGLBufferBindingCount = kGLBufferTargetSlots + kGLUniformBufferSlots + kGLTransformFeedbackSlots
        + kGLStorageBufferSlots + kGLAtomicCounterSlots,
};
static_assert(kGLBufferBindingCount == 106);

extern void* const kGLNoContext;   // 0xDEADDEADDEADDEAD: no context, or an unknown cached one
constexpr uint32_t kGLUnknown = 0xFFFFFFFFu;

// Every GL call of the OpenGL ES back end goes through this layer. It holds the entry points and
// a cache of the GL state it has set: each wrapper issues its GL call only when the wanted value
// differs from the cached one, or while the cache is not valid (between construction or the start
// of ResetState and the end of ResetState). Belongs to the thread that owns its context.
class GLApiLayer
{
public:
    GLApiLayer();
    ~GLApiLayer();

    GLApiLayer(const GLApiLayer&) = delete;
    GLApiLayer& operator=(const GLApiLayer&) = delete;

    // The current layer, set by Init; null before.
    static GLApiLayer* Current();

    // Loads the entry points for the requested level on the current context, makes this layer
    // current and fills the translation tables. The level comes back as the one in force.
    void Init(int32_t& level);
    // Brings GL and every cache into one known state; run whenever a context is made current.
    void ResetState();

    bool SetCurrentContext(void* context);
    void* GetCurrentContext() const { return m_Context; }
    int32_t GetLevel() const { return m_Level; }
    bool IsCacheValid() const { return m_CacheValid != 0; }

    GLLayerFeatures& GetFeatures() { return m_Features; }
    const GLTranslationTables& GetTranslation() const { return *m_Translation; }

    // Queries.
    bool HasGLExtension(const char* name) const;
    core::string GetGLExtensionString() const;
    // which: 0 vendor, 1 renderer, 2 version, 3 extensions; empty when GL gives nothing.
    const char* GetString(int32_t which) const;
    int32_t GetInteger(GLenum parameter) const;

    // State wrappers.
    void Enable(GLCapability capability);
    void Disable(GLCapability capability);
    bool IsEnabled(GLCapability capability) const { return (m_EnabledFlags >> capability) & 1u; }
    void SetCullMode(int32_t mode);             // 0 off, 1 front, 2 back
    void SetWireframe(bool on);
    void SetClipDistances(uint32_t mask);
    void SetPatchVertices(int32_t count);
    // The description is compared by identity: state objects live as long as the device.
    void SetStencilState(const GLStencilStateGL* state, int32_t reference);
    void UseProgram(GLuint program, bool usesPatches);
    GLuint GetCurrentProgram() const { return m_Program; }
    // Forgets the program when it is current, as deleting it does.
    void ForgetProgram(GLuint program);
    GLContextObject GenVertexArray();
    void BindVertexArray(GLContextObject vertexArray);
    bool IsVertexArray(GLContextObject vertexArray);
    void SetVertexAttrib(uint32_t index, GLuint buffer, int32_t format, int32_t dimension, uint32_t stride, uint64_t offset);
    void DisableVertexAttrib(uint32_t index);
    // slot: 0-5 the per-target slots (element array, array, copy write, copy read, dispatch
    // indirect, draw indirect).
    void BindBuffer(int32_t slot, GLuint buffer);
    // target: 0 uniform, 1 transform feedback, 2 shader storage, 3 atomic counter.
    void BindBufferBase(int32_t target, uint32_t index, GLuint buffer);
    GLuint GetBoundBuffer(int32_t slot) const { return m_BufferBindings[slot]; }
    GLuint GetBoundIndexedBuffer(int32_t target, uint32_t index) const;

    // Buffer operations. target: a per-target slot as for BindBuffer; except on Mali the upload
    // target is the copy-write slot when buffers copy on the GPU, else the array slot.
    GLenum BindBufferForTarget(GLuint buffer, int32_t target);
    void UnbindBufferTarget(int32_t target);
    GLuint CreateBuffer(int32_t target, uint64_t size, const void* data, GLenum usage);
    void BufferData(GLuint buffer, int32_t target, uint64_t size, const void* data, GLenum usage);
    void BufferSubData(GLuint buffer, int32_t target, uint64_t offset, uint64_t size, const void* data);
    void* MapBufferRange(GLuint buffer, int32_t target, uint64_t offset, uint64_t length, GLbitfield access);
    void UnmapBuffer(GLuint buffer, int32_t target);
    void FlushMappedBufferRange(GLuint buffer, int32_t target, uint64_t offset, uint64_t length);
    void CopyBufferSubData(GLuint source, GLuint destination, uint64_t sourceOffset, uint64_t destinationOffset, uint64_t size);
    void ClearBuffer(GLuint buffer, int32_t target, uint64_t offset, uint64_t length);
    // Unbinds the buffer from every cached binding that holds it, deletes it and sets the name
    // to 0xFFFFFFFF; names 0 and 0xFFFFFFFF are ignored.
    void DeleteBuffer(GLuint& buffer);
    // index 0 draw, 1 read. A framebuffer of another context binds the name 0xFFFFFFFF, so GL
    // rejects it instead of binding a foreign object.
    void BindFramebuffer(int32_t index, GLContextObject framebuffer);
    GLContextObject GetBoundFramebuffer(int32_t index) const { return m_Framebuffers[index & 1]; }
    GLContextObject GenFramebuffer();
    // A target that has the framebuffer bound is bound to the default one first (to 0 when the
    // default itself goes); the pair becomes {0xFFFFFFFF, no context}.
    void DeleteFramebuffer(GLContextObject& framebuffer, GLContextObject defaultFramebuffer);
    void DrawBuffers(int32_t count, const GLenum* buffers);
    // Whether the bound draw framebuffer is complete; an incomplete one is logged with its status.
    bool CheckFramebufferComplete(const char* what);
    void InsertDebugMarker(const char* text);
    // kind: 0 buffer, 1 shader, 2 program, 3 vertex array, 4 query, 5 transform feedback,
    // 6 sampler, 7 texture, 8 renderbuffer, 9 framebuffer.
    void SetObjectLabel(int32_t kind, GLuint name, const char* text);
    void GetObjectLabel(int32_t kind, GLuint name, GLsizei bufferSize, GLsizei* length, char* buffer);
    void Flush(int32_t finish);

    // Texture units: the active unit and each unit's texture, target and sampler.
    void SetActiveTextureUnit(int32_t unit);
    void BindTextureToUnit(int32_t unit, GLuint texture, GLenum target);
    void BindTextureOnActiveUnit(GLuint texture, GLenum target);
    void BindSampler(int32_t unit, GLuint sampler);
    void UnbindTextureEverywhere(GLuint texture);
    GLuint GetBoundTexture(int32_t unit) const { return m_UnitTextures[unit]; }
    int32_t GetActiveTextureUnit() const { return m_ActiveUnit; }

    // Textures, renderbuffers and samplers. Operations that need a texture bound bind it on the
    // active unit and bind the unit's previous texture again afterwards. format: graphics format.
    GLuint GenTexture();
    GLuint CreateTexture(GLenum target, int32_t format, int32_t mipCount, int32_t samples, int32_t width, int32_t height, int32_t depth);
    void DeleteTexture(GLuint& texture);
    // Defines the storage; returns the mip count used, which for compressed formats leaves out
    // the levels smaller than a block.
    int32_t AllocateTexture(GLuint texture, GLenum target, int32_t format, int32_t mipCount, int32_t samples,
        int32_t width, int32_t height, int32_t depth);
    void UploadTextureImage(GLuint texture, GLenum target, int32_t faceOrSlice, int32_t format, int32_t level,
        int32_t width, int32_t height, int32_t depth, uint64_t dataSize, const void* data);
    void UploadTextureSubImage(GLuint texture, GLenum target, int32_t format, int32_t level, int32_t x, int32_t y, int32_t z,
        int32_t width, int32_t height, int32_t depth, uint64_t dataSize, const void* data);
    struct TextureRegion { GLuint texture; GLenum target; int32_t element, level, x, y, z; };
    void CopyTextureRegion(const TextureRegion& source, const TextureRegion& destination, int32_t width, int32_t height,
        int32_t depth, int32_t mipCount, int32_t sliceCount);
    void GenerateMipmaps(GLuint texture, GLenum target);
    // Attaches the buffer to the texture-buffer texture with the graphics format's internal format.
    void SetTextureBuffer(GLuint texture, int32_t format, GLuint buffer);
    GLuint CreateRenderbuffer(int32_t samples, int32_t format, int32_t width, int32_t height);
    void DeleteRenderbuffer(GLuint& renderbuffer);
    GLuint CreateSamplerObject(int32_t filter, int32_t wrapU, int32_t wrapV, int32_t wrapW, int32_t anisotropy);
    void DeleteSampler(GLuint& sampler);
    // Sets the sampling of the texture bound to the target on the active unit. sRGBDecode: 0
    // skips decoding, 1 decodes.
    void ApplySamplerSettings(GLenum target, const GfxTextureSamplingParams& params, int32_t sRGBDecode);
    // Sparse storage of a bound 2D texture, its mip tail committed; false (with an error) when the
    // size is not a whole number of tiles.
    bool CreateSparseTexture(GLenum target, int32_t format, int32_t mipCount, int32_t width, int32_t height,
        int32_t& tileWidth, int32_t& tileHeight, int32_t& firstTailLevel);

    // Draws. topology: 0 triangles, 1 triangle strip, 2 quads, 3 lines, 4 line strip, 5 points.
    void DrawArrays(int32_t topology, int32_t first, int32_t count, int32_t instances);
    void DrawElements(int32_t topology, uint64_t indexOffset, int32_t indexCount, int32_t baseVertex,
        int32_t instances, int32_t indexSize);
    void DrawArraysIndirect(int32_t topology, GLuint indirectBuffer, uint64_t offset);
    void DrawElementsIndirect(int32_t topology, GLuint indirectBuffer, uint64_t offset, int32_t indexSize);
    void DrawTransformFeedback(int32_t topology, int32_t vertexCount);
    void DispatchCompute(uint32_t x, uint32_t y, uint32_t z);
    void DispatchComputeIndirect(GLuint indirectBuffer, uint64_t offset);
    // flags: GL clear bits; alphaOnly writes only the alpha channel.
    void Clear(GLbitfield flags, const float color[4], bool alphaOnly, float depth, int32_t stencil);

    GLEntryPoints gl;

private:
    struct SavedBinding { GLuint texture; GLenum target; };
    SavedBinding BindForEdit(GLuint texture, GLenum target);
    void RestoreBinding(const SavedBinding& saved);
    GLenum DrawMode(int32_t topology) const;
    void SetEnabled(GLCapability capability, bool on);
    void CallEnable(GLenum capability, bool on);
    void* QueryCurrentNativeContext() const;

    GLTranslationTables* m_Translation;   // owned
    GLLayerFeatures m_Features;
    int32_t m_Level = 0;

    GLuint m_Program = 0;
    bool m_ProgramUsesPatches = false;
    GLContextObject m_Framebuffers[2];
    GLuint m_BufferBindings[kGLBufferBindingCount] = {};
    GLContextObject m_VertexArray;
    struct VertexAttrib { GLuint buffer; uint16_t format; uint8_t dimension; uint32_t stride; uint64_t offset; };
    VertexAttrib m_Attribs[kGLMaxVertexAttributes];
    GLContextObject m_DefaultVertexArray;
    uint32_t m_EnabledAttribs = 0;
    int32_t m_CullMode = -1;
    int32_t m_PatchVertices = -1;
    const GLStencilStateGL* m_StencilState = nullptr;
    int32_t m_StencilReference = 0;
    uint32_t m_EnabledFlags = 0;
    uint8_t m_Wireframe = 0;
    uint32_t m_ClipDistances = 0;
    int32_t m_ActiveUnit = -1;
    GLuint m_UnitTextures[kGLMaxTextureUnits] = {};
    GLenum m_UnitTargets[kGLMaxTextureUnits] = {};
    GLuint m_UnitSamplers[kGLMaxTextureUnits] = {};
    void* m_Context;
    uint64_t m_OwnerThread = 0;
    uint8_t m_CacheValid = 0;
};
