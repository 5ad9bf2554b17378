/*
 * Forwards ray queries to the Physics functions and sweeps particles, packed four lanes to a
 * packet, against collider shapes. Both particle passes take the same route: bound the valid
 * particles, gather shapes near those bounds, reject whole packets by their boxes, then sweep a
 * sphere lane by lane. The collision pass only records hits and forces, and ApplyParticleForces
 * pushes those forces into the bodies in a later call. The trigger pass writes its answer back
 * into the packets instead.
 */
#include "Runtime/Dynamics/Queries/PhysXRaycast.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Colliders/Collider.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Queries/PhysicsQuery.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Geometry/Ray.h"

namespace
{
// A particle sweeps a slightly smaller sphere a little further, so that it stops just inside
// what it hits rather than just short of it.
constexpr float kSkin = 0.151f;
constexpr float kSphereVolume = 4.1887903f;

using Box = MinMaxAABB;

bool Overlaps(const Box& a, const Box& b)
{
    return a.m_Min.x <= b.m_Max.x && a.m_Max.x >= b.m_Min.x && a.m_Min.y <= b.m_Max.y && a.m_Max.y >= b.m_Min.y && a.m_Min.z <= b.m_Max.z &&
        a.m_Max.z >= b.m_Min.z;
}

Vector3f Lower(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}

Vector3f Upper(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

struct Lane
{
    Vector3f start;
    Vector3f end;
    float radius;
    float length;        // of the segment
    Vector3f direction;  // unit; the still direction for a segment of 1e-6 or less
};

// A segment of 1e-6 or less is not divided by its own length, which could be zero. The caller
// picks the direction of such a particle: zero for collisions, straight up for the trigger test.
Lane LaneOf(const ParticlePacket& packet, int lane, const Vector3f& stillDirection = Vector3f(0.0f, 0.0f, 0.0f))
{
    Lane particle;
    particle.start = Vector3f(packet.startX[lane], packet.startY[lane], packet.startZ[lane]);
    particle.end = Vector3f(packet.endX[lane], packet.endY[lane], packet.endZ[lane]);
    particle.radius = packet.radius[lane];
    particle.length = Magnitude(particle.end - particle.start);
    particle.direction = particle.length > 1e-6f ? (particle.end - particle.start) / particle.length : stillDirection;
    return particle;
}

// The four segment boxes of a packet.
void PacketBoxes(const ParticlePacket& packet, Box boxes[4])
{
    // Unused lanes get a box too and can carry a packet through AnyOverlap, so callers must still
    // check each lane's index.
    for (int lane = 0; lane < 4; ++lane)
    {
        const Lane particle = LaneOf(packet, lane);
        const Vector3f centre = (particle.start + particle.end) * 0.5f;
        const Vector3f d = particle.end - particle.start;
        const Vector3f half = Vector3f(std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)) * 0.5f + Vector3f(particle.radius, particle.radius, particle.radius);
        boxes[lane] = { centre - half, centre + half };
    }
}

bool AnyOverlap(const Box boxes[4], const Box* candidates, size_t count)
{
    for (size_t c = 0; c < count; ++c)
        for (int lane = 0; lane < 4; ++lane)
            if (Overlaps(boxes[lane], candidates[c]))
                return true;
    return false;
}

// Bounds of every valid particle's segment, grown by the largest radius and a margin.
Box ParticleBounds(const ParticlePacket* packets, size_t stride, uint32_t packetCount, uint32_t particleCount)
{
    // Starts inverted so that the first valid lane sets both corners. With no valid lane it stays
    // inverted, and such a box overlaps nothing.
    Box bounds { Vector3f(INFINITY, INFINITY, INFINITY), Vector3f(-INFINITY, -INFINITY, -INFINITY) };
    float largest = 0.0f;
    for (uint32_t p = 0; p < packetCount; ++p)
    {
        // The stride lets this loop walk ParticleTriggerPacket arrays as well, whose elements hold
        // more than the ParticlePacket part read here.
        const ParticlePacket& packet = *reinterpret_cast<const ParticlePacket*>(reinterpret_cast<const uint8_t*>(packets) + p * stride);
        for (int lane = 0; lane < 4; ++lane)
        {
            // As an unsigned number a negative index is huge, so one comparison rejects it too: -1
            // becomes 4294967295.
            if (uint32_t(packet.index[lane]) >= particleCount)
                continue;
            const Lane particle = LaneOf(packet, lane);
            bounds.m_Min = Lower(bounds.m_Min, Lower(particle.start, particle.end));
            bounds.m_Max = Upper(bounds.m_Max, Upper(particle.start, particle.end));
            largest = std::max(largest, particle.radius);
        }
    }
    const Vector3f grow(largest + 1e-5f, largest + 1e-5f, largest + 1e-5f);
    return { bounds.m_Min - grow, bounds.m_Max + grow };
}

Box ShapeBox(const PhysicsKit::Shape& shape)
{
    Box box;
    Physics::GetShapeWorldBounds(shape, box.m_Min, box.m_Max);
    return box;
}

PhysicsKit::Pose PoseAt(const Vector3f& position)
{
    return { ToKit(position), {} };
}
}

