/*
 * Tests a camera culling pass from its separate steps up to a whole cull. The first tests call the
 * per-type split, the range cutting and the shadow record assignment directly on hand-built data.
 * The fixture tests place game objects in the global renderer scene, run Camera::CullDefault into
 * a CullResults and read the visible lists, the light and shadow records and the shared scene
 * built from them. Jobs write part of these results, so a test completes the matching fence, or
 * calls something that waits for it, before it reads. Message handlers, the journal, the requested
 * action and the registered callbacks are static or global, so each has to be put back for the
 * tests that follow.
 */
#include "Runtime/Camera/Culling/CullResults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraProperties.h"
#include "Runtime/Camera/Culling/IntermediateRenderer.h"
#include "Runtime/Camera/Culling/IntermediateRendererList.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Lighting/Shadows/CameraShadowCullInfo.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Rendering/ExtraSpotLightCallback.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// A drawable of a chosen type that draws nothing; enough for the per-type split.
class TypedRenderer : public BaseRenderer
{
public:
    // The type given here is the one the split sorts by; the overrides below only make the class
    // concrete.
    explicit TypedRenderer(RendererType type) : BaseRenderer(type) {}
    // Adds nothing to the queue, so there is no node index to return and -1 is given instead.
    int32_t AddAsRenderNode(RenderNodeQueue&, const RenderNodeContext&) override { return -1; }
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 0; }
    int32_t GetMaterialID(int32_t) const override { return 0; }
};

// Does no work. The split looks at whether a type has a callback registered, so registering this
// function is enough to switch on the array of that type.
void CountWillRender(BaseRenderer* const*, int32_t count, const CameraRenderContext&)
{
    (void)count;
}

// Registers a will-render callback for one renderer type while alive.
struct ScopedWillRenderCallback
{
    // The registry is global. A callback left behind would make later cullings in the process
    // collect this renderer type too, hence the removal in the destructor.
    explicit ScopedWillRenderCallback(RendererType rendererType) : type(rendererType)
    {
        GetGlobalCallbacks().rendererWillRender[type].Register(CountWillRender);
    }
    ~ScopedWillRenderCallback() { GetGlobalCallbacks().rendererWillRender[type].Unregister(CountWillRender); }
    // Kept so that the destructor unregisters from the same per-type list the constructor
    // registered with.
    RendererType type;
};

// Two independent rules are checked on one list. The will-render flag puts nodes 2 and 3 into
// willRenderRenderers, giving line, mesh. A registered callback for the type puts nodes 0 and 3
// into the mesh array. Node 3 meets both rules and lands in both arrays, and node 1 meets neither.
TEST(CullResultsTests, SplitCollectsWillRenderNodesAndTypesWithCallbacksInVisibleOrder)
{
    TypedRenderer mesh(kRendererMesh), sprite(kRendererSprite), line(kRendererLine);
    std::vector<SceneNode> nodes(4);
    nodes[0].renderer = &mesh;                      // type with callbacks
    nodes[1].renderer = &sprite;                    // neither: in no array
    nodes[2].renderer = &line;                      // will-render flag only
    nodes[2].flags = kSceneNodeWillRenderCallback;
    nodes[3].renderer = &mesh;                      // both
    nodes[3].flags = kSceneNodeWillRenderCallback;
    std::vector<int32_t> visible = { 0, 1, 2, 3 };

    // Has to exist before the split runs, because the split only fills arrays for types that have
    // a callback at that time.
    ScopedWillRenderCallback callback(kRendererMesh);
    CullResults results;
    // No scene culling runs here. The split needs just the node array of a source and the visible
    // list whose entries index into it; the other sources stay empty.
    results.parameters.rendererLists[kRendererListDynamic].nodes = nodes.data();
    results.visibleLists[kRendererListDynamic] = IndexList { visible.data(), 4, 4 };
    results.SplitVisibleByRendererType();
    // The split may run in jobs, so the arrays are not complete until this fence is.
    CompleteJobFence(results.splitFence);

    const dynamic_array<BaseRenderer*>& willRender = results.willRenderRenderers;
    ASSERT_EQ(willRender.size(), 2u);
    EXPECT_EQ(willRender[0], &line);
    EXPECT_EQ(willRender[1], &mesh);
    ASSERT_EQ(results.perTypeRenderers[kRendererMesh].size(), 2u);
    EXPECT_EQ(results.perTypeRenderers[kRendererMesh][1], &mesh);
    EXPECT_TRUE(results.perTypeRenderers[kRendererSprite].empty());
    EXPECT_TRUE(results.perTypeRenderers[kRendererLine].empty());
    // The lists were borrowed; the record must not free them.
    results.visibleLists[kRendererListDynamic] = IndexList {};
}

