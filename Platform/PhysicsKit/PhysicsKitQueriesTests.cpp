/*
 * Runs the scene queries against small scenes whose answers can be worked out by hand, and
 * compares hit shapes, distances and normals with those numbers. The fixture creates a foundation,
 * a physics object, a material and a scene for each test; tests place actors in that scene, most
 * through AddStatic, and query it straight away without a simulation step. Some tests call
 * sweepGeometry or getWorldBounds on bare geometries instead. WordFilter and CountingTouches stand
 * on the caller's side of a query, one choosing the hit type and the other taking the touches in
 * batches.
 */
#include "Platform/PhysicsKit/PhysicsKitQueries.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

using namespace PhysicsKit;

namespace
{
struct SilentErrors : ErrorCallback
{
    // Reports are dropped, so a failure shows only through what the tests expect.
    void reportError(int32_t, const char*, const char*, int32_t) override {}
};

struct AlignedHeap : AllocatorCallback
{
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up to
    // 16: 20 bytes become 32, and 32 stay 32.
    void* allocate(size_t size, const char*, const char*, int32_t) override { return std::aligned_alloc(16, (size + 15) & ~size_t(15)); }
    void deallocate(void* pointer) override { std::free(pointer); }
};

// Answers the type stored in each shape's query word0 (0 none, 1 touch, 2 block); counts calls.
struct WordFilter : QueryFilterCallback
{
    QueryHitType preFilter(const FilterData&, const Shape* shape, const RigidActor*, uint16_t&) override
    {
        ++preCalls;
        // The word is cast unchecked, so a shape used with this filter must hold 0, 1 or 2 there.
        return QueryHitType(shape->getQueryFilterData().word0);
    }
    QueryHitType postFilter(const FilterData&, const QueryHit& hit) override
    {
        ++postCalls;
        // The cast holds for ray and sweep hits, which derive from LocationHit; an OverlapHit does
        // not, so this filter must not post-filter an overlap. A hit at distance 0 is dropped
        // whatever the word says.
        return static_cast<const LocationHit&>(hit).distance == 0.0f ? kQueryHitNone : QueryHitType(hit.shape->getQueryFilterData().word0);
    }
    int preCalls = 0;
    int postCalls = 0;
};

// Keeps every touch handed over, 16 at a time.
struct CountingTouches : HitCallback<RaycastHit>
{
    // The base only stores the pointer, so it may be given the buffer before the buffer itself is
    // constructed.
    CountingTouches() : HitCallback<RaycastHit>(buffer, 16) {}
    bool processTouches(const RaycastHit* hits, uint32_t count) override
    {
        ++batches;
        // The hits are copied out because the next batch uses the same buffer again.
        collected.insert(collected.end(), hits, hits + count);
        // True lets the query go on after a full buffer; false would end it at 16 touches.
        return true;
    }
    RaycastHit buffer[16];
    std::vector<RaycastHit> collected;
    int batches = 0;
};

// GoogleTest constructs a fresh fixture for every test, so no test sees the actors of another.
class PhysicsKitQueriesTest : public ::testing::Test
{
protected:
    PhysicsKitQueriesTest()
    {
        // The foundation takes the allocator and error callback, which are members and therefore
        // already constructed here and still alive when the destructor body releases the
        // foundation.
        foundation = CreateFoundation(kVersion, allocator, errors);
        physics = CreatePhysics(kVersion, *foundation, TolerancesScale());
        material = physics->createMaterial(0.6f, 0.6f, 0.0f);
        scene = physics->createScene(SceneDesc());
    }
    ~PhysicsKitQueriesTest() override
    {
        // Teardown runs against the order of creation: actors, scene, physics, then foundation.
        for (RigidActor* actor : actors)
            actor->release();
        scene->release();
        physics->release();
        foundation->release();
    }

