#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"

// An obstacle that navigation agents avoid. While enabled and active it is in the navigation
// manager's obstacle registry.
class NavMeshObstacle : public Behaviour
{
    DECLARE_OBJECT_CLASS(NavMeshObstacle, Behaviour)
public:
    explicit NavMeshObstacle(MemLabelId label) : Behaviour(label) {}

    int32_t GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int32_t index) { m_ManagerIndex = index; }

protected:
    ~NavMeshObstacle() override = default;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    int32_t m_ManagerIndex = -1;
};

void RegisterNavMeshObstacleType();
