#pragma once
// The managed face of the engine's animator: parameters set by name. The engine hashes the name
// and logs a parameter that is missing, of another type or driven by a curve; the call returns
// normally either way.
#include "managed/engine-api/EngineObjects.h"

constexpr const char* kAnimationModule = "VorelEngine.AnimationModule.dll";

namespace VorelEngine
{
struct Animator : Behaviour
{
    // Each raises NullReferenceException for a null or destroyed animator.
    void SetFloat(OrvaneString* name, float value) { SetFloatString(name, value); }
    void SetBool(OrvaneString* name, bool value) { SetBoolString(name, value); }
    void SetTrigger(OrvaneString* name) { SetTriggerString(name); }
    void ResetTrigger(OrvaneString* name) { ResetTriggerString(name); }
    void SetFloatString(OrvaneString* name, float value);
    void SetBoolString(OrvaneString* name, bool value);
    void SetTriggerString(OrvaneString* name);
    void ResetTriggerString(OrvaneString* name);
    // True while a playable graph drives this animator.
    bool get_hasBoundPlayables();
};
}
