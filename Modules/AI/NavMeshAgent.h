#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/SerializedData/SerializeDefines.h"

class Transform;
struct NavMeshAgentParams;

// Moves its game object along paths on the navigation mesh. While enabled, active and playing it
// owns one agent of the crowd; a crowd handle of 0 means it is not on the navigation mesh.
class NavMeshAgent : public Behaviour
{
    DECLARE_OBJECT_CLASS(NavMeshAgent, Behaviour)
public:
    explicit NavMeshAgent(MemLabelId label);

    // Stored after the behaviour's fields, version 1.
    DECLARE_OBJECT_SERIALIZE()

    void AwakeFromLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;

    // Misuse while off the mesh is logged and gives false or +infinity. A destination or warp
    // target that is not finite gives false and changes nothing.
    bool SetDestination(const Vector3f& destination);
    float GetRemainingDistance();
    bool Warp(const Vector3f& position);
    bool IsOnNavMesh() const { return m_CrowdHandle != 0; }

    void AddToCrowd();
    void RemoveFromCrowd();
    void UpdateCrowdAgentParams();
    void ApplyParameterChange();
    void GetCrowdAgentParams(NavMeshAgentParams& params) const;
    // Radius by the larger of |x| and |z| of the world scale, height by |y|; each at least 1e-5.
    void GetScaledRadiusAndHeight(float& radius, float& height) const;

    // Aligns the transform's up axis with the surface, places it over the crowd agent and turns
    // it towards the velocity; true when it changed. Does not queue the hierarchy's changes.
    bool WriteTransform(Transform& transform, float deltaTime) const;

    uint64_t GetCrowdHandle() const { return m_CrowdHandle; }
    int32_t GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int32_t index) { m_ManagerIndex = index; }

    int32_t m_AgentTypeID = 0;
    float m_Radius = 0.5f;
    float m_Height = 2.0f;
    float m_BaseOffset = 0.0f;
    float m_Speed = 3.5f;
    float m_AngularSpeed = 120.0f;
    float m_Acceleration = 8.0f;
    float m_StoppingDistance = 0.0f;
    int32_t m_ObstacleAvoidanceType = 4;  // 0: no avoidance; 1-4 the manager's quality levels
    uint32_t m_WalkableMask = 0xFFFFFFFFu;
    int32_t avoidancePriority = 50;       // 0-99
    bool m_AutoTraverseOffMeshLink = true;
    bool m_AutoBraking = true;
    bool m_AutoRepath = true;

protected:
    ~NavMeshAgent() override = default;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    uint64_t m_CrowdHandle = 0;
    int32_t m_ManagerIndex = -1;
};

void RegisterNavMeshAgentType();