// The main queue is rebuilt, so this runs in a process of its own.
TEST(CullResultsTests, DISABLED_ChildSplitRangesForWorkerCounts)
{
    // With the job system and its queues gone there are no workers, which is the case the first
    // printed line covers.
    ShutdownJobSystem();
    ShutdownJobQueues();
    WorkRange ranges[kMaxJobsPerWorkload];
    printf("none=%d\n", SplitVisibleListIntoRanges(ranges, 1200));
    CreateJobQueue("Vorel Job System", "Worker Thread", 4);
    // The same 1200 positions with four workers give three ranges, so the amount of work limits
    // the count here and not the workers: 1200 / 3 = 400 positions each, starting at 0, 400 and
    // 800.
    const int32_t count = SplitVisibleListIntoRanges(ranges, 1200);
    std::string text;
    for (int32_t range = 0; range < count; ++range)
        text += std::to_string(ranges[range].startIndex) + ":" + std::to_string(ranges[range].itemCount) + " ";
    printf("four=%s\n", text.c_str());
    // The four-worker queue goes before the regular job system is started again, so the process
    // does not end on the queue made for this test.
    DestroyJobQueue();
    InitializeJobSystem();
}

TEST(CullResultsTests, TwelveHundredVisibleOnFourWorkersSplitIntoThreeRangesAndOneWithoutWorkers)
{
    // The DISABLED_ prefix keeps googletest from running the child test in a normal run, where it
    // would tear down the job queue under the other tests. It runs only when asked for by name, as
    // here.
    ChildProcessResult child = RunTestInChildProcess("CullResultsTests.DISABLED_ChildSplitRangesForWorkerCounts");
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_NE(child.output.find("none=1\n"), std::string::npos) << child.output;
    // The space before the line break belongs to the expected text, since the child appends one
    // after each range.
    EXPECT_NE(child.output.find("four=0:400 400:400 800:400 \n"), std::string::npos) << child.output;
}

// Three lights each settle one condition: the first has no shadow type, the second meets all
// conditions, and the third shares the second's data but does not cast shadows here. Only the
// second may get a record.
TEST(CullResultsTests, ShadowRecordsGoOnlyToVisibleShadowCastingLightsWithAShadowType)
{
    SharedLightData* unshadowed = NewObjectWithLabel<SharedLightData>(kMemRenderer, kMemRenderer);
    SharedLightData* shadowed = NewObjectWithLabel<SharedLightData>(kMemRenderer, kMemRenderer);
    shadowed->shadows.type = 1;
    CulledLights lights;
    for (SharedLightData* light : { unshadowed, shadowed, shadowed })
    {
        CulledLightRecord record;
        // Each record owns one reference to its light data, which the list's Release gives back.
        // Without this call the releases below would drop references the test still holds.
        light->Retain();
        record.light = light;
        record.visible = 1;
        record.castsShadowsHere = 1;
        lights.records.push_back(record);
    }
    lights.records[2].castsShadowsHere = 0;   // out of shadow distance

    dynamic_array<ShadowedLightRecord> shadowedLights(kMemTempJobAlloc);
    AssignShadowedLightRecords(lights, shadowedLights, 0, lights.records.size());
    EXPECT_EQ(lights.records[0].shadowedLightIndex, -1);
    EXPECT_EQ(lights.records[1].shadowedLightIndex, 0);
    EXPECT_EQ(lights.records[2].shadowedLightIndex, -1);
    ASSERT_EQ(shadowedLights.size(), 1u);
    // The link runs both ways: light record 1 holds shadow index 0, and shadow record 0 holds
    // light index 1. The two indices differ as soon as an earlier light gets no shadow.
    EXPECT_EQ(shadowedLights[0].lightIndex, 1);
    EXPECT_GT(shadowedLights[0].casterBoundsMin.x, shadowedLights[0].casterBoundsMax.x);   // empty box

    CulledLights copy;
    CopyVisibleLightList(lights, copy);
    // One reference from creation, two from the records in the list and two from the records in
    // the copy make five. Releasing the copy and then the list brings it back to the one the test
    // holds.
    EXPECT_EQ(shadowed->GetRefCount(), 5);
    copy.Release();
    lights.Release();
    EXPECT_EQ(shadowed->GetRefCount(), 1);
    unshadowed->Release();
    shadowed->Release();
}

