/*
 * Runs the process-wide physics kit and the manager object that holds its settings. Class
 * registration brings up the kit, a first scene and the player loop steps, and shutdown takes them
 * down in a fixed order. The kit pointers live in one global, g_Physics, shared by all managers,
 * so a manager can exist without a kit and the code tests for that. Loading fills the manager's
 * fields, and AwakeFromLoad then writes them into the scene. When a scene unload leaves no actors,
 * the kit scene is rebuilt from those fields.
 */
#include "Runtime/Dynamics/PhysicsManager.h"

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/OpenHashMap.h"
#include "Runtime/Dynamics/Colliders/Collider.h"
#include "Runtime/Dynamics/KitCallbacks.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/Queries/PhysXRaycast.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SimulationCallbackReceiver.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/SerializedData/TypeTrees/RenamedFieldTable.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/LogOnce.h"

TypeRecord PhysicsManager::s_TypeRecord {};

namespace
{
// The physics integration's process-wide state: the kit, its scene and the callback objects
// handed to it. It lives from class registration to engine shutdown.
struct PhysicsGlobals
{
    // The foundation is created with this stream and the allocator below, so both have to outlive
    // it.
    ErrorStream errorStream;
    NovodexAllocator allocator;
    // Scene descriptions take its address, so it must not move while a scene exists.
    PhysxJobDispatcher dispatcher;
    PhysXRaycast raycast;
    PhysicsKit::Foundation* foundation = nullptr;
    PhysicsKit::Physics* physics = nullptr;
    PhysicsKit::Cooking* cooking = nullptr;
    PhysicsKit::Scene* scene = nullptr;
    // Created with the first scene and kept when the scene is rebuilt. It precedes the materials
    // of PhysicMaterial objects, which look for it at index 0.
    PhysicsKit::Material* defaultMaterial = nullptr;
    SimulationCallbackReceiver* receiver = nullptr;  // the scene's event callback, bound to a manager
    // -1 means not registered; code that uses the handles skips negative ones.
    TransformChangeSystemHandle colliderScaleHandle = -1;
    TransformHierarchySystemHandle colliderHierarchyHandle = -1;
    TransformChangeSystemHandle colliderMoveHandle = -1;
    TransformChangeSystemHandle bodyMoveHandle = -1;
    TransformChangeSystemHandle bodyRotateHandle = -1;
    TransformChangeSystemHandle bodyAnimationHandle = -1;
};

PhysicsGlobals g_Physics;
void DetachReceiver()
{
    // The scene has to let go of the receiver before it is deleted, or it would report into freed
    // memory. A callback that isn't this receiver is left in place.
    if (g_Physics.scene != nullptr && g_Physics.scene->getSimulationEventCallback() == g_Physics.receiver)
        g_Physics.scene->setSimulationEventCallback(nullptr);
    DeleteObjectWithLabel(g_Physics.receiver, kMemPhysics);
    g_Physics.receiver = nullptr;
}

// Replaces the receiver by one that feeds the manager and makes it the scene's event callback.
void AttachReceiver(PhysicsManager& manager)
{
    // Ends the old receiver first, so at most one exists, whichever manager it feeds.
    DetachReceiver();
    g_Physics.receiver = NewObjectWithLabel<SimulationCallbackReceiver>(kMemPhysics, manager);
    if (g_Physics.scene != nullptr)
        g_Physics.scene->setSimulationEventCallback(g_Physics.receiver);
}

// Enabled colliders per game object instance id.
OpenHashMap<int32_t, int32_t>& ColliderCounts()
{
    static OpenHashMap<int32_t, int32_t> counts(kMemPhysics);
    return counts;
}

// Switches the Transform's scale, move and hierarchy interests together.
// SetColliderTransformInterest calls it for the first enabled collider of a game object and after
// the last one.
void SetColliderInterests(Transform& transform, bool interested)
{
    // A Transform without a hierarchy holds no interests to clear.
    if (!interested && !transform.HasHierarchy())
        return;
    const TransformAccess access = interested ? transform.GetTransformAccess() : transform.GetTransformAccessNoSync();
    for (TransformChangeSystemHandle handle : { g_Physics.colliderScaleHandle, g_Physics.colliderMoveHandle })
    {
        // An interest that already has the wanted state is left alone, as is a system that was
        // never registered.
        if (handle >= 0 && TransformChangeDispatch::IsSystemInterested(*access.hierarchy, access.index, handle) != interested)
            TransformChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, handle, interested);
    }
    const TransformHierarchySystemHandle hierarchy = g_Physics.colliderHierarchyHandle;
    if (hierarchy >= 0 && TransformHierarchyChangeDispatch::IsSystemInterested(*access.hierarchy, access.index, hierarchy) != interested)
        TransformHierarchyChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, hierarchy, interested);
}

// A re-parented collider may now belong to another body.
void ColliderHierarchyChanged(const TransformAccess* transforms, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* transform = transforms[i].hierarchy->transforms[transforms[i].index];
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
            continue;
        // One game object can carry several colliders, and each may have to move to another body.
        for (uint32_t c = 0; c < gameObject->GetComponentCount(); ++c)
        {
            Component& component = gameObject->GetComponentAtIndex(c);
            if (component.IsDerivedFrom(&Collider::s_TypeRecord))
                static_cast<Collider&>(component).ReattachIfBodyChanged();
        }
    }
}

const Vector3f kDefaultGravity(0.0f, -9.81f, 0.0f);

