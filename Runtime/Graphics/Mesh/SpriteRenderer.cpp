/*
 * Registers the sprite renderer as a concrete class and resolves its sprite reference whenever the
 * sprite is asked for.
 */
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/SpriteFrame.h"

TypeRecord SpriteRenderer::s_TypeRecord {};

Sprite* SpriteRenderer::GetSprite() const
{
    return m_Sprite;
}

void RegisterSpriteRendererType()
{
    RegisterObjectClass<SpriteRenderer>({ "SpriteRenderer", "", "Core", 212, kConcreteClass });
}
