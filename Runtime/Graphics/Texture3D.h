/*
 * Declares the Texture subclass for volumes, whose objects are created through its type record.
 */
#pragma once

#include "Runtime/Graphics/Texture.h"

// A volume texture.
class Texture3D : public Texture
{
    DECLARE_OBJECT_CLASS(Texture3D, Texture)
public:
    explicit Texture3D(MemLabelId label) : Texture(label) {}
};

void RegisterTexture3DType();
