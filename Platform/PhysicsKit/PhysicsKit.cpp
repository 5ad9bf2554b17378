#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/PhysicsKitBullet.h"
#include "Platform/PhysicsKit/PhysicsKitContactTracker.h"
#include "Platform/PhysicsKit/PhysicsKitTasks.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

namespace PhysicsKit
{
namespace
{
class KitRigidActor;

std::atomic<uint32_t> g_ShapeCount { 0 };

class KitShape final : public Shape
{
public:
    KitShape(const Geometry& geometry, Material& material, uint32_t flags) : m_Material(&material), m_Flags(flags)
    {
        setGeometry(geometry);
        ++g_ShapeCount;
    }
    ~KitShape() override
    {
        m_Bullet.reset();
        ReleaseMeshes(m_Geometry);
        --g_ShapeCount;
    }

    const Geometry& getGeometry() const override { return m_Geometry; }
    void setGeometry(const Geometry& geometry) override;
    Pose getLocalPose() const override { return m_LocalPose; }
    void setLocalPose(const Pose& pose) override;
    FilterData getSimulationFilterData() const override { return m_SimulationFilter; }
    void setSimulationFilterData(const FilterData& data) override { m_SimulationFilter = data; }
    FilterData getQueryFilterData() const override { return m_QueryFilter; }
    void setQueryFilterData(const FilterData& data) override { m_QueryFilter = data; }
    uint32_t getFlags() const override { return m_Flags; }
    void setFlags(uint32_t flags) override;
    Material* getMaterial() const override { return m_Material; }
    void setMaterial(Material* material) override
    {
        if (material)
            m_Material = material;
    }
    float getContactOffset() const override { return m_ContactOffset; }
    void setContactOffset(float offset) override
    {
        if (offset > 0.0f)
            m_ContactOffset = offset;
    }
    RigidActor* getActor() const override;
    void release() override;

    btCollisionShape* Bullet() { return m_Bullet.get(); }
    bool IsTrigger() const { return (m_Flags & kShapeTrigger) != 0; }

