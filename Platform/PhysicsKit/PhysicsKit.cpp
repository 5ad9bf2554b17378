#include "Platform/PhysicsKit/PhysicsKit.h"

#include "Platform/PhysicsKit/PhysicsKitBullet.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

#include <btBulletDynamicsCommon.h>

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
    ~KitShape() override { --g_ShapeCount; }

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
        m_Compound.addChildShape(ToBullet(shape.getLocalPose()), shape.Bullet());
        ShapesChanged();
        return true;
    }
    void Detach(KitShape& shape)
    {
        auto found = std::find(m_Shapes.begin(), m_Shapes.end(), &shape);
        if (found == m_Shapes.end())
            return;
        m_Compound.removeChildShape(shape.Bullet());
        m_Shapes.erase(found);
        shape.actor = nullptr;
        ShapesChanged();
    }
    void RebuildChildren()
    {
        while (m_Compound.getNumChildShapes() > 0)
            m_Compound.removeChildShapeByIndex(m_Compound.getNumChildShapes() - 1);
        for (KitShape* shape : m_Shapes)
            m_Compound.addChildShape(ToBullet(shape->getLocalPose()), shape->Bullet());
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

    KitScene* scene = nullptr;

protected:
    virtual void ShapesChanged()
    {
        UpdateResponse();
        RefreshBounds(*this);
    }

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
    {
        m_World.getPairCache()->setOverlapFilterCallback(&m_Filter);
        setGravity(desc.gravity);
    }
    ~KitScene() override
    {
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
    void simulate(float elapsedTime) override
    {
        if (elapsedTime <= 0.0f)
            return;
        m_World.stepSimulation(elapsedTime, 0);
        ++m_Timestamp;
    }
    bool fetchResults(bool) override { return true; }
    uint32_t getTimestamp() const override { return m_Timestamp; }
    void release() override { delete this; }

    void Remove(KitRigidActor& actor)
    {
        auto found = std::find(m_Actors.begin(), m_Actors.end(), &actor);
        if (found == m_Actors.end())
            return;
        m_World.removeRigidBody(&actor.Body());
        m_Actors.erase(found);
        actor.scene = nullptr;
    }
    FilterShader Shader() const { return m_Desc.filterShader; }
    btDiscreteDynamicsWorld& World() { return m_World; }

private:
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

    SceneDesc m_Desc;
    btDefaultCollisionConfiguration m_Configuration;
    btCollisionDispatcher m_Dispatcher;
    btDbvtBroadphase m_Broadphase;
    btSequentialImpulseConstraintSolver m_Solver;
    btDiscreteDynamicsWorld m_World;
    PairFilter m_Filter;
    std::vector<KitRigidActor*> m_Actors;
    std::vector<Bounds> m_Regions;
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
    Pose getGlobalPose() const override { return FromBullet(m_Body.getWorldTransform()); }
    void setGlobalPose(const Pose& pose) override
    {
        m_Body.setWorldTransform(ToBullet(pose));
        m_Motion.setWorldTransform(ToBullet(pose));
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
    explicit DynamicActor(const Pose& pose) : KitActor<RigidDynamic>(pose, 1.0f) { UpdateMass(); }

    float getMass() const override { return m_Mass; }
    void setMass(float mass) override
    {
        m_Mass = mass;
        UpdateMass();
    }
    Vec3 getLinearVelocity() const override { return FromBullet(m_Body.getLinearVelocity()); }
    void setLinearVelocity(const Vec3& velocity) override
    {
        m_Body.setLinearVelocity(ToBullet(velocity));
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
    void addForceAtPosition(const Vec3& force, const Vec3& position) override
    {
        m_Body.activate();
        m_Body.applyForce(ToBullet(force), ToBullet(position) - m_Body.getCenterOfMassPosition());
    }

private:
    void ShapesChanged() override
    {
        KitRigidActor::ShapesChanged();
        UpdateMass();
    }
    void UpdateMass()
    {
        btVector3 inertia(m_Mass, m_Mass, m_Mass);
        if (m_Compound.getNumChildShapes() > 0)
            m_Compound.calculateLocalInertia(m_Mass, inertia);
        m_Body.setMassProps(m_Mass, inertia);
        m_Body.updateInertiaTensor();
    }

    float m_Mass = 1.0f;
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

void KitShape::setGeometry(const Geometry& geometry)
{
    m_Geometry = geometry;
    if (geometry.type == kGeometryBox)
        m_Bullet = std::make_unique<btBoxShape>(ToBullet(geometry.halfExtents));
    else if (geometry.type == kGeometryCapsule)
        m_Bullet = std::make_unique<btCapsuleShapeX>(geometry.radius, 2.0f * geometry.halfHeight);
    else
        m_Bullet = std::make_unique<btSphereShape>(geometry.radius);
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
