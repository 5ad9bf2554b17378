/*
 * Keeps a navigation agent component and its counterpart in the crowd simulation in step. Loading
 * and resetting fill the fields, CheckConsistency clamps them, and GetCrowdAgentParams converts
 * them to the crowd's form. Being added to the manager tries to join the crowd; m_CrowdHandle is
 * nonzero only while that membership lasts, and most operations depend on it. Movement flows both
 * ways: transform changes are noticed through change-interest bits and read into the crowd as a
 * feet position, while PlaceTransformAtCrowdAgent writes the crowd's position back.
 * InitializeClass must have registered the interests before moves can be tracked.
 */
#include "Modules/AI/NavMeshAgent.h"

#include <cmath>
#include <limits>

#include "Modules/AI/NavMeshBuildSettings.h"
#include "Modules/AI/NavMeshManager.h"
#include "Modules/AI/NavMeshProjectSettings.h"
#include "Modules/AI/crowd/CrowdManager.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Mono/ScriptExecutionOrderRegistry.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

TypeRecord NavMeshAgent::s_TypeRecord {};

namespace
{
// Floor for radius and height, applied to the stored values and again after scaling, so a zero
// scale still gives the crowd a positive size.
constexpr float kMinimumSize = 1e-5f;
constexpr float kMaximumSpeed = 1e15f;
constexpr int32_t kNavMeshAgentExecutionOrder = -100;

// Negative means not registered. A registered handle is used as a bit number in the hierarchy's
// change masks, so it must be checked before shifting.
TransformChangeSystemHandle s_MoveInterest = -1;
TransformChangeSystemHandle s_ScaleInterest = -1;

void LogNotOnNavMesh(const char* operation)
{
    LogFormatted(kLogModeError, 0, __LINE__, "\"%s\" can only be called on an active agent that has been placed on a NavMesh.", operation);
}

// Null when there is no manager or the manager has no crowd, so callers test the result along with
// their handle.
CrowdManager* GetCrowd()
{
    NavMeshManager* manager = GetNavMeshManager();
    return manager != nullptr ? manager->GetCrowd() : nullptr;
}
}

NavMeshAgent::NavMeshAgent(MemLabelId label) : Behaviour(label)
{
}

template<class TransferFunction>
void NavMeshAgent::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the stored layout for a binary read; moving or inserting a field
    // changes how existing data is read.
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_AgentTypeID, "m_AgentTypeID", 0x800000);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Acceleration, "m_Acceleration");
    transfer.Transfer(avoidancePriority, "avoidancePriority");
    transfer.Transfer(m_AngularSpeed, "m_AngularSpeed");
    transfer.Transfer(m_StoppingDistance, "m_StoppingDistance");
    transfer.Transfer(m_AutoTraverseOffMeshLink, "m_AutoTraverseOffMeshLink");
    transfer.Transfer(m_AutoBraking, "m_AutoBraking");
    transfer.Transfer(m_AutoRepath, "m_AutoRepath");
    // Pads the stream after the flags, so that m_Height starts on an aligned offset.
    transfer.Align();
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_BaseOffset, "m_BaseOffset");
    transfer.Transfer(m_WalkableMask, "m_WalkableMask");
    transfer.Transfer(m_ObstacleAvoidanceType, "m_ObstacleAvoidanceType");
}

IMPLEMENT_OBJECT_SERIALIZE(NavMeshAgent)

void NavMeshAgent::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    // Loaded values are clamped here, and reach the crowd at once if the agent is already in it.
    ApplyParameterChange();
}