    KitRigidActor* actor = nullptr;

private:
    Geometry m_Geometry;
    std::unique_ptr<btCollisionShape> m_Bullet;
    Pose m_LocalPose;
    FilterData m_SimulationFilter;
    FilterData m_QueryFilter;
    Material* m_Material;
    uint32_t m_Flags;
    float m_ContactOffset = 0.02f;
};

class KitScene;
class KitRigidActor;
// Keeps the broad phase's bounds of an actor in the scene current for queries between steps.
void RefreshBounds(KitRigidActor& actor);

// An actor is one Bullet body whose compound shape holds the actor's shapes.
class KitRigidActor
{
public:
    explicit KitRigidActor(const Pose& pose, float mass)
        : m_Motion(ToBullet(pose))
        , m_Body(btRigidBody::btRigidBodyConstructionInfo(mass, &m_Motion, &m_Compound, btVector3(0, 0, 0)))
    {
        m_Body.setUserPointer(this);
        if (mass == 0.0f)
            m_Body.setCollisionFlags(m_Body.getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        UpdateResponse();
    }
    virtual ~KitRigidActor() = default;

    bool Attach(KitShape& shape)
    {
        if (shape.actor)
            return false;
        shape.actor = this;
        m_Shapes.push_back(&shape);
        m_Compound.addChildShape(m_MassFrame.inverse() * ToBullet(shape.getLocalPose()), shape.Bullet());
        ShapesChanged();
        return true;
    }
    void Detach(KitShape& shape);
    void RebuildChildren()
    {
        while (m_Compound.getNumChildShapes() > 0)
            m_Compound.removeChildShapeByIndex(m_Compound.getNumChildShapes() - 1);
        const btTransform toMassFrame = m_MassFrame.inverse();
        for (KitShape* shape : m_Shapes)
            m_Compound.addChildShape(toMassFrame * ToBullet(shape->getLocalPose()), shape->Bullet());
        m_Compound.recalculateLocalAabb();
        ShapesChanged();
    }
    // A body whose every shape is a trigger detects overlaps but gets no contact response.
    void UpdateResponse()
    {
        bool allTriggers = !m_Shapes.empty();
        for (KitShape* shape : m_Shapes)
            allTriggers = allTriggers && shape->IsTrigger();
        int flags = m_Body.getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (allTriggers)
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        m_Body.setCollisionFlags(flags);
    }
    void ReleaseShapes()
    {
        std::vector<KitShape*> shapes = m_Shapes;
        for (KitShape* shape : shapes)
            shape->release();
    }

    const std::vector<KitShape*>& Shapes() const { return m_Shapes; }
    btRigidBody& Body() { return m_Body; }
    const btRigidBody& Body() const { return m_Body; }
    // The actor's frame; the Bullet body sits at its centre of mass.
    btTransform ActorTransform() const { return m_Body.getWorldTransform() * m_MassFrame.inverse(); }
    // The actor's centre-of-mass frame, in the actor's space.
    const btTransform& MassFrame() const { return m_MassFrame; }
    // After each step, on the step's thread.
    virtual void AfterStep() {}

    KitScene* scene = nullptr;

protected:
    virtual void ShapesChanged()
    {
        UpdateResponse();
        RefreshBounds(*this);
    }

    btTransform m_MassFrame = btTransform::getIdentity();
    btDefaultMotionState m_Motion;
    btCompoundShape m_Compound;
    btRigidBody m_Body;
    std::vector<KitShape*> m_Shapes;
};

class KitScene final : public Scene
{
public:
    explicit KitScene(const SceneDesc& desc)
        : m_Desc(desc)
        , m_Dispatcher(&m_Configuration)
        , m_World(&m_Dispatcher, &m_Broadphase, &m_Solver, &m_Configuration)
        , m_Filter(*this)
        , m_Tasks(desc.cpuDispatcher)
        , m_Contacts(desc.filterShader, desc.flags)
        , m_Joints(m_World)
    {
        m_World.getPairCache()->setOverlapFilterCallback(&m_Filter);
        setGravity(desc.gravity);
        if (desc.cpuDispatcher)
            SetBulletTaskDispatcher(desc.cpuDispatcher);
    }
    ~KitScene() override
    {
        m_Step.wait();
        if (m_Desc.cpuDispatcher && GetBulletTaskDispatcher() == m_Desc.cpuDispatcher)
            SetBulletTaskDispatcher(nullptr);
        std::vector<KitRigidActor*> actors = m_Actors;
        for (KitRigidActor* actor : actors)
            Remove(*actor);
    }

    void setGravity(const Vec3& gravity) override { m_World.setGravity(ToBullet(gravity)); }
    Vec3 getGravity() const override { return FromBullet(m_World.getGravity()); }
    void setBounceThresholdVelocity(float velocity) override { m_Desc.bounceThresholdVelocity = velocity; }
    float getBounceThresholdVelocity() const override { return m_Desc.bounceThresholdVelocity; }
    uint32_t getFlags() const override { return m_Desc.flags; }
    BroadPhaseType getBroadPhaseType() const override { return m_Desc.broadPhaseType; }
    uint32_t addBroadPhaseRegion(const Bounds& region) override
    {
        // Bullet's tree broad phase needs no regions; they are kept for the caller to read back.
        if (m_Desc.broadPhaseType != kBroadPhaseMultiBoxPruning)
            return 0xFFFFFFFFu;
        m_Regions.push_back(region);
        return static_cast<uint32_t>(m_Regions.size() - 1);
    }
    uint32_t getNbBroadPhaseRegions() const override { return static_cast<uint32_t>(m_Regions.size()); }
    bool addActor(RigidActor& actor) override;
    void removeActor(RigidActor& actor) override;
    uint32_t getNbActors(uint32_t typeMask) const override;
    void simulate(float elapsedTime, LightCpuTask* completion) override
    {
        if (elapsedTime <= 0.0f || !m_Step.isDone())
            return;
        m_Elapsed = elapsedTime;
        m_ResultsPending = true;
        m_Step.start(m_Tasks, Step, this, completion);
    }
    bool fetchResults(bool block) override
    {
        if (!m_Step.isDone() && !block)
            return false;
        m_Step.wait();
        if (m_ResultsPending)
        {
            m_ResultsPending = false;
            m_Joints.Deliver(m_Contacts.GetCallback());
            m_Contacts.Deliver();
        }
        return true;
    }
    TaskManager& getTaskManager() override { return m_Tasks; }
    void setSimulationEventCallback(SimulationEventCallback* callback) override { m_Contacts.SetCallback(callback); }
    SimulationEventCallback* getSimulationEventCallback() const override { return m_Contacts.GetCallback(); }
    uint32_t getTimestamp() const override { return m_Timestamp; }
    void release() override { delete this; }

