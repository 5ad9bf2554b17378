#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/SerializedData/SerializeDefines.h"

class CrowdManager;
class Transform;
struct NavMeshAgentParams;
struct Quaternionf;
struct TransformAccess;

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
    // The second reset, when the component is added: size and agent type from the renderer.
    void ResetDefaults() override { SmartReset(); }
    void SmartReset();

    // Misuse while off the mesh is logged and gives false or +infinity. A destination or warp
    // target that is not finite gives false and changes nothing.
    bool SetDestination(const Vector3f& destination);
    float GetRemainingDistance();
    bool Warp(const Vector3f& position);
    bool IsOnNavMesh() const { return m_CrowdHandle != 0; }

    // Pushes the transform's pose into the crowd now when it moved since the last crowd step;
    // the change report stays for that step.
    void SynchronizeSimulationIfMoved();
    // Moves the transform so that its pivot stands the new offset above the crowd agent.
    void SetBaseOffset(float baseOffset);
    void PlaceTransformAtCrowdAgent();

    void AddToCrowd();
    void RemoveFromCrowd();
    void UpdateCrowdAgentParams();
    void ApplyParameterChange();
    void GetCrowdAgentParams(NavMeshAgentParams& params) const;
    // Radius by the larger of |x| and |z| of the world scale, height by |y|; each at least 1e-5.
    void GetScaledRadiusAndHeight(float& radius, float& height) const;

    // Moves the crowd agents of the listed transforms to their feet positions; runs on jobs, each
    // with its own job index.
    static void ReadTransforms(CrowdManager& crowd, uint32_t jobIndex, const TransformAccess* transforms, uint32_t count);

    uint64_t GetCrowdHandle() const { return m_CrowdHandle; }
    int32_t GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int32_t index) { m_ManagerIndex = index; }

    static void InitializeClass();
    static void CleanupClass();
    // Change systems of on-mesh agents' transforms: moves (position and rotation) and scale.
    static int32_t GetMoveInterest();
    static int32_t GetScaleInterest();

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
    void SetTransformInterests(bool interested);
    // The y of the world scale along the transform's own up axis; 1 without any scale.
    static float GetVerticalScale(const Transform& transform);
    // Feet position of a transform: its pivot less the scaled base offset along the normal.
    Vector3f GetFeetPosition(const Transform& transform, const Vector3f& normal) const;

    uint64_t m_CrowdHandle = 0;
    int32_t m_ManagerIndex = -1;
};

// The world rotation turned so that its up axis lies along the surface normal and its forward
// axis, where it can, in the surface's plane; the rotation itself when already aligned.
Quaternionf AlignRotationToSurface(const Quaternionf& rotation, const Vector3f& normal);
// The world rotation turned about its own up axis towards the velocity, by at most the angular
// speed (degrees per second) over the time step and never past the velocity; the rotation itself
// when the velocity has (almost) nothing in the rotation's horizontal plane. Not renormalised.
Quaternionf TurnTowardsVelocity(const Quaternionf& rotation, const Vector3f& velocity, float angularSpeed, float deltaTime);

void RegisterNavMeshAgentType();
