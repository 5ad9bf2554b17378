#pragma once

#include <cstdint>

#include "Runtime/Math/Vector3f.h"

class Material;

// The skybox seen from the origin along the six cube axes into the GI environment buffer, lit
// by the sun's direction. Begins and ends a device frame itself when called outside one; the
// device state it changes is restored on every path. False when the device cannot render, no
// render texture is available or the sun's transform has no hierarchy yet (warned).
bool RenderSkyboxEnvironment(Material& skybox, int32_t resolution, float* buffer);
// The sun's world direction of (0, 0, -1); (0, 0, -1) without a sun or its hierarchy.
Vector3f GetSkyboxSunDirection();
