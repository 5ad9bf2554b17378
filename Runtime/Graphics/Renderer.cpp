#include "Runtime/Graphics/Renderer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord Renderer::s_TypeRecord {};

void RegisterRendererType()
{
    RegisterObjectClass<Renderer>({ "Renderer", "", "Core", 25, kAbstractClass });
}
