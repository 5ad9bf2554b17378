#include "Modules/AI/NavMeshAgent.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord NavMeshAgent::s_TypeRecord {};

void RegisterNavMeshAgentType()
{
    RegisterObjectClass<NavMeshAgent>({ "NavMeshAgent", "", "AI", 195, kConcreteClass });
}
