/*
 * Implements the kit's actors on top of a Bullet rigid body. The template handles pose, shapes and
 * release for both kinds, and the dynamic class adds mass, damping, forces, sleep and kinematic
 * movement. Setters store the caller's value in a member, and the Apply methods derive Bullet's
 * settings from those members, so a change of mode can rebuild them. Actor poses are converted
 * through the mass frame, since Bullet's transform sits at the centre of mass. AfterStep has to
 * run after a simulation step to drop the used kinematic target and limit spin.
 */
#pragma once

// The kit's static and dynamic actors. Only the kit's own sources include this header.
#include <type_traits>

#include "Platform/PhysicsKit/PhysicsKitRigidActor.h"
#include "Platform/PhysicsKit/PhysicsKitScene.h"

namespace PhysicsKit
{
// The RigidActor operations common to static and dynamic actors.
template<class Base>
class KitActor : public Base, public KitRigidActor
{
public:
    // The user pointer is untyped, so it must be read back as KitRigidActor, the exact type stored
    // here; another base would give a wrong address.
    KitActor(const Pose& pose, float mass) : KitRigidActor(pose, mass) { m_Body.setUserPointer(static_cast<KitRigidActor*>(this)); }

    ActorType getType() const override { return std::is_same_v<Base, RigidStatic> ? kActorRigidStatic : kActorRigidDynamic; }
    Scene* getScene() const override { return scene; }
    Pose getGlobalPose() const override { return FromBullet(ActorTransform()); }
    void setGlobalPose(const Pose& pose, bool autowake) override
    {
        const btTransform world = ToBullet(pose) * m_MassFrame;
        m_Body.setCenterOfMassTransform(world);
        // A pose set directly is a jump, not a move the kinematic velocity is taken from.
        m_Body.setInterpolationWorldTransform(world);
        // The motion state must agree with the body, or a kinematic body would be pulled back to
        // its old place at the next step.
        m_Motion.setWorldTransform(world);
        if (autowake)
            m_Body.activate();
        RefreshBounds(*this);
    }
    bool attachShape(Shape& shape) override { return Attach(static_cast<KitShape&>(shape)); }
    void detachShape(Shape& shape) override { Detach(static_cast<KitShape&>(shape)); }
    uint32_t getNbShapes() const override { return static_cast<uint32_t>(m_Shapes.size()); }
    uint32_t getShapes(Shape** buffer, uint32_t bufferSize, uint32_t startIndex) const override
    {
        // Copies a page of shapes: with 5 shapes, startIndex 3 and room for 4, it writes 2 and
        // returns 2. A start past the end returns 0.
        uint32_t written = 0;
        for (uint32_t i = startIndex; i < m_Shapes.size() && written < bufferSize; ++i)
            buffer[written++] = m_Shapes[i];
        return written;
    }
    void release() override
    {
        // The body must leave the scene before it is destroyed, or the scene would keep a dangling
        // pointer. The actor deletes itself, so it has to be heap allocated and must not be
        // touched after this call.
        if (scene)
            scene->Remove(*this);
        ReleaseShapes();
        delete this;
    }
};

using StaticActor = KitActor<RigidStatic>;

// Keeps the caller's settings apart from what Bullet holds, because Bullet's mass is zeroed while
// the body is kinematic and has to be restored afterwards.
class DynamicActor final : public KitActor<RigidDynamic>
{
public:
    explicit DynamicActor(const Pose& pose) : KitActor<RigidDynamic>(pose, 1.0f)
    {
        ApplyMassProperties();
        ApplyDamping();
    }