// Renderers and cameras in the renderer scene, culled end to end.
class CameraCullingTest : public ::testing::Test
{
protected:
    // Both handlers are registered before Initialize is called, and the tear-down keeps the same
    // order when it replaces them with null.
    static void SetUpTestSuite()
    {
        RecordingComponent::EnsureRegistered();
        MessageHandler& handler = GetMessageHandler();
        handler.RegisterMessageCallback(&RecordingComponent::s_TypeRecord, kPreCull, OnPreCull, nullptr);
        handler.RegisterMessageCallback(&RecordingComponent::s_TypeRecord, kWillRenderObject, OnWillRenderObject, nullptr);
        handler.Initialize();
    }
    // The handlers are this suite's: recording components of later suites take no such messages.
    static void TearDownTestSuite()
    {
        MessageHandler& handler = GetMessageHandler();
        handler.RegisterMessageCallback(&RecordingComponent::s_TypeRecord, kPreCull, nullptr, nullptr);
        handler.RegisterMessageCallback(&RecordingComponent::s_TypeRecord, kWillRenderObject, nullptr, nullptr);
        handler.Initialize();
    }

    // Both values are static and outlive a test. An action left by the previous test would
    // otherwise act during the next test's culling.
    void SetUp() override
    {
        RecordingComponent::Journal().clear();
        s_Action = kNothing;
    }

    // Destroys what Make created. A test that destroys such an object itself must first take it
    // out of m_Created, or it would be destroyed twice here.
    void TearDown() override
    {
        for (GameObject* gameObject : m_Created)
            DestroyObjectImmediate(gameObject);
    }

    // Creates an object at a world position and hands it to the fixture for destruction, so the
    // returned reference is valid until TearDown.
    GameObject& Make(const char* name, const Vector3f& position)
    {
        GameObject* gameObject = MakeGameObject(name);
        gameObject->QueryTransform()->SetPosition(position);
        m_Created.push_back(gameObject);
        return *gameObject;
    }

    // The camera sits at z = -10 with its default rotation and looks along +z, so objects at the
    // origin are in view and objects at z = -50 are behind it. The recording component on the same
    // object is what receives the pre-cull message.
    Camera& MakeCamera()
    {
        GameObject& gameObject = Make("Eye", Vector3f(0.0f, 0.0f, -10.0f));
        AddRecording(gameObject, "eye");
        return *static_cast<Camera*>(AddComponentByType(gameObject, &Camera::s_TypeRecord, nullptr, nullptr));
    }

    // What a message handler does besides writing to the journal. The second and third values act
    // in OnPreCull, the last one in OnWillRenderObject.
    enum PreCullAction
    {
        kNothing,
        kCullAgain,
        kDisableCamera,
        kDrawFromWillRender,
    };

    // Writes to the journal before acting, so the text shows how often the message arrived even
    // when the action ends the culling. Recording components on objects without a camera stop
    // after the journal entry.
    static void OnPreCull(void* receiver, int32_t, MessageData&)
    {
        RecordingComponent& component = *static_cast<RecordingComponent*>(receiver);
        RecordingComponent::Journal() += component.m_Label + ":precull ";
        Camera* camera = static_cast<Camera*>(component.GetGameObjectPtr()->QueryComponentByType(&Camera::s_TypeRecord));
        if (camera == nullptr)
            return;
        if (s_Action == kCullAgain)
        {
            // The nested attempt gets a record of its own, so it cannot overwrite what the outer
            // culling is filling.
            CullResults inner;
            camera->CullDefault(inner, 0);
        }
        else if (s_Action == kDisableCamera)
        {
            camera->SetEnabled(false);
        }
    }