// The body operations used until the Rigidbody installs its own: poses go straight into the
// kit actor, and a directly set pose is not interpolated from.
void SetActorPose(PhysicsBodyNode& body, const PhysicsKit::Pose& pose, bool teleport)
{
    // Set even if the actor isn't moved below, so interpolation doesn't blend from a pose that no
    // longer applies.
    body.interpolation.teleported = 1;
    // Without teleport only a kinematic body follows its Transform; a dynamic one keeps the pose
    // the simulation gave it.
    if (body.actor != nullptr && (teleport || body.isKinematic))
        body.actor->setGlobalPose(pose);
}

void SyncActorPoseFromTransform(PhysicsBodyNode& body, bool teleport)
{
    if (body.transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    body.transform->GetPositionAndRotation(position, rotation);
    SetActorPose(body, { ToKit(position), { rotation.x, rotation.y, rotation.z, rotation.w } }, teleport);
}

void SetActorPositionFromTransform(PhysicsBodyNode& body, const Vector3f& position, bool teleport)
{
    if (body.actor == nullptr)
        return;
    // Starts from the actor's current pose so that the rotation survives a change of position
    // alone.
    PhysicsKit::Pose pose = body.actor->getGlobalPose();
    pose.p = ToKit(position);
    SetActorPose(body, pose, teleport);
}

void SetActorRotationFromTransform(PhysicsBodyNode& body, const Quaternionf& rotation, bool teleport)
{
    if (body.actor == nullptr)
        return;
    // The counterpart for rotation: the actor's position is kept.
    PhysicsKit::Pose pose = body.actor->getGlobalPose();
    pose.q = { rotation.x, rotation.y, rotation.z, rotation.w };
    SetActorPose(body, pose, teleport);
}

// There is no default for constraints, so callers have to test the last entry for null.
PhysicsBodyOperations g_BodyOperations = { SyncActorPoseFromTransform, SetActorPositionFromTransform, SetActorRotationFromTransform, nullptr };

// Reports a bad layer number itself, so callers just return when it gives false.
bool LayersInRange(int32_t layerA, int32_t layerB)
{
    const int32_t last = PhysicsManager::kLayerCount - 1;
    if (layerA >= 0 && layerA <= last && layerB >= 0 && layerB <= last)
        return true;
    LogFormatted(kLogModeError, 0, __LINE__, "layer numbers must be between 0 and %d", last);
    return false;
}

int32_t ClampIterations(int32_t count)
{
    // 0 becomes 1 and 300 becomes 255.
    return count < 1 ? 1 : (count > 255 ? 255 : count);
}

void RegisterTransformSystems()
{
    // Without a dispatcher nothing is registered and the handles stay as they are.
    if (gTransformChangeDispatch == nullptr)
        return;
    g_Physics.colliderScaleHandle = TransformChangeDispatch::RegisterSystem("gColliderChangeHandle_S", 4);
    g_Physics.colliderMoveHandle = TransformChangeDispatch::RegisterSystem("gColliderChangeHandle_TR", 3);
    g_Physics.bodyMoveHandle = TransformChangeDispatch::RegisterSystem("gBodyChangeHandleT", 1);
    g_Physics.bodyRotateHandle = TransformChangeDispatch::RegisterSystem("gBodyChangeHandleR", 2);
    g_Physics.bodyAnimationHandle = TransformChangeDispatch::RegisterSystem("gBodyPhysicsAnimationHandle", 64);
    if (gTransformHierarchyChangeDispatch != nullptr)
        g_Physics.colliderHierarchyHandle = TransformHierarchyChangeDispatch::RegisterSystem("gColliderHierarchyChangeHandle", kHierarchyParentChanged,
            ColliderHierarchyChanged);
}

void UnregisterTransformSystems()
{
    if (gTransformChangeDispatch == nullptr)
        return;
    for (TransformChangeSystemHandle* handle : { &g_Physics.colliderScaleHandle, &g_Physics.colliderMoveHandle, &g_Physics.bodyMoveHandle,
             &g_Physics.bodyRotateHandle, &g_Physics.bodyAnimationHandle })
        TransformChangeDispatch::UnregisterSystem(*handle);
    if (gTransformHierarchyChangeDispatch != nullptr)
        TransformHierarchyChangeDispatch::UnregisterSystem(g_Physics.colliderHierarchyHandle);
}

// Indices into the player loop's table of native steps; the names they belong to are given beside
// them.
enum : uint32_t
{
    kStepPhysicsResetInterpolatedTransformPosition = 35,  // "EarlyUpdate/PhysicsResetInterpolatedTransformPosition"
    kStepPhysicsFixedUpdate = 46,                         // "FixedUpdate/PhysicsFixedUpdate"
    kStepPhysicsUpdate = 50,                              // "PreUpdate/PhysicsUpdate"
};

void PhysicsResetInterpolatedTransformPositionStep()
{
    PhysicsManager* manager = GetPhysicsManager();
    const TimeManager* time = GetTimeManager();
    // Skipped in frames without a pending fixed step.
    if (manager != nullptr && time != nullptr && IsWorldPlayingThisFrame() && time->IsFixedStepPending())
        manager->ResetInterpolatedTransforms();
}

void PhysicsFixedUpdateStep()
{
    PhysicsManager* manager = GetPhysicsManager();
    const TimeManager* time = GetTimeManager();
    if (manager == nullptr || time == nullptr)
        return;
    // While the world isn't playing, Transform changes still reach physics but time stands still.
    // While it plays with automatic simulation off, this step does nothing and stepping is left to
    // other callers.
    if (!IsWorldPlayingThisFrame())
        manager->SyncTransforms();
    else if (manager->GetAutoSimulation())
        manager->Simulate(time->GetFixedDeltaTime());
}

void PhysicsUpdateStep()
{
    PhysicsManager* manager = GetPhysicsManager();
    if (manager != nullptr && IsWorldPlayingThisFrame())
        manager->InterpolateBodies();
}

// Removing the steps writes null into the same three slots that installing fills.
void InstallPhysicsSteps(bool install)
{
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    table.nativeSteps[kStepPhysicsResetInterpolatedTransformPosition] = install ? PhysicsResetInterpolatedTransformPositionStep : nullptr;
    table.nativeSteps[kStepPhysicsFixedUpdate] = install ? PhysicsFixedUpdateStep : nullptr;
    table.nativeSteps[kStepPhysicsUpdate] = install ? PhysicsUpdateStep : nullptr;
}

void RecreateSceneAfterUnload(VorelScene*)
{
    PhysicsManager::RecreateSceneIfEmpty();
}

// Brings up the kit in order of dependency: foundation, physics, extensions, cooking, scene. A
// failure of the first two returns early, which leaves the scene null and the player loop steps
// uninstalled.
void InitializePhysicsModule()
{
    RegisterRenamedField("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    RegisterRenamedField("PhysicsManager", "m_SolverIterationCount", "m_DefaultSolverIterations");
    // Two former names lead to the same field, so data with either one loads.
    RegisterRenamedField("PhysicsManager", "m_SolverVelocityIterationCount", "m_DefaultSolverVelocityIterations");
    RegisterRenamedField("PhysicsManager", "m_SolverVelocityIterations", "m_DefaultSolverVelocityIterations");
    // Set before the kit is created, so it stays set even if creation fails; shutdown clears it
    // ahead of its own early return.
    SetIRaycast(&g_Physics.raycast);

    g_Physics.foundation = PhysicsKit::CreateFoundation(PhysicsKit::kVersion, g_Physics.allocator, g_Physics.errorStream);
    if (g_Physics.foundation == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Couldn't load physics");
        return;
    }
    const PhysicsKit::TolerancesScale scale;
    // On failure the foundation stays alive, and ShutdownPhysicsModule releases it in its short
    // branch.
    g_Physics.physics = PhysicsKit::CreatePhysics(PhysicsKit::kVersion, *g_Physics.foundation, scale);
    if (g_Physics.physics == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Couldn't load physics");
        return;
    }
    if (!PhysicsKit::InitExtensions(*g_Physics.physics))
        LogFormatted(kLogModeError, 0, __LINE__, "PxInitExtensions failed!");
    PhysicsKit::CookingParams cooking = PhysicsKit::DefaultCookingParams(scale);
    cooking.targetPlatform = 3;
    cooking.meshCookingHint = PhysicsKit::kCookingCookingPerformance;
    g_Physics.cooking = PhysicsKit::CreateCooking(PhysicsKit::kVersion, *g_Physics.foundation, cooking);
    // No manager settings are used yet, so the scene starts with fixed ones: sweep and prune, and
    // a world box of 500 units a side. The 8 subdivisions matter only for the other broad phase
    // type.
    PhysicsManager::CreateScene(false, true, 0, 0, AABB(Vector3f(0, 0, 0), Vector3f(250, 250, 250)), 8);
    ControllerManager::Create();
    // Comes after the scene exists, since the steps work on it.
    InstallPhysicsSteps(true);
    GetGlobalCallbacks().sceneUnloaded.Register(RecreateSceneAfterUnload);
}

void ShutdownPhysicsModule()
{
    // The callback and the steps go first, so that nothing rebuilds or steps the scene while it is
    // being taken down.
    GetGlobalCallbacks().sceneUnloaded.Unregister(RecreateSceneAfterUnload);
    InstallPhysicsSteps(false);
    // Another raycast implementation may have been set since, and that one is kept.
    if (GetIRaycast() == &g_Physics.raycast)
        SetIRaycast(nullptr);
    // Reached when startup failed: at most the foundation exists.
    if (g_Physics.physics == nullptr)
    {
        if (g_Physics.foundation != nullptr)
            g_Physics.foundation->release();
        g_Physics.foundation = nullptr;
        return;
    }
    ControllerManager::Release();
    // Done while the kit is alive. It also clears the objects' pointers, so material objects
    // destroyed later don't release a second time.
    ReleaseAllPhysicMaterialKitMaterials();
    // Goes before the scene, because detaching writes to the scene's callback.
    DetachReceiver();
    PhysicsManager::ReleaseScene();
    if (g_Physics.cooking != nullptr)
        g_Physics.cooking->release();
    PhysicsKit::CloseExtensions();
    if (g_Physics.defaultMaterial != nullptr)
        g_Physics.defaultMaterial->release();
    // Everything made by the physics object is released by now; the foundation it was created on
    // goes last.
    g_Physics.physics->release();
    g_Physics.foundation->release();
    // Returns pointers to null and handles to -1, which is what the getters then report.
    g_Physics = {};
}
}

// Null before startup, after shutdown and when the kit couldn't be created. Callers have to test
// it, as they do for the scene and cooking getters below.
PhysicsKit::Physics* GetKitPhysics()
{
    return g_Physics.physics;
}

PhysicsKit::Scene* GetKitScene()
{
    return g_Physics.scene;
}

PhysicsKit::Cooking* GetKitCooking()
{
    return g_Physics.cooking;
}

PhysicsKit::Material* GetKitDefaultMaterial()
{
    return g_Physics.defaultMaterial;
}

// A copy taken at the time of the call. Rebuilding the scene registers the systems anew, so don't
// keep the handles across that.
PhysicsTransformSystems GetPhysicsTransformSystems()
{
    return { g_Physics.colliderScaleHandle, g_Physics.colliderMoveHandle, g_Physics.bodyMoveHandle, g_Physics.bodyRotateHandle, g_Physics.bodyAnimationHandle };
}

PhysicsManager* GetPhysicsManager()
{
    return static_cast<PhysicsManager*>(GetManagerFromContext(kPhysicsManagerSlot));
}

void SyncPhysicsTransforms()
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->SyncTransforms();
}

