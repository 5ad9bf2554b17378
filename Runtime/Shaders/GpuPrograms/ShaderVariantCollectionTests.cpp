/*
 * Tests the warm-up against a fake device that records draws instead of making them. The fixture
 * installs that device, builds small shaders in memory and destroys them again; each test lists
 * variants, calls WarmUp and compares the recorded instance counts and frame count. A recorded 0
 * stands for a plain draw, other values for an instanced one. The device must be installed before
 * shaders are made, and its instancing capability decides which path the collection takes.
 */
#include "Runtime/Shaders/GpuPrograms/ShaderVariantCollection.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Testing/Rendering/ProgramTestDevice.h"
#include "Runtime/Testing/Rendering/ScopedGraphicsCaps.h"

namespace
{
enum
{
    // Has to equal the index that the collection's own code checks, or the instancing path would
    // not be entered.
    kInstancingKeyword = 25,
    kLightModeAlways = 0,
};

// A program test device that keeps, for each draw, the instance count set before it.
class WarmUpTestDevice : public ProgramTestDevice
{
public:
    explicit WarmUpTestDevice(int32_t renderer) : ProgramTestDevice(renderer) {}

    // Keeps the count until the next call, so DrawBuffers can tell which count was in force when
    // it was reached.
    void RemapConstantBuffers(const uint64_t*, const uint64_t*, size_t, int32_t instanceCount) override { currentInstanceCount = instanceCount; }
    void DrawBuffers(GfxBuffer*, int32_t, const VertexStreamSource*, int32_t, const DrawBuffersRange*, int32_t, VertexDeclaration*) override
    {
        drawnInstanceCounts.push_back(currentInstanceCount);
    }
    void BeginFrame() override
    {
        // Counted before forwarding; the base call still runs, since IsInsideFrame is checked by
        // the tests.
        ++framesBegun;
        ProgramTestDevice::BeginFrame();
    }

    int32_t currentInstanceCount = 0;
    int32_t framesBegun = 0;
    std::vector<int32_t> drawnInstanceCounts;
};

// Installs a WarmUpTestDevice with instancing support; skipped where the engine owns the device.
class ShaderVariantCollectionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skipped test still runs TearDown, where the null m_Device keeps the engine's own
        // device from being destroyed.
        if (IsGfxDevice())
            GTEST_SKIP() << "the engine runtime owns the device";
        GetGraphicsCaps().shaderCapabilities |= kShaderCapabilityInstancing;
    }
    void TearDown() override
    {
        // Shaders go first, while the device they were created under still exists.
        for (Shader* shader : m_Shaders)
            Object::DestroySingleObject(shader);
        if (m_Device != nullptr)
            DestroyGfxDevice();
    }

    WarmUpTestDevice& UseDevice(int32_t renderer)
    {
        m_Device = NewObjectWithLabel<WarmUpTestDevice>(kMemGfxDevice, renderer);
        InitializeGfxDevice(m_Device);
        return *m_Device;
    }

    // A shader of one pass (light mode "Always") with a vertex and a fragment stage. With
    // instanceArraySize above 0, the pass has an instancing variant whose vertex program keeps
    // per-instance data in arrays of that size.
    Shader* MakeShader(int32_t instanceArraySize)
    {
        SerializedPass pass;
        pass.m_State.m_Name = "MAIN";
        // Bits 1 and 2 match the two m_Programs entries filled below; a stage needs both its bit
        // and a program.
        pass.m_ProgramMask = (1u << 1) | (1u << 2);
        // These sub-programs have no keywords, so the pass can also be applied without instancing.
        pass.m_Programs[1].m_SubPrograms.push_back(SerializedSubProgram());
        pass.m_Programs[2].m_SubPrograms.push_back(SerializedSubProgram());
        if (instanceArraySize > 0)
        {
            SerializedSubProgram instanced;
            instanced.m_KeywordSet.Enable(kInstancingKeyword);
            // For an array size of 100 this declares 6400 bytes holding 100 elements of 64 bytes.
            // The element count is the maximum that the bucket loop should reach.
            instanced.AddConstantBuffer("VorelInstancingProps", 64 * instanceArraySize);
            instanced.AddStructParam("PropsArray", 0, instanceArraySize, 64);
            pass.m_Programs[1].m_SubPrograms.push_back(instanced);
            pass.m_HasInstancingVariant = true;
        }
        SerializedSubShader subShader;
        subShader.m_Passes.push_back(pass);
        Shader* shader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
        shader->GetParsedForm()->m_Name = FormatString("Test/WarmUp%d", int32_t(m_Shaders.size()));
        // The parsed form must be complete before CreateRuntimeShader is called on the shader.
        shader->GetParsedForm()->m_SubShaders.push_back(subShader);
        shader->CreateRuntimeShader();
        shader->PostLoadSetup();
        m_Shaders.push_back(shader);
        return shader;
    }

    ScopedCaps m_Caps;
    WarmUpTestDevice* m_Device = nullptr;
    std::vector<Shader*> m_Shaders;
};

