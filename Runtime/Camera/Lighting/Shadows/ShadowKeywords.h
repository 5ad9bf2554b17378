#pragma once

#include <cstdint>

struct ShaderPassContext;

// The shadow keywords every pass that draws or receives shadows reads: "SHADOWS_SOFT" for soft
// shadows where the soft filter is allowed, "SHADOWS_SPLIT_SPHERES" for a stable-fit directional
// light that casts shadows, and exactly one of "SHADOWS_SCREEN" (screen-space mask), "SHADOWS_CUBE"
// (point light) or "SHADOWS_DEPTH".
void SetShadowKeywords(ShaderPassContext& context, int32_t lightType, int32_t shadowType, int32_t projectionMode, bool screenSpace, bool softFilterAllowed);
// Turns off every shadow keyword ("SHADOWS_DEPTH" to "SHADOWS_SINGLE_CASCADE"), for moving on
// to the next light, and "SHADOWS_CUBE_RGBA".
void ClearShadowKeywords(ShaderPassContext& context);

// "SHADOWS_CUBE_RGBA": a point light's cube map holds each caster's distance to the light, over
// the range, packed into four 8-bit colour channels, for devices without depth cube maps that
// compare; receivers unpack it.
int32_t GetCubeShadowInColourKeyword();
