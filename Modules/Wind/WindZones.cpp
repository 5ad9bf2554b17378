/*
 * Turns the active wind zones into one wind vector for a box, by walking the circular list and
 * summing direction times strength for the zones of the asked mode. A spherical zone blows away
 * from its centre at full strength wherever it reaches; a directional one blows along its
 * transform's z axis at any distance. The pulse fields are not applied here.
 */
#include "Modules/Wind/WindZones.h"

#include <cmath>

#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LazyGlobal.h"

namespace
{
LazyGlobal<ActiveWindZoneNode> s_ActiveZones(kMemWind, 16, "", "");
}

ActiveWindZoneNode& GetActiveWindZones()
{
    return *s_ActiveZones.Create();
}

bool ComputeWindZoneForce(const WindZoneDescription& zone, const AABB& box, Vector3f& direction, float& strength)
{
    if (zone.transform == nullptr)
        return false;
    const Vector3f position = zone.transform->GetPosition();
    Vector3f towards;
    if (zone.mode != 0)
    {
        const float radiusSquared = zone.radius * zone.radius;
        // The rim is outside: radius 10 at distance 10 gives 1 - 100 / 100 = 0. Testing the radius
        // first keeps a zero out of the division.
        if (radiusSquared <= 0.0f || 1.0f - AABBDistanceSquared(position, box) / radiusSquared <= 0.0f)
            return false;
        const Vector3f target(box.m_Center.x, box.m_Center.y + box.m_Extent.y * 0.5f, box.m_Center.z);
        towards = target - position;
    }
    else
        towards = zone.transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
    // A zone at the target point has no direction and blows nowhere.
    const float length = Magnitude(towards);
    // Written as a negation so that a NaN length is refused too.
    if (!(length > 0.0f))
        return false;
    direction = towards * (1.0f / length);
    strength = zone.strength;
    return true;
}

Vector3f ComputeWindAtPosition(const ActiveWindZoneNode& list, const AABB& box, int32_t mode)
{
    Vector3f wind(0.0f, 0.0f, 0.0f);
    // An empty list ends at once, since its head points to itself; the null test also ends a chain
    // that is not closed.
    for (const ActiveWindZoneNode* node = list.next; node != &list && node != nullptr; node = node->next)
    {
        Vector3f direction;
        float strength = 0.0f;
        if (node->zone != nullptr && node->zone->mode == mode && ComputeWindZoneForce(*node->zone, box, direction, strength))
            wind = wind + direction * strength;
    }
    return wind;
}