    // Runs inside the culling, after the visible lists were made. That makes it the place to try
    // adding a draw too late.
    static void OnWillRenderObject(void* receiver, int32_t, MessageData&)
    {
        RecordingComponent::Journal() += static_cast<RecordingComponent*>(receiver)->m_Label + ":willrender ";
        if (s_Action == kDrawFromWillRender)
        {
            // Lives only to the end of this block. The list is expected to refuse it and therefore
            // must not keep its address.
            IntermediateRenderer late;
            GetRendererScene().GetIntermediateRenderers().Add(&late);
        }
    }

    // Static because the message callbacks are plain functions that receive the component and have
    // no pointer to the fixture.
    static PreCullAction s_Action;
    std::vector<GameObject*> m_Created;
};

CameraCullingTest::PreCullAction CameraCullingTest::s_Action = CameraCullingTest::kNothing;

// The inner call must fail without harming the outer one: one error is logged, the pre-cull
// message is sent once and not again for the inner call, the outer results are culled, and the
// camera's culling state is cleared afterwards.
TEST_F(CameraCullingTest, CullingFromTheCamerasOwnPreCullIsRefusedWithAnError)
{
    Camera& camera = MakeCamera();
    s_Action = kCullAgain;
    // Drops whatever was written while the objects were set up, since the journal is compared as a
    // whole below.
    RecordingComponent::Journal().clear();
    LogRecorder log;
    CullResults results;
    camera.CullDefault(results, 0);
    EXPECT_EQ(log.WithPrefix("Recursive culling with the same camera is not possible for camera with name 'Eye'.").size(), 1u);
    EXPECT_EQ(RecordingComponent::Journal(), "eye:precull ");
    EXPECT_EQ(results.culled, 1);
    EXPECT_FALSE(camera.IsCulling());
}

// The enabled state has to be looked at again after the pre-cull message. Leaving early must also
// clear the culling state, or the camera would refuse its next culling as recursive.
TEST_F(CameraCullingTest, ACameraDisabledByItsPreCullIsNotCulled)
{
    Camera& camera = MakeCamera();
    s_Action = kDisableCamera;
    CullResults results;
    camera.CullDefault(results, 0);
    EXPECT_EQ(results.culled, 0);
    EXPECT_FALSE(camera.IsCulling());
}

