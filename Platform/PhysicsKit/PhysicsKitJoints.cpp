/*
 * Joints between two actors are carried out here by one Bullet six-axis spring constraint each. A
 * joint keeps its own settings and writes them to the constraint whenever one changes, so the
 * constraint can be thrown away and rebuilt for other actors. The per-scene list puts constraints
 * into the Bullet world and takes them out again, without owning the joints. After a step it
 * compares each joint's measured load with its break limits, queues those that gave way and later
 * hands them to the event callback. A constraint must leave the world before it is destroyed, and
 * several steps below are ordered for that.
 */
#include "Platform/PhysicsKit/PhysicsKitJoints.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include "Platform/PhysicsKit/PhysicsKitBullet.h"
#include "Platform/PhysicsKit/PhysicsKitContacts.h"

namespace PhysicsKit
{
// The joints outlive the list, so each is told that its scene is gone; otherwise its destructor
// would call Remove on a dead object.
SceneJoints::~SceneJoints()
{
    for (SceneJoint* joint : m_Joints)
    {
        m_World.removeConstraint(&joint->Constraint());
        joint->LeftScene();
    }
}

void SceneJoints::Add(SceneJoint& joint)
{
    // Bullet's second argument disables collision between the linked bodies, hence the negation.
    // It is read only here, so a later change of the flag needs the joint removed and added again.
    m_World.addConstraint(&joint.Constraint(), !joint.CollidesWithPartner());
    m_Joints.push_back(&joint);
}

void SceneJoints::Remove(SceneJoint& joint)
{
    auto found = std::find(m_Joints.begin(), m_Joints.end(), &joint);
    // A joint that is not listed is left alone, so a repeated removal does nothing.
    if (found == m_Joints.end())
        return;
    m_World.removeConstraint(&joint.Constraint());
    m_Joints.erase(found);
    // A joint can be released between breaking and delivery; dropping it here keeps Deliver from
    // passing on a dead pointer.
    m_Broken.erase(std::remove(m_Broken.begin(), m_Broken.end(), &joint.AsJoint()), m_Broken.end());
}

void SceneJoints::BodyRemoved(const btRigidBody& body)
{
    // Collected first because Remove erases from m_Joints, which would invalidate a loop running
    // over it.
    std::vector<SceneJoint*> leaving;
    for (SceneJoint* joint : m_Joints)
        if (joint->Uses(body))
            leaving.push_back(joint);
    for (SceneJoint* joint : leaving)
    {
        Remove(*joint);
        // Remove changes only the list, so the joint's own scene pointer has to be cleared
        // separately.
        joint->LeftScene();
    }
}

// The constraint holds frames already converted for its bodies, so they are worked out again when
// a body's frame changes.
void SceneJoints::BodyFrameChanged(const btRigidBody& body)
{
    for (SceneJoint* joint : m_Joints)
        if (joint->Uses(body))
            joint->UpdateFrames();
}

// Has to run after the world has stepped, since the check reads the forces Bullet recorded in that
// step. CheckBreak returns true only once per break, so a joint is not queued again on later
// steps.
void SceneJoints::AfterStep()
{
    for (SceneJoint* joint : m_Joints)
        if (joint->CheckBreak())
            m_Broken.push_back(&joint->AsJoint());
}

void SceneJoints::Deliver(SimulationEventCallback* callback)
{
    if (callback && !m_Broken.empty())
        callback->onConstraintBreak(m_Broken.data(), uint32_t(m_Broken.size()));
    // Cleared even without a callback, so breaks nobody listened to are not delivered later. The
    // array passed to the callback is valid only during the call.
    m_Broken.clear();
}

namespace
{
// Angular axes of the six-axis constraint follow its linear ones.
constexpr int kTwistIndex = 3;

// The Bullet side shared by both joint kinds: one six-axis spring constraint between the two
// actors' bodies (the world's fixed body for a null actor), rebuilt when the actors change.
template<class Base>
class KitJoint : public Base, public SceneJoint
{
public:
    // Only stores the arguments. The constraint stays null until Rebuild, which cannot run here
    // because it calls the virtual ApplyAxes of a class not yet constructed. Most other methods
    // need the constraint to exist.
    KitJoint(RigidActor* actor0, const Pose& frame0, RigidActor* actor1, const Pose& frame1) : m_Actors { actor0, actor1 }, m_Frames { frame0, frame1 } {}
    // Runs before the members are destroyed, so the world lets go of the constraint while it still
    // exists.
    ~KitJoint() override { LeaveScene(); }

