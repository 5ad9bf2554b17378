/*
 * Tests level selection first on its own and then through camera culling. The first fixture owns a
 * manager and feeds it orthographic cameras and a hand-advanced clock, which makes metric, time
 * and fade steps exact. The culling fixture uses the global manager, a perspective camera and real
 * time, so it has to sleep between selections. Two plain tests check a group's renderer mask and
 * the fade value without any manager. Groups have size 2 unless stated otherwise, so heights 0.6,
 * 0.3 and 0.1 put the thresholds at 3.33, 6.67 and 20.
 */
#include "Runtime/Graphics/LODGroupManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Graphics/LODGroup.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
const InstanceID kCamera = 7;

// A group of the given level heights (nearest first) at the origin, without a transform.
void MakeGroup(LODGroup& group, std::initializer_list<float> heights, float size = 2.0f, int32_t fadeMode = kLODFadeNone)
{
    group.size = size;
    group.fadeMode = fadeMode;
    group.levels.clear();
    for (float height : heights)
    {
        LODLevel level;
        level.screenRelativeHeight = height;
        group.levels.push_back(level);
    }
}

// An orthographic camera's metric is 2 x its size, whatever its distance.
LODCameraParameters AtMetric(float metric)
{
    LODCameraParameters camera;
    camera.orthographic = 1;
    // Holds at the default bias of 1; Select divides the metric by the bias.
    camera.orthographicSize = metric * 0.5f;
    return camera;
}

class LODGroupManagerTest : public ::testing::Test
{
protected:
    // Selects at the metric one frame after the last, and returns the group's mask. A frame of
    // 1/8 s steps fades by exactly 0.25.
    uint8_t SelectAt(float metric, float deltaTime = 0.125f)
    {
        // Must move by more than a millisecond, or PrepareCamera would hand back the previous
        // selection unchanged.
        m_Now += 0.1;
        const CameraLODData& data = m_Manager.PrepareCamera(kCamera, AtMetric(metric), deltaTime, m_Now);
        m_Fade = data.fades[m_Group.recordIndex];
        return data.masks[m_Group.recordIndex];
    }

    // A manager of its own keeps the bias, maximum level and cameras set by one test away from the
    // others.
    LODGroupManager m_Manager;
    LODGroup m_Group;
    double m_Now = 1.0;
    float m_Fade = 0.0f;
};

TEST_F(LODGroupManagerTest, ThresholdsAreSizeOverHeightAndTheLargestCulls)
{
    MakeGroup(m_Group, { 0.6f, 0.3f, 0.1f });
    // The reference points into the manager's array, so it is good only as long as no further
    // group is added.
    const LODGroupRecord& record = m_Manager.GetRecord(m_Manager.AddGroup(m_Group));
    EXPECT_EQ(m_Group.recordIndex, 1u);
    EXPECT_NEAR(record.thresholds[0], 3.333f, 1e-3f);
    EXPECT_NEAR(record.thresholds[1], 6.667f, 1e-3f);
    EXPECT_NEAR(record.thresholds[2], 20.0f, 1e-3f);
    EXPECT_NEAR(record.cullingThreshold, 20.0f, 1e-3f);
    EXPECT_EQ(record.lodCount, 3u);
}

TEST_F(LODGroupManagerTest, SelectsTheFirstLevelWhoseThresholdIsAboveTheMetric)
{
    struct Case
    {
        float metric;
        int32_t maximumLevel;
        uint8_t forcedMask;
        uint8_t mask;
    };
    // Metric 5 is past 3.33 but below 6.67, which selects level 1 and so mask 2. Metric 20 is
    // culled because the comparison is strict.
    const Case cases[] = {
        { 1.0f, 0, 0, 1 },
        { 5.0f, 0, 0, 2 },
        { 19.9f, 0, 0, 4 },
        { 20.0f, 0, 0, 0 },    // at the culling threshold
        { 40.0f, 0, 0, 0 },
        { 1.0f, 1, 0, 2 },     // the maximum level never selects level 0
        { 1.0f, 3, 0, 0 },     // nor anything when it is beyond the levels
        { 40.0f, 0, 4, 4 },    // a forced mask holds at any distance
    };
    MakeGroup(m_Group, { 0.6f, 0.3f, 0.1f });
    const uint32_t index = m_Manager.AddGroup(m_Group);
    // Each row sets both the maximum level and the forced mask, and without fading the previous
    // mask has no influence, so the rows do not depend on their order.
    for (const Case& c : cases)
    {
        m_Manager.SetMaximumLODLevel(c.maximumLevel);
        m_Manager.SetForcedMask(index, c.forcedMask);
        EXPECT_EQ(SelectAt(c.metric), c.mask) << "metric " << c.metric << " maximum level " << c.maximumLevel;
        EXPECT_EQ(m_Fade, 0.0f);
    }
}

