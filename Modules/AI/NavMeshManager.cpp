/*
 * Owns the runtime navigation mesh with its queries, crowd and carver, and drives them from two
 * player loop steps. The update step calls into scripts, takes in finished carving and then moves
 * the crowd; the post-script step passes obstacle changes on and schedules new carving. Agents and
 * obstacles register here and keep their position in the manager's list as an index, which changes
 * when another entry is removed. The mesh and queries are rebuilt together, while the crowd and
 * carver last until the manager is destroyed. A single instance is created and deleted by the free
 * functions at the end.
 */
#include "Modules/AI/NavMeshManager.h"

#include "Modules/AI/NavMeshAgent.h"
#include "Modules/AI/NavMeshObstacle.h"
#include "Modules/AI/carving/HeightMeshQuery.h"
#include "Modules/AI/carving/TileCarver.h"
#include "Modules/AI/crowd/CrowdManager.h"
#include "Modules/AI/navmesh/NavMesh.h"
#include "Modules/AI/navmesh/NavMeshQuery.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace
{
// Null before InitializeNavMeshManager and after CleanupNavMeshManager; the static steps test it
// on each call.
NavMeshManager* s_Manager = nullptr;

constexpr int kCrowdInitialCapacity = 4;
constexpr int kSearchNodeCount = 4096;
constexpr float kDefaultPredictionTime = 2.0f;
constexpr int32_t kDefaultPathIterationBudget = 100;

// divisions, rings, depth of avoidance levels 1 to 4.
const uint8_t kAvoidanceLevels[4][3] = { { 5, 2, 1 }, { 5, 2, 2 }, { 7, 2, 3 }, { 7, 3, 3 } };

const char kAgentAndObstacleWarning[] =
    "NavMeshAgent and NavMeshObstacle components are active at the same time. This can lead to errorneous behavior.";

template<class T>
T* CreateWithLabel()
{
    return NewObjectWithLabel<T>(kMemAI);
}

// Takes the pointer by reference and clears it, because the rest of the manager uses null to tell
// that an object does not exist. The label must match the one used in CreateWithLabel.
template<class T>
void DestroyWithLabel(T*& object)
{
    if (object != nullptr)
        DeleteObjectWithLabel(object, kMemAI);
    object = nullptr;
}
}

NavMeshManager::NavMeshManager()
    : m_Agents(kMemDynamicArray)
    , m_Obstacles(kMemAI)
    , m_Surfaces(kMemAI)
    , m_SceneRecords(kMemAI)
{
}

NavMeshManager::~NavMeshManager()
{
    // Has to run first: it still uses the carver to finish outstanding work and the crowd to
    // release its agents.
    CleanupRuntimeMesh();
    DestroyWithLabel(m_Crowd);
    DestroyWithLabel(m_Carver);
}

void NavMeshManager::AIUpdateStep()
{
    if (s_Manager != nullptr)
        s_Manager->Update();
}

void NavMeshManager::UpdatePostScript()
{
    const TimeManager* time = GetTimeManager();
    SyncObstacles(time != nullptr ? time->GetDeltaTime() : 0.0f);
    UpdateCarving();
}

// While playing, the scheduled work is left to run and its outcomes are taken in by the next
// Update. Outside play they are applied at once.
void NavMeshManager::UpdateCarving()
{
    if (m_Carver == nullptr)
        return;
    m_Carver->CollectTasks();
    m_Carver->ScheduleTasks();
    if (!IsPlaying())
        m_Carver->ApplyOutcomes();
}

// Carves a newly added surface within this call instead of over the next steps. Earlier outcomes
// are applied first, and obstacles are synchronised before tasks are collected so that the carver
// works from their current state.
void NavMeshManager::CarveNewSurface(int32_t surfaceID)
{
    if (m_Carver == nullptr)
        return;
    m_Carver->ApplyOutcomes();
    const TimeManager* time = GetTimeManager();
    SyncObstacles(time != nullptr ? time->GetDeltaTime() : 0.0f);
    m_Carver->MarkSurfaceAdded(surfaceID);
    m_Carver->CollectTasks();
    m_Carver->ScheduleTasks();
    m_Carver->ApplyOutcomes();
}

