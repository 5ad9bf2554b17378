/*
 * Asks the engine whether a sprite belongs to an atlas, passing both objects through one internal
 * call, and registers the sealed atlas class.
 */
#include "managed/engine-api/sprites/SpriteAtlas.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/sprites/Sprite.h"

namespace
{
using VorelEngine::U2D::SpriteAtlas;

// The atlas comes first because it is the instance the managed method is called on.
bool (*s_CanBindTo)(SpriteAtlas*, VorelEngine::Sprite*) = nullptr;
}

bool SpriteAtlas::CanBindTo(Sprite* sprite)
{
    return OrvaneInternalCall(s_CanBindTo, "VorelEngine.U2D.SpriteAtlas::CanBindTo(VorelEngine.Sprite)")(this, sprite);
}

ORVANE_CLASS(SpriteAtlas, "VorelEngine.U2D", "SpriteAtlas", kCoreModule, VorelEngine::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("CanBindTo", &SpriteAtlas::CanBindTo, kOrvaneInstance, kOrvaneNotVirtual);
}
