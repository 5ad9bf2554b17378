/*
 * Answers ray, sweep and overlap queries on a scene: Bullet's broad phase picks candidate bodies,
 * and exact tests here, or Bullet's own ray test for other shapes, decide on each shape. For a
 * candidate shape the query's visitor runs the pre-filter, then the exact test, then hands the hit
 * to the collector. The collector's maximum distance shrinks with each closer block, and later ray
 * and sweep tests read it back. Every scene query ends in Finish, even when there was nothing to
 * search. The ray and sweep formulas work in the target shape's own space, and their callers turn
 * the results back to world space.
 */
#include "Platform/PhysicsKit/PhysicsKitQueries.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <type_traits>

#include <btBulletDynamicsCommon.h>

#include "Platform/PhysicsKit/PhysicsKitBullet.h"

namespace PhysicsKit
{
namespace
{
// Bullet cannot take a ray to infinity; nothing in a scene lies this far out.
constexpr float kFarthestRay = 1e18f;

bool ActorPassesFlags(const RigidActor& actor, uint16_t queryFlags)
{
    const uint16_t kind = actor.getType() == kActorRigidStatic ? kQueryStatic : kQueryDynamic;
    return (queryFlags & kind) != 0;
}

// Ray against a box of half extents h centred at the origin; t in [0, maxT]. A ray starting
// inside hits at 0.
bool RayBox(const btVector3& origin, const btVector3& direction, const btVector3& h, btScalar maxT, btScalar& t, btVector3& normal)
{
    // The ray is inside the box where its spans between the three pairs of faces overlap: enter is
    // the latest near crossing, exit the earliest far one. From (-3, 0, 0) along x with h = (1, 1,
    // 1), the x faces give 2 and 4 while y and z only check the origin, so t = 2 and the normal is
    // (-1, 0, 0).
    btScalar enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
    int enterAxis = -1;
    for (int axis = 0; axis < 3; ++axis)
    {
        const btScalar o = origin[axis], d = direction[axis], e = h[axis];
        if (std::fabs(d) < btScalar(1e-12))
        {
            // A ray parallel to these faces lies between them throughout or misses the box;
            // handling it here also avoids dividing by nearly zero.
            if (o < -e || o > e)
                return false;
            continue;
        }
        btScalar t0 = (-e - o) / d, t1 = (e - o) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        if (t0 > enter)
        {
            enter = t0;
            enterAxis = axis;
        }
        exit = std::min(exit, t1);
        if (enter > exit)
            return false;
    }
    if (exit < 0 || enter > maxT)
        return false;
    if (enter <= 0 || enterAxis < 0)
    {
        t = 0;
        normal = -direction;
        return true;
    }
    t = enter;
    normal.setZero();
    normal[enterAxis] = direction[enterAxis] > 0 ? btScalar(-1) : btScalar(1);
    return true;
}

// Solves t*t + 2*b*t + c = 0 for the nearer root, so the direction must be of unit length. From
// (-3, 0, 0) along x with radius 1, b = -3 and c = 8, the discriminant is 1 and t = 3 - 1 = 2. An
// origin inside the sphere hits at 0, with the normal facing back along the ray.
bool RaySphere(const btVector3& origin, const btVector3& direction, btScalar radius, btScalar maxT, btScalar& t, btVector3& normal)
{
    const btScalar b = origin.dot(direction);
    const btScalar c = origin.length2() - radius * radius;
    if (c <= 0)
    {
        t = 0;
        normal = -direction;
        return true;
    }
    if (b > 0)
        return false;
    const btScalar discriminant = b * b - c;
    if (discriminant < 0)
        return false;
    t = -b - std::sqrt(discriminant);
    if (t > maxT)
        return false;
    t = std::max(t, btScalar(0));
    normal = (origin + direction * t) / radius;
    return true;
}

// Ray against a capsule whose segment runs from -halfHeight to halfHeight along x: the first entry
// into the union of its cylinder's side and its two end spheres.
bool RayCapsule(const btVector3& origin, const btVector3& direction, btScalar radius, btScalar halfHeight, btScalar maxT, btScalar& t, btVector3& normal)
{
    bool found = false;
    // t doubles as the best distance so far, so each later part of the capsule is tested only up
    // to it.
    t = maxT;
    const btScalar a = direction.y() * direction.y() + direction.z() * direction.z();
    const btScalar b = origin.y() * direction.y() + origin.z() * direction.z();
    const btScalar c = origin.y() * origin.y() + origin.z() * origin.z() - radius * radius;
    if (c <= 0 && std::fabs(origin.x()) <= halfHeight)
    {
        t = 0;
        normal = -direction;
        return true;
    }
    // Only the y and z parts of the direction count against the endless cylinder, so a is not 1
    // here. A ray along x makes it 0 and is left to the end spheres.
    const btScalar discriminant = b * b - a * c;
    if (a > btScalar(1e-12) && discriminant >= 0)
    {
        const btScalar side = (-b - std::sqrt(discriminant)) / a;
        const btScalar x = origin.x() + direction.x() * side;
        if (side >= 0 && side <= t && std::fabs(x) <= halfHeight)
        {
            t = side;
            normal = btVector3(0, origin.y() + direction.y() * side, origin.z() + direction.z() * side) / radius;
            found = true;
        }
    }
    for (const btScalar end : { -halfHeight, halfHeight })
    {
        const btVector3 centre(end, 0, 0);
        btScalar capT = 0;
        btVector3 capNormal;
        // RaySphere accepts a distance equal to t. The strict comparison keeps the earlier hit on
        // a tie, while a first hit exactly at maxT still counts.
        if (RaySphere(origin - centre, direction, radius, t, capT, capNormal) && (!found || capT < t))
        {
            t = capT;
            normal = capNormal;
            found = true;
        }
    }
    return found;
}

// Clamps each coordinate on its own, so a point inside the box comes back unchanged, at distance
// 0. SphereBoxPenetration relies on that to tell inside from outside.
btVector3 ClosestOnBox(const btVector3& point, const btVector3& h)
{
    return btVector3(btClamped(point.x(), -h.x(), h.x()), btClamped(point.y(), -h.y(), h.y()), btClamped(point.z(), -h.z(), h.z()));
}

// Overlap of a sphere (centre in box space) with a box: depth and the normal out of the box.
bool SphereBoxPenetration(const btVector3& centre, btScalar radius, const btVector3& h, btScalar& depth, btVector3& normal, btVector3& point)
{
    const btVector3 closest = ClosestOnBox(centre, h);
    const btVector3 offset = centre - closest;
    const btScalar distance = offset.length();
    if (distance > radius)
        return false;
    if (distance > btScalar(1e-9))
    {
        depth = radius - distance;
        normal = offset / distance;
        point = closest;
        return true;
    }
    // The centre is inside: leave through the nearest face.
    int axis = 0;
    // With h = (1, 1, 1) and a centre of (0.2, -0.9, 0), y is nearest at 0.1: the normal is (0,
    // -1, 0), the depth is radius + 0.1 and the point is (0.2, -1, 0).
    btScalar nearest = BT_LARGE_FLOAT;
    for (int i = 0; i < 3; ++i)
        if (h[i] - std::fabs(centre[i]) < nearest)
        {
            nearest = h[i] - std::fabs(centre[i]);
            axis = i;
        }
    normal.setZero();
    normal[axis] = centre[axis] < 0 ? btScalar(-1) : btScalar(1);
    depth = radius + nearest;
    point = centre;
    point[axis] = normal[axis] * h[axis];
    return true;
}

// A sphere of radius r swept from p along unit d over length against a box of half extents h,
// all in box space. The rounded box is first bounded by the box grown by r; inside that bound the
// distance from the moving centre to the box is convex in t, so its first root is found by a
// minimum search and a bisection.
bool SweepSphereBox(const btVector3& p, const btVector3& d, btScalar length, btScalar r, const btVector3& h, btScalar& t, btVector3& normal,
    btVector3& point)
{
    btScalar enter = 0;
    btVector3 unused;
    if (!RayBox(p, d, h + btVector3(r, r, r), length, enter, unused))
        return false;
    btScalar exit = length;
    {
        btScalar back = 0;
        // Exit of the grown box: the entry of the reversed ray from the far end.
        const btVector3 far = p + d * length;
        // For a sweep from x = -3 over 10 along x, with h = 1 and r = 0.5, the far end is x = 7;
        // the reversed ray meets x = 1.5 after 5.5, so exit becomes 4.5.
        if (RayBox(far, -d, h + btVector3(r, r, r), length, back, unused))
            exit = length - back;
    }
    // The distance from the moving centre to the box less the radius: zero or negative while they
    // touch.
    const auto gap = [&](btScalar at) { return (p + d * at - ClosestOnBox(p + d * at, h)).length() - r; };
    const btScalar atEnter = gap(enter);
    btScalar lowest = enter;
    // Over a flat face the grown box is exact and the gap is about zero on entry. Near edges and
    // corners the grown box sticks out past the rounded one, so the contact has to be searched
    // for.
    if (atEnter > btScalar(1e-5) * (btScalar(1) + r))
    {
        btScalar a = enter, b = std::max(enter, exit);
        for (int i = 0; i < 48 && b - a > btScalar(1e-7); ++i)
        {
            // Each round keeps about 0.618 of the interval. As the gap is convex, nothing past the
            // higher of the two points can be lower, so that end may be dropped.
            const btScalar m1 = a + (b - a) * btScalar(0.381966), m2 = a + (b - a) * btScalar(0.618034);
            if (gap(m1) < gap(m2))
                b = m2;
            else
                a = m1;
        }
        lowest = btScalar(0.5) * (a + b);
        if (gap(lowest) > 0)
            return false;
        // The gap is positive at enter but not at the minimum, so first contact lies between them.
        // outside keeps a positive gap throughout, so using it stops the sphere just short of the
        // box.
        btScalar outside = enter, inside = lowest;
        for (int i = 0; i < 48 && inside - outside > btScalar(1e-7); ++i)
        {
            const btScalar middle = btScalar(0.5) * (outside + inside);
            (gap(middle) > 0 ? outside : inside) = middle;
        }
        lowest = outside;
    }
    t = lowest;
    const btVector3 centre = p + d * t;
    point = ClosestOnBox(centre, h);
    normal = centre - point;
    normal = normal.length2() > btScalar(1e-18) ? normal.normalized() : -d;
    return true;
}

// A sphere swept against a sphere, both centred in the second sphere's frame.
bool SweepSphereSphere(const btVector3& p, const btVector3& d, btScalar length, btScalar r0, btScalar r1, btScalar& t, btVector3& normal,
    btVector3& point)
{
    btVector3 unused;
    // The moving sphere shrinks to its centre and the other grows by its radius. From x = -4 along
    // x with radii 0.5 and 1, the centre meets radius 1.5 at t = 2.5, and the contact point is x =
    // -1.
    if (!RaySphere(p, d, r0 + r1, length, t, unused))
        return false;
    const btVector3 centre = p + d * t;
    normal = centre.length2() > btScalar(1e-18) ? centre.normalized() : -d;
    point = normal * r1;
    return true;
}

// Separating-axis test of two boxes; b is given in a's frame by its rotation and centre.
bool BoxesOverlap(const btVector3& ha, const btVector3& hb, const btMatrix3x3& rotation, const btVector3& centre)
{
    // The small addition keeps nearly parallel edges from reporting a false gap: their cross
    // product is close to zero, and rounding alone could then decide the edge tests.
    btMatrix3x3 absolute;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            absolute[i][j] = std::fabs(rotation[i][j]) + btScalar(1e-6);
    for (int i = 0; i < 3; ++i)
        if (std::fabs(centre[i]) > ha[i] + absolute[i].dot(hb))
            return false;
    for (int j = 0; j < 3; ++j)
    {
        const btScalar projected = std::fabs(centre.dot(rotation.getColumn(j)));
        if (projected > absolute.getColumn(j).dot(ha) + hb[j])
            return false;
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // The axis is the cross product of a's edge i and b's edge j. Both edges are
            // perpendicular to it, so only the other two half extents of each box add to its
            // reach.
            const btScalar ra = ha[i1] * absolute[i2][j] + ha[i2] * absolute[i1][j];
            const btScalar rb = hb[j1] * absolute[i][j2] + hb[j2] * absolute[i][j1];
            const btScalar distance = std::fabs(centre[i2] * rotation[i1][j] - centre[i1] * rotation[i2][j]);
            if (distance > ra + rb)
                return false;
        }
    return true;
}

// Tests sphere-sphere, box-box and sphere-box in either order. Other pairs answer true, so a
// caller must have compared the bounds first, as overlap does.
bool GeometriesOverlap(const Geometry& a, const btTransform& poseA, const Geometry& b, const btTransform& poseB)
{
    if (a.type == kGeometrySphere && b.type == kGeometrySphere)
        return (poseA.getOrigin() - poseB.getOrigin()).length() <= a.radius + b.radius;
    if (a.type == kGeometryBox && b.type == kGeometryBox)
    {
        const btTransform relative = poseA.inverseTimes(poseB);
        return BoxesOverlap(ToBullet(a.halfExtents), ToBullet(b.halfExtents), relative.getBasis(), relative.getOrigin());
    }
    const bool sphereFirst = a.type == kGeometrySphere;
    const Geometry& sphere = sphereFirst ? a : b;
    const Geometry& box = sphereFirst ? b : a;
    if (box.type != kGeometryBox || sphere.type != kGeometrySphere)
        return true;  // geometry this test does not know: the bounds decided
    const btTransform& boxPose = sphereFirst ? poseB : poseA;
    const btVector3 centre = boxPose.invXform((sphereFirst ? poseA : poseB).getOrigin());
    const btVector3 offset = centre - ClosestOnBox(centre, ToBullet(box.halfExtents));
    return offset.length2() <= btScalar(sphere.radius) * sphere.radius;
}

// Multiplying by the absolute rotation gives the axis-aligned box around a turned one: half
// extents of 1 and 0.5 turned 45 degrees about z reach 0.707 + 0.354 = 1.06 along x. A capsule
// counts as the box around it, so its bounds may be larger than needed when tilted.
btVector3 HalfExtentsAt(const Geometry& geometry, const btMatrix3x3& basis)
{
    if (geometry.type == kGeometrySphere)
        return btVector3(geometry.radius, geometry.radius, geometry.radius);
    const btMatrix3x3 absolute = basis.absolute();
    const btVector3 h = geometry.type == kGeometryCapsule ? btVector3(geometry.halfHeight + geometry.radius, geometry.radius, geometry.radius)
                                                          : ToBullet(geometry.halfExtents);
    return btVector3(absolute[0].dot(h), absolute[1].dot(h), absolute[2].dot(h));
}

// The touch and block bookkeeping every query shares.
template<class Hit>
class Collector
{
public:
    // Clears the block and the touch count first, so a reused callback carries no old results into
    // this query.
    Collector(HitCallback<Hit>& hits, const QueryFilterData& filterData, QueryFilterCallback* filter, float maxDistance)
        : maxDistance(maxDistance), m_Hits(hits), m_FilterData(filterData), m_Filter(filter)
    {
        m_Hits.hasBlock = false;
        m_Hits.nbTouches = 0;
    }