    // Places an unrotated static actor with one shape in the scene and returns the shape for
    // comparison with hits. The query type goes into word0, which has an effect only when a filter
    // such as WordFilter reads it.
    Shape* AddStatic(const Geometry& geometry, Vec3 position, uint32_t queryType = kQueryHitBlock, uint32_t flags = kShapeSimulation | kShapeSceneQuery)
    {
        RigidStatic* actor = physics->createRigidStatic({ position, {} });
        Shape* shape = physics->createShape(geometry, *material, flags);
        FilterData words;
        words.word0 = queryType;
        shape->setQueryFilterData(words);
        actor->attachShape(*shape);
        scene->addActor(*actor);
        actors.push_back(actor);
        return shape;
    }

    SilentErrors errors;
    AlignedHeap allocator;
    Foundation* foundation;
    Physics* physics;
    Material* material;
    Scene* scene;
    // Actors the destructor releases; a test that creates its own actor must add it here too.
    std::vector<RigidActor*> actors;
};

constexpr Vec3 kAlongX { 1.0f, 0.0f, 0.0f };

TEST_F(PhysicsKitQueriesTest, ClosestHitIsTheNearestShapeOnTheRay)
{
    // The farther box is added first, so a query that simply kept the first shape added would
    // fail.
    AddStatic(BoxGeometry({ 1.0f, 1.0f, 1.0f }), { 10.0f, 0.0f, 0.0f });
    Shape* nearer = AddStatic(SphereGeometry(0.5f), { 5.0f, 0.0f, 0.0f });
    RaycastBuffer hits;
    ASSERT_TRUE(raycast(*scene, {}, kAlongX, 100.0f, hits));
    ASSERT_TRUE(hits.hasBlock);
    EXPECT_EQ(hits.block.shape, nearer);
    EXPECT_EQ(hits.block.actor, nearer->getActor());
    // The sphere's near side is at 5 - 0.5 = 4.5, in front of the box face at 9.
    EXPECT_FLOAT_EQ(hits.block.distance, 4.5f);
    EXPECT_FLOAT_EQ(hits.block.position.x, 4.5f);
    EXPECT_FLOAT_EQ(hits.block.normal.x, -1.0f);
    EXPECT_EQ(hits.block.faceIndex, kNoFaceIndex);

    // Out of reach, or behind the origin, is no hit; an infinite ray reaches everything.
    EXPECT_FALSE(raycast(*scene, {}, kAlongX, 4.0f, hits));
    // The buffer still holds the block of the first ray, so a false here also shows that an
    // earlier hit does not leak into a new query.
    EXPECT_FALSE(raycast(*scene, {}, { -1.0f, 0.0f, 0.0f }, 100.0f, hits));
    EXPECT_TRUE(raycast(*scene, { -1e6f, 0.0f, 0.0f }, kAlongX, INFINITY, hits));
}

TEST_F(PhysicsKitQueriesTest, RotatedBoxAndRayFromInside)
{
    // The quaternion takes the sine and cosine of half the angle: 45 degrees is 0.7853982 radians,
    // half of it 0.3926991.
    Pose pose { { 5.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, std::sin(0.3926991f), std::cos(0.3926991f) } };  // 45 degrees about z
    RigidStatic* actor = physics->createRigidStatic(pose);
    Shape* shape = physics->createShape(BoxGeometry({ 1.0f, 1.0f, 1.0f }), *material);
    actor->attachShape(*shape);
    scene->addActor(*actor);
    actors.push_back(actor);

    RaycastBuffer hits;
    ASSERT_TRUE(raycast(*scene, {}, kAlongX, 100.0f, hits));
    // Turned by 45 degrees, the box points an edge at the ray, sqrt(2) from its centre, so the hit
    // is at about 3.586.
    EXPECT_NEAR(hits.block.distance, 5.0f - std::sqrt(2.0f), 1e-5f);
    // The ray meets the edge between two faces whose normals differ only in the sign of y. Either
    // is a valid answer, so x alone is checked.
    EXPECT_NEAR(hits.block.normal.x, -std::sqrt(0.5f), 1e-5f);

    // A ray from inside the box reports it at distance 0.
    ASSERT_TRUE(raycast(*scene, { 5.0f, 0.0f, 0.0f }, kAlongX, 100.0f, hits));
    EXPECT_EQ(hits.block.distance, 0.0f);
}

// Rotates v by the unit quaternion q.
Vec3 Rotate(const Quat& q, const Vec3& v)
{
    // t is twice the cross product of q's vector part and v; the result is v + w * t +
    // cross(q.xyz, t). This holds only for a unit quaternion.
    const Vec3 t { 2.0f * (q.y * v.z - q.z * v.y), 2.0f * (q.z * v.x - q.x * v.z), 2.0f * (q.x * v.y - q.y * v.x) };
    return { v.x + q.w * t.x + q.y * t.z - q.z * t.y, v.y + q.w * t.y + q.z * t.x - q.x * t.z, v.z + q.w * t.z + q.x * t.y - q.y * t.x };
}

TEST_F(PhysicsKitQueriesTest, RaysGrazingEdgesAndCornersOfARotatedBoxAreDecidedExactly)
{
    // A box turned 40 degrees about (1, 2, 3) / sqrt(14); each ray passes a millimetre inside or
    // outside one of its edges or corners, at right angles to the outward diagonal there.
    const float half = std::sin(0.3490659f), root = std::sqrt(14.0f);
    // The vector part is the unit axis times the sine of half the angle, 20 degrees or 0.3490659
    // radians.
    const Pose pose { { 3.0f, -2.0f, 7.0f }, { half / root, 2.0f * half / root, 3.0f * half / root, std::cos(0.3490659f) } };
    RigidStatic* actor = physics->createRigidStatic(pose);
    actor->attachShape(*physics->createShape(BoxGeometry({ 1.0f, 0.5f, 2.0f }), *material));
    scene->addActor(*actor);
    actors.push_back(actor);

    // Components of unit diagonals: two equal ones for an edge, three for a corner.
    const float edge = std::sqrt(0.5f), corner = std::sqrt(1.0f / 3.0f);
    struct Case
    {
        Vec3 point;     // on the box, in its frame
        Vec3 outward;   // unit diagonal out of the box there
        float offset;   // along outward: negative cuts into the box
    };
    const Case cases[] = {
        { { 1.0f, 0.5f, 0.0f }, { edge, edge, 0.0f }, -1e-3f },
        { { 1.0f, 0.5f, 0.0f }, { edge, edge, 0.0f }, 1e-3f },
        { { -1.0f, 0.5f, 2.0f }, { -corner, corner, corner }, -1e-3f },
        { { -1.0f, 0.5f, 2.0f }, { -corner, corner, corner }, 1e-3f },
    };
    for (const Case& c : cases)
    {
        // Along (outward.y, -outward.x, 0) normalised: at right angles to the diagonal.
        const float across = std::sqrt(c.outward.x * c.outward.x + c.outward.y * c.outward.y);
        // The dot product with outward is x * y - y * x = 0, so the ray keeps its offset from the
        // edge or corner at its closest point.
        const Vec3 direction { c.outward.y / across, -c.outward.x / across, 0.0f };
        // The start lies 10 units before the closest point, in the box's frame.
        const Vec3 start { c.point.x + c.outward.x * c.offset - direction.x * 10.0f, c.point.y + c.outward.y * c.offset - direction.y * 10.0f,
            c.point.z + c.outward.z * c.offset - direction.z * 10.0f };
        const Vec3 turned = Rotate(pose.q, start);
        RaycastBuffer hits;
        // The start is rotated and then moved by the box's position; the direction is only
        // rotated.
        const bool hit = raycast(*scene, { turned.x + pose.p.x, turned.y + pose.p.y, turned.z + pose.p.z }, Rotate(pose.q, direction), 100.0f, hits);
        EXPECT_EQ(hit, c.offset < 0.0f) << "offset " << c.offset << " at (" << c.point.x << ", " << c.point.y << ", " << c.point.z << ")";
        if (hit)
        {
            // A ray cutting 0.001 deep enters the box up to 0.001 before the closest point, which
            // the tolerance allows for.
            EXPECT_NEAR(hits.block.distance, 10.0f, 2e-3f);
        }
    }
}

TEST_F(PhysicsKitQueriesTest, MovedStaticActorIsFoundAtItsNewPlace)
{
    Shape* shape = AddStatic(SphereGeometry(1.0f), { 5.0f, 0.0f, 0.0f });
    // No step runs between the move and the query, so the move itself has to bring the bounds used
    // by queries up to date.
    shape->getActor()->setGlobalPose({ { 0.0f, 0.0f, 5.0f }, {} });
    RaycastBuffer hits;
    EXPECT_FALSE(raycast(*scene, {}, kAlongX, 100.0f, hits));
    ASSERT_TRUE(raycast(*scene, {}, { 0.0f, 0.0f, 1.0f }, 100.0f, hits));
    EXPECT_FLOAT_EQ(hits.block.distance, 4.0f);
    // A grown shape is found by its new size.
    shape->setGeometry(SphereGeometry(3.0f));
    // With radius 3 around z = 5 the sphere spans z from 2 to 8, so a ray at z = 0 still misses.
    // The next one, at z = 3, hits, though it would have missed the old span of 4 to 6.
    EXPECT_FALSE(raycast(*scene, { -10.0f, 0.0f, 0.0f }, kAlongX, 100.0f, hits));
    EXPECT_TRUE(raycast(*scene, { -10.0f, 0.0f, 3.0f }, kAlongX, 100.0f, hits));
}

TEST_F(PhysicsKitQueriesTest, FiltersDecideTouchBlockAndSkip)
{
    // Along x: a touch at 2, a skipped shape at 4, a block at 6, a touch behind the block at 8,
    // and a shape without the query flag at 1.
    AddStatic(SphereGeometry(0.5f), { 2.0f, 0.0f, 0.0f }, kQueryHitTouch);
    AddStatic(SphereGeometry(0.5f), { 4.0f, 0.0f, 0.0f }, kQueryHitNone);
    Shape* block = AddStatic(SphereGeometry(0.5f), { 6.0f, 0.0f, 0.0f }, kQueryHitBlock);
    AddStatic(SphereGeometry(0.5f), { 8.0f, 0.0f, 0.0f }, kQueryHitTouch);
    AddStatic(SphereGeometry(0.5f), { 1.0f, 0.0f, 0.0f }, kQueryHitBlock, kShapeSimulation);
    WordFilter filter;
    QueryFilterData data;
    data.flags = kQueryStatic | kQueryPrefilter | kQueryPostfilter;
    HitBuffer<RaycastHit, 8> hits;
    ASSERT_TRUE(raycast(*scene, {}, kAlongX, 100.0f, hits, kHitDefault, data, &filter));
    EXPECT_EQ(hits.block.shape, block);
    // Only the touch in front of the block is kept; the one at 8 lies behind the block's surface
    // at 5.5 and is left out.
    ASSERT_EQ(hits.nbTouches, 1u);
    EXPECT_FLOAT_EQ(hits.touches[0].distance, 1.5f);
    // The shape without the query flag never reaches the filter. The other four do, even the one
    // behind the block, since pre-filtering comes before the exact test.
    EXPECT_EQ(filter.preCalls, 4);

    // The post-filter drops a hit at distance 0; dynamic-only queries skip static actors.
    ASSERT_FALSE(raycast(*scene, { 6.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 0.0f }, 100.0f, hits, kHitDefault, data, &filter));
    data.flags = kQueryDynamic;
    EXPECT_FALSE(raycast(*scene, {}, kAlongX, 100.0f, hits, kHitDefault, data));
}

TEST_F(PhysicsKitQueriesTest, TouchesBeyondTheBufferAreHandedOverInBatches)
{
    for (int i = 0; i < 40; ++i)
        AddStatic(BoxGeometry({ 0.25f, 0.25f, 0.25f }), { float(i + 1), 0.0f, 0.0f });
    QueryFilterData data;
    // Without a filter these boxes would block; this flag turns every hit into a touch.
    data.flags = kQueryStatic | kQueryNoBlock;
    CountingTouches hits;
    ASSERT_TRUE(raycast(*scene, {}, kAlongX, 100.0f, hits, kHitDefault, data));
    EXPECT_EQ(hits.collected.size(), 40u);
    // 40 touches through a buffer of 16 make batches of 16, 16 and 8, the last one handed over at
    // the end of the query.
    EXPECT_EQ(hits.batches, 3);
    EXPECT_FALSE(hits.hasBlock);
}

TEST_F(PhysicsKitQueriesTest, SphereSweepsMeetFacesEdgesAndSpheres)
{
    struct Case
    {
        const char* name;
        Geometry target;
        Vec3 start;
        Vec3 direction;
        float distance;   // negative: no hit
        Vec3 normal;
    };
    const float diagonal = std::sqrt(0.5f);
    // Each distance is where the centre of the sphere of radius 0.5 stops. Facing the box it stops
    // at x = -1.5, after 3.5. At the edge it touches along the diagonal, so the centre stops 0.354
    // before x = -1, after 3.646. At y = 1.6 it passes above the 1.5 at which it could still
    // touch.
    const Case cases[] = {
        { "box face", BoxGeometry({ 1.0f, 1.0f, 1.0f }), { -5.0f, 0.0f, 0.0f }, kAlongX, 3.5f, { -1.0f, 0.0f, 0.0f } },
        { "box edge", BoxGeometry({ 1.0f, 1.0f, 1.0f }), { -5.0f, 1.0f + 0.5f * diagonal, 0.0f }, kAlongX, 4.0f - 0.5f * diagonal,
            { -diagonal, diagonal, 0.0f } },
        { "box missed", BoxGeometry({ 1.0f, 1.0f, 1.0f }), { -5.0f, 1.6f, 0.0f }, kAlongX, -1.0f, {} },
        { "sphere", SphereGeometry(1.0f), { -5.0f, 0.0f, 0.0f }, kAlongX, 3.5f, { -1.0f, 0.0f, 0.0f } },
        { "too short", SphereGeometry(1.0f), { -5.0f, 0.0f, 0.0f }, kAlongX, -1.0f, {} },
    };
    for (const Case& c : cases)
    {
        SweepHit hit;
        // The first letter of the name selects the short reach: contact would come at 3.5, beyond
        // 3. A new case whose name starts with t gets the short reach as well.
        const float reach = c.name[0] == 't' ? 3.0f : 10.0f;
        const bool found = sweepGeometry(c.direction, reach, SphereGeometry(0.5f), { c.start, {} }, c.target, {}, hit);
        ASSERT_EQ(found, c.distance >= 0.0f) << c.name;
        if (!found)
            continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.name;
        EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-3f) << c.name;
        EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-3f) << c.name;
    }
}