    void Remove(KitRigidActor& actor)
    {
        auto found = std::find(m_Actors.begin(), m_Actors.end(), &actor);
        if (found == m_Actors.end())
            return;
        m_Joints.BodyRemoved(actor.Body());
        WakeTouching(actor.Body());
        m_World.removeRigidBody(&actor.Body());
        m_Actors.erase(found);
        actor.scene = nullptr;
        for (KitShape* shape : actor.Shapes())
            m_Contacts.ShapeRemoved(*shape, true);
    }
    void ShapeRemoved(KitShape& shape) { m_Contacts.ShapeRemoved(shape, false); }
    SceneJoints& Joints() { return m_Joints; }
    FilterShader Shader() const { return m_Desc.filterShader; }
    btDiscreteDynamicsWorld& World() { return m_World; }

private:
    void WakeTouching(const btCollisionObject& body)
    {
        for (int i = 0; i < m_Dispatcher.getNumManifolds(); ++i)
        {
            btPersistentManifold& manifold = *m_Dispatcher.getManifoldByIndexInternal(i);
            if (manifold.getNumContacts() == 0)
                continue;
            const btCollisionObject* other = manifold.getBody0() == &body ? manifold.getBody1() : (manifold.getBody1() == &body ? manifold.getBody0() : nullptr);
            if (other != nullptr && !other->isStaticOrKinematicObject())
                const_cast<btCollisionObject*>(other)->activate(true);
        }
    }

    // Runs the scene's filter shader over the shape pairs of two bodies; the bodies meet when any
    // pair is kept.
    struct PairFilter : btOverlapFilterCallback
    {
        explicit PairFilter(KitScene& owner) : scene(owner) {}
        bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
        {
            const auto* body0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
            const auto* body1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
            const auto* actor0 = static_cast<const KitRigidActor*>(body0->getUserPointer());
            const auto* actor1 = static_cast<const KitRigidActor*>(body1->getUserPointer());
            if (!actor0 || !actor1)
                return true;
            if (body0->isStaticObject() && body1->isStaticObject())
                return false;
            const FilterShader shader = scene.Shader();
            if (!shader)
                return true;
            for (const KitShape* shape0 : actor0->Shapes())
                for (const KitShape* shape1 : actor1->Shapes())
                {
                    uint16_t pairFlags = 0;
                    const uint32_t attributes0 = shape0->IsTrigger() ? kFilterObjectTrigger : 0;
                    const uint32_t attributes1 = shape1->IsTrigger() ? kFilterObjectTrigger : 0;
                    if ((shader(attributes0, shape0->getSimulationFilterData(), attributes1, shape1->getSimulationFilterData(), pairFlags) & kFilterSuppress) == 0)
                        return true;
                }
            return false;
        }
        KitScene& scene;
    };

