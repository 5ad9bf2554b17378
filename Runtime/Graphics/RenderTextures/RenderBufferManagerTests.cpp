/*
 * Checks how temporary textures and buffers are lent, taken back, reused and collected, on a test
 * device instead of a real one. The fixture owns its own manager, so counts and name numbers start
 * afresh in each test. Tests borrow, return and borrow again, then compare pointers to tell a
 * reused texture from a new one, and look up instance ids to tell whether a collected one is gone.
 * Tests of relative sizes first put a camera with a known target in place, which has to be removed
 * before the device goes.
 */
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"

namespace
{
typedef RenderBufferManager Buffers;

// A manager of its own over a device that can make every render texture up to 1024 pixels;
// whatever the test leaves is destroyed with the manager's textures.
class RenderBufferManagerTest : public RenderTextureDeviceTest
{
protected:
    // The order matters: the render manager lets go of the camera before the camera is destroyed,
    // and textures are released before the base class tears down what they were made with.
    void TearDown() override
    {
        if (m_Device)
        {
            GetRenderManager().SetCurrentCamera(nullptr);
            if (m_Camera != nullptr)
                Object::DestroySingleObject(m_Camera);
            // Must be called here, because the manager's destructor would only forget its textures
            // and leave the objects alive.
            m_Buffers.ReleaseAll();
        }
        RenderTextureDeviceTest::TearDown();
    }

    // Fixes depth bits, colour format and read/write mode at 0, so two calls with the same
    // arguments describe the same texture and can share one.
    RenderTexture* Get(int32_t width, int32_t height, uint32_t requestFlags = 0, int32_t antiAliasing = 1)
    {
        return m_Buffers.GetTempBuffer(width, height, 0, 0, 0, requestFlags, antiAliasing);
    }

    // Takes an id rather than a pointer, since after a collection the pointer may refer to a
    // destroyed object. Tests therefore note the id while the texture still exists.
    bool Alive(int32_t instanceID) const { return Object::IDToPointer(instanceID) != nullptr; }

