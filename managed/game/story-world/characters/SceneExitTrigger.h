#pragma once
// An exit of a play scene. Once the player has been farther than twice the radius away, coming
// within the radius fires it: its cues, the scene-transition flag, and a second later the exit is
// counted and the destination scene of its exit code is loaded at that code's spawn point. A walk
// that a touch sent to ground beyond the radius (the director's walk aim and its marker) crosses
// it and goes on; a tap or a finger put down within the radius, a finger moved into it, and any
// way in that no touch aimed, fire it.
#include <span>

#include "managed/game/GameScript.h"

// A row of the exit table: the scene an exit code loads and the spawn index it sets.
struct SceneExitRow
{
    int32_t code;
    int32_t spawn;
    GameLiteral scene;
};

struct SceneExitTrigger : VorelEngine::MonoBehaviour
{
    static constexpr float kMinimumRadius = 1.5f;

    VorelEngine::GameObject* blinkerObject;  // optional: its BlinkMover is recalled on firing
    int32_t exitCode;                        // selects the destination scene and spawn index
    float radius;                            // firing distance, at least kMinimumRadius after set-up
    VorelEngine::GameObject* rotatorObject;  // optional: its SlerpRotatorA swings on firing
    bool armed;                              // the player has been beyond twice the radius
    bool extraCue;                           // cue 23 after the others
    VorelEngine::GameObject* player;         // found by name at set-up
    bool fired;                              // never cleared

    void SetUp();
    void Tick();
    // Whether the player's walk is one a touch sent to ground beyond the radius: both the point the
    // touch first sent it to and the one it goes to now lie beyond.
    bool WalkAimedElsewhere();
    void DrawGizmos();
    System::Collections::IEnumerator* Routine1();

    // Whether the code has a row in the exit table; the data builder refuses exits without one.
    static bool HasExit(int32_t code);
    // Every row of the exit table; the data builder checks each exit's destination against it.
    static std::span<const SceneExitRow> Exits();
};
