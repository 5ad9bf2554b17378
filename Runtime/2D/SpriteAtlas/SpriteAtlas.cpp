#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord SpriteAtlas::s_TypeRecord {};

const SpriteAtlasData* SpriteAtlas::FindPackedRenderData(const Sprite* sprite) const
{
    if (sprite == nullptr)
        return nullptr;
    const auto found = m_RenderDataMap.find(sprite->GetRenderDataKey());
    return found == m_RenderDataMap.end() ? nullptr : &found->second;
}

void RegisterSpriteAtlasType()
{
    RegisterObjectClass<SpriteAtlas>({ "SpriteAtlas", "", "Core", 687078895, kConcreteClass });
}
