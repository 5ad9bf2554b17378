#pragma once

#include "Runtime/Graphics/Texture.h"

// An array of two-dimensional textures of one size.
class Texture2DArray : public Texture
{
    DECLARE_OBJECT_CLASS(Texture2DArray, Texture)
public:
    explicit Texture2DArray(MemLabelId label) : Texture(label) {}
};

void RegisterTexture2DArrayType();