TEST_F(LODGroupManagerTest, PerspectiveMetricGrowsWithDistanceAndShrinksWithBias)
{
    MakeGroup(m_Group, { 0.6f, 0.3f, 0.1f });
    m_Manager.AddGroup(m_Group);
    LODCameraParameters camera;
    camera.fieldOfView = 90.0f;          // 2 tan(45°) = 2: metric = 2 x distance
    camera.position = Vector3f(0.0f, 0.0f, 2.5f);
    // Distance 2.5 gives metric 5, between the first two thresholds. The second call brings it
    // down to 2.5, below 3.33, and comes a second later so that the camera selects again.
    EXPECT_EQ(m_Manager.PrepareCamera(kCamera, camera, 0.0f, 1.0).masks[1], 2);
    m_Manager.SetLODBias(2.0f);          // metric halves: level 0
    EXPECT_EQ(m_Manager.PrepareCamera(kCamera, camera, 0.0f, 2.0).masks[1], 1);
}

TEST_F(LODGroupManagerTest, CrossFadeZoneSelectsBothLevelsWithTheShareLeft)
{
    MakeGroup(m_Group, { 0.6f, 0.3f }, 2.0f, kLODFadeCrossFade);
    // Set before AddGroup, which computes the fade words; a later change would need UpdateGroup.
    m_Group.levels[0].fadeTransitionWidth = 0.5f;
    const LODGroupRecord& record = m_Manager.GetRecord(m_Manager.AddGroup(m_Group));
    float zone = 0.0f;
    std::memcpy(&zone, &record.fadeWords[0], sizeof(zone));
    // The zone begins where the height is halfway between 0.6 and the full 1.0: 2 / 0.8 = 2.5,
    // which is 0.833 short of the threshold.
    EXPECT_NEAR(zone, 3.3333f - 2.0f / (0.6f + 0.5f * 0.4f), 1e-4f);
    EXPECT_NEAR(zone, 0.833f, 1e-3f);

    // 0.333 of the 0.833 wide zone is left at metric 3, so both bits are set and the fade is 0.4.
    // At metric 2 there is 1.333 left, more than the zone, and level 0 stands alone.
    EXPECT_EQ(SelectAt(3.0f), 3);
    EXPECT_NEAR(m_Fade, 0.4f, 1e-3f);
    EXPECT_EQ(SelectAt(2.0f), 1);   // before the zone
    EXPECT_EQ(m_Fade, 0.0f);
}

TEST_F(LODGroupManagerTest, WholeRangeFadeRunsFromThePreviousThreshold)
{
    MakeGroup(m_Group, { 0.6f, 0.3f, 0.1f }, 2.0f, kLODFadeWholeRange);
    const LODGroupRecord& record = m_Manager.GetRecord(m_Manager.AddGroup(m_Group));
    EXPECT_EQ(record.fadeWords[0], uint32_t(kLODFadeWholeRangeWord));
    EXPECT_EQ(record.fadeWords[1], uint32_t(kLODFadeWholeRangeWord));
    // The last level is where the whole-range fade ends, so it does not get that marker.
    EXPECT_EQ(record.fadeWords[2], 0u);
    EXPECT_EQ(SelectAt(5.0f), 2);
    // Half of level 1's range has passed at metric 5, so the fade is 0.5; the level 0 case below
    // comes to 0.75.
    EXPECT_NEAR(m_Fade, (5.0f - 3.3333f) / (6.6667f - 3.3333f), 1e-4f);
    EXPECT_EQ(SelectAt(3.0f), 1);   // level 0 fades from the group's size
    EXPECT_NEAR(m_Fade, (3.0f - 2.0f) / (3.3333f - 2.0f), 1e-4f);
}