    // The step's work, on whichever thread the dispatcher runs it.
    static void Step(void* userData)
    {
        KitScene& scene = *static_cast<KitScene*>(userData);
        scene.m_World.stepSimulation(scene.m_Elapsed, 0);
        for (KitRigidActor* actor : scene.m_Actors)
            actor->AfterStep();
        scene.m_Joints.AfterStep();
        scene.m_Contacts.Gather(scene.m_Dispatcher);
        ++scene.m_Timestamp;
    }

    SceneDesc m_Desc;
    btDefaultCollisionConfiguration m_Configuration;
    btCollisionDispatcher m_Dispatcher;
    btDbvtBroadphase m_Broadphase;
    btSequentialImpulseConstraintSolver m_Solver;
    btDiscreteDynamicsWorld m_World;
    PairFilter m_Filter;
    std::vector<KitRigidActor*> m_Actors;
    std::vector<Bounds> m_Regions;
    TaskManager m_Tasks;
    StepTask m_Step;
    ContactTracker m_Contacts;
    SceneJoints m_Joints;
    float m_Elapsed = 0.0f;
    bool m_ResultsPending = false;
    uint32_t m_Timestamp = 0;
};

// The RigidActor operations common to static and dynamic actors.
template<class Base>
class KitActor : public Base, public KitRigidActor
{
public:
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
        uint32_t written = 0;
        for (uint32_t i = startIndex; i < m_Shapes.size() && written < bufferSize; ++i)
            buffer[written++] = m_Shapes[i];
        return written;
    }
    void release() override
    {
        if (scene)
            scene->Remove(*this);
        ReleaseShapes();
        delete this;
    }
};

using StaticActor = KitActor<RigidStatic>;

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
        if (m_HasTarget)
            m_Motion.setWorldTransform(ToBullet(m_Target) * m_MassFrame);
    }
    float getMass() const override { return m_Mass; }
    void setMass(float mass) override
    {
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
        const btTransform actorTransform = ActorTransform();
        m_MassFrame = ToBullet(pose);
        RebuildChildren();
        const btTransform world = actorTransform * m_MassFrame;
        m_Body.setWorldTransform(world);
        m_Body.setInterpolationWorldTransform(world);
        m_Motion.setWorldTransform(m_HasTarget ? ToBullet(m_Target) * m_MassFrame : world);
        m_Body.updateInertiaTensor();
        RefreshBounds(*this);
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
    void setMaxAngularVelocity(float velocity) override { m_MaxAngularVelocity = std::max(velocity, 0.0f); }
    float getMaxAngularVelocity() const override { return m_MaxAngularVelocity; }
    void setRigidBodyFlag(RigidBodyFlag flag, bool value) override
    {
        const uint32_t flags = value ? (m_BodyFlags | flag) : (m_BodyFlags & ~uint32_t(flag));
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
        m_Body.activate(true);
    }
    bool getKinematicTarget(Pose& target) const override
    {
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
        m_Body.forceActivationState(ISLAND_SLEEPING);
    }
    void wakeUp() override { m_Body.activate(true); }
    void addForceAtPosition(const Vec3& force, const Vec3& position) override
    {
        m_Body.activate();
        m_Body.applyForce(ToBullet(force), ToBullet(position) - m_Body.getCenterOfMassPosition());
    }

    void AfterStep() override
    {
        m_HasTarget = false;
        if (IsKinematic())
            return;
        const btVector3 angular = m_Body.getAngularVelocity();
        const btScalar speed = angular.length();
        if (speed > m_MaxAngularVelocity && speed > 0)
            m_Body.setAngularVelocity(angular * (m_MaxAngularVelocity / speed));
    }

private:
    bool IsKinematic() const { return (m_BodyFlags & kRigidBodyKinematic) != 0; }
    void ShapesChanged() override
    {
        KitRigidActor::ShapesChanged();
        ApplyContinuousDetection();
    }
    // Bullet takes a kinematic body as one without mass; it must not read as static.
    void ApplyMassProperties()
    {
        if (IsKinematic())
            m_Body.setMassProps(0, btVector3(0, 0, 0));
        else
            m_Body.setMassProps(m_Mass, m_Inertia);
        int flags = m_Body.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        if (IsKinematic())
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        m_Body.setCollisionFlags(flags);
        m_Body.updateInertiaTensor();
    }
    void ApplyKinematic()
    {
        m_HasTarget = false;
        ApplyMassProperties();
        if (IsKinematic())
        {
            m_Body.setLinearVelocity(btVector3(0, 0, 0));
            m_Body.setAngularVelocity(btVector3(0, 0, 0));
            m_Body.setActivationState(DISABLE_DEACTIVATION);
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
            world.removeRigidBody(&m_Body);
            world.addRigidBody(&m_Body);
        }
        ApplyGravity();
    }
    void ApplyGravity()
    {
        const bool disabled = (m_ActorFlags & kActorDisableGravity) != 0;
        int flags = m_Body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
        m_Body.setFlags(disabled ? flags | BT_DISABLE_WORLD_GRAVITY : flags);
        m_Body.setGravity(disabled || !scene ? btVector3(0, 0, 0) : scene->World().getGravity());
        if (!disabled)
            m_Body.activate();
    }
    void ApplyDamping() { m_Body.setDamping(std::clamp(m_LinearDamping, 0.0f, 1.0f), std::clamp(m_AngularDamping, 0.0f, 1.0f)); }
    void ApplyContinuousDetection()
    {
        btScalar radius = 0;
        if ((m_BodyFlags & kRigidBodyContinuousDetection) != 0 && m_Compound.getNumChildShapes() > 0)
        {
            btVector3 centre;
            m_Compound.getBoundingSphere(centre, radius);
        }
        m_Body.setCcdMotionThreshold(radius * 0.5f);
        m_Body.setCcdSweptSphereRadius(radius * 0.2f);
    }

    float m_Mass = 1.0f;
    btVector3 m_Inertia = btVector3(1, 1, 1);
    float m_LinearDamping = 0.0f;
    float m_AngularDamping = 0.05f;
    float m_MaxAngularVelocity = 7.0f;
    uint32_t m_BodyFlags = 0;
    uint32_t m_ActorFlags = 0;
    Pose m_Target;
    bool m_HasTarget = false;
    float m_SleepThreshold = 0.005f;
    uint32_t m_PositionIterations = 4;
    uint32_t m_VelocityIterations = 1;
};

KitRigidActor* ActorOf(const btCollisionObject* body) { return body ? static_cast<KitRigidActor*>(body->getUserPointer()) : nullptr; }

// The material of a body's first shape decides its contacts.
const Material* MaterialOf(const btCollisionObject* body)
{
    const KitRigidActor* actor = ActorOf(body);
    return actor && !actor->Shapes().empty() ? actor->Shapes().front()->getMaterial() : nullptr;
}

btScalar CombinedFriction(const btCollisionObject* body0, const btCollisionObject* body1)
{
    const Material* a = MaterialOf(body0);
    const Material* b = MaterialOf(body1);
    if (!a || !b)
        return btScalar(body0->getFriction() * body1->getFriction());
    return CombineValues(a->getDynamicFriction(), b->getDynamicFriction(), a->getFrictionCombineMode(), b->getFrictionCombineMode());
}

btScalar CombinedRestitution(const btCollisionObject* body0, const btCollisionObject* body1)
{
    const Material* a = MaterialOf(body0);
    const Material* b = MaterialOf(body1);
    if (!a || !b)
        return btScalar(body0->getRestitution() * body1->getRestitution());
    return CombineValues(a->getRestitution(), b->getRestitution(), a->getRestitutionCombineMode(), b->getRestitutionCombineMode());
}
}

