#pragma once
// A stored state of a mixer's parameters, which the mixer can blend to.
#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine::Audio
{
struct AudioMixerSnapshot : Object
{
    // Starts the owning mixer's blend to this snapshot over that many seconds.
    void TransitionTo(float timeToReach);
};
}