PhysicsManager::PhysicsManager(MemLabelId label)
    : GlobalGameManager(label)
    , m_Gravity(kDefaultGravity)
    , m_BounceThreshold(2.0f)
    , m_SleepThreshold(0.005f)
    , m_DefaultContactOffset(0.01f)
    , m_DefaultSolverIterations(6)
    , m_DefaultSolverVelocityIterations(1)
    , m_QueriesHitBackfaces(false)
    , m_QueriesHitTriggers(true)
    , m_EnableAdaptiveForce(false)
    , m_ClothInterCollisionDistance(0.0f)
    , m_ClothInterCollisionStiffness(0.0f)
    , m_LayerCollisionMatrix(kMemPhysics)
    , m_AutoSyncTransforms(true)
    , m_ClothInterCollisionSettingsToggle(false)
    , m_ContactPairsMode(0)
    , m_WorldBounds(Vector3f(0, 0, 0), Vector3f(250, 250, 250))
    , m_PendingFences(kMemPhysics)
{
    // The list heads must be set up before a body or diagnostic can be linked.
    for (ListElement& bucket : m_DepthBuckets)
        bucket.InitializeAsHead();
    m_InterpolationList.InitializeAsHead();
    m_MeshDiagnostics.InitializeAsHead();
    ResetLayerCollisionMatrix();
    if (g_Physics.physics != nullptr)
    {
        ApplyDefaultMaterial();
        // The newest manager takes over the scene's event reports, even if another one is
        // registered.
        AttachReceiver(*this);
    }
}

