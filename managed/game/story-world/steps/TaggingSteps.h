#pragma once
// Two scripted story steps that end by re-tagging objects for the director's taps. The tagging
// scene walks one character through two halves (walk, face, gesture, send a follower to the
// target), configured for a particular character by six flags, and re-tags the character at the
// end; it starts at set-up or when the trigger object comes near the character. The tagging mover
// carries its object to two targets, toggles an openable object at the second, tags itself spent
// and re-tags the openable 4 s later.
#include "managed/game/GameScript.h"

struct TaggingStoryStep : VorelEngine::MonoBehaviour
{
    bool waitForProximity;                  // false: the scene starts at set-up
    float triggerDistance;                  // 0 or less disables the trigger
    VorelEngine::GameObject* triggerObject; // its distance to character is tested; faced at the end
    VorelEngine::GameObject* character;     // carries a NavCharacter, an AmbientAnimator and a TargetFacer
    VorelEngine::GameObject* targetA;       // faced, and the follower's target, in the first half
    VorelEngine::GameObject* targetB;       // the same in the second half
    VorelEngine::GameObject* followerPrefab;  // carries an ActivatingFollower
    VorelEngine::GameObject* followerSpawn;
    VorelEngine::GameObject* walkTarget;    // the character's current waypoint; moved onto the walk points
    VorelEngine::GameObject* walkPointA;
    VorelEngine::GameObject* walkPointB;
    VorelEngine::GameObject* walkPointC;    // optional last walk point
    bool playOnce;                          // stop after one pass
    bool variantB;
    bool variantC;
    bool variantD;
    bool variantE;                          // the pass goes on to its closing steps
    bool variantF;
    bool variantG;
    float stepWait1;                        // seconds after steps 0, 1, 2, 4, 5, 6, 8 and 9
    float stepWait2;
    float stepWait3;
    float stepWait4;
    float stepWait5;
    float stepWait6;
    float stepWait7;
    float stepWait8;
    VorelEngine::GameObject* switchObject;  // carries an ActivationEnableSwitch
    VorelEngine::GameObject* walker;        // carries a NavCharacter
    VorelEngine::GameObject* arrivalPrefabA;  // given to the followers as their spawn prefab
    VorelEngine::GameObject* arrivalPrefabB;
    VorelEngine::GameObject* playerObject;  // found by name at set-up
    bool finished;                          // a pass ended with playOnce
    VorelEngine::GameObject* currentFollower;  // the last follower spawned

    void SetUp();
    void Tick();
    System::Collections::IEnumerator* Routine1();
};

struct TaggingMoverStep : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* currentTarget;  // firstTarget from set-up
    VorelEngine::GameObject* firstTarget;
    VorelEngine::GameObject* secondTarget;
    VorelEngine::GameObject* tagTarget;      // carries a TweenColliderHelper
    VorelEngine::GameObject* arrivalShowA;
    VorelEngine::GameObject* arrivalShowOptional;  // may be empty
    VorelEngine::GameObject* arrivalHide;
    VorelEngine::GameObject* arrivalShowB;
    VorelEngine::GameObject* firstArrivalHide;     // may be empty
    float speed;                             // units per second
    bool moving;                             // set by a collectible or in the scene

    void SetUp() { currentTarget = firstTarget; }
    void Tick();
    // Waits 4 s, then tags tagTarget so that the director lets the player toggle it.
    System::Collections::IEnumerator* Routine1();
};