void NavMeshAgent::CheckConsistency()
{
    Super::CheckConsistency();
    // Must stay within 0 to 99: GetCrowdAgentParams subtracts it from 99 and narrows the result to
    // a byte. A stored 150 becomes 99, and -5 becomes 0.
    avoidancePriority = avoidancePriority < 0 ? 0 : (avoidancePriority > 99 ? 99 : avoidancePriority);
    m_Speed = m_Speed > 0.0f ? (m_Speed < kMaximumSpeed ? m_Speed : kMaximumSpeed) : 0.0f;
    // Written as a negated comparison so that NaN, which fails every ordering test, also ends up
    // as 0. The speed line above and the size checks below treat NaN the same way, with their own
    // lower limits.
    if (!(m_StoppingDistance > 0.0f))
        m_StoppingDistance = 0.0f;
    if (!(m_Acceleration > 0.0f))
        m_Acceleration = 0.0f;
    if (!(m_AngularSpeed > 0.0f))
        m_AngularSpeed = 0.0f;
    if (!(m_Height > kMinimumSize))
        m_Height = kMinimumSize;
    if (!(m_Radius > kMinimumSize))
        m_Radius = kMinimumSize;
}

void NavMeshAgent::Reset()
{
    Super::Reset();
    m_AgentTypeID = 0;
    m_Radius = 0.5f;
    m_Height = 2.0f;
    m_BaseOffset = 0.0f;
    m_Speed = 3.5f;
    m_AngularSpeed = 120.0f;
    m_Acceleration = 8.0f;
    m_StoppingDistance = 0.0f;
    avoidancePriority = 50;
    m_ObstacleAvoidanceType = 4;
    m_WalkableMask = 0xFFFFFFFFu;
    m_AutoTraverseOffMeshLink = true;
    m_AutoBraking = true;
    m_AutoRepath = true;
}

// Fails with a logged error when the agent is not in the crowd, and silently when the destination
// is not finite.
bool NavMeshAgent::SetDestination(const Vector3f& destination)
{
    CrowdManager* crowd = GetCrowd();
    if (m_CrowdHandle == 0 || crowd == nullptr)
    {
        LogNotOnNavMesh("SetDestination");
        return false;
    }
    if (!IsFinite(destination))
        return false;
    // A transform moved since the last crowd step is read first, so the target is set from the
    // agent's current place.
    SynchronizeSimulationIfMoved();
    return crowd->SetMoveTarget(m_CrowdHandle, destination);
}

float NavMeshAgent::GetRemainingDistance()
{
    CrowdManager* crowd = GetCrowd();
    if (m_CrowdHandle == 0 || crowd == nullptr)
    {
        LogNotOnNavMesh("GetRemainingDistance");
        // Infinity rather than 0, so that an agent without a place does not look as if it had
        // arrived.
        return std::numeric_limits<float>::infinity();
    }
    SynchronizeSimulationIfMoved();
    return crowd->GetRemainingDistance(m_CrowdHandle);
}

bool NavMeshAgent::Warp(const Vector3f& position)
{
    // Checked before leaving the crowd, so a rejected position leaves the agent's membership
    // untouched.
    if (!IsFinite(position))
        return false;
    // Moves by leaving and rejoining, which looks up a place on the NavMesh afresh. If rejoining
    // fails, the transform stays at the new position, the agent is out of the crowd and the result
    // is false. The destination is not set again here.
    RemoveFromCrowd();
    if (Transform* transform = GetGameObject().QueryTransform())
        transform->SetPosition(position);
    AddToCrowd();
    return m_CrowdHandle != 0;
}

void NavMeshAgent::GetScaledRadiusAndHeight(float& radius, float& height) const
{
    Vector3f scale(1.0f, 1.0f, 1.0f);
    if (const Transform* transform = GetGameObject().QueryTransform())
        scale = transform->GetWorldScaleLossy();
    // The larger horizontal scale widens the radius, and absolute values handle mirrored
    // transforms. With radius 0.5, height 2 and scale (2, 3, -4), the result is radius 2 and
    // height 6.
    const float horizontal = std::fabs(scale.x) > std::fabs(scale.z) ? std::fabs(scale.x) : std::fabs(scale.z);
    radius = m_Radius * horizontal;
    height = m_Height * std::fabs(scale.y);
    if (radius < kMinimumSize)
        radius = kMinimumSize;
    if (height < kMinimumSize)
        height = kMinimumSize;
}