TEST_F(PhysicsKitQueriesTest, InitialOverlapOfASweepGivesTheDepthWithMTD)
{
    SweepHit hit;
    const Pose inside { { 0.0f, 1.2f, 0.0f }, {} };
    ASSERT_TRUE(sweepGeometry(kAlongX, 5.0f, SphereGeometry(0.5f), inside, BoxGeometry({ 1.0f, 1.0f, 1.0f }), {}, hit, kHitDefault | kHitMTD));
    // The sphere's lowest point is at 1.2 - 0.5 = 0.7 and the box's top at 1, giving a depth of
    // 0.3. The normal points down, from the sphere into the box.
    EXPECT_NEAR(hit.distance, -0.3f, 1e-5f);
    EXPECT_NEAR(hit.normal.y, -1.0f, 1e-5f);
    ASSERT_TRUE(sweepGeometry(kAlongX, 5.0f, SphereGeometry(0.5f), inside, BoxGeometry({ 1.0f, 1.0f, 1.0f }), {}, hit));
    EXPECT_EQ(hit.distance, 0.0f);
}

TEST_F(PhysicsKitQueriesTest, SceneSweepAndOverlapFindTheRightShapes)
{
    Shape* box = AddStatic(BoxGeometry({ 1.0f, 1.0f, 1.0f }), { 5.0f, 0.0f, 0.0f });
    Shape* sphere = AddStatic(SphereGeometry(1.0f), { 0.0f, 0.0f, 5.0f });
    SweepBuffer swept;
    ASSERT_TRUE(sweep(*scene, SphereGeometry(0.5f), {}, kAlongX, 10.0f, swept));
    EXPECT_EQ(swept.block.shape, box);
    // The box's near face is at 4 and the sphere's radius is 0.5; the other shape, at z = 5, is
    // off the path.
    EXPECT_NEAR(swept.block.distance, 3.5f, 1e-4f);

    // A box rotated 45 degrees about y reaches the sphere's side only by its corner.
    const float half = std::sin(0.3926991f);
    // The turned box reaches z = 2.75 + 1.414 = 4.164, past the sphere's near side at 4; unturned
    // it would end at 3.75.
    const Pose turned { { 0.0f, 0.0f, 2.75f }, { 0.0f, half, 0.0f, std::cos(0.3926991f) } };
    OverlapBufferN<4> found;
    ASSERT_TRUE(overlap(*scene, BoxGeometry({ 1.0f, 1.0f, 1.0f }), turned, found));
    // The hit may arrive as a block or as a touch; the test accepts either, but only one in total.
    ASSERT_EQ(found.nbTouches + (found.hasBlock ? 1u : 0u), 1u);
    EXPECT_EQ((found.hasBlock ? found.block : found.touches[0]).shape, sphere);
    // Half the size reaches only 2.5 + 0.707 = 3.207, short of the sphere.
    const Pose turnedShort { { 0.0f, 0.0f, 2.5f }, turned.q };
    EXPECT_FALSE(overlap(*scene, BoxGeometry({ 0.5f, 0.5f, 0.5f }), turnedShort, found));
}

