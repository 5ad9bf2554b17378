/*
 * Passes a tint to the engine by internal call and registers the sealed renderer class, whose one
 * method here is the colour setter.
 */
#include "managed/engine-api/sprites/SpriteRenderer.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
void (*s_SetColor)(VorelEngine::SpriteRenderer*, VorelEngine::Color*) = nullptr;
}

void VorelEngine::SpriteRenderer::set_color(Color value)
{
    // The address is that of the by-value parameter, which lives until the call returns.
    OrvaneInternalCall(s_SetColor, "VorelEngine.SpriteRenderer::set_color_Injected(VorelEngine.Color&)")(this, &value);
}

ORVANE_CLASS(VorelEngine::SpriteRenderer, "VorelEngine", "SpriteRenderer", kCoreModule, VorelEngine::Renderer)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("set_color", &VorelEngine::SpriteRenderer::set_color, kOrvaneInstance, kOrvaneNotVirtual);
}
