/*
 * Pins down what a camera does when it renders, by comparing what the render leaves behind with
 * exact text. Script messages and scene draws go into the journal of RecordingComponent, while
 * clears, viewports and grabs are read back from the recording test device. The tests move from
 * the message order of a plain render through refused and aborted renders, clears, events and
 * command buffers to standalone renders and image effects. Journal, device calls and s_Action are
 * shared state, so a test that renders or clears several times resets what it compares in between.
 */
#include "Runtime/Camera/Camera.h"

#include "Runtime/Camera/CameraRenderTestFixture.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"

namespace
{
// Turns a rectangle into "x y width height", so that expectations compare plain strings and a
// failure prints the numbers.
std::string Text(const RectInt& rect)
{
    return FormatString("%d %d %d %d", rect.x, rect.y, rect.width, rect.height).c_str();
}

// Adds one "x" for each call, so the length of the string is the number of runs. The user data
// must point to a std::string that is alive whenever an event fires.
void CountKind(Camera&, void* userData)
{
    std::string& calls = *static_cast<std::string*>(userData);
    calls += "x";
}
}

TEST_F(CameraRenderTest, RenderRunsPreRenderTheSceneAndPostRenderInOrder)
{
    RenderOnce();
    // Comparing the whole journal checks the order and also that nothing ran twice.
    EXPECT_EQ(RecordingComponent::Journal(), "eye:prerender perform1 eye:postrender ");
    EXPECT_FALSE(m_Camera->IsRendering());
    EXPECT_EQ(m_Camera->GetHideFlags() & 0x40u, 0u);
    EXPECT_EQ(Text(Device().viewports.back()), "0 0 640 480");
}

namespace
{
// Renders its camera again from inside the scene draw.
class ReenteringPerform : public Camera::PerformRenderFunction
{
public:
    // Keeps a reference, so the context must outlive this object.
    explicit ReenteringPerform(ShaderPassContext& context) : m_Context(context) {}
    // The inner render reuses the results the outer one was given, so a refusal cannot come from
    // missing culling. This function writes no journal entry itself.
    void Perform(Camera* camera, int32_t, CullResults* results) override
    {
        RecordingPerform inner;
        camera->Render(*results, m_Context, nullptr, 0, inner, nullptr);
    }

private:
    ShaderPassContext& m_Context;
};
}

// The outer render must finish normally although the inner one is refused: one warning, and one
// pair of messages rather than two.
TEST_F(CameraRenderTest, RenderingACameraFromInsideItsOwnRenderIsRefusedWithAWarning)
{
    ReenteringPerform perform(m_Context);
    CullResults results;
    // Culling has to come first. Render ignores results that were never culled, and then Perform,
    // and with it the nested render, would not be reached.
    m_Camera->CullDefault(results, 0);
    LogRecorder log;
    m_Camera->Render(results, m_Context, nullptr, 0, perform, nullptr);
    EXPECT_EQ(log.WithPrefix("Attempting to render from camera 'Eye' that is currently being used to render.").size(), 1u);
    EXPECT_EQ(RecordingComponent::Journal(), "eye:prerender eye:postrender ");
}

TEST_F(CameraRenderTest, RenderIsSkippedForUnculledResultsAndScriptMessagesForReplacementRenders)
{
    // Results straight from the constructor have not been through CullDefault. The render stops
    // before the messages as well as before the draw, hence the empty journal.
    CullResults unculled;
    m_Camera->Render(unculled, m_Context, nullptr, 0, m_Perform, nullptr);
    EXPECT_EQ(RecordingComponent::Journal(), "");

    // The flag drops both script messages but keeps the scene draw.
    RenderOnce(kRenderNoScriptMessages);
    EXPECT_EQ(RecordingComponent::Journal(), "perform1 ");
}

