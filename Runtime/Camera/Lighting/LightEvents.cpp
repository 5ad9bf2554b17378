/*
 * Runs a light's attached command buffers with the context marked as being inside a command
 * buffer, then restores the previous mark so that nested calls keep theirs.
 */
#include "Runtime/Camera/Lighting/LightEvents.h"

#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

void ExecuteLightEvent(SharedLightData& light, LightEvent event, int32_t mask, ShaderPassContext& context, RenderNodeQueue* queue)
{
    if (light.renderEvents.CommandBufferCount() == 0)
        return;
    const uint8_t executing = context.inCommandBuffer;
    context.inCommandBuffer = 1;
    light.renderEvents.ExecuteCommandBuffers(event, mask, context, queue);
    context.inCommandBuffer = executing;
}
