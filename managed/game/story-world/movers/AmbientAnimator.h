#pragma once
// Holds a character model's animator for story code, which drives it through
// AmbientAnimator::animator, and plays the model's random idle action every 2 to 6 s when asked.
#include "managed/game/GameScript.h"

namespace VorelEngine
{
struct Animator;
}

struct AmbientAnimator : VorelEngine::MonoBehaviour
{
    VorelEngine::Animator* animator;  // the first on its object or below it, found at set-up
    bool setGestureOnStart;
    bool randomActions;

    void SetUp();
    void SetUp2() {}
    void Tick() {}
    void EventHandler1() {}
    System::Collections::IEnumerator* Routine1();
};

// The animator of the AmbientAnimator on the model; a missing model or holder is the null
// reference of the caller.
VorelEngine::Animator* ModelAnimator(VorelEngine::GameObject* model);