    // The hit type of a shape before its exact test; none skips it.
    QueryHitType PreFilter(const Shape& shape, const RigidActor& actor, uint16_t& hitFlags) const
    {
        if ((shape.getFlags() & kShapeSceneQuery) == 0 || !ActorPassesFlags(actor, m_FilterData.flags))
            return kQueryHitNone;
        // Without a pre-filter the shape blocks. The visitors pass a fresh copy of the hit flags
        // for each shape, so a change made for one does not reach the next.
        QueryHitType type = kQueryHitBlock;
        if (m_Filter && (m_FilterData.flags & kQueryPrefilter))
            type = m_Filter->preFilter(m_FilterData.data, &shape, &actor, hitFlags);
        return type;
    }

    // Takes an exact hit of the pre-filtered type; false once the query must stop.
    bool Add(const Hit& hit, QueryHitType type, float distance)
    {
        // The post-filter's answer replaces the earlier type, and a no-block query turns whatever
        // remains into a touch afterwards, so this order matters.
        if (m_Filter && (m_FilterData.flags & kQueryPostfilter))
            type = m_Filter->postFilter(m_FilterData.data, hit);
        if (type == kQueryHitNone)
            return true;
        if (m_FilterData.flags & kQueryNoBlock)
            type = kQueryHitTouch;
        if (type == kQueryHitBlock)
        {
            // Shapes arrive in broad-phase order, not by distance, so a later block may be nearer
            // or farther. On equal distance the first one stays.
            if (m_Hits.hasBlock && distance >= maxDistance)
                return true;
            m_Hits.block = hit;
            m_Hits.hasBlock = true;
            m_Reported = true;
            maxDistance = distance;
            return (m_FilterData.flags & kQueryAnyHit) == 0;
        }
        if (m_Hits.hasBlock && distance > maxDistance)
            return true;
        m_Reported = true;
        if (m_Hits.maxNbTouches == 0 || m_TouchesClosed)
            return true;
        m_Hits.touches[m_Hits.nbTouches++] = hit;
        if (m_Hits.nbTouches < m_Hits.maxNbTouches)
            return true;
        // A full buffer is handed over and refilled from the start. If the callback declines more,
        // the last batch stays in the buffer and the search goes on for blocks only.
        if (!m_Hits.processTouches(m_Hits.touches, m_Hits.nbTouches))
        {
            m_TouchesClosed = true;
            return true;
        }
        m_Hits.nbTouches = 0;
        return true;
    }

