/*
 * Checks reflection probes from registration to use: probes on game objects get slots in the
 * shared probe manager, culling picks the visible slots, and the per-node selection turns those
 * into two entries and a blend weight. Tests that write probe fields directly call
 * RebuildProbeData before they read slots, since the slot data is a copy of those fields. The
 * selection tests skip the manager and feed hand-made records straight to
 * ComputeReflectionProbeNodeData. The anchor test adds the path by which a renderer's anchor
 * transform replaces its sampling position or names a custom probe. The last tests cover stored
 * fields, their clamping on load and the report of an unknown mode.
 */
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <limits>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Graphics/Textures/BuiltinTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Serves both as the extent expected in the default entries and as a bad stored value in the
// clamping cases.
const float kInfinity = std::numeric_limits<float>::infinity();

// Probes on game objects of their own, removed with the test; the probe data is rebuilt after.
class ReflectionProbeTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The list holds parentless objects alone, so children are left to go with their parent. A
        // test must not destroy an object that is in this list, because the pointer would be used
        // again here.
        for (GameObject* gameObject : m_Created)
            DestroyObjectImmediate(gameObject);
        // The probe manager outlives the test, so its slots are rebuilt once the objects are gone;
        // otherwise the next test could start with this one's data.
        GetReflectionProbes().RebuildProbeData();
    }

    GameObject* MakeObject(const char* name, const Vector3f& position, GameObject* parent = nullptr)
    {
        GameObject* gameObject = MakeGameObject(name, parent);
        // A child is not recorded: it belongs to its parent, and listing it too would destroy it
        // twice.
        if (parent == nullptr)
            m_Created.push_back(gameObject);
        // The position is set after parenting and is in world space, so a parent's own offset does
        // not shift the object.
        gameObject->QueryTransform()->SetPosition(position);
        return gameObject;
    }

    ReflectionProbe* MakeProbe(const Vector3f& position, const Vector3f& size = Vector3f(2, 2, 2), GameObject* gameObject = nullptr)
    {
        // The position is used just when a new object is made. With a game object passed in, the
        // probe sits wherever that object is and the position argument has no effect.
        if (gameObject == nullptr)
            gameObject = MakeObject("Probe", position);
        ReflectionProbe* probe = static_cast<ReflectionProbe*>(AddComponentByType(*gameObject, &ReflectionProbe::s_TypeRecord, nullptr, nullptr));
        // A direct field write bypasses the manager, so the new size reaches the slot data at the
        // next RebuildProbeData.
        probe->m_BoxSize = size;
        return probe;
    }

    std::vector<GameObject*> m_Created;
};

// A visible probe record as culling leaves it: box, slot, importance.
VisibleReflectionProbe Visible(const Vector3f& center, const Vector3f& extents, int64_t slot, int32_t importance = 1, bool boxProjection = false)
{
    VisibleReflectionProbe probe;
    probe.bounds = AABB(center, extents);
    // The slot is independent of the record's place in the array: candidates index the array,
    // while a node's custom probe is matched by slot.
    probe.dataIndex = slot;
    probe.data.importance = importance;
    // The texture id encodes the slot, so a test can tell which probe was chosen from the output
    // alone: slot 7 gives 107. Id 0 stays free to mean that no probe filled the entry.
    probe.data.texture = 100 + static_cast<uint32_t>(slot);
    probe.data.boxProjection = boxProjection ? 1 : 0;
    probe.data.probeMatrix.SetTranslate(center);
    probe.visible = 1;
    return probe;
}

