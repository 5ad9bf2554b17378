/*
 * Tests the slot tracking by reading back the calls that a render encoder recorded. The fixture
 * registers small textures in the shared native object table, binds them through m_Bindings and
 * flushes to m_Encoder. The tests then compare method names, slot arguments and sampler
 * descriptors. The texture table and the graphics caps outlive a test, so TearDown removes the ids
 * and restores the one flag that a test changes.
 */
#include "Runtime/GfxDevice/metal/State/MetalTextureBindings.h"

#include <gtest/gtest.h>

#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/MetalGraphicsCaps.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
class MetalTextureBindingsTest : public testing::Test
{
protected:
    // The queue, command buffer and encoder are made in this order because each comes from the one
    // before.
    void SetUp() override
    {
        m_Queue = m_Device.NewCommandQueue();
        m_CommandBuffer = m_Queue->CommandBuffer();
        m_Encoder = m_CommandBuffer->RenderCommandEncoder();
        // The caps are global, so the value is saved here for TearDown to put back.
        m_SavedNVIDIA = GetGraphicsCaps().metal[kMetalCapsVendorNVIDIA];
    }
    void TearDown() override
    {
        // Covers all 16 ids from kFirstId, used or not, since deleting an id without an entry does
        // nothing. Indices passed to Texture must therefore stay below 16.
        for (uint32_t id = kFirstId; id < kFirstId + 16; ++id)
            TexturesMetal::DeleteTexture(TextureID{id});
        GetGraphicsCaps().metal[kMetalCapsVendorNVIDIA] = m_SavedNVIDIA;
        m_Encoder->EndEncoding();
    }
    // Registers a 1 x 1 texture under kFirstId + index with the sampling settings.
    TextureID Texture(uint32_t index, uint8_t filter = 1, uint8_t wrap = 0, uint8_t anisotropy = 0)
    {
        const TextureID id{kFirstId + index};
        TexturesMetal::RegisterTexture(id, m_Device.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 1, 1)));
        // Registration takes only the texture, so the sampling settings are written straight into
        // the stored entry.
        MetalTextureEntry* entry = TexturesMetal::GetEntry(id);
        entry->filterMode = filter;
        entry->wrapU = entry->wrapV = entry->wrapW = wrap;
        entry->anisotropy = anisotropy;
        return id;
    }
    // Returns a copy, so a list fetched before a flush doesn't show the calls of that flush.
    std::vector<MTLEncodedCall> Calls() const { return m_Encoder->Calls(); }

    static constexpr uint32_t kFirstId = 700;
    MTLDevice m_Device;
    std::shared_ptr<MTLCommandQueue> m_Queue;
    std::shared_ptr<MTLCommandBuffer> m_CommandBuffer;
    std::shared_ptr<MTLRenderCommandEncoder> m_Encoder;
    // Declared after m_Device, so it is built with a live device and destroyed before it.
    MetalTextureBindings m_Bindings{&m_Device};
    bool m_SavedNVIDIA = false;
};

TEST_F(MetalTextureBindingsTest, IdsWithoutATextureBindNothingOrTheDefault)
{
    // Id 0 never uploaded: nothing bound.
    EXPECT_FALSE(m_Bindings.SetTexture(2, 0, 0, TextureID()));
    EXPECT_EQ(m_Bindings.BoundTexture(2, 0), nullptr);
    EXPECT_TRUE(m_Bindings.TextureRange(2, true).IsEmpty());

    // An unknown id gets the 4 x 4 transparent-black texture with point, clamp sampling.
    ASSERT_TRUE(m_Bindings.SetTexture(2, 1, 1, TextureID{kFirstId + 15}));
    MTLTexture* fallback = m_Bindings.BoundTexture(2, 1);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->Width(), 4u);
    EXPECT_EQ(fallback->PixelFormat(), uint32_t(MTLPixelFormatRGBA8Unorm));
    uint8_t pixels[64];
    // Filled with a value other than zero first, so the 64 zeros counted below must come from
    // GetBytes.
    std::fill(std::begin(pixels), std::end(pixels), 0xFF);
    ASSERT_TRUE(fallback->GetBytes(pixels, 16, 0, MTLRegion::Make2D(0, 0, 4, 4), 0, 0));
    EXPECT_EQ(std::count(std::begin(pixels), std::end(pixels), 0), 64);
    const MTLSamplerDescriptor& sampler = m_Bindings.BoundSampler(2, 1)->Descriptor();
    EXPECT_EQ(sampler.minFilter, uint32_t(MTLSamplerMinMagFilterNearest));
    EXPECT_EQ(sampler.sAddressMode, uint32_t(MTLSamplerAddressModeClampToEdge));
    EXPECT_EQ(sampler.rAddressMode, uint32_t(MTLSamplerAddressModeClampToEdge));
}

