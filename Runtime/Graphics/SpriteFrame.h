#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

// A rectangle of a texture drawn as a 2D image.
class Sprite : public NamedObject
{
    DECLARE_OBJECT_CLASS(Sprite, NamedObject)
public:
    explicit Sprite(MemLabelId label) : NamedObject(label) {}
};

void RegisterSpriteType();