    void setGlobalPose(const Pose& pose, bool autowake) override
    {
        KitActor<RigidDynamic>::setGlobalPose(pose, autowake);
        // The base call has just overwritten the motion state with the new pose. Writing the
        // target back lets a pending kinematic move survive the jump.
        if (m_HasTarget)
            m_Motion.setWorldTransform(ToBullet(m_Target) * m_MassFrame);
    }
    float getMass() const override { return m_Mass; }
    void setMass(float mass) override
    {
        // The inertia is not rescaled with the mass; a caller who wants both changed must set
        // both.
        m_Mass = mass;
        ApplyMassProperties();
    }
    void setMassSpaceInertiaTensor(const Vec3& inertia) override
    {
        m_Inertia = ToBullet(inertia);
        ApplyMassProperties();
    }
    Vec3 getMassSpaceInertiaTensor() const override { return FromBullet(m_Inertia); }
    void setCMassLocalPose(const Pose& pose) override
    {
        // Taken before the mass frame changes, so that the actor stays put while the body's origin
        // moves. An unrotated actor at x = 10 whose mass centre goes from 0 to 2 keeps its pose,
        // and the body moves to x = 12.
        const btTransform actorTransform = ActorTransform();
        m_MassFrame = ToBullet(pose);
        RebuildChildren();
        const btTransform world = actorTransform * m_MassFrame;
        m_Body.setWorldTransform(world);
        m_Body.setInterpolationWorldTransform(world);
        // A pending target is an actor pose, so it has to be converted again with the new mass
        // frame.
        m_Motion.setWorldTransform(m_HasTarget ? ToBullet(m_Target) * m_MassFrame : world);
        m_Body.updateInertiaTensor();
        RefreshBounds(*this);
        // Joint frames are held relative to the centre of mass, so they are out of date once it
        // moves.
        if (scene)
            scene->Joints().BodyFrameChanged(m_Body);
    }
    Pose getCMassLocalPose() const override { return FromBullet(m_MassFrame); }
    void setLinearDamping(float damping) override
    {
        m_LinearDamping = damping;
        ApplyDamping();
    }
    float getLinearDamping() const override { return m_LinearDamping; }
    void setAngularDamping(float damping) override
    {
        m_AngularDamping = damping;
        ApplyDamping();
    }
    float getAngularDamping() const override { return m_AngularDamping; }
    // Takes effect in AfterStep; a negative limit is stored as 0, which stops spin after a step.
    void setMaxAngularVelocity(float velocity) override { m_MaxAngularVelocity = std::max(velocity, 0.0f); }
    float getMaxAngularVelocity() const override { return m_MaxAngularVelocity; }
    void setRigidBodyFlag(RigidBodyFlag flag, bool value) override
    {
        const uint32_t flags = value ? (m_BodyFlags | flag) : (m_BodyFlags & ~uint32_t(flag));
        // Setting a flag to the value it already has must do nothing, since reapplying the
        // kinematic flag would drop the target and refile the body in the world.
        if (flags == m_BodyFlags)
            return;
        m_BodyFlags = flags;
        if (flag == kRigidBodyKinematic)
            ApplyKinematic();
        else if (flag == kRigidBodyContinuousDetection)
            ApplyContinuousDetection();
    }
    uint32_t getRigidBodyFlags() const override { return m_BodyFlags; }
    void setActorFlag(ActorFlag flag, bool value) override
    {
        m_ActorFlags = value ? (m_ActorFlags | flag) : (m_ActorFlags & ~uint32_t(flag));
        if (flag == kActorDisableGravity)
            ApplyGravity();
    }
    uint32_t getActorFlags() const override { return m_ActorFlags; }
    void setKinematicTarget(const Pose& target) override
    {
        if (!IsKinematic())
            return;
        m_Target = target;
        m_HasTarget = true;
        // Bullet moves a kinematic body to its motion state's transform at the start of a step.
        m_Motion.setWorldTransform(ToBullet(target) * m_MassFrame);
        // Forced, because a plain activate call has no effect on a kinematic body.
        m_Body.activate(true);
    }
    bool getKinematicTarget(Pose& target) const override
    {
        // The output is left untouched when there is no pending target.
        if (m_HasTarget)
            target = m_Target;
        return m_HasTarget;
    }
    void addForce(const Vec3& force, ForceMode mode) override
    {
        if (IsKinematic())
            return;
        const btVector3 value = ToBullet(force);
        m_Body.activate(true);
        // For mass 2 and a value of 3, an impulse changes velocity by 1.5 and a velocity change by
        // 3. An acceleration is applied as a force of 6, so that the mass cancels out; any other
        // mode takes the value as a plain force.
        if (mode == kForceModeImpulse)
            m_Body.applyCentralImpulse(value);
        else if (mode == kForceModeVelocityChange)
            m_Body.setLinearVelocity(m_Body.getLinearVelocity() + value);
        else if (mode == kForceModeAcceleration)
            m_Body.applyCentralForce(value * m_Mass);
        else
            m_Body.applyCentralForce(value);
    }
    void addTorque(const Vec3& torque, ForceMode mode) override
    {
        if (IsKinematic())
            return;
        const btVector3 value = ToBullet(torque);
        m_Body.activate(true);
        if (mode == kForceModeImpulse)
            m_Body.applyTorqueImpulse(value);
        else if (mode == kForceModeVelocityChange)
            m_Body.setAngularVelocity(m_Body.getAngularVelocity() + value);
        else if (mode == kForceModeAcceleration)
        {
            // Torque is the world inertia tensor times the angular acceleration. The stored
            // diagonal is in mass frame axes, so the body's rotation turns it into world axes
            // first.
            const btMatrix3x3& basis = m_Body.getWorldTransform().getBasis();
            m_Body.applyTorque(basis.scaled(m_Inertia) * basis.transpose() * value);
        }
        else
            m_Body.applyTorque(value);
    }
    Vec3 getLinearVelocity() const override { return FromBullet(m_Body.getLinearVelocity()); }
    void setLinearVelocity(const Vec3& velocity) override
    {
        m_Body.setLinearVelocity(ToBullet(velocity));
        m_Body.activate();
    }
    Vec3 getAngularVelocity() const override { return FromBullet(m_Body.getAngularVelocity()); }
    void setAngularVelocity(const Vec3& velocity) override
    {
        m_Body.setAngularVelocity(ToBullet(velocity));
        m_Body.activate();
    }
    void setSleepThreshold(float threshold) override
    {
        m_SleepThreshold = threshold;
        // The kit's threshold is a mass-normalised kinetic energy; Bullet's is a speed.
        const float speed = std::sqrt(2.0f * std::max(threshold, 0.0f));
        m_Body.setSleepingThresholds(speed, speed);
    }
    float getSleepThreshold() const override { return m_SleepThreshold; }
    void setSolverIterationCounts(uint32_t positionIterations, uint32_t velocityIterations) override
    {
        m_PositionIterations = positionIterations;
        m_VelocityIterations = velocityIterations;
    }
    void getSolverIterationCounts(uint32_t& positionIterations, uint32_t& velocityIterations) const override
    {
        positionIterations = m_PositionIterations;
        velocityIterations = m_VelocityIterations;
    }
    bool isSleeping() const override { return m_Body.getActivationState() == ISLAND_SLEEPING; }
    void putToSleep() override
    {
        m_Body.setLinearVelocity(btVector3(0, 0, 0));
        m_Body.setAngularVelocity(btVector3(0, 0, 0));
        // Forced, because the ordinary setter won't leave the state that disables deactivation.
        m_Body.forceActivationState(ISLAND_SLEEPING);
    }
    void wakeUp() override { m_Body.activate(true); }
    void addForceAtPosition(const Vec3& force, const Vec3& position) override
    {
        m_Body.activate();
        // Bullet wants the offset from the centre of mass in world axes; from it the force also
        // yields a torque.
        m_Body.applyForce(ToBullet(force), ToBullet(position) - m_Body.getCenterOfMassPosition());
    }

