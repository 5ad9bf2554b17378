#pragma once
// Carries its object along a route of up to eight waypoints, each with its own speed and wait.
// The route advances on a timer (a routine that takes the next stop after each stop's wait) or on
// arrival (within 0.1 of the current stop). A held mover waits for StartRoute or for its trigger
// object to come near; proximity steps read waitForStart to learn whether it was released.
#include "managed/game/GameScript.h"

struct WaypointMover : VorelEngine::MonoBehaviour
{
    static constexpr int32_t kStopCount = 8;

    bool waitForStart;                       // held: no movement and no arrival advance
    float triggerDistance;                   // releases while triggerObject is nearer; 0 or less never
    VorelEngine::GameObject* triggerObject;
    VorelEngine::GameObject* currentTarget;  // run time: the stop moved towards
    bool advanceOnArrival;                   // arrival mode instead of the timed route
    bool loopRoute;                          // after stop 8 the route starts again at stop 1
    VorelEngine::GameObject* waypoint1;      // a stop is present when its object is alive
    float speed1;                            // units per second towards the stop
    float wait1;                             // the timed route's seconds after taking the stop
    VorelEngine::GameObject* waypoint2;
    float speed2;
    float wait2;
    VorelEngine::GameObject* waypoint3;
    float speed3;
    float wait3;
    VorelEngine::GameObject* waypoint4;
    float speed4;
    float wait4;
    VorelEngine::GameObject* waypoint5;
    float speed5;
    float wait5;
    VorelEngine::GameObject* waypoint6;
    float speed6;
    float wait6;
    VorelEngine::GameObject* waypoint7;
    float speed7;
    float wait7;
    VorelEngine::GameObject* waypoint8;
    float speed8;
    float wait8;
    float currentSpeed;                      // run time: speed towards currentTarget
    bool routeActive;                        // true at construction; cleared when a non-looping timed route ends

    void ctor();
    void SetUp();
    void Tick();
    // Releases the hold and, in the timed mode, starts one more run of the route; runs already
    // under way go on, each stepping the target on its own schedule.
    void StartRoute();
    System::Collections::IEnumerator* Routine1();

    // Stop k, 1 ... 8.
    VorelEngine::GameObject* Waypoint(int32_t k);
    float Speed(int32_t k);
    float Wait(int32_t k);
};
