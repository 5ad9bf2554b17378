#pragma once

#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKit.h"

// Joints between two actors, or between an actor and the world (a null actor): a revolute joint
// turning about the x axis of its frames, and a six-axis joint whose axes are locked, limited or
// free one by one. Each actor's frame is given in that actor's space (in world space for the
// world). A joint takes part in the scene of its actors; it breaks when the force or torque it
// needed in a step exceeds its break force or torque, and the scene's event callback hears of it
// in fetchResults. Joints must be released before their actors.
namespace PhysicsKit
{
enum ConstraintFlag : uint16_t
{
    kConstraintBroken = 0x1,
    kConstraintCollisionEnabled = 0x8,
    kConstraintVisualization = 0x20,
    kConstraintDisablePreprocessing = 0x200,
};

class Joint
{
public:
    virtual ~Joint() = default;
    virtual void setActors(RigidActor* actor0, RigidActor* actor1) = 0;
    virtual void getActors(RigidActor*& actor0, RigidActor*& actor1) const = 0;
    // index 0 or 1: the frame in that actor's space.
    virtual void setLocalPose(uint32_t index, const Pose& pose) = 0;
    virtual Pose getLocalPose(uint32_t index) const = 0;
    virtual void setBreakForce(float force, float torque) = 0;
    virtual void getBreakForce(float& force, float& torque) const = 0;
    virtual void setConstraintFlag(ConstraintFlag flag, bool value) = 0;
    virtual uint16_t getConstraintFlags() const = 0;
    virtual void setInvMassScale0(float scale) = 0;
    virtual void setInvMassScale1(float scale) = 0;
    virtual void setInvInertiaScale0(float scale) = 0;
    virtual void setInvInertiaScale1(float scale) = 0;
    virtual float getInvMassScale0() const = 0;
    virtual float getInvMassScale1() const = 0;
    // The force and torque the joint applied to actor 0 in the last step.
    virtual void getConstraintForce(Vec3& linear, Vec3& angular) const = 0;
    virtual void setMinResponseThreshold(float threshold) = 0;
    virtual float getMinResponseThreshold() const = 0;
    virtual void release() = 0;

    void* userData = nullptr;
};

// An angular range in radians; lower must not exceed upper.
struct JointAngularLimitPair
{
    float upper = 0.0f;
    float lower = 0.0f;
    float restitution = 0.0f;
    float bounceThreshold = 0.0f;
    float stiffness = 0.0f;
    float damping = 0.0f;
    float contactDistance = 0.0f;
};

enum RevoluteJointFlag : uint16_t
{
    kRevoluteLimitEnabled = 0x1,
    kRevoluteDriveEnabled = 0x2,
    kRevoluteDriveFreeSpin = 0x4,
};

class RevoluteJoint : public Joint
{
public:
    virtual void setLimit(const JointAngularLimitPair& limit) = 0;
    virtual JointAngularLimitPair getLimit() const = 0;
    virtual void setDriveVelocity(float velocity) = 0;
    virtual float getDriveVelocity() const = 0;
    virtual void setDriveForceLimit(float limit) = 0;
    virtual float getDriveForceLimit() const = 0;
    virtual void setRevoluteJointFlag(RevoluteJointFlag flag, bool value) = 0;
    virtual uint16_t getRevoluteJointFlags() const = 0;
};

enum D6Axis : uint32_t
{
    kD6X = 0,
    kD6Y = 1,
    kD6Z = 2,
    kD6Twist = 3,
    kD6Swing1 = 4,
    kD6Swing2 = 5,
    kD6AxisCount = 6,
};

enum D6Motion : uint32_t
{
    kD6Locked = 0,
    kD6Limited = 1,
    kD6Free = 2,
};

struct D6JointDrive
{
    float stiffness = 0.0f;
    float damping = 0.0f;
    float forceLimit = 3.4028235e38f;
};

class D6Joint : public Joint
{
public:
    virtual void setMotion(D6Axis axis, D6Motion motion) = 0;
    virtual D6Motion getMotion(D6Axis axis) const = 0;
    virtual void setTwistLimit(const JointAngularLimitPair& limit) = 0;
    virtual JointAngularLimitPair getTwistLimit() const = 0;
    // Only the twist drive is offered.
    virtual void setTwistDrive(const D6JointDrive& drive) = 0;
    virtual D6JointDrive getTwistDrive() const = 0;
    // The pose of frame 1 relative to frame 0 that the drives pull towards.
    virtual void setDrivePosition(const Pose& pose) = 0;
    virtual Pose getDrivePosition() const = 0;
};

// Null when neither actor is dynamic.
RevoluteJoint* RevoluteJointCreate(Physics& physics, RigidActor* actor0, const Pose& frame0, RigidActor* actor1, const Pose& frame1);
D6Joint* D6JointCreate(Physics& physics, RigidActor* actor0, const Pose& frame0, RigidActor* actor1, const Pose& frame1);
}
