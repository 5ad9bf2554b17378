/*
 * Turns a hinge's stored settings into a physics kit joint. Create picks the joint kind, rebuilds
 * the kit joint, applies limits, spring and motor, and records the starting relative rotation. The
 * Apply methods cast m_KitJoint according to m_UsesD6, so that flag must match the kind of joint
 * that exists and changes only together with a rebuild. UpdateFrames later places the joint frames
 * from the world anchor and axis.
 */
#include "Runtime/Dynamics/Joints/HingeJoint.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/PhysicsKit/PhysicsKitJoints.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Transform/Transform.h"

TypeRecord HingeJoint::s_TypeRecord {};

namespace
{
// One float step below the largest finite float, so clamping turns an infinite setting into a
// finite one.
constexpr float kMaxStored = 3.4028233e38f;
constexpr float kMaxFloat = 3.4028235e38f;
constexpr float kDegreesToRadians = 2.0f * kPi / 360.0f;
constexpr float kMaxHingeAngle = 177.0f;

float ClampStored(float value, float low)
{
    return std::clamp(value, low, kMaxStored);
}

Quaternionf FromKit(const PhysicsKit::Quat& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}
}

template<class TransferFunction>
void JointLimits::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(min, "min");
    transfer.Transfer(max, "max");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // NaN marks the field as not found: a read that finds no "bounciness" leaves it in place,
        // and the two older fields are then tried.
        float stored = std::numeric_limits<float>::quiet_NaN();
        transfer.Transfer(stored, "bounciness");
        if (std::isnan(stored))
        {
            float minBounce = 0.0f;
            float maxBounce = 0.0f;
            transfer.Transfer(minBounce, "minBounce");
            transfer.Transfer(maxBounce, "maxBounce");
            // Stored bounces of 0.25 and 0.75 become 0.75.
            stored = std::max(minBounce, maxBounce);
        }
        bounciness = stored;
    }
    else
        transfer.Transfer(bounciness, "bounciness");
    transfer.Transfer(bounceMinVelocity, "bounceMinVelocity");
    transfer.Transfer(contactDistance, "contactDistance");
}

// The clamp comes before the negation and the change to radians: 60 degrees gives -1.0472, and 200
// is first cut to 177 and gives about -3.0892. Negating reverses order, so a smaller engine angle
// becomes the larger kit angle.
float HingeJoint::ToKitAngle(float degrees)
{
    return -std::clamp(degrees, -kMaxHingeAngle, kMaxHingeAngle) * kDegreesToRadians;
}

void HingeJoint::CheckConsistency()
{
    Super::CheckConsistency();
    m_Motor.targetVelocity = std::clamp(m_Motor.targetVelocity, -kMaxStored, kMaxStored);
    m_Motor.force = ClampStored(m_Motor.force, 0.0f);
    m_Limits.min = std::clamp(m_Limits.min, -kMaxStored, kMaxStored);
    m_Limits.max = std::clamp(m_Limits.max, -kMaxStored, kMaxStored);
    // ApplyLimits subtracts the kit angles and needs a range that is not negative, so limits of 50
    // and -20 are stored as -20 and 50.
    if (m_Limits.min > m_Limits.max)
        std::swap(m_Limits.min, m_Limits.max);
    m_Limits.bounciness = ClampStored(m_Limits.bounciness, 0.0f);
    m_Limits.bounceMinVelocity = ClampStored(m_Limits.bounceMinVelocity, 0.0f);
    m_Limits.contactDistance = ClampStored(m_Limits.contactDistance, 0.0f);
    m_Spring.spring = ClampStored(m_Spring.spring, 0.0f);
    m_Spring.damper = ClampStored(m_Spring.damper, 0.0f);
    // The spring target may reach 180 degrees because it becomes a rotation in ApplySpringDrive
    // and does not pass through ToKitAngle with its 177 degree bound.
    m_Spring.targetPosition = std::clamp(m_Spring.targetPosition, -180.0f, 180.0f);
}