namespace
{
// A shape's share of its body's mass follows its volume.
btScalar VolumeOf(KitShape& shape)
{
    const Geometry& geometry = shape.getGeometry();
    const btScalar ball = btScalar(4.0 / 3.0 * SIMD_PI) * geometry.radius * geometry.radius * geometry.radius;
    if (geometry.type == kGeometrySphere)
        return ball;
    if (geometry.type == kGeometryBox)
        return 8 * geometry.halfExtents.x * geometry.halfExtents.y * geometry.halfExtents.z;
    if (geometry.type == kGeometryCapsule)
        return ball + SIMD_PI * geometry.radius * geometry.radius * 2 * geometry.halfHeight;
    btVector3 minimum, maximum;
    shape.Bullet()->getAabb(btTransform::getIdentity(), minimum, maximum);
    const btVector3 size = maximum - minimum;
    return size.x() * size.y() * size.z();
}
}

bool setMassAndUpdateInertia(RigidDynamic& body, float mass, const Vec3* massLocalPosition)
{
    DynamicActor& actor = static_cast<DynamicActor&>(body);
    struct Part
    {
        btTransform pose;
        btScalar volume;
        KitShape* shape;
    };
    std::vector<Part> parts;
    btScalar totalVolume = 0;
    for (KitShape* shape : actor.Shapes())
    {
        if ((shape->getFlags() & kShapeSimulation) == 0 || shape->IsTrigger())
            continue;
        const btScalar volume = std::max(VolumeOf(*shape), btScalar(0));
        parts.push_back({ ToBullet(shape->getLocalPose()), volume, shape });
        totalVolume += volume;
    }
    if (parts.empty())
        return false;

    btVector3 centre(0, 0, 0);
    for (Part& part : parts)
    {
        part.volume = totalVolume > 0 ? mass * part.volume / totalVolume : mass / btScalar(parts.size());
        centre += part.pose.getOrigin() * part.volume;
    }
    centre = massLocalPosition ? ToBullet(*massLocalPosition) : (mass > 0 ? centre / mass : btVector3(0, 0, 0));

    // Each part's tensor turned into the actor's axes and moved to the centre of mass.
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (const Part& part : parts)
    {
        btVector3 inertia(0, 0, 0);
        part.shape->Bullet()->calculateLocalInertia(part.volume, inertia);
        const btMatrix3x3& basis = part.pose.getBasis();
        tensor = tensor + basis.scaled(inertia) * basis.transpose();
        const btVector3 d = part.pose.getOrigin() - centre;
        const btScalar lengthSquared = d.length2();
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                tensor[row][column] += part.volume * ((row == column ? lengthSquared : 0) - d[row] * d[column]);
    }
    btMatrix3x3 axes = btMatrix3x3::getIdentity();
    tensor.diagonalize(axes, btScalar(0.00001), 20);
    btQuaternion rotation;
    axes.getRotation(rotation);
    Pose massPose;
    massPose.p = FromBullet(centre);
    massPose.q = { float(rotation.x()), float(rotation.y()), float(rotation.z()), float(rotation.w()) };
    actor.setMass(mass);
    actor.setMassSpaceInertiaTensor({ float(tensor[0][0]), float(tensor[1][1]), float(tensor[2][2]) });
    actor.setCMassLocalPose(massPose);
    return true;
}