// A node of box [-1, 1]^3 with the reflection-probe usage.
RenderNode ProbeNode(uint32_t usage, int16_t customIndex = -1, int16_t customImportance = -1)
{
    RenderNode node;
    node.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // Sampling box and bounds start out equal, as for a node without an anchor, so overlaps are
    // measured against a volume of 2 x 2 x 2 = 8.
    node.reflectionProbeSamplingAABB = node.worldAABB;
    // The usage is packed into the renderer flags and must be shifted into place. The cases below
    // use 1 to blend between probes and 2 to blend with the default reflection as well.
    node.rendererFlags = usage << kReflectionProbeUsageShift;
    // The two index fields carry the custom probe's slot and its importance; -1 in both means the
    // node has no custom probe.
    node.reflectionProbeIndices[0] = customIndex;
    node.reflectionProbeIndices[1] = customImportance;
    return node;
}
}

TEST_F(ReflectionProbeTest, NodesWithoutProbesSampleTheDefaultReflection)
{
    // The null device comes first because the builtin textures are created on it; the teardown at
    // the end runs in the opposite order.
    InitializeGfxDevice(NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice));
    CreateBuiltinTextures();
    ReflectionProbes& probes = GetReflectionProbes();
    probes.SetDefaultReflection(0, 1.0f);
    // This is a reference into the manager's own data, so it shows later rebuilds too. The byte
    // comparison below is therefore made before the default reflection is changed.
    const ReflectionProbeNodeData& defaults = probes.GetData().defaultData;
    for (const ReflectionProbeNodeEntry& entry : defaults.probes)
    {
        // Infinite extents mean that the default entry has no box limiting it.
        EXPECT_EQ(entry.extents.x, kInfinity);
        EXPECT_EQ(entry.texture, GetBlackCubeTextureID().m_ID);
        EXPECT_EQ(entry.boxProjection, 0.0f);
    }
    EXPECT_EQ(defaults.blendWeight, 0.0f);

    ReflectionProbeNodeData output;
    // With a count of 0 neither the probe array nor the candidate list is needed, so both may be
    // null; the output is then the default data, byte for byte.
    ComputeReflectionProbeNodeData(nullptr, defaults, ProbeNode(1), nullptr, 0, output);
    EXPECT_EQ(std::memcmp(&output, &defaults, sizeof(output)), 0);

    // A new default reflection rebuilds the default data at once.
    Texture2D* black = GetBlackTexture();
    ASSERT_NE(black, nullptr);
    probes.SetDefaultReflection(black->GetInstanceID(), 0.5f);
    EXPECT_EQ(probes.GetData().defaultData.probes[0].texture, black->GetTextureID().m_ID);
    // Starts as true so that the check for false proves the call wrote the flag.
    bool substituted = true;
    EXPECT_EQ(probes.GetDefaultTexture(substituted), black);
    EXPECT_FALSE(substituted);
    probes.SetDefaultReflection(0, 1.0f);
    EXPECT_EQ(probes.GetData().defaultData.probes[0].texture, GetBlackCubeTextureID().m_ID);
    // Guards the comparisons above: if the black cube had id 0, they would also hold for a texture
    // that was never set.
    EXPECT_NE(GetBlackCubeTextureID().m_ID, 0u);
    CleanupBuiltinTextures();
    DestroyGfxDevice();
}

