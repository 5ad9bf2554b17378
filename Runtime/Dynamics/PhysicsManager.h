#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/BaseClasses/Managers/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Dynamics/MessageParameters.h"
#include "Runtime/Dynamics/PhysicsBodyNode.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/SerializedData/SerializeDefines.h"

class Collider;
class PhysicMaterial;
class Rigidbody;
class SimulationCallbackReceiver;

// A trigger pair that touches: keyed by (trigger shape, other shape). A marked node is erased
// right after the step's dispatch; until then it sends nothing. A collider destroyed while
// inside leaves its side null.
typedef std::pair<PhysicsKit::Shape*, PhysicsKit::Shape*> TriggerPairKey;
struct TriggerPair
{
    bool marked = false;
    Collider* trigger = nullptr;
    Collider* other = nullptr;
};
typedef std::map<TriggerPairKey, TriggerPair, std::less<TriggerPairKey>, stl_allocator<std::pair<const TriggerPairKey, TriggerPair>, kMemPhysics> >
    TriggerPairMap;

// A message about a collider, queued by its shape code and logged once by the next step with the
// collider's hierarchy path. The queuer owns the entry; the step unlinks it.
struct PhysicsMeshDiagnostic : ListElement
{
    core::string prefix { kMemPhysics };
    Collider* collider = nullptr;
    // For a mesh collider whose mesh resolves: the mesh's name, kept with the entry.
    bool hasMesh = false;
    core::string meshName { kMemPhysics };
    bool warning = false;  // a warning, else an error
};

