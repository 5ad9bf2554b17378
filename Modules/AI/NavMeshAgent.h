#pragma once

#include "Runtime/BaseClasses/Behaviour.h"

// Moves its game object along paths on the navigation mesh.
class NavMeshAgent : public Behaviour
{
    DECLARE_OBJECT_CLASS(NavMeshAgent, Behaviour)
public:
    explicit NavMeshAgent(MemLabelId label) : Behaviour(label) {}
};

void RegisterNavMeshAgentType();
