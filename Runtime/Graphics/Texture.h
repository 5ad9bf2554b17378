#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

// Base of every texture asset.
class Texture : public NamedObject
{
    DECLARE_OBJECT_CLASS(Texture, NamedObject)
public:
    explicit Texture(MemLabelId label) : NamedObject(label) {}
};

void RegisterTextureType();
