#pragma once

#include "Runtime/Graphics/Texture.h"

// The reduced-resolution target of the back-buffer blit.
class LowerResBlitTexture : public Texture
{
    DECLARE_OBJECT_CLASS(LowerResBlitTexture, Texture)
public:
    explicit LowerResBlitTexture(MemLabelId label) : Texture(label) {}
};

void RegisterLowerResBlitTextureType();