TEST_F(CameraCullingTest, AVisibleRendererIsListedToldItWillRenderAndSharedSceneIsBuiltOnce)
{
    Camera& camera = MakeCamera();
    GameObject& seen = Make("Seen", Vector3f(0.0f, 0.0f, 0.0f));
    AddRecording(seen, "seen");
    Renderer* renderer = static_cast<Renderer*>(AddComponentByType(seen, &MeshRenderer::s_TypeRecord, nullptr, nullptr));
    GameObject& behind = Make("Behind", Vector3f(0.0f, 0.0f, -50.0f));
    AddRecording(behind, "behind");
    AddComponentByType(behind, &MeshRenderer::s_TypeRecord, nullptr, nullptr);
    ASSERT_TRUE(renderer->IsInScene());
    // As a script with "OnWillRenderObject" would mark it.
    GetRendererScene().GetNode(renderer->GetSceneHandle()).flags |= kSceneNodeWillRenderCallback;

    CullResults results;
    camera.CullDefault(results, 0);
    ASSERT_EQ(results.culled, 1);
    const IndexList& visible = results.visibleLists[kRendererListDynamic];
    ASSERT_EQ(visible.size, 1);
    // A visible list holds positions in the node array of its source, not renderers, so each entry
    // is looked up through the parameters of the same pass.
    EXPECT_EQ(results.parameters.rendererLists[kRendererListDynamic].nodes[visible.indices[0]].renderer, static_cast<BaseRenderer*>(renderer));
    ASSERT_EQ(results.willRenderRenderers.size(), 1u);
    EXPECT_EQ(results.willRenderRenderers[0], static_cast<BaseRenderer*>(renderer));
    EXPECT_NE(RecordingComponent::Journal().find("seen:willrender"), std::string::npos) << RecordingComponent::Journal();
    EXPECT_EQ(RecordingComponent::Journal().find("behind:willrender"), std::string::npos) << RecordingComponent::Journal();

    // No lights in the scene and no light callbacks: nothing visible, no main light, no shadows.
    if (GetLightManager().GetHead().IsEmptyHead() && GetLightCullingCallbacks().GetCount() == 0)
    {
        EXPECT_TRUE(results.visibleLights.records.empty());
        EXPECT_EQ(results.visibleLights.hasMainLight, 0);
        EXPECT_EQ(results.visibleLights.anyDirectionalShadows, 0);
    }

    SharedRendererScene* scene = GetOrCreateSharedRendererScene(results);
    ASSERT_NE(scene, nullptr);
    // The second request returns the same scene and adds no reference: the count of 1 is the one
    // the results hold. A caller that needs the scene beyond the results has to retain it.
    EXPECT_EQ(GetOrCreateSharedRendererScene(results), scene);
    EXPECT_EQ(scene->GetRefCount(), 1);
}
// A culling callback makes the full path run without lights: the summary is cleared there as
// without the callback, whatever the list held before.
TEST_F(CameraCullingTest, ACullingCallbackWithoutLightsLeavesNoMainLightAndNoShadows)
{
    // The test is about the path without scene lights, so a light left in the global manager would
    // make its result meaningless.
    ASSERT_TRUE(GetLightManager().GetHead().IsEmptyHead()) << "an earlier test left a light";
    Camera& camera = MakeCamera();
    CullResults results;
    // Stale values set on purpose. The checks below can only pass if the culling writes both
    // fields, not if it merely leaves them at their defaults.
    results.visibleLights.hasMainLight = 1;
    results.visibleLights.anyDirectionalShadows = 1;
    GetLightCullingCallbacks().Register(AddOneExtraSpotLight);
    camera.CullDefault(results, 0);
    // Waits for the light work before the callback is unregistered and before the light list is
    // read.
    results.SyncFences();
    GetLightCullingCallbacks().Unregister(AddOneExtraSpotLight);
    ASSERT_EQ(results.culled, 1);
    EXPECT_EQ(results.visibleLights.hasMainLight, 0);
    EXPECT_EQ(results.visibleLights.anyDirectionalShadows, 0);
    EXPECT_EQ(results.visibleLights.visibleSpotCount, 1) << "the callback's light";
}

