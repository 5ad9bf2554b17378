/*
 * Creates, presents and destroys the OpenGL ES objects behind a display surface, and wraps them in
 * surfaces the engine can render to. Buffers are built in the order system, rendering, depth,
 * engine surfaces, because each step goes by the formats and non-zero names the earlier ones left
 * in the surface. A frame is drawn into the multisampled, target or system framebuffer, whichever
 * of these exists first; PreparePresentGLES then brings it to the system renderbuffer and
 * PresentGLES shows it. InitRenderingGLES must have set the shared support flags before buffers
 * are made. GL entry points that may be missing are reached through a function table, and
 * GLContextScope puts the surface's context in place around the work.
 */
#include "Classes/Vorel/GlesHelper.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>

#include "Classes/AppControllerRendering.h"
#include "Classes/Vorel/GlesHelperGL.h"
#include "Platform/EAGL/CAEAGLLayer.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/iOS/Foundation/AssertionHandler.h"
#include "Platform/iOS/Foundation/Foundation.h"
#include "PlatformDependent/iPhonePlayer/Display/DisplaySurfaceBridge.h"
#include "PlatformDependent/iPhonePlayer/Display/GLESPlatform.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"

namespace
{
const char* const kGlesHelperSource = "Classes/Vorel/GlesHelper";
// Target numbers as GLESBindFramebuffer takes them; they are not GL enums and must not be passed
// to GL itself.
const int32_t kDrawFramebuffer = 0;
const int32_t kReadFramebuffer = 1;

// All three stay false until InitRenderingGLES has run, and buffers made before that get no
// multisampling and no stencil.
bool s_SupportsDiscard = false;
bool s_SupportsMSAA = false;
bool s_SupportsPackedDepthStencil = false;

// EGL may return an address even for a function the driver does not support, so a non-null result
// proves nothing. Support is decided by the extension names in InitRenderingGLES.
template<class Function>
Function ExtensionEntry(const char* name)
{
    return reinterpret_cast<Function>(eglGetProcAddress(name));
}

// Functions of the linked GLES 3 library are taken directly, while the APPLE and EXT ones are
// looked up by name and may come back null. Their callers here test for that.
GlesHelperGL SystemGL()
{
    GlesHelperGL gl = {};
    gl.genFramebuffers = glGenFramebuffers;
    gl.deleteFramebuffers = glDeleteFramebuffers;
    gl.genRenderbuffers = glGenRenderbuffers;
    gl.deleteRenderbuffers = glDeleteRenderbuffers;
    gl.bindRenderbuffer = glBindRenderbuffer;
    gl.renderbufferStorage = glRenderbufferStorage;
    gl.renderbufferStorageMultisample = glRenderbufferStorageMultisample;
    gl.renderbufferStorageMultisampleAPPLE = ExtensionEntry<decltype(gl.renderbufferStorageMultisampleAPPLE)>("glRenderbufferStorageMultisampleAPPLE");
    gl.framebufferRenderbuffer = glFramebufferRenderbuffer;
    gl.framebufferTexture2D = glFramebufferTexture2D;
    gl.genTextures = glGenTextures;
    gl.deleteTextures = glDeleteTextures;
    gl.bindTexture = glBindTexture;
    gl.texParameteri = glTexParameteri;
    gl.texImage2D = glTexImage2D;
    gl.getIntegerv = glGetIntegerv;
    gl.checkFramebufferStatus = glCheckFramebufferStatus;
    gl.invalidateFramebuffer = glInvalidateFramebuffer;
    gl.discardFramebufferEXT = ExtensionEntry<decltype(gl.discardFramebufferEXT)>("glDiscardFramebufferEXT");
    gl.blitFramebuffer = glBlitFramebuffer;
    gl.resolveMultisampleFramebufferAPPLE = ExtensionEntry<decltype(gl.resolveMultisampleFramebufferAPPLE)>("glResolveMultisampleFramebufferAPPLE");
    return gl;
}

bool IsES3()
{
    return VorelSelectedRenderingAPI() == kShellRenderingAPIOpenGLES3;
}

// Multisampled storage: the standard call under OpenGL ES 3, the APPLE one under OpenGL ES 2.
void MultisampleStorage(int32_t samples, uint32_t format, uint32_t width, uint32_t height)
{
    const GlesHelperGL& gl = GetGlesHelperGL();
    // With no entry point nothing is allocated, and the framebuffer check the callers make
    // afterwards logs the result.
    auto storage = IsES3() ? gl.renderbufferStorageMultisample : gl.renderbufferStorageMultisampleAPPLE;
    if (storage != nullptr)
        storage(GL_RENDERBUFFER, samples, format, int32_t(width), int32_t(height));
}

// Drops attachments of the bound framebuffer: glInvalidateFramebuffer under OpenGL ES 3,
// the EXT discard under OpenGL ES 2.
void Discard(uint32_t target, int32_t count, const uint32_t* attachments)
{
    // Discarding only tells the driver that the contents need not be kept, so skipping it when the
    // function is missing costs speed and not correctness. The framebuffer must already be bound
    // to the given target.
    const GlesHelperGL& gl = GetGlesHelperGL();
    if (IsES3() && gl.invalidateFramebuffer != nullptr)
        gl.invalidateFramebuffer(target, count, attachments);
    else if (!IsES3() && gl.discardFramebufferEXT != nullptr)
        gl.discardFramebufferEXT(target, count, attachments);
}

// A framebuffer left incomplete renders nothing, so say which one and why.
void CheckBoundFramebuffer(const char* which, uint32_t width, uint32_t height)
{
    // Looks at the draw binding, so the framebuffer in question has to be bound there first. It
    // only logs; creation goes on.
    const uint32_t status = GetGlesHelperGL().checkFramebufferStatus(GL_DRAW_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        NSLog("Display surface: %s framebuffer is incomplete (status 0x%04X, %ux%u)", which, status, width, height);
}

// The name is set to 0 so that a second call does nothing and the other functions read the
// framebuffer as absent. The context that owns the name must be current.
void DeleteFramebuffer(uint32_t& name)
{
    if (name != 0)
        GetGlesHelperGL().deleteFramebuffers(1, &name);
    name = 0;
}

void DeleteRenderbuffer(uint32_t& name)
{
    if (name != 0)
        GetGlesHelperGL().deleteRenderbuffers(1, &name);
    name = 0;
}

// The size the engine renders at, which may differ from the drawable's, with the surface's sample
// count.
DisplaySurfaceDescription TargetDescription(const VorelDisplaySurfaceGLES& surface)
{
    return {int32_t(surface.targetWidth), int32_t(surface.targetHeight), 1, surface.msaaSamples, 1};
}

// The sample count is fixed at 1, because the drawable's renderbuffer is single-sampled even when
// rendering is not.
DisplaySurfaceDescription SystemDescription(const VorelDisplaySurfaceGLES& surface)
{
    return {int32_t(surface.systemWidth), int32_t(surface.systemHeight), 1, 1, 1};
}

// The pointer is cleared because CreateEngineSurfacesGLES hands the old surface back to the create
// calls, which must not receive a destroyed one.
void DestroyEngineSurface(RenderSurfaceBase*& surface)
{
    DestroyRenderSurface(surface);
    surface = nullptr;
}
}

// Filled on the first call and then shared. The reference is writable, so entries can be replaced
// for all later calls.
GlesHelperGL& GetGlesHelperGL()
{
    static GlesHelperGL s_GL = SystemGL();
    return s_GL;
}

bool GLESSupportsDiscard()
{
    return s_SupportsDiscard;
}

bool GLESSupportsMSAA()
{
    return s_SupportsMSAA;
}

bool GLESSupportsPackedDepthStencil()
{
    return s_SupportsPackedDepthStencil;
}

// Overrides what InitRenderingGLES found, and a later run of that overwrites it again. Change it
// only before a surface's buffers are made: colour and depth storage each consult the flag, and a
// change between them would give the two different sample counts.
void SetGLESSupportsMSAA(bool supported)
{
    s_SupportsMSAA = supported;
}

void InitRenderingGLES()
{
    const int32_t api = VorelSelectedRenderingAPI();
    // For any other API the flags keep their values.
    if (api != kShellRenderingAPIOpenGLES2 && api != kShellRenderingAPIOpenGLES3)
    {
        HandleAssertionFailure(kGlesHelperSource, "api == apiOpenGLES2 || api == apiOpenGLES3");
        return;
    }
    // Framebuffer invalidation, multisampled renderbuffers and packed depth-stencil are core in
    // OpenGL ES 3, so no extension is asked for.
    if (api == kShellRenderingAPIOpenGLES3)
    {
        s_SupportsDiscard = s_SupportsMSAA = s_SupportsPackedDepthStencil = true;
        return;
    }
    s_SupportsDiscard = HasGLESExtension("GL_EXT_discard_framebuffer");
    s_SupportsMSAA = HasGLESExtension("GL_APPLE_framebuffer_multisample");
    s_SupportsPackedDepthStencil = HasGLESExtension("GL_OES_packed_depth_stencil");
}

// Switches the platform context only. Unlike GLContextScope it does not call GLESSetCurrentContext
// and restores nothing.
void VorelMakeGLContextCurrent(std::shared_ptr<EAGLContext> context)
{
    EAGLContext::SetCurrentContext(std::move(context));
}

std::shared_ptr<EAGLContext> VorelGetCurrentGLContext()
{
    return EAGLContext::CurrentContext();
}

// With a context to share from, the api argument is ignored: the new one takes that context's API
// and share group, as a group cannot mix API versions. Only without one does api decide.
std::shared_ptr<EAGLContext> CreateSharedGLContext(const std::shared_ptr<EAGLContext>& context, int32_t api)
{
    if (context == nullptr)
        return EAGLContext::InitWithAPI(api);
    return EAGLContext::InitWithAPI(context->API(), context->Sharegroup());
}

GLContextScope::GLContextScope(std::shared_ptr<EAGLContext> context)
{
    Begin(std::move(context));
}

GLContextScope::GLContextScope(const VorelDisplaySurfaceBase& surface)
{
    // Metal surfaces have no GL context and are not of the type cast to below. Both members then
    // stay equal, so the destructor does nothing either.
    if (surface.api == kShellRenderingAPIMetal)
        return;
    Begin(static_cast<const VorelDisplaySurfaceGLES&>(surface).context);
}

// Remembers the current context even when it is already the wanted one; comparing the two later
// tells the destructor whether there is anything to undo.
void GLContextScope::Begin(std::shared_ptr<EAGLContext> context)
{
    m_Previous = EAGLContext::CurrentContext();
    m_Wanted = std::move(context);
    if (m_Previous != m_Wanted)
    {
        // The platform context is switched first, so that the entry passed to the GLES layer is
        // fetched with the new context in place.
        EAGLContext::SetCurrentContext(m_Wanted);
        GLESSetCurrentContext(GetCurrentGLContextEntry());
    }
}

// Scopes nest: each puts back the context it found, so they must end in the reverse order of their
// start, as locals do.
GLContextScope::~GLContextScope()
{
    if (m_Previous != m_Wanted)
    {
        EAGLContext::SetCurrentContext(m_Previous);
        GLESSetCurrentContext(GetCurrentGLContextEntry());
    }
}

// Starts by destroying the old buffers, so it can be called again on a surface that already has
// some, for example after a size change.
void CreateSystemBuffersGLES(VorelDisplaySurfaceGLES* surface)
{
    DestroySystemBuffersGLES(surface);
    GLContextScope scope(surface->context);
    const GlesHelperGL& gl = GetGlesHelperGL();
    // The drawable's properties take effect when storage is allocated from the layer, so they are
    // set before that. Without retained backing the old image is not kept after presenting, and
    // each frame has to draw all of its pixels.
    if (surface->layer != nullptr)
    {
        surface->layer->opaque = true;
        surface->layer->retainedBacking = false;
        surface->layer->colorFormat = kEAGLColorFormatRGBA8;
    }
    // Matches the layer's RGBA8 format and is used later for the multisampled storage and the
    // engine surfaces.
    surface->colorFormat = GL_RGBA8;

    gl.genRenderbuffers(1, &surface->systemColorRB);
    // The storage call below acts on the bound renderbuffer, taking its memory and size from the
    // layer.
    gl.bindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRB);
    if (surface->context != nullptr)
        surface->context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, surface->layer);

    gl.genFramebuffers(1, &surface->systemFB);
    GLESBindFramebuffer(kDrawFramebuffer, surface->systemFB);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->systemColorRB);
    CheckBoundFramebuffer("system", surface->systemWidth, surface->systemHeight);
}

