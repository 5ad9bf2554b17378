#pragma once
// A group of a mixer; scripts hold it only as a reference, so that its wrapper has its own class.
#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine::Audio
{
struct AudioMixerGroup : Object
{
};
}
