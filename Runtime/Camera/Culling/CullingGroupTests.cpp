/*
 * Checks culling groups through the states they compute, the events they deliver and the count of
 * registered groups. The fixture builds groups over spheres that a test owns, culls them against a
 * fixed cube and passes a plain function as event sink. That function appends to one global list,
 * which the assertions read. The list is emptied before each fixture test, and again within a test
 * where a later cull must be judged alone.
 */
#include "Runtime/Camera/Culling/CullingGroup.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
const InstanceID kCamera = 11;
const InstanceID kOtherCamera = 12;

struct Delivery
{
    CullingGroup* group;
    std::vector<std::string> events;   // "index:previous>current"
};
// Global because an event sink is a bare function pointer without a user argument, so a handler
// cannot be handed the test's own data.
std::vector<Delivery> s_Deliveries;

// Adds an entry even when count is 0, which lets a test tell an empty delivery from none. Without
// bands, sphere 1 turning visible reads "1:0>128", 128 being kCullingGroupVisible.
void RecordEvents(CullingGroup& group, const CullingGroupEvent* events, int32_t count)
{
    Delivery delivery { &group, {} };
    for (int32_t i = 0; i < count; ++i)
        delivery.events.push_back(std::to_string(events[i].index) + ":" + std::to_string(events[i].previousState) + ">" + std::to_string(events[i].currentState));
    s_Deliveries.push_back(delivery);
}

// The cube [-10, 10]^3 as six planes facing inwards.
SceneCullingParameters CubeParameters()
{
    SceneCullingParameters parameters;
    const Vector3f normals[6] = { Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1) };
    for (int32_t i = 0; i < 6; ++i)
    {
        parameters.cullingPlanes[i].normal = normals[i];
        parameters.cullingPlanes[i].distance = 10.0f;
    }
    parameters.cullingPlaneCount = 6;
    return parameters;
}

class CullingGroupTest : public ::testing::Test
{
protected:
    CullingGroupTest() { s_Deliveries.clear(); }
    ~CullingGroupTest() override
    {
        for (CullingGroup* group : m_Groups)
            CullingGroup::Destroy(group);
    }

    // The group keeps a pointer to the vector's storage, so the vector must outlive every cull and
    // must not grow after this call. A test can then move a sphere by writing to its element. The
    // fixture destroys the group, so a test must not.
    CullingGroup& AddGroup(std::vector<BoundingSphere>& spheres, InstanceID camera = kCamera)
    {
        CullingGroup* group = NewObjectWithLabel<CullingGroup>(kMemCulling);
        group->SetBoundingSpheres(spheres.data(), static_cast<int32_t>(spheres.size()));
        group->SetTargetCamera(camera);
        m_Groups.push_back(group);
        return *group;
    }

    void Cull(InstanceID camera = kCamera) { CullingGroup::ProcessCullingGroups(m_Parameters, camera, nullptr, JobFence(), RecordEvents); }

    SceneCullingParameters m_Parameters = CubeParameters();
    std::vector<CullingGroup*> m_Groups;
};

BoundingSphere At(float x, float radius = 0.0f)
{
    return BoundingSphere { Vector3f(x, 0.0f, 0.0f), radius };
}
}

