/*
 * Builds, caches and binds the framebuffers of one GL context, and decides which attachment
 * contents are loaded, cleared or discarded. SetRenderTargets only records a pending target and
 * finds its framebuffer; the bind waits for BindPendingTarget, which Clear calls itself, and
 * viewport and scissor changes wait with it. Cache keys hold texture and renderbuffer ids, so a
 * framebuffer has to leave the cache before one of those ids is freed. A set drops its own entries
 * at once, while the sets of other contexts queue the ids and drop theirs when
 * ProcessPendingRemovals runs.
 */
#include "Runtime/GfxDevice/opengles/Surfaces/GLFramebufferSet.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Api/GLProcTypes.h"
#include "Runtime/GfxDevice/opengles/Api/GLTranslationTables.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLTextureRecord.h"
#include "Runtime/Graphics/Formats/GraphicsFormat.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
const GLContextObject kNoFramebuffer = {0, kGLNoContext};

// Null counts as no placeholder, so code that goes on to read the surface needs its own null
// check.
bool IsPlaceholder(const RenderSurfaceGLES* surface)
{
    return surface != nullptr && (surface->flags & kSurfaceGLESPlaceholder) != 0;
}

bool FormatHasStencil(int32_t format)
{
    return IsStencilFormat(format);
}

bool FormatHasDepth(int32_t format)
{
    return IsDepthFormat(format);
}

// A back-buffer depth surface always counts as having stencil.
bool SurfaceHasStencil(const RenderSurfaceGLES* surface)
{
    return surface != nullptr && (surface->backBuffer || FormatHasStencil(surface->format));
}

bool SameRect(const RectInt& a, const RectInt& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// A non-zero value equal to any of the surface's objects.
bool MatchesObject(uint32_t value, uint32_t first, uint32_t second, uint32_t third = 0)
{
    // Zero marks an unused slot, so it never matches; without the test, a key with no stencil
    // renderbuffer would match a surface that has none.
    return value != 0 && (value == first || value == second || value == third);
}

// True while another surface still holds the surface's renderbuffers; framebuffers over them
// stay valid when this one goes.
bool SharesRenderbuffers(const RenderSurfaceGLES& surface)
{
    return surface.sharedCount != nullptr && surface.sharedCount->load() > 1;
}

// Whether the framebuffer of the key stops being valid when the surface goes: it names the
// surface's own texture id, or renderbuffers that no other surface keeps alive.
bool KeyUsesSurface(const GLFramebufferKey& key, const RenderSurfaceGLES& surface)
{
    // With its renderbuffers shared, only the texture id can make the key invalid. The copy has
    // its renderbuffer names zeroed, which the comparisons below treat as absent, and its count
    // cleared, so the second call skips this branch and the recursion ends after one step.
    if (SharesRenderbuffers(surface))
    {
        RenderSurfaceGLES ownObjects = surface;
        ownObjects.sharedCount = nullptr;
        ownObjects.colorRenderbuffer = ownObjects.stencilRenderbuffer = 0;
        return KeyUsesSurface(key, ownObjects);
    }
    const uint32_t texture = surface.textureID.m_ID;
    for (uint32_t index = 0; index < key.colorCount && index < kMaxColorRenderTargets; ++index)
    {
        if ((texture != 0 && key.colorTextures[index] == texture)
            || (surface.colorRenderbuffer != 0 && key.colorRenderbuffers[index] == surface.colorRenderbuffer))
            return true;
    }
    if (!key.hasDepth)
        return false;
    return MatchesObject(key.depthTexture, texture, surface.colorRenderbuffer, surface.stencilRenderbuffer)
        || MatchesObject(key.depthRenderbuffer, texture, surface.colorRenderbuffer, surface.stencilRenderbuffer)
        || MatchesObject(key.stencilRenderbuffer, texture, surface.colorRenderbuffer, surface.stencilRenderbuffer);
}

bool ListHas(const dynamic_array<uint32_t>& list, uint32_t value)
{
    // 0 stands for no object, so an empty key slot is never found, whatever the list holds.
    if (value == 0)
        return false;
    for (uint32_t entry : list)
    {
        if (entry == value)
            return true;
    }
    return false;
}
}

// Compares surface addresses, whereas KeyUsesSurface compares GL ids: two surface structs over the
// same texture are different here but equal there.
bool GLRenderTargetSet::Uses(const RenderSurfaceGLES* surface) const
{
    // Without this test a null surface would match a set that has no depth surface.
    if (surface == nullptr)
        return false;
    for (uint32_t index = 0; index < colorCount && index < kMaxColorRenderTargets; ++index)
    {
        if (color[index] == surface)
            return true;
    }
    return depth == surface;
}

// Strict ordering for the cache map: the first differing field decides. Slots past colorCount, and
// the depth ids of keys without depth, are skipped, so leftovers in them cannot split one
// framebuffer into two entries. A key with one colour sorts before a key with two, whatever their
// textures are.
bool GLFramebufferKey::operator<(const GLFramebufferKey& other) const
{
    if (colorCount != other.colorCount)
        return colorCount < other.colorCount;
    for (uint32_t index = 0; index < colorCount && index < kMaxColorRenderTargets; ++index)
    {
        if (colorTextures[index] != other.colorTextures[index])
            return colorTextures[index] < other.colorTextures[index];
        if (colorRenderbuffers[index] != other.colorRenderbuffers[index])
            return colorRenderbuffers[index] < other.colorRenderbuffers[index];
    }
    if (hasDepth != other.hasDepth)
        return hasDepth < other.hasDepth;
    if (hasDepth)
    {
        if (depthRenderbuffer != other.depthRenderbuffer)
            return depthRenderbuffer < other.depthRenderbuffer;
        if (depthTexture != other.depthTexture)
            return depthTexture < other.depthTexture;
        if (stencilRenderbuffer != other.stencilRenderbuffer)
            return stencilRenderbuffer < other.stencilRenderbuffer;
    }
    // Compared as unsigned, a level of -1 becomes 4294967295 and sorts after the real levels.
    if (mipLevel != other.mipLevel)
        return uint32_t(mipLevel) < uint32_t(other.mipLevel);
    if (layer != other.layer)
        return layer < other.layer;
    return cubeFace < other.cubeFace;
}

