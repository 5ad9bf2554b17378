#pragma once
// One stretch of the story in a play scene: companions, walkers, a follower and props whose
// visibility and movement follow the progress slots. Set-up brings them into the state the saved
// progress describes and starts the walkers' endless loop; the story director re-applies the
// progress, toggles the follower, swaps a set of objects, starts the guide scene and, while it
// restores the scene, applies the story stage. Slot 63 drives the companion scene: 1 before it,
// 3 due, 2 done and saved.
#include "managed/game/GameScript.h"

struct ProgressSwitchStep : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* slot51Show;
    VorelEngine::GameObject* slot58Show;           // also hidden by the swap
    VorelEngine::GameObject* toggleObject;         // hidden while the follower is sent out
    VorelEngine::GameObject* slot40HideA;
    VorelEngine::GameObject* slot40HideB;
    VorelEngine::GameObject* stageObjectA;
    VorelEngine::GameObject* stageObjectB;
    VorelEngine::GameObject* stageObjectC;
    VorelEngine::GameObject* swapShow;
    VorelEngine::GameObject* walkerA;              // walkers A ... D carry a NavCharacter each
    VorelEngine::GameObject* walkerB;
    VorelEngine::GameObject* walkerC;
    VorelEngine::GameObject* walkerD;
    VorelEngine::GameObject* guide;                // a NamedTargetFollower and an AmbientAnimator
    VorelEngine::GameObject* guideProp;            // shown for the guide scene
    VorelEngine::GameObject* slot63ShowA;
    VorelEngine::GameObject* slot63ShowB;
    VorelEngine::GameObject* moverB;               // a WaypointMover and an AmbientAnimator each
    VorelEngine::GameObject* moverA;
    VorelEngine::GameObject* follower;             // the NamedTargetFollower that ToggleFollower switches
    VorelEngine::GameObject* swingObject;          // a SlerpRotatorB
    VorelEngine::GameObject* companion;            // a NavCharacter and a TargetFacer
    VorelEngine::GameObject* companionWaypoint;
    VorelEngine::GameObject* companionLookTarget;
    VorelEngine::GameObject* introObject;
    VorelEngine::GameObject* outroObject;
    VorelEngine::GameObject* lookTargetA;          // faced by the companion in turn, each hidden after
    VorelEngine::GameObject* lookTargetB;
    VorelEngine::GameObject* lookTargetC;
    VorelEngine::GameObject* stageObjectD;
    VorelEngine::GameObject* stageObjectE;
    VorelEngine::GameObject* playerObject;         // found by name at set-up
    bool followerAtRest;                           // true at set-up: the next toggle sends the follower out

    void SetUp();
    void Tick() {}
    // Applies slots 58, 51, 63 and 40 to the objects; slot 63 = 3 starts the companion scene and
    // saves 63 = 2, so the scene runs once.
    void ApplyProgress();
    void ToggleFollower();
    // The stage objects by slots 58, 51, 76, 103 and 105 and the story stage.
    void ApplyStageState();
    void SwapObjectSet();
    // Starts one more guide scene; runs already under way go on.
    void BeginRoutine();

    // The companion scene, the guide scene and the walkers' endless loop.
    System::Collections::IEnumerator* Routine1();
    System::Collections::IEnumerator* Routine2();
    System::Collections::IEnumerator* Routine3();
};
