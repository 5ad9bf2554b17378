#include "Modules/AI/NavMeshObstacle.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord NavMeshObstacle::s_TypeRecord {};

void RegisterNavMeshObstacleType()
{
    RegisterObjectClass<NavMeshObstacle>({ "NavMeshObstacle", "", "AI", 208, kConcreteClass });
}