TEST_F(MetalTextureBindingsTest, OnlyChangedSlotsAreSentAndGapsGoInOneRangedCall)
{
    const TextureID a = Texture(0);
    const TextureID b = Texture(1);
    ASSERT_TRUE(m_Bindings.SetTexture(2, 3, 3, a));
    ASSERT_TRUE(m_Bindings.SetTexture(2, 7, 7, b));
    m_Bindings.FlushStage(2, 2, m_Encoder.get(), false);
    ASSERT_EQ(Calls().size(), 2u);
    // Slots 3 to 7 make one range: it starts at 3 and counts 7 - 3 + 1 = 5, although only two of
    // the slots hold a texture.
    EXPECT_EQ(Calls()[0].method, "setFragmentTextures:withRange:");
    EXPECT_EQ(Calls()[0].arguments[0], 3u);
    EXPECT_EQ(Calls()[0].arguments[1], 5u);
    EXPECT_EQ(Calls()[1].method, "setFragmentSamplerStates:withRange:");
    EXPECT_TRUE(m_Bindings.TextureRange(2, true).IsEmpty());
    EXPECT_TRUE(m_Bindings.SamplerRange(2, true).IsEmpty());

    // The same texture and settings again: nothing becomes dirty, nothing is sent.
    ASSERT_TRUE(m_Bindings.SetTexture(2, 3, 3, a));
    EXPECT_TRUE(m_Bindings.TextureRange(2, true).IsEmpty());
    EXPECT_TRUE(m_Bindings.SamplerRange(2, true).IsEmpty());
    m_Bindings.FlushStage(2, 2, m_Encoder.get(), false);
    EXPECT_EQ(Calls().size(), 2u);

    // A single changed slot goes as a single call; a new encoder gets the whole bound range.
    ASSERT_TRUE(m_Bindings.SetTexture(2, 3, -1, b));
    m_Bindings.FlushStage(2, 2, m_Encoder.get(), false);
    ASSERT_EQ(Calls().size(), 3u);
    EXPECT_EQ(Calls()[2].method, "setFragmentTexture:atIndex:");
    m_Bindings.ApplyAllToRenderEncoder(m_Encoder.get());
    // Three earlier calls plus one for textures and one for samplers. The vertex stage has nothing
    // bound and adds none.
    ASSERT_EQ(Calls().size(), 5u);
    EXPECT_EQ(Calls()[3].method, "setFragmentTextures:withRange:");
    // The last dirty range was slot 3 alone, but the bound range still reaches from 3 to 7.
    EXPECT_EQ(Calls()[3].arguments[1], 5u);

    // A reset stage has nothing bound.
    m_Bindings.ResetStages(2, 2);
    EXPECT_EQ(m_Bindings.BoundTexture(2, 3), nullptr);
    EXPECT_TRUE(m_Bindings.TextureRange(2, false).IsEmpty());
}

TEST_F(MetalTextureBindingsTest, SamplerStatesAreMadeOncePerSetting)
{
    // Anisotropy 32 is clamped in the descriptor but keeps its own key.
    const TextureID sharp = Texture(0, 2, 1, 32);
    const TextureID sharp16 = Texture(1, 2, 1, 16);
    ASSERT_TRUE(m_Bindings.SetTexture(2, 0, 0, sharp));
    ASSERT_TRUE(m_Bindings.SetTexture(2, 1, 1, sharp16));
    MTLSamplerState* clamped = m_Bindings.BoundSampler(2, 0);
    // The descriptor shows the capped 16, yet the next check finds a different state for a setting
    // of 16.
    EXPECT_EQ(clamped->Descriptor().maxAnisotropy, 16u);
    EXPECT_EQ(clamped->Descriptor().mipFilter, uint32_t(MTLSamplerMipFilterLinear));
    EXPECT_NE(clamped, m_Bindings.BoundSampler(2, 1));
    // The label gives filter 2 and then wrap 1 for each of the three axes.
    EXPECT_EQ(clamped->Label(), "Sampler_flt2_wrap111");

    // Mirror (2) and mirror once (3) share the address mode, not the sampler.
    const TextureID mirror = Texture(2, 1, 2);
    const TextureID mirrorOnce = Texture(3, 1, 3);
    ASSERT_TRUE(m_Bindings.SetTexture(1, 0, 0, mirror));
    ASSERT_TRUE(m_Bindings.SetTexture(1, 1, 1, mirrorOnce));
    EXPECT_EQ(m_Bindings.BoundSampler(1, 0)->Descriptor().sAddressMode, uint32_t(MTLSamplerAddressModeMirrorRepeat));
    EXPECT_EQ(m_Bindings.BoundSampler(1, 1)->Descriptor().sAddressMode, uint32_t(MTLSamplerAddressModeMirrorRepeat));
    EXPECT_NE(m_Bindings.BoundSampler(1, 0), m_Bindings.BoundSampler(1, 1));
    // Two states from the anisotropy pair and two from the mirror pair.
    EXPECT_EQ(m_Bindings.GetSamplerStateCount(), 4u);

    // The same settings in another stage reuse the state.
    ASSERT_TRUE(m_Bindings.SetTexture(0, 5, 5, mirror));
    // Comparing pointers shows that the state itself is shared across stages, not just an equal
    // descriptor.
    EXPECT_EQ(m_Bindings.BoundSampler(0, 5), m_Bindings.BoundSampler(1, 0));
    EXPECT_EQ(m_Bindings.GetSamplerStateCount(), 4u);
}

