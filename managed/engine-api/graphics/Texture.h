#pragma once
// Textures as script code sees them.
#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine
{
struct Texture : Object
{
};

struct Texture2D : Texture
{
    // The engine's built-in white texture; null while it is not loaded.
    static Texture2D* get_whiteTexture();
};
}