// Sorts each obstacle into the crowd, the carver or neither. A carving obstacle that starts to
// move leaves the carver and joins the crowd in the same pass; when it comes to rest, the reverse
// happens.
void NavMeshManager::SyncObstacles(float deltaTime)
{
    if (m_Obstacles.empty())
        return;
    const int32_t interest = NavMeshObstacle::GetTransformInterest();
    // A negative interest means there is no change list to ask for. Changed transforms must be
    // marked before the loop below updates the movement states.
    if (interest >= 0)
    {
        dynamic_array<TransformAccess> moved(kMemTempAlloc);
        TransformChangeDispatch::GetChangedTransforms(interest, moved);
        for (const TransformAccess& access : moved)
            if (Component* obstacle = QueryComponentOfTransform(access, &NavMeshObstacle::s_TypeRecord))
                static_cast<NavMeshObstacle*>(obstacle)->MarkTransformChanged();
    }
    for (NavMeshObstacleEntry& entry : m_Obstacles)
    {
        NavMeshObstacle& obstacle = *entry.obstacle;
        obstacle.UpdateMovementState(deltaTime);
        // A carving obstacle is avoided only while it moves; it carves while it stands.
        const bool avoided = !obstacle.m_Carve || obstacle.IsMoving();
        // A carving handle of -1 means the obstacle is not with the carver, so it is added or
        // removed only when its state changes.
        if (m_Carver != nullptr)
        {
            if (!avoided && entry.carvingHandle == -1)
                entry.carvingHandle = m_Carver->AddObstacle(obstacle);
            else if (avoided && entry.carvingHandle != -1)
                m_Carver->RemoveObstacle(entry.carvingHandle);
        }
        if (m_Crowd == nullptr)
            continue;
        // A standing carver must not stay in the crowd as well, or agents would steer around
        // something already cut from the mesh.
        if (!avoided)
        {
            if (entry.crowdHandle != 0)
                m_Crowd->RemoveObstacle(entry.crowdHandle);
            entry.crowdHandle = 0;
            continue;
        }
        if (entry.crowdHandle == 0)
            entry.crowdHandle = m_Crowd->AddObstacle();
        // A handle of 0 means the crowd did not take the obstacle; the next pass tries again.
        if (entry.crowdHandle == 0)
            continue;
        Vector3f center, xAxis, yAxis, zAxis;
        obstacle.GetWorldCenterAndAxes(center, xAxis, yAxis, zAxis);
        // Pose and shape are sent on every pass, even for an obstacle that has not moved, so
        // changes of size or velocity need no separate notice.
        m_Crowd->SetObstaclePose(entry.crowdHandle, center, obstacle.GetVelocity());
        if (obstacle.m_Shape == NavMeshObstacle::kBox)
            m_Crowd->SetObstacleBox(entry.crowdHandle, obstacle.GetScaledExtents(), xAxis, yAxis, zAxis);
        else
            m_Crowd->SetObstacleCapsule(entry.crowdHandle, obstacle.GetScaledExtents(), xAxis, yAxis, zAxis);
    }
}

void NavMeshManager::AIUpdatePostScriptStep()
{
    if (s_Manager != nullptr)
        s_Manager->UpdatePostScript();
}

void NavMeshManager::Update()
{
    // Runs before the members are tested, so a mesh that scripts create or remove in this callback
    // is seen correctly below.
    if (GetScriptingDomain() != nullptr)
        InvokeNavMeshOnNavMeshPreUpdate();
    if (m_Query != nullptr)
    {
        // Carving results go in before the crowd moves, so that agents are stepped on the updated
        // mesh.
        if (m_Carver != nullptr)
            m_Carver->ApplyOutcomes();
        const TimeManager* time = GetTimeManager();
        UpdateCrowd(time != nullptr ? time->GetDeltaTime() : 0.0f);
    }
    if (m_NavMesh != nullptr)
        m_NavMesh->PurgeCompletedFences();
}

void NavMeshManager::UpdateCrowd(float deltaTime)
{
    // A zero time step, as when time is paused, leaves the agents' transforms neither read nor
    // written.
    if (deltaTime == 0.0f || m_Agents.empty() || m_Crowd == nullptr)
        return;
    // Transforms moved from outside are read first; otherwise the crowd would step from old
    // positions and the write afterwards would undo the move.
    ReadMovedAgentTransforms();
    m_Crowd->Update(deltaTime);
    WriteAgentTransforms(deltaTime);
}

void NavMeshManager::RegisterAgent(NavMeshAgent& agent)
{
    // The size before the append is the slot the agent is about to get.
    agent.SetManagerIndex(int32_t(m_Agents.size()));
    m_Agents.push_back(&agent);
    // The stored write order depends on the agent list, so both adding and removing an agent
    // discard it.
    m_WriteOrder.valid = false;
    const NavMeshObstacle* obstacle = static_cast<const NavMeshObstacle*>(agent.GetGameObject().QueryComponentByType(&NavMeshObstacle::s_TypeRecord));
    // An index of -1 marks a component that is not registered. Whichever of the pair registers
    // second finds the other and logs the warning.
    if (obstacle != nullptr && obstacle->GetManagerIndex() != -1)
        LogFormatted(kLogModeScriptingWarning, agent.GetGameObject().GetInstanceID(), __LINE__, "%s", kAgentAndObstacleWarning);
}

