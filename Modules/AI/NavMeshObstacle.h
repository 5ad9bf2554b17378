#pragma once

#include "Runtime/BaseClasses/Behaviour.h"

// An obstacle that navigation agents avoid.
class NavMeshObstacle : public Behaviour
{
    DECLARE_OBJECT_CLASS(NavMeshObstacle, Behaviour)
public:
    explicit NavMeshObstacle(MemLabelId label) : Behaviour(label) {}
};

void RegisterNavMeshObstacleType();