GLFramebufferFeatures DetectGLFramebufferFeatures(GLApiLayer& layer)
{
    // The capabilities decide what the context offers; an entry point the driver lacks still
    // leaves its feature off, so nothing here calls a null pointer.
    const GLEntryPoints& gl = layer.gl;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCapsGLES& gles = caps.gles;

    GLFramebufferFeatures features;
    features.hasMultipleDrawBuffers = gles.Has(kGLESMultipleDrawBuffers) && gl.glDrawBuffers != nullptr;
    features.hasInvalidate = gles.Has(kGLESFramebufferInvalidate) && gl.glInvalidateFramebuffer != nullptr;
    features.hasBlit = gles.Has(kGLESFramebufferBlit) && gl.glBlitFramebuffer != nullptr && gl.glReadBuffer != nullptr;
    features.hasMipRendering = gles.Has(kGLESFramebufferMipRendering);
    features.hasMultiview = gles.Has(kGLESMultiview) && gl.glFramebufferTextureMultiviewOVR != nullptr;
    features.hasMultiviewMSAA = caps.hasMultiviewWithMSAA && gl.glFramebufferTextureMultisampleMultiviewOVR != nullptr;
    features.hasMultisampledRenderTargets = layer.GetFeatures().hasMultisampledRenderTargets;
    features.hasMultisampledRenderToTexture = caps.hasMultisampledRenderToTexture && gl.glFramebufferTexture2DMultisample != nullptr;
    features.hasPackedDepthStencil = gles.Has(kGLESPackedDepthStencil);
    features.resolvesAndScalesInOneBlit = gles.Has(kGLESScaledMultisampleBlit);
    features.desktopWithoutES2Compatibility = gles.Has(kGLESDesktopWithoutES2Compatibility);
    features.adrenoWithoutDepthCubeMaps = gles.Has(kGLESNoDepthCubeMapsOnAdreno);
    features.powerVROrMali = gles.powerVROrMali != 0;
    features.invalidateUnlessPowerVROrMali = gles.invalidateUnlessPowerVROrMali != 0;
    // A read target of 0 in the capabilities means none was given, so the layer's translation of
    // target 0 is used. The renderbuffer, 2D and layer attach calls of the set go through the
    // value chosen here.
    features.attachTarget = gles.framebufferReadTarget != 0 ? GLenum(gles.framebufferReadTarget) : layer.GetTranslation().GetFramebufferTarget(0);
    // Never below 1, so a reported 0 still reads as single-sampled.
    features.maxSamples = gles.maxSamples > 0 ? gles.maxSamples : 1;
    return features;
}

void QueueMipGeneration(GLMipGenerationQueue& queue, const GLRenderTargetSet& set)
{
    // Both flags are required; a surface with just one of the two is passed over.
    const uint32_t wanted = kSurfaceGLESGenerateMips | kSurfaceGLESMipmapped;
    for (uint32_t index = 0; index < set.colorCount && index < kMaxColorRenderTargets; ++index)
    {
        RenderSurfaceGLES* surface = set.color[index];
        if (surface == nullptr || (surface->flags & wanted) != wanted)
            continue;
        // One surface can fill several slots or return in a later pass; queuing it once keeps the
        // flush from generating its mips twice.
        if (std::find(queue.begin(), queue.end(), surface) == queue.end())
            queue.push_back(surface);
    }
}

// The queue holds bare pointers that are read here, so a surface must go through
// RemoveFromMipGeneration before it is freed. BindPendingTarget calls this just before it binds
// the next target, when the draws of the previous pass have been issued. Surfaces whose texture
// has no record or no GL name are skipped.
void FlushPendingMipGeneration(GLApiLayer& layer, GLMipGenerationQueue& queue)
{
    for (RenderSurfaceGLES* surface : queue)
    {
        const GLTextureRecord* texture = GetGLTextureRecord(surface->textureID);
        if (texture != nullptr && texture->name != 0)
            layer.GenerateMipmaps(texture->name, texture->target);
    }
    queue.clear();
}

void RemoveFromMipGeneration(GLMipGenerationQueue& queue, const RenderSurfaceGLES* surface)
{
    // std::remove shifts the kept pointers forward and erase cuts off the tail; a surface that was
    // never queued leaves the queue unchanged.
    queue.erase(std::remove(queue.begin(), queue.end(), surface), queue.end());
}

// Copies sourceRect to destinationRect, resolving and scaling in one or two blits. Without the
// scaled resolve feature GL cannot do both at once, so a 4-sample 1920x1080 source going to
// 960x540 is first resolved at 1920x1080 into the intermediate, then scaled from there with linear
// filtering. The intermediate must therefore cover sourceRect at the same coordinates. Both
// framebuffer bindings are put back at the end.
void BlitFramebuffer(GLApiLayer& layer, const GLFramebufferFeatures& features, GLContextObject source, int32_t readBuffer,
    GLContextObject destination, GLContextObject intermediate, const RectInt& sourceRect, const RectInt& destinationRect, int32_t mask)
{
    const GLEntryPoints& gl = layer.gl;
    const GLContextObject previousDraw = layer.GetBoundFramebuffer(0);
    const GLContextObject previousRead = layer.GetBoundFramebuffer(1);

    // GL_SAMPLES describes the draw framebuffer, so the source is bound there for the query before
    // it serves as the read framebuffer.
    layer.BindFramebuffer(0, source);
    const bool multisampledSource = layer.GetInteger(GL_SAMPLES) > 1;
    const bool sameSize = sourceRect.width == destinationRect.width && sourceRect.height == destinationRect.height;
    const GLenum filter = sameSize ? GL_NEAREST : multisampledSource ? GL_SCALED_RESOLVE_NICEST_EXT : GL_LINEAR;
    const GLbitfield bits = GetGLClearMask(mask);

    // The read buffer is state of the read framebuffer, so it is queried while the previous one is
    // still bound, and set back only after that one is bound again.
    const GLint previousReadBuffer = layer.GetInteger(GL_READ_BUFFER);
    layer.BindFramebuffer(1, source);
    if (readBuffer != 1)
        CallGL<ReadBufferProc>(gl.glReadBuffer, GetGLReadBuffer(source.name == 0 ? 2 : readBuffer));

    auto blit = [&](const RectInt& from, const RectInt& to, GLenum blitFilter) {
        CallGL<BlitFramebufferProc>(gl.glBlitFramebuffer, from.x, from.y, from.x + from.width, from.y + from.height,
            to.x, to.y, to.x + to.width, to.y + to.height, bits, blitFilter);
    };
    if (sameSize || !multisampledSource || features.resolvesAndScalesInOneBlit)
    {
        layer.BindFramebuffer(0, destination);
        blit(sourceRect, destinationRect, filter);
    }
    else
    {
        layer.BindFramebuffer(0, intermediate);
        blit(sourceRect, sourceRect, GL_NEAREST);
        // The read buffer chosen above belongs to the source only; the intermediate is read
        // through its own.
        layer.BindFramebuffer(1, intermediate);
        layer.BindFramebuffer(0, destination);
        blit(sourceRect, destinationRect, GL_LINEAR);
    }

    layer.BindFramebuffer(1, previousRead);
    if (readBuffer != 1)
        CallGL<ReadBufferProc>(gl.glReadBuffer, GLenum(previousReadBuffer));
    layer.BindFramebuffer(0, previousDraw);
}

void BlitFramebufferSameSize(GLApiLayer& layer, const GLFramebufferFeatures& features, GLContextObject source, int32_t readBuffer,
    GLContextObject destination, int32_t width, int32_t height, int32_t mask)
{
    if (!features.hasBlit)
        return;
    // Equal rects make BlitFramebuffer take its single-blit path, so no intermediate is needed.
    // Without blit support nothing is copied and the destination keeps its contents.
    const RectInt rect(0, 0, width, height);
    BlitFramebuffer(layer, features, source, readBuffer, destination, kNoFramebuffer, rect, rect, mask);
}