TEST_F(CullingGroupTest, BandCountsThresholdsStrictlyBelowTheDistanceAndBeyondTheLastIsHidden)
{
    struct Case
    {
        BoundingSphere sphere;
        uint8_t band;
        bool visible;
    };
    // v = |centre|^2 - radius^2 against (4, 16, 64); the cube hides nothing below x = 10.
    const Case cases[] = {
        { At(0.0f), 0, true },
        { At(2.0f), 0, true },           // v = 4 is not beyond 4
        { At(std::sqrt(5.0f)), 1, true },
        { At(4.0f), 1, true },           // v = 16
        { At(5.0f, 3.0f), 1, true },     // 25 - 9 = 16
        { At(8.0f), 2, true },           // v = 64
        { At(-9.0f), 3, false },         // v = 81: beyond the last band
        { At(10.0f), 3, false },         // v = 100
    };
    std::vector<BoundingSphere> spheres;
    for (const Case& c : cases)
        spheres.push_back(c.sphere);
    const float thresholds[] = { 4.0f, 16.0f, 64.0f };
    for (const bool keepBeyond : { false, true })
    {
        CullingGroup& group = AddGroup(spheres);
        group.SetBoundingDistances(thresholds, 3);
        group.SetKeepBeyondLastBand(keepBeyond);
        Cull();
        for (size_t i = 0; i < spheres.size(); ++i)
        {
            // Band 3 means past all three thresholds. Both such spheres are within the cube, so
            // keeping them makes them visible: the one at -9 goes from state 3 to 3 | 128 = 131.
            const bool visible = cases[i].visible || (keepBeyond && cases[i].band == 3);
            EXPECT_EQ(group.GetState(int32_t(i)), cases[i].band | (visible ? kCullingGroupVisible : 0)) << "sphere " << i << " keep beyond " << keepBeyond;
        }
    }
}

TEST_F(CullingGroupTest, SphereTouchingAPlaneIsVisibleAndOneJustBeyondIsNot)
{
    // A sphere is hidden once its centre lies further outside a plane than its radius. A centre at
    // 11 is 1 beyond the plane at x = 10, which radius 1 just reaches and 0.9 does not.
    std::vector<BoundingSphere> spheres = { At(10.0f), At(10.001f), At(11.0f, 1.0f), At(11.0f, 0.9f) };
    CullingGroup& group = AddGroup(spheres);
    Cull();
    EXPECT_EQ(group.GetState(0), kCullingGroupVisible);
    EXPECT_EQ(group.GetState(1), 0);
    EXPECT_EQ(group.GetState(2), kCullingGroupVisible);
    EXPECT_EQ(group.GetState(3), 0);
}

TEST_F(CullingGroupTest, VisibleChangesArriveBeforeHiddenOnesInTwoDeliveries)
{
    std::vector<BoundingSphere> spheres = { At(20.0f), At(0.0f) };
    CullingGroup& group = AddGroup(spheres);
    Cull();
    ASSERT_EQ(s_Deliveries.size(), 2u);
    EXPECT_EQ(s_Deliveries[0].events, (std::vector<std::string> { "1:0>128" }));
    EXPECT_TRUE(s_Deliveries[1].events.empty());

    // One appears, the other disappears: two calls, the visible one first.
    spheres[0] = At(0.0f);
    spheres[1] = At(20.0f);
    s_Deliveries.clear();
    Cull();
    ASSERT_EQ(s_Deliveries.size(), 2u);
    EXPECT_EQ(s_Deliveries[0].events, (std::vector<std::string> { "0:0>128" }));
    EXPECT_EQ(s_Deliveries[1].events, (std::vector<std::string> { "1:128>0" }));
    EXPECT_EQ(group.GetPreviousState(1), 0);

    // Nothing changed: both deliveries still come, empty.
    s_Deliveries.clear();
    Cull();
    ASSERT_EQ(s_Deliveries.size(), 2u);
    EXPECT_TRUE(s_Deliveries[0].events.empty() && s_Deliveries[1].events.empty());
}

TEST_F(CullingGroupTest, AnotherCamerasCullClearsVisibilityKeepsBandsAndReportsNothing)
{
    std::vector<BoundingSphere> spheres = { At(0.0f), At(5.0f) };
    CullingGroup& plain = AddGroup(spheres);
    std::vector<BoundingSphere> banded = { At(0.0f), At(5.0f) };
    CullingGroup& withBands = AddGroup(banded);
    const float thresholds[] = { 4.0f };
    withBands.SetBoundingDistances(thresholds, 1);
    // Sphere 1 has 25 against the only threshold, 4, and so lies beyond the last band. Without
    // this setting it would be invisible to its own camera too, and the other camera's cull would
    // have no visible bit to clear.
    withBands.SetKeepBeyondLastBand(true);
    Cull();
    EXPECT_EQ(plain.GetState(1), kCullingGroupVisible);
    s_Deliveries.clear();

    Cull(kOtherCamera);
    EXPECT_TRUE(s_Deliveries.empty());
    EXPECT_EQ(plain.GetState(0), 0);
    EXPECT_EQ(plain.GetState(1), 0);
    EXPECT_EQ(withBands.GetState(0), 0);
    EXPECT_EQ(withBands.GetState(1), 1);
    // The state is now 0 while 128 stays the reported one. A later cull by kCamera with unmoved
    // spheres would compute 128 again and find no change.
    EXPECT_EQ(plain.GetPreviousState(1), kCullingGroupVisible) << "nothing was reported";
}