float CombineValues(float a, float b, int32_t modeA, int32_t modeB)
{
    switch (std::max(modeA, modeB))
    {
    case kCombineMin: return std::min(a, b);
    case kCombineMultiply: return a * b;
    case kCombineMax: return std::max(a, b);
    default: return 0.5f * (a + b);
    }
}

void KitRigidActor::Detach(KitShape& shape)
{
    auto found = std::find(m_Shapes.begin(), m_Shapes.end(), &shape);
    if (found == m_Shapes.end())
        return;
    if (scene)
        scene->ShapeRemoved(shape);
    m_Compound.removeChildShape(shape.Bullet());
    m_Shapes.erase(found);
    shape.actor = nullptr;
    ShapesChanged();
}

void KitShape::setGeometry(const Geometry& geometry)
{
    AcquireMeshes(geometry);
    const Geometry previous = m_Geometry;
    m_Geometry = geometry;
    if (geometry.type == kGeometryBox)
        m_Bullet = std::make_unique<btBoxShape>(ToBullet(geometry.halfExtents));
    else if (geometry.type == kGeometryCapsule)
        m_Bullet = std::make_unique<btCapsuleShapeX>(geometry.radius, 2.0f * geometry.halfHeight);
    else if (geometry.type == kGeometryConvexMesh || geometry.type == kGeometryTriangleMesh)
        m_Bullet = CreateMeshShape(geometry);
    else
        m_Bullet = std::make_unique<btSphereShape>(geometry.radius);
    ReleaseMeshes(previous);
    m_Bullet->setUserPointer(static_cast<Shape*>(this));
    if (actor)
        actor->RebuildChildren();
}

