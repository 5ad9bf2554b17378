/*
 * Declares the Texture subclass for flat images, whose objects are created through its type
 * record.
 */
#pragma once

#include "Runtime/Graphics/Texture.h"

// A two-dimensional image texture.
class Texture2D : public Texture
{
    DECLARE_OBJECT_CLASS(Texture2D, Texture)
public:
    explicit Texture2D(MemLabelId label) : Texture(label) {}
};

void RegisterTexture2DType();