// Rebuilds the joint while keeping its local frames. Without an earlier joint the frames start as
// default poses. When no kit joint can be made it returns early, and the recorded relative
// rotation stays as it was.
void HingeJoint::Create()
{
    // Chosen before anything else because CreateKitJoint and the Apply methods branch on it. A
    // motor wins over a spring when both are on.
    m_UsesD6 = !m_UseMotor && m_UseSpring;
    PhysicsKit::Pose frame0;
    PhysicsKit::Pose frame1;
    // The frames must be read now, since CreateKitJoint releases the joint that holds them.
    if (m_KitJoint != nullptr)
    {
        frame0 = m_KitJoint->getLocalPose(0);
        frame1 = m_KitJoint->getLocalPose(1);
    }
    CreateKitJoint();
    if (m_KitJoint == nullptr)
        return;
    ApplySettings(frame0, frame1);
    PostCreate(0);

    PhysicsKit::RigidActor* actor0 = nullptr;
    PhysicsKit::RigidActor* actor1 = nullptr;
    m_KitJoint->getActors(actor0, actor1);
    // A side without an actor is the world and counts as unrotated.
    const Quaternionf rotation0 = actor0 != nullptr ? FromKit(actor0->getGlobalPose().q) : Quaternionf::identity;
    const Quaternionf rotation1 = actor1 != nullptr ? FromKit(actor1->getGlobalPose().q) : Quaternionf::identity;
    // Both rotations are in world space. With the own actor turned 30 degrees about x and the
    // connected one 90, the result is 60 degrees about x.
    m_InitialRelativeRotation = rotation1 * Conjugate(rotation0);
}

// Replaces the kit joint, leaving m_KitJoint null when there is no kit or creation fails. The new
// joint gets identity frames, which ApplySettings and UpdateFrames replace.
void HingeJoint::CreateKitJoint()
{
    PhysicsKit::Physics* physics = GetKitPhysics();
    // Pending physics work is completed before the kit joint is released and remade.
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->CompletePendingFences();
    PhysicsKit::RigidActor* old0 = nullptr;
    PhysicsKit::RigidActor* old1 = nullptr;
    if (m_KitJoint != nullptr)
    {
        // The old actors are remembered before the release so that they can be compared with the
        // new ones below.
        m_KitJoint->getActors(old0, old1);
        m_KitJoint->release();
        m_KitJoint = nullptr;
    }
    // Tested only after the release, so an old joint does not outlive this call even without a
    // kit.
    if (physics == nullptr)
        return;
    PhysicsKit::RigidActor* actor0 = GetKitActorOfBody(GetOwnBody());
    PhysicsKit::RigidActor* actor1 = GetKitActorOfBody(GetActiveConnectedBody());
    const PhysicsKit::Pose identity;
    if (m_UsesD6)
    {
        PhysicsKit::D6Joint* joint = PhysicsKit::D6JointCreate(*physics, actor0, identity, actor1, identity);
        if (joint != nullptr)
        {
            // With the three linear axes and both swings locked, twist about the frame's x axis is
            // the one motion left, which makes a hinge.
            for (PhysicsKit::D6Axis axis : { PhysicsKit::kD6X, PhysicsKit::kD6Y, PhysicsKit::kD6Z, PhysicsKit::kD6Swing1, PhysicsKit::kD6Swing2 })
                joint->setMotion(axis, PhysicsKit::kD6Locked);
            // A first setting; ApplyLimitsEnabled refines it to locked when both limits come to
            // the same kit angle.
            joint->setMotion(PhysicsKit::kD6Twist, m_UseLimits ? PhysicsKit::kD6Limited : PhysicsKit::kD6Free);
        }
        m_KitJoint = joint;
    }
    else
        m_KitJoint = PhysicsKit::RevoluteJointCreate(*physics, actor0, identity, actor1, identity);
    if (m_KitJoint == nullptr)
        return;
    // Leads from the kit joint back to this component.
    m_KitJoint->userData = this;
    // Frames are local to their actors, so they no longer fit once an actor differs. On a first
    // creation the old actors are null, and having an actor on either side is enough to mark them.
    if (actor0 != old0 || actor1 != old1)
        m_FramesDirty = true;
    WakeActors();
}