    // Call it at most once in a test: TearDown destroys the one camera kept in m_Camera, so a
    // second call would leave the first alive.
    void RenderWithCamera(int32_t width, int32_t height)
    {
        m_Target.width = width;
        m_Target.height = height;
        m_Target.colorSurface = true;
        m_Camera = static_cast<Camera*>(Object::Produce(&Camera::s_TypeRecord, &Camera::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        m_Camera->Reset();
        m_Camera->SetTargetBuffers(&m_Target, nullptr);
        GetRenderManager().SetCurrentCamera(m_Camera);
    }

    RenderBufferManager m_Buffers;
    // A member rather than a local, so the address given to the camera stays valid until TearDown
    // has destroyed the camera.
    RenderSurfaceBase m_Target;
    Camera* m_Camera = nullptr;
};

TEST_F(RenderBufferManagerTest, EqualRequestsGetNumberedTexturesAndAReturnedOneServesTheNext)
{
    RenderTexture* first = Get(64, 32);
    RenderTexture* second = Get(64, 32);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_STREQ(first->GetName(), "TempBuffer 1 64x32");
    EXPECT_STREQ(second->GetName(), "TempBuffer 2 64x32");
    EXPECT_EQ(first->GetHideFlags(), 61u);
    EXPECT_TRUE(first->IsCreated());
    EXPECT_EQ(m_Buffers.GetLentCount(), 2u);

    m_Buffers.ReleaseTempBuffer(first);
    EXPECT_EQ(m_Buffers.GetFreeCount(), 1u);
    RenderTexture* other = Get(32, 32);
    EXPECT_NE(other, first);
    first->SetFilterMode(0);
    m_Buffers.ReleaseTempBuffer(first);
    RenderTexture* again = Get(64, 32);
    EXPECT_EQ(again, first);
    // Reuse starts from default sampling settings.
    EXPECT_EQ(again->GetSettings().m_FilterMode, GLTextureSettings().m_FilterMode);
    EXPECT_EQ(m_Buffers.GetFreeCount(), 0u);
    // The three lent ones are second, other and again. Four requests made three textures, because
    // the last was served from the free list.
    EXPECT_EQ(m_Buffers.GetLentCount(), 3u);
    EXPECT_EQ(m_Buffers.GetCreatedCount(), 3u);
}

TEST_F(RenderBufferManagerTest, AMipMappedRequestOnADeviceWithoutRenderTextureMipsIsReused)
{
    GetGraphicsCaps().hasRenderTextureMips = false;
    RenderTextureDescriptor desc;
    desc.width = 64;
    desc.height = 64;
    desc.flags |= RenderTextureDescriptor::kFlagMipMap;
    // The call adjusts its argument in place, so the untouched description is kept in desc and
    // copied again for the second request. Both requests lose the mip flag the same way; were a
    // texture filed under the unadjusted description, or looked up by it, the second request would
    // miss.
    RenderTextureDescriptor request = desc;
    RenderTexture* texture = m_Buffers.CreateOrReuseTempBuffer(request);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDescriptor().flags & RenderTextureDescriptor::kFlagMipMap, 0u);
    m_Buffers.ReleaseTempBuffer(texture);
    request = desc;
    EXPECT_EQ(m_Buffers.CreateOrReuseTempBuffer(request), texture);
}

TEST_F(RenderBufferManagerTest, RequestFlagsBecomeTheDescriptor)
{
    // 24 depth bits exceed 16 and so become depth format 2, the four-byte one, while the 16 bits
    // asked for further down give format 1.
    RenderTexture* texture = m_Buffers.GetTempBuffer(16, 16, 24, 0, Buffers::kReadWriteLinear,
        Buffers::kRequestNoSurfacesYet | Buffers::kRequestRandomWrite | Buffers::kRequest2DArray, 2);
    ASSERT_NE(texture, nullptr);
    const RenderTextureDescriptor& desc = texture->GetDescriptor();
    EXPECT_EQ(desc.dimension, 5);
    EXPECT_EQ(desc.depthFormat, 2);
    EXPECT_EQ(desc.samples, 2);
    // Compared for equality, so a bit that was not asked for, such as sRGB in a linear request,
    // fails the test too.
    EXPECT_EQ(desc.flags, uint32_t(RenderTextureDescriptor::kFlagAutoGenerateMips | RenderTextureDescriptor::kFlagAllowVerticalFlip
        | RenderTextureDescriptor::kFlagCreatedFromScript | RenderTextureDescriptor::kFlagRandomWrite));
    // The borrower makes the surfaces itself.
    EXPECT_FALSE(texture->IsCreated());

    RenderTexture* shallow = m_Buffers.GetTempBuffer(16, 16, 16, 0, 0, Buffers::kRequestCube, 1);
    ASSERT_NE(shallow, nullptr);
    EXPECT_EQ(shallow->GetDescriptor().dimension, 4);
    EXPECT_EQ(shallow->GetDescriptor().depthFormat, 1);
}

TEST_F(RenderBufferManagerTest, RequestsThatCannotBeMetGiveNullSilently)
{
    struct Case
    {
        const char* name;
        int32_t width, height;
        uint32_t flags;
        int32_t antiAliasing;
    };
    const Case cases[] = {
        {"cube not a power of two", 100, 100, Buffers::kRequestCube, 1},
        {"cube not square", 64, 32, Buffers::kRequestCube, 1},
        {"cube of the viewport size", 0, 0, Buffers::kRequestCube, 1},
        {"no anti-aliasing value", 64, 64, 0, 0},
        {"viewport size without a camera", 0, 64, 0, 1},
        {"fraction of the viewport without a camera", -2, 64, 0, 1},
    };
    LogRecorder log;
    for (const Case& test : cases)
        EXPECT_EQ(Get(test.width, test.height, test.flags, test.antiAliasing), nullptr) << test.name;
    // ValidateCreate logs an error for a bad cube, so an empty log shows that the manager turns
    // those requests down before getting that far.
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(m_Buffers.GetCreatedCount(), 0u);
}

TEST_F(RenderBufferManagerTest, RelativeSizesFollowTheRenderingCamerasViewport)
{
    RenderWithCamera(1024, 768);
    // -2 divides the viewport width, 1024 / 2 = 512, and 0 takes the height of 768 whole. The name
    // carries the resolved size, not the requested one.
    RenderTexture* texture = Get(-2, 0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDescriptor().width, 512);
    EXPECT_EQ(texture->GetDescriptor().height, 768);
    EXPECT_STREQ(texture->GetName(), "TempBuffer 1 512x768");
}

TEST_F(RenderBufferManagerTest, AReturnedTextureDiesAtTheSixteenthCollection)
{
    RenderTexture* kept = Get(32, 32);
    RenderTexture* lent = Get(32, 32);
    const int32_t keptID = kept->GetInstanceID();
    const int32_t lentID = lent->GetInstanceID();
    m_Buffers.ReleaseTempBuffer(kept);
    // The texture was returned at frame 0, so after collection n its age is n. At 15 the test 15 >
    // 15 fails and it stays; the sixteenth collection makes it 16 > 15.
    for (int32_t collection = 1; collection <= 15; ++collection)
        EXPECT_EQ(m_Buffers.GarbageCollect(15), 0u) << collection;
    EXPECT_TRUE(Alive(keptID));
    EXPECT_EQ(m_Buffers.GarbageCollect(15), 1u);
    EXPECT_FALSE(Alive(keptID));
    EXPECT_EQ(m_Buffers.GetFreeCount(), 0u);
    // Lent textures are never collected; age 0 takes every returned one at the next collection.
    EXPECT_TRUE(Alive(lentID));
    m_Buffers.ReleaseTempBuffer(lent);
    // Returned at frame 16 and collected at frame 17, the texture has age 1, which is more than 0.
    EXPECT_EQ(m_Buffers.GarbageCollect(0), 1u);
    EXPECT_FALSE(Alive(lentID));
}

TEST_F(RenderBufferManagerTest, OnlyTheOlderTexturesOfADescriptorAreCollected)
{
    RenderTexture* older = Get(32, 32);
    RenderTexture* newer = Get(32, 32);
    const int32_t olderID = older->GetInstanceID();
    const int32_t newerID = newer->GetInstanceID();
    m_Buffers.ReleaseTempBuffer(older);
    for (int32_t collection = 0; collection < 10; ++collection)
        m_Buffers.GarbageCollect(15);
    m_Buffers.ReleaseTempBuffer(newer);
    // The older texture was returned at frame 0 and the newer at frame 10. At frame 16 their ages
    // are 16 and 6, so a limit of 15 takes just the older.
    for (int32_t collection = 0; collection < 6; ++collection)
        m_Buffers.GarbageCollect(15);
    EXPECT_FALSE(Alive(olderID));
    EXPECT_TRUE(Alive(newerID));
    // The newest returned one is lent first.
    EXPECT_EQ(Get(32, 32), newer);
}

TEST_F(RenderBufferManagerTest, ReleasingTwiceOrANonTemporaryIsRefusedAndNeverSharesATexture)
{
    ScopedTexture<RenderTexture> foreign;
    RenderTexture* temporary = Get(16, 16);
    LogRecorder log;
    m_Buffers.ReleaseTempBuffer(foreign.texture);
    m_Buffers.ReleaseTempBuffer(nullptr);
    m_Buffers.ReleaseTempBuffer(temporary);
    m_Buffers.ReleaseTempBuffer(temporary);
    // The two errors come from the foreign texture and the second return; the null and the first
    // return log nothing.
    ASSERT_EQ(log.OfType(kLogTypeError).size(), 2u);
    EXPECT_EQ(log.entries[0].message, "Attempting to release a non-temporary RenderTexture as a temporary texture.");
    EXPECT_EQ(log.entries[0].instanceID, foreign->GetInstanceID());
    EXPECT_EQ(log.entries[1].instanceID, temporary->GetInstanceID());
    EXPECT_EQ(m_Buffers.GetFreeCount(), 1u);

    // Had the second return listed the texture again, both requests would get the same one and two
    // borrowers would draw over each other.
    RenderTexture* first = Get(16, 16);
    RenderTexture* second = Get(16, 16);
    EXPECT_EQ(first, temporary);
    EXPECT_NE(second, first);
}

TEST_F(RenderBufferManagerTest, TexturesDestroyedElsewhereAreForgotten)
{
    RenderTexture* returned = Get(16, 16);
    m_Buffers.ReleaseTempBuffer(returned);
    // The free list still has an entry for this texture. The next equal request has to notice that
    // its id no longer leads to an object, drop the entry and make a new texture.
    Object::DestroySingleObject(returned);
    RenderTexture* lent = Get(16, 16);
    ASSERT_NE(lent, nullptr);
    EXPECT_NE(lent->GetInstanceID(), 0);
    EXPECT_EQ(m_Buffers.GetFreeCount(), 0u);
    Object::DestroySingleObject(lent);
    m_Buffers.ReleaseAll();
    EXPECT_EQ(m_Buffers.GetLentCount(), 0u);
}

TEST_F(RenderBufferManagerTest, ReturnedBuffersServeEqualRequestsUntilCollected)
{
    GfxBuffer* buffer = m_Buffers.GetTempGfxBuffer(256, 128, 0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->desc.size, 256u);
    m_Buffers.ReleaseTempGfxBuffer(buffer);
    m_Buffers.ReleaseTempGfxBuffer(buffer);   // listed once only
    GfxBuffer* otherMode = m_Buffers.GetTempGfxBuffer(256, 128, 1);
    EXPECT_NE(otherMode, buffer);
    EXPECT_EQ(m_Buffers.GetTempGfxBuffer(256, 128, 0), buffer);
    // The buffer was returned twice but lent again just once, so this request must find the list
    // empty and get a new one.
    GfxBuffer* fresh = m_Buffers.GetTempGfxBuffer(256, 128, 0);
    EXPECT_NE(fresh, buffer);

    m_Buffers.ReleaseTempGfxBuffer(buffer);
    m_Buffers.ReleaseTempGfxBuffer(fresh);
    m_Buffers.ReleaseTempGfxBuffer(otherMode);
    // The three buffers have age 1 here, within the limit of 15. The next collection makes it 2,
    // which exceeds 0, and takes them all.
    EXPECT_EQ(m_Buffers.GarbageCollect(15), 0u);
    EXPECT_EQ(m_Buffers.GarbageCollect(0), 3u);
}
}

TEST_F(RenderBufferManagerTest, LendingAndTakingBackNotifyTheDeviceOncePerSurface)
{
    RenderTexture* texture = m_Buffers.GetTempBuffer(64, 64, 0, 0, 0, 0, 4);
    ASSERT_NE(texture, nullptr);
    // These surfaces exist because four samples need a separate resolve surface on this device,
    // and because Create makes a depth surface even when no depth bits were requested.
    ASSERT_NE(texture->GetResolveSurface(), nullptr);
    ASSERT_NE(texture->GetDepthSurface(), nullptr);
    // kind, then c(olour), r(esolve) or d(epth), then + for true (or the reuse arguments 0, 1,
    // false, 1.0) and - for false.
    auto calls = [&]() {
        std::string text;
        for (const TextureTestDevice::Notification& call : Device().notifications)
        {
            const char surface = call.surface == texture->GetColorSurface() ? 'c'
                : call.surface == texture->GetResolveSurface() ? 'r'
                : call.surface == texture->GetDepthSurface() ? 'd' : '?';
            text += call.kind + surface + (call.flag ? "+ " : "- ");
        }
        // Cleared at each call, so every check sees only what happened since the one before.
        Device().notifications.clear();
        return text;
    };
    EXPECT_EQ(calls(), "SAc+ SAr+ SB0d+ ");
    m_Buffers.ReleaseTempBuffer(texture);
    EXPECT_EQ(calls(), "Ac- Ar- Bd- ");
    EXPECT_EQ(m_Buffers.GetTempBuffer(64, 64, 0, 0, 0, 0, 4), texture);
    EXPECT_EQ(calls(), "SAc+ SAr+ SB0d+ ");

    // A refused release tells the device nothing.
    ScopedTexture<RenderTexture> plain;
    // It must have surfaces: NotifyTemporaryReleased returns at once for a texture without them,
    // and the check below would then pass without proving anything.
    ASSERT_TRUE(plain->Create());
    LogRecorder log;
    m_Buffers.ReleaseTempBuffer(plain.texture);
    EXPECT_EQ(calls(), "");
}
