/*
 * Checks how the Metal device makes, clamps, refuses and releases its render surfaces. The fixture
 * makes small 8 by 4 surfaces through the device's public calls and keeps them in a list, so that
 * teardown can destroy them while the device still exists. The tests then look at the Metal
 * textures inside the surface record and at the texture entry registered under its id, which have
 * to agree. Two tests go below that level: one fills a display's record by hand, and one releases
 * a surface's textures to have them made again.
 */
#include "Runtime/GfxDevice/metal/Frame/RenderSurfaceMetal.h"

#include "Platform/Metal/MTLTexture.h"
#include "Platform/iOS/System/DeviceLogCapture.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalTestFixture.h"
#include "Runtime/GfxDevice/metal/MetalGraphicsCaps.h"
#include "Runtime/GfxDevice/metal/Resources/TexturesMetal.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
class RenderSurfaceMetalTest : public GfxDeviceMetalTest
{
protected:
    void SetUp() override
    {
        GfxDeviceMetalTest::SetUp();
        m_Device = &Create();
        // The capabilities are changed before a test makes its first surface, because the tests
        // expect the storage modes and depth companions that follow from them.
        GetGraphicsCaps().featureFlags[9] = true;  // memoryless storage
        GetGraphicsCaps().metal[kMetalCapsDepthResolve] = true;
    }
    void TearDown() override
    {
        // Taken by reference because DestroyRenderSurface is handed the list's own pointer. This
        // runs before the base teardown, while m_Device can still be used.
        for (RenderSurfaceBase*& surface : m_Surfaces)
            m_Device->DestroyRenderSurface(surface);
        GfxDeviceMetalTest::TearDown();
    }
    // The record goes into m_Surfaces, so the returned reference holds until TearDown and a test
    // must not destroy the surface itself. In these tests dimension 2 is a plain 2D surface, 3 a
    // volume and 6 a cube array.
    RenderSurfaceMetal& Color(int32_t samples, uint32_t flags = 0, int32_t dimension = 2, int32_t format = 0)
    {
        RenderSurfaceBase* surface =
            m_Device->CreateRenderColorSurface(m_Device->CreateTextureIDAndRegister(), 8, 4, samples, 1, dimension, format, flags);
        m_Surfaces.push_back(surface);
        return *static_cast<RenderSurfaceMetal*>(surface);
    }
    RenderSurfaceMetal& Depth(int32_t samples, int32_t depthFormat, uint32_t flags = 0, int32_t dimension = 2)
    {
        RenderSurfaceBase* surface =
            m_Device->CreateRenderDepthSurface(m_Device->CreateTextureIDAndRegister(), 8, 4, samples, 4, dimension, depthFormat, flags);
        m_Surfaces.push_back(surface);
        return *static_cast<RenderSurfaceMetal*>(surface);
    }

    GfxDeviceMetal* m_Device = nullptr;
    std::vector<RenderSurfaceBase*> m_Surfaces;
};

TEST_F(RenderSurfaceMetalTest, MultisampledColourGetsAResolveTextureInItsEntry)
{
    struct Case
    {
        const char* name;
        uint32_t flags;
        uint32_t expectedStorage;
        uint32_t expectedResolveStorage;
    };
    // A memoryless texture keeps nothing after its pass, so the memoryless case expects that mode
    // for the multisampled texture only. Its resolve texture has to hold the result and is
    // expected in private storage.
    const Case cases[] = {
        {"ordinary", 0, MTLStorageModeShared, MTLStorageModeShared},
        {"memoryless", kSurfaceMemoryless, MTLStorageModeMemoryless, MTLStorageModePrivate},
    };
    for (const Case& test : cases)
    {
        RenderSurfaceMetal& surface = Color(4, test.flags);
        ASSERT_NE(surface.texture, nullptr) << test.name;
        ASSERT_NE(surface.secondTexture, nullptr) << test.name;
        EXPECT_EQ(surface.texture->TextureType(), uint32_t(MTLTextureType2DMultisample)) << test.name;
        EXPECT_EQ(surface.texture->SampleCount(), 4u) << test.name;
        EXPECT_EQ(surface.texture->StorageMode(), test.expectedStorage) << test.name;
        EXPECT_EQ(surface.secondTexture->TextureType(), uint32_t(MTLTextureType2D)) << test.name;
        EXPECT_EQ(surface.secondTexture->SampleCount(), 1u) << test.name;
        EXPECT_EQ(surface.secondTexture->StorageMode(), test.expectedResolveStorage) << test.name;
        const MetalTextureEntry* entry = TexturesMetal::GetEntry(surface.textureID);
        ASSERT_NE(entry, nullptr) << test.name;
        // Lookups by texture id go through the entry, so it must hold the very same two objects as
        // the surface and not equal copies.
        EXPECT_EQ(entry->texture, surface.texture) << test.name;
        EXPECT_EQ(entry->resolvedTexture, surface.secondTexture) << test.name;
        EXPECT_EQ(surface.flags & kSurfaceCreateFailed, 0u) << test.name;
    }
}

