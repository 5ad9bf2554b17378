#include "Runtime/GfxDevice/GfxDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIDPool.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Testing/ConsoleCapture.h"

TEST(GfxDevice, InitializingADeviceMakesItCurrentAndRunsTheCreatedList)
{
    if (IsGfxDevice())
        GTEST_SKIP() << "the engine runtime owns the device";
    static int s_Created = 0;
    s_Created = 0;
    auto created = +[]() { ++s_Created; };
    GetGlobalCallbacks().afterGfxDeviceCreated.Register(created);

    GfxDeviceNull* device = NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice);
    InitializeGfxDevice(device);
    EXPECT_TRUE(IsGfxDevice());
    EXPECT_EQ(&GetGfxDevice(), device);
    EXPECT_EQ(s_Created, 1);
    EXPECT_STREQ(CheckGPUSupport(), "");

    DestroyGfxDevice();
    GetGlobalCallbacks().afterGfxDeviceCreated.Unregister(created);
    EXPECT_FALSE(IsGfxDevice());
}

TEST(GfxDevice, NullDeviceRecordsCallsAndAnswersAsSet)
{
    GfxDeviceNull device;
    EXPECT_EQ(device.GetPresentMode(), kPresentAfterDraw);
    device.SetPresentMode(kPresentBeforeUpdate);
    device.SetValidState(false);
    device.SetRecoverySucceeds(false);
    EXPECT_EQ(device.GetPresentMode(), kPresentBeforeUpdate);
    EXPECT_FALSE(device.IsValidState());
    EXPECT_FALSE(device.HandleInvalidState());
    device.SetRecoverySucceeds(true);
    EXPECT_TRUE(device.HandleInvalidState());
    EXPECT_TRUE(device.IsValidState());
    device.BeginFrame();
    EXPECT_TRUE(device.IsInsideFrame());
    device.EndFrame();
    EXPECT_FALSE(device.IsInsideFrame());
    EXPECT_EQ(device.GetCalls().size(), 8u);
    EXPECT_EQ(device.CountCalls("HandleInvalidState"), 2);
}

namespace
{
RenderSurfaceBase MakeSurface(bool color, int32_t width, int32_t height, int32_t samples = 1)
{
    RenderSurfaceBase surface;
    surface.colorSurface = color;
    surface.width = width;
    surface.height = height;
    surface.samples = samples;
    return surface;
}

RenderPassSetup::Attachment MakeAttachment(RenderSurfaceBase* surface, int32_t load, int32_t store)
{
    RenderPassSetup::Attachment attachment;
    attachment.surface = surface;
    attachment.loadAction = load;
    attachment.storeAction = store;
    return attachment;
}

RenderPassSetup::SubPass MakeSubPass(std::initializer_list<int32_t> colors)
{
    RenderPassSetup::SubPass subPass;
    for (int32_t index : colors)
        subPass.colors.push_back(index);
    return subPass;
}

template<typename T>
bool BytesEqual(const T& value, std::initializer_list<uint8_t> bytes)
{
    return bytes.size() == sizeof(T) && std::memcmp(&value, bytes.begin(), sizeof(T)) == 0;
}

// Keeps the global capabilities as a test found them.
class ScopedCaps
{
public:
    ScopedCaps() : m_Saved(GetGraphicsCaps()) {}
    ~ScopedCaps() { GetGraphicsCaps() = m_Saved; }

private:
    GraphicsCaps m_Saved;
};
}