void DestroySystemBuffersGLES(VorelDisplaySurfaceGLES* surface)
{
    GLContextScope scope(surface->context);
    const GlesHelperGL& gl = GetGlesHelperGL();
    gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
    GLESBindFramebuffer(kDrawFramebuffer, 0);
    if (surface->systemColorRB != 0)
    {
        // Storage from a null drawable detaches the renderbuffer from the layer. That acts on the
        // bound renderbuffer, so it is bound once more before it is deleted.
        gl.bindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRB);
        if (surface->context != nullptr)
            surface->context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, nullptr);
        gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
        DeleteRenderbuffer(surface->systemColorRB);
    }
    // Without a target or multisampled framebuffer the depth buffer hangs on the system one.
    if (surface->targetFB == 0 && surface->msaaFB == 0)
        DeleteRenderbuffer(surface->depthRB);
    DeleteFramebuffer(surface->systemFB);
}

void CreateRenderingBuffersGLES(VorelDisplaySurfaceGLES* surface)
{
    DestroyRenderingBuffersGLES(surface);
    GLContextScope scope(surface->context);
    const GlesHelperGL& gl = GetGlesHelperGL();
    // A target of 540 x 960 under a system size of 1080 x 1920 needs its own texture. With equal
    // sizes and no texture cache wanted, rendering goes straight to the system framebuffer and
    // targetFB stays 0.
    const bool offscreen = surface->targetWidth != surface->systemWidth || surface->targetHeight != surface->systemHeight || surface->useCVTextureCache;
    if (offscreen)
    {
        // Without a video texture cache the target is a plain texture in either case.
        gl.genTextures(1, &surface->targetColorRT);
        // The caller's texture binding is saved and put back below, so creating the target leaves
        // it unchanged.
        int32_t previousTexture = 0;
        gl.getIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
        gl.bindTexture(GL_TEXTURE_2D, surface->targetColorRT);
        // The default minifying filter expects mipmaps, and with a single level the texture would
        // be incomplete. Clamping is needed too, since OpenGL ES 2 does not let textures with
        // sides that are not powers of two repeat.
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, int32_t(surface->targetWidth), int32_t(surface->targetHeight), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);

        gl.genFramebuffers(1, &surface->targetFB);
        GLESBindFramebuffer(kDrawFramebuffer, surface->targetFB);
        gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface->targetColorRT, 0);
        gl.bindTexture(GL_TEXTURE_2D, uint32_t(previousTexture));
        CheckBoundFramebuffer("target", surface->targetWidth, surface->targetHeight);
    }
    // Uses the target size, not the system size, so that the later resolve copies pixel for pixel
    // without scaling.
    if (s_SupportsMSAA && surface->msaaSamples > 1)
    {
        gl.genRenderbuffers(1, &surface->msaaColorRB);
        gl.bindRenderbuffer(GL_RENDERBUFFER, surface->msaaColorRB);
        gl.genFramebuffers(1, &surface->msaaFB);
        GLESBindFramebuffer(kDrawFramebuffer, surface->msaaFB);
        // Allocates for the renderbuffer bound above. The colour format was set by
        // CreateSystemBuffersGLES, which therefore has to run first.
        MultisampleStorage(surface->msaaSamples, surface->colorFormat, surface->targetWidth, surface->targetHeight);
        gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->msaaColorRB);
        CheckBoundFramebuffer("multisampled", surface->targetWidth, surface->targetHeight);
    }
}

