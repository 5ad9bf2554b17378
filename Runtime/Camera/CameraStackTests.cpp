/*
 * Tests the grouping of cameras into stacks, the choice of target and format for a stack, and the
 * lifetime of the textures it borrows. Most cases build cameras on a test device, group them or
 * fill a CameraStack by hand, pass it to CameraStackState, and compare what the state answers.
 * Sizes relative to the camera work only once the render manager knows the current camera, so
 * those tests call SetCurrentCamera before asking for a texture. Lent counts and recorded log
 * messages show whether textures went back and failures were reported.
 */
#include "Runtime/Camera/CameraStack.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"

namespace
{
// Adds graphics and quality settings to the device fixture, and owns the cameras and textures that
// tests make.
class CameraStackTest : public RenderTextureDeviceTest
{
protected:
    void SetUp() override
    {
        RenderTextureDeviceTest::SetUp();
        if (!m_Device)
            return;
        m_Graphics = std::make_unique<ScopedManager<GraphicsSettings, kGraphicsSettingsSlot>>();
        m_Quality = std::make_unique<ScopedManager<QualitySettings, kQualitySettingsSlot>>();
        m_Quality->Get().Reset();
        // By default the tier allows HDR in mode 1, which selects the half-float format 2. Tests
        // that need something else change it through Tier().
        Tier().useHDR = 1;
        Tier().hdrMode = 1;
    }
    void TearDown() override
    {
        // Tests give the manager the address of a local CameraStackState. That object is gone by
        // now, so the manager must let go of it before the cameras are destroyed.
        GetRenderManager().SetCurrentCamera(nullptr);
        for (GameObject* gameObject : m_Created)
            DestroyObjectImmediate(gameObject);
        m_Created.clear();
        // Pooled textures hold device surfaces too, so the pool is emptied while the device still
        // exists.
        GetRenderBufferManager().ReleaseAll();
        // Textures free their surfaces through the device, so they go before it.
        m_Textures.clear();
        // The managers go in the reverse order of their creation, before the device.
        m_Quality.reset();
        m_Graphics.reset();
        RenderTextureDeviceTest::TearDown();
    }

    // Looks the tier up on each call, so it is the same entry that the code under test reads for
    // the active tier.
    TierGraphicsSettings& Tier() { return m_Graphics->Get().GetTierSettings(GetGraphicsCaps().activeTier); }

    Camera* MakeCamera(const char* name)
    {
        GameObject* gameObject = CreateGameObject(name, "Transform", "Camera", nullptr);
        m_Created.push_back(gameObject);
        Camera* camera = static_cast<Camera*>(gameObject->QueryComponentByType(&Camera::s_TypeRecord));
        // Starts the camera without a target texture, on the back buffer.
        camera->SetupRenderTarget(nullptr);
        return camera;
    }

    // The 64x32 texture belongs to the fixture. Each one sits behind its own unique_ptr, so the
    // returned pointer stays valid when the vector grows.
    RenderTexture* MakeTexture(int32_t colorFormat)
    {
        m_Textures.push_back(std::make_unique<ScopedTexture<RenderTexture>>());
        // The first dereference opens the unique_ptr, the second the ScopedTexture.
        RenderTexture& texture = **m_Textures.back();
        texture.SetWidth(64);
        texture.SetHeight(32);
        texture.SetColorFormat(colorFormat);
        return &texture;
    }

    // Reduces the stacks to their camera counts, so that a grouping can be compared in one
    // expression.
    static std::vector<size_t> StackSizes(const dynamic_array<CameraStack>& stacks)
    {
        std::vector<size_t> sizes;
        for (const CameraStack& stack : stacks)
            sizes.push_back(stack.cameras.size());
        return sizes;
    }

    std::unique_ptr<ScopedManager<GraphicsSettings, kGraphicsSettingsSlot>> m_Graphics;
    std::unique_ptr<ScopedManager<QualitySettings, kQualitySettingsSlot>> m_Quality;
    std::vector<std::unique_ptr<ScopedTexture<RenderTexture>>> m_Textures;
    std::vector<GameObject*> m_Created;
};
}