TEST(GfxDevice, StateDescriptionsStartAtTheirDefaults)
{
    EXPECT_TRUE(BytesEqual(DepthStateDesc(), {1, 2}));
    EXPECT_TRUE(BytesEqual(StencilStateDesc(), {0, 255, 255, 0, 8, 0, 0, 0, 8, 0, 0, 0}));
    RasterStateDesc raster;
    EXPECT_EQ(raster.cullMode, 2);
    EXPECT_EQ(raster.depthBias, 0);
    EXPECT_EQ(raster.slopeScaledDepthBias, 0.0f);
    EXPECT_EQ(raster.depthClip, 1);
    BlendStateDesc blend;
    for (const BlendTargetDesc& target : blend.targets)
        EXPECT_TRUE(BytesEqual(target, {15, 1, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(blend.separateTargets, 0);
    EXPECT_EQ(blend.alphaToMask, 0);
}

TEST(GfxDevice, ConstructionResetsTheBuiltinValues)
{
    GfxDeviceNull device;
    const BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    for (int32_t i = 0; i < kBuiltinVectorCount; ++i)
        EXPECT_EQ(params.vectors[i], Vector4f((i >= 8 && i < 16) ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f)) << i;
    for (const BuiltinTextureRecord& texture : params.textures)
        EXPECT_EQ(std::memcmp(texture.words, BuiltinTextureRecord{{0, 0, 1, 0, 0, -1}}.words, sizeof(texture.words)), 0);
    EXPECT_FALSE(device.GetBuiltinParamsChanged());
    EXPECT_EQ(device.GetActiveCubeFace(), -1);
    EXPECT_EQ(device.GetCurrentSubPass(), -1);
}

TEST(GfxDevice, DeviceProjectionMapsDepthForTheDepthBuffer)
{
    ScopedCaps caps;
    GfxDeviceNull device;
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
    projection.Get(2, 0) = 0.25f;

    for (bool reversed : {false, true})
    {
        GetGraphicsCaps().usesReversedDepth = reversed;
        const float scale = reversed ? -0.5f : 0.5f;
        Matrix4x4f converted = projection;
        device.CalculateDeviceProjectionMatrix(converted, false, true);
        for (int32_t column = 0; column < 4; ++column)
        {
            EXPECT_FLOAT_EQ(converted.Get(2, column), scale * projection.Get(2, column) + 0.5f * projection.Get(3, column));
            EXPECT_FLOAT_EQ(converted.Get(1, column), -projection.Get(1, column));
            EXPECT_FLOAT_EQ(converted.Get(0, column), projection.Get(0, column));
        }

        // OpenGL depth range keeps clip space, negating z only for reversed depth.
        converted = projection;
        device.CalculateDeviceProjectionMatrix(converted, true, true);
        for (int32_t column = 0; column < 4; ++column)
        {
            EXPECT_FLOAT_EQ(converted.Get(2, column), reversed ? -projection.Get(2, column) : projection.Get(2, column));
            EXPECT_FLOAT_EQ(converted.Get(1, column), projection.Get(1, column));
        }
    }
}

TEST(GfxDevice, MatricesFollowTheirSettersAndWorldViewIsLazy)
{
    GfxDeviceNull device;
    Matrix4x4f view, world, projection;
    view.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    world.SetScale(Vector3f(2.0f, 2.0f, 2.0f));
    projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);

    device.SetProjectionMatrix(projection);
    EXPECT_TRUE(device.GetProjectionMatrix().ApproxEqual(projection, 0.0f));
    EXPECT_EQ(device.GetTransformChanged(), 2u);
    device.SetViewMatrix(view);
    EXPECT_EQ(device.GetTransformChanged(), 3u);
    const BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    Matrix4x4f expected;
    MultiplyMatrices4x4(params.matrices[kBuiltinMatrixProjection], view, &expected);
    EXPECT_TRUE(params.matrices[kBuiltinMatrixViewProjection].ApproxEqual(expected, 1e-6f));
    Matrix4x4f identity;
    identity.SetIdentity();
    MultiplyMatrices4x4(params.matrices[kBuiltinMatrixInverseView], view, &expected);
    EXPECT_TRUE(expected.ApproxEqual(identity, 1e-6f));

    device.SetWorldMatrix(world);
    MultiplyMatrices4x4(view, world, &expected);
    EXPECT_TRUE(device.GetWorldViewMatrix().ApproxEqual(expected, 1e-6f));
    // The view resets the world to identity.
    device.SetViewMatrix(view);
    EXPECT_TRUE(device.GetWorldViewMatrix().ApproxEqual(view, 1e-6f));
}

TEST(GfxDevice, InvertingTheProjectionFlipsYOnceAndSetsTheParameterSign)
{
    GfxDeviceNull device;
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    device.SetProjectionMatrix(projection);
    const Matrix4x4f before = device.GetDeviceProjectionMatrix();

    device.SetInvertProjectionMatrix(true);
    device.SetInvertProjectionMatrix(true);
    const Matrix4x4f& after = device.GetDeviceProjectionMatrix();
    EXPECT_EQ(after.Get(1, 1), -before.Get(1, 1));
    EXPECT_EQ(after.Get(1, 3), -before.Get(1, 3));
    EXPECT_EQ(after.Get(0, 0), before.Get(0, 0));
    EXPECT_EQ(device.GetBuiltinParamValues().vectors[kBuiltinVectorProjectionParams].x, -1.0f);
    device.SetInvertProjectionMatrix(false);
    EXPECT_TRUE(device.GetDeviceProjectionMatrix().ApproxEqual(before, 0.0f));
    EXPECT_EQ(device.GetBuiltinParamValues().vectors[kBuiltinVectorProjectionParams].x, 1.0f);
}

TEST(GfxDevice, SaveRestoreAndCopyStateCarryTheCommonState)
{
    GfxDeviceNull source, target;
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0.0f, 5.0f, 0.0f));
    source.SetViewMatrix(view);
    source.SetGlobalDepthBias(1.5f, 2.5f);
    source.SetInvertProjectionMatrix(true);
    target.CopyStateFrom(source);
    float bias = 0.0f, slope = 0.0f;
    target.GetGlobalDepthBias(&bias, &slope);
    EXPECT_EQ(bias, 1.5f);
    EXPECT_EQ(slope, 2.5f);
    EXPECT_TRUE(target.GetInvertProjectionMatrix());
    EXPECT_TRUE(target.GetViewMatrix().ApproxEqual(view, 0.0f));

    GfxDeviceState before;
    target.SaveState(before);
    target.CopyStateFrom(target);
    GfxDeviceState after;
    target.SaveState(after);
    EXPECT_EQ(std::memcmp(&before.builtinParams, &after.builtinParams, sizeof(before.builtinParams)), 0);
}