// The lamp is 15 units in front of the camera with a range of 4. Besides visibility, the test
// follows the references to the light data through the results and the shared scene.
TEST_F(CameraCullingTest, APointLightInViewIsCulledInJobsAndCopiedIntoTheSharedScene)
{
    Camera& camera = MakeCamera();
    GameObject& lamp = Make("Lamp", Vector3f(0.0f, 0.0f, 5.0f));
    Light* light = static_cast<Light*>(AddComponentByType(lamp, &Light::s_TypeRecord, nullptr, nullptr));
    light->SetType(kLightPoint);
    light->SetRange(4.0f);
    SharedLightData* data = light->GetLightDataPtr();
    // Taken as a baseline, since the light itself already holds references that are not of
    // interest here.
    const int32_t references = data->GetRefCount();
    {
        CullResults results;
        camera.CullDefault(results, 0);
        // Building the scene waits for the light culling, so no fence has to be completed here
        // before the records are read.
        SharedRendererScene* scene = GetOrCreateSharedRendererScene(results);
        ASSERT_EQ(scene->lights.records.size(), 1u);
        EXPECT_EQ(scene->lights.records[0].light, data);
        EXPECT_EQ(scene->lights.visiblePointCount, 1);
        EXPECT_EQ(scene->lights.records[0].shadowedLightIndex, -1);   // no shadows without a shadow type
        EXPECT_EQ(data->GetRefCount(), references + 2);              // the results' list and the scene's copy
    }
    // The results went out of scope above and released both their own list and the shared scene,
    // which returns the two extra references.
    EXPECT_EQ(data->GetRefCount(), references);
}
// The lamp is 15 units from the camera, well within the shadow distance of 50, so only the
// rendering path decides whether it gets a shadow record.
TEST_F(CameraCullingTest, JobCulledLightsGetShadowRecordsOnlyOffRenderingPathZeroAndWithinTheShadowDistance)
{
    ScopedManager<QualitySettings, kQualitySettingsSlot> quality;
    quality.Get().Reset();
    // Refers to the current level inside the scoped manager, so the two changes below take effect
    // for the cullings and end with that manager.
    QualitySetting& level = quality.Get().m_QualitySettings[quality.Get().m_CurrentQuality];
    level.shadows = 2;
    level.shadowDistance = 50.0f;

    Camera& camera = MakeCamera();
    GameObject& lamp = Make("Lamp", Vector3f(0.0f, 0.0f, 5.0f));
    Light* light = static_cast<Light*>(AddComponentByType(lamp, &Light::s_TypeRecord, nullptr, nullptr));
    light->SetType(kLightPoint);
    light->SetRange(4.0f);
    light->GetWritableLightData().shadows.type = 1;

    for (int32_t path : { int32_t(kRenderingPathForward), int32_t(kRenderingPathVertexLit) })
    {
        camera.SetRenderingPath(path);
        // A new record for each path, so the shadow record from the first pass cannot be counted
        // in the second.
        CullResults results;
        camera.CullDefault(results, 0);
        CompleteJobFence(results.lightFinishFence);
        ASSERT_NE(results.shadowCulling, nullptr);
        EXPECT_FLOAT_EQ(results.shadowCulling->properties.shadowDistance, 50.0f);
        ASSERT_EQ(results.visibleLights.records.size(), 1u) << path;
        const bool shadowed = path != kRenderingPathVertexLit;
        // The light stays visible on both paths. On the vertex-lit path it just gets no shadow
        // record and keeps the index -1.
        EXPECT_EQ(results.shadowedLights.size(), shadowed ? 1u : 0u) << path;
        EXPECT_EQ(results.visibleLights.records[0].shadowedLightIndex, shadowed ? 0 : -1) << path;
    }

    // A scriptable pipeline draws its own shadows: the whole view may cast.
    ScopedManager<GraphicsSettings, kGraphicsSettingsSlot> graphics;
    // The setting only needs some instance ID, and the camera's is at hand. With it set, the
    // shadow distance comes from the far plane and no longer from the 50 of the quality level.
    graphics.Get().SetCustomRenderPipeline(camera.GetInstanceID());
    CameraProperties properties;
    ASSERT_TRUE(camera.FillCameraProperties(false, properties));
    EXPECT_FLOAT_EQ(properties.shadowDistance, camera.GetFar());
}

