#include "Modules/AI/NavMeshObstacle.h"

#include "Modules/AI/NavMeshManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord NavMeshObstacle::s_TypeRecord {};

void NavMeshObstacle::AddToManager()
{
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->RegisterObstacle(*this);
}

void NavMeshObstacle::RemoveFromManager()
{
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->UnregisterObstacle(m_ManagerIndex);
}

void RegisterNavMeshObstacleType()
{
    RegisterObjectClass<NavMeshObstacle>({ "NavMeshObstacle", "", "AI", 208, kConcreteClass });
}
