/*
 * Checks what remains of a render target after a pass, an explicit resolve, mip generation or a
 * discard. The first test runs StoreActionFor over a table with the capability switched both ways.
 * The others use MetalSurfaceOperationsTest, which makes surfaces on a Metal device, queues the
 * operation, submits and waits, then reads the texels back or inspects the surface records.
 */
#include "Runtime/GfxDevice/metal/Frame/MetalStoreAction.h"

#include <gtest/gtest.h>

#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLRenderPass.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalTestFixture.h"
#include "Runtime/GfxDevice/metal/MetalGraphicsCaps.h"
#include "Runtime/GfxDevice/metal/Resources/TexturesMetal.h"

namespace
{
// Each row gives the inputs, the device capability and the expected Metal action. The last two
// rows differ only in the capability: the single-sample flag forces a plain store without it and
// is ignored with it, where don't care still resolves.
TEST(MetalStoreAction, ResolvesWhenThereIsAResolveTextureAndStoresOnlyWhatIsKept)
{
    struct Case
    {
        uint8_t store;
        uint32_t renderFlags;
        bool hasResolve;
        bool storeAndResolve;
        uint32_t expected;
    };
    const Case cases[] = {
        {3, 0, true, true, MTLStoreActionMultisampleResolve},
        {1, 0, true, true, MTLStoreActionMultisampleResolve},
        {0, 0, true, true, MTLStoreActionStoreAndMultisampleResolve},
        {2, 0, true, true, MTLStoreActionStoreAndMultisampleResolve},
        {0, 0, true, false, MTLStoreActionMultisampleResolve},
        {0, 0, false, true, MTLStoreActionStore},
        {1, 0, false, true, MTLStoreActionStore},
        {3, 0, false, true, MTLStoreActionDontCare},
        {3, kSurfaceMetalRenderSingleSample, true, false, MTLStoreActionStore},
        {3, kSurfaceMetalRenderSingleSample, true, true, MTLStoreActionMultisampleResolve},
    };
    // A reference into the global caps, so assigning to it changes what StoreActionFor reads. The
    // old value is put back after the loop, because later tests share the same caps.
    bool& capability = GetGraphicsCaps().metal[kMetalCapsStoreAndResolve];
    const bool saved = capability;
    for (const Case& test : cases)
    {
        capability = test.storeAndResolve;
        EXPECT_EQ(StoreActionFor(test.store, test.renderFlags, test.hasResolve), test.expected)
            << int(test.store) << " flags " << test.renderFlags << " resolve " << test.hasResolve << " store-and-resolve " << test.storeAndResolve;
    }
    capability = saved;
}

// Gives each test a fresh device and keeps track of the surfaces it makes, so a test body can
// create them freely without destroying them.
class MetalSurfaceOperationsTest : public GfxDeviceMetalTest
{
protected:
    void SetUp() override
    {
        GfxDeviceMetalTest::SetUp();
        m_Device = &Create();
    }
    void TearDown() override
    {
        // Surfaces are destroyed through the device, so this has to happen before the base class
        // tears down.
        for (RenderSurfaceBase*& surface : m_Surfaces)
            m_Device->DestroyRenderSurface(surface);
        GfxDeviceMetalTest::TearDown();
    }
    // Makes a single-sampled surface and records it for TearDown. The list holds pointers, so the
    // returned reference stays valid when the list grows.
    RenderSurfaceMetal& Surface(bool color, int32_t width, int32_t height, int32_t format, uint32_t flags = 0)
    {
        const TextureID id = m_Device->CreateTextureIDAndRegister();
        RenderSurfaceBase* surface = color ? m_Device->CreateRenderColorSurface(id, width, height, 1, 1, 2, format, flags)
                                           : m_Device->CreateRenderDepthSurface(id, width, height, 1, 1, 2, format, flags);
        m_Surfaces.push_back(surface);
        return *static_cast<RenderSurfaceMetal*>(surface);
    }
    // Makes the given depth surface the active one beside the back-buffer colour; null leaves no
    // active depth.
    void UseDepth(RenderSurfaceBase* depth)
    {
        GfxRenderTargetSetup setup;
        setup.color[0] = m_Device->GetBackBufferColorSurface();
        setup.colorCount = 1;
        setup.depth = depth;
        m_Device->SetRenderTargetsImpl(setup);
    }
    // Submits what has been recorded and waits for it, which the texture reads afterwards depend
    // on.
    void RunGPU() { Encoder().SubmitCommandBuffer(kMetalSubmitWaitCompleted); }