void DestroyRenderingBuffersGLES(VorelDisplaySurfaceGLES* surface)
{
    GLContextScope scope(surface->context);
    // A texture from a texture cache belongs to the cache and is let go by clearing the references
    // below; only a plain one is deleted here.
    if (surface->targetColorRT != 0 && surface->cvTextureCache == nullptr)
    {
        // The GLES layer drops its binding first, so it does not go on holding a name that GL may
        // hand out again.
        GLESUnbindTexture(surface->targetColorRT);
        GetGlesHelperGL().deleteTextures(1, &surface->targetColorRT);
    }
    surface->targetColorRT = 0;
    // Both bindings are cleared before the framebuffers they may name are deleted.
    GLESBindFramebuffer(kDrawFramebuffer, 0);
    GLESBindFramebuffer(kReadFramebuffer, 0);
    // The texture goes before the cache it came from.
    surface->cvTextureCacheTexture = nullptr;
    surface->cvPixelBuffer = nullptr;
    surface->cvTextureCache = nullptr;
    DeleteFramebuffer(surface->targetFB);
    DeleteRenderbuffer(surface->msaaColorRB);
    DeleteFramebuffer(surface->msaaFB);
}

void CreateDepthBufferGLES(VorelDisplaySurfaceGLES* surface)
{
    DestroyDepthBufferGLES(surface);
    // The old buffer is already gone here, so depthRB stays 0 and CreateEngineSurfacesGLES uses a
    // placeholder instead.
    if (surface->disableDepthAndStencil)
        return;
    GLContextScope scope(surface->context);
    const GlesHelperGL& gl = GetGlesHelperGL();
    // Packed storage gives 24 bits of depth and 8 of stencil in one renderbuffer; without it there
    // is depth only and no stencil attachment.
    surface->depthFormat = s_SupportsPackedDepthStencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24;
    gl.genRenderbuffers(1, &surface->depthRB);
    gl.bindRenderbuffer(GL_RENDERBUFFER, surface->depthRB);
    // The sample count must match the colour attachment's, or the framebuffer is incomplete. With
    // 4 samples and support for multisampling the second branch is taken; with 1 sample, or
    // without support, the first.
    if (!s_SupportsMSAA || surface->msaaSamples <= 1)
        gl.renderbufferStorage(GL_RENDERBUFFER, surface->depthFormat, int32_t(surface->targetWidth), int32_t(surface->targetHeight));
    else
        MultisampleStorage(surface->msaaSamples, surface->depthFormat, surface->targetWidth, surface->targetHeight);

    // Depth goes to the framebuffer the engine draws into: multisampled if there is one, else the
    // target, else the system one. CreateEngineSurfacesGLES chooses in the same order, and the two
    // must agree.
    const uint32_t framebuffer = surface->msaaFB != 0 ? surface->msaaFB : surface->targetFB != 0 ? surface->targetFB : surface->systemFB;
    GLESBindFramebuffer(kDrawFramebuffer, framebuffer);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface->depthRB);
    // The same renderbuffer serves both attachment points, since the packed format holds both.
    if (s_SupportsPackedDepthStencil)
        gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, surface->depthRB);
    CheckBoundFramebuffer("depth-attached", surface->targetWidth, surface->targetHeight);
}

