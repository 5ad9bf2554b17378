#include "Runtime/Graphics/Mesh/SpriteRenderer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord SpriteRenderer::s_TypeRecord {};

void RegisterSpriteRendererType()
{
    RegisterObjectClass<SpriteRenderer>({ "SpriteRenderer", "", "Core", 212, kConcreteClass });
}