PhysicsManager::~PhysicsManager()
{
    UnlinkStepLists();
    // Reports must not reach a manager that is gone; the registered one takes them over.
    if (g_Physics.receiver == nullptr || &g_Physics.receiver->GetManager() != this)
        return;
    // If this manager is itself the registered one, or there is none, nobody is left to feed and
    // the receiver goes.
    PhysicsManager* registered = GetPhysicsManager();
    if (registered != nullptr && registered != this)
        AttachReceiver(*registered);
    else
        DetachReceiver();
}

// Empties the lists without deleting anything: the nodes belong to their bodies and diagnostics.
// Left linked, they would point at list heads inside a destroyed manager.
void PhysicsManager::UnlinkStepLists()
{
    for (ListElement* list : { &m_InterpolationList, &m_MeshDiagnostics })
        while (!list->IsEmptyHead())
            list->next->RemoveFromList();
    for (ListElement& bucket : m_DepthBuckets)
        while (!bucket.IsEmptyHead())
            bucket.next->RemoveFromList();
}

void PhysicsManager::ResetLayerCollisionMatrix()
{
    // Resizing fills only the rows it adds, so without the clear the existing rows would keep
    // their bits. All bits set means every layer collides with every other.
    m_LayerCollisionMatrix.clear();
    m_LayerCollisionMatrix.resize_initialized(kLayerCount, 0xFFFFFFFFu);
}

void PhysicsManager::Reset()
{
    Super::Reset();
    // Without the kit the fields keep their present values, and only the base class is reset.
    if (g_Physics.physics == nullptr)
        return;
    m_Gravity = kDefaultGravity;
    m_DefaultMaterial = PPtr<PhysicMaterial>();
    m_BounceThreshold = 2.0f;
    m_SleepThreshold = 0.005f;
    m_DefaultContactOffset = 0.01f;
    m_DefaultSolverIterations = 6;
    m_DefaultSolverVelocityIterations = 1;
    m_QueriesHitBackfaces = false;
    m_QueriesHitTriggers = true;
    m_EnableAdaptiveForce = false;
    m_ClothInterCollisionDistance = 0.0f;
    m_ClothInterCollisionStiffness = 0.0f;
    m_ContactsGeneration = 1;
    ResetLayerCollisionMatrix();
    m_AutoSimulation = true;
    m_AutoSyncTransforms = true;
    m_ClothInterCollisionSettingsToggle = false;
    m_ContactPairsMode = 0;
    m_InSimulation = false;
    m_LastSimulationTime = 0.0;
    m_LastSimulationDuration = 0.0f;
    // The default material is empty by now, so this puts the neutral values into the kit.
    ApplyDefaultMaterial();
    ClearTriggerPairs();
}

void PhysicsManager::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    // Without a scene the loaded values just stay in the fields.
    if (g_Physics.scene == nullptr)
        return;
    g_Physics.scene->setGravity(ToKit(m_Gravity));
    g_Physics.scene->setBounceThresholdVelocity(m_BounceThreshold);
    // The kit's default material is shared, so only the registered manager may write it.
    if (GetManagerFromContext(kPhysicsManagerSlot) == this)
        ApplyDefaultMaterial();
}