// Casters are chosen by what can throw a shadow into the view, not by what the camera sees. With
// the camera at z = -10 and a shadow distance of 50, the shadowed part of the view ends at z = 40.
// The caster at -30 shines its shadow forward into it, while the one at 60 lies beyond it and its
// shadow falls further away.
TEST_F(CameraCullingTest, ShadowedLightsKeepTheCastersThatCanShadowTheViewAndOnlyThose)
{
    ScopedManager<QualitySettings, kQualitySettingsSlot> quality;
    quality.Get().Reset();
    QualitySetting& level = quality.Get().m_QualitySettings[quality.Get().m_CurrentQuality];
    level.shadows = 2;
    level.shadowDistance = 50.0f;

    Camera& camera = MakeCamera();   // at z = -10, looking along +z
    camera.SetRenderingPath(kRenderingPathForward);
    struct Placed { const char* name; float z; uint32_t castShadows; bool caster; };
    const Placed placed[] = {
        {"InView", 0.0f, 1, true},
        {"NoShadows", 0.0f, 0, false},
        {"ShadowsOnly", 5.0f, 3, true},            // never seen by the camera, still a caster
        {"BehindTheCamera", -30.0f, 1, true},      // up the light from the view
        {"PastTheShadowDistance", 60.0f, 1, false},
    };
    // Runs parallel to placed: the position of a renderer here is the position of its name there,
    // which casterNames relies on.
    std::vector<BaseRenderer*> renderers;
    for (const Placed& p : placed)
    {
        Renderer* renderer = static_cast<Renderer*>(AddComponentByType(Make(p.name, Vector3f(0.0f, 0.0f, p.z)), &MeshRenderer::s_TypeRecord, nullptr, nullptr));
        renderer->SetShadowCastingMode(p.castShadows);
        renderers.push_back(renderer);
    }
    // Shines along the camera's view, as the camera's own rotation does.
    Light* sun = static_cast<Light*>(AddComponentByType(Make("Sun", Vector3f(0.0f, 10.0f, 0.0f)), &Light::s_TypeRecord, nullptr, nullptr));
    sun->SetType(kLightDirectional);
    sun->GetWritableLightData().shadows.type = 1;

    // A lamp between the two casters in view, culled in jobs: its record comes later.
    Light* lamp = static_cast<Light*>(AddComponentByType(Make("Lamp", Vector3f(0.0f, 1.0f, 2.5f)), &Light::s_TypeRecord, nullptr, nullptr));
    lamp->SetType(kLightPoint);
    lamp->SetRange(4.0f);
    lamp->GetWritableLightData().shadows.type = 1;

    CullResults results;
    camera.CullDefault(results, 0);
    ASSERT_NE(results.shadowCullInfo, nullptr);
    EXPECT_FLOAT_EQ(results.shadowCullInfo->shadowDistance, 50.0f);
    // The lamp's record is appended by the job-side light culling, so the number of records is
    // final only after this fence.
    CompleteJobFence(results.lightFinishFence);
    ASSERT_EQ(results.shadowedLights.size(), 2u);
    // Waits for the caster culling of one light and turns its list into names. The entries index
    // the nodes of the record's own caster parameters, not those of the camera's pass. Renderers
    // from elsewhere are skipped, and the names are sorted because the list order is not under
    // test.
    const auto casterNames = [&](ShadowedLightRecord& record) {
        CompleteJobFence(record.casterFence);
        const IndexList& casters = record.casterLists[kRendererListDynamic];
        const SceneNode* nodes = record.casterParameters.rendererLists[kRendererListDynamic].nodes;
        std::vector<std::string> kept;
        for (int32_t i = 0; i < casters.size; ++i)
        {
            const auto found = std::find(renderers.begin(), renderers.end(), nodes[casters.indices[i]].renderer);
            if (found != renderers.end())
                kept.push_back(placed[found - renderers.begin()].name);
        }
        std::sort(kept.begin(), kept.end());
        return kept;
    };
    EXPECT_EQ(casterNames(results.shadowedLights[0]), (std::vector<std::string> {"BehindTheCamera", "InView", "ShadowsOnly"}));
    // The lamp at (0, 1, 2.5) is about 2.7 units from both z = 0 and z = 5, within its range of 4.
    // The caster at z = -30 is out of its reach, though it counts for the directional light.
    EXPECT_EQ(casterNames(results.shadowedLights[1]), (std::vector<std::string> {"InView", "ShadowsOnly"}));
}