    GfxDeviceMetal* m_Device = nullptr;
    std::vector<RenderSurfaceBase*> m_Surfaces;
};

// Queues three resolves and runs them together: one with no active depth, one into a 2 x 2
// destination too small for the 4 x 4 source, and one that fits. Only the last may overwrite its
// marker.
TEST_F(MetalSurfaceOperationsTest, DepthResolveCopiesOnlyFromAnActiveDepthTextureIntoOneLargeEnough)
{
    RenderSurfaceMetal& depth = Surface(false, 4, 4, 1);
    ASSERT_NE(depth.texture, nullptr);
    std::vector<float> values(16);
    // Gives each texel its own value, i / 16, so the last one, at (3, 3), holds 15 / 16. That can
    // be mistaken neither for the marker nor for a cleared depth.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = float(i) / 16.0f;
    depth.texture->ReplaceRegion(MTLRegion::Make2D(0, 0, 4, 4), 0, 0, values.data(), 16, 0);

    // Each destination gets a marker first: a refused copy leaves it.
    const float marker = -1.0f;
    const auto MarkedDestination = [&](int32_t size) -> RenderSurfaceMetal& {
        RenderSurfaceMetal& destination = Surface(false, size, size, 1);
        std::vector<float> fill(size_t(size * size), marker);
        destination.texture->ReplaceRegion(MTLRegion::Make2D(0, 0, size, size), 0, 0, fill.data(), uint64_t(size) * 4, 0);
        return destination;
    };
    // Reads texel (3, 3), which exists only in the 4 x 4 surfaces; the 2 x 2 one is read at (1, 1)
    // further down.
    const auto FirstValue = [](const RenderSurfaceMetal& surface) {
        float value = 0.0f;
        surface.texture->GetBytes(&value, 4, 0, MTLRegion::Make2D(3, 3, 1, 1), 0, 0);
        return value;
    };

    RenderSurfaceMetal& noActiveDepth = MarkedDestination(4);
    UseDepth(nullptr);
    m_Device->ResolveDepthSurface(&depth, &noActiveDepth);
    RenderSurfaceMetal& smaller = MarkedDestination(2);
    UseDepth(&depth);
    m_Device->ResolveDepthSurface(&depth, &smaller);
    RenderSurfaceMetal& fits = MarkedDestination(4);
    // The source is null here, so the copy has to come from the active depth surface bound above.
    m_Device->ResolveDepthSurface(nullptr, &fits);
    RunGPU();
    EXPECT_EQ(FirstValue(noActiveDepth), marker);
    float corner = 0.0f;
    smaller.texture->GetBytes(&corner, 4, 0, MTLRegion::Make2D(1, 1, 1, 1), 0, 0);
    EXPECT_EQ(corner, marker);
    EXPECT_EQ(FirstValue(fits), 15.0f / 16.0f);
    UseDepth(nullptr);
}

// The single texel of level 1 must be the mean of the four in level 0: red (0 + 4 + 8 + 12) / 4 =
// 6, green (10 + 20 + 30 + 40) / 4 = 25, blue (200 + 100 + 0 + 100) / 4 = 100.
TEST_F(MetalSurfaceOperationsTest, GeneratedMipsAverageTheLevelAbove)
{
    RenderSurfaceMetal& surface = Surface(true, 2, 2, 0, kSurfaceMetalMipChain);
    ASSERT_NE(surface.texture, nullptr);
    ASSERT_EQ(surface.texture->MipmapLevelCount(), 2u);
    const uint8_t pixels[16] = {0, 10, 200, 255, 4, 20, 100, 255, 8, 30, 0, 255, 12, 40, 100, 255};
    surface.texture->ReplaceRegion(MTLRegion::Make2D(0, 0, 2, 2), 0, 0, pixels, 8, 0);
    m_Device->GenerateRenderSurfaceMips(&surface);
    RunGPU();
    uint8_t mip[4] = {};
    ASSERT_TRUE(surface.texture->GetBytes(mip, 4, 0, MTLRegion::Make2D(0, 0, 1, 1), 1, 0));
    const uint8_t expected[4] = {6, 25, 100, 255};
    EXPECT_EQ(std::memcmp(mip, expected, 4), 0);

    // Without a mip chain nothing is generated.
    RenderSurfaceMetal& flat = Surface(true, 2, 2, 0);
    m_Device->GenerateRenderSurfaceMips(&flat);
    EXPECT_EQ(m_Queue->LastCommandBuffer(), nullptr);
}

// The resolve is expected to share the source's resolve texture by pointer, not to copy texels, so
// both surfaces refer to one texture afterwards.
TEST_F(MetalSurfaceOperationsTest, ColourResolveHandsTheResolveTextureOnAndDiscardMarksTheTarget)
{
    // Created directly because Surface makes single-sampled targets; with 4 samples the surface
    // gets the second texture the resolve hands on.
    RenderSurfaceMetal& source = *static_cast<RenderSurfaceMetal*>(
        m_Device->CreateRenderColorSurface(m_Device->CreateTextureIDAndRegister(), 4, 4, 4, 1, 2, 0, 0));
    m_Surfaces.push_back(&source);
    RenderSurfaceMetal& destination = Surface(true, 4, 4, 0);
    ASSERT_NE(source.secondTexture, nullptr);
    m_Device->ResolveColorSurface(&source, &destination);
    EXPECT_EQ(destination.texture, source.secondTexture);
    // The texture table must follow as well, or lookups by the destination's ID would still find
    // its old texture.
    EXPECT_EQ(TexturesMetal::GetEntry(destination.textureID)->texture, source.secondTexture);

    GfxRenderTargetSetup setup;
    setup.color[0] = &destination;
    setup.colorCount = 1;
    m_Device->SetRenderTargetsImpl(setup);
    RenderSurfaceBase* discarded = &destination;
    m_Device->DiscardContents(discarded);
    EXPECT_EQ(destination.loadAction, 2);
    // The discard reaches the active targets too: 3 is the engine's don't care, which
    // StoreActionFor turns into no store when there is nothing to resolve.
    EXPECT_EQ(m_Device->GetActiveRenderTargets().colorStoreAction[0], 3);
    // Puts the back buffer in place again, so the destination is no longer a target when TearDown
    // destroys it.
    UseDepth(nullptr);
}
}