TEST_F(CameraStackTest, BackBufferCamerasWithEqualViewportsShareAStackAndADifferentViewportStartsOne)
{
    Camera* first = MakeCamera("First");
    Camera* second = MakeCamera("Second");
    Camera* third = MakeCamera("Third");
    Camera* disabled = MakeCamera("Disabled");
    third->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 1.0f));
    disabled->SetEnabled(false);
    dynamic_array<Camera*> cameras(kMemTempAlloc);
    // The disabled camera sits between two that match, to show that it does not split their stack.
    for (Camera* camera : {first, disabled, second, third})
        cameras.push_back(camera);

    dynamic_array<CameraStack> stacks(kMemTempAlloc);
    BuildCameraStacks(cameras, stacks);
    // First and Second share a stack. Third covers only half the width, so it starts its own, and
    // Disabled appears in neither.
    ASSERT_EQ(StackSizes(stacks), (std::vector<size_t>{2, 1}));
    EXPECT_EQ(stacks[0].cameras[0], first->GetInstanceID());
    EXPECT_EQ(stacks[0].cameras[1], second->GetInstanceID());
    EXPECT_EQ(stacks[1].cameras[0], third->GetInstanceID());
    // A camera rendering into a texture never shares the back buffer's stack.
    second->SetTargetTexture(MakeTexture(0));
    BuildCameraStacks(cameras, stacks);
    // Second now draws into a texture and differs from both neighbours, so each enabled camera
    // stands alone.
    EXPECT_EQ(StackSizes(stacks), (std::vector<size_t>{1, 1, 1}));
}

TEST_F(CameraStackTest, StackFlagsFollowItsCamerasTheTierAndTheSampleCount)
{
    Camera* camera = MakeCamera("Camera");
    dynamic_array<Camera*> cameras(kMemTempAlloc);
    cameras.push_back(camera);
    dynamic_array<CameraStack> stacks(kMemTempAlloc);
    struct Case
    {
        int32_t antiAliasing;
        int32_t renderingPath;
        uint8_t tierHDR;
        bool msaa, hdr, deferred;
    };
    // The columns are the quality level's anti-aliasing, the rendering path and the tier's HDR
    // switch, then the expected flags. Each row after the first changes one input.
    const Case cases[] = {
        {4, 1, 1, true, true, false},
        {1, 1, 1, false, true, false},    // one sample is no multisampling
        {4, 3, 1, false, true, true},     // a deferred stack never multisamples
        {4, 1, 0, true, false, false},    // the tier decides HDR
    };
    // The third row expects path 3 to come back as deferred, so the device is declared capable of
    // it.
    GetGraphicsCaps().hasDeferredShading = true;
    for (const Case& c : cases)
    {
        // GetStackSampleCount reads the current quality level, so that entry is the one to change.
        m_Quality->Get().m_QualitySettings[m_Quality->Get().m_CurrentQuality].antiAliasing = c.antiAliasing;
        camera->SetRenderingPath(c.renderingPath);
        Tier().useHDR = c.tierHDR;
        BuildCameraStacks(cameras, stacks);
        ASSERT_EQ(stacks.size(), 1u);
        EXPECT_EQ(stacks[0].msaa, c.msaa) << c.antiAliasing << " " << c.renderingPath;
        EXPECT_EQ(stacks[0].hdr, c.hdr) << c.antiAliasing << " " << c.renderingPath;
        EXPECT_EQ(stacks[0].deferred, c.deferred) << c.antiAliasing << " " << c.renderingPath;
    }
}