// Appends at most one collision per valid lane, the one with the smallest sweep distance, and at
// most one force with it. Entries already in the arrays stay.
void PhysXRaycast::ParticleCollision(float deltaTime, const ParticlePacket* packets, uint32_t packetCount, uint32_t particleCount,
    const ParticleCollisionSettings& settings, dynamic_array<::ParticleCollision>& collisions, dynamic_array<ParticleForce>& forces)
{
    if (settings.maxCollisionShapes <= 0 || packetCount == 0 || GetKitScene() == nullptr)
        return;
    const Box all = ParticleBounds(packets, sizeof(ParticlePacket), packetCount, particleCount);
    // No lane was valid. The bounds are still infinite and inverted, and taking their centre would
    // give NaN.
    if (!(all.m_Min.x <= all.m_Max.x))
        return;
    dynamic_array<Physics::CollectedShape> candidates(kMemTempAlloc);
    // One capacity serves the whole batch: shapes beyond it are ignored for every packet. Zero and
    // negative limits have already returned above.
    candidates.resize_uninitialized(uint32_t(settings.maxCollisionShapes));
    const uint32_t count = Physics::CollectShapes((all.m_Min + all.m_Max) * 0.5f, (all.m_Max - all.m_Min) * 0.5f, settings.collidesWith,
        settings.collidesWithDynamic, candidates.data(), uint32_t(candidates.size()));
    if (count == 0)
        return;
    dynamic_array<Box> bounds(kMemTempAlloc);
    bounds.resize_uninitialized(count);
    for (uint32_t c = 0; c < count; ++c)
        bounds[c] = ShapeBox(*candidates[c].shape);

    for (uint32_t p = 0; p < packetCount; ++p)
    {
        const ParticlePacket& packet = packets[p];
        Box boxes[4];
        PacketBoxes(packet, boxes);
        if (!AnyOverlap(boxes, bounds.data(), count))
            continue;
        for (int lane = 0; lane < 4; ++lane)
        {
            if (uint32_t(packet.index[lane]) >= particleCount)
                continue;
            const Lane particle = LaneOf(packet, lane);
            const Vector3f travel = particle.end - particle.start;
            const float length = particle.length;
            const Vector3f& direction = particle.direction;
            const float skin = kSkin * particle.radius;
            // A radius of 0.1 gives a sphere of 0.0849 that travels 0.0151 further than the
            // segment. The floor of 1e-6 keeps the sphere's radius above zero for a particle of no
            // size.
            const PhysicsKit::Geometry sphere = PhysicsKit::SphereGeometry(std::max(particle.radius - skin, 1e-6f));

            PhysicsKit::SweepHit best;
            const Collider* bestCollider = nullptr;
            float bestKey = INFINITY;
            for (uint32_t c = 0; c < count; ++c)
            {
                const PhysicsKit::Shape& shape = *candidates[c].shape;
                const Collider* collider = static_cast<const Collider*>(shape.userData);
                // The cheap box test comes first, and the null test must stand before
                // GetIsTrigger. CollectShapes can return triggers, depending on the manager's
                // setting, so they are dropped here.
                if (!Overlaps(boxes[lane], bounds[c]) || shape.getActor() == nullptr || collider == nullptr || collider->GetIsTrigger())
                    continue;
                PhysicsKit::SweepHit hit;
                if (!PhysicsKit::sweepGeometry(ToKit(direction), length + skin, sphere, PoseAt(particle.start), shape.getGeometry(), PhysicsKit::getGlobalPose(shape),
                        hit, PhysicsKit::kHitNormal | PhysicsKit::kHitDistance | PhysicsKit::kHitMTD))
                    continue;
                // The skin is the same for every candidate, so this orders by distance. An overlap
                // at the start comes back as a negative distance and beats any hit further along;
                // on a tie the earlier candidate stays.
                if (hit.distance - skin < bestKey)
                {
                    bestKey = hit.distance - skin;
                    best = hit;
                    bestCollider = collider;
                }
            }
            // Exactly zero means touching without depth: there is no way to travel and none to
            // back out, so nothing is recorded.
            if (bestCollider == nullptr || best.distance == 0.0f)
                continue;

            Vector3f normal(best.normal.x, best.normal.y, best.normal.z);
            Vector3f position = particle.start + direction * best.distance;
            if (best.distance < 0.0f)
            {
                // Started inside: the kit gives the way in; the particle leaves the other way.
                normal = -normal;
                // The distance is negative, so negating it gives the depth. From x 4.9 in a box
                // with its face at 4.5, a sphere of 0.0849 is 0.4849 deep and ends at 4.4151.
                position = particle.start + normal * -best.distance;
            }
            Rigidbody* body = bestCollider->GetAttachedRigidbody();
            collisions.push_back({ packet.index[lane], particle.start, direction, normal, position, bestCollider->GetInstanceID(),
                body != nullptr ? body->GetInstanceID() : bestCollider->GetInstanceID() });

            // The collision is already stored, so these tests withhold only the force. The
            // division below needs a positive deltaTime, and the negated comparisons turn NaN away
            // as well.
            if (!IsPlaying() || body == nullptr || body->IsKinematic() || !(settings.colliderForce > 0.0f) || !(deltaTime > 0.0f))
                continue;
            const Vector3f velocity = travel / deltaTime;
            const float speed = Magnitude(velocity);
            const Vector3f heading = speed > 0.0f ? velocity / speed : Vector3f(0.0f, 0.0f, 0.0f);
            float magnitude = settings.colliderForce;
            // Head-on gives a factor of 1, a path 60 degrees off the normal 0.5, and a path
            // leaving the surface 0 rather than a pull.
            if (settings.multiplyColliderForceByCollisionAngle)
                magnitude *= std::max(0.0f, -Dot(heading, normal));
            if (settings.multiplyColliderForceByParticleSpeed)
                magnitude *= speed;
            if (settings.multiplyColliderForceByParticleSize)
                magnitude *= kSphereVolume * particle.radius * particle.radius * particle.radius;
            forces.push_back({ heading * magnitude, position, body });
        }
    }
}

