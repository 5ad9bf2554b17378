/*
 * Puts one zone at a time into a hand-built list and compares the summed wind with the expected
 * vector. Each row uses radius 10 and strength 4, so a zone that reaches the box gives a wind of
 * length 4.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Modules/Wind/WindZones.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The zone's own mode and the mode asked for are separate, so a row can check that a mismatch
// gives no wind.
struct ZoneCase
{
    const char* what;
    int32_t zoneMode;
    Vector3f position;
    int32_t askedMode;
    Vector3f expected;
};

TEST(WindZones, ZonesReachTheBoxByModeAndDistance)
{
    RecordingComponent::EnsureRegistered();
    GameObject* zoneObject = MakeGameObject("Zone");
    // Box centre (0, 0, 0), extent y 2: the spherical target is (0, 1, 0).
    const AABB box(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 2.0f, 0.0f));
    // In the second row the zone is 9.9 from the box and level with the target, so the direction
    // is (-1, 0, 0) and the wind -4 along x.
    const ZoneCase cases[] = {
        { "spherical at the rim", 1, Vector3f(10.0f, 0.0f, 0.0f), 1, Vector3f(0.0f, 0.0f, 0.0f) },
        { "spherical inside", 1, Vector3f(9.9f, 1.0f, 0.0f), 1, Vector3f(-4.0f, 0.0f, 0.0f) },
        { "spherical at the target", 1, Vector3f(0.0f, 1.0f, 0.0f), 1, Vector3f(0.0f, 0.0f, 0.0f) },
        { "spherical asked as directional", 1, Vector3f(1.0f, 1.0f, 0.0f), 0, Vector3f(0.0f, 0.0f, 0.0f) },
        { "directional far away", 0, Vector3f(500.0f, 0.0f, 0.0f), 0, Vector3f(0.0f, 0.0f, 4.0f) },
        { "directional asked as spherical", 0, Vector3f(0.0f, 0.0f, 0.0f), 1, Vector3f(0.0f, 0.0f, 0.0f) },
    };
    for (const ZoneCase& row : cases)
    {
        zoneObject->QueryTransform()->SetPosition(row.position);
        WindZoneDescription zone { zoneObject->QueryTransform(), row.zoneMode, 10.0f, 4.0f };
        ActiveWindZoneNode head;
        ActiveWindZoneNode node;
        node.zone = &zone;
        // Head and node point at each other both ways, so the walk visits one zone and stops back
        // at the head.
        head.next = head.previous = &node;
        node.next = node.previous = &head;
        const Vector3f wind = ComputeWindAtPosition(head, box, row.askedMode);
        EXPECT_NEAR(wind.x, row.expected.x, 1e-5f) << row.what;
        EXPECT_NEAR(wind.y, row.expected.y, 1e-5f) << row.what;
        EXPECT_NEAR(wind.z, row.expected.z, 1e-5f) << row.what;
    }
    // Expects that no directional zone is linked into the process-wide list while the tests run.
    const Vector3f calm = ComputeWindAtPosition(GetActiveWindZones(), box, 0);
    EXPECT_EQ(calm, Vector3f(0.0f, 0.0f, 0.0f));
    DestroyObjectImmediate(zoneObject);
}
}