// Brings a freshly made joint up to date with the settings. Spring calls are for the six-axis
// joint and motor calls for the revolute one; the motor methods return at once for the other kind.
void HingeJoint::ApplySettings(const PhysicsKit::Pose& frame0, const PhysicsKit::Pose& frame1)
{
    if (m_KitJoint == nullptr)
        return;
    // Called with limits off as well, so that the joint is told to turn freely.
    ApplyLimitsEnabled();
    if (m_UseLimits)
        ApplyLimits();
    if (m_UsesD6)
        ApplySpringDrive();
    if (m_UseMotor)
        ApplyMotorEnabled();
    if (!m_UsesD6)
        ApplyMotor();
    m_KitJoint->setLocalPose(0, frame0);
    m_KitJoint->setLocalPose(1, frame1);
    WakeActors();
}

void HingeJoint::ApplyLimitsEnabled()
{
    if (m_KitJoint == nullptr)
        return;
    if (!m_UsesD6)
    {
        static_cast<PhysicsKit::RevoluteJoint*>(m_KitJoint)->setRevoluteJointFlag(PhysicsKit::kRevoluteLimitEnabled, m_UseLimits);
        return;
    }
    PhysicsKit::D6Motion motion = PhysicsKit::kD6Free;
    // Compared as kit angles, after clamping: limits of 200 and 250 both become 177 degrees, and
    // the twist is locked instead of limited.
    if (m_UseLimits)
        motion = ToKitAngle(m_Limits.min) != ToKitAngle(m_Limits.max) ? PhysicsKit::kD6Limited : PhysicsKit::kD6Locked;
    static_cast<PhysicsKit::D6Joint*>(m_KitJoint)->setMotion(PhysicsKit::kD6Twist, motion);
}

void HingeJoint::ApplyLimits()
{
    if (m_KitJoint == nullptr)
        return;
    PhysicsKit::JointAngularLimitPair limit;
    // Min goes to upper because the kit angle is negated: limits of -30 and 60 give upper 0.5236
    // and lower -1.0472.
    limit.upper = ToKitAngle(m_Limits.min);
    limit.lower = ToKitAngle(m_Limits.max);
    limit.restitution = m_Limits.bounciness;
    limit.bounceThreshold = m_Limits.bounceMinVelocity;
    // Zero stiffness and damping make the limit a hard stop and not a spring.
    limit.stiffness = 0.0f;
    limit.damping = 0.0f;
    // A bouncing limit gets a tiny contact distance, so the limit acts only when the hinge
    // practically reaches it.
    if (m_Limits.bounciness > 0.0f)
        limit.contactDistance = 1e-5f;
    else
    {
        // The requested distance is cut to the width of the range. With limits of -10 and 10 and a
        // request of 30 degrees, 0.5236 becomes 0.3491 radians.
        const float requested = m_Limits.contactDistance > 0.0f ? std::clamp(m_Limits.contactDistance * kDegreesToRadians, 0.0f, limit.upper - limit.lower) : 0.0f;
        // At least 0.2 radians, about 11.5 degrees, is used even when nothing is requested or the
        // range is narrower than that.
        limit.contactDistance = std::max(0.2f, requested);
    }
    if (m_UsesD6)
    {
        // New limits can become equal or stop being equal, which switches the twist between locked
        // and limited.
        ApplyLimitsEnabled();
        static_cast<PhysicsKit::D6Joint*>(m_KitJoint)->setTwistLimit(limit);
    }
    else
        static_cast<PhysicsKit::RevoluteJoint*>(m_KitJoint)->setLimit(limit);
    WakeActors();
}