void PhysXRaycast::ApplyParticleForces(const ParticleForce* forces, uint32_t count)
{
    PhysicsManager* manager = GetPhysicsManager();
    for (uint32_t i = 0; i < count; ++i)
    {
        const ParticleForce& record = forces[i];
        PhysicsKit::RigidDynamic* actor = record.body != nullptr ? record.body->GetKitActor() : nullptr;
        // Records that can have no effect are skipped before the manager is touched, so they do
        // not cause a wait on its fences.
        if (actor == nullptr || actor->getScene() == nullptr || (record.force.x == 0.0f && record.force.y == 0.0f && record.force.z == 0.0f))
            continue;
        if (manager != nullptr)
        {
            manager->CompletePendingFences();
            manager->SyncTransformsIfAutoSync();
        }
        // Asked again after the sync: ParticleCollision tested this in an earlier call, and the
        // body may have changed since.
        if (!record.body->IsKinematic())
            actor->addForceAtPosition(ToKit(record.force), ToKit(record.position));
    }
}

void PhysXRaycast::ParticleTriggerTest(ParticleTriggerPacket* packets, uint32_t packetCount, uint32_t particleCount, const int32_t* colliderIDs,
    uint32_t colliderCount)
{
    if (packetCount == 0 || colliderCount == 0)
        return;
    // Inverted bounds need no test of their own here: they overlap no collider, so kept stays
    // empty.
    const Box all = ParticleBounds(packets, sizeof(ParticleTriggerPacket), packetCount, particleCount);
    dynamic_array<const PhysicsKit::Shape*> kept(kMemTempAlloc);
    dynamic_array<Box> bounds(kMemTempAlloc);
    for (uint32_t i = 0; i < colliderCount; ++i)
    {
        Object* object = Object::IDToPointer(colliderIDs[i]);
        if (object == nullptr || !object->IsDerivedFrom(&Collider::s_TypeRecord))
            continue;
        const Collider& collider = *static_cast<const Collider*>(object);
        // Neither the layer nor the trigger flag is looked at; the caller's list decides, so a
        // solid collider counts too.
        if (collider.GetShape() == nullptr || collider.GetGameObjectPtr() == nullptr || !collider.GetGameObject().IsActive() || !collider.GetEnabled())
            continue;
        const Box box = ShapeBox(*collider.GetShape());
        if (!Overlaps(box, all))
            continue;
        kept.push_back(collider.GetShape());
        bounds.push_back(box);
    }
    if (kept.empty())
        return;

    for (uint32_t p = 0; p < packetCount; ++p)
    {
        ParticleTriggerPacket& packet = packets[p];
        Box boxes[4];
        PacketBoxes(packet, boxes);
        // A packet away from all kept colliders is not written, so its inside values stay as the
        // caller set them. The early returns above leave every packet that way.
        if (!AnyOverlap(boxes, bounds.data(), kept.size()))
            continue;
        for (int lane = 0; lane < 4; ++lane)
        {
            packet.inside[lane] = 0;
            if (uint32_t(packet.index[lane]) >= particleCount)
                continue;
            // A particle at rest still needs a unit direction for the sweep. Its length is then
            // 1e-6 or less, which amounts to an overlap test.
            const Lane particle = LaneOf(packet, lane, Vector3f(0.0f, 1.0f, 0.0f));
            for (size_t c = 0; c < kept.size() && packet.inside[lane] == 0; ++c)
            {
                PhysicsKit::SweepHit hit;
                // Uses the full radius without a skin, since only yes or no is kept. The loop ends
                // at the first collider hit.
                if (Overlaps(boxes[lane], bounds[c]) &&
                    PhysicsKit::sweepGeometry(ToKit(particle.direction), particle.length, PhysicsKit::SphereGeometry(particle.radius), PoseAt(particle.start), kept[c]->getGeometry(),
                        PhysicsKit::getGlobalPose(*kept[c]), hit, 0))
                    packet.inside[lane] = 1;
            }
        }
    }
}