// Fills the gap with the last agent, so removal takes constant time but does not keep the order.
// Removing index 1 of 4 moves agent 3 to slot 1 and tells it so. The caller's index becomes -1,
// which turns a repeated call into a no-op.
void NavMeshManager::UnregisterAgent(int32_t& index)
{
    if (index < 0 || size_t(index) >= m_Agents.size())
        return;
    const size_t last = m_Agents.size() - 1;
    if (size_t(index) != last)
    {
        m_Agents[index] = m_Agents[last];
        m_Agents[index]->SetManagerIndex(index);
    }
    m_Agents.resize_uninitialized(last);
    m_WriteOrder.valid = false;
    index = -1;
}

void NavMeshManager::RegisterObstacle(NavMeshObstacle& obstacle)
{
    // The first obstacle can arrive before any surface, so the mesh and its helpers are created on
    // demand. The obstacle is registered even if that fails.
    if (m_Query == nullptr)
        CreateRuntimeMesh();
    obstacle.SetManagerIndex(int32_t(m_Obstacles.size()));
    // Starts with neither a carving nor a crowd handle; the next SyncObstacles decides where it
    // belongs.
    m_Obstacles.push_back({ &obstacle, -1, 0 });
    const NavMeshAgent* agent = static_cast<const NavMeshAgent*>(obstacle.GetGameObject().QueryComponentByType(&NavMeshAgent::s_TypeRecord));
    if (agent != nullptr && agent->GetManagerIndex() != -1)
        LogFormatted(kLogModeScriptingWarning, obstacle.GetGameObject().GetInstanceID(), __LINE__, "%s", kAgentAndObstacleWarning);
}

void NavMeshManager::UnregisterObstacle(int32_t& index)
{
    if (index < 0 || size_t(index) >= m_Obstacles.size())
        return;
    NavMeshObstacleEntry& entry = m_Obstacles[index];
    // Both handles are released before the swap below, because entry refers to the slot that the
    // last obstacle then overwrites.
    if (entry.carvingHandle != -1 && m_Carver != nullptr)
        m_Carver->RemoveObstacle(entry.carvingHandle);
    if (entry.crowdHandle != 0 && m_Crowd != nullptr)
        m_Crowd->RemoveObstacle(entry.crowdHandle);
    entry.crowdHandle = 0;
    const size_t last = m_Obstacles.size() - 1;
    if (size_t(index) != last)
    {
        m_Obstacles[index] = m_Obstacles[last];
        m_Obstacles[index].obstacle->SetManagerIndex(index);
    }
    m_Obstacles.resize_uninitialized(last);
    index = -1;
}

void NavMeshManager::RemoveAllCrowdAgents()
{
    // The agents stay in m_Agents, so AddWaitingAgents can put them back once there is a mesh
    // again.
    for (NavMeshAgent* agent : m_Agents)
        agent->RemoveFromCrowd();
}

void NavMeshManager::AddWaitingAgents()
{
    for (size_t index = 0; index < m_Agents.size(); ++index)
        if (!m_Agents[index]->IsOnNavMesh())
            m_Agents[index]->AddToCrowd();
}

bool NavMeshManager::InitializeCrowd()
{
    // Created and configured once; later calls, made when the mesh is rebuilt, only pass on the
    // current settings and bind the new mesh.
    if (m_Crowd == nullptr)
    {
        m_Crowd = CreateWithLabel<CrowdManager>();
        if (m_Crowd == nullptr || !m_Crowd->Init(kCrowdInitialCapacity))
            return false;
        const AvoidanceQuality* base = m_Crowd->GetAvoidanceQuality(0);
        for (int level = 1; level < kCrowdQualityCount; ++level)
        {
            // Copies level 0 and replaces three fields, so levels 1 to 4 share its remaining
            // settings.
            AvoidanceQuality quality = *base;
            quality.divisions = kAvoidanceLevels[level - 1][0];
            quality.rings = kAvoidanceLevels[level - 1][1];
            quality.depth = kAvoidanceLevels[level - 1][2];
            m_Crowd->SetAvoidanceQuality(level, quality);
        }
    }
    m_Crowd->SetPredictionTime(m_PredictionTime);
    m_Crowd->SetPathIterationsPerUpdate(m_PathIterationBudget);
    return m_Crowd->BindNavMesh(m_NavMesh, m_HeightQuery, kSearchNodeCount);
}

