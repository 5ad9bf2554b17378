#pragma once

#include <cstdint>

struct ShaderPassContext;

// The shadow keywords every pass that draws or receives shadows reads: "SHADOWS_SOFT" for soft
// shadows where the soft filter is allowed, "SHADOWS_SPLIT_SPHERES" for a stable-fit directional
// light that casts shadows, and exactly one of "SHADOWS_SCREEN" (screen-space mask), "SHADOWS_CUBE"
// (point light) or "SHADOWS_DEPTH".
void SetShadowKeywords(ShaderPassContext& context, int32_t lightType, int32_t shadowType, int32_t projectionMode, bool screenSpace, bool softFilterAllowed);
// Turns off every shadow keyword ("SHADOWS_DEPTH" to "SHADOWS_SINGLE_CASCADE"), for moving on
// to the next light.
void ClearShadowKeywords(ShaderPassContext& context);
