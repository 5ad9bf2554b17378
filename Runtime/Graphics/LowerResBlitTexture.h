#pragma once

#include "Runtime/Graphics/RenderTexture.h"

// The reduced-resolution target of the back-buffer blit.
class LowerResBlitTexture : public RenderTexture
{
    DECLARE_OBJECT_CLASS(LowerResBlitTexture, RenderTexture)
public:
    explicit LowerResBlitTexture(MemLabelId label) : RenderTexture(label) {}
};

void RegisterLowerResBlitTextureType();
