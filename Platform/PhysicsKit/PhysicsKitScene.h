/*
 * Wraps a Bullet world as a scene whose steps run as a task. simulate stores the elapsed time and
 * starts Step, which advances the world, lets actors and joints follow up and gathers contacts;
 * fetchResults waits for it or polls, then delivers the gathered events on the caller's thread.
 * Actors are listed but not owned, and Remove takes them out of the joints, the world and the
 * contact tracking together. The pair filter asks the scene's shader which bodies may meet.
 */
#pragma once

// The kit's scene over a Bullet world. Only the kit's own sources include this header.
#include <algorithm>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKitBullet.h"
#include "Platform/PhysicsKit/PhysicsKitContactTracker.h"
#include "Platform/PhysicsKit/PhysicsKitRigidActor.h"
#include "Platform/PhysicsKit/PhysicsKitTasks.h"

namespace PhysicsKit
{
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
        // Installed before an actor can be added, so every pair the world finds goes through the
        // filter.
        m_World.getPairCache()->setOverlapFilterCallback(&m_Filter);
        setGravity(desc.gravity);
        if (desc.cpuDispatcher)
            SetBulletTaskDispatcher(desc.cpuDispatcher);
    }
    ~KitScene() override
    {
        // A running step still uses the world and the actor list, so it has to end before anything
        // is taken apart.
        m_Step.wait();
        // Another scene may have set its own dispatcher since; that one is left in place.
        if (m_Desc.cpuDispatcher && GetBulletTaskDispatcher() == m_Desc.cpuDispatcher)
            SetBulletTaskDispatcher(nullptr);
        // Remove erases from m_Actors, so the loop runs over a copy.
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
    // Returns the region's index, or 0xFFFFFFFF when the scene was not created for multi box
    // pruning.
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
        // Without time to advance, or while the last step still runs, the call does nothing and
        // leaves completion unused.
        if (elapsedTime <= 0.0f || !m_Step.isDone())
            return;
        // Set before the start, because Step may read it at once on another thread.
        m_Elapsed = elapsedTime;
        m_ResultsPending = true;
        m_Step.start(m_Tasks, Step, this, completion);
    }
    // False only when the step is still running and block is false.
    bool fetchResults(bool block) override
    {
        if (!m_Step.isDone() && !block)
            return false;
        m_Step.wait();
        if (m_ResultsPending)
        {
            // Cleared before delivery, so the events of a step go out once, even if a callback
            // calls this method again.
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
        // Must come before the body leaves the world, since Bullet drops the body's contact
        // manifolds on removal and its neighbours could no longer be found.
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
    // Wakes the moving bodies in contact with body. A box asleep on a removed floor would
    // otherwise stay hanging in the air, as Bullet does not simulate sleeping bodies.
    void WakeTouching(const btCollisionObject& body)
    {
        for (int i = 0; i < m_Dispatcher.getNumManifolds(); ++i)
        {
            btPersistentManifold& manifold = *m_Dispatcher.getManifoldByIndexInternal(i);
            // A manifold can exist for bodies whose bounds overlap without touching; those need no
            // waking.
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
            // A body without an actor behind it is not subject to the shader.
            if (!actor0 || !actor1)
                return true;
            if (body0->isStaticObject() && body1->isStaticObject())
                return false;
            const FilterShader shader = scene.Shader();
            if (!shader)
                return true;
            // One kept pair is enough, so the search ends at the first. Two bodies with 2 and 3
            // shapes cost at most 6 shader calls. With a shader set, an actor without shapes meets
            // nothing.
            for (const KitShape* shape0 : actor0->Shapes())
                for (const KitShape* shape1 : actor1->Shapes())
                {
                    // The shader must be given somewhere to write its pair flags; they are not
                    // used for this decision.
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
        // With 0 as the maximum of substeps Bullet takes the whole elapsed time as one step: 0.02
        // seconds is a single step of 0.02, not a series of fixed ones.
        scene.m_World.stepSimulation(scene.m_Elapsed, 0);
        for (KitRigidActor* actor : scene.m_Actors)
            actor->AfterStep();
        scene.m_Joints.AfterStep();
        // Contacts are only collected here; callbacks wait until fetchResults.
        scene.m_Contacts.Gather(scene.m_Dispatcher);
        ++scene.m_Timestamp;
    }

    SceneDesc m_Desc;
    // The world is built on the four members before it and must be declared after them: members
    // are constructed in this order and destroyed in reverse, so the world goes first.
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
    // Set by simulate and cleared by the fetchResults call that delivers the events.
    bool m_ResultsPending = false;
    // Counts finished steps.
    uint32_t m_Timestamp = 0;
};
}