TEST_F(RenderSurfaceMetalTest, SampleCountsAreClampedToWhatTheDeviceSupports)
{
    // The test device supports 1, 2 and 4 samples.
    const struct
    {
        int32_t requested;
        uint64_t made;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {8, 4}};
    // Requests of 0 and 8 fall outside 1 to 4 and are moved to the nearest end. 3 lies inside that
    // range but is no supported count, so it becomes 4.
    for (const auto& test : cases)
    {
        RenderSurfaceMetal& surface = Color(test.requested);
        ASSERT_NE(surface.texture, nullptr) << test.requested;
        EXPECT_EQ(surface.texture->SampleCount(), test.made) << test.requested;
    }
}

TEST_F(RenderSurfaceMetalTest, DepthSurfacesGetStencilAndResolveTexturesAsTheFormatAsks)
{
    // Depth format 1 has no stencil, so secondTexture stays null and the stencil pixel format
    // reads as 0. Format 2, used below, adds a separate stencil texture.
    RenderSurfaceMetal& depthOnly = Depth(1, 1);
    ASSERT_NE(depthOnly.texture, nullptr);
    EXPECT_EQ(depthOnly.texture->PixelFormat(), uint32_t(MTLPixelFormatDepth32Float));
    EXPECT_EQ(depthOnly.secondTexture, nullptr);
    EXPECT_EQ(RenderSurfaceMetal::GetStencilPixelFormat(&depthOnly), 0u);

    RenderSurfaceMetal& withStencil = Depth(4, 2);
    ASSERT_NE(withStencil.secondTexture, nullptr);
    EXPECT_EQ(RenderSurfaceMetal::GetStencilPixelFormat(&withStencil), uint32_t(MTLPixelFormatStencil8));
    ASSERT_NE(withStencil.depthCompanion, nullptr);
    ASSERT_NE(withStencil.stencilCompanion, nullptr);
    EXPECT_EQ(withStencil.depthCompanion->SampleCount(), 1u);
    EXPECT_EQ(withStencil.stencilCompanion->PixelFormat(), uint32_t(MTLPixelFormatStencil8));

    // No depth resolve asked: no resolve textures.
    RenderSurfaceMetal& noResolve = Depth(4, 2, kSurfaceMetalNoDepthResolve);
    EXPECT_EQ(noResolve.depthCompanion, nullptr);
    EXPECT_EQ(noResolve.stencilCompanion, nullptr);

    // A volume depth surface is made flat.
    RenderSurfaceMetal& volume = Depth(1, 1, 0, 3);
    ASSERT_NE(volume.texture, nullptr);
    // The record itself is rewritten from dimension 3 to 2, so later code that chooses by
    // dimension agrees with the flat texture.
    EXPECT_EQ(volume.dimension, 2);
    EXPECT_EQ(volume.texture->TextureType(), uint32_t(MTLTextureType2D));
    EXPECT_EQ(volume.texture->Depth(), 1u);
}

