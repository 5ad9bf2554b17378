#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Component;

// A timed entry of a clip: when playback crosses `time`, the method named functionName is called
// on the scripts of the animated game object with at most one of the parameters below.
struct AnimationEvent
{
    float time = 0.0f;
    core::string functionName { kMemAnimation };
    core::string data { kMemAnimation };  // the string parameter
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;
    // Set only while the event is being dispatched; never stored.
    void* stateSender = nullptr;
    const void* animatorStateInfo = nullptr;  // the playing state's 36-byte record
    const void* animatorClipInfo = nullptr;   // the 8-byte clip record (clip instance id, weight)

    static const char* GetTypeString() { return "AnimationEvent"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Sizes of the dispatch records copied into the managed event object.
constexpr uint32_t kAnimatorStateInfoSize = 36;
constexpr uint32_t kAnimatorClipInfoSize = 8;

// Calls the event's method on every script of the component's game object, in component order.
// False when the game object is inactive in the hierarchy (nothing is called), else true.
bool FireAnimationEvents(AnimationEvent& event, Component& animated, void* stateSender, const void* stateInfo, const void* clipInfo);

// A new managed VorelEngine.AnimationEvent filled from the event, or null (logged) when the class
// is missing or too small for the event's fields.
ScriptingObjectPtr CreateManagedAnimationEvent(const AnimationEvent& event);
