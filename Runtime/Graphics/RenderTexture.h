#pragma once

#include "Runtime/Graphics/Texture.h"

// A texture that cameras and blits render into.
class RenderTexture : public Texture
{
    DECLARE_OBJECT_CLASS(RenderTexture, Texture)
public:
    explicit RenderTexture(MemLabelId label) : Texture(label) {}
};

void RegisterRenderTextureType();