TEST_F(MetalTextureBindingsTest, SomeDriversGetSamplerStatesOneByOne)
{
    // Forced on, so the test doesn't depend on the machine's own caps.
    GetGraphicsCaps().metal[kMetalCapsVendorNVIDIA] = true;
    // Texture unit -1 keeps textures out of it, so every recorded call is a sampler call.
    ASSERT_TRUE(m_Bindings.SetTexture(2, -1, 2, Texture(0)));
    ASSERT_TRUE(m_Bindings.SetTexture(2, -1, 4, Texture(1, 0)));
    m_Bindings.FlushStage(2, 2, m_Encoder.get(), false);
    // Slots 2 and 4 were set, but the range runs from 2 to 4, so the empty slot 3 gets its own
    // call too.
    ASSERT_EQ(Calls().size(), 3u);
    for (size_t call = 0; call < 3; ++call)
    {
        EXPECT_EQ(Calls()[call].method, "setFragmentSamplerState:atIndex:");
        EXPECT_EQ(Calls()[call].arguments[0], 2 + call);
    }
}

TEST_F(MetalTextureBindingsTest, UnitsPastTheSlotsAreAnErrorAndBindNothing)
{
    // A registered id, so the failures below can come only from the units.
    const TextureID id = Texture(0);
    // The first value past the 64 texture slots, the first past the 16 sampler slots, then both
    // units out of range.
    const struct
    {
        int32_t textureUnit;
        int32_t samplerUnit;
    } cases[] = {{64, -1}, {0, 16}, {100, 100}};
    for (const auto& test : cases)
    {
        LogRecorder log;
        EXPECT_FALSE(m_Bindings.SetTexture(2, test.textureUnit, test.samplerUnit, id));
        EXPECT_EQ(log.entries.size(), 1u);
    }
    EXPECT_TRUE(m_Bindings.TextureRange(2, false).IsEmpty());
    EXPECT_TRUE(m_Bindings.SamplerRange(2, false).IsEmpty());
    // In the second case texture unit 0 was valid, so this shows that a bad sampler unit stops the
    // texture as well.
    EXPECT_EQ(m_Bindings.BoundTexture(2, 0), nullptr);
}

TEST_F(MetalTextureBindingsTest, SamplingParametersReachTheNextBinding)
{
    const TextureID id = Texture(0, 1, 0);
    GfxTextureSamplingParams params;
    params.filter = 0;
    // A different wrap for each axis, so a mix-up of two axes would show in the label as something
    // other than 123.
    params.wrapU = 1;
    params.wrapV = 2;
    params.wrapW = 3;
    params.anisotropy = 4;
    // Must come before SetTexture, which copies the entry's settings at the moment of binding.
    TexturesMetal::SetTextureParams(id, params);
    ASSERT_TRUE(m_Bindings.SetTexture(2, 0, 0, id));
    EXPECT_EQ(m_Bindings.BoundSampler(2, 0)->Label(), "Sampler_flt0_wrap123");
    EXPECT_EQ(m_Bindings.BoundSampler(2, 0)->Descriptor().maxAnisotropy, 4u);
    TexturesMetal::SetTextureParams(TextureID{kFirstId + 14}, params);  // no entry: nothing
}
}