TEST_F(LODGroupManagerTest, AnimatedCrossFadeStepsByDeltaOverHalfASecond)
{
    MakeGroup(m_Group, { 0.6f, 0.3f }, 2.0f, kLODFadeCrossFade);
    m_Group.animateCrossFading = 1;
    m_Manager.AddGroup(m_Group);
    // The first selection starts from an empty mask, which is no neighbour of level 0, so the
    // level appears at once without a fade.
    EXPECT_EQ(SelectAt(1.0f), 1);

    // Into level 1: both shown, the previous level fading out by 0.125 / 0.5 a frame.
    const float outward[] = { 1.0f, 0.75f, 0.5f, 0.25f };
    // The frame that enters the fade shows 1.0 and takes no step yet; the fourth step after it
    // reaches 0 and drops level 0.
    for (float expected : outward)
    {
        EXPECT_EQ(SelectAt(5.0f), 3);
        EXPECT_NEAR(m_Fade, expected, 1e-5f);
    }
    EXPECT_EQ(SelectAt(5.0f), 2);
    EXPECT_EQ(m_Fade, 0.0f);

    // Back to level 0: the fade climbs from 0 until it reaches 1.
    EXPECT_EQ(SelectAt(1.0f), 3);
    EXPECT_EQ(m_Fade, 0.0f);
    // Three steps stay inside the fade, and the fourth reaches 1, which leaves level 0 alone.
    for (float expected : { 0.25f, 0.5f, 0.75f })
    {
        EXPECT_EQ(SelectAt(1.0f), 3);
        EXPECT_EQ(m_Fade, expected);
    }
    EXPECT_EQ(SelectAt(1.0f), 1);

    // Beyond the last level: last and culled bits together, fading out, then only culled.
    EXPECT_EQ(SelectAt(5.0f), 3);
    // Four more frames finish the fade to level 1. The fade to culled starts only from a mask that
    // holds the last level alone.
    for (int frame = 0; frame < 4; ++frame)
        SelectAt(5.0f);
    EXPECT_EQ(SelectAt(50.0f), 2 | 4);
    EXPECT_EQ(m_Fade, 1.0f);
    // These frames bring the fade to 0.75, 0.5 and 0.25; the next one reaches 0 and leaves just
    // the culled bit, 4.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(SelectAt(50.0f), 2 | 4);
    EXPECT_EQ(SelectAt(50.0f), 4);
    // Without time passing nothing animates.
    EXPECT_EQ(SelectAt(5.0f, 0.0f), 2);
}

TEST_F(LODGroupManagerTest, CrossFadeFromTheEighthLevelToCulledWarnsOnlyWithRenderers)
{
    // Eight levels make the last one index 7, whose bit is the highest in the mask byte.
    MakeGroup(m_Group, { 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f }, 2.0f, kLODFadeCrossFade);
    for (LODLevel& level : m_Group.levels)
        level.fadeTransitionWidth = 0.1f;
    m_Group.instanceID = 42;
    {
        LogRecorder log;
        m_Manager.AddGroup(m_Group);
        EXPECT_TRUE(log.WithPrefix("Cross-fading").empty());
    }
    m_Group.levels[7].renderers.push_back(5);
    LogRecorder log;
    // Changing the levels does not touch the record by itself, so it has to be recomputed for the
    // warning to appear. The recorder must already exist by then.
    m_Manager.UpdateGroup(m_Group.recordIndex, m_Group, Vector3f::zero, 2.0f);
    const std::vector<RecordedLogEntry> warnings = log.WithPrefix("Cross-fading");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].message, "Cross-fading from LOD7 to Culled is disabled.");
    EXPECT_EQ(warnings[0].instanceID, 42);
    // The level has a transition width of 0.1, yet its word stays 0 because there is no bit to
    // fade into.
    EXPECT_EQ(m_Manager.GetRecord(m_Group.recordIndex).fadeWords[7], 0u);
}