// Four additions should leave one shader and one draw: the repeat is dropped, light mode 15 is
// stored but skipped, and the null shader is ignored. The second WarmUp must add neither a draw
// nor a frame.
TEST_F(ShaderVariantCollectionTest, EachVariantIsDrawnOnceOnlyAtTheFirstWarmUp)
{
    WarmUpTestDevice& device = UseDevice(kGfxRendererOpenGLES3x);
    Shader* shader = MakeShader(0);
    ASSERT_TRUE(shader->HasOwnRuntime());
    ShaderVariantCollection collection;
    collection.AddVariant(shader, ShaderKeywordSet(), kLightModeAlways);
    collection.AddVariant(shader, ShaderKeywordSet(), kLightModeAlways);   // listed once
    collection.AddVariant(shader, ShaderKeywordSet(), 15);                 // no light mode: skipped
    collection.AddVariant(nullptr, ShaderKeywordSet(), kLightModeAlways);
    EXPECT_EQ(collection.GetShaderCount(), 1u);

    collection.WarmUp();
    EXPECT_TRUE(collection.IsWarmedUp());
    EXPECT_EQ(device.drawnInstanceCounts, std::vector<int32_t>({0}));
    EXPECT_EQ(device.framesBegun, 1);
    EXPECT_FALSE(device.IsInsideFrame());

    collection.WarmUp();
    EXPECT_EQ(device.drawnInstanceCounts.size(), 1u);
    EXPECT_EQ(device.framesBegun, 1);
}

// Covers a maximum between two multiples of 32, one exactly on a multiple and one below the first.
// For 20 the single bucket is cut to min(32, 20) = 20.
TEST_F(ShaderVariantCollectionTest, InstancingVariantsDrawEveryBucketOf32UpToTheirMaximum)
{
    struct Case
    {
        int32_t arraySize;
        std::vector<int32_t> drawn;
    };
    const Case cases[] = {
        {100, {32, 64, 96, 100}},
        {32, {32}},
        {20, {20}},
    };
    WarmUpTestDevice& device = UseDevice(kGfxRendererOpenGLES3x);
    ShaderKeywordSet instancing;
    instancing.Enable(kInstancingKeyword);
    for (const Case& test : cases)
    {
        device.drawnInstanceCounts.clear();
        // A new collection for each case, because a collection warms up once; the device is
        // shared, so its record is cleared above.
        ShaderVariantCollection collection;
        collection.AddVariant(MakeShader(test.arraySize), instancing, kLightModeAlways);
        collection.WarmUp();
        EXPECT_EQ(device.drawnInstanceCounts, test.drawn) << test.arraySize;
        // The count must be back at 0 after the buckets.
        EXPECT_EQ(device.currentInstanceCount, 0) << test.arraySize;
    }

    // Without the device's support the variant is drawn once, as any other.
    GetGraphicsCaps().shaderCapabilities &= ~uint32_t(kShaderCapabilityInstancing);
    // The bit is cleared after the cases above have used it; the 100-element shader now takes the
    // plain path and records a single 0.
    device.drawnInstanceCounts.clear();
    ShaderVariantCollection collection;
    collection.AddVariant(MakeShader(100), instancing, kLightModeAlways);
    collection.WarmUp();
    EXPECT_EQ(device.drawnInstanceCounts, std::vector<int32_t>({0}));
}

// The test opens the frame itself, so the frame count must stay at 1 and the frame must still be
// open after WarmUp. The collection counts as warmed up even though nothing was drawn.
TEST_F(ShaderVariantCollectionTest, TheNullDeviceDrawsNothingAndAnOpenFrameIsKept)
{
    WarmUpTestDevice& device = UseDevice(kGfxRendererNull);
    ShaderVariantCollection collection;
    collection.AddVariant(MakeShader(0), ShaderKeywordSet(), kLightModeAlways);
    device.BeginFrame();
    collection.WarmUp();
    EXPECT_TRUE(collection.IsWarmedUp());
    EXPECT_TRUE(device.drawnInstanceCounts.empty());
    EXPECT_TRUE(device.IsInsideFrame());
    EXPECT_EQ(device.framesBegun, 1);
    device.EndFrame();
}
}
