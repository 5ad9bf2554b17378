#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/opengles/Api/GLApiLayer.h"
#include "Runtime/GfxDevice/opengles/Programs/GLBlitProgram.h"
#include "Runtime/GfxDevice/opengles/Surfaces/RenderSurfaceGLES.h"
#include "Runtime/Math/Geometry/Rect.h"

// What a render target is made of: up to eight colour surfaces and a depth surface, the mip level,
// cube face and layer rendered to, and what happens to each attachment's contents when the target
// is entered (load action 2: not needed) and left (store action 3: may be discarded).
struct GLRenderTargetSet
{
    RenderSurfaceGLES* color[kMaxColorRenderTargets] = {};
    RenderSurfaceGLES* depth = nullptr;  // may be null
    uint32_t colorCount = 0;
    int32_t mipLevel = 0;
    int32_t cubeFace = -1;               // -1 none
    int32_t layer = -1;                  // -1 all layers
    uint32_t flags = 0;
    uint8_t colorLoadActions[kMaxColorRenderTargets] = {};
    uint8_t colorStoreActions[kMaxColorRenderTargets] = {};
    uint8_t depthLoadAction = 0;
    uint8_t depthStoreAction = 0;

    bool Uses(const RenderSurfaceGLES* surface) const;
};

// The attachments a framebuffer object is made of; one object is cached per key.
struct GLFramebufferKey
{
    uint32_t colorCount = 0;             // 0 when the only colour surface is a placeholder
    uint32_t colorTextures[kMaxColorRenderTargets] = {};
    uint32_t colorRenderbuffers[kMaxColorRenderTargets] = {};
    uint32_t depthTexture = 0;
    uint32_t depthRenderbuffer = 0;
    uint32_t stencilRenderbuffer = 0;
    int32_t mipLevel = 0;
    int32_t layer = -1;
    int32_t cubeFace = -1;
    uint8_t hasDepth = 0;                // 0 without a depth surface or with a placeholder one

    bool operator<(const GLFramebufferKey& other) const;
};

// What the framebuffer code may use on the context. Detection gives the context's answers; the
// vendor rules come from the OpenGL ES part of the capabilities.
struct GLFramebufferFeatures
{
    bool hasMultipleDrawBuffers = false;
    bool hasInvalidate = false;
    bool hasBlit = false;
    bool hasMipRendering = false;
    bool hasMultiview = false;
    bool hasMultiviewMSAA = false;
    bool hasMultisampledRenderTargets = false;
    bool hasMultisampledRenderToTexture = false;
    bool hasPackedDepthStencil = false;
    bool resolvesAndScalesInOneBlit = false;
    bool desktopWithoutES2Compatibility = false;  // framebuffers without colour need DrawBuffers(GL_NONE)
    bool adrenoWithoutDepthCubeMaps = false;
    bool powerVROrMali = false;
    bool invalidateUnlessPowerVROrMali = false;
    GLenum attachTarget = 0;                      // GL_DRAW_FRAMEBUFFER or GL_FRAMEBUFFER
    int32_t maxSamples = 1;
};
GLFramebufferFeatures DetectGLFramebufferFeatures(GLApiLayer& layer);

// Render surfaces whose mipmaps are regenerated once rendering into them is over.
typedef dynamic_array<RenderSurfaceGLES*> GLMipGenerationQueue;
// Queues the colour surfaces of the set that ask for mip regeneration (flags 0x80 and 0x2), each once.
void QueueMipGeneration(GLMipGenerationQueue& queue, const GLRenderTargetSet& set);
// Generates the mipmaps of every queued surface's texture and empties the queue.
void FlushPendingMipGeneration(GLApiLayer& layer, GLMipGenerationQueue& queue);
// Removes every occurrence of the surface.
void RemoveFromMipGeneration(GLMipGenerationQueue& queue, const RenderSurfaceGLES* surface);

// Copies a rectangle between framebuffers, resolving multisampled sources; through the
// intermediate framebuffer when a multisampled source must also be scaled and the context cannot
// do both in one blit. readBuffer: 0 none, 1 keep, 2 back, 3-10 colour attachments 0-7. mask: 0
// colour, 1 depth, 2 stencil, 3 colour and depth. Both bindings are restored.
void BlitFramebuffer(GLApiLayer& layer, const GLFramebufferFeatures& features, GLContextObject source, int32_t readBuffer,
    GLContextObject destination, GLContextObject intermediate, const RectInt& sourceRect, const RectInt& destinationRect, int32_t mask);