TEST_F(LODGroupManagerTest, CameraSelectsOncePerMillisecondAndIsPurgedWhenUnused)
{
    MakeGroup(m_Group, { 0.6f, 0.3f, 0.1f });
    m_Manager.AddGroup(m_Group);
    EXPECT_EQ(m_Manager.PrepareCamera(kCamera, AtMetric(1.0f), 0.0f, 1.0).masks[1], 1);
    // Only half a millisecond has passed, so the old mask stays although the metric now asks for
    // level 1. The time of the last selection stays at 1.0 as well, which makes the next call 1.5
    // ms late and selects again.
    EXPECT_EQ(m_Manager.PrepareCamera(kCamera, AtMetric(5.0f), 0.0f, 1.0005).masks[1], 1);
    EXPECT_EQ(m_Manager.PrepareCamera(kCamera, AtMetric(5.0f), 0.0f, 1.0015).masks[1], 2);

    m_Manager.PrepareCamera(kCamera + 1, AtMetric(1.0f), 0.0f, 1.4);
    // The first camera last selected at 1.0015, about 0.6 s ago, and is freed; the second is 0.2 s
    // old and stays.
    m_Manager.PurgeUnusedCameras(1.6);
    EXPECT_EQ(m_Manager.FindCamera(kCamera), nullptr);
    ASSERT_NE(m_Manager.FindCamera(kCamera + 1), nullptr);
    m_Manager.RemoveCamera(kCamera + 1);
    EXPECT_EQ(m_Manager.GetCameraCount(), 0u);
}

TEST_F(LODGroupManagerTest, AddingAndRemovingGroupsKeepsEveryCamerasArraysAsLongAsTheRecords)
{
    // The manager keeps pointers to the groups, so they sit in an array that never moves them.
    LODGroup groups[3];
    MakeGroup(groups[0], { 0.6f });
    m_Manager.AddGroup(groups[0]);
    // The camera must exist before the other two groups are added, since growing its arrays is
    // what is being tested.
    m_Manager.PrepareCamera(kCamera, AtMetric(1.0f), 0.0f, 1.0);
    MakeGroup(groups[1], { 0.6f });
    MakeGroup(groups[2], { 0.6f, 0.3f });
    m_Manager.AddGroup(groups[1]);
    m_Manager.AddGroup(groups[2]);
    const CameraLODData* data = m_Manager.FindCamera(kCamera);
    ASSERT_NE(data, nullptr);
    // Three groups and the reserved record make four entries.
    EXPECT_EQ(data->masks.size(), 4u);
    EXPECT_EQ(data->fades.size(), 4u);
    EXPECT_EQ(m_Manager.PrepareCamera(kCamera, AtMetric(5.0f), 0.0f, 2.0).masks[3], 2);

    // The last group takes the removed one's record, and its camera state with it.
    m_Manager.RemoveGroup(groups[0].recordIndex);
    EXPECT_EQ(groups[0].recordIndex, 0u);
    EXPECT_EQ(groups[2].recordIndex, 1u);
    EXPECT_EQ(m_Manager.GetRecordCount(), 3u);
    EXPECT_EQ(data->masks.size(), 3u);
    EXPECT_EQ(data->fades.size(), 3u);
    // The other two groups were culled at metric 5 and have mask 0, so a 2 at index 1 can only be
    // the state moved down from index 3.
    EXPECT_EQ(data->masks[1], 2);
    EXPECT_EQ(m_Manager.GetRecord(1).group, &groups[2]);
    m_Manager.RemoveGroup(0);     // the reserved record
    m_Manager.RemoveGroup(9);
    EXPECT_EQ(m_Manager.GetRecordCount(), 3u);
}

TEST_F(LODGroupManagerTest, MovingOrScalingTheGroupsTransformUpdatesItsRecord)
{
    GameObject* object = CreateGameObject("Group", "Transform", nullptr);
    Transform& transform = *object->QueryTransform();
    transform.SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    MakeGroup(m_Group, { 0.5f }, 2.0f);
    // The transform is set before AddGroup, which registers interest in its changes; the manager
    // would not hear of one set later.
    m_Group.transform = &transform;
    m_Group.localReferencePoint = Vector3f(0.0f, 1.0f, 0.0f);
    const uint32_t index = m_Manager.AddGroup(m_Group);
    EXPECT_EQ(m_Manager.GetRecord(index).worldReferencePoint, Vector3f(1.0f, 1.0f, 0.0f));

    transform.SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    // A move reaches the record only here, not when the position is set.
    m_Manager.UpdateGroups();
    EXPECT_EQ(m_Manager.GetRecord(index).worldReferencePoint, Vector3f(5.0f, 1.0f, 0.0f));
    transform.SetLocalScale(Vector3f(1.0f, -3.0f, 2.0f));
    m_Manager.UpdateGroups();
    // The scale also applies to the local reference point: its y of 1 times -3 gives -3.
    EXPECT_EQ(m_Manager.GetRecord(index).worldReferencePoint, Vector3f(5.0f, -3.0f, 0.0f));
    EXPECT_FLOAT_EQ(m_Manager.GetRecord(index).worldSize, 6.0f) << "the size follows the largest scale";
    EXPECT_FLOAT_EQ(m_Manager.GetRecord(index).thresholds[0], 12.0f);
    // Comes before the object is destroyed, because removal still goes through the group's
    // transform to drop the interest in it.
    m_Manager.RemoveGroup(index);
    DestroyObjectImmediate(object);
}