bool PhysXRaycast::Raycast(const RaycastRay& ray, uint32_t layerMask, int32_t triggerInteraction, RaycastHit& hit, float distance)
{
    const Ray query(Vector3f(ray.origin[0], ray.origin[1], ray.origin[2]), Vector3f(ray.direction[0], ray.direction[1], ray.direction[2]));
    return Physics::Raycast(query, hit, layerMask, triggerInteraction, distance);
}

void PhysXRaycast::RaycastAll(const RaycastRay& ray, uint32_t layerMask, int32_t triggerInteraction, float distance, dynamic_array<RaycastHit>& hits)
{
    const Ray query(Vector3f(ray.origin[0], ray.origin[1], ray.origin[2]), Vector3f(ray.direction[0], ray.direction[1], ray.direction[2]));
    Physics::RaycastAll(query, layerMask, triggerInteraction, distance, hits);
}

// Prefers the rigidbody's object, so a hit on one of several colliders of a body names the body
// itself. An id that no longer resolves to a collider gives null.
GameObject* PhysXRaycast::GetGameObject(const RaycastHit& hit)
{
    Object* object = Object::IDToPointer(hit.colliderInstanceID);
    if (object == nullptr || !object->IsDerivedFrom(&Collider::s_TypeRecord))
        return nullptr;
    const Collider& collider = *static_cast<const Collider*>(object);
    if (const Rigidbody* body = collider.GetAttachedRigidbody())
        return body->GetGameObjectPtr();
    return collider.GetGameObjectPtr();
}
