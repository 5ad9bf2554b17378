#pragma once

#include "Runtime/Graphics/Texture2D.h"

// A texture of six square faces.
class Cubemap : public Texture2D
{
    DECLARE_OBJECT_CLASS(Cubemap, Texture2D)
public:
    explicit Cubemap(MemLabelId label) : Texture2D(label) {}
};

void RegisterCubemapType();
