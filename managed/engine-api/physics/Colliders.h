#pragma once
// The collider family as scripts see it. Collider itself has no members here: hits and
// collision reports only need to tell colliders from other components.
#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine
{
struct Collider : Component
{
};

struct BoxCollider : Collider
{
    void set_center(Vector3 center);
    void set_size(Vector3 size);
};
}
