/*
 * Checks the sampler alone with hand-computed cases, then avoidance through a running crowd. The
 * sampler tests share a frame at the origin with no rotation, so world x and z can be read
 * directly as local x and y. The crowd tests let agents meet and measure how far they leave their
 * straight path, or whether the chosen velocity differs from the desired one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Modules/AI/crowd/CrowdTestFixtures.h"
#include "Modules/AI/crowd/VelocitySampler.h"

namespace
{
AvoidanceQuality Quality(uint8_t divisions, uint8_t rings, uint8_t depth)
{
    // The values go by position, so they depend on the member order of AvoidanceQuality. The
    // overlap test repeats 0.1 and 2.0 in its expected penalty and has to change with them.
    return {0.7f, 0.2f, 0.1f, 2.0f, divisions, rings, depth, 0};
}

std::unique_ptr<VelocitySampler> MakeSampler()
{
    // On the heap, as the sampler carries its three arrays of 104 items inside itself.
    std::unique_ptr<VelocitySampler> sampler(new VelocitySampler());
    sampler->Reset(Vector3f::zero, Quaternionf::identity, 0.5f, 2.0f);
    return sampler;
}

TEST(VelocitySampler, CandidateCountsPerQuality)
{
    struct Case
    {
        AvoidanceQuality quality;
        int candidates;
    };
    // Each count is (divisions * rings + 1) * depth: (5 * 2 + 1) * 2 = 22 and (7 * 3 + 1) * 3 =
    // 66.
    const Case cases[] = {{Quality(5, 2, 1), 11}, {Quality(5, 2, 2), 22}, {Quality(7, 2, 3), 45}, {Quality(7, 3, 3), 66}};
    for (const Case& c : cases)
    {
        std::unique_ptr<VelocitySampler> sampler = MakeSampler();
        // Something has to be present or SampleAdaptive returns before scoring. At speed 3 over a
        // horizon of 2 the agent covers 6, so a disc 30 away is never hit.
        sampler->AddDisc(Vector3f(0, 0, 30), Vector3f::zero, 0.5f, 1.0f);
        // A slow desired velocity under a high maximum: no candidate is too fast, so all are scored.
        int candidates = 0;
        sampler->SampleAdaptive(Vector3f::zero, Vector3f(1, 0, 0), c.quality, 3.0f, 2.0f, &candidates);
        EXPECT_EQ(candidates, c.candidates);
    }
}

TEST(VelocitySampler, NothingAroundOrNoSpeed)
{
    std::unique_ptr<VelocitySampler> sampler = MakeSampler();
    // Starting at -1 shows that the early return writes the 0.
    int candidates = -1;
    const Vector3f desired(1.234f, 0, -2.5f);
    EXPECT_EQ(sampler->SampleAdaptive(Vector3f(1, 0, 0), desired, Quality(7, 3, 3), 3.0f, 2.0f, &candidates), desired);
    EXPECT_EQ(candidates, 0);
    // With a disc present the call gets past the nothing-around return and reaches the speed
    // check.
    sampler->AddDisc(Vector3f(2, 0, 0), Vector3f::zero, 0.5f, 1.0f);
    EXPECT_EQ(sampler->SampleAdaptive(Vector3f(1, 0, 0), Vector3f::zero, Quality(7, 3, 3), 0.0f, 2.0f, &candidates), Vector3f::zero);
    EXPECT_EQ(candidates, 0);
}

TEST(VelocitySampler, WallsTouchingAreMovedOutAndBackFacingOnesDropped)
{
    std::unique_ptr<VelocitySampler> sampler = MakeSampler();
    sampler->AddWall(Vector3f(-1, 0, 0.03f), Vector3f(1, 0, 0.03f));  // 0.03 away, seen from its front
    ASSERT_EQ(sampler->GetWallCount(), 1);
    const VelocitySampler::Wall& wall = sampler->GetWall(0);
    EXPECT_GE(std::fabs(wall.start.y), 0.025f - 1e-6f);
    EXPECT_FLOAT_EQ(wall.weight, 0.5f);

    // At distance 1 neither wall touches, so the facing test alone decides: the first gives -2 and
    // is dropped, the second gives 2 and is kept.
    std::unique_ptr<VelocitySampler> behind = MakeSampler();
    behind->AddWall(Vector3f(1, 0, 1), Vector3f(-1, 0, 1));
    behind->AddWall(Vector3f(-1, 0, 1), Vector3f(1, 0, 1));
    EXPECT_EQ(behind->GetWallCount(), 1) << "one of the two sides faces the agent";
}

TEST(VelocitySampler, DeepOverlapGivesASmallPositiveImpactTime)
{
    std::unique_ptr<VelocitySampler> sampler = MakeSampler();
    sampler->AddDisc(Vector3f(0.1f, 0, 0), Vector3f::zero, 0.5f, 1.0f);
    int candidates = 0;
    // Run for what it stores: ScoreCandidate below needs the weights, the horizon of 2 and the
    // maximum speed of 1.
    sampler->SampleAdaptive(Vector3f::zero, Vector3f(1, 0, 0), Quality(7, 3, 1), 1.0f, 2.0f, &candidates);
    const Vector2f into(1, 0);
    float t0 = 0.0f, t1 = 0.0f;
    // Radius 1 is the disc's 0.5 plus the agent's 0.5, as AddDisc stores it.
    ASSERT_TRUE(SweepDisc(Vector2f(0, 0), into, Vector2f(0.1f, 0), 1.0f, &t0, &t1));
    EXPECT_NEAR(t0, -0.9f, 1e-5f);
    EXPECT_NEAR(t1, 1.1f, 1e-5f);
    // 1.8 / 1.1 = 1.64, which is below the horizon and so replaces it; the expected penalty is
    // about 2.28.
    const float impact = -2.0f * t0 / t1;
    // Penalty: desired weight x 0 + current weight x |v - 0| / 1 + impact weight / (impact / horizon + 0.1).
    EXPECT_NEAR(sampler->ScoreCandidate(into, Vector2f(0, 0), into), 0.1f + 2.0f / (impact / 2.0f + 0.1f), 1e-4f);
}

// Two agents walking head-on at each other, the given priorities.
struct HeadOn : CrowdFixture
{
    AgentHandle left = 0, right = 0;

    HeadOn(uint8_t leftPriority, uint8_t rightPriority, float rightHeight = 0.0f)
    {
        // Both agents start and end on z = 5, so any distance from that line comes from avoiding.
        BuildTwoTiles();
        NavMeshAgentParams params = DefaultAgentParams();
        params.priority = leftPriority;
        left = Add(Vector3f(4, 0, 5), params);
        params.priority = rightPriority;
        right = Add(Vector3f(8, rightHeight, 5), params);
        crowd.SetMoveTarget(left, Vector3f(12, 0, 5));
        crowd.SetMoveTarget(right, Vector3f(0.5f, 0, 5));
        Run(30);
    }

    float Sideways(AgentHandle handle) { return std::fabs(crowd.GetAgent(handle)->position.z - 5.0f); }
};

TEST(CrowdAvoidance, EqualPrioritiesShareAndLowerPrioritiesGiveWay)
{
    HeadOn equal(49, 49);
    EXPECT_GT(equal.Sideways(equal.left), 0.01f);
    EXPECT_GT(equal.Sideways(equal.right), 0.01f);
    // An even split is 0.5; the wide limits allow for the two not moving symmetrically.
    const float share = equal.Sideways(equal.left) / (equal.Sideways(equal.left) + equal.Sideways(equal.right));
    EXPECT_GT(share, 0.25f);
    EXPECT_LT(share, 0.75f);

    // The agent with the lower number is the one expected to move aside.
    HeadOn ranked(20, 80);
    EXPECT_GT(ranked.Sideways(ranked.left), 0.05f) << "the less important agent gives way";
    EXPECT_LT(ranked.Sideways(ranked.right), ranked.Sideways(ranked.left) * 0.5f);
}

TEST(CrowdAvoidance, NeighbourMoreThanAHeightAboveIsIgnored)
{
    struct Case
    {
        float height;
        bool avoided;
    };
    for (const Case c : {Case {2.5f, false}, Case {1.5f, true}})
    {
        CrowdFixture fixture;
        fixture.BuildTwoTiles();
        const AgentHandle walker = fixture.Add(Vector3f(10, 0, 5));
        const AgentHandle standing = fixture.Add(Vector3f(11.5f, 0, 5));
        fixture.crowd.SetMoveTarget(walker, Vector3f(18, 0, 5));
        fixture.Run(2);
        // Lifted directly after the neighbours have met, followed by a single update, so the
        // height is the one thing that differs between the cases.
        fixture.crowd.GetAgent(standing)->position.y = c.height;
        fixture.crowd.Update(1.0f / 60.0f);
        const NavAgentState* agent = fixture.crowd.GetAgent(walker);
        // The neighbour is still listed in both cases, so a high one is ignored when the velocity
        // is chosen and not when neighbours are gathered.
        ASSERT_EQ(agent->neighbourCount, 1);
        EXPECT_EQ(agent->newVelocity != agent->desiredVelocity, c.avoided) << c.height;
    }
}
}