void NavMeshAgent::GetCrowdAgentParams(NavMeshAgentParams& params) const
{
    GetScaledRadiusAndHeight(params.radius, params.height);
    params.maxAcceleration = m_Acceleration;
    params.maxSpeed = m_Speed;
    params.stoppingDistance = m_StoppingDistance;
    // Inverted for the crowd: avoidancePriority 0 becomes 99 and the default 50 becomes 49.
    params.priority = uint8_t(99 - avoidancePriority);
    // One bit for each behaviour. The defaults from Reset turn on all four, giving 1 + 2 + 4 + 8 =
    // 15.
    params.updateFlags = uint8_t((m_ObstacleAvoidanceType != 0 ? 1 : 0) | (m_AutoTraverseOffMeshLink ? 2 : 0) | (m_AutoBraking ? 4 : 0)
        | (m_AutoRepath ? 8 : 0));
    params.avoidanceQuality = uint8_t(m_ObstacleAvoidanceType);
}

// Joins the crowd only while playing and added to the manager. Each failure path leaves
// m_CrowdHandle unchanged, so callers such as Warp read the outcome from the handle.
void NavMeshAgent::AddToCrowd()
{
    if (!IsPlaying() || !IsAddedToManager())
        return;
    NavMeshManager* manager = GetNavMeshManager();
    if (manager == nullptr || manager->GetNavMesh() == nullptr || !manager->HasSurfaces() || manager->GetCrowd() == nullptr)
    {
        LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "Failed to create agent because there is no valid NavMesh");
        return;
    }
    Transform* transform = GetGameObject().QueryTransform();
    // The feet lie m_BaseOffset below the pivot in local space, so rotation and scale apply:
    // offset 1 under a uniform scale of 2 puts them 2 units from the pivot.
    const Vector3f feet = transform != nullptr ? transform->TransformPoint(Vector3f(0.0f, -m_BaseOffset, 0.0f)) : Vector3f::zero;
    NavMeshAgentParams params;
    GetCrowdAgentParams(params);
    CrowdManager& crowd = *manager->GetCrowd();
    const AgentHandle handle = crowd.AddAgent(feet, m_WalkableMask, m_AgentTypeID, params);
    if (handle == 0)
    {
        LogFormatted(kLogModeScriptingWarning, GetInstanceID(), __LINE__, "Failed to create agent because it is not close enough to the NavMesh");
        return;
    }
    m_CrowdHandle = handle;
    if (const NavMeshProjectSettings* settings = GetNavMeshProjectSettings())
    {
        float costs[32];
        for (int area = 0; area < 32; ++area)
            costs[area] = settings->GetAreaCost(area);
        crowd.SetAreaCosts(handle, costs, 32);
    }
    SetTransformInterests(true);
}

// Does nothing without a handle, so repeated calls are harmless. The handle is cleared even when
// the crowd is already gone, so later calls cannot use a stale one.
void NavMeshAgent::RemoveFromCrowd()
{
    if (m_CrowdHandle == 0)
        return;
    SetTransformInterests(false);
    if (CrowdManager* crowd = GetCrowd())
        crowd->RemoveAgent(m_CrowdHandle);
    m_CrowdHandle = 0;
}

void NavMeshAgent::UpdateCrowdAgentParams()
{
    CrowdManager* crowd = GetCrowd();
    if (m_CrowdHandle == 0 || crowd == nullptr)
        return;
    NavMeshAgentParams params;
    GetCrowdAgentParams(params);
    crowd->SetAgentParams(m_CrowdHandle, params);
    // The walkable mask and agent type are not part of the parameters, so they are sent
    // separately.
    crowd->SetAgentFilter(m_CrowdHandle, m_WalkableMask, m_AgentTypeID);
}

void NavMeshAgent::ApplyParameterChange()
{
    // Clamping comes first, because the conversion for the crowd relies on the ranges it
    // establishes.
    CheckConsistency();
    if (m_CrowdHandle != 0)
        UpdateCrowdAgentParams();
}

void NavMeshAgent::AddToManager()
{
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->RegisterAgent(*this);
    // Comes after registration, which stands even if no place on the NavMesh is found.
    AddToCrowd();
}