TEST_F(CameraCullingTest, ProbesOfTheCamerasScenesReachTheSharedSceneWithEachNodesList)
{
    InitializeGfxDevice(NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice));
    Camera& camera = MakeCamera();
    GameObject& seen = Make("Seen", Vector3f(0.0f, 0.0f, 0.0f));
    Mesh* mesh = CreateTestQuad(-0.5f, -0.5f, 1.0f);
    static_cast<MeshFilter*>(AddComponentByType(seen, &MeshFilter::s_TypeRecord, nullptr, nullptr))->SetMesh(mesh);
    AddComponentByType(seen, &MeshRenderer::s_TypeRecord, nullptr, nullptr);
    ReflectionProbe* inView = static_cast<ReflectionProbe*>(AddComponentByType(Make("Probe", Vector3f(0, 0, 0)), &ReflectionProbe::s_TypeRecord, nullptr, nullptr));
    ReflectionProbe* behind = static_cast<ReflectionProbe*>(AddComponentByType(Make("Behind", Vector3f(0, 0, -50)), &ReflectionProbe::s_TypeRecord, nullptr, nullptr));
    ReflectionProbe* gone = static_cast<ReflectionProbe*>(AddComponentByType(Make("Gone", Vector3f(0, 0, 1)), &ReflectionProbe::s_TypeRecord, nullptr, nullptr));
    // Builds the data while all three probes are enabled, so that disabling one afterwards tests
    // its removal without another rebuild.
    GetReflectionProbes().RebuildProbeData();
    // A probe that leaves is absent from the next cull, before the frame rebuilds the data.
    gone->SetEnabled(false);

    CullResults results;
    camera.CullDefault(results, 0);
    SharedRendererScene* scene = GetOrCreateSharedRendererScene(results);
    // The scene's probe array also holds probes outside the frustum, marked as not visible, so its
    // size does not tell how many are in view.
    ASSERT_EQ(scene->probes.size(), 2u);
    EXPECT_EQ(scene->probes[0].data.probeInstanceID, inView->GetInstanceID());
    EXPECT_EQ(scene->probes[0].visible, 1);
    EXPECT_EQ(scene->probes[1].data.probeInstanceID, behind->GetInstanceID());
    EXPECT_EQ(scene->probes[1].visible, 0);
    EXPECT_EQ(scene->probeData.data.size(), 2u);
    // The per-node probe lists are filled behind this fence; reading them earlier could show an
    // unfinished list.
    CompleteJobFence(scene->perNodeLists.probeFence);
    ASSERT_EQ(scene->nodes.m_PreparedCount, 1u);
    int32_t count = 0;
    const int32_t* listed = scene->perNodeLists.GetNodeProbes(0, count);
    ASSERT_EQ(count, 1);
    // The entry is an index into the scene's probes: 0 is the probe at the origin, where the quad
    // is. The one at z = -50 is not listed for it.
    EXPECT_EQ(listed[0], 0);
    // Released by hand because the results live until the end of the test, after the device is
    // destroyed. The scene goes first, then the object that uses the mesh, then the mesh and last
    // the device.
    results.ReleaseSharedRendererScene();
    DestroyObjectImmediate(&seen);
    // Keeps TearDown from destroying the object again. Only its address is compared here; the
    // object itself is already gone.
    m_Created.erase(std::find(m_Created.begin(), m_Created.end(), &seen));
    Object::DestroySingleObject(mesh);
    DestroyGfxDevice();
}

TEST_F(CameraCullingTest, SceneDrawsAreCulledWithTheSceneAndOnesAddedFromWillRenderAreRefused)
{
    Camera& camera = MakeCamera();
    GameObject& seen = Make("Seen", Vector3f(0.0f, 0.0f, 0.0f));
    AddRecording(seen, "seen");
    Renderer* renderer = static_cast<Renderer*>(AddComponentByType(seen, &MeshRenderer::s_TypeRecord, nullptr, nullptr));
    // Without this flag the renderer would get no will-render message, and the handler would never
    // try to add its late draw.
    GetRendererScene().GetNode(renderer->GetSceneHandle()).flags |= kSceneNodeWillRenderCallback;

    IntermediateRendererList& draws = GetRendererScene().GetIntermediateRenderers();
    Matrix4x4f behind = Matrix4x4f::identity;
    // Row 2, column 3 is the z translation, so the second draw lies at z = -50, behind the camera.
    behind.Get(2, 3) = -50.0f;
    for (const Matrix4x4f& matrix : { Matrix4x4f::identity, behind })
    {
        IntermediateRenderer* draw = new IntermediateRenderer();
        draw->Initialize(matrix, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 0, 40, 0, false);
        draws.Add(draw);
    }

    s_Action = kDrawFromWillRender;
    LogRecorder log;
    CullResults results;
    camera.CullDefault(results, 0);
    ASSERT_EQ(results.culled, 1);
    const IndexList& visible = results.visibleLists[kRendererListSceneIntermediate];
    ASSERT_EQ(visible.size, 1);
    // Draws are indexed in the order they were added, so 0 is the one at the origin.
    EXPECT_EQ(visible.indices[0], 0);
    EXPECT_EQ(draws.GetNodes()[0].layer, 0);
    EXPECT_EQ(log.WithPrefix("Unable to add Renderer to the Scene after Culling.").size(), 1u);
    // Still the two draws from the loop: the refused one left no entry behind.
    EXPECT_EQ(draws.GetCount(), 2u);
    // The renderer scene is global, so the draws would otherwise be culled along with the next
    // test's objects.
    GetRendererScene().ClearIntermediateRenderers();
}
}
