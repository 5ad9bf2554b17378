/*
 * Runs the graphics helpers on a device that records its calls and draws, so each test can inspect
 * what reached the device. The fixture installs that device, supplies a 256 x 128 colour and depth
 * surface, and removes the device afterwards. The tests cover the full-target check, the choice of
 * clear path, scissor restoring, one-time surface actions and the blit quad.
 */
#include "Runtime/Graphics/GraphicsHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/DynamicVBO/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/Rendering/DrawRecordingDevice.h"
#include "Runtime/Testing/Rendering/ScopedGraphicsCaps.h"

namespace
{
class GraphicsHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping here leaves m_Device null, and TearDown, which still runs after a skip, then
        // leaves the engine's own device alone.
        if (IsGfxDevice())
            GTEST_SKIP() << "the engine runtime owns the device";
        m_Device = NewObjectWithLabel<DrawRecordingDevice>(kMemGfxDevice);
        InitializeGfxDevice(m_Device);
        m_Color.width = 256;
        m_Color.height = 128;
        m_Color.colorSurface = true;
        m_Depth.width = 256;
        m_Depth.height = 128;
        // Partial clears start on the drawn path; a test that wants the scissored one switches
        // this on.
        GetGraphicsCaps().clearHonoursScissor = false;
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
            DestroyGfxDevice();
    }

    // Binds the 256 x 128 target at mip 1 (128 x 64).
    void BindTargetAtMip1()
    {
        RenderSurfaceBase* colors[1] = { &m_Color };
        GraphicsHelper::SetRenderTargets(*m_Device, 1, colors, &m_Depth, 1, -1, 0, 0);
    }

    // Gathers recorded calls whose text begins with the prefix; a match further along the text is
    // not counted.
    std::vector<std::string> CallsStartingWith(const char* prefix) const
    {
        std::vector<std::string> calls;
        for (const core::string& call : m_Device->GetCalls())
        {
            if (call.find(prefix) == 0)
                calls.push_back(call.c_str());
        }
        return calls;
    }

    DrawRecordingDevice* m_Device = nullptr;
    RenderSurfaceBase m_Color;
    RenderSurfaceBase m_Depth;
    ShaderPassContext m_Context;
    ScopedCaps m_Caps;
};
}

TEST_F(GraphicsHelperTest, TheViewportCoversTheTargetOnlyAtItsMipLevelsSizeFromTheOrigin)
{
    // The check reads the active target's size and mip, so a target must be bound first.
    BindTargetAtMip1();
    struct Case { RectInt viewport; bool full; };
    // The rejected viewports each break one condition: x, y, the mip 0 size, or a width one pixel
    // short.
    const Case cases[] = {
        { RectInt(0, 0, 128, 64), true },
        { RectInt(1, 0, 128, 64), false },
        { RectInt(0, 1, 128, 64), false },
        { RectInt(0, 0, 256, 128), false },   // the size at mip 0
        { RectInt(0, 0, 127, 64), false },
    };
    for (const Case& c : cases)
    {
        m_Device->SetViewport(c.viewport);
        EXPECT_EQ(GraphicsHelper::IsViewportFullTarget(*m_Device), c.full) << c.viewport.x << " " << c.viewport.y << " " << c.viewport.width;
    }
}

TEST_F(GraphicsHelperTest, AClearIsTheDevicesOnlyWhereTheViewportAndCapabilitiesAllowIt)
{
    BindTargetAtMip1();
    struct Case { const char* name; RectInt viewport; bool scissorClears; bool forceDrawn; int32_t stereoEyes; bool deviceClear; };
    // The partial viewport reaches the right edge (1 + 127 = 128) but starts at x 1, so it isn't
    // the full target. The eye count matters only in the stereo rows.
    const Case cases[] = {
        { "whole target", RectInt(0, 0, 128, 64), false, false, 3, true },
        { "partial, drawn where clears ignore the scissor", RectInt(1, 0, 127, 64), false, false, 3, false },
        { "partial, scissored where clears keep to it", RectInt(1, 0, 127, 64), true, false, 3, true },
        { "forced to draw", RectInt(0, 0, 128, 64), false, true, 3, false },
        { "stereo with one eye", RectInt(0, 0, 128, 64), false, false, 1, false },
        { "stereo with both eyes", RectInt(0, 0, 128, 64), false, false, 3, true },
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().clearHonoursScissor = c.scissorClears;
        GetGraphicsCaps().forcesDrawnClears = c.forceDrawn;
        // The case name itself turns stereo on: only names that begin with "stereo" do so.
        // Renaming a row can change what it tests.
        m_Device->SetSinglePassStereo(std::string(c.name).find("stereo") == 0 ? 1 : 0);
        m_Device->SetStereoActiveEyes(c.stereoEyes);
        m_Device->SetViewport(c.viewport);
        // Drops calls left by the set-up and earlier cases, so the count below belongs to this
        // clear alone.
        m_Device->ClearCalls();
        GraphicsHelper::Clear(kGfxClearAll, ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f), 1.0f, 0, m_Context);
        // Zero recorded clears means the drawn path was chosen; the check doesn't depend on the
        // clear shader being available.
        EXPECT_EQ(CallsStartingWith("Clear ").size(), c.deviceClear ? 1u : 0u) << c.name;
    }
}