TEST(ReflectionProbeSelection, BlendWeightsFollowImportanceOverlapAndMode)
{
    // Zeroed defaults make texture 0 the sign that an entry was not taken from a probe.
    ReflectionProbeNodeData defaults {};
    struct Case
    {
        const char* name;
        std::vector<VisibleReflectionProbe> probes;
        uint32_t usage;
        float weight;
        // Slot expected in the first entry, or -1 when no probe applies and the default's texture
        // 0 stays.
        int64_t first;
    };
    // The quarter case overlaps by 1 x 1 x 2 = 2 of the node's 8, giving 0.25 with the default but
    // 1 when blending probes, as there is no second probe to share with. In the two-probe case
    // slot 0 reaches x = -0.75 and overlaps by 0.25 x 2 x 2 = 1, slot 1 starts at x = 0.25 and
    // overlaps by 0.75 x 2 x 2 = 3, so slot 1 leads with 3 / (3 + 1) = 0.75.
    const Case cases[] = {
        // Covers a quarter of the node's box: [0, 1] x [0, 1] x [-1, 1].
        { "quarter, blend with default", { Visible(Vector3f(1, 1, 0), Vector3f(1, 1, 1), 0) }, 2, 0.25f, 0 },
        { "quarter, blend probes", { Visible(Vector3f(1, 1, 0), Vector3f(1, 1, 1), 0) }, 1, 1.0f, 0 },
        // Equal importance, overlaps 3 and 1, neither inside the other: the larger first.
        { "overlaps 3 and 1", { Visible(Vector3f(-2.875f, 0, 0), Vector3f(2.125f, 5, 5), 0), Visible(Vector3f(2.625f, 0, 0), Vector3f(2.375f, 5, 5), 1) }, 1,
            0.75f, 1 },
        // Higher importance wins whatever the overlap: weight = its overlap over the node's volume.
        { "importance", { Visible(Vector3f(0, 0, 0), Vector3f(5, 5, 5), 0), Visible(Vector3f(1, 1, 0), Vector3f(1, 1, 1), 1, 2) }, 1, 0.25f, 1 },
        // A box touching one face overlaps by the least volume and still counts.
        { "touching", { Visible(Vector3f(2, 0, 0), Vector3f(1, 1, 1), 0) }, 1, 1.0f, 0 },
        { "apart", { Visible(Vector3f(3, 0, 0), Vector3f(1, 1, 1), 0) }, 1, 0.0f, -1 },
    };
    for (const Case& c : cases)
    {
        // Candidates are positions in the probe array, here all of them in order.
        std::vector<int32_t> candidates;
        for (size_t i = 0; i < c.probes.size(); ++i)
            candidates.push_back(static_cast<int32_t>(i));
        ReflectionProbeNodeData output;
        ComputeReflectionProbeNodeData(c.probes.data(), defaults, ProbeNode(c.usage), candidates.data(), static_cast<int32_t>(candidates.size()), output);
        EXPECT_FLOAT_EQ(output.blendWeight, c.weight) << c.name;
        EXPECT_EQ(output.probes[0].texture, c.first >= 0 ? 100u + static_cast<uint32_t>(c.first) : 0u) << c.name;
    }
    // Touching boxes have a true overlap of 0, yet the result is a tiny positive volume, which
    // keeps them apart from separated boxes, reported as -1.
    EXPECT_FLOAT_EQ(CalculateProbeOverlapVolume(AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1))), 0.00001f);
    EXPECT_EQ(CalculateProbeOverlapVolume(AABB(Vector3f(3, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1))), -1.0f);
}

TEST(ReflectionProbeSelection, CustomProbeAloneAndBoxProjectionGrowsAroundTheNode)
{
    ReflectionProbeNodeData defaults {};
    const VisibleReflectionProbe probes[] = {
        Visible(Vector3f(0, 0, 0), Vector3f(4, 4, 4), 3, 5),
        Visible(Vector3f(0.5f, 0, 0), Vector3f(1, 1, 1), 7, 0, true),
    };
    // Both probes are candidates here; the custom slot 7 is found through the record at array
    // position 1.
    const int32_t both[] = { 0, 1 };
    ReflectionProbeNodeData output;
    // The anchor's probe (slot 7) is chosen alone with weight 1, even against a more important one.
    ComputeReflectionProbeNodeData(probes, defaults, ProbeNode(1, 7, 0), both, 2, output);
    EXPECT_EQ(output.probes[0].texture, 107u);
    EXPECT_EQ(output.probes[1].texture, 0u);
    EXPECT_EQ(output.blendWeight, 1.0f);
    // Box projection grows the box [-0.5, 1.5] x [-1, 1] x [-1, 1] to hold the node's.
    EXPECT_EQ(output.probes[0].center, Vector3f(0.25f, 0, 0));
    // The union along x runs from -1 to 1.5, so the centre is 0.25 and the half size 1.25; y and z
    // already match the node and stay at 1.
    EXPECT_EQ(output.probes[0].extents, Vector3f(1.25f, 1, 1));

    // Hidden from the camera (not a candidate), the custom probe gives way to the overlap choice.
    const int32_t first[] = { 0 };
    ComputeReflectionProbeNodeData(probes, defaults, ProbeNode(2, 7, 0), first, 1, output);
    EXPECT_EQ(output.probes[0].texture, 103u);
    // Without box projection the probe's extents are passed on as they are, not grown around the
    // node.
    EXPECT_EQ(output.probes[0].extents, Vector3f(4, 4, 4));
}

