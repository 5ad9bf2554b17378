#pragma once
// A story character that walks the navigation mesh: companions and wanderers sent to numbered
// waypoints (1, 2, and 9 for the gather target, which it follows), warped back to their start, or
// running the behaviour routines their scene data chooses. The walk shows in the model's animator
// as the float AnimParamSpeed: 1 while walking, 0 standing.
#include "managed/game/GameScript.h"

namespace VorelEngine::AI
{
struct NavMeshAgent;
}

struct NavCharacter : VorelEngine::MonoBehaviour
{
    static constexpr int32_t kGatherWaypoint = 9;

    VorelEngine::GameObject* model;             // carries the AmbientAnimator whose animator plays the walk
    float remainingDistance;                    // read from the agent each frame
    int32_t waypointIndex;                      // 0 none, 1, 2, 9 the gather target; others no destination
    VorelEngine::GameObject* waypoint1;
    VorelEngine::GameObject* waypoint2;
    VorelEngine::Transform* lookTarget1;
    VorelEngine::Transform* lookTarget2;
    VorelEngine::Transform* currentLookTarget;  // read by the story director
    VorelEngine::Transform* startPoint;         // where set-up and the warp put the character
    VorelEngine::GameObject* homeObject;        // read by the story director
    VorelEngine::GameObject* relocateObject;    // moved by the story director
    VorelEngine::GameObject* relocatePoint;
    bool runRoutine1;
    bool findWaypointsByName;
    bool gatherAtStart;
    bool runRoutine3;
    bool runRoutine2;
    bool gatherAtWaypoint2;                     // gathers at waypoint 2; the warp keeps the walk
    bool runPatrolLoop;
    bool runRoutine7;
    VorelEngine::GameObject* spawnPrefab;
    VorelEngine::AI::NavMeshAgent* agent;       // the own object's, cached at set-up
    bool walking;
    VorelEngine::GameObject* gatherTarget;      // the player, or waypoint 2
    float arrivalDistance;                      // a walk ends below it: 0.1, or 3.0 for waypoint 9
    bool gatherCancelled;                       // set by the warp; stops the gather cycle

    void SetUp();
    void SetUp2();
    void Tick();

    void WalkToWaypoint(int32_t n);
    void WalkToCurrentWaypoint() { WalkToWaypoint(waypointIndex); }
    void WarpToWaypoint();
    void StartRoutine6();

    // A walk starts (speed 1) or stops (speed 0) only when it is not already in that state.
    void StartWalk();
    void StopWalk();
    void SetSpeed(float value);
    // The agent stops where it stands.
    void HoldPosition();

    System::Collections::IEnumerator* Routine1();
    System::Collections::IEnumerator* Routine2();
    System::Collections::IEnumerator* Routine3();
    System::Collections::IEnumerator* PatrolLoop();
    System::Collections::IEnumerator* ApproachThenGather();
    System::Collections::IEnumerator* Routine6();
    System::Collections::IEnumerator* Routine7();
};