TEST_F(PhysicsKitQueriesTest, WorldBoundsOfRotatedBoxAndGlobalPose)
{
    const float half = std::sin(0.3926991f);
    const Pose turned { { 1.0f, 2.0f, 3.0f }, { 0.0f, 0.0f, half, std::cos(0.3926991f) } };
    const Bounds bounds = getWorldBounds(BoxGeometry({ 1.0f, 1.0f, 2.0f }), turned);
    // Turning about z widens x from 1 to sqrt(2) and leaves z at 2. The default inflation of 1
    // adds no margin to these figures.
    EXPECT_NEAR(bounds.maximum.x - 1.0f, std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(bounds.maximum.z - 3.0f, 2.0f, 1e-5f);

    Shape* shape = AddStatic(SphereGeometry(1.0f), { 1.0f, 0.0f, 0.0f });
    shape->setLocalPose({ { 0.0f, 2.0f, 0.0f }, {} });
    // The y comes from the shape's local pose and the x from its actor's pose, so both must be
    // composed.
    EXPECT_FLOAT_EQ(getGlobalPose(*shape).p.y, 2.0f);
    EXPECT_FLOAT_EQ(getGlobalPose(*shape).p.x, 1.0f);
}
}

TEST_F(PhysicsKitQueriesTest, CapsulesAreHitAlongTheirLength)
{
    AddStatic(CapsuleGeometry(0.5f, 1.0f), { 10.0f, 0.0f, 0.0f });
    RaycastBuffer hits;
    ASSERT_TRUE(raycast(*scene, {}, kAlongX, 100.0f, hits));
    // The capsule lies along x and ends at 10 - 1 - 0.5 = 8.5.
    EXPECT_NEAR(hits.block.distance, 8.5f, 1e-4f);
    // At x = 10.9 the ray meets the straight part, which runs from 9 to 11, so it stops at the
    // radius, 5 - 0.5 = 4.5, with the normal straight up. At 11.6 it passes the far end at 11.5.
    ASSERT_TRUE(raycast(*scene, { 10.9f, 5.0f, 0.0f }, { 0.0f, -1.0f, 0.0f }, 100.0f, hits));
    EXPECT_NEAR(hits.block.distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hits.block.normal.y, 1.0f, 1e-4f);
    EXPECT_FALSE(raycast(*scene, { 11.6f, 5.0f, 0.0f }, { 0.0f, -1.0f, 0.0f }, 100.0f, hits));
}