TEST_F(ReflectionProbeTest, ProbeDataSlotsFollowTheRegistrationOrder)
{
    ReflectionProbes& manager = GetReflectionProbes();
    // Registered before the others, the planar probe must get no slot and leave no gap: the three
    // cube probes still take 0, 1 and 2.
    ReflectionProbe* planar = MakeProbe(Vector3f(20, 0, 0));
    planar->m_Type = kReflectionProbePlanar;
    ReflectionProbe* probes[3] = { MakeProbe(Vector3f(0, 0, 0)), MakeProbe(Vector3f(5, 0, 0)), MakeProbe(Vector3f(10, 0, 0)) };
    probes[1]->m_BoxOffset = Vector3f(0, 1, 0);
    // The negative size checks that bounds use the absolute value: -4 gives a half size of 2, and
    // the offset moves the centre from (5, 0, 0) to (5, 1, 0).
    probes[1]->m_BoxSize = Vector3f(-4, 2, 2);
    manager.RebuildProbeData();
    ASSERT_EQ(manager.GetData().data.size(), 3u);
    EXPECT_EQ(planar->GetDataIndex(), -1);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(probes[i]->GetDataIndex(), i);
        EXPECT_EQ(manager.GetData().data[i].probeInstanceID, probes[i]->GetInstanceID());
        // No texture assigned: the black cube.
        EXPECT_EQ(manager.GetData().data[i].texture, GetBlackCubeTextureID().m_ID);
    }
    EXPECT_EQ(manager.GetData().bounds[1].m_Center, Vector3f(5, 1, 0));
    EXPECT_EQ(manager.GetData().bounds[1].m_Extent, Vector3f(2, 1, 1));

    // Blacking a probe out, then leaving: the last probe moves into the first's place.
    manager.SetProbeTexture(*probes[2], nullptr);
    EXPECT_EQ(manager.GetData().data[2].texture, GetBlackCubeTextureID().m_ID);
    probes[0]->SetEnabled(false);
    // Disabling clears the slot index at once, before any rebuild, so a caller can't go on using
    // the old slot.
    EXPECT_EQ(probes[0]->GetDataIndex(), -1);
    manager.RebuildProbeData();
    ASSERT_EQ(manager.GetData().data.size(), 2u);
    EXPECT_EQ(manager.GetData().data[0].probeInstanceID, probes[2]->GetInstanceID());
    // The moved probe's own index must change together with the data, or it would still point at
    // slot 2, past the end of the two that remain.
    EXPECT_EQ(probes[2]->GetDataIndex(), 0);
}

