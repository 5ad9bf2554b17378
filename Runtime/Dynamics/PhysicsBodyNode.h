#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

namespace PhysicsKit
{
class RigidDynamic;
}
class Rigidbody;
class Transform;
struct PhysicsBodyNode;

// The pose of a body before the last step, for bodies whose m_Interpolate is not 0 while they
// are in the scene.
struct PhysicsInterpolationNode : ListElement
{
    Vector3f previousPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf previousRotation = Quaternionf::identity;
    PhysicsBodyNode* body = nullptr;
    uint8_t teleported = 1;  // set when the pose was set directly; cleared by the next step
};

// What the physics step sees of one body. The Rigidbody owns it and keeps its fields current;
// the manager links it into the bucket of its Transform's hierarchy depth while the body is in
// the scene, and its interpolation node into the interpolation list while it interpolates.
struct PhysicsBodyNode : ListElement
{
    PhysicsBodyNode() { interpolation.body = this; }
    PhysicsBodyNode(const PhysicsBodyNode&) = delete;
    PhysicsBodyNode& operator=(const PhysicsBodyNode&) = delete;
    ~PhysicsBodyNode()
    {
        RemoveFromList();
        interpolation.RemoveFromList();
    }

    Rigidbody* rigidbody = nullptr;             // the owner
    Transform* transform = nullptr;             // the owner's Transform
    PhysicsKit::RigidDynamic* actor = nullptr;  // null while the body has no kit actor
    bool isKinematic = false;
    bool followsTransform = false;  // kinematic, and put back on its Transform's pose after each step
    uint32_t constraints = 0;       // m_Constraints
    int32_t interpolate = 0;        // m_Interpolate: 0 none, 1 interpolate, 2 extrapolate
    PhysicsInterpolationNode interpolation;
};

// The body operations the step calls. The Rigidbody installs its own; until then the step
// writes poses straight into the kit actor and applies no constraints.
struct PhysicsBodyOperations
{
    void (*syncPoseFromTransform)(PhysicsBodyNode& body, bool teleport);
    void (*setPositionFromTransform)(PhysicsBodyNode& body, const Vector3f& position, bool teleport);
    void (*setRotationFromTransform)(PhysicsBodyNode& body, const Quaternionf& rotation, bool teleport);
    void (*applyConstraints)(PhysicsBodyNode& body);  // may be null
};

void SetPhysicsBodyOperations(const PhysicsBodyOperations& operations);
const PhysicsBodyOperations& GetPhysicsBodyOperations();