// The project's physics settings and the owner of the physics kit's one scene: gravity, the
// default material, thresholds and solver defaults for new bodies and shapes, the layer
// collision matrix read by the scene's filter shader, and the scene-creation settings that act
// when the scene is re-created after a scene unload. Main thread only.
class PhysicsManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(PhysicsManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr int32_t kLayerCount = 32;
    static constexpr uint32_t kDepthBucketCount = 64;

    explicit PhysicsManager(MemLabelId label);
    ~PhysicsManager() override;

    void AwakeFromLoad(int32_t mode) override;
    void Reset() override;
    void CleanupBeforeDestroy() override;

    const Vector3f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector3f& gravity);
    PPtr<PhysicMaterial> GetDefaultMaterial() const { return m_DefaultMaterial; }
    void SetDefaultMaterial(PPtr<PhysicMaterial> material) { m_DefaultMaterial = material; }
    float GetBounceThreshold() const { return m_BounceThreshold; }
    float GetSleepThreshold() const { return m_SleepThreshold; }
    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    void SetDefaultContactOffset(float offset);
    int32_t GetDefaultSolverIterations() const { return m_DefaultSolverIterations; }
    int32_t GetDefaultSolverVelocityIterations() const { return m_DefaultSolverVelocityIterations; }
    bool GetQueriesHitBackfaces() const { return m_QueriesHitBackfaces; }
    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers; }
    bool GetEnableAdaptiveForce() const { return m_EnableAdaptiveForce; }
    float GetClothInterCollisionDistance() const { return m_ClothInterCollisionDistance; }
    void SetClothInterCollisionDistance(float distance);
    float GetClothInterCollisionStiffness() const { return m_ClothInterCollisionStiffness; }
    void SetClothInterCollisionStiffness(float stiffness);
    int32_t GetContactsGeneration() const { return m_ContactsGeneration; }
    bool GetAutoSimulation() const { return m_AutoSimulation; }
    bool GetAutoSyncTransforms() const { return m_AutoSyncTransforms; }
    void SetAutoSyncTransforms(bool autoSync) { m_AutoSyncTransforms = autoSync; }
    int32_t GetContactPairsMode() const { return m_ContactPairsMode; }
    int32_t GetBroadphaseType() const { return m_BroadphaseType; }
    void SetBroadphaseType(int32_t type) { m_BroadphaseType = type; }
    const AABB& GetWorldBounds() const { return m_WorldBounds; }
    int32_t GetWorldSubdivisions() const { return m_WorldSubdivisions; }
    void SetWorldSubdivisions(int32_t subdivisions) { m_WorldSubdivisions = subdivisions; }
    const dynamic_array<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

    // True when the two layers do not collide. A layer with no row in the stored matrix collides
    // with every layer.
    bool GetIgnoreLayerCollision(int32_t layerA, int32_t layerB) const;
    void IgnoreLayerCollision(int32_t layerA, int32_t layerB, bool ignore);

    // Writes the default material's values into the kit's first material, which every shape
    // without a material of its own uses.
    void ApplyDefaultMaterial();
    // Fences of jobs that read or write kit objects; waited for before the kit is touched.
    void AddPendingFence(const JobFence& fence) { m_PendingFences.push_back(fence); }
    void CompletePendingFences();

    // Steps the kit scene by step seconds, then writes the poses of moving bodies back into their
    // Transforms, parents before children, and dispatches the reports. Refuses a step that is not
    // positive and a step asked for from inside a physics callback; does not step a scene
    // without dynamic bodies.
    void Simulate(float step);
    // Pushes the Transform changes made since the last sync into the kit: bodies first, then
    // colliders (scale changes rebuild geometry, moves and turns set poses). Queries and bounds
    // call the second form, which does it only while automatic transform sync is on.
    void SyncTransforms();
    void SyncTransformsIfAutoSync();
    // Once per frame after the fixed steps: moves interpolating bodies' Transforms between the
    // last two steps (or ahead of the last one), parents before children.
    void InterpolateBodies();
    // Before a frame's fixed steps: puts interpolating bodies' Transforms back on their actors.
    void ResetInterpolatedTransforms();

    // Links the body into the bucket of depth min(depth, 63), first unlinking it; 63 or more
    // logs that nesting that deep is not ordered.
    void LinkBodyAtDepth(PhysicsBodyNode& body, uint32_t depth);
    static void UnlinkBody(PhysicsBodyNode& body) { body.RemoveFromList(); }
    // Adds the body's interpolation node (teleported, so the first step only records the pose)
    // or removes it.
    void SetBodyInterpolated(PhysicsBodyNode& body, bool interpolated);
    bool IsInSimulation() const { return m_InSimulation; }
    // An entry is queued at most once; unlinking it (ListElement::RemoveFromList) takes it back.
    void QueueMeshDiagnostic(PhysicsMeshDiagnostic& entry);
    // True when the collider named by a's words 1 and 3 ignores the one named by b's.
    static bool IsCollisionIgnored(const PhysicsKit::FilterData& a, const PhysicsKit::FilterData& b);
    double GetLastSimulationTime() const { return m_LastSimulationTime; }

    // Contact and trigger reports. The kit's reports are buffered during the step's fetch;
    // after the write-back they become script messages: trigger records, trigger stays,
    // collision records, then joint breaks. Immediate destruction is refused while trigger and
    // collision messages are sent.
    void DispatchPhysicsReports();
    // Erases the pairs marked during the step.
    void RemoveMarkedPairs();
    // Marks every trigger pair of the collider, or of the colliders on the body, so that its
    // loss sends nothing (a collider disabled or deactivated while touching).
    void RemovePairsOfCollider(Collider& collider);
    void RemovePairsOfBody(Rigidbody& body);
    // The game object now handles "OnTriggerStay": its current pairs start sending stays.
    void CopyPairsToStaySetForCollider(Collider& collider);
    void CopyPairsToStaySetForBody(Rigidbody& body);
    void ClearTriggerPairs();
    // A collider or body about to be freed: buffered reports and pairs stop naming it.
    void ForgetCollider(Collider& collider);
    void ForgetBody(Rigidbody& body);
    // What the step has buffered or keeps; for tests.
    const TriggerPairMap& GetStayPairs() const { return m_StayPairs; }
    const TriggerPairMap& GetEnterOnlyPairs() const { return m_EnterOnlyPairs; }
    float GetLastSimulationDuration() const { return m_LastSimulationDuration; }

    // Creates the kit scene (with the filter shader, the job dispatcher and the flags asked for)
    // and registers the transform-change systems; ReleaseScene undoes both.
    static void CreateScene(bool adaptiveForce, bool persistentManifold, int32_t broadphaseType, int32_t contactPairsMode, const AABB& worldBounds,
        int32_t subdivisions);
    static void ReleaseScene();
    // After a scene unload: when the kit scene holds no actor, it is made again from the current
    // settings and every material makes its kit material again.
    static void RecreateSceneIfEmpty();