TEST_F(CullingGroupTest, SpheresOfAllGroupsAreCutIntoJobsThatMaySpanGroups)
{
    struct Case
    {
        std::vector<int32_t> counts;
        int32_t jobs;
        std::vector<std::vector<int32_t>> slices;   // per job: group, start, count, ...
    };
    // 1010 spheres over 4 jobs give ceil(252.5) = 253 each. Job 1 takes the last 47 of group 0,
    // all 10 of group 1 and 196 of group 2, and job 3 gets the remaining 251. An empty group
    // yields no slice.
    const Case cases[] = {
        { { 300, 10, 700 }, 4, { { 0, 0, 253 }, { 0, 253, 47, 1, 0, 10, 2, 0, 196 }, { 2, 196, 253 }, { 2, 449, 251 } } },
        { { 5, 0, 3 }, 1, { { 0, 0, 5, 2, 0, 3 } } },
        { { 10 }, 4, { { 0, 0, 3 }, { 0, 3, 3 }, { 0, 6, 3 }, { 0, 9, 1 } } },
        { { 9 }, 4, { { 0, 0, 3 }, { 0, 3, 3 }, { 0, 6, 3 } } },   // fewer jobs than asked
        { { 0, 0 }, 4, {} },
    };
    for (const Case& c : cases)
    {
        dynamic_array<CullingGroupSlice> slices(kMemTempAlloc);
        dynamic_array<int32_t> firsts(kMemTempAlloc);
        const int32_t jobs = CullingGroup::SplitSpheres(c.counts.data(), int32_t(c.counts.size()), c.jobs, slices, firsts);
        std::vector<std::vector<int32_t>> got;
        for (int32_t job = 0; job < jobs; ++job)
        {
            got.emplace_back();
            // Needs one entry more in firsts than there are jobs, so that the last job's end can
            // be read too.
            for (int32_t s = firsts[job]; s < firsts[job + 1]; ++s)
                got.back().insert(got.back().end(), { slices[s].group, slices[s].start, slices[s].count });
        }
        EXPECT_EQ(got, c.slices) << "first count " << (c.counts.empty() ? 0 : c.counts[0]) << " over " << c.jobs;
    }
}

TEST_F(CullingGroupTest, ManyGroupsAcrossJobsGetTheSameStatesAsOneByOne)
{
    // Groups of sizes around the job minimum, so their spheres share jobs when workers exist.
    std::vector<std::vector<BoundingSphere>> spheres(3);
    const int32_t sizes[] = { 301, 7, 1030 };
    for (int32_t g = 0; g < 3; ++g)
        for (int32_t i = 0; i < sizes[g]; ++i)
            spheres[g].push_back(At(float(i % 31) - 15.0f, 0.5f));
    const float thresholds[] = { 9.0f, 100.0f };
    for (auto& list : spheres)
        AddGroup(list).SetBoundingDistances(thresholds, 2);
    Cull();
    for (int32_t g = 0; g < 3; ++g)
    {
        for (int32_t i = 0; i < sizes[g]; ++i)
        {
            // Works out the expected state without planes or jobs. With radius 0.5, x = 3 gives
            // 8.75 and band 0; x = 10 gives 99.75, band 1 and visible; x = 11 gives 120.75 and
            // band 2, past the last threshold and so hidden.
            const float x = spheres[g][i].position.x;
            const float v = x * x - 0.25f;
            const uint8_t band = uint8_t((v > 9.0f) + (v > 100.0f));
            const bool visible = band < 2 && std::fabs(x) <= 10.5f;
            ASSERT_EQ(m_Groups[g]->GetState(i), band | (visible ? kCullingGroupVisible : 0)) << "group " << g << " sphere " << i;
        }
    }
}

