/*
 * Checks what a clear does when a render pass is already open, and the records the clear programs
 * carry. The fixture binds a small colour and depth-stencil target. The drawing tests clear it
 * once to open the pass with known values and clear again inside that pass; EndAndRun then
 * finishes the GPU work so that pixels can be read from the textures. The last test draws nothing
 * and looks only at the programs and their parameters.
 */
#include "Runtime/GfxDevice/metal/Frame/MetalClearShaders.h"

#include <cstring>
#include <vector>

#include "Platform/Metal/MTLCommandEncoder.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalTestFixture.h"
#include "Runtime/GfxDevice/metal/Resources/GpuProgramMetal.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Testing/Rendering/MetalBuiltinShaderStages.h"

namespace
{
// Clears inside an open pass into a 4 x 4 RGBA8 target with float depth and stencil, drawn.
class MetalClearInPassTest : public GfxDeviceMetalTest
{
protected:
    void SetUp() override
    {
        GfxDeviceMetalTest::SetUp();
        EnableMetalSoftwareDraws(m_MTLDevice);
        m_Device = &Create();
        m_Color = static_cast<RenderSurfaceMetal*>(m_Device->CreateRenderColorSurface(m_Device->CreateTextureIDAndRegister(), 4, 4, 1, 1, 2, 0, 0));
        m_Depth = static_cast<RenderSurfaceMetal*>(m_Device->CreateRenderDepthSurface(m_Device->CreateTextureIDAndRegister(), 4, 4, 1, 1, 2, 2, 0));
        GfxRenderTargetSetup setup;
        setup.color[0] = m_Color;
        setup.colorCount = 1;
        setup.depth = m_Depth;
        m_Device->SetRenderTargetsImpl(setup);
    }
    void TearDown() override
    {
        // The pass is ended before the surfaces it renders to are destroyed.
        m_Device->EndRenderPass(false);
        RenderSurfaceBase* color = m_Color;
        RenderSurfaceBase* depth = m_Depth;
        m_Device->DestroyRenderSurface(color);
        m_Device->DestroyRenderSurface(depth);
        GfxDeviceMetalTest::TearDown();
    }
    void EndAndRun()
    {
        // An open encoder has to end before its command buffer is committed, and the wait makes
        // the results ready for the CPU reads that follow.
        m_Device->EndRenderPass(true);
        Encoder().SubmitCommandBuffer(kMetalSubmitWaitCompleted);
    }
    // Red, green, blue and alpha of a pixel of the (RGBA8 or BGRA8) colour target.
    std::vector<uint8_t> ColorAt(int x, int y) const
    {
        const uint8_t* pixel = m_Color->texture->ImageBytes(0, 0, 0) + (y * 4 + x) * 4;
        // BGRA keeps blue in byte 0 and red in byte 2, so these two are swapped and the tests can
        // compare in one order.
        const bool bgra = m_Color->texture->PixelFormat() == MTLPixelFormatBGRA8Unorm || m_Color->texture->PixelFormat() == MTLPixelFormatBGRA8Unorm_sRGB;
        return {pixel[bgra ? 2 : 0], pixel[1], pixel[bgra ? 0 : 2], pixel[3]};
    }
    float DepthAt(int x, int y) const
    {
        float depth;
        // Copied rather than read through a cast pointer, which would break the aliasing rules.
        // Pixel (3, 3) starts at byte (3 * 4 + 3) * 4 = 60.
        std::memcpy(&depth, m_Depth->texture->ImageBytes(0, 0, 0) + (y * 4 + x) * 4, 4);
        return depth;
    }
    // Stencil sits in a texture of its own with one byte a pixel, so (3, 3) is byte 15.
    uint8_t StencilAt(int x, int y) const { return m_Depth->secondTexture->ImageBytes(0, 0, 0)[y * 4 + x]; }