TEST_F(CameraStackTest, DeferredStackRendersIntoASingleSampledHDRIntermediate)
{
    GetGraphicsCaps().hasDeferredShading = true;
    // With 4 samples on offer, the single sample found below can only come from the stack being
    // deferred.
    m_Quality->Get().m_QualitySettings[m_Quality->Get().m_CurrentQuality].antiAliasing = 4;
    Camera* camera = MakeCamera("Deferred");
    camera->SetRenderingPath(3);
    dynamic_array<Camera*> cameras(kMemTempAlloc);
    cameras.push_back(camera);
    dynamic_array<CameraStack> stacks(kMemTempAlloc);
    BuildCameraStacks(cameras, stacks);

    CameraStackState state;
    state.Setup(stacks[0], true);
    // The intermediate's size is relative to the current camera, so this must come before
    // GetTarget.
    GetRenderManager().SetCurrentCamera(camera, &state);
    EXPECT_EQ(state.GetTargetKind(), CameraStackState::kTargetIntermediate);
    RenderTexture* intermediate = state.GetTarget();
    ASSERT_NE(intermediate, nullptr);
    EXPECT_EQ(intermediate->GetDescriptor().samples, 1);
    // 2 is the half-float format that tier mode 1 selects.
    EXPECT_EQ(intermediate->GetDescriptor().colorFormat, 2);
    EXPECT_EQ(intermediate->GetDataWidth(), 640);
    // A second request must return the same texture, or the cameras of a stack would not add to
    // one image.
    EXPECT_EQ(state.GetTarget(), intermediate);
    // The last camera's effects end in its own target, the back buffer; its final pass stays.
    EXPECT_EQ(state.GetEffectsTarget(false), nullptr);
    EXPECT_EQ(state.GetEffectsTarget(true), intermediate);
    // The camera has no target texture, so the stack's image resolves to the back buffer.
    EXPECT_EQ(state.GetResolveTarget(), nullptr);

    const uint32_t lent = GetRenderBufferManager().GetLentCount();
    state.ReleaseTemporaries();
    // The intermediate was the only texture this state had borrowed, so the count falls by exactly
    // one.
    EXPECT_EQ(GetRenderBufferManager().GetLentCount(), lent - 1);
    EXPECT_EQ(state.GetIntermediate(), nullptr);
}

// Covers the decisions of ChooseTargetKind. A texture of format 0 cannot hold HDR and leads to an
// intermediate, one of format 2 is drawn into directly, and explicit surfaces are used as they are
// when nothing is deferred.
TEST_F(CameraStackTest, TargetKindFollowsTheTargetAndWhatTheStackNeeds)
{
    Camera* camera = MakeCamera("Camera");
    struct Case
    {
        const char* what;
        int32_t textureFormat;   // -1: no target texture
        bool hdr, forceIntoRT, explicitSurface;
        int32_t kind;
    };
    const Case cases[] = {
        {"plain back buffer", -1, false, false, false, CameraStackState::kTargetBackBuffer},
        {"HDR on the back buffer", -1, true, false, false, CameraStackState::kTargetIntermediate},
        {"forced intermediate", -1, false, true, false, CameraStackState::kTargetIntermediate},
        {"script surfaces", -1, false, false, true, CameraStackState::kTargetTexture},
        {"LDR texture", 0, false, false, false, CameraStackState::kTargetTexture},
        {"HDR into an LDR texture", 0, true, false, false, CameraStackState::kTargetIntermediate},
        {"HDR into a half texture", 2, true, false, false, CameraStackState::kTargetTexture},
    };
    // Declared outside the loop because the camera keeps a pointer to it after SetTargetBuffers.
    RenderSurfaceBase scriptSurface;
    scriptSurface.colorSurface = true;
    scriptSurface.width = scriptSurface.height = 16;
    for (const Case& c : cases)
    {
        camera->SetupRenderTarget(c.textureFormat >= 0 ? MakeTexture(c.textureFormat) : nullptr);
        if (c.explicitSurface)
            camera->SetTargetBuffers(&scriptSurface, nullptr);
        // The stack is filled by hand, so hdr and needsIntermediate follow the table and not the
        // camera or the tier.
        CameraStack stack;
        stack.cameras.push_back(camera->GetInstanceID());
        stack.description = camera->GetTargetDescription();
        stack.hdr = c.hdr;
        stack.needsIntermediate = c.forceIntoRT;
        CameraStackState state;
        state.Setup(stack, true);
        EXPECT_EQ(state.GetTargetKind(), c.kind) << c.what;
        // With explicit surfaces the kind is the same but there is no target texture to compare,
        // so that row is left out.
        if (c.kind == CameraStackState::kTargetTexture && c.textureFormat >= 0)
        {
            EXPECT_EQ(state.GetTarget(), camera->GetTargetTexture()) << c.what;
        }
    }
}