TEST_F(ReflectionProbeTest, CullingTurnsTheBoxWithItsProbeAndKeepsCandidateOrder)
{
    ReflectionProbes& manager = GetReflectionProbes();
    // The camera keeps z >= 0. Turned 45 degrees about y, a unit box reaches 1.41 towards it.
    const Quaternionf quarterTurn(0, std::sin(0.39269908f), 0, std::cos(0.39269908f));
    // The angle passed to sine and cosine is half the turn, as quaternions require: 0.3927 is 22.5
    // degrees for a turn of 45. The turned box reaches -1.2 + 1.41 = 0.21 and crosses the plane,
    // while -3 + 1.41 = -1.59 does not, and the unturned box stops at -1.2 + 1 = -0.2.
    std::vector<ReflectionProbe*> probes;
    for (int32_t i = 0; i < 40; ++i)
    {
        // Even probes sit at z = -1.2 (kept only as turned boxes), odd ones at z = -3 (culled).
        const float z = i % 2 == 0 ? -1.2f : -3.0f;
        ReflectionProbe* probe = MakeProbe(Vector3f(static_cast<float>(i), 0, z));
        probe->GetGameObjectPtr()->QueryTransform()->SetRotation(quarterTurn);
        probes.push_back(probe);
    }
    MakeProbe(Vector3f(100, 0, -1.2f));   // the same place unturned: culled
    manager.RebuildProbeData();

    const Plane planes[1] = { Plane(Vector3f(0, 0, 1), 0.0f) };
    dynamic_array<int32_t> candidates(kMemTempAlloc);
    for (int32_t slot = 0; slot < static_cast<int32_t>(manager.GetData().data.size()); ++slot)
        candidates.push_back(slot);
    dynamic_array<int32_t> visible(kMemTempAlloc);
    JobFence fence;
    manager.ScheduleCullingJob(planes, 1, candidates, visible, fence);
    // The job writes the visible list and reads the local planes and candidates, so it has to
    // finish before the list is read or those go out of scope.
    CompleteJobFence(fence);
    ASSERT_EQ(visible.size(), 20u);
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_EQ(visible[i], probes[2 * i]->GetDataIndex());

    dynamic_array<VisibleReflectionProbe> records(kMemTempAlloc);
    // One record is built per candidate, culled ones included with their flag at 0, so candidate
    // positions stay valid as record indices.
    manager.BuildVisibleProbes(candidates, visible, records);
    ASSERT_EQ(records.size(), candidates.size());
    // The bound at 40 matters because the unturned probe has the even index 40 but is culled.
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i].visible, i < 40 && i % 2 == 0 ? 1 : 0) << i;
}

