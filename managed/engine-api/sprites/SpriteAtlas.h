#pragma once
// A packed atlas of sprites, found by its tag.
#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine
{
struct Sprite;
}

namespace VorelEngine::U2D
{
struct SpriteAtlas : Object
{
    // Whether the sprite's render data is packed here; false for a null or destroyed sprite.
    bool CanBindTo(Sprite* sprite);
};
}