void PhysicsManager::CleanupBeforeDestroy()
{
    // The destructor unlinks again and then finds the lists empty.
    UnlinkStepLists();
    m_PendingFences.clear();
    Super::CleanupBeforeDestroy();
}

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    m_Gravity = gravity;
    // Jobs still pending are finished before the scene's gravity changes under them.
    CompletePendingFences();
    if (g_Physics.scene != nullptr)
        g_Physics.scene->setGravity(ToKit(gravity));
}

void PhysicsManager::SetDefaultContactOffset(float offset)
{
    // Written as a negated test so that NaN is refused along with zero and negative values. The
    // previous offset stays.
    if (!(offset > 0.0f))
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "The default contact offset must be greater than zero");
        return;
    }
    m_DefaultContactOffset = offset;
}

// Kept for the optional cloth interface, which this system does not have.
void PhysicsManager::SetClothInterCollisionDistance(float distance)
{
    m_ClothInterCollisionDistance = distance;
}

void PhysicsManager::SetClothInterCollisionStiffness(float stiffness)
{
    m_ClothInterCollisionStiffness = stiffness;
}

bool PhysicsManager::GetIgnoreLayerCollision(int32_t layerA, int32_t layerB) const
{
    if (!LayersInRange(layerA, layerB))
        return false;
    // A row missing from a short matrix counts as colliding with everything.
    if (static_cast<size_t>(layerA) >= m_LayerCollisionMatrix.size())
        return false;
    // A cleared bit means ignored. If row 3 is 0xFFFFFFDF, bit 5 is clear and layers 3 and 5
    // ignore each other.
    return (m_LayerCollisionMatrix[layerA] & (1u << layerB)) == 0;
}

void PhysicsManager::IgnoreLayerCollision(int32_t layerA, int32_t layerB, bool ignore)
{
    if (!LayersInRange(layerA, layerB))
        return;
    // A short stored matrix grows to full size; its missing rows collide with everything.
    if (m_LayerCollisionMatrix.size() < static_cast<size_t>(kLayerCount))
        m_LayerCollisionMatrix.resize_initialized(kLayerCount, 0xFFFFFFFFu);
    // GetIgnoreLayerCollision reads just the first layer's row, so both rows are written to give
    // the same answer in either order. Ignoring 3 and 5 clears 0x20 in row 3 and 0x08 in row 5.
    const auto set = [&](int32_t row, int32_t column) {
        if (ignore)
            m_LayerCollisionMatrix[row] &= ~(1u << column);
        else
            m_LayerCollisionMatrix[row] |= 1u << column;
    };
    set(layerA, layerB);
    set(layerB, layerA);
}

void PhysicsManager::ApplyDefaultMaterial()
{
    if (g_Physics.defaultMaterial == nullptr)
        return;
    // Resolves the reference; an empty one, or one whose object can't be found, falls through to
    // the neutral values.
    if (PhysicMaterial* material = m_DefaultMaterial)
    {
        material->CopyPropertiesToKitMaterial(g_Physics.defaultMaterial);
        return;
    }
    // Replaces the 1, 1 and 0.01 that CreateScene gives this material.
    g_Physics.defaultMaterial->setDynamicFriction(0.6f);
    g_Physics.defaultMaterial->setStaticFriction(0.6f);
    g_Physics.defaultMaterial->setRestitution(0.0f);
}

void PhysicsManager::CompletePendingFences()
{
    if (m_PendingFences.empty())
        return;
    // Waits for the whole batch, then empties the list so that no fence is waited for twice.
    CompleteJobFences(m_PendingFences.data(), static_cast<int32_t>(m_PendingFences.size()));
    m_PendingFences.clear();
}

void PhysicsManager::LinkBodyAtDepth(PhysicsBodyNode& body, uint32_t depth)
{
    // Leaves the old bucket first, so a body whose depth changed can simply be linked again.
    body.RemoveFromList();
    // Depths from the last bucket on share that bucket, so bodies in it are no longer ordered by
    // depth among themselves.
    if (depth >= kDepthBucketCount - 1)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
        depth = kDepthBucketCount - 1;
    }
    m_DepthBuckets[depth].PushBack(body);
}

void PhysicsManager::SetBodyInterpolated(PhysicsBodyNode& body, bool interpolated)
{
    PhysicsInterpolationNode& node = body.interpolation;
    if (!interpolated)
    {
        node.RemoveFromList();
        return;
    }
    // A body already in the list keeps its recorded pose, which makes repeated calls harmless.
    if (node.IsInList())
        return;
    node.previousPosition = Vector3f(0.0f, 0.0f, 0.0f);
    node.previousRotation = Quaternionf::identity;
    // The pose above is only a placeholder; this mark says there is no earlier pose to interpolate
    // from until a step has run.
    node.teleported = 1;
    m_InterpolationList.PushFront(node);
}

void PhysicsManager::QueueMeshDiagnostic(PhysicsMeshDiagnostic& entry)
{
    // The entry is linked, not copied, so it has to stay alive until it is logged or unlinked. One
    // already waiting keeps its place.
    if (!entry.IsInList())
        m_MeshDiagnostics.PushBack(entry);
}