GLFramebufferSet::GLFramebufferSet(void* contextRecord, GLApiLayer& layer)
    : m_CurrentFramebuffer(kNoFramebuffer)
    , m_AppliedViewport(0, 0, 0, 0)
    , m_AppliedScissor(0, 0, 0, 0)
    , m_PendingFramebuffer(kNoFramebuffer)
    , m_RequestedViewport(0, 0, 0, 0)
    , m_RequestedScissor(0, 0, 0, 0)
    , m_ContextRecord(contextRecord)
    , m_Layer(&layer)
    , m_DefaultFramebuffer(kNoFramebuffer)
    , m_ResolveFramebuffer(kNoFramebuffer)
    , m_Features(DetectGLFramebufferFeatures(layer))
{
}

GLFramebufferSet::~GLFramebufferSet()
{
    // Framebuffer names belong to one context, so an entry is deleted only while its own context
    // is current; elsewhere the same number could name another framebuffer. Registered
    // framebuffers are left to their maker.
    for (auto& entry : m_Cache)
    {
        const bool external = std::find(m_ExternalFramebuffers.begin(), m_ExternalFramebuffers.end(), entry.second) != m_ExternalFramebuffers.end();
        if (!external && entry.second.name != 0 && entry.second.context == m_Layer->GetCurrentContext())
            m_Layer->DeleteFramebuffer(entry.second, m_DefaultFramebuffer);
    }
    m_Cache.clear();
    if (m_ResolveFramebuffer.name != 0)
        m_Layer->DeleteFramebuffer(m_ResolveFramebuffer, m_DefaultFramebuffer);
    DestroyBlitProgram(*m_Layer, m_BlitProgram);
}

void GLFramebufferSet::InitDefaultSurfaces(GLContextObject defaultFramebuffer)
{
    m_DefaultColor = RenderSurfaceGLES();
    m_DefaultDepth = RenderSurfaceGLES();
    MarkDefaultSurfaces(defaultFramebuffer);
}

// The surfaces are copied, so later changes to the caller's structs are not seen. The ids inside
// still name the caller's objects, which is why ForgetSurface has to run before the caller frees
// them.
void GLFramebufferSet::InitDefaultSurfacesFrom(const RenderSurfaceGLES& color, const RenderSurfaceGLES& depth, GLContextObject framebuffer)
{
    m_DefaultColor = color;
    m_DefaultDepth = depth;
    MarkDefaultSurfaces(framebuffer);
}

void GLFramebufferSet::MarkDefaultSurfaces(GLContextObject framebuffer)
{
    m_DefaultColor.samples = 1;
    m_DefaultColor.dimension = 2;
    m_DefaultColor.colorSurface = true;
    m_DefaultColor.backBuffer = true;
    m_DefaultDepth.samples = 1;
    m_DefaultDepth.dimension = 2;
    m_DefaultDepth.colorSurface = false;
    m_DefaultDepth.backBuffer = true;

    // m_Default points at members of this object, so the set must stay at one address for as long
    // as it is used.
    m_Default = GLRenderTargetSet();
    m_Default.color[0] = &m_DefaultColor;
    m_Default.depth = &m_DefaultDepth;
    m_Default.colorCount = 1;
    m_Default.cubeFace = -1;
    // Storing the given framebuffer under the default key lets SetRenderTargets(m_Default) find it
    // in the cache instead of building a new one.
    m_Cache[MakeKey(m_Default)] = framebuffer;
    m_DefaultFramebuffer = framebuffer;
}

void GLFramebufferSet::SetDefaultSurfaces(const RenderSurfaceGLES& color, const RenderSurfaceGLES& depth)
{
    m_DefaultColor = color;
    m_DefaultDepth = depth;
    m_Default = GLRenderTargetSet();
    m_Default.color[0] = &m_DefaultColor;
    m_Default.depth = &m_DefaultDepth;
    m_Default.colorCount = 1;
    // m_Default has to be complete first, because the key and the attachments are read from it.
    // Where InitDefaultSurfaces is handed a framebuffer, this finds or builds one over the
    // surfaces' own objects.
    m_DefaultFramebuffer = GetOrCreateFramebuffer(m_Default);
}

// Reduces a target set to the ids and indices that tell its framebuffer apart. Surface addresses
// are left out, so two structs over the same texture, such as a surface and its copy in
// m_DefaultColor, can share one framebuffer. Load and store actions are left out too, as they do
// not alter the attachments.
GLFramebufferKey GLFramebufferSet::MakeKey(const GLRenderTargetSet& set) const
{
    GLFramebufferKey key;
    key.colorCount = set.colorCount > kMaxColorRenderTargets ? uint32_t(kMaxColorRenderTargets) : set.colorCount;
    // A lone placeholder attaches nothing, so the set shares its key with a depth-only set of the
    // same depth, mip, layer and face.
    if (key.colorCount == 1 && IsPlaceholder(set.color[0]))
        key.colorCount = 0;
    for (uint32_t index = 0; index < key.colorCount; ++index)
    {
        if (const RenderSurfaceGLES* surface = set.color[index])
        {
            key.colorTextures[index] = surface->textureID.m_ID;
            key.colorRenderbuffers[index] = surface->colorRenderbuffer;
        }
    }
    // hasDepth keeps a depth surface whose ids are all 0 distinct from having no depth surface.
    if (set.depth != nullptr && !IsPlaceholder(set.depth))
    {
        key.hasDepth = 1;
        key.depthTexture = set.depth->textureID.m_ID;
        key.depthRenderbuffer = set.depth->colorRenderbuffer;
        key.stencilRenderbuffer = set.depth->stencilRenderbuffer;
    }
    key.mipLevel = set.mipLevel;
    key.layer = set.layer;
    key.cubeFace = set.cubeFace;
    return key;
}

GLContextObject GLFramebufferSet::GetOrCreateFramebuffer(const GLRenderTargetSet& set)
{
    const GLFramebufferKey key = MakeKey(set);
    auto found = m_Cache.find(key);
    if (found != m_Cache.end())
        return found->second;
    const GLContextObject framebuffer = CreateFramebuffer(set);
    m_Cache[key] = framebuffer;
    return framebuffer;
}

GLContextObject GLFramebufferSet::GetOrCreateColorFramebuffer(RenderSurfaceGLES* color, int32_t mipLevel)
{
    GLRenderTargetSet set;
    set.color[0] = color;
    set.colorCount = 1;
    set.mipLevel = mipLevel;
    return GetOrCreateFramebuffer(set);
}

GLContextObject GLFramebufferSet::GetOrCreateDepthFramebuffer(RenderSurfaceGLES* depth)
{
    GLRenderTargetSet set;
    set.depth = depth;
    return GetOrCreateFramebuffer(set);
}

void GLFramebufferSet::RegisterFramebuffer(const GLRenderTargetSet& set, GLContextObject framebuffer)
{
    m_Cache[MakeKey(set)] = framebuffer;
    // Listing the framebuffer marks it as owned elsewhere, so DropFramebuffer and the destructor
    // do not delete it. It is listed once even when several sets name it, and name 0 is left out
    // because both skip that name anyway.
    if (framebuffer.name != 0 && std::find(m_ExternalFramebuffers.begin(), m_ExternalFramebuffers.end(), framebuffer) == m_ExternalFramebuffers.end())
        m_ExternalFramebuffers.push_back(framebuffer);
}

