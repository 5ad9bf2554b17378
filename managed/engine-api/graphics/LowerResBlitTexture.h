#pragma once
// The managed face of the engine's lower-resolution blit texture; the engine only looks its
// member up by name so that the class is kept.
#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine
{
struct LowerResBlitTexture : Object
{
    void LowerResBlitTextureDontStripMe() {}
};
}
