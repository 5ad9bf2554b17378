#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord SpriteAtlas::s_TypeRecord {};

void RegisterSpriteAtlasType()
{
    RegisterObjectClass<SpriteAtlas>({ "SpriteAtlas", "", "Core", 687078895, kConcreteClass });
}
