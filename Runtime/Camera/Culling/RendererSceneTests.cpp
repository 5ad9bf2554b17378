/*
 * Drives the shared renderer scene through real mesh renderers and checks its node table, its
 * deferred changes and its visibility notices. Toggling a component adds or removes a node, and
 * the tests then compare handles, node counts and listener counts. The scene is not built anew per
 * test, so expectations are relative to a count or first handle read beforehand. A frame is played
 * as NotifyInvisible followed by NotifyVisible once per camera, and the last test feeds the latter
 * with the output of the culling jobs.
 */
#include "Runtime/Camera/Culling/RendererScene.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"

namespace
{
// Counts the visibility notices a renderer's listeners receive.
struct VisibilityCounts
{
    int visible = 0;
    int invisible = 0;

    static void Record(void* userData, Object*, int32_t kind)
    {
        // userData is the address of a counter on the test's stack, so the listener must be
        // removed before that test returns.
        VisibilityCounts& counts = *static_cast<VisibilityCounts*>(userData);
        if (kind == kObjectEventBecameVisible)
            ++counts.visible;
        else if (kind == kObjectEventBecameInvisible)
            ++counts.invisible;
    }
};

// Tells the scene that a camera saw the given dynamic nodes.
void NotifySeen(RendererScene& scene, std::vector<int32_t> handles)
{
    // Zeroed entries have null indices and size 0, so just the dynamic list filled below reports
    // anything.
    IndexList lists[kRendererListCount] = {};
    // The list borrows the vector's storage. The by-value parameter keeps it alive until
    // NotifyVisible returns.
    lists[kRendererListDynamic] = IndexList { handles.data(), static_cast<int32_t>(handles.size()), static_cast<int32_t>(handles.size()) };
    scene.NotifyVisible(lists);
}

class RendererSceneTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The scene outlives the fixture, so objects left behind would still take up nodes in the
        // next test.
        for (GameObject* gameObject : m_Created)
            DestroyObjectImmediate(gameObject);
    }

    Renderer* MakeRenderer(const char* name)
    {
        GameObject* gameObject = MakeGameObject(name);
        // Recorded before the component is added, so TearDown destroys the object whatever the
        // test does next.
        m_Created.push_back(gameObject);
        return static_cast<Renderer*>(AddComponentByType(*gameObject, &MeshRenderer::s_TypeRecord, nullptr, nullptr));
    }

    RendererScene& scene = GetRendererScene();
    std::vector<GameObject*> m_Created;
};

TEST_F(RendererSceneTest, InvalidHandlesAreRefusedWithAnErrorAndChangeNothing)
{
    // One live renderer makes the count at least 1, so a removal that wrongly succeeds would show.
    Renderer* renderer = MakeRenderer("Holder");
    ASSERT_TRUE(renderer->IsInScene());
    const uint32_t count = scene.GetNodeCount();
    // Valid handles run from 0 to count - 1. These are one below the range, the first past it, and
    // one further out.
    for (SceneHandle handle : { SceneHandle(-1), SceneHandle(count), SceneHandle(count + 5) })
    {
        // A fresh recorder per handle makes the expected size of 1 mean one error per call, not a
        // running total.
        LogRecorder log;
        EXPECT_EQ(scene.RemoveRenderer(handle), nullptr) << handle;
        EXPECT_EQ(log.WithPrefix("Invalid SceneHandle").size(), 1u) << handle;
        EXPECT_EQ(scene.GetNodeCount(), count) << handle;
    }
}

TEST_F(RendererSceneTest, RemovalMovesTheLastNodeIntoTheFreedSlot)
{
    std::vector<Renderer*> renderers;
    for (int i = 0; i < 10; ++i)
        renderers.push_back(MakeRenderer("Node"));
    // Other nodes may already be in the scene, so slots are counted from the first handle instead
    // of 0.
    const SceneHandle first = renderers[0]->GetSceneHandle();
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(renderers[i]->GetSceneHandle(), first + i);
    // The ten nodes must end the table. Otherwise the node moved by the removal below would not be
    // renderer 9's.
    ASSERT_EQ(scene.GetNodeCount(), static_cast<uint32_t>(first + 10));

    // Slot first + 3 is freed, the node at first + 9 moves into it, and the count drops from first
    // + 10 to first + 9. The moved renderer's own handle must follow, or its later removal would
    // hit the wrong slot.
    renderers[3]->SetEnabled(false);
    EXPECT_EQ(renderers[3]->GetSceneHandle(), -1);
    EXPECT_EQ(renderers[9]->GetSceneHandle(), first + 3);
    EXPECT_EQ(scene.GetNode(first + 3).renderer, static_cast<BaseRenderer*>(renderers[9]));
    EXPECT_EQ(scene.GetNodeCount(), static_cast<uint32_t>(first + 9));

    // The last node goes without moving anything.
    renderers[8]->SetEnabled(false);
    // Renderer 8 held first + 8, the last slot once the count was first + 9, so the other seven
    // handles stay as they were.
    EXPECT_EQ(scene.GetNodeCount(), static_cast<uint32_t>(first + 8));
    for (int i : { 0, 1, 2, 4, 5, 6, 7 })
        EXPECT_EQ(renderers[i]->GetSceneHandle(), first + i);
}