void NavMeshAgent::RemoveFromManager()
{
    // Reverse order of AddToManager: the crowd is left before the manager's entry is given up.
    RemoveFromCrowd();
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->UnregisterAgent(m_ManagerIndex);
}

void NavMeshAgent::SmartReset()
{
    float radius = 0.5f;
    float height = 2.0f;
    float baseOffset = 0.0f;
    AABB bounds;
    if (GetRendererLocalAABB(GetGameObject(), bounds))
    {
        // Measures from the pivot to the upper corner of the bounds. Bounds centred on the pivot
        // with extents (0.5, 1, 0.5) give radius 0.5, base offset 1 and height 2. Without renderer
        // bounds, the defaults above stay.
        const Vector3f top = bounds.m_Center + bounds.m_Extent;
        radius = std::fmax(top.x, top.z);
        baseOffset = top.y;
        height = 2.0f * top.y;
    }
    m_Radius = radius;
    ApplyParameterChange();
    m_Height = height;
    ApplyParameterChange();
    SetBaseOffset(baseOffset);

    // The agent type whose size is nearest to the scaled size; the first of equals wins.
    m_AgentTypeID = 0;
    const NavMeshProjectSettings* settings = GetNavMeshProjectSettings();
    if (settings == nullptr)
        return;
    float scaledRadius = 0.0f;
    float scaledHeight = 0.0f;
    GetScaledRadiusAndHeight(scaledRadius, scaledHeight);
    float best = std::numeric_limits<float>::infinity();
    for (int index = 0; index < settings->GetSettingsCount(); ++index)
    {
        const NavMeshBuildSettings* type = settings->GetSettingsByIndex(index);
        const float radiusDifference = type->agentRadius - scaledRadius;
        // Squared radius difference plus absolute height difference. A type of radius 0.5 and
        // height 2 against a scaled 0.6 and 2.5 scores 0.01 + 0.5 = 0.51.
        const float score = radiusDifference * radiusDifference + std::fabs(type->agentHeight - scaledHeight);
        if (score < best)
        {
            best = score;
            m_AgentTypeID = type->agentTypeID;
        }
    }
}

void NavMeshAgent::SetBaseOffset(float baseOffset)
{
    m_BaseOffset = baseOffset;
    if (m_CrowdHandle == 0)
        return;
    // A pending transform move must reach the crowd first; otherwise the next call would put the
    // transform back at the crowd's older position.
    SynchronizeSimulationIfMoved();
    PlaceTransformAtCrowdAgent();
}

void NavMeshAgent::PlaceTransformAtCrowdAgent()
{
    CrowdManager* crowd = GetCrowd();
    const NavAgentState* state = crowd != nullptr && m_CrowdHandle != 0 ? crowd->GetAgent(m_CrowdHandle) : nullptr;
    Transform* transform = GetGameObject().QueryTransform();
    // Uses the same local feet point as AddToCrowd, so the base offset means the same in both
    // directions.
    if (state != nullptr && transform != nullptr)
        transform->SetPositionWithLocalOffset(state->position, Vector3f(0.0f, -m_BaseOffset, 0.0f));
}

Vector3f NavMeshAgent::GetFeetPosition(const Transform& transform, const Vector3f& normal) const
{
    // Steps back along the surface normal, not the transform's own up axis. At height 5 with
    // offset 1, vertical scale 2 and an upward normal, the feet are at height 3.
    return transform.GetPosition() - normal * (m_BaseOffset * GetVerticalScale(transform));
}

void NavMeshAgent::SynchronizeSimulationIfMoved()
{
    CrowdManager* crowd = GetCrowd();
    if (m_CrowdHandle == 0 || crowd == nullptr)
    {
        LogNotOnNavMesh("SynchronizeSimulationIfMoved");
        return;
    }
    Transform* transform = GetGameObject().QueryTransform();
    if (transform == nullptr || s_MoveInterest < 0 || !transform->HasHierarchy())
        return;
    const TransformAccess access = transform->GetTransformAccess();
    // Tests only the move bit; a change of scale alone does not trigger a read here. With handle 3
    // the tested bit has the value 8.
    if ((access.hierarchy->hasChangedMask[access.index] & (uint64_t(1) << s_MoveInterest)) != 0)
        ReadTransforms(*crowd, 0, &access, 1);
}