    // Drops buffered touches behind the closest block and hands the rest over.
    bool Finish()
    {
        if (m_Hits.hasBlock)
        {
            // These touches were buffered before the closest block was known: 2, 5 and 3 with a
            // block at 4 become 2 and 3, moved forward in place and in their old order.
            uint32_t kept = 0;
            for (uint32_t i = 0; i < m_Hits.nbTouches; ++i)
                if (Distance(m_Hits.touches[i]) <= maxDistance)
                    m_Hits.touches[kept++] = m_Hits.touches[i];
            m_Hits.nbTouches = kept;
        }
        if (m_Hits.nbTouches > 0 && !m_TouchesClosed)
            m_Hits.processTouches(m_Hits.touches, m_Hits.nbTouches);
        m_Hits.finalizeQuery();
        return m_Reported;
    }

    // Starts as the query's reach and drops to the distance of the closest block. Overlaps use 0
    // throughout, so their first block stays.
    float maxDistance;

private:
    static float Distance(const Hit& hit)
    {
        if constexpr (std::is_base_of_v<LocationHit, Hit>)
            return hit.distance;
        else
            return 0.0f;
    }

    HitCallback<Hit>& m_Hits;
    QueryFilterData m_FilterData;
    QueryFilterCallback* m_Filter;
    bool m_Reported = false;
    bool m_TouchesClosed = false;
};

// Visits, per body whose broad-phase bounds a query reaches, each of the body's shapes with its
// world transform. The visitor answers false to stop.
template<class Visit>
bool VisitShapes(const btCollisionObject& body, Visit& visit)
{
    RigidActor* actor = ActorOfBody(body);
    const btCollisionShape* root = body.getCollisionShape();
    // True means go on, so a body without an actor or a compound shape is passed over without
    // ending the query.
    if (!actor || !root || !root->isCompound())
        return true;
    const auto* compound = static_cast<const btCompoundShape*>(root);
    const btTransform& bodyPose = body.getWorldTransform();
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
    {
        const btCollisionShape* child = compound->getChildShape(i);
        Shape* shape = static_cast<Shape*>(child->getUserPointer());
        // The child transform is relative to the body, hence the product. False from the visitor
        // ends the whole query, not just this body.
        if (shape && !visit(*actor, *shape, *child, body, bodyPose * compound->getChildTransform(i)))
            return false;
    }
    return true;
}

// Visits the shapes of every body the broad phase hands over, as a ray or a bounds callback.
template<class Base, class Visit>
struct ProxyVisitor : Base
{
    explicit ProxyVisitor(Visit& visitor) : visit(visitor) {}
    bool process(const btBroadphaseProxy* proxy) override
    {
        // The flag ends the search even if the broad phase ignores the return value and keeps
        // calling.
        if (stopped)
            return false;
        stopped = !VisitShapes(*static_cast<const btCollisionObject*>(proxy->m_clientObject), visit);
        return !stopped;
    }
    Visit& visit;
    bool stopped = false;
};

// Bullet's own ray test for geometry the analytic tests do not know (meshes).
struct SingleShapeRay : btCollisionWorld::RayResultCallback
{
    // Returning the fraction makes Bullet clip the ray there, so later triangles count only if
    // they are nearer.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool) override
    {
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        normal = result.m_hitNormalLocal;
        face = result.m_localShapeInfo ? uint32_t(result.m_localShapeInfo->m_triangleIndex) : kNoFaceIndex;
        return result.m_hitFraction;
    }
    btVector3 normal;
    uint32_t face = kNoFaceIndex;
};

// Boxes, spheres and capsules are solved in the shape's own space. Rotation and translation keep
// lengths, so t holds in the world as it is and only the normal is turned back. On a miss hit is
// left untouched.
bool RayShape(const btVector3& origin, const btVector3& direction, btScalar maxT, const Geometry& geometry, const btCollisionShape& child,
    const btCollisionObject& body, const btTransform& pose, RaycastHit& hit)
{
    btScalar t = 0;
    btVector3 normal;
    if (geometry.type == kGeometryBox || geometry.type == kGeometrySphere || geometry.type == kGeometryCapsule)
    {
        const btVector3 localOrigin = pose.invXform(origin);
        const btVector3 localDirection = pose.getBasis().transpose() * direction;
        bool found;
        if (geometry.type == kGeometryBox)
            found = RayBox(localOrigin, localDirection, ToBullet(geometry.halfExtents), maxT, t, normal);
        else if (geometry.type == kGeometrySphere)
            found = RaySphere(localOrigin, localDirection, geometry.radius, maxT, t, normal);
        else
            found = RayCapsule(localOrigin, localDirection, geometry.radius, geometry.halfHeight, maxT, t, normal);
        if (!found)
            return false;
        normal = pose.getBasis() * normal;
    }
    else
    {
        // Bullet reports a fraction of this segment, so the same capped length has to turn it back
        // into a distance: 0.25 of 40 is 10. Geometry tested this way is not hit beyond 1e7.
        const btScalar length = std::min(maxT, btScalar(1e7));
        const btTransform from(btQuaternion::getIdentity(), origin);
        const btTransform to(btQuaternion::getIdentity(), origin + direction * length);
        SingleShapeRay single;
        btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(&body), &child, pose, single);
        if (!single.hasHit())
            return false;
        t = single.m_closestHitFraction * length;
        normal = single.normal;
        hit.faceIndex = single.face;
    }
    hit.distance = float(t);
    hit.position = FromBullet(origin + direction * t);
    hit.normal = FromBullet(normal);
    return true;
}

// Fills the fields Bullet's ray traversal reads, so it must run before rayTest. A zero component
// gets a huge inverse instead of a division by zero. The limit stays at the full reach; the exact
// tests apply the shorter one.
void InitRayCallback(btBroadphaseRayCallback& callback, const btVector3& direction, float distance)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        callback.m_rayDirectionInverse[axis] = direction[axis] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[axis];
        callback.m_signs[axis] = callback.m_rayDirectionInverse[axis] < 0;
    }
    callback.m_lambda_max = distance;
}
}

