#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Rendering/ProgramTestDevice.h"
#include "Runtime/Testing/Rendering/RenderPassTestScene.h"
#include "Tools/DataBuilder/Shaders/BuiltinShaderWriter.h"

namespace
{
Shader* MakeShaderWithPasses(int32_t passes)
{
    BuiltinShaderDescription description;
    description.localID = 1;
    description.name = "Test/RenderPath" + std::to_string(passes);
    for (int32_t i = 0; i < passes; ++i)
        description.passes.push_back(BuiltinShaderPass { "", "pass" });
    return MakeBuiltinShaderObject(description);
}
}

// The built-in path material follows its setting: a setting without shader keeps what was made
// before; a shader with too few passes is refused with the message and keeps it too; a suitable
// shader makes the material once (hidden, not saved) and is taken over by it afterwards.
TEST(DeferredRenderLoop, RenderPathMaterialFollowsItsSettingWhileTheShaderHasEnoughPasses)
{
    ScopedProgramTestDevice device(kGfxRendererNull);
    ScopedManager<GraphicsSettings, kGraphicsSettingsSlot> graphics;
    Shader* two = MakeShaderWithPasses(2);
    Shader* one = MakeShaderWithPasses(1);
    Shader* other = MakeShaderWithPasses(3);
    Material* material = nullptr;
    const struct
    {
        const char* what;
        Shader* setting;
        bool made;
        Shader* expected;
        bool refused;
    } steps[] = {
        { "no shader, nothing made", nullptr, false, nullptr, false },
        { "a two-pass shader makes it", two, true, two, false },
        { "a one-pass shader is refused", one, true, two, true },
        { "no shader keeps it", nullptr, true, two, false },
        { "another shader is taken over", other, true, other, false },
    };
    Material* first = nullptr;
    for (const auto& step : steps)
    {
        graphics.Get().GetBuiltinShaderSettings(kBuiltinShaderDeferred).m_Shader = PPtr<Shader>(step.setting);
        LogRecorder log;
        Material* result = RefreshRenderPathMaterial(material, kBuiltinShaderDeferred, 2);
        EXPECT_EQ(result, material) << step.what;
        ASSERT_EQ(material != nullptr, step.made) << step.what;
        if (material != nullptr)
        {
            EXPECT_EQ(material->GetShader(), step.expected) << step.what;
            EXPECT_EQ(material->GetHideFlags(), 61u) << step.what;
            if (first == nullptr)
                first = material;
            EXPECT_EQ(material, first) << step.what << ": one material throughout";
        }
        const std::vector<RecordedLogEntry> refusals = log.WithPrefix("This custom render path shader needs to have at least 2 passes.");
        EXPECT_EQ(refusals.size(), step.refused ? 1u : 0u) << step.what;
        if (step.refused && !refusals.empty())
        {
            EXPECT_EQ(refusals[0].instanceID, one->GetInstanceID()) << step.what;
        }
    }
    Object::DestroySingleObject(material);
    for (Shader* shader : { two, one, other })
        Object::DestroySingleObject(shader);
}