void KitShape::setLocalPose(const Pose& pose)
{
    m_LocalPose = pose;
    if (actor)
        actor->RebuildChildren();
}

void KitShape::setFlags(uint32_t flags)
{
    m_Flags = flags;
    if (actor)
        actor->UpdateResponse();
}

namespace
{
RigidActor* AsRigidActor(KitRigidActor* actor)
{
    if (!actor)
        return nullptr;
    if (actor->Body().isStaticObject())
        return static_cast<StaticActor*>(actor);
    return static_cast<DynamicActor*>(actor);
}

void RefreshBounds(KitRigidActor& actor)
{
    if (actor.scene)
        actor.scene->World().updateSingleAabb(&actor.Body());
}
}

btCollisionWorld& BulletWorldOf(const Scene& scene)
{
    return const_cast<KitScene&>(static_cast<const KitScene&>(scene)).World();
}

RigidActor* ActorOfBody(const btCollisionObject& body)
{
    return AsRigidActor(ActorOf(&body));
}

RigidActor* KitShape::getActor() const
{
    return AsRigidActor(actor);
}

void KitShape::release()
{
    if (actor)
        actor->Detach(*this);
    delete this;
}

bool KitScene::addActor(RigidActor& actor)
{
    KitRigidActor* kitActor = actor.getType() == kActorRigidStatic ? static_cast<KitRigidActor*>(static_cast<StaticActor*>(&actor))
                                                                   : static_cast<KitRigidActor*>(static_cast<DynamicActor*>(&actor));
    if (kitActor->scene)
        return false;
    kitActor->scene = this;
    m_Actors.push_back(kitActor);
    m_World.addRigidBody(&kitActor->Body());
    return true;
}

static KitRigidActor& KitActorOf(RigidActor& actor)
{
    if (actor.getType() == kActorRigidStatic)
        return *static_cast<StaticActor*>(&actor);
    return *static_cast<DynamicActor*>(&actor);
}

btRigidBody& BulletBodyOf(RigidActor& actor)
{
    return KitActorOf(actor).Body();
}

btTransform BodyFrame(RigidActor* actor, const Pose& frame)
{
    return actor ? KitActorOf(*actor).MassFrame().inverse() * ToBullet(frame) : ToBullet(frame);
}

SceneJoints* SceneJointsOf(RigidActor& actor)
{
    KitScene* scene = KitActorOf(actor).scene;
    return scene ? &scene->Joints() : nullptr;
}

void KitScene::removeActor(RigidActor& actor)
{
    if (actor.getType() == kActorRigidStatic)
        Remove(*static_cast<StaticActor*>(&actor));
    else
        Remove(*static_cast<DynamicActor*>(&actor));
}

uint32_t KitScene::getNbActors(uint32_t typeMask) const
{
    uint32_t count = 0;
    for (const KitRigidActor* actor : m_Actors)
        count += (typeMask & (actor->Body().isStaticObject() ? kActorRigidStatic : kActorRigidDynamic)) != 0;
    return count;
}

void Material::release()
{
    if (m_Owner)
        m_Owner->releaseMaterial(*this);
    delete this;
}