TEST_F(RendererSceneTest, ChangesDuringRenderingWaitForTheEndOfTheCamera)
{
    Renderer* toggled = MakeRenderer("Toggled");
    Renderer* added = MakeRenderer("Added");
    // Disabled while changes still apply at once, so its node is already gone from the count read
    // next.
    added->SetEnabled(false);
    const uint32_t count = scene.GetNodeCount();

    scene.SetPreventAddRemoveRenderer(true);
    // Disabled and enabled again: the old node is marked, the new one queued behind its removal.
    toggled->SetEnabled(false);
    toggled->SetEnabled(true);
    // The renderer is enabled again but has no handle yet, because its new node is only queued.
    EXPECT_EQ(toggled->GetSceneHandle(), -1);
    // Enabled, then deactivated before the queue is applied: never gets a node.
    added->SetEnabled(true);
    added->GetGameObject().SetActive(false);
    // The marked node still occupies its slot, and neither queued node has been added.
    EXPECT_EQ(scene.GetNodeCount(), count);
    scene.SetPreventAddRemoveRenderer(false);
    scene.EndCameraRender();

    // One old node left and one new node came for the toggled renderer, and the other renderer
    // added none, so the total is unchanged.
    EXPECT_EQ(scene.GetNodeCount(), count);
    ASSERT_TRUE(toggled->IsInScene());
    EXPECT_EQ(scene.GetNode(toggled->GetSceneHandle()).renderer, static_cast<BaseRenderer*>(toggled));
    // The new node must not inherit the mark, since culling skips nodes that carry it.
    EXPECT_EQ(scene.GetNode(toggled->GetSceneHandle()).flags & kSceneNodeRemovalPending, 0u);
    EXPECT_FALSE(added->IsInScene());
    EXPECT_EQ(scene.GetPendingCount(), 0u);
}

TEST_F(RendererSceneTest, VisibilityNoticesComeOncePerChange)
{
    Renderer* renderer = MakeRenderer("Seen");
    VisibilityCounts counts;
    renderer->AddEvent(VisibilityCounts::Record, &counts);
    const int32_t seen = renderer->GetSceneHandle();

    // Frame N: two cameras see it.
    scene.NotifyInvisible();
    NotifySeen(scene, { seen });
    // The second camera of the frame must not send another notice, so the count below stays 1.
    NotifySeen(scene, { seen });
    EXPECT_EQ(counts.visible, 1);
    EXPECT_TRUE(renderer->IsVisibleInScene());
    // Frame N+1: nobody sees it; it still counts as seen in the frame before.
    scene.NotifyInvisible();
    EXPECT_EQ(counts.invisible, 0);
    // Frame N+2 starts: it was not seen in the frame that ended.
    scene.NotifyInvisible();
    EXPECT_EQ(counts.invisible, 1);
    EXPECT_FALSE(renderer->IsVisibleInScene());
    // The renderer is already invisible, so a further frame must not repeat the notice.
    scene.NotifyInvisible();
    EXPECT_EQ(counts.invisible, 1);
    EXPECT_EQ(counts.visible, 1);
    // TearDown destroys the renderer after this function's locals are gone, so a listener left
    // registered would keep a dangling pointer to counts.
    renderer->RemoveEvent(VisibilityCounts::Record, &counts);
}