// The split sends forward what the G-buffer cannot hold: objects without a deferred sub-shader
// (their shadow-receiving bounds still count, as forward's), and lightmapped objects when the
// shadow mask does not fit the G-buffer or the main light bakes its shadows (bake kind 1); the
// layers of the objects that stay deferred get their stencil bits.
TEST(DeferredRenderLoop, SplitSendsForwardWhatTheGBufferCannotHoldAndKeepsTheirReceiverBounds)
{
    enum : uint32_t { kReceives = 1u << 8 };   // the renderer's receive-shadows flag
    const struct
    {
        const char* what;
        int16_t subShader;
        uint16_t lightmap;
        int32_t shadowMaskMode;
        bool mainLightBakeKind1;
        bool forward;
        bool forwardFlag;
    } cases[] = {
        { "no deferred sub-shader", -1, 0xFFFF, DeferredRenderLoop::kShadowMaskNone, false, true, false },
        { "unlightmapped", 0, 0xFFFF, DeferredRenderLoop::kShadowMaskForward, true, false, false },
        { "lightmapped, shadow mask beyond the targets", 0, 3, DeferredRenderLoop::kShadowMaskForward, false, true, true },
        { "lightmapped, shadow mask in the G-buffer", 0, 3, DeferredRenderLoop::kShadowMaskInGBuffer, false, false, false },
        { "lightmapped under a bake kind 1 main light", 0, 3, DeferredRenderLoop::kShadowMaskNone, true, true, true },
    };
    for (const auto& test : cases)
    {
        RenderNode node;
        node.layer = 5;
        node.lightmapIndex = test.lightmap;
        node.rendererFlags = kReceives;
        node.worldAABB = AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1));
        RenderNodeQueue queue(&node, 1);
        RenderLoopContext* context = NewObjectWithLabel<RenderLoopContext>(kMemTempJobAlloc, kMemTempJobAlloc);
        context->m_NodeQueue = &queue;
        DeferredRenderLoop* loop = NewObjectWithLabel<DeferredRenderLoop>(kMemTempJobAlloc, kMemTempJobAlloc);
        loop->m_Context = context;
        ObjectListEntry object {};
        object.nodeIndex = 0;
        object.subShaderIndex = test.subShader;
        object.viewDepth = 10.0f;
        loop->m_Objects.push_back(object);
        dynamic_array<ObjectListEntry> forward(kMemTempAlloc);
        loop->m_ForwardObjects = &forward;
        loop->m_ShadowMaskMode = test.shadowMaskMode;
        loop->m_MainLightBakeKind1 = test.mainLightBakeKind1;

        loop->SplitObjects(1u << 5, Vector3f(0, 0, 1), 50.0f);
        EXPECT_EQ(forward.size(), test.forward ? 1u : 0u) << test.what;
        EXPECT_EQ((loop->m_ForwardFlags[0] & 1) != 0, test.forwardFlag) << test.what;
        EXPECT_EQ(loop->m_ReceiverBoundsFromForward, test.forward) << test.what;
        EXPECT_EQ(loop->m_ReceiverBounds.m_Min, Vector3f(0, 1, 2)) << test.what;
        EXPECT_EQ(loop->m_ReceiverBounds.m_Max, Vector3f(2, 3, 4)) << test.what;
        EXPECT_EQ(loop->m_LayerStencil.LayerBits(5), test.forward ? 0u : 8u) << test.what;
        loop->Release();
    }
}

// Beyond the shadow distance even with the bounds' reach towards the view, an object grows no
// receiver bounds.
TEST(DeferredRenderLoop, ObjectsBeyondTheShadowDistanceReceiveNoShadows)
{
    RenderNode node;
    node.worldAABB = AABB(Vector3f(0, 0, 60), Vector3f(2, 2, 2));
    ObjectListEntry object {};
    const struct
    {
        float viewDepth;
        bool beyond;
    } cases[] = { { 40.0f, false }, { 51.0f, false }, { 53.0f, true } };
    for (const auto& test : cases)
    {
        object.viewDepth = test.viewDepth;
        EXPECT_EQ(IsBeyondShadowDistance(object, node, Vector3f(0, 0, 1), 50.0f), test.beyond) << test.viewDepth;
    }
}

// The light pre-pass sorts objects that tie on everything else by their canvas sort order, higher
// first; a nearer object still goes before a farther one of higher order.
TEST(DeferredRenderLoop, LightPrePassBreaksTiesByCanvasSortOrderDescending)
{
    const struct
    {
        uint16_t canvasOrder;
        float sortDistance;
    } objects[] = { { 1, -2.0f }, { 3, -2.0f }, { 2, -2.0f }, { 5, -4.0f } };
    RenderNode nodes[4];
    dynamic_array<ObjectListEntry> list(kMemTempAlloc);
    for (uint32_t index = 0; index < 4; ++index)
    {
        nodes[index].canvasSortOrder = objects[index].canvasOrder;
        ObjectListEntry entry {};
        entry.nodeIndex = index;
        entry.sortDistance = objects[index].sortDistance;
        list.push_back(entry);
    }
    RenderNodeQueue queue(nodes, 4);
    SortDeferredObjects(list, queue, false, true);
    std::vector<uint32_t> order;
    for (const ObjectListEntry& entry : list)
        order.push_back(entry.nodeIndex);
    EXPECT_EQ(order, (std::vector<uint32_t> { 1, 2, 0, 3 }));
}

