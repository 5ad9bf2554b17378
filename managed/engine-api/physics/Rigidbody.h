#pragma once
#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine
{
// Moves given to a rigid body go through the physics simulation's next step.
struct Rigidbody : Component
{
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);
};
}