    void setActors(RigidActor* actor0, RigidActor* actor1) override
    {
        m_Actors[0] = actor0;
        m_Actors[1] = actor1;
        // A Bullet constraint is bound to its two bodies for life, so new actors need a new one.
        Rebuild();
    }
    void getActors(RigidActor*& actor0, RigidActor*& actor1) const override
    {
        actor0 = m_Actors[0];
        actor1 = m_Actors[1];
    }
    void setLocalPose(uint32_t index, const Pose& pose) override
    {
        if (index > 1)
            return;
        m_Frames[index] = pose;
        UpdateFrames();
    }
    // Reading clamps the index where setLocalPose ignores a bad one: index 5 gives the second
    // frame.
    Pose getLocalPose(uint32_t index) const override { return m_Frames[std::min<uint32_t>(index, 1)]; }
    void setBreakForce(float force, float torque) override
    {
        m_BreakForce = force;
        m_BreakTorque = torque;
    }
    void getBreakForce(float& force, float& torque) const override
    {
        force = m_BreakForce;
        torque = m_BreakTorque;
    }
    // Setting the broken flag by hand disables the constraint without queuing an event, and
    // clearing it puts a broken joint back to work. The collision flag takes effect only when the
    // constraint is added to the world, so the joint rejoins its scene if that bit really changed;
    // setting it twice rejoins once.
    void setConstraintFlag(ConstraintFlag flag, bool value) override
    {
        const uint16_t before = m_Flags;
        m_Flags = value ? uint16_t(m_Flags | flag) : uint16_t(m_Flags & ~flag);
        if (flag == kConstraintBroken)
            m_Constraint->setEnabled(!value);
        if ((before ^ m_Flags) & kConstraintCollisionEnabled)
            Rejoin();
    }
    uint16_t getConstraintFlags() const override { return m_Flags; }
    // Bullet's solver has no per-joint mass scales; they are kept for reading back.
    void setInvMassScale0(float scale) override { m_InvMassScales[0] = scale; }
    void setInvMassScale1(float scale) override { m_InvMassScales[1] = scale; }
    void setInvInertiaScale0(float scale) override { m_InvInertiaScales[0] = scale; }
    void setInvInertiaScale1(float scale) override { m_InvInertiaScales[1] = scale; }
    float getInvMassScale0() const override { return m_InvMassScales[0]; }
    float getInvMassScale1() const override { return m_InvMassScales[1]; }
    // Gives the load on the first actor's body, as Bullet last wrote it into the feedback.
    void getConstraintForce(Vec3& linear, Vec3& angular) const override
    {
        linear = FromBullet(m_Feedback.m_appliedForceBodyA);
        angular = FromBullet(m_Feedback.m_appliedTorqueBodyA);
    }
    void setMinResponseThreshold(float threshold) override { m_MinResponseThreshold = threshold; }
    float getMinResponseThreshold() const override { return m_MinResponseThreshold; }
    void release() override { delete this; }

    btTypedConstraint& Constraint() override { return *m_Constraint; }
    bool CollidesWithPartner() const override { return (m_Flags & kConstraintCollisionEnabled) != 0; }
    bool Uses(const btRigidBody& body) const override { return &m_Constraint->getRigidBodyA() == &body || &m_Constraint->getRigidBodyB() == &body; }
    bool CheckBreak() override
    {
        if (m_Flags & kConstraintBroken)
            return false;
        const float force = float(m_Feedback.m_appliedForceBodyA.length());
        const float torque = float(m_Feedback.m_appliedTorqueBodyA.length());
        // A load exactly at the limit still holds; going over either limit is enough to break.
        // With limits of 100 and 50, a force of 80 with a torque of 60 breaks the joint.
        if (force <= m_BreakForce && torque <= m_BreakTorque)
            return false;
        m_Flags |= kConstraintBroken;
        // The constraint stays in the world and in the scene's list, only switched off, so
        // clearing the flag can revive it.
        m_Constraint->setEnabled(false);
        return true;
    }
    // The joint has two bases at different addresses, so the list of broken joints is filled and
    // searched through this one conversion.
    Joint& AsJoint() override { return *this; }
    // Called by the scene list once it has dropped the joint, so it must not call back into
    // Remove.
    void LeftScene() override { m_Scene = nullptr; }
    void UpdateFrames() override { m_Constraint->setFrames(BodyFrame(m_Actors[0], m_Frames[0]), BodyFrame(m_Actors[1], m_Frames[1])); }