namespace
{
// Both deferred paths run for a camera over an empty scene on a device that writes down its
// clears; the built-in path shaders have two passes without light modes.
class DeferredPathCallsTest : public RenderPassTest
{
protected:
    void SetUp() override
    {
        RenderPassTest::SetUp();
        if (m_Device == nullptr)
            return;
        m_Graphics = std::make_unique<ScopedManager<GraphicsSettings, kGraphicsSettingsSlot>>();
        m_Quality = std::make_unique<ScopedManager<QualitySettings, kQualitySettingsSlot>>();
        m_Quality->Get().Reset();
        Shader* passes = MakeShader({ nullptr, nullptr }, "Opaque");
        for (BuiltinShaderKind kind : { kBuiltinShaderDeferred, kBuiltinShaderLegacyDeferred })
            m_Graphics->Get().GetBuiltinShaderSettings(kind).m_Shader = PPtr<Shader>(passes);
        m_CameraObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        m_Camera = static_cast<Camera*>(m_CameraObject->QueryComponentByType(&Camera::s_TypeRecord));
        m_Camera->SetupRenderTarget(nullptr);
        m_Stack.SetupForCamera(*m_Camera);
        GetRenderManager().SetCurrentCamera(m_Camera, &m_Stack);
        RenderLoopContext::Create(*m_Camera, m_Scene->nodes, nullptr, &m_LoopContext);
        m_LoopContext->SetScene(m_Scene);
        m_LoopContext->SetupCameraData(*m_Camera);
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            m_Stack.ReleaseTemporaries();
            GetRenderManager().SetCurrentCamera(nullptr);
            m_LoopContext->Release();
            DestroyObjectImmediate(m_CameraObject);
            GetRenderBufferManager().ReleaseAll();
        }
        m_Quality.reset();
        m_Graphics.reset();
        RenderPassTest::TearDown();
    }

    // The clears of one run of the path.
    std::vector<uint32_t> Run(int32_t path)
    {
        m_Device->clears.clear();
        dynamic_array<ObjectListEntry> forward(kMemTempAlloc);
        CullResults results;
        DeferredLoopOutputs outputs;
        if (path == kRenderingPathDeferred)
            DeferredRenderLoop::Execute(*m_LoopContext, m_LoopContext->m_OpaqueObjects, forward, results, outputs);
        else
            LightPrePassRun::Execute(*m_LoopContext, m_LoopContext->m_OpaqueObjects, forward, results, outputs);
        return m_Device->clears;
    }

    std::unique_ptr<ScopedManager<GraphicsSettings, kGraphicsSettingsSlot>> m_Graphics;
    std::unique_ptr<ScopedManager<QualitySettings, kQualitySettingsSlot>> m_Quality;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    CameraStackState m_Stack;
    RenderLoopContext* m_LoopContext = nullptr;
};
}

// A camera that asks for it gets its stencil cleared alone once the lights are drawn, on both
// paths, before the pre-pass path's final pass draws (which clears colour only); other cameras
// never get a stencil-only clear.
TEST_F(DeferredPathCallsTest, StencilIsClearedAfterTheLightsWhenTheCameraAsks)
{
    for (int32_t path : { kRenderingPathDeferred, kRenderingPathLightBuffer })
    {
        SCOPED_TRACE(path);
        for (bool asks : { false, true })
        {
            m_Camera->SetClearStencilAfterLightingPass(asks);
            const std::vector<uint32_t> clears = Run(path);
            ASSERT_FALSE(clears.empty());
            const size_t stencilOnly = std::count(clears.begin(), clears.end(), uint32_t(kGfxClearStencil));
            EXPECT_EQ(stencilOnly, asks ? 1u : 0u) << asks;
            if (asks && path == kRenderingPathLightBuffer)
            {
                // The final pass's colour clear of the camera target comes after it.
                const auto stencil = std::find(clears.begin(), clears.end(), uint32_t(kGfxClearStencil));
                EXPECT_NE(std::find(stencil, clears.end(), uint32_t(kGfxClearColor)), clears.end());
            }
        }
    }
}