bool raycast(const Scene& scene, const Vec3& origin, const Vec3& unitDirection, float distance, HitCallback<RaycastHit>& hits, uint16_t hitFlags,
    const QueryFilterData& filterData, QueryFilterCallback* filter)
{
    const float reach = std::min(distance, kFarthestRay);
    Collector<RaycastHit> collector(hits, filterData, filter, reach);
    // Written this way round so that NaN is turned away along with negative distances; Finish
    // still runs, so the callback is told that the query ended.
    if (!(reach >= 0.0f))
        return collector.Finish();
    const btVector3 from = ToBullet(origin);
    const btVector3 direction = ToBullet(unitDirection);
    auto visit = [&](RigidActor& actor, Shape& shape, const btCollisionShape& child, const btCollisionObject& body, const btTransform& pose) {
        uint16_t flags = hitFlags;
        const QueryHitType type = collector.PreFilter(shape, actor, flags);
        if (type == kQueryHitNone)
            return true;
        RaycastHit hit;
        hit.actor = &actor;
        hit.shape = &shape;
        hit.flags = flags & (kHitPosition | kHitNormal | kHitDistance | kHitUV);
        if (!RayShape(from, direction, collector.maxDistance, shape.getGeometry(), child, body, pose, hit))
            return true;
        return collector.Add(hit, type, hit.distance);
    };
    ProxyVisitor<btBroadphaseRayCallback, decltype(visit)> rays(visit);
    InitRayCallback(rays, direction, reach);
    BulletWorldOf(scene).getBroadphase()->rayTest(from, from + direction * reach, rays);
    return collector.Finish();
}

