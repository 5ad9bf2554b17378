#pragma once
// Small scene components that show and hide sets of scene objects by the progress slots: at
// set-up, so that a reloaded scene looks as the saved progress says, and when the story director
// asks for one switch-over (start a route, release two rotators, enable two characters). The
// restores only read the slots and never undo: a condition that does not hold leaves its objects
// as the scene or an earlier call left them.
#include "managed/game/GameScript.h"

struct ActivationSwitchA : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* offObjectA;  // hidden by SwitchOff
    VorelEngine::GameObject* onObject;    // shown by SwitchOff
    VorelEngine::GameObject* rotatorA;    // each carries a SlerpRotatorA that SwitchOff releases
    VorelEngine::GameObject* rotatorB;
    VorelEngine::GameObject* offObjectB;  // hidden by SwitchOff
    VorelEngine::GameObject* moverHide;   // hidden by StartMover
    VorelEngine::GameObject* mover;       // carries the WaypointMover that StartMover starts
    VorelEngine::GameObject* slot60Show;
    VorelEngine::GameObject* slot47Show;
    VorelEngine::GameObject* slot61Show;
    VorelEngine::GameObject* slot48Show;
    VorelEngine::GameObject* slot62Show;
    VorelEngine::GameObject* slot77Hide;  // hidden while slot 77 is 0
    VorelEngine::GameObject* swapHideA;
    VorelEngine::GameObject* swapMover;   // carries the WaypointMover that StartMoverAndSwap starts
    VorelEngine::GameObject* swapHideB;
    VorelEngine::GameObject* swapShow;

    void SetUp();
    void Tick() {}
    void EventHandler1() {}
    // The shows of slots 47, 61, 60, 48 and 62 (none once slot 74 is 3), then the slot-77 hide.
    void ApplyProgress();
    void SwitchOff();
    void StartMover();
    void StartMoverAndSwap();
};

struct ActivationEnableSwitch : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* slot33Hide;
    VorelEngine::GameObject* slot33Show;
    VorelEngine::GameObject* characterA;  // each carries a NavCharacter that EnableTargets enables
    VorelEngine::GameObject* characterB;
    VorelEngine::GameObject* phaseObjectA;  // one phase of three shows, by slots 39, 41 and 42
    VorelEngine::GameObject* phaseObjectB;
    VorelEngine::GameObject* phaseObjectC;
    VorelEngine::GameObject* slot100Hide;
    VorelEngine::GameObject* slot100Show;
    VorelEngine::GameObject* slot9Hide;
    VorelEngine::GameObject* slot92Hide;
    bool targetsEnabled;                  // run time: the characters were enabled in this scene

    void SetUp() { ApplyProgress(); }
    void Tick() {}
    void ApplyProgress();
    // Enables both characters the first time only.
    void EnableTargets();
};

struct ActivationSwitchB : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* slot58Hide;
    VorelEngine::GameObject* slot58Show;
    VorelEngine::GameObject* moverHide;
    VorelEngine::GameObject* mover;       // carries the WaypointMover that StartMover starts
    VorelEngine::GameObject* slot70Hide;
    VorelEngine::GameObject* slot70Show;

    void SetUp();
    void Tick() {}
    void ApplyProgress();
    void StartMover();
};

// Follows slot 102 each time the engine invokes its handler: the after object once it is 3.
struct ActivationSwitchC : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* beforeObject;
    VorelEngine::GameObject* afterObject;

    void Tick() {}
    void EventHandler1();
};

// Shows each of its objects at set-up; any field may be left empty.
struct ActivationSwitchD : VorelEngine::MonoBehaviour
{
    static constexpr int32_t kObjectCount = 8;

    VorelEngine::GameObject* object1;
    VorelEngine::GameObject* object2;
    VorelEngine::GameObject* object3;
    VorelEngine::GameObject* object4;
    VorelEngine::GameObject* object5;
    VorelEngine::GameObject* object6;
    VorelEngine::GameObject* object7;
    VorelEngine::GameObject* object8;

    void SetUp();
    void Tick() {}
};