// The same rectangle from (0, 0) on both sides, without an intermediate; nothing without blits.
void BlitFramebufferSameSize(GLApiLayer& layer, const GLFramebufferFeatures& features, GLContextObject source, int32_t readBuffer,
    GLContextObject destination, int32_t width, int32_t height, int32_t mask);

// The framebuffers of one native GL context: framebuffer objects cached by their attachments,
// the default framebuffer (the back buffer) with its surfaces, the current and pending render
// targets with viewport and scissor, and the load and store handling of render passes.
// Render thread only; other contexts' sets are reached only through QueueSurfaceRemoval.
class GLFramebufferSet
{
public:
    GLFramebufferSet(void* contextRecord, GLApiLayer& layer);
    ~GLFramebufferSet();

    GLFramebufferSet(const GLFramebufferSet&) = delete;
    GLFramebufferSet& operator=(const GLFramebufferSet&) = delete;

    GLApiLayer& GetLayer() { return *m_Layer; }
    GLFramebufferFeatures& GetFeatures() { return m_Features; }
    void* GetContextRecord() const { return m_ContextRecord; }

    // The back buffer's surfaces are reset (or copied) and marked as the back buffer; the cache maps
    // them to the given framebuffer, which becomes the default one.
    void InitDefaultSurfaces(GLContextObject defaultFramebuffer);
    void InitDefaultSurfacesFrom(const RenderSurfaceGLES& color, const RenderSurfaceGLES& depth, GLContextObject framebuffer);
    // The surfaces become the back buffer; their framebuffer, made or found through the cache,
    // becomes the default one.
    void SetDefaultSurfaces(const RenderSurfaceGLES& color, const RenderSurfaceGLES& depth);
    RenderSurfaceGLES* GetDefaultColor() { return &m_DefaultColor; }
    RenderSurfaceGLES* GetDefaultDepth() { return &m_DefaultDepth; }
    GLContextObject GetDefaultFramebuffer() const { return m_DefaultFramebuffer; }

    // The cached framebuffer of the set's attachments, made (and checked for completeness) on first use.
    GLContextObject GetOrCreateFramebuffer(const GLRenderTargetSet& set);
    GLContextObject GetOrCreateColorFramebuffer(RenderSurfaceGLES* color, int32_t mipLevel = 0);
    GLContextObject GetOrCreateDepthFramebuffer(RenderSurfaceGLES* depth);
    // Caches a framebuffer made outside the engine under the set's attachments. Its maker owns it:
    // dropping it from the cache never deletes it.
    void RegisterFramebuffer(const GLRenderTargetSet& set, GLContextObject framebuffer);
    size_t GetCachedFramebufferCount() const { return m_Cache.size(); }

    // Makes the set pending; it is bound by the first draw, clear or read (BindPendingTarget).
    void SetRenderTargets(const GLRenderTargetSet& set);
    // Binds the pending target; the surfaces queued for mip generation (rendered into by the
    // previous target) get their mipmaps first, and the new target's are queued.
    void BindPendingTarget(bool skipLoadHandling);
    // The device's queue; null leaves mipmaps alone.
    void SetMipGenerationQueue(GLMipGenerationQueue* queue) { m_MipGenerationQueue = queue; }
    // which: 0 the default target, 1 the pending one.
    void BindCurrent(int32_t which);
    const GLRenderTargetSet& GetCurrentTargets() const { return m_Current; }
    // The targets the device answers as active: the pending set once one is asked for, though
    // the first draw, clear or read binds it.
    const GLRenderTargetSet& GetRequestedTargets() const { return m_PassPending != 0 && m_PendingValid != 0 ? m_Pending : m_Current; }
    GLContextObject GetCurrentFramebuffer() const { return m_CurrentFramebuffer; }
    bool IsPassPending() const { return m_PassPending != 0; }