void PhysicsManager::LogMeshDiagnostics()
{
    while (!m_MeshDiagnostics.IsEmptyHead())
    {
        PhysicsMeshDiagnostic& entry = *static_cast<PhysicsMeshDiagnostic*>(m_MeshDiagnostics.next);
        // Unlinked before logging; the loop takes the head each time and would not end otherwise.
        entry.RemoveFromList();
        const core::string text = entry.hasMesh ? MeshContextText(entry.collider, entry.meshName.c_str()) : GetHierarchyPathForMessage(entry.collider);
        const core::string message = JoinWithSeparator(entry.prefix, " ", text);
        // Id 0 means the message belongs to no object.
        const int32_t instanceID = entry.collider != nullptr ? entry.collider->GetInstanceID() : 0;
        LogOnce(message.c_str(), entry.warning ? kLogModeScriptingWarning : kLogModeScriptingError, instanceID);
    }
}

PhysicsKit::RigidDynamic* GetKitActorOfBody(Rigidbody* body)
{
    if (body == nullptr)
        return nullptr;
    // A body without an actor gets one; one kept out of the scene stays there.
    if (body->GetKitActor() == nullptr)
        body->SetInScene(true);
    // Still null if entering the scene gave the body no actor.
    return body->GetKitActor();
}

core::string MeshContextText(Object* owner, const char* meshName)
{
    core::string text = owner != nullptr ? GetHierarchyPathForMessage(owner) : core::string();
    // Assets are not addressed by path in the player.
    text = JoinWithSeparator(text, ", ", core::string("Mesh asset path \"\""));
    // For a mesh called Rock the text ends in: Mesh name "Rock".
    return JoinWithSeparator(text, " ", FormatString("Mesh name \"%s\"", meshName));
}

void SetPhysicsBodyOperations(const PhysicsBodyOperations& operations)
{
    // Copies the whole table, so every entry counts, including a null applyConstraints. References
    // from GetPhysicsBodyOperations see the new functions at once.
    g_BodyOperations = operations;
}

const PhysicsBodyOperations& GetPhysicsBodyOperations()
{
    return g_BodyOperations;
}

// Turns the move, rotate and animation systems on or off for the body's Transform, and touches
// only those whose state differs.
void SetBodyTransformInterest(PhysicsBodyNode& body, bool enabled)
{
    if (body.transform == nullptr || gTransformChangeDispatch == nullptr)
        return;
    const TransformAccess access = body.transform->GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    for (TransformChangeSystemHandle handle : { g_Physics.bodyMoveHandle, g_Physics.bodyRotateHandle, g_Physics.bodyAnimationHandle })
    {
        if (handle < 0 || TransformChangeDispatch::IsSystemInterested(*access.hierarchy, access.index, handle) == enabled)
            continue;
        TransformChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, handle, enabled);
    }
}

bool PhysicsManager::IsCollisionIgnored(const PhysicsKit::FilterData& a, const PhysicsKit::FilterData& b)
{
    // The filter data carries a Collider pointer in two halves, low in word1 and high in word3:
    // 0x20 and 0x1 give 0x100000020. The collider must be alive as long as its filter data is in
    // use.
    const auto* first = reinterpret_cast<const Collider*>(uintptr_t(a.word1) | (uintptr_t(a.word3) << 32));
    const auto* second = reinterpret_cast<const Collider*>(uintptr_t(b.word1) | (uintptr_t(b.word3) << 32));
    return first != nullptr && second != nullptr && first->IsIgnoring(*second);
}

// Counts enabled colliders per game object, because they share one Transform. With two enabled,
// the first disable lowers the count from 2 to 1 and changes nothing; the second reaches 0 and
// clears the interests. Calls must therefore come in pairs.
void SetColliderTransformInterest(Collider& collider, bool enabled)
{
    GameObject* gameObject = collider.GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    if (transform == nullptr)
        return;
    OpenHashMap<int32_t, int32_t>& counts = ColliderCounts();
    const int32_t id = gameObject->GetInstanceID();
    auto found = counts.find(id);
    if (enabled)
    {
        if (found != counts.end())
        {
            ++found->value;
            return;
        }
        counts.insert(id, 1);
        SetColliderInterests(*transform, true);
        return;
    }
    // Disabling without an earlier enable is ignored, so the count can't go negative.
    if (found == counts.end())
        return;
    if (--found->value > 0)
        return;
    counts.erase(id);
    SetColliderInterests(*transform, false);
}

