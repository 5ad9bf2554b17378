/*
 * Registers the texture classes with the managed runtime, each under its base class and with no
 * members.
 */
#include "managed/engine-api/graphics/Texture.h"

#include "Platform/ManagedRuntime/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

ORVANE_CLASS(VorelEngine::Texture, "VorelEngine", "Texture", kCoreModule, VorelEngine::Object) {}
ORVANE_CLASS(VorelEngine::RenderTexture, "VorelEngine", "RenderTexture", kCoreModule, VorelEngine::Texture) {}
