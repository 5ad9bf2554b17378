#include "Runtime/Graphics/SpriteFrame.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord Sprite::s_TypeRecord {};

void RegisterSpriteType()
{
    RegisterObjectClass<Sprite>({ "Sprite", "", "Core", 213, kConcreteClass });
}