void NavMeshAgent::ReadTransforms(CrowdManager& crowd, uint32_t jobIndex, const TransformAccess* transforms, uint32_t count)
{
    for (uint32_t index = 0; index < count; ++index)
    {
        const NavMeshAgent* agent = static_cast<const NavMeshAgent*>(QueryComponentOfTransform(transforms[index], &s_TypeRecord));
        // A transform in the batch may have no agent, or one that is outside the crowd; both are
        // skipped.
        if (agent == nullptr || agent->m_CrowdHandle == 0)
            continue;
        const Transform* transform = transforms[index].hierarchy->transforms[transforms[index].index];
        const Vector3f normal = crowd.GetSurfaceUp(agent->m_CrowdHandle);
        crowd.SyncAgentPosition(agent->m_CrowdHandle, int(jobIndex), agent->GetFeetPosition(*transform, normal));
    }
}

void NavMeshAgent::SetTransformInterests(bool interested)
{
    Transform* transform = GetGameObject().QueryTransform();
    if (transform == nullptr || s_MoveInterest < 0 || s_ScaleInterest < 0 || (!interested && !transform->HasHierarchy()))
        return;
    const TransformAccess access = interested ? transform->GetTransformAccess() : transform->GetTransformAccessNoSync();
    TransformHierarchy& hierarchy = *access.hierarchy;
    TransformChangeDispatch::SetSystemInterested(hierarchy, access.index, s_MoveInterest, interested);
    TransformChangeDispatch::SetSystemInterested(hierarchy, access.index, s_ScaleInterest, interested);
    if (!interested)
        return;
    // Reported as changed, so that the next crowd step reads the current pose.
    const uint64_t systems = (uint64_t(1) << s_MoveInterest) | (uint64_t(1) << s_ScaleInterest);
    // The transform's own mask and the hierarchy's combined mask are updated together, then the
    // hierarchy is queued.
    hierarchy.hasChangedMask[access.index] |= systems;
    hierarchy.combinedChangedMask |= systems;
    TransformChangeDispatch::QueueChangedHierarchy(hierarchy);
}

void NavMeshAgent::InitializeClass()
{
    // Without a dispatcher both handles stay negative, and SetTransformInterests and
    // SynchronizeSimulationIfMoved return early.
    if (gTransformChangeDispatch != nullptr)
    {
        s_MoveInterest = TransformChangeDispatch::RegisterSystem("NavMeshAgent::s_MoveInterest",
            TransformChangeFlag(kChangePosition) | TransformChangeFlag(kChangeRotation));
        s_ScaleInterest = TransformChangeDispatch::RegisterSystem("NavMeshAgent::s_ScaleInterest", TransformChangeFlag(kChangeScale));
    }
    GetScriptExecutionOrderRegistry().SetQueueIndexAndOrder(&s_TypeRecord, 17, kNavMeshAgentExecutionOrder);
}

void NavMeshAgent::CleanupClass()
{
    TransformChangeDispatch::UnregisterSystem(s_MoveInterest);
    TransformChangeDispatch::UnregisterSystem(s_ScaleInterest);
}

int32_t NavMeshAgent::GetMoveInterest()
{
    return s_MoveInterest;
}

int32_t NavMeshAgent::GetScaleInterest()
{
    return s_ScaleInterest;
}

void RegisterNavMeshAgentType()
{
    ClassCallbacks callbacks;
    // The registry receives these hooks with the type; the interest handles become usable only
    // once initialize has run.
    callbacks.initialize = NavMeshAgent::InitializeClass;
    callbacks.cleanup = NavMeshAgent::CleanupClass;
    RegisterObjectClass<NavMeshAgent>({ "NavMeshAgent", "", "AI", 195, kConcreteClass }, callbacks);
}