TEST(LODGroup, RendererMaskListsTheLevelsNamingIt)
{
    LODGroup group;
    group.recordIndex = 3;
    group.levels.resize_initialized(3);
    group.levels[0].renderers.push_back(0);
    group.levels[2].renderers.push_back(0);
    group.levels[1].renderers.push_back(11);
    uint32_t index = 0;
    uint8_t mask = 0;
    group.GetRendererLODMask(nullptr, index, mask);
    // The index comes from the group's recordIndex, and levels 0 and 2 naming the renderer give
    // bits 1 and 4, so mask 5.
    EXPECT_EQ(index, 3u);
    EXPECT_EQ(mask, 5);
}

TEST(LODGroup, FadeValueOfARendererFollowsItsPlaceInTheActivePair)
{
    struct Case
    {
        uint8_t rendererMask;
        uint8_t activeMask;
        float fade;
        float value;
    };
    // In a pair, the nearer level takes the fade and the farther one the rest, so 0.3 gives 0.3
    // and 0.7. Shares of exactly 0, 0.5 and 1 are expected to be moved by 0.001, with the two
    // halves still adding up to 1.
    const Case cases[] = {
        { 2, 3, 0.3f, 0.7f },      // lower-detail level of the pair
        { 1, 3, 0.3f, 0.3f },
        { 2, 3, 0.5f, 0.501f },
        { 1, 3, 0.5f, 0.499f },
        { 1, 3, 0.0f, 0.001f },
        { 1, 3, 1.0f, 0.999f },
        { 1, 1, 0.25f, -0.25f },   // one active level fades itself in
        { 1, 1, -0.5f, 0.0f },
        { 3, 3, 0.3f, 0.0f },      // in both levels: nothing to fade
        { 1, 7, 0.3f, 0.0f },      // more than two levels
    };
    // The tolerance is far below 0.001, so a missing nudge at 0, 0.5 or 1 fails the test.
    for (const Case& c : cases)
        EXPECT_NEAR(ComputeLODFadeValue(c.rendererMask, c.activeMask, c.fade), c.value, 1e-6f)
            << "renderer " << int(c.rendererMask) << " active " << int(c.activeMask) << " fade " << c.fade;
}
}

namespace
{
// Two renderers of one group at the origin, level 0 and level 1, seen by a 60-degree camera
// down +z: its metric is 2 tan(30°) = 1.155 times the distance.
class LODGroupCullingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(GetLODGroupManager(), nullptr);
        // At 1.155 per unit of distance, these thresholds lie at distances of about 2.89 and 5.77.
        MakeGroup(m_Group, { 0.6f, 0.3f });   // thresholds 3.33 and 6.67
        GetLODGroupManager()->AddGroup(m_Group);
        m_Eye = CreateGameObject("Eye", "Transform", "Camera", nullptr);
        m_Camera = static_cast<Camera*>(m_Eye->QueryComponentByType(&Camera::s_TypeRecord));
        for (int32_t level = 0; level < 2; ++level)
        {
            m_Objects[level] = CreateGameObject(level == 0 ? "Near" : "Far", "Transform", nullptr);
            m_Renderers[level] = static_cast<Renderer*>(AddComponentByType(*m_Objects[level], &MeshRenderer::s_TypeRecord, nullptr, nullptr));
            // The node written to below exists only for a renderer that is in the scene.
            ASSERT_TRUE(m_Renderers[level]->IsInScene());
            // What a group's renderer registration writes into its node.
            SceneNode& node = GetRendererScene().GetNode(m_Renderers[level]->GetSceneHandle());
            // The group index shares the flags word with other bits, so it is merged in and not
            // assigned.
            node.flags |= m_Group.recordIndex;
            node.lodMask = 1u << level;
        }
    }
    void TearDown() override
    {
        // The manager points at m_Group, a member of this fixture, so the record has to go before
        // the fixture does.
        GetLODGroupManager()->RemoveGroup(m_Group.recordIndex);
        for (GameObject* object : { m_Eye, m_Objects[0], m_Objects[1] })
            if (object != nullptr)
                DestroyObjectImmediate(object);
    }

    // The renderers the camera at distance sees, after more than the millisecond that a camera's
    // selection is kept.
    std::vector<BaseRenderer*> VisibleAt(float distance)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        m_Eye->QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, -distance));
        CullResults results;
        m_Camera->CullDefault(results, 0);
        std::vector<BaseRenderer*> seen;
        const IndexList& visible = results.visibleLists[kRendererListDynamic];
        // The visible list holds indices into the node list of the same kind, not the renderers
        // themselves.
        for (int32_t i = 0; i < visible.size; ++i)
            seen.push_back(results.parameters.rendererLists[kRendererListDynamic].nodes[visible.indices[i]].renderer);
        return seen;
    }

    LODGroup m_Group;
    GameObject* m_Eye = nullptr;
    Camera* m_Camera = nullptr;
    GameObject* m_Objects[2] = {};
    Renderer* m_Renderers[2] = {};
};
}

