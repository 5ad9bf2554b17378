/*
 * Registers the class and its one empty method under the name by which the engine looks it up.
 */
#include "managed/engine-api/graphics/LowerResBlitTexture.h"

#include "managed/engine-api/core/CoreModule.h"

ORVANE_CLASS(VorelEngine::LowerResBlitTexture, "VorelEngine", "LowerResBlitTexture", kCoreModule, VorelEngine::Object)
{
    ORVANE_METHOD("LowerResBlitTextureDontStripMe", &VorelEngine::LowerResBlitTexture::LowerResBlitTextureDontStripMe, kOrvaneInstance, kOrvaneNotVirtual);
}