bool sweep(const Scene& scene, const Geometry& geometry, const Pose& pose, const Vec3& unitDirection, float distance, HitCallback<SweepHit>& hits,
    uint16_t hitFlags, const QueryFilterData& filterData, QueryFilterCallback* filter)
{
    const float reach = std::min(distance, kFarthestRay);
    Collector<SweepHit> collector(hits, filterData, filter, reach);
    if (!(reach >= 0.0f) || geometry.type != kGeometrySphere)
        return collector.Finish();
    const Bounds start = getWorldBounds(geometry, pose);
    const btVector3 travel = ToBullet(unitDirection) * reach;
    btVector3 boundsMin = ToBullet(start.minimum), boundsMax = ToBullet(start.maximum);
    // The bounds cover both ends of the path and so everything between: x from -1 to 1 moved by 5
    // gives -1 to 6. A slanted path takes in far more than the sphere touches, so the exact test
    // decides.
    boundsMin.setMin(ToBullet(start.minimum) + travel);
    boundsMax.setMax(ToBullet(start.maximum) + travel);
    auto visit = [&](RigidActor& actor, Shape& shape, const btCollisionShape&, const btCollisionObject&, const btTransform& shapePose) {
        uint16_t flags = hitFlags;
        const QueryHitType type = collector.PreFilter(shape, actor, flags);
        if (type == kQueryHitNone)
            return true;
        SweepHit hit;
        if (!sweepGeometry(unitDirection, collector.maxDistance, geometry, pose, shape.getGeometry(), FromBullet(shapePose), hit, flags))
            return true;
        hit.actor = &actor;
        hit.shape = &shape;
        return collector.Add(hit, type, hit.distance);
    };
    ProxyVisitor<btBroadphaseAabbCallback, decltype(visit)> visitor(visit);
    BulletWorldOf(scene).getBroadphase()->aabbTest(boundsMin, boundsMax, visitor);
    return collector.Finish();
}