TEST_F(RenderSurfaceMetalTest, PlaceholdersAndDisplayTexturesAreKept)
{
    RenderSurfaceMetal& placeholder = Color(1, kSurfaceMetalPlaceholder);
    EXPECT_EQ(placeholder.texture, nullptr);
    EXPECT_EQ(RenderSurfaceMetal::GetColorPixelFormat(&placeholder), 0u);
    EXPECT_EQ(RenderSurfaceMetal::GetColorPixelFormat(nullptr), 0u);

    // A display surface arrives with its texture; creation only adds the resolve texture.
    RenderSurfaceMetal* display = static_cast<RenderSurfaceMetal*>(m_Device->AllocRenderSurface(true));
    display->width = 8;
    display->height = 4;
    display->samples = 4;
    display->dimension = 2;
    MTLTextureDescriptor descriptor = MTLTextureDescriptor::Texture2D(MTLPixelFormatBGRA8Unorm, 8, 4);
    descriptor.textureType = MTLTextureType2DMultisample;
    descriptor.sampleCount = 4;
    std::shared_ptr<MTLTexture> drawable = m_MTLDevice.NewTexture(descriptor);
    drawable->SetLabel("Display");
    display->texture = drawable;
    EXPECT_TRUE(m_Device->CreateColorRenderSurfacePlatform(display, 0));
    EXPECT_EQ(display->texture, drawable);
    ASSERT_NE(display->secondTexture, nullptr);
    // The format argument passed above is 0, yet the resolve texture has the drawable's BGRA
    // format: it follows the texture that is already there.
    EXPECT_EQ(display->secondTexture->PixelFormat(), uint32_t(MTLPixelFormatBGRA8Unorm));
    EXPECT_EQ(display->secondTexture->Label(), "Display resolved");
    m_Device->DeallocRenderSurface(display);
    // Only the test's own pointer is left, which shows that freeing the record gave up the
    // surface's reference to the display texture.
    EXPECT_EQ(drawable.use_count(), 1);
}

TEST_F(RenderSurfaceMetalTest, CubeArraysAreRefusedBeforeTheDevice)
{
    // Both recorders have to exist before the surface is asked for, or they would miss its
    // messages.
    LogRecorder log;
    DeviceLogCapture deviceLog;
    RenderSurfaceMetal& surface = Color(1, 0, 6);
    EXPECT_EQ(surface.texture, nullptr);
    EXPECT_NE(surface.flags & kSurfaceCreateFailed, 0u);
    EXPECT_EQ(TexturesMetal::GetEntry(surface.textureID), nullptr);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_NE(log.entries[0].message.find("cube arrays are not supported"), std::string::npos);
    EXPECT_FALSE(deviceLog.Contains("MTLDevice:"));
}

TEST_F(RenderSurfaceMetalTest, SwitchedMultisampledTargetsLoseTheirRenderFlags)
{
    RenderSurfaceMetal& multisampled = Color(4);
    RenderSurfaceMetal& other = Color(4);
    RenderSurfaceMetal& single = Color(1);
    // None of the three is an active target here, so SetRenderSurfaceLoadFlags keeps the
    // single-sample bit instead of masking it out.
    for (RenderSurfaceMetal* surface : {&multisampled, &other, &single})
        m_Device->SetRenderSurfaceLoadFlags(surface, kSurfaceMetalRenderSingleSample);
    RenderSurfaceBase* current[2] = {&multisampled, &single};
    // From current to next, the first surface stays a target, the single-sampled one leaves and
    // the other one enters. With the last argument false, nobody loses its flags.
    RenderSurfaceBase* next[2] = {&multisampled, &other};
    RenderSurfaceMetal::ClearSwitchedRenderFlags(current, 2, nullptr, next, nullptr, false);
    EXPECT_EQ(multisampled.renderFlags, uint32_t(kSurfaceMetalRenderSingleSample)) << "stays a target";
    EXPECT_EQ(single.renderFlags, uint32_t(kSurfaceMetalRenderSingleSample)) << "single-sampled surfaces keep theirs";
    RenderSurfaceMetal::ClearSwitchedRenderFlags(current, 2, nullptr, next, nullptr, true);
    EXPECT_EQ(multisampled.renderFlags, 0u);

    // With the single-sample request a multisampled surface is remade single-sampled.
    m_Device->SetRenderSurfaceLoadFlags(&other, kSurfaceMetalRenderSingleSample);
    // Creation keeps a texture that the record already has, so the old four-sample texture must be
    // released before a new one can be made.
    RenderSurfaceMetal::ReleaseTextures(other);
    EXPECT_TRUE(m_Device->CreateColorRenderSurfacePlatform(&other, 0));
    ASSERT_NE(other.texture, nullptr);
    EXPECT_EQ(other.texture->SampleCount(), 1u);
}
}
