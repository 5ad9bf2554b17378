#pragma once
// A placement pad: the player walking up to it is warped to its placement point, turned to the
// pad's heading and kept from tapping for a second; a follow-up may reveal objects and send a
// companion from the placement point. Pads arm only once the player has been well away, and a
// placement disarms a pad at the placement point, so the arriving player is not sent straight back.
#include "managed/game/GameScript.h"

struct NavAgentPlacer : VorelEngine::MonoBehaviour
{
    static constexpr float kArmDistance = 4.0f;
    static constexpr float kFireDistance = 2.0f;

    VorelEngine::GameObject* placementPoint;  // may carry the paired pad
    bool activateObjects;                     // the follow-up shows routeObject and extraObject after 5 s
    VorelEngine::GameObject* routeObject;     // carries the companion's WaypointMover
    VorelEngine::GameObject* extraObject;
    bool sendCompanion;                       // the follow-up warps the companion here and walks it
    VorelEngine::GameObject* companion;       // carries a NavCharacter
    bool stage23Action;                       // at kStageCaveSidePassage (23): hide stageObject, lower loweredObject
    VorelEngine::GameObject* stageObject;     // carries the WaypointMover started at kStageLighthouseSteps (17)
    VorelEngine::GameObject* loweredObject;
    bool stage17Action;                       // at kStageLighthouseSteps (17): start stageObject's route
    VorelEngine::GameObject* player;          // found by name at set-up; carries the StoryDirector
    bool armed;

    void SetUp();
    void Tick();
    System::Collections::IEnumerator* Routine1();
};