bool overlap(const Scene& scene, const Geometry& geometry, const Pose& pose, HitCallback<OverlapHit>& hits, const QueryFilterData& filterData,
    QueryFilterCallback* filter)
{
    Collector<OverlapHit> collector(hits, filterData, filter, 0.0f);
    const Bounds bounds = getWorldBounds(geometry, pose);
    const btTransform queryPose = ToBullet(pose);
    auto visit = [&](RigidActor& actor, Shape& shape, const btCollisionShape& child, const btCollisionObject&, const btTransform& shapePose) {
        btVector3 childMin, childMax;
        child.getAabb(shapePose, childMin, childMax);
        // The broad phase knows only the bounds of the whole body, so each shape's own are checked
        // here. GeometriesOverlap relies on this for pairs it has no test for.
        if (!TestAabbAgainstAabb2(childMin, childMax, ToBullet(bounds.minimum), ToBullet(bounds.maximum)))
            return true;
        uint16_t flags = 0;
        const QueryHitType type = collector.PreFilter(shape, actor, flags);
        if (type == kQueryHitNone || !GeometriesOverlap(geometry, queryPose, shape.getGeometry(), shapePose))
            return true;
        OverlapHit hit;
        hit.actor = &actor;
        hit.shape = &shape;
        return collector.Add(hit, type, 0.0f);
    };
    ProxyVisitor<btBroadphaseAabbCallback, decltype(visit)> visitor(visit);
    BulletWorldOf(scene).getBroadphase()->aabbTest(ToBullet(bounds.minimum), ToBullet(bounds.maximum), visitor);
    return collector.Finish();
}