    void SetViewport(const RectInt& rect);
    void SetScissor(const RectInt& rect);
    // The rectangles last asked for; applied once the pending target is bound.
    const RectInt& GetViewport() const { return m_RequestedViewport; }
    const RectInt& GetScissor() const { return m_RequestedScissor; }
    // flags: 1 colour, 2 depth, 4 stencil.
    void Clear(uint32_t flags, const float color[4], float depth, int32_t stencil);
    void MarkContentsNotNeeded(RenderSurfaceGLES* surface);
    void DiscardOnEndFrame(bool onlyIfDefault);
    void BeginFrame();

    // Drops every framebuffer that uses the surface, here and (queued) in the other sets, recovers
    // a valid target and releases the surface's GL objects.
    void SurfaceDestroyed(RenderSurfaceGLES& surface, GLFramebufferSet* const* otherSets, size_t otherCount);
    // The same for a surface whose GL objects belong to someone else (a display's buffers): the
    // framebuffers over it are dropped and no target keeps pointing at it, its GL objects stay.
    // When it was the back buffer, the context's own framebuffer becomes the default.
    void ForgetSurface(const RenderSurfaceGLES& surface, GLFramebufferSet* const* otherSets, size_t otherCount);
    void QueueSurfaceRemoval(const RenderSurfaceGLES& surface);
    void ProcessPendingRemovals();
    // Runs when the context becomes current again; answers the default surfaces.
    void ResetForContext(RenderSurfaceGLES*& colorOut, RenderSurfaceGLES*& depthOut);
    void ResetTargets();

    GLBlitProgram& GetBlitProgram();
    // A framebuffer for reading single layers during resolves, made on first use.
    GLContextObject GetSpareReadFramebuffer();

private:
    typedef std::map<GLFramebufferKey, GLContextObject, std::less<GLFramebufferKey>,
        stl_allocator<std::pair<const GLFramebufferKey, GLContextObject>, kMemGfxDevice> > FramebufferCache;

    void MarkDefaultSurfaces(GLContextObject framebuffer);
    GLFramebufferKey MakeKey(const GLRenderTargetSet& set) const;
    GLContextObject CreateFramebuffer(const GLRenderTargetSet& set);
    void AttachTexture(const GLRenderTargetSet& set, const RenderSurfaceGLES& surface, GLenum attachment,
        const struct GLTextureRecord& texture, bool multiview);
    void LabelFramebuffer(const GLRenderTargetSet& set, GLuint framebuffer);
    void InvalidateAttachments(const bool colors[kMaxColorRenderTargets], bool depth);
    void DropFramebuffer(FramebufferCache::iterator entry);
    template<class Predicate> void DropFramebuffersWhere(Predicate uses);
    void RecoverTargets();
    // Drops the surface's framebuffers and marks the targets that used it; answers whether the
    // pending target is still valid.
    bool DropSurface(const RenderSurfaceGLES& surface, GLFramebufferSet* const* otherSets, size_t otherCount);
    void ApplyViewportAndScissor();

    FramebufferCache m_Cache;
    GLRenderTargetSet m_Default;
    GLRenderTargetSet m_Current;
    GLContextObject m_CurrentFramebuffer;
    RectInt m_AppliedViewport;
    RectInt m_AppliedScissor;
    uint8_t m_CurrentValid = 0;
    GLRenderTargetSet m_Pending;
    GLContextObject m_PendingFramebuffer;
    RectInt m_RequestedViewport;
    RectInt m_RequestedScissor;
    uint8_t m_PendingValid = 0;
    // 0-7 pending colour load actions, 8 pending depth load action, 9-16 current colour store
    // actions, 17 current depth store action.
    int32_t m_AttachmentActions[18] = {};
    uint8_t m_PassPending = 0;
    void* m_ContextRecord;
    GLApiLayer* m_Layer;
    GLBlitProgram m_BlitProgram = {};
    GLContextObject m_DefaultFramebuffer;
    RenderSurfaceGLES m_DefaultColor;
    RenderSurfaceGLES m_DefaultDepth;
    dynamic_array<GLContextObject> m_ExternalFramebuffers{kMemDynamicArray};  // registered, not ours to delete
    dynamic_array<uint32_t> m_PendingTextureRemovals{kMemDynamicArray};
    dynamic_array<uint32_t> m_PendingRenderbufferRemovals{kMemDynamicArray};
    GLContextObject m_ResolveFramebuffer;
    GLFramebufferFeatures m_Features;
    GLMipGenerationQueue* m_MipGenerationQueue = nullptr;  // the device's; not owned
};
