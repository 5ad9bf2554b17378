#pragma once
// Scene components that act at set-up or after a delay with no input: four set-up activators, a
// timed hider and destroyer that may post a caption and spawn a copy, and the components that keep
// an object across scene loads or do nothing at run time (one carries the tween components'
// easing-name table).
#include "managed/game/GameScript.h"

struct TimedActivatorA : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* target;  // shown after the delay
    float delay;

    void SetUp();
    void Tick() {}
    System::Collections::IEnumerator* Routine1();
};

struct TimedActivatorB : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* slot35Show;  // shown when slot 35 is 1 and slot 36 is 0
    VorelEngine::GameObject* slot36Show;  // shown when slot 36 is 3

    void SetUp();
    void Tick() {}
    System::Collections::IEnumerator* Routine1();
};

struct TimedActivatorC : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* hideUnlessSlot33;
    VorelEngine::GameObject* showUnlessSlot33;
    VorelEngine::GameObject* alwaysHide;

    void SetUp();
    void Tick() {}
    System::Collections::IEnumerator* Routine1();
};

struct TimedActivatorD : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* show1;
    VorelEngine::GameObject* hide;
    VorelEngine::GameObject* show2;

    void SetUp();
    void Tick() {}
    System::Collections::IEnumerator* Routine1();
};

// Hides its object once its time is up, posting its caption, spawning its prefab and destroying
// itself as set; silent again until restarted.
struct TimedDestroyer : VorelEngine::MonoBehaviour
{
    float delay;                            // seconds until expiry; 8.0 at set-up becomes 4.0
    VorelEngine::GameObject* spawnPrefab;   // may be null
    bool destroyWhenExpired;
    OrvaneString* caption;                  // posted at expiry unless empty
    float deadline;                         // game time of expiry
    bool expired;

    void SetUp();
    void Tick();
    // Re-arms the timer with the current delay.
    void Restart();
};

struct PersistAcrossScenes : VorelEngine::MonoBehaviour
{
    void SetUp();
    void Tick() {}
};

struct InertComponentA : VorelEngine::MonoBehaviour
{
    void SetUp() {}
    void Tick() {}
    void EventHandler1() {}
    // The easing name of a tween component's easing index; the default easing's outside 0 ... 31.
    static OrvaneString* EaseName(int32_t index);
};

struct InertRoutineComponent : VorelEngine::MonoBehaviour
{
    void SetUp() {}
    void Tick() {}
    // Started by name by the engine: waits 5 s and ends.
    System::Collections::IEnumerator* Routine1();
};

struct EmptyBehaviour3 : VorelEngine::MonoBehaviour
{
    void SetUp() {}
    void Tick() {}
};
struct EmptyBehaviour4 : VorelEngine::MonoBehaviour
{
    void SetUp() {}
    void Tick() {}
};
struct EmptyBehaviour7 : VorelEngine::MonoBehaviour
{
    void SetUp() {}
    void Tick() {}
};

// Data that the story director reads off a tapped object; set in the scene data.
struct TapChoiceMarker : VorelEngine::MonoBehaviour
{
    bool grantsSlot39;
    bool grantsSlot42;
    bool choice1;
    bool choice2;
    bool choice3;
    bool homeAction;   // a tag reaction near the character's home acts for the stage
    int32_t useCount;

    void SetUp() {}
    void Tick() {}
};

// Where the player must stand to use a tapped object, and what the player faces afterwards; set
// in the scene data. No messages of its own.
struct StandPointMarker : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* standPoint;
    VorelEngine::GameObject* lookTarget;
};

// A paid pickup: its kind (1 ... 11) picks its caption and effect, its price is paid off the
// tally. Set in the scene data; no messages of its own.
struct PickupMarker : VorelEngine::MonoBehaviour
{
    int32_t kind;
    int32_t price;
};

// Picks a tag reaction's follow-up: B when set, else A when set, else the director's roll.
struct ReactionVariantMarker : VorelEngine::MonoBehaviour
{
    bool useFollowUpA;
    bool useFollowUpB;

    void SetUp() {}
    void Tick() {}
};