// Attaches the surfaces of the set to a new framebuffer object while it is bound for drawing, then
// puts the earlier binding back, so a cache miss in the middle of a pass does not change the
// target. The result is not cached here; GetOrCreateFramebuffer stores it.
GLContextObject GLFramebufferSet::CreateFramebuffer(const GLRenderTargetSet& set)
{
    GLApiLayer& layer = *m_Layer;
    const GLEntryPoints& gl = layer.gl;
    const GLContextObject framebuffer = layer.GenFramebuffer();
    const GLContextObject previous = layer.GetBoundFramebuffer(0);
    layer.BindFramebuffer(0, framebuffer);
    const GLenum target = m_Features.attachTarget;

    const uint32_t colorCount = set.colorCount > kMaxColorRenderTargets ? uint32_t(kMaxColorRenderTargets) : set.colorCount;
    bool anyMultiview = false;
    for (uint32_t index = 0; index < colorCount; ++index)
    {
        const RenderSurfaceGLES* surface = set.color[index];
        if (surface == nullptr || IsPlaceholder(surface))
            continue;
        const GLenum attachment = GL_COLOR_ATTACHMENT0 + index;
        const GLTextureRecord* record = GetGLTextureRecord(surface->textureID);
        // A surface with a live texture and a format attaches as a texture. Otherwise its colour
        // renderbuffer is attached, and a renderbuffer of 0 leaves the slot empty.
        if (record != nullptr && record->name != 0 && surface->format != 0)
        {
            const bool multiview = (surface->flags & kSurfaceGLESMultiview) != 0;
            // One multiview colour makes the depth attachment multiview as well, since GL treats a
            // framebuffer whose attachments differ in view count as incomplete.
            anyMultiview = anyMultiview || multiview;
            AttachTexture(set, *surface, attachment, *record, multiview);
        }
        else
            CallGL<FramebufferRenderbufferProc>(gl.glFramebufferRenderbuffer, target, attachment, GLenum(GL_RENDERBUFFER), surface->colorRenderbuffer);
    }

    const RenderSurfaceGLES* depth = set.depth;
    if (depth != nullptr && !IsPlaceholder(depth))
    {
        const bool hasStencil = FormatHasStencil(depth->format);
        const GLTextureRecord* record = GetGLTextureRecord(depth->textureID);
        if (record != nullptr && record->name != 0)
        {
            AttachTexture(set, *depth, GL_DEPTH_ATTACHMENT, *record, anyMultiview);
            // Texture 0 clears the stencil attachment. Otherwise a separate stencil renderbuffer
            // takes precedence, and without one the depth texture serves as stencil too.
            if (!hasStencil || m_Features.adrenoWithoutDepthCubeMaps)
                CallGL<FramebufferTexture2DProc>(gl.glFramebufferTexture2D, target, GLenum(GL_STENCIL_ATTACHMENT), GLenum(GL_TEXTURE_2D), GLuint(0), 0);
            else if (depth->stencilRenderbuffer != 0)
                CallGL<FramebufferRenderbufferProc>(gl.glFramebufferRenderbuffer, target, GLenum(GL_STENCIL_ATTACHMENT), GLenum(GL_RENDERBUFFER), depth->stencilRenderbuffer);
            else
                AttachTexture(set, *depth, GL_STENCIL_ATTACHMENT, *record, anyMultiview);
        }
        else
        {
            CallGL<FramebufferRenderbufferProc>(gl.glFramebufferRenderbuffer, target, GLenum(GL_DEPTH_ATTACHMENT), GLenum(GL_RENDERBUFFER), depth->colorRenderbuffer);
            // A format without stencil gives 0, which detaches; a separate stencil renderbuffer is
            // used if there is one; else the depth renderbuffer holds both. With depth
            // renderbuffer 7, stencil 0 and a format that has stencil, renderbuffer 7 is attached
            // at both points.
            const GLuint stencil = !hasStencil ? 0 : depth->stencilRenderbuffer != 0 ? depth->stencilRenderbuffer : depth->colorRenderbuffer;
            CallGL<FramebufferRenderbufferProc>(gl.glFramebufferRenderbuffer, target, GLenum(GL_STENCIL_ATTACHMENT), GLenum(GL_RENDERBUFFER), stencil);
        }
    }

    if (colorCount > 0 && m_Features.hasMultipleDrawBuffers)
    {
        GLenum buffers[kMaxColorRenderTargets];
        // Each entry keeps its own index, so shader output i still reaches attachment i: with a
        // placeholder in the second of three slots the list is attachment 0, none, attachment 2.
        for (uint32_t index = 0; index < colorCount; ++index)
            buffers[index] = IsPlaceholder(set.color[index]) ? GLenum(GL_NONE) : GLenum(GL_COLOR_ATTACHMENT0 + index);
        layer.DrawBuffers(int32_t(colorCount), buffers);
    }
    else if (colorCount == 0 && m_Features.desktopWithoutES2Compatibility)
    {
        // Desktop GL without ES2 compatibility calls a framebuffer incomplete when its draw buffer
        // names an empty attachment, so targets without colour turn colour drawing off.
        const GLenum none = GL_NONE;
        layer.DrawBuffers(1, &none);
    }

    if (layer.GetFeatures().hasObjectLabels)
        LabelFramebuffer(set, framebuffer.name);
    // An incomplete framebuffer stays cached: a later bind shows the same status, and the log
    // names the target once instead of on every use.
    layer.CheckFramebufferComplete("Render target");

    layer.BindFramebuffer(0, previous);
    return framebuffer;
}