TEST_F(CameraRenderTest, PreRenderThatDeactivatesTheCameraWarnsAndDrawsNothingUntilReactivated)
{
    // Set before the render, because the action is carried out from inside the camera's pre-render
    // message.
    s_Action = kDeactivateGameObject;
    LogRecorder log;
    RenderOnce();
    EXPECT_EQ(log.WithPrefix("After executing OnPreRender callback, Camera 'Eye' is no longer valid to use for rendering.").size(), 1u);
    // Checks just that the scene draw is missing; which messages still ran is left open here.
    EXPECT_EQ(RecordingComponent::Journal().find("perform"), std::string::npos);
    EXPECT_FALSE(m_Camera->IsRendering());

    // The action must be reset before the next render, or pre-render would deactivate the object
    // once more.
    s_Action = kNothing;
    m_GameObject->Activate();
    // The journal still holds the entries of the aborted render, which would break the exact
    // comparison below.
    RecordingComponent::Journal().clear();
    RenderOnce();
    EXPECT_EQ(RecordingComponent::Journal(), "eye:prerender perform1 eye:postrender ");
}

// The number after "Clear" is a mask: 1 is colour, 6 is depth with stencil, and 7 is both
// together. Asking for colour only keeps bit 1 of what the flags select, so solid colour goes from
// 7 to 1, while depth only goes from 6 to 0 and issues no call.
TEST_F(CameraRenderTest, ClearFollowsTheClearFlags)
{
    struct Case
    {
        uint32_t clearFlags;
        bool colorOnly;
        // The device's clear calls expected for this case, in order; empty means that no clear may
        // be issued.
        std::vector<std::string> clears;
    };
    const Case cases[] = {
        {Camera::kClearSkybox, false, {"Clear 7 (0.25, 0.5, 0.75, 0) 1 0"}},   // no skybox material: colour, depth and stencil
        {Camera::kClearSolidColor, false, {"Clear 7 (0.25, 0.5, 0.75, 0) 1 0"}},
        {Camera::kClearDepthOnly, false, {"Clear 6 (0.25, 0.5, 0.75, 0) 1 0"}},
        {Camera::kClearNothing, false, {}},
        {Camera::kClearSolidColor, true, {"Clear 1 (0.25, 0.5, 0.75, 0) 1 0"}},
        {Camera::kClearDepthOnly, true, {}},
    };
    // Three different values that binary floats hold exactly, so they print without rounding and
    // swapped channels would show.
    m_Camera->SetBackgroundColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 0.0f));
    for (const Case& c : cases)
    {
        // Drops the calls of the previous case, so that Clears() returns those of this one.
        Device().ClearCalls();
        m_Camera->SetClearFlags(c.clearFlags);
        m_Camera->Clear(c.colorOnly);
        EXPECT_EQ(Clears(), c.clears) << "clear flags " << c.clearFlags << " colour only " << c.colorOnly;
        // Holds for cases that clear nothing as well: Clear must not leave the scissor on.
        EXPECT_FALSE(Device().IsScissorEnabled());
    }
}

TEST_F(CameraRenderTest, ClearInLinearOutputConvertsTheBackgroundToLinear)
{
    // The conversion from sRGB to linear maps 0 and 1 to themselves, and alpha is not converted,
    // so this colour must arrive unchanged even with sRGB writes on.
    m_Camera->SetBackgroundColor(ColorRGBAf(1.0f, 0.0f, 1.0f, 0.5f));
    m_Camera->SetClearFlags(Camera::kClearSolidColor);
    Device().SetSRGBWrite(true);
    Device().ClearCalls();
    m_Camera->Clear(false);
    EXPECT_EQ(Clears(), std::vector<std::string>{"Clear 7 (1, 0, 1, 0.5) 1 0"});
    // A middle grey does move, 0.5 becoming roughly 0.21 in linear. The test asks just for a
    // different value, not for an exact one.
    m_Camera->SetBackgroundColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    Device().ClearCalls();
    m_Camera->Clear(false);
    ASSERT_EQ(Clears().size(), 1u);
    EXPECT_NE(Clears()[0], "Clear 7 (0.5, 0.5, 0.5, 1) 1 0");
}

