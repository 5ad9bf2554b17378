#pragma once

#include <cstdint>

#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Geometry/Rect.h"

class Material;
class Texture;

// Draws the texture over the GUI rectangle as a nine-slice: the borders (in texture pixels) keep
// their size, the middle stretches. pass -1 sets and draws every pass of the material. Nothing
// is drawn without a device, a material or a texture.
void DrawGUITexture(const Rectf& rect, Texture* texture, int32_t leftBorder, int32_t rightBorder, int32_t topBorder, int32_t bottomBorder,
    const ColorRGBAf& color, Material* material, int32_t pass = -1);