    void AfterStep() override
    {
        // A target lasts for one step, so a caller moving a body continuously must set it again
        // before each step.
        m_HasTarget = false;
        if (IsKinematic())
            return;
        const btVector3 angular = m_Body.getAngularVelocity();
        const btScalar speed = angular.length();
        // Scales the vector, so the spin axis is kept: a speed of 14 with a limit of 7 is halved.
        if (speed > m_MaxAngularVelocity && speed > 0)
            m_Body.setAngularVelocity(angular * (m_MaxAngularVelocity / speed));
    }

private:
    bool IsKinematic() const { return (m_BodyFlags & kRigidBodyKinematic) != 0; }
    void ShapesChanged() override
    {
        KitRigidActor::ShapesChanged();
        // The sweep radius comes from the compound's bounding sphere, which changes with the
        // shapes.
        ApplyContinuousDetection();
    }
    // Bullet takes a kinematic body as one without mass; it must not read as static.
    void ApplyMassProperties()
    {
        if (IsKinematic())
            m_Body.setMassProps(0, btVector3(0, 0, 0));
        else
            m_Body.setMassProps(m_Mass, m_Inertia);
        // Must follow setMassProps, which marks a body of zero mass as static.
        int flags = m_Body.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        if (IsKinematic())
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        m_Body.setCollisionFlags(flags);
        // The world space inverse inertia is cached and would otherwise still reflect the old mass
        // properties.
        m_Body.updateInertiaTensor();
    }
    void ApplyKinematic()
    {
        // A target from an earlier kinematic spell must not move the body when the mode changes.
        m_HasTarget = false;
        ApplyMassProperties();
        if (IsKinematic())
        {
            m_Body.setLinearVelocity(btVector3(0, 0, 0));
            m_Body.setAngularVelocity(btVector3(0, 0, 0));
            // A kinematic body never falls asleep, so it keeps following its motion state.
            m_Body.setActivationState(DISABLE_DEACTIVATION);
            // Starts the motion state and the interpolation transform at the current pose, so the
            // first step sees no movement and derives no velocity.
            m_Motion.setWorldTransform(m_Body.getWorldTransform());
            m_Body.setInterpolationWorldTransform(m_Body.getWorldTransform());
        }
        else
        {
            m_Body.forceActivationState(ACTIVE_TAG);
            m_Body.setDeactivationTime(0);
        }
        // The world files kinematic and dynamic bodies in different broad-phase groups.
        if (scene)
        {
            btDiscreteDynamicsWorld& world = scene->World();
            // The group is chosen on adding, from the collision flags, so ApplyMassProperties must
            // already have run.
            world.removeRigidBody(&m_Body);
            world.addRigidBody(&m_Body);
        }
        // Comes after the mass is restored, because Bullet turns gravity into a force using the
        // body's mass.
        ApplyGravity();
    }
    void ApplyGravity()
    {
        const bool disabled = (m_ActorFlags & kActorDisableGravity) != 0;
        int flags = m_Body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
        // The flag stops Bullet from giving the body the world's gravity when it is added or when
        // world gravity changes.
        m_Body.setFlags(disabled ? flags | BT_DISABLE_WORLD_GRAVITY : flags);
        // Outside a scene there is no world to ask, so gravity is zero.
        m_Body.setGravity(disabled || !scene ? btVector3(0, 0, 0) : scene->World().getGravity());
        if (!disabled)
            m_Body.activate();
    }
    // Clamped only on the way to Bullet; the getters return the value as it was set.
    void ApplyDamping() { m_Body.setDamping(std::clamp(m_LinearDamping, 0.0f, 1.0f), std::clamp(m_AngularDamping, 0.0f, 1.0f)); }
    void ApplyContinuousDetection()
    {
        btScalar radius = 0;
        if ((m_BodyFlags & kRigidBodyContinuousDetection) != 0 && m_Compound.getNumChildShapes() > 0)
        {
            btVector3 centre;
            m_Compound.getBoundingSphere(centre, radius);
        }
        // A radius of 2 gives a motion threshold of 1 and a swept sphere of 0.4. A radius of 0
        // turns continuous detection off, as Bullet skips it for a zero threshold.
        m_Body.setCcdMotionThreshold(radius * 0.5f);
        m_Body.setCcdSweptSphereRadius(radius * 0.2f);
    }

    float m_Mass = 1.0f;
    // Principal moments about the centre of mass, along the axes of the mass frame.
    btVector3 m_Inertia = btVector3(1, 1, 1);
    float m_LinearDamping = 0.0f;
    float m_AngularDamping = 0.05f;
    float m_MaxAngularVelocity = 7.0f;
    uint32_t m_BodyFlags = 0;
    uint32_t m_ActorFlags = 0;
    // An actor pose, not a centre of mass pose; meaningful only while m_HasTarget is true.
    Pose m_Target;
    bool m_HasTarget = false;
    float m_SleepThreshold = 0.005f;
    uint32_t m_PositionIterations = 4;
    uint32_t m_VelocityIterations = 1;
};

// The public actor of a kit actor; null for none.
RigidActor* AsRigidActor(KitRigidActor* actor);
}