// Five events are fired for three callbacks, and each callback must have run once in total. An
// event that matches none of the kinds therefore runs none of them.
TEST_F(CameraRenderTest, CameraEventsRunTheRenderCallbacksOfTheirKind)
{
    std::string kind0, kind1, kind2;
    // The last field is the kind, which decides the event that runs the callback. The same
    // function is registered three times with different user data.
    m_Camera->AddRenderCallback({CountKind, &kind0, 0});
    m_Camera->AddRenderCallback({CountKind, &kind1, 1});
    m_Camera->AddRenderCallback({CountKind, &kind2, 2});
    for (int32_t event : {kCameraEventBeforeForwardOpaque, kCameraEventBeforeForwardAlpha, kCameraEventAfterForwardAlpha, kCameraEventAfterEverything, kCameraEventBeforeSkybox})
        m_Camera->FireCameraEvent(event, m_Context, nullptr);
    EXPECT_EQ(kind0, "x");
    EXPECT_EQ(kind1, "x");
    EXPECT_EQ(kind2, "x");

    // Function and user data together name the entry, as the function alone would match all three.
    // The event fired next is the one that runs kind 1, so an unchanged string proves the removal.
    m_Camera->RemoveRenderCallback(CountKind, &kind1);
    m_Camera->FireCameraEvent(kCameraEventBeforeForwardOpaque, m_Context, nullptr);
    EXPECT_EQ(kind1, "x");
}

namespace
{
// A plugin event receives nothing but its number, so the journal has to be reached through this
// pointer. It must be set before a buffer runs, and it is reset at the end of the test because it
// points to a local string.
std::string* s_EventJournal = nullptr;

// Writes the number it was issued with, so event 10 appears as "buffer10 ".
void JournalPluginEvent(int32_t eventID)
{
    *s_EventJournal += FormatString("buffer%d ", eventID).c_str();
}

// Gets the same journal through its user data, which puts callbacks and buffers into one sequence.
void JournalCallback(Camera&, void* journal)
{
    *static_cast<std::string*>(journal) += "callback ";
}
}

TEST_F(CameraRenderTest, AnEventRunsItsAttachedCommandBuffersAfterItsCallbacks)
{
    std::string journal;
    s_EventJournal = &journal;
    m_Camera->AddRenderCallback({JournalCallback, &journal, 1});
    RenderingCommandBuffer* buffer = NewObjectWithLabel<RenderingCommandBuffer>(kMemRenderer, kMemRenderer);
    // The event's own number is used as the plugin event's number; it shows up as the 10 in the
    // expected journal.
    buffer->IssuePluginEvent(JournalPluginEvent, kCameraEventBeforeForwardOpaque);
    // One buffer is attached three times: with mask 0, with mask 1, and to an event that is not
    // fired here. A single "buffer10 " therefore means that just the second attachment ran.
    m_Camera->GetRenderEvents().AddCommandBuffer(kCameraEventBeforeForwardOpaque, buffer, 0);
    m_Camera->GetRenderEvents().AddCommandBuffer(kCameraEventBeforeForwardOpaque, buffer, 1);
    m_Camera->GetRenderEvents().AddCommandBuffer(kCameraEventAfterHaloAndLensFlares, buffer, 1);
    // Gives up the test's own reference. The buffer still runs below, so from here on the
    // attachments keep it alive.
    buffer->Release();

    m_Camera->FireCameraEvent(kCameraEventBeforeForwardOpaque, m_Context, nullptr);
    // Has no buffer attached and does not match the callback's kind, so it must add nothing to the
    // journal.
    m_Camera->FireCameraEvent(kCameraEventAfterForwardOpaque, m_Context, nullptr);
    // Camera events pass every mask bit: only the attachment of mask 0 stays out.
    EXPECT_EQ(journal, "callback buffer10 ");
    s_EventJournal = nullptr;
}

TEST_F(CameraRenderTest, StandaloneRenderFromItsOwnStandaloneRenderDoesNothingAndRestoresTheState)
{
    // Makes the camera's own message request another standalone render while the first is still
    // under way.
    s_Action = kStandaloneRenderAgain;
    // Viewport and scissor get odd, distinct values, so finding them again afterwards means that
    // they were restored and not merely left at a default.
    Device().SetViewport(RectInt(1, 2, 30, 40));
    Device().SetScissorRect(RectInt(5, 6, 7, 8));
    m_Camera->SetEnabled(false);
    m_Camera->StandaloneRender(0, nullptr, nullptr);
    // The disabled camera renders once; the inner request was refused.
    EXPECT_EQ(RecordingComponent::Journal(), "eye:prerender eye:postrender ");
    EXPECT_FALSE(m_Camera->IsStandaloneRendering());
    EXPECT_EQ(Text(Device().GetViewport()), "1 2 30 40");
    EXPECT_TRUE(Device().IsScissorEnabled());
    EXPECT_EQ(Text(Device().GetScissorRect()), "5 6 7 8");
    // No current stack state means that the render removed the stack it had set up.
    EXPECT_EQ(GetRenderManager().GetCurrentStackState(), nullptr);
}

