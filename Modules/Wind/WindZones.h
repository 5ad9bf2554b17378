#pragma once

#include <cstdint>

#include "Runtime/Math/Vector3f.h"

class Transform;
struct AABB;

// What the wind queries read of a wind-zone component.
struct WindZoneDescription
{
    Transform* transform = nullptr;  // the zone's game object's transform
    int32_t mode = 0;                // 0 directional, 1 spherical
    float radius = 0.0f;             // spherical zones
    float strength = 0.0f;
    float pulseMagnitude = 0.0f;  // share of the strength the pulse adds or takes
    float pulseFrequency = 0.0f;  // of the pulse, against the time since the scene load
};

// A node of the circular list of active wind zones; the head carries no zone.
struct ActiveWindZoneNode
{
    ActiveWindZoneNode* previous = this;
    ActiveWindZoneNode* next = this;
    const WindZoneDescription* zone = nullptr;
};

// The head of the process-wide list of active zones. Wind-zone components link themselves in
// while active; nothing in the engine does.
ActiveWindZoneNode& GetActiveWindZones();

// One zone's wind on the box: false when a spherical zone does not reach it.
bool ComputeWindZoneForce(const WindZoneDescription& zone, const AABB& box, Vector3f& direction, float& strength);
// The sum of direction x strength over the listed zones of the mode.
Vector3f ComputeWindAtPosition(const ActiveWindZoneNode& list, const AABB& box, int32_t mode);
