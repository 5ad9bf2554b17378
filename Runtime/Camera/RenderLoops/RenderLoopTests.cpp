/*
 * Runs RenderLoop on the scene and device of the RenderPassTest fixture and checks what it did
 * from the outside. Recording hooks stand in for halos and image effects and write their steps to
 * s_Steps, while Draws() lists the draws that reached the device. One test covers a whole
 * PerformRendering call with its step order, restored state and scene references; the other covers
 * the passes that complete the depth textures after transparent objects. Both s_Steps and Draws()
 * are cleared before each part that is compared.
 */
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/HaloManager.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Rendering/RenderPassTestScene.h"

namespace
{
// The camera-side steps the loop ran, in order.
std::vector<std::string> s_Steps;

// Switches wireframe off in the middle of the loop, so the test's later wireframe check passes
// only if PerformRendering puts the state back.
void RecordHalos(Camera&, const CullResults&, ShaderPassContext&)
{
    s_Steps.push_back("halos");
    GetGfxDevice().SetWireframe(false);
}

// Writes down whether the cubemap keyword was on in the context it received. Returning null hands
// the loop no texture.
RenderTexture* RecordImageEffects(Camera&, bool opaqueOnly, ShaderPassContext& context)
{
    const bool cubemap = context.keywords.IsEnabled(kShaderKeywordStereoCubemapRenderOn);
    s_Steps.push_back(FormatString("effects %s%s", opaqueOnly ? "opaque" : "final", cubemap ? " cubemap" : "").c_str());
    return nullptr;
}

class RenderLoopTest : public RenderPassTest
{
protected:
    void SetUp() override
    {
        RenderPassTest::SetUp();
        // Without a device nothing below is created, and TearDown makes the same test before
        // undoing it.
        if (m_Device == nullptr)
            return;
        s_Steps.clear();
        // A global context that already exists is left in place, and TearDown cleans up only one
        // made here.
        m_OwnsGlobalContext = GetGlobalShaderPassContext() == nullptr;
        if (m_OwnsGlobalContext)
            InitializeGlobalShaderPassContext();
        RenderLoopHooks hooks;
        hooks.renderHalos = RecordHalos;
        hooks.renderImageEffects = RecordImageEffects;
        SetRenderLoopHooks(hooks);
        m_Camera = static_cast<Camera*>(Object::Produce(&Camera::s_TypeRecord, &Camera::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        m_Camera->Reset();
        m_Camera->SetupRenderTarget(nullptr);
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            // Empty hooks go back in so that the recorders are not called after this test.
            SetRenderLoopHooks(RenderLoopHooks());
            Object::DestroySingleObject(m_Camera);
            if (m_OwnsGlobalContext)
                CleanupGlobalShaderPassContext();
        }
        RenderPassTest::TearDown();
    }

    Camera* m_Camera = nullptr;
    bool m_OwnsGlobalContext = false;
};
}

TEST_F(RenderLoopTest, PerformRenderingRunsTheCameraStepsInOrderAndKeepsTheDeviceState)
{
    Shader* shader = MakeShader({ "FORWARDBASE" }, "Opaque");
    // One node with a slot on each side of the 2500 limit, which gives one opaque and one
    // transparent entry.
    AddNode(-5, { { shader, 2500 }, { shader, 2501 } });
    CullResults results;
    results.sharedScene = m_Scene;
    // This reference belongs to the results. With the fixture's own and the one the loop's context
    // takes, it makes the count of 3 checked below, which falls to 2 after ReleaseContext.
    m_Scene->Retain();
    ShaderPassContext& global = *GetGlobalShaderPassContext();
    global.keywords.Enable(kShaderKeywordStereoCubemapRenderOn);
    m_Device->SetWireframe(true);
    // The halo stays registered during the second render too, so the missing halos step there is
    // not due to an empty manager.
    const int32_t halo = GetHaloManager().AddHalo();

    RenderLoop loop(*m_Camera);
    loop.PerformRendering(kRenderingPathForward, results, nullptr, 0);
    // The keyword was enabled on the global context, yet the step reads "effects opaque" without "
    // cubemap": it is off while the effects run and on again afterwards.
    EXPECT_EQ(s_Steps, (std::vector<std::string> { "halos", "effects opaque" }));
    EXPECT_TRUE(m_Device->GetWireframe());
    EXPECT_TRUE(global.keywords.IsEnabled(kShaderKeywordStereoCubemapRenderOn));
    ASSERT_NE(loop.m_Context, nullptr);
    EXPECT_EQ(loop.m_Context->m_OpaqueObjects.size(), 1u);
    EXPECT_EQ(loop.m_Context->m_TransparentObjects.size(), 1u);
    EXPECT_EQ(m_Scene->GetRefCount(), 3);
    loop.ReleaseContext();
    EXPECT_EQ(loop.m_Context, nullptr);
    EXPECT_EQ(m_Scene->GetRefCount(), 2);

    // A replacement render draws no halos.
    s_Steps.clear();
    results.replacementShader = shader;
    loop.PerformRendering(kRenderingPathDeferred, results, nullptr, 0);
    EXPECT_EQ(s_Steps, (std::vector<std::string> { "effects opaque" }));
    EXPECT_EQ(loop.m_Context->m_HasReplacementShader, 1);
    GetHaloManager().DeleteHalo(halo);
    // The global context may outlive this test, so the keyword is taken back out.
    global.keywords.Disable(kShaderKeywordStereoCubemapRenderOn);
}

TEST_F(RenderLoopTest, PassesAfterTransparentObjectsCompleteTheWantedDepthTextures)
{
    ScopedManager<GraphicsSettings, kGraphicsSettingsSlot> graphics;
    Shader* caster = MakeShader({ "SHADOWCASTER" }, "Opaque");
    // The depth-normals shader comes from the graphics settings, so one is installed in the scoped
    // manager.
    graphics.Get().GetBuiltinShaderSettings(kBuiltinShaderDepthNormals).m_Shader = PPtr<Shader>(MakeShader({ nullptr }, "Opaque"));
    AddNode(-2, { { caster, 2000 } });
    dynamic_array<ObjectListEntry> objects(kMemTempJobAlloc);
    // A zeroed entry refers to node 0 and material index 0, which is the caster added above.
    objects.push_back(ObjectListEntry {});
    const dynamic_array<ObjectListEntry> none(kMemTempJobAlloc);
    RenderLoopContext* context = NewObjectWithLabel<RenderLoopContext>(kMemTempJobAlloc, kMemTempJobAlloc);
    context->m_Camera = m_Camera;
    // The context was given no node queue, so it takes the scene's here.
    context->SetScene(m_Scene);
    ScopedTexture<RenderTexture> depth;
    ScopedTexture<RenderTexture> depthNormals;
    // Both textures are wanted throughout, so a draw missing from a case comes from that case's
    // own values.
    m_Camera->SetDepthTextureMode(Camera::kDepthTextureDepth | Camera::kDepthTextureDepthNormals);

    struct Case
    {
        const char* what;
        bool capability;
        bool afterDeferred;
        int32_t restoreChoice;
        bool withDepth;
        const dynamic_array<ObjectListEntry>* list;
        std::vector<std::string> draws;
    };
    // The depth draw needs the capability and a loop that was not deferred; the depth-normals draw
    // needs neither. A null depth texture or an empty list stops both.
    const Case cases[] = {
        { "depth, then depth-normals", true, false, RenderLoop::kRestoreTargetAfterTextures, true, &objects, { "0/0", "0/0" } },
        { "after a deferred loop only depth-normals", true, true, RenderLoop::kRestoreTarget, true, &objects, { "0/0" } },
        { "without the capability only depth-normals", false, false, RenderLoop::kRestoreTarget, true, &objects, { "0/0" } },
        { "no depth texture: nothing", true, false, RenderLoop::kRestoreTarget, false, &objects, {} },
        { "no objects: nothing", true, false, RenderLoop::kRestoreTarget, true, &none, {} },
    };
    for (const Case& test : cases)
    {
        Draws().clear();
        GetGraphicsCaps().hasAfterTransparentDepth = test.capability;
        // Either restore choice must end with the camera's target bound, and SetUp made that
        // target null.
        RenderLoop::RenderAfterTransparentPass(*context, test.withDepth ? depth.texture : nullptr, depthNormals.texture, *test.list, false,
            test.afterDeferred, test.restoreChoice, m_Context);
        EXPECT_EQ(Draws(), test.draws) << test.what;
        // The camera's target is bound again afterwards.
        EXPECT_EQ(RenderTexture::GetActive(), nullptr) << test.what;
    }

    // After a deferred path the leftovers complete the textures; with none, nothing runs.
    CullResults results;
    RenderLoop loop(*m_Camera);
    dynamic_array<ObjectListEntry> leftover(kMemTempJobAlloc);
    Draws().clear();
    loop.RenderDeferredTransparentAndAfter(kRenderingPathDeferred, *context, results, false, depth.texture, depthNormals.texture, leftover);
    EXPECT_TRUE(Draws().empty());
    // With one leftover entry a single draw follows, as in the after-deferred case above.
    leftover = objects;
    loop.RenderDeferredTransparentAndAfter(kRenderingPathDeferred, *context, results, false, depth.texture, depthNormals.texture, leftover);
    EXPECT_EQ(Draws(), (std::vector<std::string> { "0/0" }));
    context->Release();
}
