#pragma once
// Draws a sprite; scripts tint it.
#include "managed/engine-api/color/Color.h"
#include "managed/engine-api/graphics/Renderer.h"

namespace VorelEngine
{
struct SpriteRenderer : Renderer
{
    // NullReferenceException for a null or destroyed renderer.
    void set_color(Color value);
};
}