// Picks the attach call by the surface's dimension. A layer of -1 asks for the whole texture,
// which needs multiview or glFramebufferTexture; when neither applies, layer 0 or the clamped cube
// face stands in. The calls work on the bound framebuffer, so CreateFramebuffer binds the new one
// before it comes here.
void GLFramebufferSet::AttachTexture(const GLRenderTargetSet& set, const RenderSurfaceGLES& surface, GLenum attachment,
    const GLTextureRecord& texture, bool multiview)
{
    const GLEntryPoints& gl = m_Layer->gl;
    const GLenum target = m_Features.attachTarget;
    int32_t level = set.mipLevel;
    if (level != 0 && !m_Features.hasMipRendering)
    {
        LogFormatted(kLogModeLog, 0, __LINE__, "Warning: Rendering to mipmap levels other than zero is not supported on this device");
        level = 0;
    }
    // Levels past the chain fall back to the last one: with 5 mips, level 7 becomes 4.
    if (level >= texture.mipCount)
        level = texture.mipCount - 1;
    const int32_t samples = surface.samples;

    switch (surface.dimension)
    {
        case 4:
            if (set.layer == -1 && gl.glFramebufferTexture != nullptr)
                CallGL<FramebufferTextureProc>(gl.glFramebufferTexture, target, attachment, texture.name, level);
            else
            {
                // The face is held to 0 through 5, so -1 attaches the first face and 7 the last.
                // Adding it to GL_TEXTURE_CUBE_MAP_POSITIVE_X works because the six face enums are
                // consecutive.
                const int32_t face = set.cubeFace < 0 ? 0 : set.cubeFace >= 6 ? 5 : set.cubeFace;
                CallGL<FramebufferTexture2DProc>(gl.glFramebufferTexture2D, target, attachment, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face),
                    texture.name, level);
            }
            return;
        case 5:
            if (set.layer == -1 && multiview && m_Features.hasMultiview)
            {
                // For the stencil attachment a second pass attaches the same texture to the
                // combined depth-stencil point; colour and depth take one pass. surface.depth
                // gives the number of views, counted from slice 0.
                const GLenum attachments[2] = {attachment, GL_DEPTH_STENCIL_ATTACHMENT};
                const int32_t passes = attachment == GL_STENCIL_ATTACHMENT ? 2 : 1;
                for (int32_t pass = 0; pass < passes; ++pass)
                {
                    if (samples > 1 && m_Features.hasMultiviewMSAA)
                        CallGL<FramebufferTextureMultisampleMultiviewProc>(gl.glFramebufferTextureMultisampleMultiviewOVR, GLenum(GL_DRAW_FRAMEBUFFER),
                            attachments[pass], texture.name, level, samples, 0, surface.depth);
                    else
                        CallGL<FramebufferTextureMultiviewProc>(gl.glFramebufferTextureMultiviewOVR, GLenum(GL_DRAW_FRAMEBUFFER),
                            attachments[pass], texture.name, level, 0, surface.depth);
                }
                return;
            }
            [[fallthrough]];
        case 3:
        case 6:
            if (set.layer == -1 && gl.glFramebufferTexture != nullptr)
                CallGL<FramebufferTextureProc>(gl.glFramebufferTexture, target, attachment, texture.name, level);
            else
                CallGL<FramebufferTextureLayerProc>(gl.glFramebufferTextureLayer, target, attachment, texture.name, level,
                    set.layer == -1 ? 0 : set.layer);
            return;
        default:
            break;
    }

    // With multisampled render to texture, the driver keeps the samples itself and resolves them
    // into a single-sampled texture. A texture that is already multisampled has to attach through
    // its own target instead.
    const bool multisampledTexture = (surface.flags & kSurfaceGLESMultisampledTexture) != 0;
    if (samples > 1 && m_Features.hasMultisampledRenderToTexture && !multisampledTexture)
        CallGL<FramebufferTexture2DMultisampleProc>(gl.glFramebufferTexture2DMultisample, target, attachment, GLenum(GL_TEXTURE_2D),
            texture.name, level, samples);
    else
        CallGL<FramebufferTexture2DProc>(gl.glFramebufferTexture2D, target, attachment,
            GLenum(multisampledTexture ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D), texture.name, level);
}

// Names the framebuffer after its attachments, but only when all of them carry the same label:
// colour and depth both labelled Shadow give Shadow, while two different labels leave it unnamed.
// An empty common label, or a set with nothing attached, sets nothing.
void GLFramebufferSet::LabelFramebuffer(const GLRenderTargetSet& set, GLuint framebuffer)
{
    char first[128] = {};
    bool haveFirst = false;
    // The first call stores its label and reports a match; later calls are compared with that
    // stored one.
    auto compare = [&](int32_t kind, GLuint name) {
        char label[128] = {};
        GLsizei length = 0;
        m_Layer->GetObjectLabel(kind, name, sizeof(label), &length, label);
        if (!haveFirst)
        {
            std::memcpy(first, label, sizeof(first));
            haveFirst = true;
            return true;
        }
        return std::strncmp(first, label, sizeof(label)) == 0;
    };
    // Each attachment is read as it was attached: a texture with a GL name, else its renderbuffer.
    auto surfaceMatches = [&](const RenderSurfaceGLES* surface) {
        const GLTextureRecord* record = GetGLTextureRecord(surface->textureID);
        if (record != nullptr && record->name != 0)
            return compare(7, record->name);
        return compare(8, surface->colorRenderbuffer);
    };
    for (uint32_t index = 0; index < set.colorCount && index < kMaxColorRenderTargets; ++index)
    {
        if (set.color[index] != nullptr && !IsPlaceholder(set.color[index]) && !surfaceMatches(set.color[index]))
            return;
    }
    if (set.depth != nullptr && !IsPlaceholder(set.depth) && !surfaceMatches(set.depth))
        return;
    if (haveFirst && first[0] != '\0')
        m_Layer->SetObjectLabel(9, framebuffer, first);
}

// Discards what the bound target no longer needs and records the next target without binding it.
// The requested viewport and scissor go back to the whole target, so callers set their own rects
// after this call, not before.
void GLFramebufferSet::SetRenderTargets(const GLRenderTargetSet& set)
{
    bool discard[kMaxColorRenderTargets] = {};
    bool discardAny = false;
    // m_AttachmentActions holds the load actions of the pending target in 0 to 7 for colours and 8
    // for depth, and the store actions of the bound target in 9 to 16 and 17. Stores marked don't
    // care are acted on here, while the old target is still bound; after the next bind the
    // invalidation would hit the wrong framebuffer.
    for (uint32_t index = 0; index < m_Current.colorCount && index < kMaxColorRenderTargets; ++index)
    {
        discard[index] = m_AttachmentActions[9 + index] == kGfxStoreActionDontCare;
        discardAny = discardAny || discard[index];
    }
    const bool discardDepth = m_Current.depth != nullptr && m_AttachmentActions[17] == kGfxStoreActionDontCare;
    if (m_CurrentValid && (discardAny || discardDepth))
        InvalidateAttachments(discard, discardDepth);

    m_Pending = set;
    m_PendingValid = 1;
    m_PassPending = 1;
    // A set without a first colour takes its size from the depth surface; with neither, both rects
    // are empty.
    const RenderSurfaceGLES* first = set.color[0] != nullptr ? set.color[0] : set.depth;
    const int32_t width = first != nullptr ? first->width : 0;
    const int32_t height = first != nullptr ? first->height : 0;
    m_RequestedViewport = RectInt(0, 0, width, height);
    m_RequestedScissor = RectInt(0, 0, width, height);
    m_PendingFramebuffer = GetOrCreateFramebuffer(set);

    for (int32_t index = 0; index < kMaxColorRenderTargets; ++index)
        m_AttachmentActions[index] = set.colorLoadActions[index];
    m_AttachmentActions[8] = set.depthLoadAction;

    if (set.color[0] != nullptr && set.color[0]->depth > 1 && set.color[0]->samples > 1)
        GetSpareReadFramebuffer();
}

// A value of 1 selects the pending target, any other value the default one. The pass stays pending
// here, since BindPendingTarget clears that flag once it has handled the load actions.
void GLFramebufferSet::BindCurrent(int32_t which)
{
    if (which == 1)
    {
        m_Current = m_Pending;
        m_CurrentFramebuffer = m_PendingFramebuffer;
    }
    else
    {
        m_Current = m_Default;
        m_CurrentFramebuffer = m_DefaultFramebuffer;
    }
    m_CurrentValid = 1;
    m_Layer->BindFramebuffer(0, m_CurrentFramebuffer);
    ApplyViewportAndScissor();
}