// The steps build on each other: mode 1 gives 2, mode 2 gives 22, no wish for HDR gives 7, and a
// tier with HDR switched off gives 7 even when HDR is wanted.
TEST_F(CameraStackTest, IntermediateFormatFollowsTheTierHDRMode)
{
    EXPECT_EQ(ChooseIntermediateFormat(true, false), 2);
    Tier().hdrMode = 2;
    EXPECT_EQ(ChooseIntermediateFormat(true, false), 22);
    EXPECT_EQ(ChooseIntermediateFormat(false, false), 7);
    Tier().useHDR = 0;
    EXPECT_EQ(ChooseIntermediateFormat(true, false), 7);
}

TEST_F(CameraStackTest, TemporaryBuiltinIsMadeOnceAndAFailureWarnsAndGivesNull)
{
    Camera* camera = MakeCamera("Camera");
    CameraStackState state;
    // This sets the camera in the state only. The render manager still has no current camera,
    // which the first request relies on to fail.
    state.SetupForCamera(*camera);

    LogRecorder log;
    // A camera-relative size needs a rendering camera.
    EXPECT_EQ(state.CreateTemporaryBuiltin(5, -1, -1, 2, 0, 1, 1, 0), nullptr);
    ASSERT_EQ(log.WithPrefix("Failed to create temporary builtin render texture (type 5 size -1x-1 color format 0 depth format 2)").size(), 1u);

    GetRenderManager().SetCurrentCamera(camera, &state);
    RenderTexture* texture = state.CreateTemporaryBuiltin(6, -1, -1, 2, 0, 1, 1, 0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 640);
    // The 8x8 request returns the 640-wide texture made before, because the id alone decides.
    EXPECT_EQ(state.CreateTemporaryBuiltin(6, 8, 8, 0, 0, 1, 1, 0), texture);
    EXPECT_EQ(state.GetTemporaryBuiltin(6), texture);
    // Valid ids run from 0 to 19, so 20 is turned away before any texture is requested.
    EXPECT_EQ(state.CreateTemporaryBuiltin(20, 8, 8, 0, 0, 1, 1, 0), nullptr);
    state.ReleaseTemporaries();
    EXPECT_EQ(state.GetTemporaryBuiltin(6), nullptr);
}

// A texture whose surfaces the device refuses is none: the warning, null, nothing kept; the same
// request is made again once the device would take it.
TEST_F(CameraStackTest, TemporaryBuiltinTheDeviceRefusesWarnsAndGivesNull)
{
    Camera* camera = MakeCamera("Camera");
    CameraStackState state;
    state.SetupForCamera(*camera);
    GetRenderManager().SetCurrentCamera(camera, &state);
    // A full copy of the caps, because each case damages them in a different place.
    const GraphicsCaps allowed = GetGraphicsCaps();
    const struct
    {
        const char* what;
        void (*refuse)(GraphicsCaps&);
    } cases[] = {
        { "a size above the limit", [](GraphicsCaps& caps) { caps.maxRenderTextureSize = 16; } },
        { "no format renders", [](GraphicsCaps& caps) {
             // Clears the render bit for every format, so no choice of colour format can succeed.
             for (uint32_t& usage : caps.formatUsage)
                 usage &= ~uint32_t(kFormatUsageRender);
         } },
    };
    for (const auto& c : cases)
    {
        c.refuse(GetGraphicsCaps());
        LogRecorder log;
        EXPECT_EQ(state.CreateTemporaryBuiltin(7, 24, 16, 0, 0, 1, 1, 0), nullptr) << c.what;
        EXPECT_EQ(log.WithPrefix("Failed to create temporary builtin render texture (type 7 size 24x16 color format 0 depth format 0)").size(), 1u) << c.what;
        // The refused texture must not remain in its slot, or the retry below would get it back as
        // the cached one.
        EXPECT_EQ(state.GetTemporaryBuiltin(7), nullptr) << c.what;

        // The caps are restored before the retry, which uses the same id and parameters and must
        // now succeed.
        GetGraphicsCaps() = allowed;
        RenderTexture* texture = state.CreateTemporaryBuiltin(7, 24, 16, 0, 0, 1, 1, 0);
        ASSERT_NE(texture, nullptr) << c.what;
        EXPECT_TRUE(texture->IsCreated()) << c.what;
        state.ReleaseTemporaries();
        GetRenderBufferManager().ReleaseAll();   // the next case's request makes its own
    }
}