TEST(GfxDevice, RenderTargetSetupsWithWrongSurfacesAreRefused)
{
    GfxDeviceNull device;
    RenderSurfaceBase color = MakeSurface(true, 64, 64);
    RenderSurfaceBase depth = MakeSurface(false, 64, 64);
    struct Case
    {
        RenderSurfaceBase* color;
        RenderSurfaceBase* depth;
        int32_t colorCount;
        const char* error;
    };
    const Case cases[] = {
        {&depth, nullptr, 1, "SetRenderTargets: Cannot set a depth surface as a color render target"},
        {&color, &color, 1, "SetRenderTargets: Cannot set a color surface as a depth render target"},
        {&color, &depth, 9, "SetRenderTargets: Invalid color render target count 9"},
        {&color, &depth, -1, "SetRenderTargets: Invalid color render target count -1"},
    };
    for (const Case& testCase : cases)
    {
        GfxRenderTargetSetup setup;
        for (RenderSurfaceBase*& slot : setup.color)
            slot = testCase.color;
        setup.depth = testCase.depth;
        setup.colorCount = testCase.colorCount;
        setup.cubeFace = 3;
        ConsoleCapture console;
        device.SetRenderTargets(setup);
        EXPECT_TRUE(console.Contains(testCase.error)) << testCase.error;
        EXPECT_TRUE(device.GetBoundRenderTargets().empty());
        EXPECT_EQ(device.GetActiveCubeFace(), -1);
    }

    GfxRenderTargetSetup setup;
    setup.color[0] = &color;
    setup.depth = &depth;
    setup.colorCount = 1;
    setup.cubeFace = 2;
    setup.mipLevel = 1;
    device.SetRenderTargets(setup);
    ASSERT_EQ(device.GetBoundRenderTargets().size(), 1u);
    EXPECT_EQ(device.GetActiveCubeFace(), 2);
    EXPECT_EQ(device.GetActiveMipLevel(), 1);
}

