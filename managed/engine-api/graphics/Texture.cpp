#include "managed/engine-api/graphics/Texture.h"

#include "Platform/ManagedRuntime/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
OrvaneObject* (*s_GetWhiteTexture)() = nullptr;
}

namespace VorelEngine
{
Texture2D* Texture2D::get_whiteTexture()
{
    return CastResult<Texture2D>(OrvaneInternalCall(s_GetWhiteTexture, "VorelEngine.Texture2D::get_whiteTexture()")());
}
}

ORVANE_CLASS(VorelEngine::Texture, "VorelEngine", "Texture", kCoreModule, VorelEngine::Object)
{
    builder.Abstract();
}

ORVANE_CLASS(VorelEngine::Texture2D, "VorelEngine", "Texture2D", kCoreModule, VorelEngine::Texture)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("get_whiteTexture", &VorelEngine::Texture2D::get_whiteTexture, kOrvaneStatic, kOrvaneNotVirtual);
}
