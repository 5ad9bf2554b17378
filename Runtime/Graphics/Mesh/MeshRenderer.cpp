#include "Runtime/Graphics/Mesh/MeshRenderer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord MeshRenderer::s_TypeRecord {};

void RegisterMeshRendererType()
{
    RegisterObjectClass<MeshRenderer>({ "MeshRenderer", "", "Core", 23, kConcreteClass });
}