TEST(GfxDevice, RenderPassValidationRefusesBadSetups)
{
    RenderSurfaceBase color = MakeSurface(true, 64, 32);
    RenderSurfaceBase other = MakeSurface(true, 32, 32);
    RenderSurfaceBase multisampled = MakeSurface(true, 64, 32, 4);
    RenderSurfaceBase depth = MakeSurface(false, 64, 32);
    RenderSurfaceBase empty = MakeSurface(true, 0, 7, 8);
    struct Case
    {
        std::vector<RenderSurfaceBase*> surfaces;
        std::vector<std::vector<int32_t>> subPasses;
        int32_t depthAttachment;
        const char* error;   // null: accepted
    };
    const Case cases[] = {
        {{}, {{}}, -1, "BeginRenderPass: No attachments specified"},
        {{&color}, {}, -1, "BeginRenderPass: No subpasses specified"},
        {{&color, nullptr}, {{0}}, -1, "BeginRenderPass: Attachment surface == NULL"},
        {{&color, &other}, {{0, 1}}, -1, "BeginRenderPass: Attachment resolutions must match: (64x32) vs (32x32) in attachment 1"},
        {{&color, &multisampled}, {{0, 1}}, -1, "BeginRenderPass: Attachment AA sample counts must match"},
        {{&color, &color}, {{0}}, 1, "BeginRenderPass: Cannot use color surface as depth attachment"},
        {{&color, &depth}, {{0, 1}}, 1, "BeginRenderPass: Cannot use depth surface as color attachment"},
        {{&color}, {{0, 0, 0, 0, 0, 0, 0, 0, 0}}, -1, "BeginRenderPass: Too many color attachments in subpass 0 (9, at most 8)"},
        {{&color}, {{3}}, -1, "BeginRenderPass: Cannot use depth surface as color attachment"},
        {{&color, &empty, &depth}, {{0, 1}}, 2, nullptr},
    };
    for (const Case& testCase : cases)
    {
        GfxDeviceNull device;
        RenderPassSetup setup;
        for (RenderSurfaceBase* surface : testCase.surfaces)
            setup.attachments.push_back(MakeAttachment(surface, kGfxLoadActionLoad, kGfxStoreActionStore));
        for (const std::vector<int32_t>& colors : testCase.subPasses)
        {
            RenderPassSetup::SubPass subPass;
            for (int32_t index : colors)
                subPass.colors.push_back(index);
            setup.subPasses.push_back(subPass);
        }
        setup.depthAttachment = testCase.depthAttachment;
        ConsoleCapture console;
        device.BeginRenderPass(setup);
        if (testCase.error != nullptr)
        {
            EXPECT_TRUE(console.Contains(testCase.error)) << testCase.error << "\n" << console.Text();
            EXPECT_EQ(device.GetCurrentSubPass(), -1);
            EXPECT_TRUE(device.GetBoundRenderTargets().empty());
        }
        else
        {
            EXPECT_EQ(console.Text(), "");
            EXPECT_EQ(device.GetCurrentSubPass(), 0);
            device.EndRenderPass();
        }
    }
}

