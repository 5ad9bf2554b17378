#pragma once

#include <cstddef>
#include <cstdint>

// The physics kit: a foundation with the host's allocator and error callbacks, a physics object
// that owns materials and makes actors and shapes, and scenes that step them. Bodies, shapes and
// scenes are simulated by Bullet underneath; no Bullet type appears in this header.
namespace PhysicsKit
{
struct Vec3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct Quat
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

struct Pose
{
    Vec3 p;
    Quat q;
};

struct Bounds
{
    Vec3 minimum;
    Vec3 maximum;
};

// Four words of filter data on every shape: one set for the simulation, one for queries.
struct FilterData
{
    uint32_t word0 = 0, word1 = 0, word2 = 0, word3 = 0;
};

enum ErrorCode : int32_t
{
    kErrorDebugInfo = 1,
    kErrorDebugWarning = 2,
    kErrorInvalidParameter = 4,
    kErrorInvalidOperation = 8,
    kErrorOutOfMemory = 16,
    kErrorInternal = 32,
    kErrorAbort = 64,
    kErrorPerfWarning = 128,
};

class ErrorCallback
{
public:
    virtual ~ErrorCallback() = default;
    virtual void reportError(int32_t code, const char* message, const char* file, int32_t line) = 0;
};

// Memory handed out must be 16-byte aligned; the callback may be called from any kit thread.
class AllocatorCallback
{
public:
    virtual ~AllocatorCallback() = default;
    virtual void* allocate(size_t size, const char* typeName, const char* file, int32_t line) = 0;
    virtual void deallocate(void* pointer) = 0;
};

// A unit of a step's work; the dispatcher runs it once and then releases it.
class BaseTask
{
public:
    virtual ~BaseTask() = default;
    virtual void run() = 0;
    virtual void release() = 0;
};

class CpuDispatcher
{
public:
    virtual ~CpuDispatcher() = default;
    virtual void submitTask(BaseTask& task) = 0;
    virtual uint32_t getWorkerCount() const = 0;
};

// Friction and restitution combine modes: when two shapes meet, the larger mode of the two wins.
enum CombineMode : int32_t
{
    kCombineAverage = 0,
    kCombineMin = 1,
    kCombineMultiply = 2,
    kCombineMax = 3,
};

float CombineValues(float a, float b, int32_t modeA, int32_t modeB);

class Material
{
public:
    void setDynamicFriction(float value) { m_DynamicFriction = value; }
    void setStaticFriction(float value) { m_StaticFriction = value; }
    void setRestitution(float value) { m_Restitution = value; }
    void setFrictionCombineMode(int32_t mode) { m_FrictionCombine = mode; }
    void setRestitutionCombineMode(int32_t mode) { m_RestitutionCombine = mode; }
    float getDynamicFriction() const { return m_DynamicFriction; }
    float getStaticFriction() const { return m_StaticFriction; }
    float getRestitution() const { return m_Restitution; }
    int32_t getFrictionCombineMode() const { return m_FrictionCombine; }
    int32_t getRestitutionCombineMode() const { return m_RestitutionCombine; }
    // Returns the material's slot to the physics object's table.
    void release();

private:
    friend class Physics;
    Material() = default;
    class Physics* m_Owner = nullptr;
    uint32_t m_Index = 0;
    float m_DynamicFriction = 0.0f;
    float m_StaticFriction = 0.0f;
    float m_Restitution = 0.0f;
    int32_t m_FrictionCombine = kCombineAverage;
    int32_t m_RestitutionCombine = kCombineAverage;
};

enum GeometryType : int32_t
{
    kGeometrySphere = 0,
    kGeometryBox = 1,
    kGeometryCapsule = 2,
    kGeometryConvexMesh = 4,
    kGeometryTriangleMesh = 5,
    kGeometryHeightField = 6,
};

class ConvexMesh;
class TriangleMesh;

// A mesh's scale along the axes of its rotation.
struct MeshScale
{
    Vec3 scale = { 1.0f, 1.0f, 1.0f };
    Quat rotation;
};

struct Geometry
{
    GeometryType type = kGeometrySphere;
    float radius = 0.5f;                   // sphere, capsule
    Vec3 halfExtents;                      // box
    float halfHeight = 0.0f;               // capsule: half the cylinder's length, along x
    ConvexMesh* convexMesh = nullptr;      // convex mesh
    TriangleMesh* triangleMesh = nullptr;  // triangle mesh
    MeshScale meshScale;                   // both meshes
};

inline Geometry SphereGeometry(float radius)
{
    Geometry geometry;
    geometry.type = kGeometrySphere;
    geometry.radius = radius;
    return geometry;
}

inline Geometry CapsuleGeometry(float radius, float halfHeight)
{
    Geometry geometry;
    geometry.type = kGeometryCapsule;
    geometry.radius = radius;
    geometry.halfHeight = halfHeight;
    return geometry;
}

inline Geometry BoxGeometry(Vec3 halfExtents)
{
    Geometry geometry;
    geometry.type = kGeometryBox;
    geometry.halfExtents = halfExtents;
    return geometry;
}

inline Geometry ConvexMeshGeometry(ConvexMesh* mesh, const MeshScale& scale = MeshScale())
{
    Geometry geometry;
    geometry.type = kGeometryConvexMesh;
    geometry.convexMesh = mesh;
    geometry.meshScale = scale;
    return geometry;
}

inline Geometry TriangleMeshGeometry(TriangleMesh* mesh, const MeshScale& scale = MeshScale())
{
    Geometry geometry;
    geometry.type = kGeometryTriangleMesh;
    geometry.triangleMesh = mesh;
    geometry.meshScale = scale;
    return geometry;
}

enum ShapeFlag : uint32_t
{
    kShapeSimulation = 1,
    kShapeSceneQuery = 2,
    kShapeTrigger = 4,
};

// Filter-shader object attribute of a trigger shape.
constexpr uint32_t kFilterObjectTrigger = 0x20;

class RigidActor;

class Shape
{
public:
    virtual ~Shape() = default;
    virtual const Geometry& getGeometry() const = 0;
    virtual void setGeometry(const Geometry& geometry) = 0;
    virtual Pose getLocalPose() const = 0;
    virtual void setLocalPose(const Pose& pose) = 0;
    virtual FilterData getSimulationFilterData() const = 0;
    virtual void setSimulationFilterData(const FilterData& data) = 0;
    virtual FilterData getQueryFilterData() const = 0;
    virtual void setQueryFilterData(const FilterData& data) = 0;
    virtual uint32_t getFlags() const = 0;
    virtual void setFlags(uint32_t flags) = 0;
    virtual Material* getMaterial() const = 0;
    virtual void setMaterial(Material* material) = 0;
    virtual float getContactOffset() const = 0;
    virtual void setContactOffset(float offset) = 0;
    virtual RigidActor* getActor() const = 0;
    // Detaches the shape from its actor, if any, and frees it.
    virtual void release() = 0;

