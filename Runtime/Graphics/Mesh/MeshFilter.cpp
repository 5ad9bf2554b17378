#include "Runtime/Graphics/Mesh/MeshFilter.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord MeshFilter::s_TypeRecord {};

void RegisterMeshFilterType()
{
    RegisterObjectClass<MeshFilter>({ "MeshFilter", "", "Core", 33, kConcreteClass });
}