    // Makes the constraint for the current actors and joins their scene.
    void Rebuild()
    {
        // Must come first: assigning the new constraint below destroys the old one, which the
        // world would otherwise still point to.
        LeaveScene();
        btRigidBody& body0 = m_Actors[0] ? BulletBodyOf(*m_Actors[0]) : btTypedConstraint::getFixedBody();
        btRigidBody& body1 = m_Actors[1] ? BulletBodyOf(*m_Actors[1]) : btTypedConstraint::getFixedBody();
        m_Constraint = std::make_unique<btGeneric6DofSpring2Constraint>(body0, body1, BodyFrame(m_Actors[0], m_Frames[0]), BodyFrame(m_Actors[1], m_Frames[1]));
        // Without this Bullet records no forces, and the joint could neither break nor report its
        // load. Each new constraint has to be given the buffer again.
        m_Constraint->setJointFeedback(&m_Feedback);
        // A broken joint stays broken when its actors change.
        m_Constraint->setEnabled((m_Flags & kConstraintBroken) == 0);
        ApplyAxes();
        // Last, so that the world receives a constraint whose axes are already set.
        Rejoin();
    }

protected:
    // Sets the limits, springs and motors of the six axes from the joint's settings.
    virtual void ApplyAxes() = 0;
    btGeneric6DofSpring2Constraint& Bullet() { return *m_Constraint; }
    // Bullet reads the motion from the order of the limits: lower above upper is free, as with 1
    // and -1, and equal limits lock the axis. The given range counts only for a limited axis.
    static void SetMotion(btGeneric6DofSpring2Constraint& constraint, int index, D6Motion motion, float lower, float upper)
    {
        if (motion == kD6Free)
            constraint.setLimit(index, 1.0, -1.0);
        else if (motion == kD6Limited)
            constraint.setLimit(index, lower, upper);
        else
            constraint.setLimit(index, 0.0, 0.0);
    }

private:
    void LeaveScene()
    {
        if (m_Scene)
            m_Scene->Remove(*this);
        m_Scene = nullptr;
    }
    void Rejoin()
    {
        LeaveScene();
        // The first actor that is in a scene decides; null actors are skipped. If neither is in
        // one, m_Scene ends up null and the joint stays outside any world.
        for (RigidActor* actor : m_Actors)
            if (actor && (m_Scene = SceneJointsOf(*actor)) != nullptr)
                break;
        if (m_Scene)
            m_Scene->Add(*this);
    }

    RigidActor* m_Actors[2];
    Pose m_Frames[2];
    // The largest float as default means a joint does not break in practice until limits are set.
    float m_BreakForce = FLT_MAX;
    float m_BreakTorque = FLT_MAX;
    uint16_t m_Flags = 0;
    float m_InvMassScales[2] = { 1.0f, 1.0f };
    float m_InvInertiaScales[2] = { 1.0f, 1.0f };
    float m_MinResponseThreshold = 0.0f;
    btJointFeedback m_Feedback;
    std::unique_ptr<btGeneric6DofSpring2Constraint> m_Constraint;
    SceneJoints* m_Scene = nullptr;
};

class KitRevoluteJoint final : public KitJoint<RevoluteJoint>
{
public:
    using KitJoint<RevoluteJoint>::KitJoint;

    // Kept even while the limit flag is off, and used once the flag is set.
    void setLimit(const JointAngularLimitPair& limit) override
    {
        m_Limit = limit;
        ApplyAxes();
    }
    JointAngularLimitPair getLimit() const override { return m_Limit; }
    void setDriveVelocity(float velocity) override
    {
        m_DriveVelocity = velocity;
        ApplyAxes();
    }
    float getDriveVelocity() const override { return m_DriveVelocity; }
    void setDriveForceLimit(float limit) override
    {
        m_DriveForceLimit = limit;
        ApplyAxes();
    }
    float getDriveForceLimit() const override { return m_DriveForceLimit; }
    void setRevoluteJointFlag(RevoluteJointFlag flag, bool value) override
    {
        m_RevoluteFlags = value ? uint16_t(m_RevoluteFlags | flag) : uint16_t(m_RevoluteFlags & ~flag);
        ApplyAxes();
    }
    uint16_t getRevoluteJointFlags() const override { return m_RevoluteFlags; }

private:
    // Turns about the frames' x axis only.
    void ApplyAxes() override
    {
        btGeneric6DofSpring2Constraint& constraint = Bullet();
        for (int index = 0; index < 6; ++index)
            if (index != kTwistIndex)
                SetMotion(constraint, index, kD6Locked, 0.0f, 0.0f);
        const bool limited = (m_RevoluteFlags & kRevoluteLimitEnabled) != 0;
        // With the limit off the stored range is still passed along, but the free case ignores it.
        SetMotion(constraint, kTwistIndex, limited ? kD6Limited : kD6Free, m_Limit.lower, m_Limit.upper);
        constraint.setBounce(kTwistIndex, m_Limit.restitution);
        const bool driven = (m_RevoluteFlags & kRevoluteDriveEnabled) != 0;
        // Velocity and force limit are written either way; only this switch decides whether the
        // motor acts.
        constraint.enableMotor(kTwistIndex, driven);
        constraint.setTargetVelocity(kTwistIndex, m_DriveVelocity);
        constraint.setMaxMotorForce(kTwistIndex, m_DriveForceLimit);
    }