Physics::Physics(Foundation& foundation, const TolerancesScale& scale) : m_Foundation(foundation), m_Scale(scale)
{
    gCalculateCombinedFrictionCallback = CombinedFriction;
    gCalculateCombinedRestitutionCallback = CombinedRestitution;
}

Physics::~Physics()
{
    while (m_MaterialCount > 0)
        m_Materials[m_MaterialCount - 1]->release();
}

Material* Physics::createMaterial(float staticFriction, float dynamicFriction, float restitution)
{
    if (m_MaterialCount >= kMaxMaterials)
    {
        m_Foundation.getErrorCallback().reportError(kErrorInvalidOperation, "Material table is full", __FILE__, __LINE__);
        return nullptr;
    }
    Material* material = new Material();
    material->m_Owner = this;
    material->m_Index = m_MaterialCount;
    material->m_StaticFriction = staticFriction;
    material->m_DynamicFriction = dynamicFriction;
    material->m_Restitution = restitution;
    m_Materials[m_MaterialCount++] = material;
    return material;
}

void Physics::releaseMaterial(Material& material)
{
    // Later materials move down one slot so the table stays in creation order.
    for (uint32_t i = material.m_Index + 1; i < m_MaterialCount; ++i)
    {
        m_Materials[i - 1] = m_Materials[i];
        m_Materials[i - 1]->m_Index = i - 1;
    }
    m_Materials[--m_MaterialCount] = nullptr;
    material.m_Owner = nullptr;
}

uint32_t Physics::getNbMaterials() const
{
    return m_MaterialCount;
}

uint32_t Physics::getMaterials(Material** buffer, uint32_t bufferSize, uint32_t startIndex) const
{
    uint32_t written = 0;
    for (uint32_t i = startIndex; i < m_MaterialCount && written < bufferSize; ++i)
        buffer[written++] = m_Materials[i];
    return written;
}

Scene* Physics::createScene(const SceneDesc& desc)
{
    return new KitScene(desc);
}

RigidStatic* Physics::createRigidStatic(const Pose& pose)
{
    return new StaticActor(pose, 0.0f);
}

RigidDynamic* Physics::createRigidDynamic(const Pose& pose)
{
    return new DynamicActor(pose);
}

Shape* Physics::createShape(const Geometry& geometry, Material& material, uint32_t flags)
{
    return new KitShape(geometry, material, flags);
}

uint32_t Physics::getNbShapes() const
{
    return g_ShapeCount;
}

void Physics::release()
{
    delete this;
}

void Foundation::release()
{
    delete this;
}

Foundation* CreateFoundation(uint32_t version, AllocatorCallback& allocator, ErrorCallback& errors)
{
    if (version != kVersion)
    {
        errors.reportError(kErrorInvalidParameter, "Wrong version of the physics kit", __FILE__, __LINE__);
        return nullptr;
    }
    return new Foundation(allocator, errors);
}

Physics* CreatePhysics(uint32_t version, Foundation& foundation, const TolerancesScale& scale)
{
    if (version != kVersion)
    {
        foundation.getErrorCallback().reportError(kErrorInvalidParameter, "Wrong version of the physics kit", __FILE__, __LINE__);
        return nullptr;
    }
    return new Physics(foundation, scale);
}

bool InitExtensions(Physics&)
{
    return true;
}

void CloseExtensions()
{
}

CookingParams DefaultCookingParams(const TolerancesScale& scale)
{
    CookingParams params;
    params.skinWidth = 0.025f * scale.length;
    params.areaTestEpsilon = 0.06f * scale.length * scale.length;
    params.meshSizePerformanceTradeOff = 0.55f;
    return params;
}

Cooking* CreateCooking(uint32_t version, Foundation&, const CookingParams& params)
{
    return version == kVersion ? new Cooking(params) : nullptr;
}

void Cooking::release()
{
    delete this;
}
}
