#pragma once

#include <cstdint>

#include "Modules/AI/carving/CarvingVolume.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/SerializedData/SerializeDefines.h"

// An obstacle that navigation agents avoid. While enabled and active it is in the navigation
// manager's obstacle registry, which each late step makes it an avoidance obstacle of the crowd
// or a carving volume.
class NavMeshObstacle : public Behaviour
{
    DECLARE_OBJECT_CLASS(NavMeshObstacle, Behaviour)
public:
    enum Shape : int32_t
    {
        kCapsule = 0,
        kBox = 1,
    };
    enum ChangeFlags : uint32_t
    {
        kChangedPosition = 1,
        kChangedRotation = 2,
        kChangedScale = 4,
        kChangedShape = 8,  // shape or state reset: counts as moved
    };

    explicit NavMeshObstacle(MemLabelId label) : Behaviour(label) {}

    // Stored after the behaviour's fields, version 3; versions 1 and 2 convert on reading.
    DECLARE_OBJECT_SERIALIZE()

    void AwakeFromLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // The second reset, when the component is added: fits the shape to the renderer.
    void ResetDefaults() override { FitToRenderer(); }
    // Fits the shape to the renderer's local bounds; an unknown shape is logged and kept.
    void FitToRenderer();
    uint32_t GetSupportedMessages() override;

    // Once per late step: snapshots, the moving flag and the carve version.
    void UpdateMovementState(float deltaTime);
    // Whether the pose differs from the snapshot by more than distance under the change flags.
    bool HasMovedBeyond(float distance) const;
    void TakeSnapshot();

    Vector3f GetScaledExtents() const;
    void GetWorldCenterAndAxes(Vector3f& center, Vector3f& xAxis, Vector3f& yAxis, Vector3f& zAxis) const;
    void FillCarveShape(CarvingVolume& shape) const;
    void OnDidVelocityChange(const Vector3f& velocity) { m_Velocity = velocity; }

    // A transform change reported for the obstacle interest marks all three kinds.
    void MarkTransformChanged() { m_ChangeFlags |= kChangedPosition | kChangedRotation | kChangedScale; }
    void MarkShapeChanged() { m_ChangeFlags |= kChangedShape; }

    bool IsMoving() const { return m_Moving != 0; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    uint32_t GetChangeFlags() const { return m_ChangeFlags; }
    int32_t GetCarveVersion() const { return m_CarveVersion; }
    float GetStationaryTime() const { return m_StationaryTime; }
    int32_t GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int32_t index) { m_ManagerIndex = index; }

    static void InitializeClass();
    static void CleanupClass();
    // The change system of obstacle transforms; -1 outside class initialisation.
    static int32_t GetTransformInterest();

    int32_t m_Shape = kBox;
    Vector3f m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_Extents = Vector3f(0.5f, 1.0f, 0.5f);
    bool m_Carve = false;
    bool m_CarveOnlyStationary = true;
    float m_MoveThreshold = 0.1f;
    float m_TimeToStationary = 0.5f;

protected:
    ~NavMeshObstacle() override = default;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void SetTransformInterest(bool interested);

    int32_t m_ManagerIndex = -1;
    Vector3f m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);  // last "OnDidVelocityChange"
    Vector3f m_SnapshotPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf m_SnapshotRotation = Quaternionf::identity;
    Vector3f m_SnapshotScale = Vector3f(1.0f, 1.0f, 1.0f);
    float m_SnapshotExtent = 0.0f;  // squared length of the scaled extents
    uint32_t m_ChangeFlags = kChangedShape;
    int32_t m_Moving = 0;           // 1 while a carve-only-stationary obstacle moves
    float m_StationaryTime = 0.0f;
    int32_t m_CarveVersion = 0;     // bumped whenever the carved shape must be rebuilt
};

void RegisterNavMeshObstacleType();