TEST_F(ReflectionProbeTest, AnchorsFollowTheirTransformsAndGoPendingWhenReparentedOrDestroyed)
{
    ReflectionProbeAnchorManager& anchors = GetReflectionProbeAnchorManager();
    GameObject* parent = MakeObject("Parent", Vector3f(1, 0, 0));
    GameObject* other = MakeObject("Other", Vector3f(0, 0, 9));
    GameObject* anchorObject = MakeGameObject("Anchor", parent);
    Transform& anchor = *anchorObject->QueryTransform();
    anchor.SetPosition(Vector3f(1, 2, 0));
    anchors.UpdateAnchors();

    // An id whose transform is not there waits, counted like any other.
    const InstanceID missing = 0x7FFFFF00;
    anchors.AddAnchorReference(missing);
    EXPECT_TRUE(anchors.IsPending(missing));
    anchors.UpdateAnchors();
    // An update doesn't drop an id it can't resolve; the reference keeps it pending until it is
    // removed.
    EXPECT_TRUE(anchors.IsPending(missing));
    anchors.RemoveAnchorReference(missing);
    EXPECT_FALSE(anchors.IsPending(missing));
    EXPECT_FALSE(anchors.IsAnchor(missing));

    anchors.AddAnchorReference(anchor.GetInstanceID());
    // Adding the same id twice counts two references, which is why it is removed twice at the end
    // of the test.
    anchors.AddAnchorReference(anchor.GetInstanceID());
    EXPECT_EQ(anchors.GetReferenceCount(anchor.GetInstanceID()), 2);
    EXPECT_EQ(anchors.GetAnchorPosition(anchor), Vector3f(1, 2, 0));

    // Moving the parent moves the cached position at the next update, not before.
    parent->QueryTransform()->SetPosition(Vector3f(3, 0, 0));
    EXPECT_EQ(anchors.GetAnchorPosition(anchor), Vector3f(1, 2, 0));
    anchors.UpdateAnchors();
    EXPECT_EQ(anchors.GetAnchorPosition(anchor), Vector3f(3, 2, 0));

    // A renderer node with the anchor samples around it with its own extents.
    RenderNode node;
    // The node lies far from the anchor, so the sampling box's centre shows which of the two was
    // used.
    node.worldAABB = AABB(Vector3f(50, 0, 0), Vector3f(1, 2, 3));
    int32_t lightProbeIndex = -1;
    BaseRenderer::FlattenProbeData(anchor.GetInstanceID(), lightProbeIndex, -1, nullptr, node);
    EXPECT_EQ(node.reflectionProbeSamplingAABB.m_Center, Vector3f(3, 2, 0));
    EXPECT_EQ(node.reflectionProbeSamplingAABB.m_Extent, Vector3f(1, 2, 3));
    EXPECT_EQ(node.reflectionProbeIndices[0], -1);

    // A cube-map probe on the anchor is the node's custom probe while it has a slot.
    ReflectionProbe* probe = MakeProbe(Vector3f(0, 0, 0), Vector3f(2, 2, 2), anchorObject);
    probe->m_Importance = 4;
    GetReflectionProbes().RebuildProbeData();
    // The rebuild marks a probe whose game object carries a referenced anchor transform.
    EXPECT_EQ(GetReflectionProbes().GetData().data[static_cast<size_t>(probe->GetDataIndex())].isAnchor, 1);
    BaseRenderer::FlattenProbeData(anchor.GetInstanceID(), lightProbeIndex, -1, nullptr, node);
    // With a custom probe the node samples around its own bounds again; the anchor now supplies
    // the slot and importance instead of a position.
    EXPECT_EQ(node.reflectionProbeSamplingAABB.m_Center, Vector3f(50, 0, 0));
    EXPECT_EQ(node.reflectionProbeIndices[0], probe->GetDataIndex());
    EXPECT_EQ(node.reflectionProbeIndices[1], 4);
    probe->SetEnabled(false);   // a probe without a slot reads as absent
    BaseRenderer::FlattenProbeData(anchor.GetInstanceID(), lightProbeIndex, -1, nullptr, node);
    EXPECT_EQ(node.reflectionProbeIndices[0], -1);
    EXPECT_EQ(node.reflectionProbeSamplingAABB.m_Center, Vector3f(3, 2, 0));

    // Re-parenting makes the anchor pending until the next update finds it again.
    anchor.SetParent(other->QueryTransform(), true);
    EXPECT_TRUE(anchors.IsPending(anchor.GetInstanceID()));
    other->QueryTransform()->SetPosition(Vector3f(0, 0, 10));
    anchors.UpdateAnchors();
    EXPECT_FALSE(anchors.IsPending(anchor.GetInstanceID()));
    EXPECT_EQ(anchors.GetAnchorPosition(anchor), Vector3f(3, 2, 1));

    // A destroyed anchor reads as none: the node samples its own bounds.
    const InstanceID id = anchor.GetInstanceID();
    DestroyObjectImmediate(anchorObject);
    // Destruction does not drop the references; the id stays pending until both holders have
    // removed theirs.
    EXPECT_TRUE(anchors.IsPending(id));
    BaseRenderer::FlattenProbeData(id, lightProbeIndex, -1, nullptr, node);
    EXPECT_EQ(node.reflectionProbeSamplingAABB.m_Center, Vector3f(50, 0, 0));
    anchors.RemoveAnchorReference(id);
    anchors.RemoveAnchorReference(id);
    EXPECT_FALSE(anchors.IsAnchor(id));
    EXPECT_FALSE(anchors.IsPending(id));
}