    JointAngularLimitPair m_Limit;
    float m_DriveVelocity = 0.0f;
    float m_DriveForceLimit = FLT_MAX;
    uint16_t m_RevoluteFlags = 0;
};

class KitD6Joint final : public KitJoint<D6Joint>
{
public:
    using KitJoint<D6Joint>::KitJoint;

    void setMotion(D6Axis axis, D6Motion motion) override
    {
        // The axis indexes m_Motions directly, so values past the end are ignored here and read
        // back as locked.
        if (axis >= kD6AxisCount)
            return;
        m_Motions[axis] = motion;
        ApplyAxes();
    }
    D6Motion getMotion(D6Axis axis) const override { return axis < kD6AxisCount ? m_Motions[axis] : kD6Locked; }
    void setTwistLimit(const JointAngularLimitPair& limit) override
    {
        m_TwistLimit = limit;
        ApplyAxes();
    }
    JointAngularLimitPair getTwistLimit() const override { return m_TwistLimit; }
    void setTwistDrive(const D6JointDrive& drive) override
    {
        m_TwistDrive = drive;
        ApplyAxes();
    }
    D6JointDrive getTwistDrive() const override { return m_TwistDrive; }
    void setDrivePosition(const Pose& pose) override
    {
        m_DrivePosition = pose;
        ApplyAxes();
    }
    Pose getDrivePosition() const override { return m_DrivePosition; }

private:
    // Limited axes other than the twist have no range of their own and hold still.
    void ApplyAxes() override
    {
        btGeneric6DofSpring2Constraint& constraint = Bullet();
        for (int index = 0; index < 6; ++index)
        {
            if (index == kTwistIndex)
                continue;
            // The loop index is Bullet's axis number and also picks the motion, so the order of
            // D6Axis must match Bullet's.
            const D6Motion motion = m_Motions[index] == kD6Free ? kD6Free : kD6Locked;
            SetMotion(constraint, index, motion, 0.0f, 0.0f);
        }
        SetMotion(constraint, kTwistIndex, m_Motions[kD6Twist], m_TwistLimit.lower, m_TwistLimit.upper);
        constraint.setBounce(kTwistIndex, m_TwistLimit.restitution);
        // Either gain is enough to switch the spring on; with both at zero the twist is left
        // undriven.
        const bool sprung = m_TwistDrive.stiffness > 0.0f || m_TwistDrive.damping > 0.0f;
        constraint.enableSpring(kTwistIndex, sprung);
        constraint.setStiffness(kTwistIndex, m_TwistDrive.stiffness);
        constraint.setDamping(kTwistIndex, m_TwistDrive.damping);
        // The drive pulls the twist towards the drive rotation's angle about x.
        const Quat& q = m_DrivePosition.q;
        // For a rotation about x, q.x is the sine and q.w the cosine of half the angle, hence the
        // doubling. A quarter turn has both at 0.7071: atan2 gives 0.7854, and twice that is
        // 1.5708 radians.
        constraint.setEquilibriumPoint(kTwistIndex, 2.0f * std::atan2(q.x, q.w));
    }

    // All axes start locked, so a new joint holds its two frames together until setMotion loosens
    // some.
    D6Motion m_Motions[kD6AxisCount] = { kD6Locked, kD6Locked, kD6Locked, kD6Locked, kD6Locked, kD6Locked };
    JointAngularLimitPair m_TwistLimit;
    D6JointDrive m_TwistDrive;
    Pose m_DrivePosition;
};

template<class Made>
Made* Create(RigidActor* actor0, const Pose& frame0, RigidActor* actor1, const Pose& frame1)
{
    const bool dynamic0 = actor0 && actor0->getType() == kActorRigidDynamic;
    const bool dynamic1 = actor1 && actor1->getType() == kActorRigidDynamic;
    // At least one side has to be dynamic, or the joint would have nothing to move; a null actor
    // counts as fixed. Callers must expect null.
    if (!dynamic0 && !dynamic1)
        return nullptr;
    Made* joint = new Made(actor0, frame0, actor1, frame1);
    // Called on the finished object, so that ApplyAxes reaches the concrete joint class. The
    // caller then owns the joint until it calls release.
    joint->Rebuild();
    return joint;
}
}

RevoluteJoint* RevoluteJointCreate(Physics&, RigidActor* actor0, const Pose& frame0, RigidActor* actor1, const Pose& frame1)
{
    return Create<KitRevoluteJoint>(actor0, frame0, actor1, frame1);
}

D6Joint* D6JointCreate(Physics&, RigidActor* actor0, const Pose& frame0, RigidActor* actor1, const Pose& frame1)
{
    return Create<KitD6Joint>(actor0, frame0, actor1, frame1);
}
}
