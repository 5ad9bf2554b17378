#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Vector4f.h"

class GfxDevice;
class RenderTexture;
class ShadowMapJobHeader;
struct ShaderPassContext;
struct ShadowCasterItem;
struct ShadowMapResult;

// The shadow passes a light's command buffers are asked to run at: the whole map (events 0 and 1:
// point 63, directional 960, spot 1024) and one tile or face (events 4 and 5: directional
// 64 << tile, point 1 << face, spot 1024). 0 for area lights.
int32_t GetShadowMapLightEventMask(int32_t lightType);
int32_t GetShadowPassLightEventMask(int32_t lightType, int32_t tileOrFace);

// "_LightProjectionParams" of a point light's cube map: the two terms that turn a distance along a
// face's axis into its clip depth, the constant bias and 0.97.
Vector4f GetPointShadowProjectionParams(float range, float shadowNearPlane, float bias);

// Whether receivers filter this light's soft shadows in screen space, which wants a wider normal
// bias in the map: soft shadows, a device that filters them, cascades, both build flags, a device
// above OpenGL ES 2 and a quality level with soft shadows and a shadow distance.
bool UsesScreenSpaceSoftShadowFilter(const ShadowMapJobHeader& header);

// Renders the header's casters into a temporary "Shadowmap" texture: cleared, then every rendered
// cascade tile, the six cube faces or the spot view, with the light's command buffers run around
// each. Completes the set-up fence first. Null when no texture could be had; the caller then
// draws the light unshadowed. The context holds the same keywords afterwards, and every device
// state changed here is restored except the target, viewport, projection and shadow vectors.
RenderTexture* DrawShadowMap(ShadowMapJobHeader& header, ShaderPassContext& context, uint32_t renderTargetFlags);

// Gives a map back to the temporary texture pool as the pool lent it; null is ignored.
void ReleaseShadowMapTexture(RenderTexture* shadowMap);

// The record the render loops keep of a drawn map: the texture and what receivers sample it with.
ShadowMapResult MakeShadowMapResult(const ShadowMapJobHeader& header, RenderTexture* shadowMap);

// Draws the casters of one slice that fall into the tile (bit tile of their cascade mask, or the
// visibility entry when one is given) with their shadow-caster passes, in key order, batching
// runs of equal state. Restores the world and view matrices, depth bias and cull mode.
void DrawShadowCasterSlice(GfxDevice& device, int32_t tile, const ShadowMapJobHeader& header, ShaderPassContext& context, const ShadowCasterItem* casters,
    size_t casterCount, bool dynamicBatching, const uint8_t* visible);