TEST(ReflectionProbeFields, StoredFieldsRoundTripClampAndUpgradeTheLinearIntensity)
{
    // Makes a probe without a game object and resets it to its defaults; the test owns such
    // objects and destroys them itself.
    auto make = [] {
        ReflectionProbe* probe = static_cast<ReflectionProbe*>(Object::Produce(&ReflectionProbe::s_TypeRecord, &ReflectionProbe::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        probe->Reset();
        return probe;
    };
    // Turns the probe into text for comparing it before and after a round trip. A field that is
    // not printed here is not compared, so a new stored field has to be added to take part.
    auto describe = [](ReflectionProbe& p) {
        char text[256];
        snprintf(text, sizeof(text), "%d %d %d %g %g %g %g %g %u %g %d %d %d", p.m_Mode, p.m_Resolution, p.m_Importance, p.m_BoxSize.x, p.m_BoxOffset.y,
            p.m_NearClip, p.m_FarClip, p.m_IntensityMultiplier, p.m_CullingMask, p.m_BackGroundColor.b, p.m_BoxProjection, p.m_HDR,
            p.m_BakedTexture.GetInstanceID());
        return std::string(text);
    };
    ReflectionProbe* source = make();
    source->m_Mode = kReflectionProbeCustom;
    source->m_Resolution = 64;
    source->m_Importance = 3;
    source->m_BoxSize = Vector3f(-4, 2, 2);
    source->m_BoxOffset = Vector3f(0, 1.5f, 0);
    source->m_IntensityMultiplier = 0.5f;
    source->m_CullingMask = 0x0F;
    source->m_BoxProjection = true;
    CheckObjectThroughEverySerializer<ReflectionProbe>(*source, make, describe);

    // Stored as version 1, the intensity was linear and loads in gamma space.
    TypeTree tree;
    BuildTypeTree(*source, tree);
    // Only the root's version number changes, so the same bytes are read through the conversion as
    // if they were old data.
    tree.GetNode(tree.Root()).m_Version = 1;
    ReflectionProbe* old = make();
    ASSERT_TRUE(ReadConvertingBytes(*old, WriteBinaryBytes(*source), tree));
    // The sRGB curve gives 1.055 * 0.5^(1/2.4) - 0.055 = 0.7354. A plain 1/2.2 power would give
    // about 0.7297 and fail the tolerance.
    EXPECT_NEAR(old->m_IntensityMultiplier, 0.7354f, 0.0001f);

    // Clamps: near 0 and far 0 become 0.01 and 0.01001; resolution 1 becomes 2.
    old->m_NearClip = 0.0f;
    old->m_FarClip = 0.0f;
    old->m_Resolution = 1;
    old->m_Importance = -2;
    // The fields were written directly, so the limits take effect in this call.
    old->CheckConsistency();
    EXPECT_FLOAT_EQ(old->m_NearClip, 0.01f);
    EXPECT_FLOAT_EQ(old->m_FarClip, 0.01001f);
    EXPECT_EQ(old->m_Resolution, 2);
    EXPECT_EQ(old->m_Importance, 0);
    Object::DestroySingleObject(old);
    Object::DestroySingleObject(source);
}

TEST(ReflectionProbeFields, StoredValuesThatAreNotFiniteOrOutOfRangeLoadClamped)
{
    struct Case
    {
        const char* name;
        // Plain function pointers, so the lambdas in the table cannot capture anything.
        void (*store)(ReflectionProbe&);
        bool (*check)(const ReflectionProbe&);
    };
    // Static so that the captureless lambdas below can read it.
    static float s_Nan = std::numeric_limits<float>::quiet_NaN();
    // A non-finite value falls back to the low limit, not the high one: an infinite near plane
    // becomes 0.01, and an infinite far plane becomes near + 0.00001, just as a far plane of 2
    // behind a near plane of 5 becomes 5.00001. The far value of 1000 in the second case is the
    // default left by Reset.
    const Case cases[] = {
        { "near NaN, far infinite", [](ReflectionProbe& p) { p.m_NearClip = s_Nan; p.m_FarClip = kInfinity; },
            [](const ReflectionProbe& p) { return p.m_NearClip == 0.01f && p.m_FarClip == 0.01f + 0.00001f; } },
        { "near infinite", [](ReflectionProbe& p) { p.m_NearClip = kInfinity; },
            [](const ReflectionProbe& p) { return p.m_NearClip == 0.01f && p.m_FarClip == 1000.0f; } },
        { "far below near", [](ReflectionProbe& p) { p.m_NearClip = 5.0f; p.m_FarClip = 2.0f; },
            [](const ReflectionProbe& p) { return p.m_NearClip == 5.0f && p.m_FarClip == 5.0f + 0.00001f; } },
        { "resolution negative", [](ReflectionProbe& p) { p.m_Resolution = -70000; },
            [](const ReflectionProbe& p) { return p.m_Resolution == 2; } },
        { "intensity NaN", [](ReflectionProbe& p) { p.m_IntensityMultiplier = s_Nan; },
            [](const ReflectionProbe& p) { return p.m_IntensityMultiplier == 0.0f; } },
        { "intensity infinite", [](ReflectionProbe& p) { p.m_IntensityMultiplier = kInfinity; },
            [](const ReflectionProbe& p) { return p.m_IntensityMultiplier == 0.0f; } },
        { "intensity negative", [](ReflectionProbe& p) { p.m_IntensityMultiplier = -2.0f; },
            [](const ReflectionProbe& p) { return p.m_IntensityMultiplier == 0.0f; } },
        { "blend distance NaN", [](ReflectionProbe& p) { p.m_BlendDistance = s_Nan; },
            [](const ReflectionProbe& p) { return p.m_BlendDistance == 0.0f; } },
        { "shadow distance infinite", [](ReflectionProbe& p) { p.m_ShadowDistance = -kInfinity; },
            [](const ReflectionProbe& p) { return p.m_ShadowDistance == 0.0f; } },
        { "box NaN and infinite", [](ReflectionProbe& p) { p.m_BoxSize = Vector3f(s_Nan, kInfinity, -4.0f); p.m_BoxOffset = Vector3f(kInfinity, 1.0f, s_Nan); },
            [](const ReflectionProbe& p) {
                // Size NaN and infinity become 0 and -4 becomes a half size of 2. Each component
                // is treated on its own, so the offset keeps its valid 1.
                return p.GetExtents() == Vector3f(0.0f, 0.0f, 2.0f) && p.m_BoxOffset == Vector3f(0.0f, 1.0f, 0.0f);
            } },
        { "negative box", [](ReflectionProbe& p) { p.m_BoxSize = Vector3f(-4.0f, -2.0f, 6.0f); },
            [](const ReflectionProbe& p) { return p.GetExtents() == Vector3f(2.0f, 1.0f, 3.0f); } },
    };
    for (const Case& c : cases)
    {
        ReflectionProbe* source = static_cast<ReflectionProbe*>(Object::Produce(&ReflectionProbe::s_TypeRecord, &ReflectionProbe::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        source->Reset();
        c.store(*source);
        ReflectionProbe* loaded = static_cast<ReflectionProbe*>(Object::Produce(&ReflectionProbe::s_TypeRecord, &ReflectionProbe::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_TRUE(ReadBinaryBytes(*loaded, WriteBinaryBytes(*source))) << c.name;
        loaded->CheckConsistency();
        // The checks use equality, which NaN fails against any number, so a NaN that survived
        // loading is caught.
        EXPECT_TRUE(c.check(*loaded)) << c.name;
        Object::DestroySingleObject(loaded);
        Object::DestroySingleObject(source);
    }
}

TEST_F(ReflectionProbeTest, AnUnknownModeIsReportedAndSamplesNoTexture)
{
    ReflectionProbe* probe = MakeProbe(Vector3f(0, 0, 0));
    probe->m_Mode = 7;
    // The recorder must exist before the call, as it is what picks up the message.
    LogRecorder log;
    EXPECT_EQ(probe->GetTextureInstanceID(), 0);
    // Must stop the test on failure, because the next line reads the first recorded entry.
    ASSERT_EQ(log.WithPrefix("Unknown probe mode: 7").size(), 1u);
    EXPECT_EQ(log.WithPrefix("Unknown probe mode: 7")[0].type, kLogTypeError);
}
