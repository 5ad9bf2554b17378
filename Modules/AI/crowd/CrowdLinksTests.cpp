/*
 * Runs crowds over two floors joined by a single link and checks who may cross, how far a crossing
 * gets in one step and how it ends. The fixture builds the mesh and link, binds the crowd and adds
 * walkers with a target beyond the gap. The tests then step Update and read agent state and the
 * link traversal. One test writes traversal fields by hand to reach a case that normal walking
 * would not give.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Modules/AI/crowd/CrowdTestFixtures.h"

namespace
{
// Two walled 4 x 4 floors, x 0..4 and x gapStart..gapStart + 4, joined by a point link from
// (3.5, 0, 2) to (gapStart + 0.5, 0, 2).
struct LinkFixture : CrowdFixture
{
    NavMeshPolyRef link = 0;

    explicit LinkFixture(float gapStart)
    {
        const int32_t surface = nav.AddSurface(1.0f, 32);
        NavMeshTileSource source;
        for (float x0 : {0.0f, gapStart})
        {
            // Polygon indices count from the start of the shared vertex list, so the second floor
            // uses vertices 4 to 7.
            const uint16_t base = uint16_t(source.vertices.size());
            source.vertices.insert(source.vertices.end(), {Vector3f(x0, 0, 0), Vector3f(x0, 0, 4), Vector3f(x0 + 4, 0, 4), Vector3f(x0 + 4, 0, 0)});
            NavMeshTilePolygon quad;
            quad.verts = {base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 3)};
            quad.neis = {0, 0, 0, 0};
            source.polygons.push_back(quad);
        }
        nav.AddTile(source, surface);
        link = nav.mesh.AddOffMeshConnection(MakePointConnection(Vector3f(3.5f, 0, 2), Vector3f(gapStart + 0.5f, 0, 2)), 0.5f, 0.5f);
        Bind();
    }

    AgentHandle AddWalker(const Vector3f& start, float maxSpeed = 3.5f)
    {
        NavMeshAgentParams params = DefaultAgentParams();
        params.maxSpeed = maxSpeed;
        const AgentHandle handle = Add(start, params);
        // The start z shifts the target x, so walkers from z 1.4 and 2.6 aim at x 6.4 and 7.6 and
        // do not contend for one spot.
        crowd.SetMoveTarget(handle, Vector3f(7.0f + (start.z - 2.0f), 0, 2));
        return handle;
    }
};

TEST(CrowdLinks, OneAgentAtATimeCrossesALink)
{
    LinkFixture fixture(6.0f);
    ASSERT_NE(fixture.link, 0u);
    const AgentHandle first = fixture.AddWalker(Vector3f(2.5f, 0, 1.4f));
    const AgentHandle second = fixture.AddWalker(Vector3f(2.5f, 0, 2.6f));
    bool waited = false;
    // 200 updates are about 3.3 seconds. The link is 3 long and is crossed at twice the maximum
    // speed of 3.5, in about 0.43 seconds, which leaves time for two crossings in turn.
    for (int update = 0; update < 200; ++update)
    {
        fixture.crowd.Update(1.0f / 60.0f);
        const NavAgentState* a = fixture.crowd.GetAgent(first);
        const NavAgentState* b = fixture.crowd.GetAgent(second);
        EXPECT_FALSE(a->state == kAgentOnLink && b->state == kAgentOnLink) << "update " << update;
        waited = waited || (a->state == kAgentOnLink && b->state == kAgentAtLinkEntry);
        if (a->state == kAgentOnLink)
        {
            EXPECT_TRUE(std::isinf(fixture.crowd.GetRemainingDistance(first)));
        }
    }
    EXPECT_TRUE(waited) << "the second in the active list waits at the entry";
    for (AgentHandle handle : {first, second})
    {
        const NavAgentState* agent = fixture.crowd.GetAgent(handle);
        EXPECT_EQ(agent->state, kAgentSteering);
        EXPECT_GT(agent->position.x, 6.0f) << "crossed to the far floor";
    }
    EXPECT_FALSE(fixture.crowd.IsLinkInUse(fixture.link));
}

TEST(CrowdLinks, BlendIntoTheLinkIsTheSmallerOfAFractionAndRadii)
{
    // Length 10, radius 0.5: the blend is min(1.5, 1.125) = 1.125.
    LinkFixture fixture(13.0f);
    const AgentHandle handle = fixture.AddWalker(Vector3f(3.4f, 0, 2.0f), 1.0f);
    // The target from AddWalker has x 7, which lies in the gap when the far floor spans 13 to 17,
    // so it is replaced.
    fixture.crowd.SetMoveTarget(handle, Vector3f(15, 0, 2));
    // The walker is 0.1 from the entry, within reach, so this one step both starts the crossing
    // and advances it by 2 * 1 * 1 = 2.
    fixture.crowd.Update(1.0f);
    const NavAgentState* agent = fixture.crowd.GetAgent(handle);
    ASSERT_EQ(agent->state, kAgentOnLink);
    const LinkTraversal* traversal = fixture.crowd.GetLinkTraversal(handle);
    EXPECT_FLOAT_EQ(traversal->length, 10.0f);
    EXPECT_FLOAT_EQ(traversal->elapsed, 2.0f);
    // The part after the blend is 0.875 of 8.875, which puts x near 4.486.
    EXPECT_NEAR(agent->position.x, 3.5f + 10.0f * (2.0f - 1.125f) / (10.0f - 1.125f), 1e-4f);
}

TEST(CrowdLinks, ZeroLengthTraversalEndsAtOnceAndLeavesHeadingOnward)
{
    LinkFixture fixture(6.0f);
    const AgentHandle handle = fixture.AddWalker(Vector3f(6.5f, 0, 1.0f));
    NavAgentState* agent = fixture.crowd.GetAgent(handle);
    agent->state = kAgentOnLink;
    // The link must be nonzero, because the advancing pass skips agents whose link is 0.
    fixture.crowd.SetTraversalLink(handle, fixture.link);
    LinkTraversal& traversal = const_cast<LinkTraversal&>(*fixture.crowd.GetLinkTraversal(handle));
    traversal.entryPosition = traversal.start = Vector3f(6.5f, 0, 1.0f);
    traversal.end = Vector3f(6.5f, 0, 1.0f);
    // With length 0 the blend is 0 too, so the first step goes straight to the ending branch,
    // where u is set to 1 instead of dividing by zero.
    traversal.length = 0.0f;
    traversal.elapsed = 0.0f;
    EXPECT_TRUE(std::isinf(fixture.crowd.GetRemainingDistance(handle)));
    fixture.crowd.Update(1.0f / 60.0f);
    EXPECT_EQ(agent->state, kAgentSteering);
    EXPECT_EQ(fixture.crowd.GetLinkTraversal(handle)->link, 0u);

    // A real crossing ends with the velocity pointing from the link end to the slid point.
    LinkFixture crossing(6.0f);
    const AgentHandle walker = crossing.AddWalker(Vector3f(3.0f, 0, 2.0f));
    const NavAgentState* state = crossing.crowd.GetAgent(walker);
    bool onLink = false;
    for (int update = 0; update < 120; ++update)
    {
        crossing.crowd.Update(1.0f / 60.0f);
        // Stopping at the first update after the crossing reads the exit velocity before another
        // update steers the agent.
        if (state->state == kAgentOnLink)
            onLink = true;
        else if (onLink)
            break;
    }
    ASSERT_TRUE(onLink);
    const Vector3f away = state->position - Vector3f(6.5f, 0, 2);
    // If the slid point falls on the link end, the offset has no usable direction to compare.
    if (Magnitude(away) > 1e-4f)
    {
        EXPECT_NEAR(Dot(state->velocity, away) / (Magnitude(state->velocity) * Magnitude(away)), 1.0f, 1e-3f);
    }
}
}