void HingeJoint::ApplySpringDrive()
{
    if (m_KitJoint == nullptr || !m_UsesD6)
        return;
    PhysicsKit::D6Joint& joint = *static_cast<PhysicsKit::D6Joint*>(m_KitJoint);
    PhysicsKit::D6JointDrive drive;
    drive.stiffness = m_Spring.spring;
    drive.damping = m_Spring.damper;
    // The largest float leaves the spring's force practically unbounded, so stiffness and damping
    // alone shape it.
    drive.forceLimit = kMaxFloat;
    joint.setTwistDrive(drive);
    // A quaternion holds the sine and cosine of half the angle. A target of 90 degrees gives half
    // = -0.7854, so x is -0.7071 and w is 0.7071; the minus sign is the kit's opposite turning
    // direction.
    const float half = -m_Spring.targetPosition * kDegreesToRadians * 0.5f;
    PhysicsKit::Pose target;
    target.q = { std::sin(half), 0.0f, 0.0f, std::cos(half) };
    joint.setDrivePosition(target);
    WakeActors();
}

void HingeJoint::ApplyMotorEnabled()
{
    if (m_KitJoint == nullptr || m_UsesD6)
        return;
    static_cast<PhysicsKit::RevoluteJoint*>(m_KitJoint)->setRevoluteJointFlag(PhysicsKit::kRevoluteDriveEnabled, m_UseMotor);
}

void HingeJoint::ApplyMotor()
{
    if (m_KitJoint == nullptr || m_UsesD6)
        return;
    PhysicsKit::RevoluteJoint& joint = *static_cast<PhysicsKit::RevoluteJoint*>(m_KitJoint);
    // Negated like the angles but not clamped to 177, since this is a speed: 180 degrees per
    // second becomes -3.1416 radians per second.
    joint.setDriveVelocity(-m_Motor.targetVelocity * kDegreesToRadians);
    joint.setDriveForceLimit(m_Motor.force);
    joint.setRevoluteJointFlag(PhysicsKit::kRevoluteDriveFreeSpin, m_Motor.freeSpin != 0);
    WakeActors();
}

// Recomputes both local frames from one world axis and normal, so the two sides agree on the hinge
// direction; only the anchors may differ.
void HingeJoint::UpdateFrames(uint32_t flags)
{
    // The code below uses m_KitJoint directly and relies on the IsLive test here.
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive() || !IsLive())
        return;
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->CompletePendingFences();
    Vector3f anchor;
    Vector3f axis;
    Vector3f normal;
    GetWorldFrames(anchor, axis, normal);
    const Vector3f connectedAnchor = GetConnectedAnchorWorld(m_AutoConfigureConnectedAnchor);

    // ComputeFrame gets the joint's present pose to change, along with the flags, so the pose is
    // read first and written back afterwards.
    PhysicsKit::Pose frame0 = m_KitJoint->getLocalPose(0);
    ComputeFrame(frame0, GetGameObject().QueryTransform(), flags, anchor, axis, normal);
    m_KitJoint->setLocalPose(0, frame0);

    PhysicsKit::Pose frame1 = m_KitJoint->getLocalPose(1);
    // Without a connected body the null transform stands for the world.
    ComputeFrame(frame1, GetActiveConnectedBody() != nullptr ? GetConnectedTransform() : nullptr, flags, connectedAnchor, axis, normal);
    m_KitJoint->setLocalPose(1, frame1);
}

template<class TransferFunction>
void HingeJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    // Transferred before the early return because it is an object reference, which a remapping
    // pass has to see; the fields after it are plain values.
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody");
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Axis, "m_Axis");
    transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor");
    // Padding after the flag restores alignment for the fields that follow. The calls and their
    // order are the stored layout, so moving one changes the format.
    transfer.Align();
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", 0x800000);
    transfer.Transfer(m_UseSpring, "m_UseSpring");
    transfer.Align();
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_Limits, "m_Limits");
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
    // These two flags share the one alignment after them.
    transfer.Transfer(m_EnableCollision, "m_EnableCollision");
    transfer.Transfer(m_EnablePreprocessing, "m_EnablePreprocessing");
    transfer.Align();
    transfer.Transfer(m_MassScale, "m_MassScale", 0x800000);
    transfer.Transfer(m_ConnectedMassScale, "m_ConnectedMassScale", 0x800000);
}

IMPLEMENT_OBJECT_SERIALIZE(HingeJoint)

void RegisterHingeJointType()
{
    RegisterObjectClass<HingeJoint>({ "HingeJoint", "Vorel", "Physics", 59, kConcreteClass });
}