TEST(GfxDevice, RenderPassDerivesLoadAndStoreActionsPerSubPass)
{
    GfxDeviceNull device;
    RenderSurfaceBase color = MakeSurface(true, 16, 16);
    RenderSurfaceBase depth = MakeSurface(false, 16, 16);
    RenderPassSetup setup;
    setup.attachments.push_back(MakeAttachment(&color, kGfxLoadActionClear, kGfxStoreActionStore));
    setup.attachments.push_back(MakeAttachment(&depth, kGfxLoadActionClear, kGfxStoreActionDontCare));
    setup.attachments[0].clearColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    setup.attachments[0].packedTarget = (2u << 28) | (3u << 20) | 5u;
    setup.subPasses.push_back(MakeSubPass({0}));
    setup.subPasses.push_back(MakeSubPass({0}));
    setup.subPasses[1].readOnlyDepth = true;
    setup.depthAttachment = 1;

    device.BeginRenderPass(setup);
    ASSERT_EQ(device.GetSubPassActions().size(), 2u);
    const GfxDevice::SubPassActions& first = device.GetSubPassActions()[0];
    const GfxDevice::SubPassActions& second = device.GetSubPassActions()[1];
    EXPECT_EQ(first.colorLoad[0], kGfxLoadActionClear);
    EXPECT_EQ(second.colorLoad[0], kGfxLoadActionLoad);
    EXPECT_EQ(first.depthStore, kGfxStoreActionStore);
    EXPECT_EQ(second.depthStore, kGfxStoreActionDontCare);

    // Subpass 0 is bound and cleared at once, the next one loads what it left.
    ASSERT_EQ(device.GetBoundRenderTargets().size(), 1u);
    const GfxRenderTargetSetup& bound = device.GetBoundRenderTargets()[0];
    EXPECT_EQ(bound.flags, uint32_t(GfxRenderTargetSetup::kFlagSubPass));
    EXPECT_EQ(bound.cubeFace, 2);
    EXPECT_EQ(bound.mipLevel, 3);
    EXPECT_EQ(bound.depthSlice, 5);
    EXPECT_EQ(bound.depth, &depth);
    EXPECT_EQ(device.CountCalls("Clear 7 (0.25, 0.5, 0.75, 1) 0 0"), 1);

    device.NextSubPass();
    ASSERT_EQ(device.GetBoundRenderTargets().size(), 2u);
    const GfxRenderTargetSetup& next = device.GetBoundRenderTargets()[1];
    EXPECT_EQ(next.flags, uint32_t(GfxRenderTargetSetup::kFlagSubPass | GfxRenderTargetSetup::kFlagReadOnlyDepth));
    EXPECT_EQ(next.colorLoadAction[0], kGfxLoadActionLoad);
    EXPECT_EQ(next.depthStoreAction, kGfxStoreActionDontCare);
    EXPECT_EQ(device.CountCalls("Clear 7 (0.25, 0.5, 0.75, 1) 0 0"), 1);

    ConsoleCapture console;
    device.NextSubPass();
    EXPECT_TRUE(console.Contains("NextSubPass: Already at the last subpass"));
    device.EndRenderPass();
    EXPECT_EQ(device.GetCurrentSubPass(), -1);
    device.EndRenderPass();
    device.NextSubPass();
    EXPECT_TRUE(console.Contains("EndRenderPass: Not inside a renderpass"));
    EXPECT_TRUE(console.Contains("NextSubPass: Not inside a renderpass"));
}

TEST(GfxDevice, EndingARenderPassResolvesOnlyAntialiasedSurfacesWithTargets)
{
    GfxDeviceNull device;
    RenderSurfaceBase resolved = MakeSurface(true, 16, 16);
    RenderSurfaceBase good = MakeSurface(true, 16, 16, 4);
    good.resolveSurface = &resolved;
    RenderSurfaceBase noTarget = MakeSurface(true, 16, 16, 4);
    RenderSurfaceBase single = MakeSurface(true, 16, 16, 1);
    single.resolveSurface = &resolved;
    RenderPassSetup setup;
    setup.attachments.push_back(MakeAttachment(&good, kGfxLoadActionDontCare, kGfxStoreActionResolve));
    setup.attachments.push_back(MakeAttachment(&noTarget, kGfxLoadActionDontCare, kGfxStoreActionStoreAndResolve));
    setup.attachments[1].surface->samples = 4;
    setup.attachments.push_back(MakeAttachment(&single, kGfxLoadActionDontCare, kGfxStoreActionResolve));
    single.samples = 4;
    setup.subPasses.push_back(MakeSubPass({0, 1, 2}));
    device.BeginRenderPass(setup);
    EXPECT_EQ(device.GetSubPassActions()[0].colorStore[0], kGfxStoreActionStore);
    single.samples = 1;

    ConsoleCapture console;
    device.EndRenderPass();
    EXPECT_EQ(device.CountCalls("ResolveColorSurface"), 1);
    EXPECT_TRUE(console.Contains("Error: Attempting to resolve render surface with no resolve target specified."));
    EXPECT_TRUE(console.Contains("Error: Attempting to resolve a render surface that isn't antialiased."));
}