    void* userData = nullptr;
};

enum ActorType : uint32_t
{
    kActorRigidStatic = 1,
    kActorRigidDynamic = 2,
};

class Scene;
class LightCpuTask;
class TaskManager;
class SimulationEventCallback;

class RigidActor
{
public:
    virtual ~RigidActor() = default;
    virtual ActorType getType() const = 0;
    virtual Scene* getScene() const = 0;
    virtual Pose getGlobalPose() const = 0;
    // Moves the actor at once; autowake wakes a dynamic one.
    virtual void setGlobalPose(const Pose& pose, bool autowake = true) = 0;
    virtual bool attachShape(Shape& shape) = 0;
    virtual void detachShape(Shape& shape) = 0;
    virtual uint32_t getNbShapes() const = 0;
    virtual uint32_t getShapes(Shape** buffer, uint32_t bufferSize, uint32_t startIndex = 0) const = 0;
    // Removes the actor from its scene; attached shapes are released with it.
    virtual void release() = 0;

    void* userData = nullptr;
};

class RigidStatic : public RigidActor
{
};

enum RigidBodyFlag : uint32_t
{
    kRigidBodyKinematic = 0x1,
    kRigidBodyContinuousDetection = 0x4,
};

enum ActorFlag : uint32_t
{
    kActorDisableGravity = 0x2,
};

// How addForce and addTorque change the body's motion.
enum ForceMode : int32_t
{
    kForceModeForce = 0,           // mass x distance / time², spread over the next step
    kForceModeImpulse = 1,         // mass x distance / time, at once
    kForceModeVelocityChange = 2,  // distance / time, at once, whatever the mass
    kForceModeAcceleration = 3,    // distance / time², over the next step, whatever the mass
};

// A body simulated by the kit. Its mass sits at its centre-of-mass pose (in the actor's space,
// identity by default), about whose axes the mass-space inertia tensor is given. A kinematic body
// is moved only by poses and kinematic targets; it pushes dynamic bodies but is not pushed.
class RigidDynamic : public RigidActor
{
public:
    // Sets the mass only; the inertia tensor and centre of mass stay as they are.
    virtual float getMass() const = 0;
    virtual void setMass(float mass) = 0;
    // A zero component makes the body infinitely stiff about that axis.
    virtual void setMassSpaceInertiaTensor(const Vec3& inertia) = 0;
    virtual Vec3 getMassSpaceInertiaTensor() const = 0;
    virtual void setCMassLocalPose(const Pose& pose) = 0;
    virtual Pose getCMassLocalPose() const = 0;
    virtual void setLinearDamping(float damping) = 0;
    virtual float getLinearDamping() const = 0;
    virtual void setAngularDamping(float damping) = 0;
    virtual float getAngularDamping() const = 0;
    // Angular speed is clamped to this after every step (7 by default).
    virtual void setMaxAngularVelocity(float velocity) = 0;
    virtual float getMaxAngularVelocity() const = 0;
    virtual void setRigidBodyFlag(RigidBodyFlag flag, bool value) = 0;
    virtual uint32_t getRigidBodyFlags() const = 0;
    virtual void setActorFlag(ActorFlag flag, bool value) = 0;
    virtual uint32_t getActorFlags() const = 0;
    // A kinematic body reaches the target in the next step, moving through the space between;
    // the target is spent by that step. False, with target untouched, when none is set.
    virtual void setKinematicTarget(const Pose& target) = 0;
    virtual bool getKinematicTarget(Pose& target) const = 0;
    // Nothing on a kinematic body. Wakes the body.
    virtual void addForce(const Vec3& force, ForceMode mode) = 0;
    virtual void addTorque(const Vec3& torque, ForceMode mode) = 0;
    virtual Vec3 getLinearVelocity() const = 0;
    virtual void setLinearVelocity(const Vec3& velocity) = 0;
    virtual Vec3 getAngularVelocity() const = 0;
    virtual void setAngularVelocity(const Vec3& velocity) = 0;
    virtual void setSleepThreshold(float threshold) = 0;
    virtual float getSleepThreshold() const = 0;
    virtual void setSolverIterationCounts(uint32_t positionIterations, uint32_t velocityIterations) = 0;
    virtual void getSolverIterationCounts(uint32_t& positionIterations, uint32_t& velocityIterations) const = 0;
    virtual bool isSleeping() const = 0;
    // Stops the body (its velocities become zero) until something wakes it.
    virtual void putToSleep() = 0;
    virtual void wakeUp() = 0;
    // A force at a world position (pushing and turning the body); wakes it.
    virtual void addForceAtPosition(const Vec3& force, const Vec3& position) = 0;
};

// Called for every pair of shapes whose bounds start to overlap. Returns the filter flags
// (kFilterSuppress drops the pair) and writes the pair flags of a kept pair.
typedef uint16_t (*FilterShader)(uint32_t attributes0, FilterData data0, uint32_t attributes1, FilterData data1, uint16_t& pairFlags);

constexpr uint16_t kFilterDefault = 0;
constexpr uint16_t kFilterSuppress = 2;

enum PairFlag : uint16_t
{
    kPairSolveContact = 0x1,
    kPairTouchFound = 0x4,
    kPairTouchPersists = 0x8,
    kPairTouchLost = 0x10,
    kPairDetectDiscrete = 0x400,
    kPairDetectContinuous = 0x800,
};

enum SceneFlag : uint32_t
{
    kSceneContinuousDetection = 0x1,
    kSceneAdaptiveForce = 0x2,
    kSceneKinematicKinematicPairs = 0x4,
    kSceneKinematicStaticPairs = 0x8,
    kScenePersistentManifold = 0x10,
};

enum BroadPhaseType : int32_t
{
    kBroadPhaseSweepAndPrune = 0,
    kBroadPhaseMultiBoxPruning = 1,
};

struct SceneDesc
{
    Vec3 gravity;
    FilterShader filterShader = nullptr;
    CpuDispatcher* cpuDispatcher = nullptr;
    uint32_t flags = 0;
    BroadPhaseType broadPhaseType = kBroadPhaseSweepAndPrune;
    float bounceThresholdVelocity = 2.0f;
};

class Scene
{
public:
    virtual ~Scene() = default;
    virtual void setGravity(const Vec3& gravity) = 0;
    virtual Vec3 getGravity() const = 0;
    virtual void setBounceThresholdVelocity(float velocity) = 0;
    virtual float getBounceThresholdVelocity() const = 0;
    virtual uint32_t getFlags() const = 0;
    virtual BroadPhaseType getBroadPhaseType() const = 0;
    // Regions of the multi-box broad phase; returns the new region's index.
    virtual uint32_t addBroadPhaseRegion(const Bounds& region) = 0;
    virtual uint32_t getNbBroadPhaseRegions() const = 0;
    virtual bool addActor(RigidActor& actor) = 0;
    // Bodies that were touching the actor wake up.
    virtual void removeActor(RigidActor& actor) = 0;
    // Actors of the types in the mask (ActorType bits).
    virtual uint32_t getNbActors(uint32_t typeMask) const = 0;
    // Starts a step of elapsedTime seconds; the step's tasks go to the scene's dispatcher. The
    // completion task, when given, holds a reference until the step's work is done. Ignored
    // while a step runs.
    virtual void simulate(float elapsedTime, LightCpuTask* completion = nullptr) = 0;
    // Ends the step: with block, waits for it; without, returns false while it still runs.
    virtual bool fetchResults(bool block) = 0;
    virtual TaskManager& getTaskManager() = 0;
    // Receives the contact and trigger reports of each step in fetchResults; may be null.
    virtual void setSimulationEventCallback(SimulationEventCallback* callback) = 0;
    virtual SimulationEventCallback* getSimulationEventCallback() const = 0;
    // Steps run since the scene was made.
    virtual uint32_t getTimestamp() const = 0;
    virtual void release() = 0;
};

struct TolerancesScale
{
    float length = 1.0f;
    float mass = 1000.0f;
    float speed = 10.0f;
};

class Foundation;

class Physics
{
public:
    static constexpr uint32_t kMaxMaterials = 65535;

