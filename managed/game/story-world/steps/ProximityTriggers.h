#pragma once
// Small scene components that react to the distance between two objects (strictly below a
// threshold): a sound trigger that re-arms after a random pause, a look-at and a one-shot spawner
// held until something comes near, a distance probe, an actor that reacts to a subject coming near,
// an overlay hidden on arrival, a trigger that fires when the player walks away; and two
// components that switch named followers between their rest target and their destination.
#include "managed/game/GameScript.h"

struct ProximityRandomTrigger : VorelEngine::MonoBehaviour
{
    bool playCue4;
    bool playCue28;
    bool playCue20;
    bool playCue25;
    bool playCue35;
    float triggerDistance;
    VorelEngine::GameObject* player;   // found by name at set-up
    bool triggered;                    // cues played, waiting to re-arm

    void SetUp();
    void Tick();
    System::Collections::IEnumerator* Routine1();
};

// Turns towards lookTarget every frame once released.
struct ProximityLookAt : VorelEngine::MonoBehaviour
{
    bool waitForApproach;              // held until approacher comes near, or until EventHandler1
    float approachDistance;            // 0 or less never releases by distance
    VorelEngine::GameObject* approacher;
    VorelEngine::GameObject* lookTarget;

    void SetUp() {}
    void Tick();
    void EventHandler1() { waitForApproach = false; }
};

// Spawns its prefab once, after the same hold as ProximityLookAt.
struct ProximitySpawner : VorelEngine::MonoBehaviour
{
    bool waitForApproach;
    float approachDistance;
    VorelEngine::GameObject* approacher;
    VorelEngine::GameObject* prefab;
    bool spawnAtOrigin;                // at (0, 0, 0) with no rotation instead of at this object
    bool pending;                      // true until the one spawn

    void ctor();
    void SetUp() {}
    void Tick();
    void EventHandler1() { waitForApproach = false; }
};

struct DistanceProbe : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* target;
    float distance;                    // the last measured; kept while the target is gone

    void SetUp() {}
    void Tick();
};

// While the subject is within 4 the actor gestures, a copy appears at the subject and the subject
// is warped back to its start point, in a cycle.
struct ProximityAnimator : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* actor;        // carries an AmbientAnimator
    VorelEngine::GameObject* subject;      // may carry a NavCharacter
    VorelEngine::GameObject* spawnPrefab;
    bool busy;                             // the routine runs

    void SetUp();
    void Tick();
    System::Collections::IEnumerator* Routine1();
};

// Hides the overlay once this object reaches it, with what the story stage asks for.
struct ProximityFader : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* overlayObject;  // carries a NarrationOverlay
    VorelEngine::GameObject* rotatorObject;  // carries a SlerpRotatorA
    float distance;                          // the last measured
    bool done;

    void SetUp() {}
    void Tick();
};

// Toggles its follower when the player is beyond leaveDistance while armed and latched.
struct ProximityRoutineTrigger : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* toggleObject;   // carries a FollowerTargetToggle
    float leaveDistance;
    float distance;                          // the last measured
    VorelEngine::GameObject* player;         // found by name at set-up
    bool armed;                              // cleared for 3 s by EventHandler1

    void SetUp();
    void Tick();
    void EventHandler1();
    System::Collections::IEnumerator* Routine1();
};

// Sends the follower to its destination when StoryGlobals::triggerLatch is set, else to its rest
// target, and flips the latch.
struct FollowerTargetToggle : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* followerObject;  // carries a NamedTargetFollower

    void SetUp() {}
    void Tick() {}
    void Toggle();
};

// Retargets the follower on each direct child: to its rest target or to its destination.
struct ChildFollowerRetargeter : VorelEngine::MonoBehaviour
{
    void SetUp() {}
    void Tick() {}
    void EventHandler1();
    void EventHandler2();
};