TEST(GfxDevice, TextureIDsStartAtElevenAndLowIDsAreNeverFreed)
{
    TextureIDPool pool;
    const TextureID first = pool.Create();
    EXPECT_EQ(first.m_ID, 11u);
    EXPECT_EQ(pool.Create().m_ID, 12u);

    ConsoleCapture console;
    pool.Free(TextureID{0});
    EXPECT_EQ(console.Text(), "");
    pool.Free(TextureID{5});
    EXPECT_TRUE(console.Contains("FreeTextureID: texture id 5 was not created by the texture id pool"));
    // The refused id did not enter the pool: new ids stay at or above eleven and distinct.
    const TextureID third = pool.Create();
    EXPECT_EQ(third.m_ID, 13u);
    pool.Free(first);
    EXPECT_EQ(pool.Create().m_ID, 11u);
}

TEST(GfxDevice, RegisteredTextureIDsAreFreedWithTheDevice)
{
    TextureID id;
    {
        GfxDeviceNull device;
        id = device.CreateTextureIDAndRegister();
        EXPECT_GE(id.m_ID, 11u);
    }
    GfxDeviceNull device;
    const TextureID again = device.CreateTextureID();
    EXPECT_EQ(again, id);
    device.FreeTextureID(again);
}

TEST(GfxDevice, QuadIndexBuffersAreSharedAndGrownOnDemand)
{
    ScopedCaps caps;
    GetGraphicsCaps().SetSupports32BitIndices(true);
    GfxDeviceNull device;

    GfxBuffer* small = device.GetQuadIndexBuffer(1);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(device.GetQuadIndexBuffer(kMaxQuads16BitIndices), small);
    EXPECT_EQ(small->desc.size, 196608u);
    EXPECT_EQ(small->desc.stride, 2u);
    const uint16_t* indices16 = reinterpret_cast<const uint16_t*>(GfxDeviceNull::GetBufferData(small));
    for (uint32_t q : {0u, 1u, 16383u})
    {
        const uint16_t expected[6] = {uint16_t(4 * q), uint16_t(4 * q + 1), uint16_t(4 * q + 2), uint16_t(4 * q), uint16_t(4 * q + 2), uint16_t(4 * q + 3)};
        EXPECT_EQ(std::memcmp(indices16 + 6 * q, expected, sizeof(expected)), 0) << q;
    }

    GfxBuffer* wide = device.GetQuadIndexBuffer(16385);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->desc.stride, 4u);
    EXPECT_EQ(wide->desc.size, 16385u * 24u);
    EXPECT_EQ(device.GetQuadIndexBuffer(16000), small);
    EXPECT_EQ(device.GetQuadIndexBuffer(16385), wide);
    EXPECT_EQ(device.GetLiveBufferCount(), 2);
    GfxBuffer* wider = device.GetQuadIndexBuffer(16390);
    EXPECT_EQ(wider->desc.size, 16390u * 24u);
    EXPECT_EQ(device.CountCalls("DeleteBuffer"), 1);
    EXPECT_EQ(device.GetLiveBufferCount(), 2);
    const uint32_t* indices32 = reinterpret_cast<const uint32_t*>(GfxDeviceNull::GetBufferData(wider));
    EXPECT_EQ(indices32[6 * 16389 + 5], 4u * 16389u + 3u);

    GetGraphicsCaps().SetSupports32BitIndices(false);
    GfxDeviceNull narrow;
    EXPECT_EQ(narrow.GetQuadIndexBuffer(16385), nullptr);
    EXPECT_NE(narrow.GetQuadIndexBuffer(16384), nullptr);
}