// Sends a rect only when it differs from the last one sent, so asking for 1920x1080 twice costs
// one GL call. That holds only while the applied rects match GL's own state, so code that changes
// the viewport or scissor by another route must have them reset, as ResetTargets does.
void GLFramebufferSet::ApplyViewportAndScissor()
{
    const GLEntryPoints& gl = m_Layer->gl;
    if (!SameRect(m_RequestedViewport, m_AppliedViewport))
    {
        m_AppliedViewport = m_RequestedViewport;
        CallGL<RectProc>(gl.glViewport, m_AppliedViewport.x, m_AppliedViewport.y, m_AppliedViewport.width, m_AppliedViewport.height);
    }
    if (!SameRect(m_RequestedScissor, m_AppliedScissor))
    {
        m_AppliedScissor = m_RequestedScissor;
        CallGL<RectProc>(gl.glScissor, m_AppliedScissor.x, m_AppliedScissor.y, m_AppliedScissor.width, m_AppliedScissor.height);
    }
}

// Turns the recorded target into the bound one and applies its load actions. With no pass pending
// it returns at once, so repeated calls cost little. Clear passes skipLoadHandling when its own
// clear will cover the whole target, which makes an extra clear or discard on the PowerVR and Mali
// path pointless.
void GLFramebufferSet::BindPendingTarget(bool skipLoadHandling)
{
    if (!m_PassPending)
        return;
    bool notNeeded[kMaxColorRenderTargets] = {};
    // Starts false for a set without colours, so an unneeded depth-only target is invalidated
    // below rather than cleared.
    bool allNotNeeded = m_Pending.colorCount > 0;
    for (uint32_t index = 0; index < kMaxColorRenderTargets; ++index)
    {
        notNeeded[index] = index < m_Pending.colorCount && m_AttachmentActions[index] == kGfxLoadActionDontCare;
        if (index < m_Pending.colorCount)
            allNotNeeded = allNotNeeded && notNeeded[index];
    }
    const bool depthNotNeeded = m_Pending.depth != nullptr && m_AttachmentActions[8] == kGfxLoadActionDontCare;

    if (m_MipGenerationQueue != nullptr)
    {
        // The flush must come before the new target is queued: that target has not been rendered
        // yet, and its mips would be generated from old contents.
        FlushPendingMipGeneration(*m_Layer, *m_MipGenerationQueue);
        QueueMipGeneration(*m_MipGenerationQueue, m_Pending);
    }
    BindCurrent(1);
    // Store actions move into their slots only now, since until this bind the slots describe the
    // target that was bound before.
    for (int32_t index = 0; index < kMaxColorRenderTargets; ++index)
        m_AttachmentActions[9 + index] = m_Current.colorStoreActions[index];
    m_AttachmentActions[17] = m_Current.depthStoreAction;

    if (m_Features.invalidateUnlessPowerVROrMali)
        InvalidateAttachments(notNeeded, depthNotNeeded);
    else if (m_Features.powerVROrMali && !skipLoadHandling)
    {
        // When no colour needs loading, a clear spares these GPUs from reading old pixels back
        // into tile memory. A mix of needed and unneeded colours is invalidated slot by slot, as a
        // clear would wipe the ones to keep.
        if (allNotNeeded)
        {
            GLbitfield bits = 0;
            if (!IsPlaceholder(m_Current.color[0]))
                bits |= GL_COLOR_BUFFER_BIT;
            if (depthNotNeeded && !IsPlaceholder(m_Current.depth))
                bits |= GL_DEPTH_BUFFER_BIT | (SurfaceHasStencil(m_Current.depth) ? GL_STENCIL_BUFFER_BIT : 0);
            const float black[4] = {0, 0, 0, 1};
            m_Layer->Clear(bits, black, false, 1.0f, 0);
        }
        else
            InvalidateAttachments(notNeeded, depthNotNeeded);
    }
    m_PassPending = 0;
}

// Tells the driver that the chosen contents may be lost. It works on the framebuffer bound at the
// moment of the call, so callers must run it while the target they mean is bound. The list has
// room for the eight colours plus depth and stencil.
void GLFramebufferSet::InvalidateAttachments(const bool colors[kMaxColorRenderTargets], bool depth)
{
    if (!m_Features.hasInvalidate)
        return;
    const bool onDefault = m_Layer->GetBoundFramebuffer(0).name == 0;
    GLenum attachments[kMaxColorRenderTargets + 2];
    GLsizei count = 0;
    for (uint32_t index = 0; index < kMaxColorRenderTargets; ++index)
    {
        if (!colors[index])
            continue;
        if (onDefault)
        {
            // The default framebuffer has one colour buffer: list it once.
            if (count == 0)
                attachments[count++] = GL_COLOR;
        }
        else
            attachments[count++] = GL_COLOR_ATTACHMENT0 + index;
    }
    // Framebuffer 0 is asked to drop depth and stencil only if m_DefaultDepth has a depth format;
    // for other framebuffers the two points are listed together on request.
    if (depth && (!onDefault || FormatHasDepth(m_DefaultDepth.format)))
    {
        attachments[count++] = onDefault ? GLenum(GL_DEPTH) : GLenum(GL_DEPTH_ATTACHMENT);
        attachments[count++] = onDefault ? GLenum(GL_STENCIL) : GLenum(GL_STENCIL_ATTACHMENT);
    }
    if (count > 0)
        CallGL<InvalidateFramebufferProc>(m_Layer->gl.glInvalidateFramebuffer, GLenum(GL_FRAMEBUFFER), count, attachments);
}

void GLFramebufferSet::SetViewport(const RectInt& rect)
{
    m_RequestedViewport = rect;
    // While a pass is pending the rect is only stored, because the old target is still bound;
    // BindCurrent sends it along with the new one.
    if (!m_PassPending)
        ApplyViewportAndScissor();
}

void GLFramebufferSet::SetScissor(const RectInt& rect)
{
    m_RequestedScissor = rect;
    if (!m_PassPending)
        ApplyViewportAndScissor();
}

// Flag 1 is colour, 2 depth and 4 stencil. The pending target is bound first, and then only the
// buffers that the bound target really has are cleared, so asking for stencil on a surface without
// it adds nothing to the mask.
void GLFramebufferSet::Clear(uint32_t flags, const float color[4], float depth, int32_t stencil)
{
    const RenderSurfaceGLES* firstColor = m_Pending.color[0];
    const RenderSurfaceGLES* pendingDepth = m_Pending.depth;
    // Works out whether this clear can replace the load handling. A 1024x1024 colour with a depth
    // surface that has stencil needs the viewport at 0, 0 with size 1024x1024 and flags 7; with
    // flags 3 the stencil would be left out, so the load actions are handled as usual.
    // Placeholders count as covered, having nothing to load.
    const bool wholeViewport = firstColor != nullptr && SameRect(m_RequestedViewport, RectInt(0, 0, firstColor->width, firstColor->height));
    const bool colorCovered = (flags & 1) != 0 || IsPlaceholder(firstColor);
    const bool depthCovered = pendingDepth == nullptr || IsPlaceholder(pendingDepth)
        || ((flags & 2) != 0 && (!SurfaceHasStencil(pendingDepth) || (flags & 4) != 0));
    const bool covers = m_Features.powerVROrMali && m_PassPending && wholeViewport && colorCovered && depthCovered;

    BindPendingTarget(covers);

    GLbitfield bits = 0;
    if ((flags & 1) && m_Current.color[0] != nullptr && !IsPlaceholder(m_Current.color[0]))
        bits |= GL_COLOR_BUFFER_BIT;
    if ((flags & 2) && m_Current.depth != nullptr && !IsPlaceholder(m_Current.depth))
        bits |= GL_DEPTH_BUFFER_BIT;
    if ((flags & 4) && SurfaceHasStencil(m_Current.depth))
        bits |= GL_STENCIL_BUFFER_BIT;
    m_Layer->Clear(bits, color, false, depth, stencil);
}