// The render must give up before the first script message and still leave neither a stack nor the
// standalone mark on the camera.
TEST_F(CameraRenderTest, StandaloneRenderOnADeviceThatCannotRenderLeavesNoStackBehind)
{
    Device().SetValidState(false);
    m_Camera->StandaloneRender(0, nullptr, nullptr);
    EXPECT_EQ(RecordingComponent::Journal(), "");
    EXPECT_EQ(GetRenderManager().GetCurrentStackState(), nullptr);
    EXPECT_FALSE(m_Camera->IsStandaloneRendering());
}

// Goes through the manager's own loop instead of calling the camera. There is no "perform1"
// because the fixture's perform function is not passed in.
TEST_F(CameraRenderTest, RenderManagerCullsAndRendersItsCamerasByDefault)
{
    GetRenderManager().RenderDisplayCameras(0);
    EXPECT_EQ(RecordingComponent::Journal(), "eye:prerender eye:postrender ");
    EXPECT_GE(Device().CountCalls("BeginFrame"), 1);
}

TEST_F(CameraRenderTest, CopyIntoIntermediateGrabsTheBackBufferThroughATemporaryAndClearsDepthForClearFlagsFour)
{
    ScopedTexture<RenderTexture> intermediate;
    intermediate->SetWidth(640);
    intermediate->SetHeight(480);
    m_Camera->SetClearFlags(Camera::kClearNothing);
    // A current target that differs from the camera's own target is what makes this an
    // intermediate render with something to copy.
    m_Camera->SetCurrentTargetTexture(intermediate.texture);
    // Taken before the copy. The same count afterwards shows that the temporary was given back.
    const uint32_t lent = GetRenderBufferManager().GetLentCount();
    RenderTexture* previous = RenderTexture::GetActive(0);

    m_Camera->CopyTargetIntoIntermediate(m_Context);
    ASSERT_EQ(Device().grabs.size(), 1u);
    EXPECT_EQ(Text(Device().grabs[0].second), "0 0 640 480");
    // The grab must land in another surface than the intermediate's, which shows the detour
    // through the temporary.
    EXPECT_NE(Device().grabs[0].first, intermediate->GetColorSurface());
    EXPECT_EQ(GetRenderBufferManager().GetLentCount(), lent);
    // Mask 6 leaves colour out, so the picture just copied survives while depth and stencil start
    // fresh.
    EXPECT_EQ(Clears(), std::vector<std::string>{"Clear 6 (0, 0, 0, 0) 1 0"});
    EXPECT_EQ(RenderTexture::GetActive(0), previous);

    // A camera rendering straight into its own target has nothing to copy.
    Device().grabs.clear();
    m_Camera->SetCurrentTargetTexture(nullptr);
    m_Camera->CopyTargetIntoIntermediate(m_Context);
    EXPECT_TRUE(Device().grabs.empty());
    m_Camera->SetCurrentTargetTexture(m_Camera->GetTargetTexture());
}

