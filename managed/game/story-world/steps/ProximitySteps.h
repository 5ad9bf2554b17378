#pragma once
// Story pieces that the player's presence sets off. Each member finds the player by name at
// set-up, tests a distance every frame against a fixed threshold (strictly below), and starts a
// one-shot routine when its condition first holds. Set-up also restores the piece's end state from
// the progress slots, so a reloaded scene shows what was already done.
#include "managed/game/GameScript.h"

// Arrival near the player turns a facer, swaps props and spins a spinner; three dials all at
// position 3 start the gather routine. Progress slot 37 restores it.
struct ProximityStep : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* facerTarget;         // first target of the facer; carries a SlerpRotatorB
    VorelEngine::GameObject* facerObject;         // carries a TargetFacer
    VorelEngine::GameObject* arriveShow1;
    VorelEngine::GameObject* arriveHide;
    VorelEngine::GameObject* arriveShow2;
    VorelEngine::GameObject* spinnerObject;       // carries a RandomAxisSpinner
    VorelEngine::GameObject* launcher1;           // each carries a FollowerLauncher
    VorelEngine::GameObject* launcher2;
    VorelEngine::GameObject* launcher3;
    VorelEngine::GameObject* gatherHide;
    VorelEngine::GameObject* gatherRouteObject;   // carries a WaypointMover
    VorelEngine::GameObject* restoreHide1;
    VorelEngine::GameObject* restoreShow1;
    VorelEngine::GameObject* restoreShow2;
    VorelEngine::GameObject* restoreRouteObject;  // carries a WaypointMover
    VorelEngine::GameObject* restoreHide2;
    VorelEngine::GameObject* restoreHide3;
    VorelEngine::GameObject* restoreHide4;
    VorelEngine::GameObject* restoreHide5;
    VorelEngine::GameObject* player;              // found by name at set-up
    bool arrived;                                 // arrival routine started
    bool gathered;                                // gather routine started

    void SetUp();
    void Tick();
    System::Collections::IEnumerator* Routine1();  // arrival
    System::Collections::IEnumerator* Routine2();  // gather
};

// Near the player the actor gestures, then sets off on its route leaving three copies behind.
struct ProximityAnimatorStep : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* actor;        // carries an AmbientAnimator and a WaypointMover
    VorelEngine::GameObject* spawnPrefab;
    VorelEngine::GameObject* alertShow;
    VorelEngine::GameObject* player;
    bool started;

    void SetUp();
    void Tick();
    System::Collections::IEnumerator* Routine1();
};

// Starts two routes once the player is near and progress slot 36 is 3, and a walker's route (saving
// slot 101) once the player comes near the walker.
struct ProximityFlagStep : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* slot36Show;
    VorelEngine::GameObject* routeObject1;     // each carries a WaypointMover
    VorelEngine::GameObject* routeObject2;
    VorelEngine::GameObject* snapTarget;
    VorelEngine::GameObject* movedObject;      // moved to markerObject at set-up when slot 54 is set
    VorelEngine::GameObject* markerObject;
    VorelEngine::GameObject* followerObject;   // carries a NamedTargetFollower
    VorelEngine::GameObject* character1;       // each carries a NavCharacter
    VorelEngine::GameObject* character2;
    VorelEngine::GameObject* walker;           // carries a WaypointMover
    VorelEngine::GameObject* player;
    bool arrived;

    void SetUp();
    void Tick();
    void ApplyProgress();
    // The follower sets off and both characters gather at waypoint 9.
    void GatherCharacters();
    void SnapToPlayer();
};

// Armed at set-up unless slots 80 or 40 are set: the player near the trigger plays the actor's
// scene, breaks three pieces and sends the walker off.
struct ProximityAnimatedStep : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* lateAreaHide;
    VorelEngine::GameObject* lateAreaShow;
    VorelEngine::GameObject* trigger;       // distance reference
    VorelEngine::GameObject* actor;         // carries an AmbientAnimator
    VorelEngine::GameObject* walker;        // carries a NavCharacter
    VorelEngine::GameObject* finalShow;
    VorelEngine::GameObject* piece1;
    VorelEngine::GameObject* piece2;
    VorelEngine::GameObject* piece3;
    VorelEngine::GameObject* spawnPrefab;
    VorelEngine::GameObject* slot102Show;
    VorelEngine::GameObject* player;
    bool started;
    bool armed;

    void SetUp();
    void Tick();
    System::Collections::IEnumerator* Routine1();
};

// The approach of ProximityAnimatorStep that also gathers four characters and tags a target, with
// two routines the director starts and a restore from slots 45, 59 and 104.
struct ProximityTagStep : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* followerObject;   // carries a NamedTargetFollower
    VorelEngine::GameObject* character1;       // each carries a NavCharacter
    VorelEngine::GameObject* character2;
    VorelEngine::GameObject* character3;
    VorelEngine::GameObject* character4;
    VorelEngine::GameObject* routine3MoverA;   // carries a WaypointMover
    VorelEngine::GameObject* routine3Hide;
    VorelEngine::GameObject* routine3Show;
    VorelEngine::GameObject* routine3MoverB;
    VorelEngine::GameObject* routine3Show2;
    VorelEngine::GameObject* routine3MoverC;
    VorelEngine::GameObject* actor;            // carries an AmbientAnimator and a WaypointMover
    VorelEngine::GameObject* tagTarget;
    VorelEngine::GameObject* spawnPrefab;
    VorelEngine::GameObject* routine1Mover;
    VorelEngine::GameObject* routine1Show;
    VorelEngine::GameObject* captionShow;
    VorelEngine::GameObject* slot104Hide;
    VorelEngine::GameObject* slot104Show;
    VorelEngine::GameObject* player;
    bool started;

    void SetUp();
    void Tick();
    void ApplyProgress();
    void GatherCharacters();
    void StartRoutine1();
    void StartRoutine3();
    System::Collections::IEnumerator* Routine1();
    System::Collections::IEnumerator* Routine2();  // the approach
    System::Collections::IEnumerator* Routine3();
};