void GLFramebufferSet::MarkContentsNotNeeded(RenderSurfaceGLES* surface)
{
    if (surface == nullptr)
        return;
    // Store slots can be changed only once the target is bound; for a pending pass
    // BindPendingTarget would overwrite them from the set.
    if (!m_PassPending)
    {
        if (surface->colorSurface)
        {
            for (uint32_t index = 0; index < m_Current.colorCount && index < kMaxColorRenderTargets; ++index)
            {
                if (m_Current.color[index] == surface)
                    m_AttachmentActions[9 + index] = kGfxStoreActionDontCare;
            }
        }
        else
            m_AttachmentActions[17] = kGfxStoreActionDontCare;
    }
    surface->loadAction = kGfxLoadActionDontCare;
}

void GLFramebufferSet::DiscardOnEndFrame(bool onlyIfDefault)
{
    if (!m_Features.hasInvalidate)
        return;
    // The default framebuffer may have a name other than 0, so the binding is compared with
    // m_DefaultFramebuffer instead of being tested for 0.
    if (onlyIfDefault && !(m_Layer->GetBoundFramebuffer(0) == m_DefaultFramebuffer))
        return;
    // Asking for all eight colours also works on framebuffer 0, where InvalidateAttachments lists
    // its single colour buffer once.
    const bool all[kMaxColorRenderTargets] = {true, true, true, true, true, true, true, true};
    InvalidateAttachments(all, true);
}

void GLFramebufferSet::BeginFrame()
{
    // SetRenderTargets fills the load slots from the default set, so the override has to follow
    // it. Slots 0 to 8 cover the eight colours and depth; the store slots from 9 up stay as they
    // are.
    SetRenderTargets(m_Default);
    for (int32_t index = 0; index <= 8; ++index)
        m_AttachmentActions[index] = kGfxLoadActionDontCare;
}

// Removes one cache entry and deletes its framebuffer if this set made it. Key and value are
// copied first, as the erase destroys them. The draw binding may differ afterwards, which is why
// DropFramebuffersWhere saves and restores it.
void GLFramebufferSet::DropFramebuffer(FramebufferCache::iterator entry)
{
    GLApiLayer& layer = *m_Layer;
    const GLEntryPoints& gl = layer.gl;
    GLContextObject framebuffer = entry->second;
    const GLFramebufferKey key = entry->first;
    m_Cache.erase(entry);
    // A registered framebuffer stays while another cache entry still names it; its maker deletes it.
    auto external = std::find(m_ExternalFramebuffers.begin(), m_ExternalFramebuffers.end(), framebuffer);
    if (external != m_ExternalFramebuffers.end())
    {
        const bool stillCached = std::any_of(m_Cache.begin(), m_Cache.end(), [&](const auto& cached) { return cached.second == framebuffer; });
        if (!stillCached)
            m_ExternalFramebuffers.erase(external);
        return;
    }
    // A name of 0 is the window system's framebuffer: nothing to detach or delete.
    if (framebuffer.name != 0 && framebuffer.context == layer.GetCurrentContext())
    {
        const GLenum target = m_Features.attachTarget;
        layer.BindFramebuffer(0, framebuffer);
        // Attaching object 0 detaches whatever is there, so the texture call also empties a slot
        // that holds a renderbuffer, and the renderbuffer calls below do the same for a depth
        // texture.
        for (uint32_t index = 0; index < key.colorCount && index < kMaxColorRenderTargets; ++index)
            CallGL<FramebufferTexture2DProc>(gl.glFramebufferTexture2D, target, GLenum(GL_COLOR_ATTACHMENT0 + index), GLenum(GL_TEXTURE_2D), GLuint(0), 0);
        if (key.hasDepth)
        {
            CallGL<FramebufferRenderbufferProc>(gl.glFramebufferRenderbuffer, target, GLenum(GL_DEPTH_ATTACHMENT), GLenum(GL_RENDERBUFFER), GLuint(0));
            CallGL<FramebufferRenderbufferProc>(gl.glFramebufferRenderbuffer, target, GLenum(GL_STENCIL_ATTACHMENT), GLenum(GL_RENDERBUFFER), GLuint(0));
        }
        layer.DeleteFramebuffer(framebuffer, m_DefaultFramebuffer);
    }
}

// Drops the cached framebuffers that the predicate accepts. DropFramebuffer binds the one it takes
// apart, so the earlier draw binding is put back at the end, except when it was itself dropped and
// its name may no longer exist.
template<class Predicate>
void GLFramebufferSet::DropFramebuffersWhere(Predicate uses)
{
    const GLContextObject previous = m_Layer->GetBoundFramebuffer(0);
    bool previousDropped = false;
    for (auto entry = m_Cache.begin(); entry != m_Cache.end();)
    {
        // The successor is taken first: erasing a map entry invalidates iterators to that entry
        // but not to its neighbours.
        auto next = std::next(entry);
        if (uses(entry->first, entry->second))
        {
            previousDropped = previousDropped || entry->second == previous;
            DropFramebuffer(entry);
        }
        entry = next;
    }
    if (!previousDropped)
        m_Layer->BindFramebuffer(0, previous);
}

// Repairs the targets after a surface has gone. If only the current one was lost, the pending one
// is bound in its place. If both were, the default is bound and made pending. If only the pending
// one was, the default becomes pending and the bound target stays until the next bind. With both
// valid nothing happens.
void GLFramebufferSet::RecoverTargets()
{
    if (!m_CurrentValid && m_PendingValid)
        BindCurrent(1);
    else if (!m_CurrentValid && !m_PendingValid)
    {
        BindCurrent(0);
        SetRenderTargets(m_Default);
    }
    else if (m_CurrentValid && !m_PendingValid)
        SetRenderTargets(m_Default);
}

// The order matters: framebuffers over the surface go first, then usable targets are restored, and
// the GL objects are released last. The message is logged when the surface was part of the pending
// target, whether or not that target had been bound yet.
void GLFramebufferSet::SurfaceDestroyed(RenderSurfaceGLES& surface, GLFramebufferSet* const* otherSets, size_t otherCount)
{
    if (!DropSurface(surface, otherSets, otherCount))
        LogFormatted(kLogModeError, 0, __LINE__, "RenderTexture warning: Destroying active render texture. Switching to main context.");
    RecoverTargets();
    ReleaseRenderSurfaceGLES(*m_Layer, surface);
}

void GLFramebufferSet::ForgetSurface(const RenderSurfaceGLES& surface, GLFramebufferSet* const* otherSets, size_t otherCount)
{
    // Unlike SurfaceDestroyed, this leaves the GL objects to their owner. The back buffer is
    // matched by ids because m_Default points at copies, whose addresses differ from the owner's
    // surface.
    const bool wasBackBuffer = KeyUsesSurface(MakeKey(m_Default), surface);
    DropSurface(surface, otherSets, otherCount);
    // The back buffer's copies would name the owner's objects after it frees them: the context's
    // own framebuffer stands in until the owner hands over new back-buffer surfaces.
    if (wasBackBuffer)
        InitDefaultSurfaces(GLContextObject{0, m_Layer->GetCurrentContext()});
    RecoverTargets();
}