void DestroyDepthBufferGLES(VorelDisplaySurfaceGLES* surface)
{
    GLContextScope scope(surface->context);
    DeleteRenderbuffer(surface->depthRB);
}

// Wraps the GL names without allocating any. Each create call is given the surface from last time
// and its result is stored back, and colour is passed either as a texture or as a renderbuffer,
// with 0 for the other.
void CreateEngineSurfacesGLES(VorelDisplaySurfaceGLES* surface)
{
    const DisplaySurfaceDescription target = TargetDescription(*surface);
    uint32_t framebuffer = surface->systemFB;
    if (surface->msaaFB != 0)
    {
        framebuffer = surface->msaaFB;
        surface->colorBuffer = CreateRenderSurfaceGLES(surface->colorBuffer, true, 0, surface->msaaColorRB, surface->colorFormat, target);
    }
    else if (surface->targetFB != 0)
    {
        framebuffer = surface->targetFB;
        surface->colorBuffer = CreateRenderSurfaceGLES(surface->colorBuffer, true, surface->targetColorRT, 0, surface->colorFormat, target);
    }
    else
    {
        surface->colorBuffer = CreateRenderSurfaceGLES(surface->colorBuffer, true, 0, surface->systemColorRB, surface->colorFormat, target);
    }
    // The engine's framebuffer is registered with a depth surface in either case, so a placeholder
    // fills in when there is no depth buffer.
    if (surface->depthRB != 0)
        surface->depthBuffer = CreateRenderSurfaceGLES(surface->depthBuffer, false, 0, surface->depthRB, surface->depthFormat, target);
    else
        surface->depthBuffer = CreatePlaceholderRenderSurface(surface->depthBuffer, false, target);
    RegisterGLESFramebuffer(surface->colorBuffer, surface->depthBuffer, framebuffer);

    if (surface->msaaFB == 0 && surface->targetFB == 0)
    {
        surface->resolvedColorBuffer = nullptr;
        return;
    }
    // With an extra framebuffer the drawable gets a pair of surfaces of its own, in system size;
    // PreparePresentGLES blits into them.
    const DisplaySurfaceDescription system = SystemDescription(*surface);
    surface->systemColorBuffer = CreateRenderSurfaceGLES(surface->systemColorBuffer, true, 0, surface->systemColorRB, surface->colorFormat, system);
    surface->systemDepthBuffer = CreatePlaceholderRenderSurface(surface->systemDepthBuffer, false, system);
    RegisterGLESFramebuffer(surface->systemColorBuffer, surface->systemDepthBuffer, surface->systemFB);
    // Only a multisampled frame that goes through a target texture needs a surface for the
    // resolved image. With multisampling alone the resolve writes directly into the system
    // framebuffer.
    if (surface->msaaFB != 0 && surface->targetFB != 0)
        surface->resolvedColorBuffer = CreateRenderSurfaceGLES(surface->resolvedColorBuffer, true, surface->targetColorRT, 0, surface->colorFormat, target);
    else
        DestroyEngineSurface(surface->resolvedColorBuffer);
}

