#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

// Packs many sprites into shared textures.
class SpriteAtlas : public NamedObject
{
    DECLARE_OBJECT_CLASS(SpriteAtlas, NamedObject)
public:
    explicit SpriteAtlas(MemLabelId label) : NamedObject(label) {}
};

void RegisterSpriteAtlasType();