// Takes the surface out of this set and tells the other sets about it. The surface must still hold
// its ids, since the cache keys are searched for them. Returns false when the pending target used
// the surface; the caller then has to run RecoverTargets before rendering goes on.
bool GLFramebufferSet::DropSurface(const RenderSurfaceGLES& surface, GLFramebufferSet* const* otherSets, size_t otherCount)
{
    // The spare framebuffer is not in the cache, so the sweep below would miss it if it had the
    // surface attached. GetSpareReadFramebuffer makes a new one when asked.
    if (m_ResolveFramebuffer.name != 0)
    {
        m_Layer->DeleteFramebuffer(m_ResolveFramebuffer, m_DefaultFramebuffer);
        m_ResolveFramebuffer = kNoFramebuffer;
    }
    for (size_t index = 0; index < otherCount; ++index)
    {
        // Framebuffers of other contexts cannot be deleted from this one, so their sets only note
        // the ids. The array may contain nulls or this set itself.
        if (otherSets[index] != nullptr && otherSets[index] != this)
            otherSets[index]->QueueSurfaceRemoval(surface);
    }

    DropFramebuffersWhere([&surface](const GLFramebufferKey& key, GLContextObject) { return KeyUsesSurface(key, surface); });

    // The sweep may have deleted the bound framebuffer, so the binding is read back from the
    // layer.
    m_CurrentFramebuffer = m_Layer->GetBoundFramebuffer(0);
    m_PendingValid = !m_Pending.Uses(&surface);
    m_CurrentValid = !m_Current.Uses(&surface);
    return m_PendingValid != 0;
}

// Runs while another context may be current, so it makes no GL calls. It takes the surface out of
// both target sets, marks a set that changed as invalid for RecoverTargets, and copies the ids,
// since the surface may be gone by the time ProcessPendingRemovals looks for them.
void GLFramebufferSet::QueueSurfaceRemoval(const RenderSurfaceGLES& surface)
{
    for (GLRenderTargetSet* set : {&m_Pending, &m_Current})
    {
        uint32_t kept = 0;
        // Closes the gap in place: removing B from A, B, C leaves A, C and a count of 2, and the
        // freed slots become null below.
        for (uint32_t index = 0; index < set->colorCount && index < kMaxColorRenderTargets; ++index)
        {
            if (set->color[index] != &surface)
                set->color[kept++] = set->color[index];
        }
        bool changed = kept != set->colorCount;
        for (uint32_t index = kept; index < kMaxColorRenderTargets; ++index)
            set->color[index] = nullptr;
        set->colorCount = kept;
        if (set->depth == &surface)
        {
            set->depth = nullptr;
            changed = true;
        }
        if (changed)
            (set == &m_Pending ? m_PendingValid : m_CurrentValid) = 0;
    }
    if (surface.textureID.IsValid())
        m_PendingTextureRemovals.push_back(surface.textureID.m_ID);
    // Shared renderbuffers are queued by the last surface that holds them, not by this one.
    if (SharesRenderbuffers(surface))
        return;
    if (surface.colorRenderbuffer != 0)
        m_PendingRenderbufferRemovals.push_back(surface.colorRenderbuffer);
    if (surface.stencilRenderbuffer != 0)
        m_PendingRenderbufferRemovals.push_back(surface.stencilRenderbuffer);
}

void GLFramebufferSet::ProcessPendingRemovals()
{
    // With work queued, this set's context should be current, because DropFramebuffer deletes a
    // framebuffer only then.
    if (m_PendingTextureRemovals.empty() && m_PendingRenderbufferRemovals.empty())
        return;
    DropFramebuffersWhere([this](const GLFramebufferKey& key, GLContextObject framebuffer) {
        for (uint32_t index = 0; index < key.colorCount && index < kMaxColorRenderTargets; ++index)
        {
            if (ListHas(m_PendingTextureRemovals, key.colorTextures[index]))
                return true;
            // An entry named 0 owns no attached renderbuffers, so a renderbuffer match does not
            // drop it; a texture match still does.
            if (framebuffer.name != 0 && ListHas(m_PendingRenderbufferRemovals, key.colorRenderbuffers[index]))
                return true;
        }
        if (!key.hasDepth)
            return false;
        return ListHas(m_PendingTextureRemovals, key.depthTexture)
            || (framebuffer.name != 0 && (ListHas(m_PendingRenderbufferRemovals, key.depthRenderbuffer)
                || ListHas(m_PendingRenderbufferRemovals, key.stencilRenderbuffer)));
    });
    // Emptied so that the ids are not matched again: GL may give the same number to a new object,
    // whose framebuffers would then be dropped by mistake.
    m_PendingTextureRemovals.clear_dealloc();
    m_PendingRenderbufferRemovals.clear_dealloc();
}

// Rebuilds a known state in order: fresh back-buffer surfaces over the same default framebuffer,
// the pass marked pending again, lost targets replaced, then queued removals carried out. The
// outputs point at members of this set, so they are valid only as long as it lives.
void GLFramebufferSet::ResetForContext(RenderSurfaceGLES*& colorOut, RenderSurfaceGLES*& depthOut)
{
    InitDefaultSurfaces(m_DefaultFramebuffer);
    ResetTargets();
    RecoverTargets();
    ProcessPendingRemovals();
    colorOut = &m_DefaultColor;
    depthOut = &m_DefaultDepth;
}

void GLFramebufferSet::ResetTargets()
{
    // A pending pass makes the next BindPendingTarget bind the target again. The load actions
    // become Load because the target may already hold rendering, which a don't-care action would
    // let the driver throw away.
    m_PassPending = 1;
    for (int32_t index = 0; index < kMaxColorRenderTargets; ++index)
        m_AttachmentActions[index] = kGfxLoadActionLoad;
    if (m_Pending.depth != nullptr)
        m_AttachmentActions[8] = kGfxLoadActionLoad;
    m_CurrentFramebuffer = m_Layer->GetBoundFramebuffer(0);
    // Zeroed so that the next non-empty rects differ from them and are sent again, whatever GL
    // holds now.
    m_AppliedViewport = RectInt(0, 0, 0, 0);
    m_AppliedScissor = RectInt(0, 0, 0, 0);
}

GLBlitProgram& GLFramebufferSet::GetBlitProgram()
{
    // Ensured on each call, so callers need no setup step. The program stays with the set, whose
    // destructor destroys it.
    EnsureBlitProgram(*m_Layer, m_BlitProgram, true, false);
    return m_BlitProgram;
}

GLContextObject GLFramebufferSet::GetSpareReadFramebuffer()
{
    // Made on first use and kept; name 0 means there is none. DropSurface deletes it, so callers
    // should ask again after a surface has gone instead of holding on to the result.
    if (m_ResolveFramebuffer.name == 0)
        m_ResolveFramebuffer = m_Layer->GenFramebuffer();
    return m_ResolveFramebuffer;
}
