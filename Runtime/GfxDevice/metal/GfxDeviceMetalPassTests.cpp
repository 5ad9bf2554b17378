/*
 * Checks what the Metal device makes of engine calls at the level of render passes: load and store
 * actions, resolves, mip generation, viewports, labels, attachment slots and render flags. A
 * typical test binds surfaces with Target, opens the pass with a clear or EnsureRenderPass, and
 * inspects the open descriptor through Pass. Where contents matter, EndAndRun finishes the work
 * and the texture's bytes are compared with a computed fill. Surfaces are gathered in m_Surfaces
 * and destroyed in TearDown, once no pass is open. The graphics caps are shared by the process, so
 * a test that changes one needs it put back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLRenderPass.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalTestFixture.h"
#include "Runtime/GfxDevice/metal/MetalGraphicsCaps.h"
#include "Runtime/Math/Color/ColorRGBAf.h"

namespace
{
class GfxDeviceMetalPassTest : public GfxDeviceMetalTest
{
protected:
    void SetUp() override
    {
        GfxDeviceMetalTest::SetUp();
        m_Device = &Create();
        // Tests overwrite this capability, so its value is kept here for TearDown to restore.
        m_SavedDeferred = GetGraphicsCaps().metal[kMetalCapsDeferredStoreActions];
    }
    void TearDown() override
    {
        // A test may finish with its pass still open, as the multisample test does, so the pass is
        // dropped before the surfaces it draws into are destroyed.
        m_Device->EndRenderPass(false);
        for (RenderSurfaceBase*& surface : m_Surfaces)
            m_Device->DestroyRenderSurface(surface);
        GetGraphicsCaps().metal[kMetalCapsDeferredStoreActions] = m_SavedDeferred;
        GfxDeviceMetalTest::TearDown();
    }
    // Makes a 4 x 4 colour surface that lives until TearDown. m_Surfaces holds pointers, so
    // references returned earlier stay valid when it grows.
    RenderSurfaceMetal& Color(int32_t samples, uint32_t flags = 0)
    {
        RenderSurfaceBase* surface = m_Device->CreateRenderColorSurface(m_Device->CreateTextureIDAndRegister(), 4, 4, samples, 1, 2, 0, flags);
        m_Surfaces.push_back(surface);
        return *static_cast<RenderSurfaceMetal*>(surface);
    }
    RenderSurfaceMetal& Depth()
    {
        RenderSurfaceBase* surface = m_Device->CreateRenderDepthSurface(m_Device->CreateTextureIDAndRegister(), 4, 4, 1, 1, 2, 2, 0);
        m_Surfaces.push_back(surface);
        return *static_cast<RenderSurfaceMetal*>(surface);
    }
    // Gives colour and depth the same load and store action. Load action 0 keeps the old contents:
    // the tests expect it to become MTLLoadActionLoad. A null depth binds colour alone.
    void Target(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint8_t loadAction = 0, uint8_t storeAction = 0)
    {
        GfxRenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = 1;
        setup.depth = depth;
        setup.colorLoadAction[0] = setup.depthLoadAction = loadAction;
        setup.colorStoreAction[0] = setup.depthStoreAction = storeAction;
        m_Device->SetRenderTargetsImpl(setup);
    }
    // With no pass open this records a failure and returns an empty descriptor, so the test
    // carries on without reading through null. The tests look at the result while the pass is
    // still open.
    const MTLRenderPassDescriptor& Pass() const
    {
        const MTLRenderPassDescriptor* pass = m_Device->GetOpenPassDescriptor();
        EXPECT_NE(pass, nullptr);
        static const MTLRenderPassDescriptor s_None;
        return pass != nullptr ? *pass : s_None;
    }
    // Waits for the command buffer to complete, so that texture bytes read afterwards are those
    // the pass left.
    void EndAndRun()
    {
        m_Device->EndRenderPass(true);
        Encoder().SubmitCommandBuffer(kMetalSubmitWaitCompleted);
    }
    // Every pixel of an RGBA8 or BGRA8 texture holding the colour (channels of 0 to 255).
    static std::vector<uint8_t> Filled(const MTLTexture& texture, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        // The expected bytes follow the texture's own channel order: (64, 128, 191, 255) becomes
        // 191, 128, 64, 255 in a BGRA texture.
        const bool bgra = texture.PixelFormat() == MTLPixelFormatBGRA8Unorm || texture.PixelFormat() == MTLPixelFormatBGRA8Unorm_sRGB;
        const uint8_t texel[4] = {bgra ? b : r, g, bgra ? r : b, a};
        std::vector<uint8_t> pixels;
        for (uint64_t pixel = 0; pixel < texture.Width() * texture.Height(); ++pixel)
            pixels.insert(pixels.end(), texel, texel + 4);
        return pixels;
    }
    // Copies level 0 of the first slice, 64 bytes for the 4 x 4 colour surfaces, so a later pass
    // cannot change what was read.
    static std::vector<uint8_t> Pixels(const MTLTexture& texture)
    {
        const uint8_t* bytes = texture.ImageBytes(0, 0, 0);
        return std::vector<uint8_t>(bytes, bytes + texture.ImageSize(0));
    }

    GfxDeviceMetal* m_Device = nullptr;
    std::vector<RenderSurfaceBase*> m_Surfaces;
    bool m_SavedDeferred = false;
};

TEST_F(GfxDeviceMetalPassTest, AColourClearOpensThePassWithClearLoadActions)
{
    RenderSurfaceMetal& color = Color(1);
    RenderSurfaceMetal& depth = Depth();
    Target(&color, &depth, 0);
    EXPECT_EQ(m_Device->GetOpenPassDescriptor(), nullptr) << "passes open lazily";
    // Flag 1 clears colour alone, so depth and stencil are expected to load although a depth value
    // is passed too.
    m_Device->Clear(1, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), 0.25f, 0);
    const MTLRenderPassDescriptor& pass = Pass();
    EXPECT_EQ(pass.colorAttachments[0].loadAction, uint32_t(MTLLoadActionClear));
    EXPECT_EQ(pass.colorAttachments[0].clearColor[1], 0.5);
    EXPECT_EQ(pass.depthAttachment.loadAction, uint32_t(MTLLoadActionLoad));
    EXPECT_EQ(pass.stencilAttachment.loadAction, uint32_t(MTLLoadActionLoad));

    // The same targets with other load actions change nothing: the pass stays open.
    const std::shared_ptr<MTLRenderCommandEncoder> open = Encoder().RenderEncoder();
    Target(&color, &depth, 2, 3);
    // Compares encoders by identity. Holding the earlier one in a shared pointer also keeps a new
    // encoder from being given the same address.
    EXPECT_EQ(Encoder().RenderEncoder(), open);

    EndAndRun();
    // The clear colour scaled to bytes: 0.25 * 255 = 63.75 rounds to 64, 127.5 to 128 and 191.25
    // to 191.
    EXPECT_EQ(Pixels(*color.texture), Filled(*color.texture, 64, 128, 191, 255));

    // The next pass that loads sees what this one stored.
    Target(m_Device->GetBackBufferColorSurface(), nullptr);
    // Coming back from the back buffer makes this a real change of targets, and load action 0 asks
    // for the stored colour to be kept.
    Target(&color, nullptr, 0, 0);
    m_Device->EnsureRenderPass();
    EXPECT_EQ(Pass().colorAttachments[0].loadAction, uint32_t(MTLLoadActionLoad));
    EndAndRun();
    EXPECT_EQ(Pixels(*color.texture), Filled(*color.texture, 64, 128, 191, 255));
}

TEST_F(GfxDeviceMetalPassTest, DepthClearsAreStoredReversed)
{
    RenderSurfaceMetal& color = Color(1);
    RenderSurfaceMetal& depth = Depth();
    Target(&color, &depth);
    // Flag 2 clears depth alone. The engine's 0.25 is stored as 1 - 0.25 = 0.75, in the descriptor
    // as well as in the texture.
    m_Device->Clear(2, ColorRGBAf(0, 0, 0, 0), 0.25f, 0);
    EXPECT_EQ(Pass().depthAttachment.clearDepth, 0.75);
    EXPECT_EQ(Pass().depthAttachment.loadAction, uint32_t(MTLLoadActionClear));
    EXPECT_EQ(Pass().colorAttachments[0].loadAction, uint32_t(MTLLoadActionLoad));
    EndAndRun();
    float stored = 0.0f;
    // Reads the first texel as a 32-bit float. 0.75 is exact in binary, so the test below can ask
    // for equality.
    std::memcpy(&stored, depth.texture->ImageBytes(0, 0, 0), 4);
    EXPECT_EQ(stored, 0.75f);
}

TEST_F(GfxDeviceMetalPassTest, DeferredStoreActionsAreChosenAtTheEndOfThePass)
{
    // Set before the pass opens, as it decides whether the descriptor carries a final store action
    // or MTLStoreActionUnknown.
    GetGraphicsCaps().metal[kMetalCapsDeferredStoreActions] = true;
    RenderSurfaceMetal& color = Color(1);
    Target(&color, nullptr);
    m_Device->EnsureRenderPass();
    EXPECT_EQ(Pass().colorAttachments[0].storeAction, uint32_t(MTLStoreActionUnknown));
    // A discard during the pass drops the contents at its end.
    RenderSurfaceBase* discarded = &color;
    m_Device->DiscardContents(discarded);
    // Kept from before the pass ends, because its recorded calls are read once the device is done
    // with it.
    const std::shared_ptr<MTLRenderCommandEncoder> encoder = Encoder().RenderEncoder();
    EndAndRun();
    ASSERT_FALSE(encoder->Calls().empty());
    // The store action is expected as the last recorded call, late enough to take in a discard
    // made at any point of the pass.
    const MTLEncodedCall& last = encoder->Calls().back();
    EXPECT_EQ(last.method, "setColorStoreAction:atIndex:");
    EXPECT_EQ(last.arguments[0], uint64_t(MTLStoreActionDontCare));
    // 64 is 4 * 4 pixels of 4 bytes. Contents that were not stored read as the poison byte, so a
    // pass that stored them after all would show up here.
    EXPECT_EQ(Pixels(*color.texture), std::vector<uint8_t>(64, kMTLPoisonByte));
    EXPECT_TRUE(m_MTLDevice.ValidationErrors().empty());
}

TEST_F(GfxDeviceMetalPassTest, MultisampledTargetsResolveUnlessAskedNotTo)
{
    // Fixed to a known value so the test does not depend on the caps the device came with;
    // TearDown restores it.
    GetGraphicsCaps().metal[kMetalCapsDeferredStoreActions] = false;
    RenderSurfaceMetal& resolved = Color(4);
    Target(&resolved, nullptr);
    m_Device->Clear(1, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), 1.0f, 0);
    EXPECT_EQ(Pass().colorAttachments[0].resolveTexture, resolved.secondTexture);
    EndAndRun();
    // All samples of a pixel hold the clear colour, so resolving them into the second texture
    // gives that same colour.
    EXPECT_EQ(Pixels(*resolved.secondTexture), Filled(*resolved.secondTexture, 64, 128, 191, 255));

    // The flag also keeps a colour target from getting a resolve texture, although its name speaks
    // of depth.
    RenderSurfaceMetal& unresolved = Color(4, kSurfaceMetalNoDepthResolve);
    Target(&unresolved, nullptr);
    m_Device->EnsureRenderPass();
    EXPECT_EQ(Pass().colorAttachments[0].resolveTexture, nullptr);
}

TEST_F(GfxDeviceMetalPassTest, EndingAPassOnAnAutoMipSurfaceGeneratesItsMips)
{
    RenderSurfaceMetal& color = Color(1, kSurfaceMetalMipChain | kSurfaceMetalAutoMips);
    // A side of 4 halves to 2 and then 1, which makes three levels.
    ASSERT_EQ(color.texture->MipmapLevelCount(), 3u);
    Target(&color, nullptr);
    m_Device->Clear(1, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    EndAndRun();
    std::vector<uint8_t> smallest(4);
    // Level 2 is a single texel of 4 bytes. The clear draws into level 0, so red can reach this
    // level only through mip generation.
    ASSERT_TRUE(color.texture->GetBytes(smallest.data(), 4, 0, MTLRegion::Make2D(0, 0, 1, 1), 2, 0));
    // Built from the texture so that the channel order matches, then cut down to its first texel.
    std::vector<uint8_t> red = Filled(*color.texture, 255, 0, 0, 255);
    red.resize(4);
    EXPECT_EQ(smallest, red);
}

TEST_F(GfxDeviceMetalPassTest, BackBufferViewportsAreFlipped)
{
    RenderSurfaceMetal& texture = Color(1);
    // On the back buffer, 4 rows high, a rectangle at y 0 with height 1 is applied at y 4 - 0 - 1
    // = 3; on a texture it stays at 0.
    const RectInt rect{1, 0, 2, 1};
    const struct
    {
        RenderSurfaceBase* target;
        int32_t expectedY;
    } cases[] = {{m_Device->GetBackBufferColorSurface(), 4 - 0 - 1}, {&texture, 0}};
    for (const auto& test : cases)
    {
        Target(test.target, nullptr);
        m_Device->SetViewport(rect);
        // The viewport the engine set is handed back unchanged; the flip shows only in the applied
        // one.
        EXPECT_EQ(m_Device->GetViewport().y, rect.y);
        EXPECT_EQ(m_Device->GetAppliedViewport().y, test.expectedY);
        EXPECT_EQ(m_Device->GetAppliedViewport().height, 1);
    }
}

TEST_F(GfxDeviceMetalPassTest, TheFullViewportIsTheSizeOfTheLevelTheAttachmentDrawsInto)
{
    RenderSurfaceMetal& mipped = Color(1, kSurfaceMetalMipChain);
    RenderSurfaceMetal& single = Color(1);
    // The levels have sides 4, 2 and 1, so level 1 is expected to give 2, and 255 is held to level
    // 2 with side 1.
    ASSERT_EQ(mipped.texture->MipmapLevelCount(), 3u);
    const struct
    {
        RenderSurfaceMetal* target;
        int32_t mipLevel;
        int32_t expectedSide;
    } cases[] = {
        {&mipped, 1, 2}, {&mipped, 2, 1},
        // Levels outside the chain draw into its nearest end, an unset packed level (255) too.
        {&mipped, 255, 1}, {&mipped, -1, 4}, {&single, 255, 4}, {&single, 40, 4},
    };
    for (const auto& test : cases)
    {
        GfxRenderTargetSetup setup;
        setup.color[0] = test.target;
        setup.colorCount = 1;
        setup.mipLevel = test.mipLevel;
        m_Device->SetRenderTargetsImpl(setup);
        // No SetViewport call comes before this, so binding the target must set the viewport by
        // itself.
        EXPECT_EQ(m_Device->GetViewport().width, test.expectedSide) << test.mipLevel;
        EXPECT_EQ(m_Device->GetViewport().height, test.expectedSide) << test.mipLevel;
        m_Device->EnsureRenderPass();
        // The attachment's level must be held to the chain in the same way as the viewport, or the
        // pass would draw into a level of another size.
        EXPECT_EQ(int32_t(test.target->texture->LevelWidth(Pass().colorAttachments[0].level)), test.expectedSide) << test.mipLevel;
        m_Device->EndRenderPass(true);
        // Ending the pass must not put the viewport back to the size of level 0.
        EXPECT_EQ(m_Device->GetViewport().width, test.expectedSide) << test.mipLevel << " after the pass";
    }
}

TEST_F(GfxDeviceMetalPassTest, LabelsNameMultisampledAndResolveTextures)
{
    RenderSurfaceMetal& color = Color(4);
    m_Device->SetRenderSurfaceName(&color, "Scene");
    EXPECT_EQ(color.texture->Label(), "Scene MSAA");
    EXPECT_EQ(color.secondTexture->Label(), "Scene MSAA resolved");
    // Naming by texture ID has to reach both textures of the surface, with the same suffixes as
    // naming the surface itself.
    m_Device->SetTextureName(color.textureID, "Glow");
    EXPECT_EQ(color.texture->Label(), "Glow MSAA");
    EXPECT_EQ(color.secondTexture->Label(), "Glow MSAA resolved");
    RenderSurfaceMetal& single = Color(1);
    m_Device->SetRenderSurfaceName(&single, "Plain");
    // A single-sampled surface takes the name with no suffix.
    EXPECT_EQ(single.texture->Label(), "Plain");
}

TEST_F(GfxDeviceMetalPassTest, SubPassesRemapAttachmentsAroundTheDepthAttachment)
{
    RenderSurfaceMetal& depth = Depth();
    RenderSurfaceMetal& first = Color(1);
    RenderSurfaceMetal& second = Color(1);
    RenderPassSetup setup;
    setup.attachments.resize_initialized(3);
    setup.attachments[0].surface = &depth;
    setup.attachments[1].surface = &first;
    setup.attachments[2].surface = &second;
    // Attachment 0 is depth and takes no colour slot, so attachments 1 and 2 become colour slots 0
    // and 1.
    setup.depthAttachment = 0;
    setup.subPasses.resize_initialized(2);
    setup.subPasses[0].colors.push_back(1);
    setup.subPasses[0].colors.push_back(2);
    setup.subPasses[1].inputs.push_back(0);
    setup.subPasses[1].inputs.push_back(2);
    setup.subPasses[1].colors.push_back(1);
    m_Device->BeginRenderPass(setup);
    EXPECT_EQ(m_Device->GetActiveRenderTargets().colorCount, 2);
    EXPECT_EQ(m_Device->GetActiveRenderTargets().depth, &depth);
    // A remap holds one slot per hexadecimal digit, with index 0 in the highest digit, so
    // 0x01234567 sends each index to itself.
    EXPECT_EQ(m_Device->GetOutputRemap(), 0x01234567u) << "outputs 1 and 2 are slots 0 and 1";
    EXPECT_EQ(m_Device->GetInputRemap(), 0x01234567u);
    m_Device->NextSubPass();
    // The second subpass writes attachment 1 alone, which is slot 0, so its output remap is
    // unchanged.
    EXPECT_EQ(m_Device->GetOutputRemap(), 0x01234567u);
    // Input 0 is the depth attachment and gets digit 7 in the highest place. Input 1 is attachment
    // 2 in slot 1, the digit that place had already.
    EXPECT_EQ(m_Device->GetInputRemap(), 0x71234567u) << "the depth input reads slot 7, attachment 2 slot 1";
    m_Device->EndRenderPass();
    // Ending the pass must bring back the one-to-one map, or later draws would read inputs by the
    // last subpass's slots.
    EXPECT_EQ(m_Device->GetInputRemap(), 0x01234567u);
}

TEST_F(GfxDeviceMetalPassTest, ActiveTargetsKeepRenderingMultisampledWithoutStoreAndResolve)
{
    // A reference into the shared caps. The fixture restores only the deferred store capability,
    // so this test saves and restores this one.
    bool& storeAndResolve = GetGraphicsCaps().metal[kMetalCapsStoreAndResolve];
    const bool saved = storeAndResolve;
    RenderSurfaceMetal& active = Color(4);
    RenderSurfaceMetal& idle = Color(4);
    // Binds the surface without opening a pass; being the current target is enough for the rule
    // checked below.
    Target(&active, nullptr);
    for (bool capability : {false, true})
    {
        storeAndResolve = capability;
        for (RenderSurfaceMetal* surface : {&active, &idle})
            m_Device->SetRenderSurfaceLoadFlags(surface, kSurfaceMetalRenderSingleSample | 1u);
        // Without the capability the bound surface loses the single-sample flag and keeps only bit
        // 1. With it, both bits stay.
        EXPECT_EQ(active.renderFlags, capability ? uint32_t(kSurfaceMetalRenderSingleSample | 1u) : 1u) << capability;
        // A surface that is not bound takes both flags whatever the capability says.
        EXPECT_EQ(idle.renderFlags, uint32_t(kSurfaceMetalRenderSingleSample | 1u)) << capability;
    }
    storeAndResolve = saved;
}
}
