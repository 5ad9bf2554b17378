#pragma once
// A long scripted scene around one walking character: up to three routes, each a fixed sequence
// of gestures, walks, prop swaps and spawns, captions, cues and started movers, with waits between
// 0.5 and 32 s. It starts at set-up or when the trigger object comes near the character, and
// repeats its routes until told to stop after one pass.
#include "managed/game/GameScript.h"

namespace VorelEngine
{
struct Transform;
}

struct ScalingStoryStep : VorelEngine::MonoBehaviour
{
    bool waitForProximity;                  // false: the scene starts at set-up
    float triggerDistance;                  // 0 or less disables the trigger
    VorelEngine::GameObject* triggerObject; // its distance to character is tested
    bool playOnce;                          // stop after one pass over the routes
    VorelEngine::GameObject* character;     // carries a NavCharacter and a TargetFacer
    bool routeA;
    bool routeB;
    bool routeC;
    VorelEngine::GameObject* propObject;
    VorelEngine::GameObject* propPrefab;
    VorelEngine::GameObject* revealObject;
    VorelEngine::GameObject* scaledSource;  // its pose and local scale go to the copy of scaledPrefab
    VorelEngine::GameObject* scaledPrefab;
    VorelEngine::GameObject* rotatorObject; // carries a SlerpRotatorA
    VorelEngine::GameObject* showB;
    VorelEngine::GameObject* hideB;
    VorelEngine::Transform* spawnPoint;
    VorelEngine::GameObject* spawnPrefab;
    VorelEngine::GameObject* finalMover;    // carries a WaypointMover
    VorelEngine::GameObject* hideC;
    VorelEngine::GameObject* moverC1;       // each carries a WaypointMover
    VorelEngine::GameObject* moverC2;
    VorelEngine::GameObject* moverC3;
    VorelEngine::GameObject* moverC4;
    VorelEngine::GameObject* moverC5;
    VorelEngine::GameObject* walkTarget;    // moved onto the walk points; the character's waypoint 1
    VorelEngine::GameObject* walkPointA;
    VorelEngine::GameObject* walkPointB;
    VorelEngine::GameObject* walkPointC;
    VorelEngine::GameObject* playerObject;  // found by name at set-up
    bool finished;                          // a pass ended with playOnce

    void SetUp();
    void Tick();
    System::Collections::IEnumerator* Routine1();
};