void DestroyEngineSurfacesGLES(VorelDisplaySurfaceGLES* surface)
{
    GLContextScope scope(surface->context);
    DestroyEngineSurface(surface->colorBuffer);
    DestroyEngineSurface(surface->systemColorBuffer);
    DestroyEngineSurface(surface->depthBuffer);
    DestroyEngineSurface(surface->systemDepthBuffer);
    DestroyEngineSurface(surface->resolvedColorBuffer);
}

// Nothing is needed at either end of a frame here; the work is done in PreparePresentGLES.
void StartFrameRenderingGLES(VorelDisplaySurfaceGLES* surface)
{
    (void)surface;
}

void EndFrameRenderingGLES(VorelDisplaySurfaceGLES* surface)
{
    (void)surface;
}

// Resolves multisampling, blits an offscreen target to the drawable and then discards what is no
// longer needed, in that order because each step reads what the one before it wrote. PresentGLES
// comes after it.
void PreparePresentGLES(VorelDisplaySurfaceGLES* surface)
{
    const GlesHelperGL& gl = GetGlesHelperGL();
    {
        GLContextScope scope(surface->context);
        if (s_SupportsMSAA && surface->msaaSamples >= 2 && surface->msaaFB != 0)
        {
            // With a target the resolved image still has to be blitted; without one it lands in
            // the drawable at once.
            const uint32_t resolveFramebuffer = surface->targetFB != 0 ? surface->targetFB : surface->systemFB;
            GLESBindFramebuffer(kReadFramebuffer, surface->msaaFB);
            GLESBindFramebuffer(kDrawFramebuffer, resolveFramebuffer);
            // Only colour is resolved, so depth and stencil are dropped beforehand and need not be
            // written out to memory.
            const uint32_t depthAndStencil[2] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
            if (IsES3() || s_SupportsDiscard)
                Discard(GL_READ_FRAMEBUFFER, 2, depthAndStencil);
            // Source and destination rectangles are the same, as a multisampled blit requires.
            // That also holds when resolving into the system framebuffer, which happens only when
            // target and system sizes are equal.
            const int32_t width = int32_t(surface->targetWidth);
            const int32_t height = int32_t(surface->targetHeight);
            if (IsES3())
                gl.blitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            else if (gl.resolveMultisampleFramebufferAPPLE != nullptr)
                gl.resolveMultisampleFramebufferAPPLE();
        }
        if (surface->graphicsReady && PreparePresentEntry())
        {
            // Moves the read binding to the single-sampled image, so that anything read from here
            // on is the finished frame.
            GLESBindFramebuffer(kReadFramebuffer, surface->targetFB != 0 ? surface->targetFB : surface->systemFB);
            PreparePresentEntry2();
        }
    }

    // A target texture exists only for offscreen rendering; otherwise the frame is already in the
    // system renderbuffer. The blit runs in the main context, which is why the scope above has
    // ended by now.
    if (surface->targetColorRT != 0)
    {
        GLContextScope scope(GetMainGLESContext());
        // CreateEngineSurfacesGLES makes both surfaces whenever there is a target. If one is
        // missing, the failure is reported and the blit is left out.
        if (surface->systemColorBuffer == nullptr || surface->systemDepthBuffer == nullptr)
            HandleAssertionFailure(kGlesHelperSource, "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        else
            BlitToSystemBackbuffer(surface->resolvedColorBuffer != nullptr ? surface->resolvedColorBuffer : surface->colorBuffer,
                surface->systemColorBuffer, surface->systemDepthBuffer);
    }

    // Must stay behind the blit, which still reads the target's colour.
    if (s_SupportsDiscard)
    {
        GLContextScope scope(surface->context);
        const uint32_t attachments[3] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        if (surface->msaaFB != 0)
            Discard(GL_READ_FRAMEBUFFER, 3, attachments);
        if (surface->targetFB != 0)
        {
            GLESBindFramebuffer(kDrawFramebuffer, surface->targetFB);
            Discard(GL_FRAMEBUFFER, 3, attachments);
        }
        GLESBindFramebuffer(kDrawFramebuffer, surface->systemFB);
        // Starts at the second entry, so depth and stencil are dropped but the colour is kept: it
        // is the image about to be presented.
        Discard(GL_FRAMEBUFFER, 2, attachments + 1);
    }
}

void PresentGLES(VorelDisplaySurfaceGLES* surface)
{
    // Without a context or a system renderbuffer there is nothing to show, as before creation or
    // after destruction.
    if (surface->context == nullptr || surface->systemColorRB == 0)
        return;
    GLContextScope scope(surface->context);
    // Presenting shows whichever renderbuffer is bound, and earlier steps may have left another
    // one there.
    GetGlesHelperGL().bindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRB);
    surface->context->PresentRenderbuffer(GL_RENDERBUFFER);
}