TEST(GfxDevice, RacingFirstDynamicVBOCallsGetOneObject)
{
    GfxDeviceNull device;
    constexpr int kThreads = 4;
    std::atomic<int> ready = 0;
    DynamicVBO* seen[kThreads] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
    {
        threads.emplace_back([&, i]() {
            ready.fetch_add(1);
            while (ready.load() < kThreads)
                std::this_thread::yield();
            seen[i] = device.GetDynamicVBO();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (DynamicVBO* vbo : seen)
        EXPECT_EQ(vbo, seen[0]);
    EXPECT_NE(seen[0], nullptr);
    EXPECT_EQ(device.CountCalls("CreateDynamicVBO"), 1);
}

namespace
{
// A threadable device with nothing behind it, to reach the threadable base's refusals.
class ThreadableTestDevice : public GfxThreadableDevice
{
public:
    void Clear(uint32_t, const ColorRGBAf&, float, uint32_t) override {}
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetTransformWindingFlip(bool) override {}
    GfxBuffer* CreateBuffer(const GfxBufferDesc&) override { return nullptr; }
    void InitializeBuffer(GfxBuffer*, const void*, uint32_t) override {}
    void UpdateBuffer(GfxBuffer*, const void*, uint32_t) override {}
    void DeleteBuffer(GfxBuffer*) override {}
    void ResolveColorSurface(RenderSurfaceBase*, RenderSurfaceBase*) override {}
    DynamicVBO* CreateDynamicVBO() override { return nullptr; }
    void SetRenderTargetsImpl(const GfxRenderTargetSetup&) override {}
};
}

TEST(GfxDevice, ThreadableDeviceRefusesMainThreadShaders)
{
    ThreadableTestDevice device;
    EXPECT_TRUE(device.IsThreadable());
    GpuProgram* programs[kShaderStageCount] = {};
    ConsoleCapture console;
    device.SetShadersMainThread(programs, nullptr, nullptr);
    EXPECT_TRUE(console.Contains("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"));
    EXPECT_EQ(device.GetDynamicVBO(), nullptr);
    EXPECT_EQ(device.GetQuadIndexBuffer(4), nullptr);
}

TEST(GfxDevice, DefaultVertexBuffersGrowToPowersOfTwo)
{
    ScopedCaps caps;
    GetGraphicsCaps().defaultVertexBuffersFixed = false;
    GfxDeviceNull device;
    GfxBuffer* normals = device.GetDefaultVertexBuffer(1, 0);
    ASSERT_NE(normals, nullptr);
    EXPECT_EQ(normals->desc.size, 28u);
    const float* values = reinterpret_cast<const float*>(GfxDeviceNull::GetBufferData(normals));
    const float expected[7] = {0.0f, 0.0f, -1.0f, 1.0f, 0.0f, 0.0f, -1.0f};
    EXPECT_EQ(std::memcmp(values, expected, sizeof(expected)), 0);

    GfxBuffer* other = device.GetDefaultVertexBuffer(0, 5);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->desc.size, 8u * 16u);
    const uint8_t* bytes = GfxDeviceNull::GetBufferData(other);
    const uint8_t pattern[16] = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(bytes + 7 * 16, pattern, sizeof(pattern)), 0);
    EXPECT_EQ(device.GetDefaultVertexBuffer(0, 8), other);
    EXPECT_NE(device.GetDefaultVertexBuffer(0, 9), nullptr);
    EXPECT_EQ(device.CountCalls("DeleteBuffer"), 1);
    EXPECT_EQ(device.GetDefaultVertexBuffer(2, 1), nullptr);

    // Fixed buffers are handed out as they are.
    GetGraphicsCaps().defaultVertexBuffersFixed = true;
    EXPECT_EQ(device.GetDefaultVertexBuffer(1, 1000), normals);
}

TEST(GfxDevice, RectsFlipOnlyForTopDownSurfaces)
{
    RenderSurfaceBase surface = MakeSurface(true, 100, 100);
    RectInt rect(0, 10, 50, 30);
    FlipRectForRenderSurface(&surface, rect);
    EXPECT_EQ(rect.y, 10);
    EXPECT_EQ(rect.height, 30);
    surface.flags = kSurfaceTopDown;
    FlipRectForRenderSurface(&surface, rect);
    EXPECT_EQ(rect.y, 60);
    EXPECT_EQ(rect.height, 30);
    surface.flags = 0;
    surface.backBuffer = true;
    RectInt outside(0, 90, 50, 30);
    FlipRectForRenderSurface(&surface, outside);
    EXPECT_EQ(outside.y, 0);
    EXPECT_EQ(outside.height, 10);
}