TEST_F(CameraRenderTest, SetupRenderFollowsTheTargetsHDRAndLoadsTheCameraMatrices)
{
    ScopedTexture<RenderTexture> halfTarget;
    halfTarget->SetWidth(64);
    halfTarget->SetHeight(32);
    // The target's colour format is what the test relies on to make it count as HDR; the camera
    // itself is not changed.
    halfTarget->SetColorFormat(2);
    // Moves the camera off the origin so that the view matrix differs from the identity and the
    // comparison below means something.
    m_GameObject->QueryTransform()->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    const CameraRenderMatrices matrices = m_Camera->GetRenderMatrices();

    m_Camera->SetCurrentTargetTexture(halfTarget.texture);
    m_Camera->SetupRender(m_Context, matrices, 0);
    EXPECT_TRUE(m_Camera->IsTargetHDR());
    EXPECT_TRUE(m_Context.keywords.IsEnabled(kShaderKeywordHDROn));
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(Device().GetViewMatrix().m_Data[i], matrices.worldToCamera.m_Data[i]);
    EXPECT_EQ(Device().GetProjectionMatrix().m_Data[0], matrices.projection.m_Data[0]);

    // The second pass checks that the HDR keyword is switched off again, since the context still
    // carries it from the first.
    m_Camera->SetCurrentTargetTexture(nullptr);
    m_Camera->SetupRender(m_Context, matrices, 0);
    EXPECT_FALSE(m_Camera->IsTargetHDR());
    EXPECT_FALSE(m_Context.keywords.IsEnabled(kShaderKeywordHDROn));
}

TEST_F(CameraRenderTest, RestoringTheRenderStatePutsBackTheDepthTexturePropertyAndTheCurrentCamera)
{
    ShaderTexturePropertyName depth;
    depth.Init("_CameraDepthTexture");
    TextureID before;
    // The ids 77 and 78 are never looked up as textures; they just tell the saved value from the
    // later one.
    before.m_ID = 77;
    m_Context.properties.SetTextureHandle(depth.texture, before, 2, 0);
    GetRenderManager().SetCurrentCamera(m_Camera);

    // The state to be kept must be in place before the save, and everything changed between save
    // and restore must be undone.
    SavedRenderState saved;
    SaveRenderState(saved, m_Context);
    TextureID during;
    during.m_ID = 78;
    m_Context.properties.SetTextureHandle(depth.texture, during, 2, 0);
    GetRenderManager().SetCurrentCamera(nullptr);
    RestoreRenderState(saved, m_Context);

    // The index is negative if the property is missing, so it is asserted before it is used to
    // fetch the record.
    const int32_t index = m_Context.properties.FindPropertyIndex(depth.texture, kShaderPropertyTexture);
    ASSERT_GE(index, 0);
    EXPECT_EQ(m_Context.properties.GetTextureRecordAt(index).textureID, 77);
    EXPECT_EQ(GetRenderManager().GetCurrentCamera(), m_Camera);
}

TEST_F(CameraRenderTest, DepthNormalsModeRendersTheTextureBeforeTheSceneAndGivesItBackAtTheEnd)
{
    ScopedManager<GraphicsSettings, kGraphicsSettingsSlot> graphics;
    Shader* shader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
    graphics.Get().GetBuiltinShaderSettings(kBuiltinShaderDepthNormals).m_Shader = PPtr<Shader>(shader);
    GetGraphicsCaps().hasDepthTextures = true;
    m_Camera->SetDepthTextureMode(Camera::kDepthTextureDepthNormals);
    m_Camera->SetRenderingPath(kRenderingPathForward);
    // Camera-sized temporaries take the current camera's size, as in the frame's camera loop.
    GetRenderManager().SetCurrentCamera(m_Camera);
    // Compared again after the render, to show that the depth-normals texture went back to the
    // buffer manager.
    const uint32_t lent = GetRenderBufferManager().GetLentCount();

    RenderOnce();
    // This colour is not the camera's background, so counting it picks out the clear of the
    // depth-normals texture: the pass ran exactly once.
    EXPECT_EQ(Device().CountCalls("Clear 7 (0.5, 0.5, 1, 1) 1 0"), 1);
    EXPECT_EQ(RecordingComponent::Journal(), "eye:prerender perform1 eye:postrender ");
    EXPECT_EQ(m_Camera->GetDepthNormalsTexture(), nullptr);
    EXPECT_EQ(GetRenderBufferManager().GetLentCount(), lent);
    Object::DestroySingleObject(shader);
}

namespace
{
// What one call of the effect was given. The pointers are compared with null and not followed, so
// it does not matter whether the textures outlive the render.
struct EffectCall
{
    RenderTexture* source;
    RenderTexture* destination;
};
// Kept outside the test because the callback has no parameter for a journal. The test clears it
// before each render.
std::vector<EffectCall> s_EffectCalls;

// Records the call and draws nothing, which is enough to check how the camera feeds its effects.
void RecordEffectCall(Component*, RenderTexture* source, RenderTexture* destination)
{
    s_EffectCalls.push_back({ source, destination });
}
}