// Builds the mesh, query, height query, crowd and carver in that order, as later ones need earlier
// ones. The first failure sets failedStep, which skips the remaining steps and leads to one log
// entry and a full cleanup.
bool NavMeshManager::CreateRuntimeMesh()
{
    // This also deletes all surfaces and resets the prediction time and iteration budget, so
    // surfaces and custom settings have to be applied after this call.
    CleanupRuntimeMesh();
    const char* failedStep = nullptr;
    m_NavMesh = CreateWithLabel<NavMesh>();
    if (m_NavMesh == nullptr)
        failedStep = "Out of memory";
    if (failedStep == nullptr)
    {
        m_Query = CreateWithLabel<NavMeshQuery>();
        if (m_Query == nullptr || NavMeshStatusFailed(m_Query->Init(m_NavMesh, kSearchNodeCount)))
            failedStep = "Query allocation";
    }
    if (failedStep == nullptr)
    {
        m_HeightQuery = CreateWithLabel<HeightMeshQuery>();
        if (m_HeightQuery == nullptr)
            failedStep = "Height query allocation";
    }
    if (failedStep == nullptr && !InitializeCrowd())
        failedStep = "Crowd initialization";
    // The carver outlives a rebuild and is given the manager rather than the mesh, so an existing
    // one is kept.
    if (failedStep == nullptr && m_Carver == nullptr)
        m_Carver = NewObjectWithLabel<TileCarver>(kMemAI, *this);
    if (failedStep == nullptr)
        return true;
    LogFormatted(kLogModeError, 0, __LINE__, "Creating NavMesh failed: '%s'", failedStep);
    CleanupRuntimeMesh();
    return false;
}

void NavMeshManager::CleanupRuntimeMesh()
{
    // Carve jobs read the surfaces about to go.
    if (m_Carver != nullptr)
        m_Carver->ApplyOutcomes();
    // Agents leave the crowd while the mesh still exists. The query then goes before the mesh it
    // was initialised with.
    RemoveAllCrowdAgents();
    DestroyWithLabel(m_Query);
    DestroyWithLabel(m_HeightQuery);
    DestroyWithLabel(m_NavMesh);
    for (NavMeshSurfaceData*& surface : m_Surfaces)
        DestroyWithLabel(surface);
    m_Surfaces.clear_dealloc();
    m_PredictionTime = kDefaultPredictionTime;
    m_PathIterationBudget = kDefaultPathIterationBudget;
    if (m_Crowd != nullptr)
    {
        // The crowd survives the cleanup, so it has to be given the restored defaults too.
        m_Crowd->SetPredictionTime(m_PredictionTime);
        m_Crowd->SetPathIterationsPerUpdate(m_PathIterationBudget);
    }
}

void NavMeshManager::CleanupIfEmpty()
{
    if (!m_Surfaces.empty())
        return;
    // Off-mesh connections live in the mesh itself and keep it alive even when no surface is left.
    if (m_NavMesh != nullptr && m_NavMesh->GetFirstOffMeshConnection() != nullptr)
        return;
    CleanupRuntimeMesh();
}

// Returns null if the hierarchy, the transform, its game object or the component is absent, so
// callers need just one test.
Component* QueryComponentOfTransform(const TransformAccess& access, const TypeRecord* type)
{
    const Transform* transform = access.hierarchy != nullptr ? access.hierarchy->transforms[access.index] : nullptr;
    const GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->QueryComponentByType(type) : nullptr;
}

void InitializeNavMeshManager()
{
    // A second call keeps the existing manager and everything registered with it.
    if (s_Manager != nullptr)
        return;
    s_Manager = NewObjectWithLabel<NavMeshManager>(kMemAI);
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    table.nativeSteps[kPlayerLoopStepAIUpdate] = NavMeshManager::AIUpdateStep;
    table.nativeSteps[kPlayerLoopStepAIUpdatePostScript] = NavMeshManager::AIUpdatePostScriptStep;
}

void CleanupNavMeshManager()
{
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    // A slot is cleared only if it still holds this manager's step, so a function installed there
    // by other code stays.
    if (table.nativeSteps[kPlayerLoopStepAIUpdate] == NavMeshManager::AIUpdateStep)
        table.nativeSteps[kPlayerLoopStepAIUpdate] = nullptr;
    if (table.nativeSteps[kPlayerLoopStepAIUpdatePostScript] == NavMeshManager::AIUpdatePostScriptStep)
        table.nativeSteps[kPlayerLoopStepAIUpdatePostScript] = nullptr;
    if (s_Manager != nullptr)
        DeleteObjectWithLabel(s_Manager, kMemAI);
    s_Manager = nullptr;
}

NavMeshManager* GetNavMeshManager()
{
    return s_Manager;
}
