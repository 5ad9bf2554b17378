#pragma once

#include <cstdint>

class SharedLightData;
class RenderNodeQueue;
struct ShaderPassContext;

// The points of a light's shadow rendering at which the command buffers attached to the light
// run. The shadow code passes as mask the shadow passes the event covers.
enum LightEvent : int32_t
{
    kLightEventBeforeShadowMap = 0,
    kLightEventAfterShadowMap = 1,
    kLightEventBeforeScreenspaceMask = 2,
    kLightEventAfterScreenspaceMask = 3,
    kLightEventBeforeShadowMapPass = 4,
    kLightEventAfterShadowMapPass = 5,
    kLightEventCount = 6
};

// Runs, in attachment order, the buffers attached to the light's event whose attachment mask
// shares a bit with mask, with the context's executing-command-buffers flag set while they run.
// Rendering thread only.
void ExecuteLightEvent(SharedLightData& light, LightEvent event, int32_t mask, ShaderPassContext& context,
                       RenderNodeQueue* queue);
