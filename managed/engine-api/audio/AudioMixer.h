#pragma once
// A mixer asset: its exposed parameters by name.
#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine::Audio
{
struct AudioMixer : Object
{
    // False when the mixer exposes no parameter of that name.
    bool SetFloat(OrvaneString* name, float value);
    bool GetFloat(OrvaneString* name, float* value);
};
}