// A shape without an actor has only its local pose, which is then returned as it is.
Pose getGlobalPose(const Shape& shape)
{
    const RigidActor* actor = shape.getActor();
    const btTransform local = ToBullet(shape.getLocalPose());
    return FromBullet(actor ? ToBullet(actor->getGlobalPose()) * local : local);
}

// The box is centred on the pose's position. An inflation of 3 scales the half extents by 1.02; 1
// or less leaves them alone.
Bounds getWorldBounds(const Geometry& geometry, const Pose& pose, float inflation)
{
    const btTransform transform = ToBullet(pose);
    btVector3 half = HalfExtentsAt(geometry, transform.getBasis());
    // Inflation grows the bounds by a hundredth of their size per unit above 1.
    half *= btScalar(1) + btScalar(0.01) * btScalar(std::max(inflation - 1.0f, 0.0f));
    return { FromBullet(transform.getOrigin() - half), FromBullet(transform.getOrigin() + half) };
}

// Moves a sphere against a sphere or a box; other pairs return false with hit untouched. The work
// is done in geometry1's space and turned back at the end. The hit's actor and shape are left to
// the caller, as sweep shows.
bool sweepGeometry(const Vec3& unitDirection, float distance, const Geometry& geometry0, const Pose& pose0, const Geometry& geometry1,
    const Pose& pose1, SweepHit& hit, uint16_t hitFlags)
{
    if (geometry0.type != kGeometrySphere || (geometry1.type != kGeometrySphere && geometry1.type != kGeometryBox))
        return false;
    const btTransform other = ToBullet(pose1);
    const btVector3 start = other.invXform(ToBullet(pose0.p));
    const btVector3 direction = other.getBasis().transpose() * ToBullet(unitDirection);
    const btScalar radius = geometry0.radius;

    btScalar depth = 0;
    btVector3 normal, point;
    bool overlapping;
    if (geometry1.type == kGeometryBox)
        overlapping = SphereBoxPenetration(start, radius, ToBullet(geometry1.halfExtents), depth, normal, point);
    else
    {
        const btScalar apart = start.length();
        overlapping = apart <= radius + geometry1.radius;
        if (overlapping)
        {
            depth = radius + geometry1.radius - apart;
            normal = apart > btScalar(1e-9) ? start / apart : -direction;
            point = normal * geometry1.radius;
        }
    }
    btScalar t = 0;
    // With kHitMTD a starting overlap reports its depth as a negative distance: radii of 0.5 and 1
    // with centres 1.2 apart give -0.3. Without the flag the sweep below works out normal and
    // point afresh and reports such an overlap at distance 0.
    if (overlapping && (hitFlags & kHitMTD))
    {
        t = -depth;
        normal = -normal;
    }
    else
    {
        const bool found = geometry1.type == kGeometryBox ? SweepSphereBox(start, direction, distance, radius, ToBullet(geometry1.halfExtents), t, normal, point)
                                                           : SweepSphereSphere(start, direction, distance, radius, geometry1.radius, t, normal, point);
        if (!found)
            return false;
    }
    hit.distance = float(t);
    hit.normal = FromBullet(other.getBasis() * normal);
    hit.position = FromBullet(other * point);
    hit.faceIndex = kNoFaceIndex;
    hit.flags = hitFlags & (kHitPosition | kHitNormal | kHitDistance);
    return true;
}
}
