#pragma once
// The managed face of the engine's preload data; the engine only looks its member up by name so
// that the class is kept.
#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine
{
struct PreloadData : Object
{
    void PreloadDataDontStripMe() {}
};
}
