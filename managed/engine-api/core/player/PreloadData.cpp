/*
 * Registers the sealed managed class PreloadData with the core module, together with its one empty
 * instance method.
 */
#include "managed/engine-api/core/player/PreloadData.h"

#include "managed/engine-api/core/CoreModule.h"

ORVANE_CLASS(VorelEngine::PreloadData, "VorelEngine", "PreloadData", kCoreModule, VorelEngine::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("PreloadDataDontStripMe", &VorelEngine::PreloadData::PreloadDataDontStripMe, kOrvaneInstance, kOrvaneNotVirtual);
}
