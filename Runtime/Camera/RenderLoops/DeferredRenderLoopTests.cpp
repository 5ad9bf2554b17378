#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Rendering/ProgramTestDevice.h"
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
