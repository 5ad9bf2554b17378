#include "Modules/AI/NavMeshData.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord NavMeshData::s_TypeRecord {};

void RegisterNavMeshDataType()
{
    RegisterObjectClass<NavMeshData>({ "NavMeshData", "", "AI", 238, kConcreteClass });
}
