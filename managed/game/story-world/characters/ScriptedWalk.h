#pragma once
// A short cut-scene in one play scene: from its start it walks the player to a target facing the
// companion, plays a fixed run of gestures, a narration line, two cues and a caption, and after
// 16 s loads the next scene at spawn point 1. It runs once per start of the component.
#include "managed/game/GameScript.h"

struct ScriptedWalk : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* narrationObject;  // carries the NarrationOverlay that shows the line
    VorelEngine::GameObject* actorA;           // carries an AmbientAnimator
    VorelEngine::GameObject* companion;        // carries an AmbientAnimator; the player turns to it
    VorelEngine::GameObject* playerObject;     // carries the StoryDirector and a TargetFacer
    VorelEngine::GameObject* blinkerObject;    // carries the BlinkMover recalled near the end
    VorelEngine::GameObject* walkTarget;
    VorelEngine::GameObject* revealObject;

    void SetUp();
    void Tick() {}
    System::Collections::IEnumerator* Routine1();
};