void PhysicsManager::CreateScene(bool adaptiveForce, bool persistentManifold, int32_t broadphaseType, int32_t contactPairsMode, const AABB& worldBounds,
    int32_t subdivisions)
{
    if (g_Physics.physics == nullptr)
        return;
    PhysicsKit::SceneDesc desc;
    // A manager's own gravity follows in its AwakeFromLoad.
    desc.gravity = ToKit(kDefaultGravity);
    desc.filterShader = PhysicsFilterShader;
    desc.cpuDispatcher = &g_Physics.dispatcher;
    desc.flags = PhysicsKit::kSceneContinuousDetection;
    if (adaptiveForce)
        desc.flags |= PhysicsKit::kSceneAdaptiveForce;
    if (persistentManifold)
        desc.flags |= PhysicsKit::kScenePersistentManifold;
    // The mode is a pair of bits: 1 adds kinematic pairs, 2 adds kinematic against static, 3 adds
    // both.
    if (contactPairsMode & 1)
        desc.flags |= PhysicsKit::kSceneKinematicKinematicPairs;
    if (contactPairsMode & 2)
        desc.flags |= PhysicsKit::kSceneKinematicStaticPairs;
    desc.broadPhaseType = broadphaseType == 1 ? PhysicsKit::kBroadPhaseMultiBoxPruning : PhysicsKit::kBroadPhaseSweepAndPrune;
    g_Physics.scene = g_Physics.physics->createScene(desc);

    // Only multi box pruning needs regions; with zero subdivisions none are added.
    if (broadphaseType == 1 && subdivisions > 0)
    {
        // Regions cut the world box on the horizontal plane; the up axis spans the whole box.
        const Vector3f minimum = worldBounds.m_Center - worldBounds.m_Extent;
        // The extent is half the box. An extent of 250 with 8 subdivisions gives a size of 500 and
        // steps of 62.5, so the first region runs from -250 to -187.5 along x, and there are 64
        // regions.
        const Vector3f size = worldBounds.m_Extent * 2.0f;
        const float stepX = size.x / float(subdivisions);
        const float stepZ = size.z / float(subdivisions);
        for (int32_t x = 0; x < subdivisions; ++x)
            for (int32_t z = 0; z < subdivisions; ++z)
            {
                PhysicsKit::Bounds region;
                region.minimum = { minimum.x + stepX * float(x), minimum.y, minimum.z + stepZ * float(z) };
                region.maximum = { minimum.x + stepX * float(x + 1), minimum.y + size.y, minimum.z + stepZ * float(z + 1) };
                g_Physics.scene->addBroadPhaseRegion(region);
            }
    }
    ControllerManager::Recreate();
    // The kit has no visual debugger here, so none is connected.
    g_Physics.scene->setGravity(ToKit(kDefaultGravity));

    // A later scene reuses the material, so pointers to it remain valid across a rebuild.
    if (g_Physics.defaultMaterial == nullptr)
        g_Physics.defaultMaterial = g_Physics.physics->createMaterial(1.0f, 1.0f, 0.01f);
    else
    {
        g_Physics.defaultMaterial->setStaticFriction(1.0f);
        g_Physics.defaultMaterial->setDynamicFriction(1.0f);
        g_Physics.defaultMaterial->setRestitution(0.01f);
    }
    RegisterTransformSystems();
}

void PhysicsManager::ReleaseScene()
{
    // The Transform systems are registered with each scene, so they end with it.
    UnregisterTransformSystems();
    if (g_Physics.scene != nullptr)
        g_Physics.scene->release();
    g_Physics.scene = nullptr;
}

// Gives an emptied world a fresh kit scene made from the current manager's settings. The order
// matters: finish the step, release what hangs on the old scene, create the new one, then restore
// receiver, materials and settings.
void PhysicsManager::RecreateSceneIfEmpty()
{
    if (g_Physics.scene == nullptr)
        return;
    PhysicsManager* current = GetPhysicsManager();
    if (current != nullptr)
        current->ClearTriggerPairs();
    // Waits for a running step to finish before actors are counted and the scene is released.
    g_Physics.scene->fetchResults(true);
    // With any rigid actor left the scene stays as it is.
    if (g_Physics.scene->getNbActors(PhysicsKit::kActorRigidStatic | PhysicsKit::kActorRigidDynamic) != 0)
        return;

    // Remembered here because the same objects need new kit materials afterwards. The temporary
    // search result is freed at the end of the inner block.
    dynamic_array<PhysicMaterial*> materials(kMemPhysics);
    {
        dynamic_array<Object*> found(kMemTempAlloc);
        Object::FindAllDerivedObjects(&PhysicMaterial::s_TypeRecord, found, false);
        for (Object* object : found)
            materials.push_back(static_cast<PhysicMaterial*>(object));
    }
    for (PhysicMaterial* material : materials)
        material->ReleaseKitMaterial();
    // The receiver outlives the scene: it is only taken off here, and it still knows which manager
    // to feed.
    SimulationCallbackReceiver* receiver = g_Physics.receiver;
    if (receiver != nullptr)
        g_Physics.scene->setSimulationEventCallback(nullptr);
    ReleaseScene();

    PhysicsManager* manager = GetPhysicsManager();
    if (manager != nullptr)
        CreateScene(manager->m_EnableAdaptiveForce, manager->m_ContactsGeneration == 1, manager->m_BroadphaseType, manager->m_ContactPairsMode,
            manager->m_WorldBounds, manager->m_WorldSubdivisions);
    else
        CreateScene(false, true, 0, 0, AABB(Vector3f(0, 0, 0), Vector3f(250, 250, 250)), 8);
    // Attaching deletes this receiver, but the reference passed on is to the manager, not into the
    // receiver, and so stays valid.
    if (receiver != nullptr)
        AttachReceiver(receiver->GetManager());
    // Their kit pointers are null since the release above, so each load creates a new kit
    // material.
    for (PhysicMaterial* material : materials)
        material->AwakeFromLoad(0);
    // Comes last, because it writes gravity, bounce threshold and default material over the values
    // CreateScene just set.
    if (manager != nullptr)
        manager->AwakeFromLoad(0);
}

