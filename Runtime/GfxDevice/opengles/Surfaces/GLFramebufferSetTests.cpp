/*
 * Exercises the framebuffer cache, the switch from pending to bound targets, load actions, texture
 * attachment and scaled multisample blits with GL calls that reach the driver. The fixture swaps
 * some entry points of the layer's table for wrappers that note their arguments or count calls in
 * the static Calls state and then forward. Each test builds surfaces, makes them a target set, and
 * drives the set through SetRenderTargets followed by a bind, a clear or a direct cache lookup.
 * Results are judged by the recorded calls, the layer's tracked binding, the cache size, the
 * console text or pixels read back. Calls is shared by all tests, so SetUp resets it before each
 * one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/GfxDevice/TextureIDPool.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Api/GLTestContext.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLFramebufferSet.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLTextureRecord.h"
#include "Runtime/Testing/ConsoleCapture.h"

namespace
{
// GL calls seen through wrapped entry points; each wrapper records and forwards to the driver.
struct Calls
{
    // Static because GL entry points are plain function pointers and carry no object to record
    // into.
    static inline int genFramebuffers, clear, attachTexture2D, attachLayered;
    static inline GLint lastAttachLevel;
    static inline GLuint lastBoundDraw;
    static inline std::vector<GLenum> lastDrawBuffers, lastInvalidated;
    // Copy of the table as it was before wrapping. Wrappers must forward through it, since a call
    // through the layer's table would come straight back to the wrapper.
    static inline GLEntryPoints real;

    // Leaves the saved entry points alone, so a test may call it midway to start counting afresh.
    static void Reset()
    {
        genFramebuffers = clear = attachTexture2D = attachLayered = 0;
        // Level 0 is a valid attachment level, so -1 keeps a test expecting 0 from passing when
        // nothing was attached.
        lastAttachLevel = -1;
        lastBoundDraw = 0;
        lastDrawBuffers.clear();
        lastInvalidated.clear();
    }
};

void CountedGenFramebuffers(GLsizei count, GLuint* names)
{
    ++Calls::genFramebuffers;
    Calls::real.glGenFramebuffers(count, names);
}
void RecordedBindFramebuffer(GLenum target, GLuint name)
{
    // GL_FRAMEBUFFER sets the draw and the read binding together, so everything except a pure read
    // bind changes the draw framebuffer.
    if (target != GL_READ_FRAMEBUFFER)
        Calls::lastBoundDraw = name;
    Calls::real.glBindFramebuffer(target, name);
}
void RecordedDrawBuffers(GLsizei count, const GLenum* buffers)
{
    Calls::lastDrawBuffers.assign(buffers, buffers + count);
    Calls::real.glDrawBuffers(count, buffers);
}
void RecordedInvalidateFramebuffer(GLenum target, GLsizei count, const GLenum* attachments)
{
    // Copied, because the caller's array need not outlive the call.
    Calls::lastInvalidated.assign(attachments, attachments + count);
    // This entry is held in the table as a generic GLProc, so it has to be cast back to its true
    // signature before it is called.
    reinterpret_cast<void (*)(GLenum, GLsizei, const GLenum*)>(Calls::real.glInvalidateFramebuffer)(target, count, attachments);
}
void RecordedFramebufferTexture2D(GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture, GLint level)
{
    ++Calls::attachTexture2D;
    Calls::lastAttachLevel = level;
    reinterpret_cast<void (*)(GLenum, GLenum, GLenum, GLuint, GLint)>(Calls::real.glFramebufferTexture2D)(target, attachment, textureTarget, texture, level);
}
void RecordedFramebufferTexture(GLenum target, GLenum attachment, GLuint texture, GLint level)
{
    ++Calls::attachLayered;
    Calls::lastAttachLevel = level;
    reinterpret_cast<void (*)(GLenum, GLenum, GLuint, GLint)>(Calls::real.glFramebufferTexture)(target, attachment, texture, level);
}
void CountedClear(GLbitfield mask)
{
    ++Calls::clear;
    Calls::real.glClear(mask);
}

// The table is saved before any entry is replaced. Wrapping the same table twice would save the
// wrappers themselves, and the first forwarded call would then recurse without end.
void WrapEntryPoints(GLEntryPoints& gl)
{
    Calls::real = gl;
    Calls::Reset();
    gl.glGenFramebuffers = CountedGenFramebuffers;
    gl.glBindFramebuffer = RecordedBindFramebuffer;
    gl.glDrawBuffers = RecordedDrawBuffers;
    gl.glInvalidateFramebuffer = reinterpret_cast<GLProc>(RecordedInvalidateFramebuffer);
    gl.glClear = CountedClear;
    gl.glFramebufferTexture2D = reinterpret_cast<GLProc>(RecordedFramebufferTexture2D);
    gl.glFramebufferTexture = reinterpret_cast<GLProc>(RecordedFramebufferTexture);
}

class GLFramebufferSetTest : public GLTestContext
{
protected:
    void SetUp() override
    {
        GLTestContext::SetUp();
        // Done before the set is constructed, so that GL calls made on the set's behalf are
        // counted from its very first one. Needs the layer that the base SetUp provides.
        WrapEntryPoints(m_Layer->gl);
        m_Set = std::make_unique<GLFramebufferSet>(nullptr, *m_Layer);
        m_Set->InitDefaultSurfaces({0, m_Layer->GetCurrentContext()});
    }

    // Tears down in dependency order: surfaces need the layer to release their GL objects, and the
    // set keeps a pointer to the layer, so both go before the base class ends the context.
    void TearDown() override
    {
        for (RenderSurfaceGLES* surface : m_Surfaces)
        {
            // A surface stays in the list even after a test has had SurfaceDestroyed release its
            // GL objects; with a null sharedCount it is just freed here.
            if (surface->sharedCount != nullptr)
                ReleaseRenderSurfaceGLES(*m_Layer, *surface);
            GetTextureIDPool().Free(surface->textureID);
            delete surface;
        }
        m_Set.reset();
        GLTestContext::TearDown();
    }

    // A 16 x 16 surface: a texture when withTexture, else renderbuffers.
    RenderSurfaceGLES* MakeSurface(bool color, int32_t format, bool withTexture, uint32_t flags = 0)
    {
        RenderSurfaceGLES* surface = new RenderSurfaceGLES();
        surface->width = surface->height = 16;
        surface->colorSurface = color;
        surface->flags = flags;
        // Must precede the storage call, which is handed only the surface and the format and so
        // learns from the surface whether a texture is wanted.
        if (withTexture)
            surface->textureID = GetTextureIDPool().Create();
        if (color)
            CreateColorSurfaceStorageGLES(*m_Layer, *surface, format);
        else
            CreateDepthSurfaceStorageGLES(*m_Layer, *surface, format);
        // From here TearDown owns the surface; tests must not delete it.
        m_Surfaces.push_back(surface);
        return surface;
    }

    // Everything not set here keeps its default: mip level 0, all layers, no cube face, load and
    // store actions 0. A placeholder still counts as one colour surface at this point; it becomes
    // 0 in the cache key.
    static GLRenderTargetSet Targets(RenderSurfaceGLES* color, RenderSurfaceGLES* depth)
    {
        GLRenderTargetSet set;
        set.color[0] = color;
        set.colorCount = color != nullptr ? 1 : 0;
        set.depth = depth;
        return set;
    }

    std::unique_ptr<GLFramebufferSet> m_Set;
    std::vector<RenderSurfaceGLES*> m_Surfaces;
};

TEST_F(GLFramebufferSetTest, OneAttachmentSetUsedTwiceMakesOneFramebuffer)
{
    ConsoleCapture console;
    RenderSurfaceGLES* color = MakeSurface(true, 8, true);
    RenderSurfaceGLES* depth = MakeSurface(false, 92, false);
    // The default framebuffer already has a cache entry from SetUp, so the test compares against
    // this count instead of zero.
    const size_t cachedBefore = m_Set->GetCachedFramebufferCount();

    GLRenderTargetSet first = Targets(color, depth);
    GLRenderTargetSet second = Targets(color, depth);
    second.colorLoadActions[0] = kGfxLoadActionDontCare;  // actions are not part of the framebuffer
    m_Set->SetRenderTargets(first);
    const GLContextObject made = m_Set->GetOrCreateFramebuffer(first);
    m_Set->SetRenderTargets(second);
    EXPECT_EQ(m_Set->GetOrCreateFramebuffer(second), made);
    // The default framebuffer was supplied by name, not generated, which is why the total is
    // exactly one.
    EXPECT_EQ(Calls::genFramebuffers, 1);
    EXPECT_EQ(m_Set->GetCachedFramebufferCount(), cachedBefore + 1);
    EXPECT_FALSE(console.Contains("incomplete")) << console.Text();

    // Another mip level or layer is another framebuffer.
    second.mipLevel = 1;
    // The key holds the mip level as requested, so level 1 gets its own object although this
    // surface was not flagged as mipmapped.
    EXPECT_NE(m_Set->GetOrCreateFramebuffer(second).name, made.name);
    EXPECT_EQ(Calls::genFramebuffers, 2);
    // A framebuffer made elsewhere is found under its attachments.
    GLRenderTargetSet external = Targets(MakeSurface(true, 8, false), nullptr);
    // 4242 was never generated by GL. The set merely hands it back for matching attachments, and
    // as a registered name it is never deleted by the set.
    m_Set->RegisterFramebuffer(external, {4242, m_Layer->GetCurrentContext()});
    EXPECT_EQ(m_Set->GetOrCreateFramebuffer(external).name, 4242u);
}

TEST_F(GLFramebufferSetTest, PlaceholderOnlyColourDrawsToNone)
{
    RenderSurfaceGLES* placeholder = MakeSurface(true, 8, false, kSurfaceGLESPlaceholder);
    RenderSurfaceGLES* otherPlaceholder = MakeSurface(true, 8, false, kSurfaceGLESPlaceholder);
    RenderSurfaceGLES* depth = MakeSurface(false, 92, false);

    const GLContextObject framebuffer = m_Set->GetOrCreateFramebuffer(Targets(placeholder, depth));
    // The list has one entry, not zero: GL_NONE tells GL that fragment colour is written nowhere.
    EXPECT_EQ(Calls::lastDrawBuffers, std::vector<GLenum>{GL_NONE});
    // The key holds no colour for a lone placeholder, so any placeholder finds the same framebuffer.
    EXPECT_EQ(m_Set->GetOrCreateFramebuffer(Targets(otherPlaceholder, depth)), framebuffer);
    EXPECT_EQ(Calls::genFramebuffers, 1);

    // A colour target lists its attachment.
    m_Set->GetOrCreateFramebuffer(Targets(MakeSurface(true, 8, true), depth));
    // The new colour surface changes the key, so a framebuffer is created and the recorded list is
    // from this creation, not the earlier one.
    EXPECT_EQ(Calls::lastDrawBuffers, std::vector<GLenum>{GL_COLOR_ATTACHMENT0});
}

TEST_F(GLFramebufferSetTest, IncompleteFramebufferIsLoggedOnceAndKeptCached)
{
    ConsoleCapture console;
    // Nothing attached at all: GL reports a missing attachment.
    const GLRenderTargetSet empty = Targets(MakeSurface(true, 8, false, kSurfaceGLESPlaceholder), nullptr);
    // An incomplete framebuffer is still returned and cached. The cache hit on the next lookup is
    // what keeps the message from repeating.
    const GLContextObject framebuffer = m_Set->GetOrCreateFramebuffer(empty);
    EXPECT_NE(framebuffer.name, 0u);
    EXPECT_TRUE(console.Contains("framebuffer is incomplete (status 0x8CD7)")) << console.Text();

    console.Clear();
    EXPECT_EQ(m_Set->GetOrCreateFramebuffer(empty), framebuffer);
    EXPECT_EQ(Calls::genFramebuffers, 1);
    EXPECT_FALSE(console.Contains("incomplete"));
}

TEST_F(GLFramebufferSetTest, DestroyingThePendingTargetsSurfaceSwitchesToTheDefaultFramebuffer)
{
    RenderSurfaceGLES* color = MakeSurface(true, 8, true);
    RenderSurfaceGLES* kept = MakeSurface(true, 8, true);
    const GLRenderTargetSet target = Targets(color, nullptr);
    const GLContextObject keptFramebuffer = m_Set->GetOrCreateFramebuffer(Targets(kept, nullptr));

    // A set of another context caches its own framebuffer of the surface, dropped when that
    // context is current again.
    GLFramebufferSet other(nullptr, *m_Layer);
    // Uses the same layer and GL context as m_Set; only its cache is separate, which is enough to
    // observe the queued removal.
    other.InitDefaultSurfaces({0, m_Layer->GetCurrentContext()});
    other.GetOrCreateFramebuffer(target);
    const size_t otherCached = other.GetCachedFramebufferCount();

    m_Set->SetRenderTargets(target);
    m_Set->BindPendingTarget(false);
    const GLContextObject bound = m_Layer->GetBoundFramebuffer(0);
    ASSERT_NE(bound.name, 0u);
    // Counted after the bind, when the target's own framebuffer is sure to be in the cache.
    const size_t cached = m_Set->GetCachedFramebufferCount();
    const TextureID texture = color->textureID;

    ConsoleCapture console;
    GLFramebufferSet* sets[2] = {m_Set.get(), &other};
    m_Set->SurfaceDestroyed(*color, sets, 2);
    EXPECT_TRUE(console.Contains("RenderTexture warning: Destroying active render texture. Switching to main context.")) << console.Text();
    // The layer's tracked binding and the last name passed to GL are checked separately, so a
    // change to just one of them fails.
    EXPECT_EQ(m_Layer->GetBoundFramebuffer(0).name, 0u);
    EXPECT_EQ(Calls::lastBoundDraw, 0u);
    EXPECT_EQ(m_Set->GetCachedFramebufferCount(), cached - 1);
    EXPECT_EQ(GetGLTextureRecord(texture), nullptr);
    // Framebuffers of other surfaces stay, even where they share the destroyed one's unused zero names.
    const int made = Calls::genFramebuffers;
    EXPECT_EQ(m_Set->GetOrCreateFramebuffer(Targets(kept, nullptr)), keptFramebuffer);
    EXPECT_EQ(Calls::genFramebuffers, made);

    // Framebuffer objects are not shared between contexts, so the other set cannot drop its entry
    // at once. The count stays the same until ResetForContext handles the queue.
    EXPECT_EQ(other.GetCachedFramebufferCount(), otherCached);
    RenderSurfaceGLES* defaultColor = nullptr;
    RenderSurfaceGLES* defaultDepth = nullptr;
    other.ResetForContext(defaultColor, defaultDepth);
    EXPECT_EQ(other.GetCachedFramebufferCount(), otherCached - 1);
    EXPECT_TRUE(defaultColor->backBuffer && defaultColor->colorSurface);
    EXPECT_TRUE(defaultDepth->backBuffer && !defaultDepth->colorSurface);
}

TEST_F(GLFramebufferSetTest, FramebufferOfAnotherContextBindsAnInvalidName)
{
    const GLRenderTargetSet target = Targets(MakeSurface(true, 8, true), nullptr);
    m_Set->SetRenderTargets(target);
    const GLContextObject framebuffer = m_Set->GetOrCreateFramebuffer(target);
    m_Set->BindPendingTarget(false);
    EXPECT_EQ(Calls::lastBoundDraw, framebuffer.name);
    m_Set->BindCurrent(0);

    std::shared_ptr<EAGLContext> other = EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES3);
    ASSERT_TRUE(EAGLContext::SetCurrentContext(other));
    // The layer's tracked state still describes the previous context and has to be forgotten after
    // each switch.
    m_Layer->ResetState();
    m_Set->BindCurrent(1);
    // The name means nothing in this context, or could even belong to a different object there, so
    // an invalid name is bound in its place.
    EXPECT_EQ(Calls::lastBoundDraw, kGLUnknown);
    // The original context must be current again for TearDown to release the objects created in
    // it.
    ASSERT_TRUE(EAGLContext::SetCurrentContext(m_Context));
    m_Layer->ResetState();
}

TEST_F(GLFramebufferSetTest, LoadActionsFollowTheVendorRules)
{
    // A reference to the set's own flags, so the vendor branches can be chosen regardless of the
    // hardware running the test.
    GLFramebufferFeatures& features = m_Set->GetFeatures();
    ASSERT_TRUE(features.hasInvalidate);

    // Invalidating: the default framebuffer's colour, and depth and stencil when its depth has depth.
    features.invalidateUnlessPowerVROrMali = true;
    features.powerVROrMali = false;
    RenderSurfaceGLES defaultColor = *m_Set->GetDefaultColor();
    RenderSurfaceGLES defaultDepth = *m_Set->GetDefaultDepth();
    defaultDepth.format = 92;
    m_Set->InitDefaultSurfacesFrom(defaultColor, defaultDepth, {0, m_Layer->GetCurrentContext()});
    m_Set->BeginFrame();
    m_Set->BindPendingTarget(false);
    // The default framebuffer's buffers are named GL_COLOR, GL_DEPTH and GL_STENCIL; the
    // GL_COLOR_ATTACHMENT0 family applies to framebuffer objects.
    EXPECT_EQ(Calls::lastInvalidated, (std::vector<GLenum>{GL_COLOR, GL_DEPTH, GL_STENCIL}));

    // Clearing: a pass whose contents are not needed starts with a clear, unless a full clear
    // follows at once.
    features.invalidateUnlessPowerVROrMali = false;
    features.powerVROrMali = true;
    GLRenderTargetSet target = Targets(MakeSurface(true, 8, true), MakeSurface(false, 92, false));
    target.colorLoadActions[0] = kGfxLoadActionDontCare;
    target.depthLoadAction = kGfxLoadActionDontCare;
    m_Set->SetRenderTargets(target);
    Calls::clear = 0;
    m_Set->BindPendingTarget(false);
    EXPECT_EQ(Calls::clear, 1);

    const float color[4] = {0, 0, 0, 1};
    // Setting the target again makes a new pass pending, with its load actions still to be
    // handled.
    m_Set->SetRenderTargets(target);
    Calls::clear = 0;
    // Clear binds the pending target itself. Flags 1, 2 and 4 cover colour, depth and stencil, so
    // a load clear would be redundant and one glClear is expected, not two.
    m_Set->Clear(1 | 2 | 4, color, 1.0f, 0);
    EXPECT_EQ(Calls::clear, 1);
}

TEST_F(GLFramebufferSetTest, TexturesAttachAtTheLevelAndFacesTheContextAllows)
{
    ASSERT_NE(m_Layer->gl.glFramebufferTexture, nullptr);
    RenderSurfaceGLES* mipmapped = MakeSurface(true, 8, true, kSurfaceGLESMipmapped);
    // 16, 8, 4, 2 and 1 make five levels, so the last valid level is 4.
    ASSERT_EQ(GetGLTextureRecord(mipmapped->textureID)->mipCount, 5);

    GLRenderTargetSet set = Targets(mipmapped, nullptr);
    set.mipLevel = 2;
    m_Set->GetOrCreateFramebuffer(set);
    EXPECT_EQ(Calls::lastAttachLevel, 2);
    set.mipLevel = 9;  // past the chain: the last level
    m_Set->GetOrCreateFramebuffer(set);
    EXPECT_EQ(Calls::lastAttachLevel, 4);

    ConsoleCapture console;
    m_Set->GetFeatures().hasMipRendering = false;
    // Level 3 has not been used yet. Repeating 2 or 9 would find the cached framebuffer, and
    // neither the attachment nor the warning would happen.
    set.mipLevel = 3;
    m_Set->GetOrCreateFramebuffer(set);
    EXPECT_EQ(Calls::lastAttachLevel, 0);
    EXPECT_TRUE(console.Contains("Warning: Rendering to mipmap levels other than zero is not supported on this device"));

    // A cube with every layer attaches all faces at once; with a layer, the face alone.
    RenderSurfaceGLES* cube = new RenderSurfaceGLES();
    // Built by hand because the dimension must be set before storage is created, and MakeSurface
    // creates it straight away.
    cube->width = cube->height = 8;
    cube->dimension = 4;
    cube->colorSurface = true;
    cube->textureID = GetTextureIDPool().Create();
    m_Surfaces.push_back(cube);
    CreateColorSurfaceStorageGLES(*m_Layer, *cube, 8);
    ASSERT_EQ(GetGLTextureRecord(cube->textureID)->target, GLenum(GL_TEXTURE_CUBE_MAP));
    Calls::Reset();
    GLRenderTargetSet cubeSet = Targets(cube, nullptr);
    m_Set->GetOrCreateFramebuffer(cubeSet);
    EXPECT_EQ(Calls::attachLayered, 1);
    cubeSet.layer = 0;
    cubeSet.cubeFace = 2;
    m_Set->GetOrCreateFramebuffer(cubeSet);
    EXPECT_EQ(Calls::attachTexture2D, 1);
}

TEST_F(GLFramebufferSetTest, ScaledBlitOfAMultisampledSourceGoesThroughTheIntermediate)
{
    auto makeRenderbufferSurface = [this](int32_t size, int32_t samples) {
        RenderSurfaceGLES* surface = new RenderSurfaceGLES();
        surface->width = surface->height = size;
        surface->samples = samples;
        surface->colorSurface = true;
        m_Surfaces.push_back(surface);
        CreateColorSurfaceStorageGLES(*m_Layer, *surface, 8);
        return surface;
    };
    RenderSurfaceGLES* source = makeRenderbufferSurface(8, 4);
    RenderSurfaceGLES* intermediate = makeRenderbufferSurface(8, 1);
    RenderSurfaceGLES* destination = makeRenderbufferSurface(16, 1);

    m_Set->SetRenderTargets(Targets(source, nullptr));
    // 51 / 255 is exactly representable in eight bits, as are 0 and 1, and a uniform colour
    // survives resolving and filtering, so the pixels can be compared exactly.
    const float color[4] = {1.0f, 51 / 255.0f, 0.0f, 1.0f};
    m_Set->Clear(1, color, 1.0f, 0);
    GLFramebufferFeatures& features = m_Set->GetFeatures();
    // Forces the two-step path: the 8 x 8 source with 4 samples is resolved into the 8 x 8
    // intermediate, which is then scaled to 16 x 16.
    features.resolvesAndScalesInOneBlit = false;
    const GLContextObject destinationFramebuffer = m_Set->GetOrCreateColorFramebuffer(destination);
    const GLContextObject drawBefore = m_Layer->GetBoundFramebuffer(0);
    // Clear has already bound the pending target, so the current framebuffer is the source's.
    BlitFramebuffer(*m_Layer, features, m_Set->GetCurrentFramebuffer(), 3, destinationFramebuffer,
        m_Set->GetOrCreateColorFramebuffer(intermediate), RectInt(0, 0, 8, 8), RectInt(0, 0, 16, 16), 0);
    EXPECT_EQ(m_Layer->GetBoundFramebuffer(0), drawBefore);

    m_Set->SetRenderTargets(Targets(destination, nullptr));
    std::vector<uint8_t> pixels(16 * 16 * 4);
    ASSERT_TRUE(ReadPixelsGLES(*m_Set, pixels.data(), 8, 16 * 4, 0, 0, 16, 16, 0, 0));
    // Checks all 256 pixels; an unscaled 8 x 8 copy would write just 64 of them.
    for (size_t pixel = 0; pixel < pixels.size(); pixel += 4)
        ASSERT_EQ((std::vector<uint8_t>{pixels[pixel], pixels[pixel + 1], pixels[pixel + 2], pixels[pixel + 3]}), (std::vector<uint8_t>{255, 51, 0, 255})) << pixel / 4;
}
}
