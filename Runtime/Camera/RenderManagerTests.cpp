/*
 * Checks the render manager's camera handling: the order cameras render in, how changes made
 * during a pass are held back, which camera is current, the stack state, motion vectors and the
 * clearing of intermediate renderers. The fixture swaps the manager's render function for a
 * recorder, so a pass writes camera names into a list instead of drawing, and a test can hook a
 * callback into each recorded render. The recorder is a plain function and reaches the running
 * test through a static pointer, set before the recorder is installed and cleared after the
 * previous function is back.
 */
#include "Runtime/Camera/RenderManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraScripting.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/Culling/IntermediateRenderer.h"
#include "Runtime/Camera/Culling/IntermediateRendererList.h"
#include "Runtime/Camera/Culling/IntermediateRendererRegistry.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"

namespace
{
class RenderManagerTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        s_Test = this;
        m_Previous = GetRenderManager().SetCameraRenderFunction(RecordRender);
    }

    void TearDown() override
    {
        GetRenderManager().SetCameraRenderFunction(m_Previous);
        // A test may have destroyed some already, so each is looked up by id.
        for (InstanceID id : m_CreatedIDs)
        {
            if (Object* gameObject = Object::IDToPointer(id))
                DestroyObjectImmediate(gameObject);
        }
        // Textures go after the cameras, so no live camera is left with a destroyed texture as its
        // target.
        for (RenderTexture* texture : m_Textures)
            Object::DestroySingleObject(texture);
        s_Test = nullptr;
    }

    // Depth and enabled state are set before the camera is attached and awakened, so AwakeFromLoad
    // already sees the final values. A camera made with enabled false stays out of the lists until
    // a test enables it.
    Camera* MakeCamera(const char* name, float depth, bool enabled = true)
    {
        GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        m_Created.push_back(gameObject);
        m_CreatedIDs.push_back(gameObject->GetInstanceID());
        Camera* camera = static_cast<Camera*>(Object::Produce(&Camera::s_TypeRecord, &Camera::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        camera->Reset();
        camera->SetDepth(depth);
        camera->SetEnabled(enabled);
        gameObject->AddComponentPairNoAwake(camera);
        camera->AwakeFromLoad(0);
        return camera;
    }

    RenderTexture* MakeTexture()
    {
        RenderTexture* texture = static_cast<RenderTexture*>(Object::Produce(&RenderTexture::s_TypeRecord, &RenderTexture::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
        m_Textures.push_back(texture);
        return texture;
    }

    // An id that no longer resolves to an object becomes "?", so a destroyed camera that is still
    // listed shows up in a comparison instead of vanishing.
    static std::vector<std::string> ListNames(const RenderManager::CameraList& list)
    {
        std::vector<std::string> names;
        for (InstanceID id : list)
        {
            const Object* object = Object::IDToPointer(id);
            names.push_back(object != nullptr ? static_cast<const Camera*>(object)->GetName() : "?");
        }
        return names;
    }

    // The name is pushed before the hook runs, so a hook may extend the last entry. The manager
    // must have made the camera current before calling this.
    static void RecordRender(Camera& camera, RenderManager::PreImageEffectsCallback)
    {
        s_Test->m_Rendered.push_back(camera.GetName());
        EXPECT_EQ(GetRenderManager().GetCurrentCamera(), &camera);
        if (s_Test->m_DuringRender)
            s_Test->m_DuringRender(camera);
    }

    // The running test, for functions that get no user data: RecordRender and the hooks.
    static RenderManagerTest* s_Test;
    RenderManager::CameraRenderFunction m_Previous = nullptr;
    std::vector<std::string> m_Rendered;
    void (*m_DuringRender)(Camera&) = nullptr;
    // In creation order, so a hook can find a camera by index. An entry dangles once a test has
    // destroyed its object.
    std::vector<GameObject*> m_Created;
    std::vector<InstanceID> m_CreatedIDs;   // m_Created's ids, valid after their objects are gone
    std::vector<RenderTexture*> m_Textures;
};

RenderManagerTest* RenderManagerTest::s_Test = nullptr;
typedef std::vector<std::string> Names;

TEST_F(RenderManagerTest, CamerasRenderByDepthThenInTheOrderTheyWereEnabled)
{
    // A and B share depth 0, so only the order they were enabled in separates them. Front at -1
    // and Back at 5 are made later, yet go to the two ends.
    MakeCamera("A", 0);
    MakeCamera("B", 0);
    MakeCamera("Front", -1);
    MakeCamera("Back", 5);
    Camera* target = MakeCamera("Target", 0);
    target->SetTargetTexture(MakeTexture());

    RenderManager& manager = GetRenderManager();
    EXPECT_EQ(ListNames(manager.GetOnScreenCameras()), (Names { "Front", "A", "B", "Back" }));
    EXPECT_EQ(ListNames(manager.GetOffScreenCameras()), (Names { "Target" }));

    // This pass takes the off-screen camera alone. The on-screen ones wait for
    // RenderDisplayCameras(0), and the call with 1 finds none to render.
    manager.RenderCameras();
    EXPECT_EQ(m_Rendered, (Names { "Target" }));
    m_Rendered.clear();
    manager.RenderDisplayCameras(1);
    EXPECT_TRUE(m_Rendered.empty());
    manager.RenderDisplayCameras(0);
    EXPECT_EQ(m_Rendered, (Names { "Front", "A", "B", "Back" }));
    // The last camera rendered stays current.
    EXPECT_STREQ(manager.GetCurrentCamera()->GetName(), "Back");

    // Losing its target texture moves a camera back among the on-screen ones.
    target->SetTargetTexture(nullptr);
    EXPECT_TRUE(manager.GetOffScreenCameras().empty());
    // Target has depth 0 like A and B and comes behind them, but still before Back at 5.
    EXPECT_EQ(ListNames(manager.GetOnScreenCameras()), (Names { "Front", "A", "B", "Target", "Back" }));
    EXPECT_EQ(CameraScripting::GetAllCamerasCount(), 5);
}

TEST_F(RenderManagerTest, ChangesDuringRenderingAreAppliedWhenThePassEnds)
{
    MakeCamera("A", 0);
    MakeCamera("B", 1);
    MakeCamera("Late", -1, false);
    MakeCamera("Doomed", 2);
    // The hook acts only while A renders. It captures nothing, because m_DuringRender is a plain
    // function pointer, so it finds the cameras through s_Test by creation index: 1 is B, 2 is
    // Late and 3 is Doomed.
    m_DuringRender = [](Camera& camera) {
        if (std::string(camera.GetName()) != "A")
            return;
        Camera* b = static_cast<Camera*>(s_Test->m_Created[1]->QueryComponentByType(&Camera::s_TypeRecord));
        // Switching B off and on again within the pass must neither drop it from this pass nor
        // list it twice afterwards.
        b->SetEnabled(false);
        b->SetEnabled(true);
        static_cast<Camera*>(s_Test->m_Created[2]->QueryComponentByType(&Camera::s_TypeRecord))->SetEnabled(true);
        DestroyObjectImmediate(s_Test->m_Created[3]);
        // Doomed's object is gone but its id is still listed, hence the "?". Late is already
        // enabled and yet not listed.
        EXPECT_EQ(ListNames(GetRenderManager().GetOnScreenCameras()), (Names { "A", "B", "?" }));
    };

    RenderManager& manager = GetRenderManager();
    manager.RenderDisplayCameras(0);
    // The destroyed camera is skipped, the new one waits for the next frame.
    EXPECT_EQ(m_Rendered, (Names { "A", "B" }));
    // The queued changes are in the list now: Late sorts to the front by its depth of -1, and
    // Doomed's id has been taken out.
    EXPECT_EQ(ListNames(manager.GetOnScreenCameras()), (Names { "Late", "A", "B" }));

    m_Rendered.clear();
    m_DuringRender = nullptr;
    manager.RenderDisplayCameras(0);
    EXPECT_EQ(m_Rendered, (Names { "Late", "A", "B" }));
}

TEST_F(RenderManagerTest, RemovingTheCurrentCameraMakesTheFirstOnScreenCameraCurrent)
{
    Camera* a = MakeCamera("A", 0);
    Camera* b = MakeCamera("B", 1);
    RenderManager& manager = GetRenderManager();
    manager.SetCurrentCamera(b);
    b->SetEnabled(false);
    EXPECT_EQ(manager.GetCurrentCamera(), a);
    a->SetEnabled(false);
    // With the last camera disabled there is none to fall back on, so the current camera is null.
    EXPECT_EQ(manager.GetCurrentCamera(), nullptr);

    // With no cameras a pass renders nothing and still applies what was queued.
    manager.RenderCameras();
    EXPECT_TRUE(m_Rendered.empty());
    EXPECT_FALSE(manager.IsInsideRenderOrCull());
}

// Consecutive cameras of one target and viewport render as one stack: the render manager holds
// its state while they render, and lets it go once the list is done.
TEST_F(RenderManagerTest, CamerasRenderInsideTheStackOfTheirTarget)
{
    MakeCamera("A", 0);
    MakeCamera("B", 1);
    Camera* corner = MakeCamera("Corner", 2);
    // A viewport of its own gives Corner a separate stack. It also splits D from A and B: D shares
    // their target and viewport but no longer follows them directly.
    corner->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 0.5f));
    MakeCamera("Off", 3, false);
    MakeCamera("D", 4);
    m_DuringRender = [](Camera& camera) {
        const CameraStackState* stack = GetRenderManager().GetCurrentStackState();
        // ASSERT_NE returns from the hook on failure, so a null stack is not dereferenced below.
        ASSERT_NE(stack, nullptr);
        EXPECT_EQ(stack->GetCurrentCamera(), &camera);
        // RecordRender has just pushed the camera's name, so the flags are added to that entry. B,
        // second of two in the first stack, reads "B first-stack last", while Corner, alone in its
        // stack, is both first and last.
        s_Test->m_Rendered.back() += std::string(stack->IsFirstStack() ? " first-stack" : "") + (stack->IsFirstCamera(camera) ? " first" : "")
            + (stack->IsLastCamera(camera) ? " last" : "");
    };
    RenderManager& manager = GetRenderManager();
    manager.RenderDisplayCameras(0);
    EXPECT_EQ(m_Rendered, (Names { "A first-stack first", "B first-stack last", "Corner first last", "D first last" }));
    EXPECT_EQ(manager.GetCurrentStackState(), nullptr);
}

TEST_F(RenderManagerTest, MotionVectorsAreNeededOnlyByAnEnabledCameraThatAsksForThemAndMoveMatricesOn)
{
    Camera* camera = MakeCamera("A", 0);
    RenderManager& manager = GetRenderManager();
    EXPECT_FALSE(manager.AnyCameraNeedsMotionVectors());
    camera->SetDepthTextureMode(Camera::kDepthTextureDepth | Camera::kDepthTextureMotionVectors);
    EXPECT_TRUE(manager.AnyCameraNeedsMotionVectors());

    // Each listed camera's current view-projection becomes its previous one.
    Matrix4x4f current = Matrix4x4f::identity;
    // The 7 marks the matrix, so the previous one cannot be mistaken for an untouched identity.
    current.Get(0, 3) = 7.0f;
    camera->SetCurrentViewProjection(current);
    manager.StorePreviousViewProjections();
    EXPECT_EQ(camera->GetPreviousViewProjection().Get(0, 3), 7.0f);

    // The camera still asks for motion vectors; being disabled is what takes it out of the answer.
    camera->SetEnabled(false);
    EXPECT_FALSE(manager.AnyCameraNeedsMotionVectors());
}

// What was queued for the cameras in a frame that did not render them goes at the start of the
// next frame: every camera's list is emptied by "EarlyUpdate/ClearIntermediateRenderers".
TEST_F(RenderManagerTest, TheFramesFirstStepEmptiesTheCamerasIntermediateRenderers)
{
    RenderManager::InitializeClass();
    // The step is fetched from the player loop's table and called directly, so no whole frame has
    // to run.
    const PlayerLoopNativeFunction step = GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepClearIntermediateRenderers];
    ASSERT_NE(step, nullptr);
    std::vector<InstanceID> cameras;
    for (const char* name : { "A", "B" })
    {
        Camera* camera = MakeCamera(name, 0);
        cameras.push_back(camera->GetInstanceID());
        // Each camera gets one entry, so the zero counts below show a clearing and not lists that
        // were empty from the start.
        ASSERT_TRUE(AddIntermediateRendererForCamera(*camera, new IntermediateRenderer()));
    }
    step();
    for (InstanceID id : cameras)
    {
        const IntermediateRendererList* list = GetIntermediateRendererManager()->FindList(id);
        // The list must outlive the clearing: it is still found by its camera's id, with a count
        // of 0.
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetCount(), 0u);
    }
}
}
