#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"

TypeRecord SkinnedMeshRenderer::s_TypeRecord {};

void RegisterSkinnedMeshRendererType()
{
    RegisterObjectClass<SkinnedMeshRenderer>({ "SkinnedMeshRenderer", "", "Core", 137, kConcreteClass });
}