namespace
{
CullingGroup* s_Victim = nullptr;
const SceneCullingParameters* s_NestedParameters = nullptr;
// No group targets kOtherCamera during the nested cull, so there is nothing to deliver. It is
// passed all the same because a null sink selects the managed groups.
void IgnoreEvents(CullingGroup&, const CullingGroupEvent*, int32_t)
{
}

// Culls another camera from inside the handler first: the outer evaluation still holds the groups.
void DestroyVictimAndChangeSelf(CullingGroup& group, const CullingGroupEvent*, int32_t)
{
    RecordEvents(group, nullptr, 0);
    CullingGroup::ProcessCullingGroups(*s_NestedParameters, kOtherCamera, nullptr, JobFence(), IgnoreEvents);
    // The handler runs once per delivery, so the pointer is cleared to have the group destroyed a
    // single time.
    if (s_Victim != nullptr)
    {
        CullingGroup::Destroy(s_Victim);
        s_Victim = nullptr;
    }
    // Must be refused with an error on both deliveries: the end of the nested cull does not end
    // the outer evaluation.
    group.SetTargetCamera(kOtherCamera);
}
}

TEST_F(CullingGroupTest, HandlersCannotChangeGroupsAndDestructionsWaitForTheCullsEnd)
{
    std::vector<BoundingSphere> spheres = { At(0.0f) };
    CullingGroup& first = AddGroup(spheres);
    // Kept out of m_Groups, since the handler destroys it and the fixture would otherwise destroy
    // it a second time.
    CullingGroup* second = NewObjectWithLabel<CullingGroup>(kMemCulling);
    second->SetBoundingSpheres(spheres.data(), 1);
    second->SetTargetCamera(kCamera);
    const uint32_t registered = CullingGroup::GetRegisteredCount();
    s_Victim = second;
    s_NestedParameters = &m_Parameters;
    LogRecorder log;
    CullingGroup::ProcessCullingGroups(m_Parameters, kCamera, nullptr, JobFence(), DestroyVictimAndChangeSelf);
    // The second group left the registry at once and got no delivery after it.
    ASSERT_EQ(s_Deliveries.size(), 2u);
    EXPECT_EQ(s_Deliveries[0].group, &first);
    EXPECT_EQ(s_Deliveries[1].group, &first);
    EXPECT_EQ(CullingGroup::GetRegisteredCount(), registered - 1);
    EXPECT_EQ(first.GetTargetCamera(), kCamera);
    EXPECT_EQ(log.WithPrefix("A culling group cannot be changed while a camera evaluates culling groups.").size(), 2u);
    first.SetTargetCamera(kOtherCamera);
    EXPECT_EQ(first.GetTargetCamera(), kOtherCamera);
}

TEST(CullingGroupRegistry, UnregisteringMovesTheLastGroupIntoTheFreedPlace)
{
    const uint32_t before = CullingGroup::GetRegisteredCount();
    CullingGroup a, b, c;
    EXPECT_EQ(CullingGroup::GetRegisteredCount(), before + 3);
    a.SetRegistered(false);
    // The repeated call must find a already out, since c now sits in the place a had.
    a.SetRegistered(false);
    EXPECT_FALSE(a.IsRegistered());
    EXPECT_EQ(CullingGroup::GetRegisteredCount(), before + 2);
    b.SetRegistered(false);   // c moved into a's place; its index must follow
    // c is now at index before, the only one of the three left; its first index, before + 2, would
    // lie past the end.
    c.SetRegistered(false);
    EXPECT_EQ(CullingGroup::GetRegisteredCount(), before);
    c.SetRegistered(true);
    EXPECT_TRUE(c.IsRegistered());
    EXPECT_EQ(CullingGroup::GetRegisteredCount(), before + 1);
}