TEST_F(GraphicsHelperTest, AScissoredClearPutsTheScissorBackAsItWas)
{
    BindTargetAtMip1();
    // Together with the partial viewport set next, this leads Clear into its scissored branch;
    // without it the clear would be drawn and the scissor never touched.
    GetGraphicsCaps().clearHonoursScissor = true;
    m_Device->SetViewport(RectInt(2, 3, 40, 30));

    // First round: scissoring is off beforehand, so it must be off again afterwards.
    m_Device->DisableScissor();
    GraphicsHelper::Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0, m_Context);
    EXPECT_FALSE(m_Device->IsScissorEnabled());

    // Second round: this rectangle differs from the viewport (2, 3, 40, 30), so a scissor left
    // over from the clear would be noticed.
    m_Device->SetScissorRect(RectInt(5, 6, 7, 8));
    GraphicsHelper::Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0, m_Context);
    EXPECT_TRUE(m_Device->IsScissorEnabled());
    const RectInt scissor = m_Device->GetScissorRect();
    EXPECT_EQ(scissor.x, 5);
    EXPECT_EQ(scissor.y, 6);
    EXPECT_EQ(scissor.width, 7);
    EXPECT_EQ(scissor.height, 8);
}

TEST_F(GraphicsHelperTest, BindingTargetsConsumesEverySurfacesPendingActions)
{
    // Copied before the actions are set, so the two surfaces share a size but carry separate
    // actions.
    RenderSurfaceBase second = m_Color;
    m_Color.loadAction = kGfxLoadActionClear;
    m_Color.storeAction = 1;
    second.loadAction = kGfxLoadActionDontCare;
    second.storeAction = 1;
    // Different load actions on the two colour surfaces reveal a mix-up between slots; the depth
    // surface shows that its action moves too.
    m_Depth.loadAction = kGfxLoadActionClear;
    RenderSurfaceBase* colors[2] = { &m_Color, &second };
    GraphicsHelper::SetRenderTargets(*m_Device, 2, colors, &m_Depth, 0, -1, 0, 0);

    // The last recorded set-up is the one just bound. It must hold the actions, since the surfaces
    // themselves no longer do.
    const GfxRenderTargetSetup& bound = m_Device->GetBoundRenderTargets().back();
    EXPECT_EQ(bound.colorCount, 2);
    EXPECT_EQ(bound.colorLoadAction[0], kGfxLoadActionClear);
    EXPECT_EQ(bound.colorLoadAction[1], kGfxLoadActionDontCare);
    EXPECT_EQ(bound.depthLoadAction, kGfxLoadActionClear);
    for (const RenderSurfaceBase* surface : { &m_Color, &second, &m_Depth })
    {
        EXPECT_EQ(surface->loadAction, 0);
        EXPECT_EQ(surface->storeAction, 0);
    }
}

TEST_F(GraphicsHelperTest, TheBlitQuadSpansTheSourceRectangleAndFlipSwapsItsRows)
{
    struct Case { bool flip; float bottomV; float topV; };
    // The source starts at v 0.25 and is 0.5 high, so its rows lie at 0.25 and 0.75; flipping
    // swaps these two and leaves u alone.
    for (const Case& c : { Case{ false, 0.25f, 0.75f }, Case{ true, 0.75f, 0.25f } })
    {
        // Removes the previous case's draw, so exactly one is expected below.
        m_Device->draws.clear();
        DynamicVBOChunkHandle chunk;
        ASSERT_TRUE(GraphicsHelper::FillBlitQuad(*m_Device, c.flip, Rectf(0.5f, 0.25f, 0.25f, 0.5f), chunk));
        GraphicsHelper::DrawBlitQuad(*m_Device, (1u << kVertexChannelPosition) | (1u << kVertexChannelTexCoord0), chunk);
        ASSERT_EQ(m_Device->draws.size(), 1u);
        const DrawRecordingDevice::Draw& draw = m_Device->draws[0];
        // Twenty bytes are five floats, which is what the component loop reads from each vertex;
        // another stride would make those reads meaningless.
        ASSERT_EQ(draw.stride, 20u);
        // Each row is x, y, z, u, v. The right-hand u is 0.5 + 0.25 = 0.75, and the vertices go
        // round the quad in the order FillBlitQuad writes them.
        const float expected[4][5] = {
            { 0, 0, 0.1f, 0.5f, c.bottomV }, { 0, 1, 0.1f, 0.5f, c.topV }, { 1, 1, 0.1f, 0.75f, c.topV }, { 1, 0, 0.1f, 0.75f, c.bottomV } };
        for (int32_t vertex = 0; vertex < 4; ++vertex)
        {
            for (int32_t component = 0; component < 5; ++component)
                EXPECT_FLOAT_EQ(draw.Vertex(vertex)[component], expected[vertex][component]) << "vertex " << vertex << " component " << component;
        }
    }
}

TEST_F(GraphicsHelperTest, NoDynamicGeometryMeansNoBlitQuad)
{
    // With the dynamic buffer released and new geometry refused, FillBlitQuad must return false
    // before it writes a vertex.
    m_Device->ReleaseDynamicVBO();
    m_Device->grantGeometry = false;
    DynamicVBOChunkHandle chunk;
    EXPECT_FALSE(GraphicsHelper::FillBlitQuad(*m_Device, false, Rectf(0, 0, 1, 1), chunk));
}