private:
    void ResetLayerCollisionMatrix();
    void UnlinkStepLists();
    void LogMeshDiagnostics();
    void PrepareInterpolation(JobFence& fence);
    void WriteBackBodies();
    void DispatchTriggerRecords();
    void DispatchTriggerStays();
    void DispatchCollisionRecords();
    void DispatchJointBreaks();
    static void MarkPair(TriggerPairMap& pairs, dynamic_array<TriggerPairKey>& removals, const TriggerPairKey& key);
    template<class Matches>
    void MarkPairsWhere(Matches matches);
    template<class Matches>
    void CopyPairsToStaySetWhere(Matches matches);

    friend class SimulationCallbackReceiver;

    Vector3f m_Gravity;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    float m_BounceThreshold;
    float m_SleepThreshold;
    float m_DefaultContactOffset;
    int32_t m_DefaultSolverIterations;
    int32_t m_DefaultSolverVelocityIterations;
    bool m_QueriesHitBackfaces;
    bool m_QueriesHitTriggers;
    bool m_EnableAdaptiveForce;
    float m_ClothInterCollisionDistance;
    float m_ClothInterCollisionStiffness;
    int32_t m_ContactsGeneration = 1;
    dynamic_array<uint32_t> m_LayerCollisionMatrix;  // may hold fewer than 32 rows when loaded
    bool m_AutoSimulation = true;
    bool m_AutoSyncTransforms;
    bool m_ClothInterCollisionSettingsToggle;
    int32_t m_ContactPairsMode;
    int32_t m_BroadphaseType = 0;
    AABB m_WorldBounds;
    int32_t m_WorldSubdivisions = 8;

    dynamic_array<JobFence> m_PendingFences;
    ListElement m_DepthBuckets[kDepthBucketCount];  // of PhysicsBodyNode
    ListElement m_InterpolationList;                // of PhysicsInterpolationNode
    ListElement m_MeshDiagnostics;                  // of PhysicsMeshDiagnostic
    bool m_InSimulation = false;
    // Reports of the current step; the arrays keep their capacity between steps.
    dynamic_array<Collision> m_CollisionRecords;
    dynamic_array<TriggerRecord> m_TriggerRecords;
    dynamic_array<int32_t> m_BrokenJoints;  // instance ids
    TriggerPairMap m_StayPairs;             // pairs where a game object handles "OnTriggerStay"
    TriggerPairMap m_EnterOnlyPairs;        // the others
    dynamic_array<TriggerPairKey> m_StayRemovals;
    dynamic_array<TriggerPairKey> m_EnterOnlyRemovals;
    double m_LastSimulationTime = 0.0;
    float m_LastSimulationDuration = 0.0f;
};

PhysicsManager* GetPhysicsManager();
// Pushes pending Transform changes into the kit before a script changes a body or a shape.
void SyncPhysicsTransforms();

// Counts a game object's enabled colliders; the first sets its transform's collider change
// interests, the last clears them.
void SetColliderTransformInterest(Collider& collider, bool enabled);
// Whether the body's Transform reports moves, rotations and animation writes to the physics step.
void SetBodyTransformInterest(PhysicsBodyNode& body, bool enabled);

// How messages about a mesh end: the owner's hierarchy path (none for null), then ", " and the
// mesh's asset path, then its name; each separator only between non-empty parts.
core::string MeshContextText(Object* owner, const char* meshName);

// The body's kit actor, asking the body to make it when missing; null without one.
PhysicsKit::RigidDynamic* GetKitActorOfBody(Rigidbody* body);

// The process-wide kit objects; null while the kit is not running.
PhysicsKit::Physics* GetKitPhysics();
PhysicsKit::Scene* GetKitScene();
PhysicsKit::Cooking* GetKitCooking();
// The kit's first material, used by shapes without a material of their own.
PhysicsKit::Material* GetKitDefaultMaterial();

// The Transform change systems through which the step hears of moved bodies and colliders;
// each -1 while not registered.
struct PhysicsTransformSystems
{
    int32_t colliderScale;
    int32_t colliderMove;
    int32_t bodyMove;
    int32_t bodyRotate;
    int32_t bodyAnimation;
};
PhysicsTransformSystems GetPhysicsTransformSystems();

// The scene's filter shader: drops pairs whose layers do not collide, that either collider
// disables, or that are both concave; otherwise asks for contacts or trigger reports.
uint16_t PhysicsFilterShader(uint32_t attributes0, PhysicsKit::FilterData data0, uint32_t attributes1, PhysicsKit::FilterData data1, uint16_t& pairFlags);

void RegisterPhysicsManagerType();