    GfxDeviceMetal* m_Device = nullptr;
    RenderSurfaceMetal* m_Color = nullptr;
    RenderSurfaceMetal* m_Depth = nullptr;
};

TEST_F(MetalClearInPassTest, ClearInAnOpenPassDrawsTheQuadAtTheFarPlaneAndLeavesTheDeviceAsItWas)
{
    // StencilAt reads this texture, so the test cannot go on without it.
    ASSERT_NE(m_Depth->secondTexture, nullptr);
    // The pass opens cleared: red, engine depth 0.25 (stored 0.75), stencil 5.
    m_Device->Clear(7, ColorRGBAf(1, 0, 0, 1), 0.25f, 5);
    ASSERT_TRUE(Encoder().PassOpen());
    // Kept to show that the second clear, which draws with matrices of its own, puts the device's
    // projection back.
    const Matrix4x4f projection = m_Device->GetProjectionMatrix();
    // Set to true so that a clear which left the flag off would be noticed.
    m_Device->SetUserWindingFlip(true);
    m_Device->Clear(7, ColorRGBAf(0, 1, 0, 1), 0.5f, 3);
    EXPECT_TRUE(Encoder().PassOpen()) << "drawn into the open pass";
    EXPECT_EQ(std::memcmp(m_Device->GetProjectionMatrix().m_Data, projection.m_Data, sizeof(projection.m_Data)), 0);
    EXPECT_TRUE(m_Device->GetUserWindingFlip());
    EndAndRun();
    for (int y : {0, 3})
        for (int x : {0, 3})
        {
            EXPECT_EQ(ColorAt(x, y), (std::vector<uint8_t>{0, 255, 0, 255})) << x << "," << y;
            // Depth is stored reversed, as 1 minus the engine's value, so the far plane is 0. A
            // clear that honoured the 0.5 passed in would leave 0.5.
            EXPECT_EQ(DepthAt(x, y), 0.0f) << "the far plane, not 0.5";
            EXPECT_EQ(StencilAt(x, y), 0);
        }
}

TEST_F(MetalClearInPassTest, ClearInAPassWritesOnlyWhatItClearsWithinTheViewport)
{
    struct Case
    {
        uint32_t flags;
        std::vector<uint8_t> color;
        float depth;
        uint8_t stencil;
    };
    const std::vector<uint8_t> red = {255, 0, 0, 255}, blue = {0, 0, 255, 255};
    // Flag 1 is colour, 2 depth and 4 stencil, and 7 is all three. Each case expects its own part
    // to change and the other two to keep the first clear's red, 0.75 and 5.
    const Case cases[] = {{1, blue, 0.75f, 5}, {2, red, 0.0f, 5}, {4, red, 0.75f, 0}};
    for (const Case& c : cases)
    {
        m_Device->Clear(7, ColorRGBAf(1, 0, 0, 1), 0.25f, 5);
        // Narrowed only after the first clear, so the whole target starts from known values and
        // the second clear reaches just a 2 x 2 corner.
        m_Device->SetViewport(RectInt(0, 0, 2, 2));
        m_Device->Clear(c.flags, ColorRGBAf(0, 0, 1, 1), 0.5f, 3);
        EndAndRun();

        EXPECT_EQ(ColorAt(1, 1), c.color) << c.flags;
        EXPECT_EQ(DepthAt(1, 1), c.depth) << c.flags;
        EXPECT_EQ(StencilAt(1, 1), c.stencil) << c.flags;
        EXPECT_EQ(ColorAt(3, 3), red) << "outside the viewport";
        EXPECT_EQ(DepthAt(3, 3), 0.75f);
        // Back to the full target, so that the next case does not start with the narrowed
        // viewport.
        m_Device->SetViewport(RectInt(0, 0, 4, 4));
        // EndAndRun submitted the frame, so the next case needs a new one with the targets bound
        // again; its first clear then opens a pass.
        BeginMetalFrame(&ShellColor(), &ShellDepth());
        GfxRenderTargetSetup setup;
        setup.color[0] = m_Color;
        setup.colorCount = 1;
        setup.depth = m_Depth;
        m_Device->SetRenderTargetsImpl(setup);
    }
}
}

namespace
{
TEST_F(MetalClearInPassTest, TheClearProgramsAreMadeOnceWithRecordsTheMatrixUploadFills)
{
    ASSERT_TRUE(m_Device->CreateMetalClearShaders());
    const MetalClearShaders* shaders = m_Device->GetClearShaders();
    ASSERT_NE(shaders, nullptr);
    ASSERT_NE(shaders->vertexProgram, nullptr);
    ASSERT_NE(shaders->fragmentProgram, nullptr);
    // The address is kept to compare after the second call, which would replace the program if it
    // compiled again.
    const GpuProgramMetal* vertex = shaders->vertexProgram.get();
    EXPECT_TRUE(m_Device->CreateMetalClearShaders());
    EXPECT_EQ(shaders->vertexProgram.get(), vertex) << "made once";
    EXPECT_EQ(vertex->GetName(), "Hidden/InternalClearMetal");
    EXPECT_EQ(shaders->fragmentProgram->GetName(), "Hidden/InternalClearMetal");
    EXPECT_EQ(vertex->GetProgramStage(), 1);
    EXPECT_EQ(shaders->fragmentProgram->GetProgramStage(), 2);
    EXPECT_EQ(vertex->channelMask, 9u);
    for (int32_t channel = 0; channel < kGpuProgramAttributeCount; ++channel)
        EXPECT_EQ(vertex->attributeIndices[channel], channel == 0 || channel == 3 ? channel : -1) << channel;

    const GpuProgramParameters& parameters = shaders->vertexParameters;
    ASSERT_EQ(parameters.constantBuffers.size(), 1u);
    const ConstantBuffer& globals = parameters.constantBuffers[0];
    EXPECT_EQ(globals.size, 128);
    EXPECT_EQ(globals.bindIndex, 0);
    EXPECT_EQ(globals.kind, 2);
    const BuiltinMatrixSlot& objectToWorld = parameters.builtinMatrixSlots[kBuiltinSlotObjectToWorld];
    const BuiltinMatrixSlot& viewProjection = parameters.builtinMatrixSlots[kBuiltinSlotMatrixVP];
    EXPECT_EQ(objectToWorld.index, 0);
    // Object-to-world takes the first 16 floats, 64 bytes, and view-projection follows directly.
    EXPECT_EQ(viewProjection.index, 64);
    // The key ties a matrix slot to its constant buffer; both must name VGlobals for the upload to
    // write there.
    EXPECT_EQ(objectToWorld.cbKey, globals.GetKey());
    EXPECT_EQ(viewProjection.cbKey, globals.GetKey());
    EXPECT_TRUE(shaders->fragmentParameters.constantBuffers.empty());
}
}
