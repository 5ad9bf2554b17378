#include "Runtime/Graphics/Mesh/Mesh.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"

TypeRecord Mesh::s_TypeRecord {};

void RegisterMeshType()
{
    RegisterObjectClass<Mesh>({ "Mesh", "", "Core", 43, kConcreteClass }, {}, kNoVisitClassAttributes);
}