TEST_F(RendererSceneTest, DisablingAVisibleRendererSendsBecameInvisibleOnce)
{
    Renderer* renderer = MakeRenderer("Seen");
    VisibilityCounts counts;
    renderer->AddEvent(VisibilityCounts::Record, &counts);
    scene.NotifyInvisible();
    NotifySeen(scene, { renderer->GetSceneHandle() });
    const uint32_t count = scene.GetNodeCount();

    // The notice is expected from the disabling itself, before another frame starts.
    renderer->SetEnabled(false);
    EXPECT_FALSE(renderer->IsInScene());
    EXPECT_EQ(scene.GetNodeCount(), count - 1);
    EXPECT_EQ(counts.invisible, 1);
    // Two frame starts, because a seen renderer turns invisible only at the second one. A leftover
    // record of the removed node would send its duplicate notice there.
    scene.NotifyInvisible();
    scene.NotifyInvisible();
    EXPECT_EQ(counts.invisible, 1);
    renderer->RemoveEvent(VisibilityCounts::Record, &counts);
}

TEST_F(RendererSceneTest, NodesWithoutARendererNeverKeepARemovedRendererAndGoAtTheRebuild)
{
    Renderer* first = MakeRenderer("First");
    Renderer* second = MakeRenderer("Second");
    const SceneHandle firstHandle = first->GetSceneHandle();
    // A node without a renderer at the end of the table.
    const SceneHandle empty = scene.AddNode(nullptr, 0);
    const uint32_t count = scene.GetNodeCount();

    // The node without a renderer is last, so it moves into the first renderer's slot. That slot
    // must then read null and not the old pointer.
    first->SetEnabled(false);
    EXPECT_EQ(scene.GetNodeCount(), count - 1);
    EXPECT_EQ(scene.GetNode(firstHandle).renderer, nullptr) << "the removed renderer's node is gone";
    EXPECT_NE(empty, firstHandle);

    // The rebuild at the start of a camera also drops the empty node, which makes two fewer than
    // count.
    scene.SetDirty();
    scene.BeginCameraRender();
    EXPECT_EQ(scene.GetNodeCount(), count - 2);
    ASSERT_TRUE(second->IsInScene());
    // The handle is read again because a rebuild may place the node in another slot.
    EXPECT_EQ(scene.GetNode(second->GetSceneHandle()).renderer, static_cast<BaseRenderer*>(second));
    for (uint32_t i = 0; i < scene.GetNodeCount(); ++i)
        EXPECT_NE(scene.GetNode(static_cast<SceneHandle>(i)).renderer, nullptr) << i;
    EXPECT_EQ(scene.GetStaticNodeCount(), 0u);
    EXPECT_EQ(scene.GetDynamicNodeCount(), scene.GetNodeCount());
}

TEST_F(RendererSceneTest, CulledRenderersBecomeVisibleExceptShadowOnlyOnes)
{
    Renderer* shown = MakeRenderer("Shown");
    Renderer* shadowOnly = MakeRenderer("ShadowOnly");
    // Mode 3 is the value at which the culling jobs drop a node as shadows only.
    shadowOnly->SetShadowCastingMode(3);
    VisibilityCounts shownCounts;
    VisibilityCounts shadowCounts;
    shown->AddEvent(VisibilityCounts::Record, &shownCounts);
    shadowOnly->AddEvent(VisibilityCounts::Record, &shadowCounts);

    // A camera without planes culls the whole scene.
    SceneCullingParameters parameters;
    // Read after both renderers were added, so the count covers them. The other lists keep their
    // default count of 0 and are skipped.
    parameters.rendererLists[kRendererListDynamic] = CullingRendererList { scene.GetDynamicBounds(), scene.GetDynamicNodes(), scene.GetDynamicNodeCount() };
    // Left uninitialised, since CreateVisibleIndexLists sets all the entries.
    IndexList lists[kRendererListCount];
    CreateVisibleIndexLists(parameters, lists);
    JobFence fence;
    ScheduleSceneCullingJobs(fence, JobFence(), parameters, lists);
    // The jobs use parameters and lists by address, so neither may be read, changed or released
    // before this returns.
    CompleteJobFence(fence);
    scene.NotifyInvisible();
    scene.NotifyVisible(lists);
    DestroyVisibleIndexLists(lists);

    EXPECT_EQ(shownCounts.visible, 1);
    EXPECT_EQ(shadowCounts.visible, 0);
    shown->RemoveEvent(VisibilityCounts::Record, &shownCounts);
    shadowOnly->RemoveEvent(VisibilityCounts::Record, &shadowCounts);
}
}