// A destroyed target must not leave a camera with dangling surfaces, whether the camera is enabled
// or not.
TEST_F(CameraStackTest, DestroyingATargetTextureSendsItsCamerasToTheBackBuffer)
{
    Camera* enabled = MakeCamera("Enabled");
    Camera* disabled = MakeCamera("Disabled");
    disabled->SetEnabled(false);
    // Made directly instead of with MakeTexture, since the test destroys the texture itself and
    // the fixture must not own it.
    RenderTexture* texture = static_cast<RenderTexture*>(Object::Produce(&RenderTexture::s_TypeRecord, &RenderTexture::s_TypeRecord, 0, kMemTexture,
        kCreateObjectDefault));
    texture->Reset();
    enabled->SetTargetTexture(texture);
    disabled->SetTargetTexture(texture);
    ASSERT_EQ(enabled->GetTargetColorBuffer(), texture->GetColorSurface());
    // Rules out that the comparison above passed with null on both sides.
    ASSERT_NE(enabled->GetTargetColorBuffer(), nullptr);

    LogRecorder log;
    Object::DestroySingleObject(texture);
    // Two cameras use the texture, but the warning comes once.
    EXPECT_EQ(log.WithPrefix("Releasing render texture that is set as Camera.targetTexture!").size(), 1u);
    for (Camera* camera : {enabled, disabled})
    {
        EXPECT_EQ(camera->GetTargetTexture(), nullptr);
        EXPECT_EQ(camera->GetCurrentTargetTexture(), nullptr);
        EXPECT_EQ(camera->GetTargetColorBuffer(), Device().GetBackBufferColorSurface());
        EXPECT_EQ(camera->GetTargetDepthBuffer(), Device().GetBackBufferDepthSurface());
    }
}

// The order of the manager's list makes a change visible: real changes move a camera behind the
// other one, and a repeated call must leave it in place.
TEST_F(CameraStackTest, SettingTheSameTargetBuffersAgainChangesNothing)
{
    Camera* first = MakeCamera("First");
    Camera* second = MakeCamera("Second");
    RenderSurfaceBase surfaces[2];
    for (RenderSurfaceBase& surface : surfaces)
    {
        surface.colorSurface = true;
        surface.width = 32;
        surface.height = 16;
    }
    RenderSurfaceBase* colors[2] = {&surfaces[0], &surfaces[1]};
    const RenderManager::CameraList& list = GetRenderManager().GetOnScreenCameras();
    // Searches by id on each call, so the position is current after every change to the list.
    auto indexOf = [&](Camera* camera) { return std::find(list.begin(), list.end(), camera->GetInstanceID()) - list.begin(); };

    // A change re-registers the camera, which puts it after its equals.
    first->SetTargetBuffers(nullptr, 2, colors, nullptr, nullptr);
    ASSERT_GT(indexOf(first), indexOf(second));
    EXPECT_EQ(first->GetTargetColorBufferCount(), 2);
    // The aspect follows the new surfaces: 32 / 16 = 2.
    EXPECT_FLOAT_EQ(first->GetAspect(), 2.0f);
    second->SetTargetBuffers(nullptr, 2, colors, nullptr, nullptr);
    ASSERT_GT(indexOf(second), indexOf(first));
    // The same surfaces again. Had this counted as a change, first would move behind second and
    // the check below would fail.
    first->SetTargetBuffers(nullptr, 2, colors, nullptr, nullptr);
    EXPECT_GT(indexOf(second), indexOf(first));
}