TEST_F(CameraRenderTest, ACameraWithAnImageEffectRendersIntoAnIntermediateThatTheEffectTurnsIntoTheFrame)
{
    ImageEffect effect;
    effect.user = static_cast<Component*>(m_GameObject->QueryComponentByType(&RecordingComponent::s_TypeRecord));
    effect.callback = RecordEffectCall;
    m_Camera->GetImageFilters().AddImageEffect(effect);
    s_EffectCalls.clear();
    // The context is global, so the test creates it only if there is none, and at the end cleans
    // up only what it created.
    const bool ownsGlobalContext = GetGlobalShaderPassContext() == nullptr;
    if (ownsGlobalContext)
        InitializeGlobalShaderPassContext();

    m_Camera->StandaloneRender(0, nullptr, nullptr);
    // An expectation and a guard rather than an assertion: a failed assertion would return here
    // and skip the cleanup below.
    EXPECT_EQ(s_EffectCalls.size(), 1u);
    if (!s_EffectCalls.empty())
    {
        EXPECT_NE(s_EffectCalls[0].source, nullptr);
        EXPECT_EQ(s_EffectCalls[0].destination, nullptr);   // the back buffer
    }

    // Without the effect, the same render must not call back any more.
    m_Camera->GetImageFilters().RemoveImageEffect(effect);
    s_EffectCalls.clear();
    m_Camera->StandaloneRender(0, nullptr, nullptr);
    EXPECT_TRUE(s_EffectCalls.empty());
    if (ownsGlobalContext)
        CleanupGlobalShaderPassContext();
}

namespace
{
// Binds a texture and then the back buffer from inside the scene draw, keeping both viewports.
class BindingPerform : public Camera::PerformRenderFunction
{
public:
    // Neither the device nor the texture is owned, so both must outlive this object.
    BindingPerform(TextureTestDevice& device, RenderTexture* texture) : m_Device(device), m_Texture(texture) {}
    void Perform(Camera*, int32_t, CullResults*) override
    {
        // Binding a target makes the device record a viewport, so the last entry belongs to the
        // bind just made. Passing null binds the back buffer.
        RenderTexture::SetActive(m_Texture);
        textureViewport = Text(m_Device.viewports.back());
        RenderTexture::SetActive(nullptr);
        backBufferViewport = Text(m_Device.viewports.back());
    }

    std::string textureViewport;
    std::string backBufferViewport;

private:
    TextureTestDevice& m_Device;
    RenderTexture* m_Texture;
};
}

// On the 640 by 480 screen the normalized rectangle (0.5, 0, 0.5, 0.5) becomes x 320, y 0, width
// 320, height 240. That viewport may apply to the back buffer solely during the render; a bound
// texture gets its full size.
TEST_F(CameraRenderTest, BindingTheBackBufferWhileACameraRendersGivesItsPixelRectangle)
{
    ScopedTexture<RenderTexture> texture;
    RenderTextureDescriptor desc = texture->GetDescriptor();
    desc.width = 128;
    desc.height = 64;
    texture->SetRenderTextureDesc(desc);
    m_Camera->SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 0.5f));
    GetRenderManager().SetCurrentCamera(m_Camera);
    RenderTexture::SetActive(nullptr);
    const std::string screen = Text(Device().viewports.back());
    // Being the current camera is not enough to narrow the viewport: no render is running yet.
    EXPECT_NE(screen, "320 0 320 240");
    BindingPerform perform(Device(), texture.texture);
    CullResults results;
    m_Camera->CullDefault(results, 0);
    // The flag has the render set target and viewport itself, so the binds inside Perform have to
    // bring the rectangle back on their own.
    m_Camera->Render(results, m_Context, nullptr, kRenderSetTargetAndViewport, perform, nullptr);
    EXPECT_EQ(perform.textureViewport, "0 0 128 64");
    EXPECT_EQ(perform.backBufferViewport, "320 0 320 240");

    // Before and after the render the back buffer is the whole screen.
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(Text(Device().viewports.back()), screen);
}