// Decides for each shape pair whether it is dropped or which pair flags it gets. The last test
// shifts one side's word2 down by two and compares it with the other's, so 0x4 on one side meets
// 0x1 on the other. The mask 0x3FF3 leaves out results 0x4 and 0x8, so the 0x10 and 0x20 bits
// tested earlier can't produce a match there.
uint16_t PhysicsFilterShader(uint32_t attributes0, PhysicsKit::FilterData data0, uint32_t attributes1, PhysicsKit::FilterData data1, uint16_t& pairFlags)
{
    const PhysicsManager* manager = GetPhysicsManager();
    // The low byte of word0 is the layer. Without a manager all layers collide.
    const bool layersCollide = manager == nullptr || !manager->GetIgnoreLayerCollision(int32_t(data0.word0 & 0xFF), int32_t(data1.word0 & 0xFF));
    const bool disabled = ((data0.word2 | data1.word2) & 0x10) != 0;
    const bool bothConcave = (data0.word2 & data1.word2 & 0x20) != 0;
    // The ignore test follows pointers to both colliders, so it stands last and runs only for
    // pairs nothing else has ruled out.
    if (disabled || bothConcave || !layersCollide || PhysicsManager::IsCollisionIgnored(data0, data1))
        return PhysicsKit::kFilterSuppress;

    const bool trigger = ((attributes0 | attributes1) & PhysicsKit::kFilterObjectTrigger) != 0;
    // Above the layer byte, word0 holds the flags each side asks for, and the pair gets both. From
    // 0x0203 and 0x0405, layers 3 and 5, comes 0x06.
    uint32_t flags = (data0.word0 | data1.word0) >> 8;
    // 0x414 contains the events 4 and 16, touch found and touch lost, so a trigger pair isn't
    // given the persisting event 8 here.
    flags |= trigger ? 0x414u : 0x401u;
    // A continuous body meeting a static shape, or a mode-2 body meeting a dynamic one.
    if ((((data0.word2 >> 2) & data1.word2) | ((data1.word2 >> 2) & data0.word2)) & 0x3FF3)
        flags |= 0x801u;
    pairFlags = static_cast<uint16_t>(flags);
    return PhysicsKit::kFilterDefault;
}

// Reads or writes the stored settings. The order of fields and alignments is the binary layout, so
// changing it changes the format.
template<class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(7);
    // Such a transfer visits object references, and the default material is the only one added
    // here.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
        return;
    }
    // Copies stand in for the members that need checking, so a read can be clamped or refused
    // first. When writing, they simply carry the current values.
    float sleepThreshold = m_SleepThreshold;
    float contactOffset = m_DefaultContactOffset;
    int32_t solverIterations = m_DefaultSolverIterations;
    int32_t velocityIterations = m_DefaultSolverVelocityIterations;
    float clothDistance = m_ClothInterCollisionDistance;
    float clothStiffness = m_ClothInterCollisionStiffness;

    transfer.Transfer(m_Gravity, "m_Gravity");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_BounceThreshold, "m_BounceThreshold");
    transfer.Transfer(sleepThreshold, "m_SleepThreshold");
    transfer.Transfer(contactOffset, "m_DefaultContactOffset");
    transfer.Transfer(solverIterations, "m_DefaultSolverIterations");
    transfer.Transfer(velocityIterations, "m_DefaultSolverVelocityIterations");
    transfer.Transfer(m_QueriesHitBackfaces, "m_QueriesHitBackfaces");
    transfer.Transfer(m_QueriesHitTriggers, "m_QueriesHitTriggers");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Data without the current name may hold the former one. This has to follow directly,
        // since it asks about the last field transferred.
        if (!transfer.DidReadLastField())
            transfer.Transfer(m_QueriesHitTriggers, "m_RaycastsHitTriggers");
    }
    transfer.Transfer(m_EnableAdaptiveForce, "m_EnableAdaptiveForce");
    transfer.Align();
    transfer.Transfer(clothDistance, "m_ClothInterCollisionDistance");
    transfer.Transfer(clothStiffness, "m_ClothInterCollisionStiffness");
    transfer.Transfer(m_ContactsGeneration, "m_ContactsGeneration");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Up to version 3 a single switch stood in this place; on becomes generation 1, which
        // turns on persistent manifolds when the scene is rebuilt, and off becomes 0.
        if (!transfer.DidReadLastField() && transfer.IsStoredVersionAtMost(3))
        {
            bool enablePCM = false;
            transfer.Transfer(enablePCM, "m_EnablePCM");
            m_ContactsGeneration = enablePCM ? 1 : 0;
        }
    }
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", 1);
    transfer.Align();
    transfer.Transfer(m_AutoSimulation, "m_AutoSimulation");
    transfer.Transfer(m_AutoSyncTransforms, "m_AutoSyncTransforms");
    transfer.Transfer(m_ClothInterCollisionSettingsToggle, "m_ClothInterCollisionSettingsToggle", 0x800000);
    transfer.Align();
    transfer.Transfer(m_ContactPairsMode, "m_ContactPairsMode");
    transfer.Transfer(m_BroadphaseType, "m_BroadphaseType");
    transfer.Transfer(m_WorldBounds, "m_WorldBounds");
    transfer.Transfer(m_WorldSubdivisions, "m_WorldSubdivisions");

    if constexpr (TransferFunction::IsReading())
    {
        // Without the kit these three keep their earlier values, whatever was read.
        if (g_Physics.physics != nullptr)
        {
            m_SleepThreshold = sleepThreshold;
            m_DefaultSolverIterations = ClampIterations(solverIterations);
            m_DefaultSolverVelocityIterations = ClampIterations(velocityIterations);
        }
        // Goes through the setter, so a stored offset of zero or less is logged and the current
        // one stays.
        SetDefaultContactOffset(contactOffset);
        SetClothInterCollisionDistance(clothDistance);
        SetClothInterCollisionStiffness(clothStiffness);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)

void RegisterPhysicsManagerType()
{
    // Registering the type hands over the startup and shutdown functions, which tie the kit's
    // lifetime to the class registration.
    RegisterObjectClass<PhysicsManager>({ "PhysicsManager", "", "Physics", 55, kConcreteClass }, { InitializePhysicsModule, nullptr, ShutdownPhysicsModule });
}