    explicit Physics(Foundation& foundation, const TolerancesScale& scale);
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    const TolerancesScale& getTolerancesScale() const { return m_Scale; }
    Foundation& getFoundation() { return m_Foundation; }

    // Null once the material table is full.
    Material* createMaterial(float staticFriction, float dynamicFriction, float restitution);
    uint32_t getNbMaterials() const;
    // Copies materials in creation order from startIndex; returns how many were written.
    uint32_t getMaterials(Material** buffer, uint32_t bufferSize, uint32_t startIndex = 0) const;

    Scene* createScene(const SceneDesc& desc);
    RigidStatic* createRigidStatic(const Pose& pose);
    RigidDynamic* createRigidDynamic(const Pose& pose);
    Shape* createShape(const Geometry& geometry, Material& material, uint32_t flags = kShapeSimulation | kShapeSceneQuery);
    // Shapes made and not yet released.
    uint32_t getNbShapes() const;

    void release();

private:
    friend class Material;
    void releaseMaterial(Material& material);

    Foundation& m_Foundation;
    TolerancesScale m_Scale;
    Material* m_Materials[kMaxMaterials] = {};
    uint32_t m_MaterialCount = 0;
};

class Foundation
{
public:
    Foundation(AllocatorCallback& allocator, ErrorCallback& errors) : m_Allocator(allocator), m_Errors(errors) {}
    AllocatorCallback& getAllocator() { return m_Allocator; }
    ErrorCallback& getErrorCallback() { return m_Errors; }
    void release();

private:
    AllocatorCallback& m_Allocator;
    ErrorCallback& m_Errors;
};

constexpr uint32_t kVersion = (3u << 24) | (3u << 16);

// Null when the version is not this kit's.
Foundation* CreateFoundation(uint32_t version, AllocatorCallback& allocator, ErrorCallback& errors);
Physics* CreatePhysics(uint32_t version, Foundation& foundation, const TolerancesScale& scale);
bool InitExtensions(Physics& physics);
// Gives the body the mass, spread over its simulation shapes by their volumes, and the centre of
// mass and inertia tensor that follow; the centre stays at massLocalPosition when one is given.
// False, with nothing changed, when the body has no simulation shape.
bool setMassAndUpdateInertia(RigidDynamic& body, float mass, const Vec3* massLocalPosition = nullptr);
void CloseExtensions();

enum MeshPreprocessingFlag : uint32_t
{
    kMeshDisableCleanMesh = 0x8,
};

enum CookingHint : int32_t
{
    kCookingSimulationPerformance = 0,
    kCookingCookingPerformance = 1,
};

// Parameters of the mesh cooker (PhysicsKitCooking.h cooks with them).
struct CookingParams
{
    float skinWidth = 0.025f;
    float areaTestEpsilon = 0.06f;
    float meshSizePerformanceTradeOff = 0.55f;
    int32_t targetPlatform = 0;
    uint32_t meshPreprocessParams = 0;  // MeshPreprocessingFlag
    int32_t meshCookingHint = kCookingSimulationPerformance;
};

class Cooking
{
public:
    explicit Cooking(const CookingParams& params) : m_Params(params) {}
    const CookingParams& getParams() const { return m_Params; }
    void setParams(const CookingParams& params) { m_Params = params; }
    void release();

private:
    CookingParams m_Params;
};

Cooking* CreateCooking(uint32_t version, Foundation& foundation, const CookingParams& params);
CookingParams DefaultCookingParams(const TolerancesScale& scale);
}