TEST_F(CameraStackTest, StandaloneStackMakesTheCameraCurrentAndRestoresWhatWasCurrent)
{
    Camera* outer = MakeCamera("Outer");
    Camera* standalone = MakeCamera("Standalone");
    // The tier allows HDR, which alone would ask for an intermediate. With it off, only the forced
    // one can be the cause.
    standalone->SetHDR(false);
    // Forced through an intermediate, so the stack lends one texture.
    standalone->SetForceIntoRT(true);
    CameraStackState outerState;
    // Something has to be current beforehand, so that the end of the test can see it put back.
    GetRenderManager().SetCurrentCamera(outer, &outerState);
    const uint32_t lent = GetRenderBufferManager().GetLentCount();
    {
        // The inner scope ends the record's life before the lent count is read again.
        CameraStandaloneStack record;
        standalone->BeginStandaloneStack(record);
        EXPECT_EQ(GetRenderManager().GetCurrentCamera(), standalone);
        EXPECT_EQ(GetRenderManager().GetCurrentStackState(), &record.state);
        RenderTexture* intermediate = standalone->GetCurrentTargetTexture();
        ASSERT_NE(intermediate, nullptr);
        EXPECT_TRUE(standalone->IsCurrentTargetIntermediate());
        const Rectf rect = standalone->GetTargetRect();
        // The standalone camera covers the whole 640x480 back buffer.
        EXPECT_EQ(rect.width, 640.0f);
        EXPECT_EQ(rect.height, 480.0f);
        EXPECT_EQ(GetRenderBufferManager().GetLentCount(), lent + 1);
        standalone->EndStandaloneStack(record);
    }
    // The count is back where it was, so the intermediate did not outlive the standalone stack.
    EXPECT_EQ(GetRenderBufferManager().GetLentCount(), lent);
    EXPECT_EQ(GetRenderManager().GetCurrentCamera(), outer);
    EXPECT_EQ(GetRenderManager().GetCurrentStackState(), &outerState);
}

// ActivateTargets returns true when it bound the back buffer and false for a texture, and both
// results are checked against the surfaces the device then has active.
TEST_F(CameraStackTest, ActivateTargetsBindsTheCurrentTargetOrTheTargetBuffers)
{
    Camera* camera = MakeCamera("Camera");
    EXPECT_TRUE(camera->ActivateTargets());
    EXPECT_EQ(Device().GetActiveRenderColorSurface(0), Device().GetBackBufferColorSurface());

    RenderTexture* texture = MakeTexture(0);
    camera->SetTargetTexture(texture);
    EXPECT_FALSE(camera->ActivateTargets());
    EXPECT_EQ(Device().GetActiveRenderColorSurface(0), texture->GetColorSurface());
    EXPECT_EQ(Device().GetActiveRenderDepthSurface(), texture->GetDepthSurface());
    // Binding also makes the texture the active render texture, not just its surfaces.
    EXPECT_EQ(RenderTexture::GetActive(0), texture);
}

TEST_F(CameraStackTest, EffectsOfCamerasOnScriptSurfacesEndInTheirTextureUntilTheLastCamera)
{
    Camera* first = MakeCamera("First");
    Camera* last = MakeCamera("Last");
    RenderTexture* texture = MakeTexture(0);
    // Created up front, because its surfaces are passed to the cameras as plain pointers.
    ASSERT_TRUE(texture->Create());
    RenderSurfaceBase* color = texture->GetColorSurface();
    for (Camera* camera : {first, last})
        camera->SetTargetBuffers(nullptr, 1, &color, texture->GetDepthSurface(), &texture);
    dynamic_array<Camera*> cameras(kMemTempAlloc);
    cameras.push_back(first);
    cameras.push_back(last);
    dynamic_array<CameraStack> stacks(kMemTempAlloc);
    BuildCameraStacks(cameras, stacks);
    // Both cameras name the same surfaces, so they form one stack with First and Last at its ends.
    ASSERT_EQ(stacks.size(), 1u);
    stacks[0].hdr = false;

    CameraStackState state;
    state.Setup(stacks[0], true);
    ASSERT_EQ(state.GetTargetKind(), CameraStackState::kTargetTexture);
    state.SetCurrentCamera(first);
    // The description has no target texture here, so the answer comes from the texture passed
    // along with the surfaces.
    EXPECT_EQ(state.GetEffectsTarget(false), texture);
    state.SetCurrentCamera(last);
    // The last camera has no successor to hand an image to, and gets null.
    EXPECT_EQ(state.GetEffectsTarget(false), nullptr);
}