TEST_F(LODGroupCullingTest, TheCameraSeesTheNearLevelCloseTheFarLevelFartherAndNothingBeyond)
{
    const std::vector<BaseRenderer*> nearLevel { m_Renderers[0] }, farLevel { m_Renderers[1] };
    // Distance 2 is metric 2.31, below 3.33; distance 4 is 4.62, below 6.67; distance 8 is 9.24,
    // past both. Going back to 2 shows that a culled group returns.
    EXPECT_EQ(VisibleAt(2.0f), nearLevel);
    EXPECT_EQ(VisibleAt(4.0f), farLevel);
    EXPECT_TRUE(VisibleAt(8.0f).empty());
    EXPECT_EQ(VisibleAt(2.0f), nearLevel);
}

TEST_F(LODGroupCullingTest, CrossFadingLevelsGiveTheirNodesComplementaryFades)
{
    // Remembered so that the end of the test destroys the device only if it was created here.
    const bool ownsDevice = !IsGfxDevice();
    if (ownsDevice)
        InitializeGfxDevice(NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice));
    Mesh* mesh = CreateTestQuad(-0.5f, -0.5f, 1.0f);
    for (GameObject* object : m_Objects)
        static_cast<MeshFilter*>(AddComponentByType(*object, &MeshFilter::s_TypeRecord, nullptr, nullptr))->SetMesh(mesh);
    // A fade zone of 0.83 below level 0's threshold of 3.33: metric 3 is 0.4 of the way.
    m_Group.fadeMode = kLODFadeCrossFade;
    m_Group.levels[0].fadeTransitionWidth = 0.5f;
    // The global manager took its record in SetUp, so the new fade settings count only after this
    // call.
    GetLODGroupManager()->UpdateGroup(m_Group.recordIndex, m_Group, Vector3f::zero, 2.0f);

    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Solves metric = 2 tan(30°) x distance for a metric of 3, which puts the eye about 2.6 units
    // away.
    m_Eye->QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, -3.0f / (2.0f * std::tan(30.0f / 180.0f * 3.14159265f))));
    {
        CullResults results;
        m_Camera->CullDefault(results, 0);
        EXPECT_EQ(results.visibleLists[kRendererListDynamic].size, 2);
        // No early return: the device and objects below must go whatever is found.
        SharedRendererScene* scene = GetOrCreateSharedRendererScene(results);
        EXPECT_NE(scene, nullptr);
        EXPECT_EQ(scene != nullptr ? scene->nodes.nodeCount : 0u, 2u);
        for (uint32_t i = 0; scene != nullptr && i < scene->nodes.nodeCount; ++i)
        {
            const RenderNode& node = scene->nodes.nodes[i];
            // The nearer level gets the fade of 0.4 and the farther one the remaining 0.6, so the
            // two add up to 1.
            EXPECT_NEAR(node.lodFade, node.lodMask == 1 ? 0.4f : 0.6f, 1e-3f) << "level mask " << int(node.lodMask);
        }
    }
    for (GameObject* object : m_Objects)
        DestroyObjectImmediate(object);
    // TearDown skips null entries, so this keeps it from destroying the objects a second time.
    m_Objects[0] = m_Objects[1] = nullptr;
    Object::DestroySingleObject(mesh);
    if (ownsDevice)
        DestroyGfxDevice();
}
