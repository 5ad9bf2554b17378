#pragma once
// Set dressing and story props that turn, swing, spin, orbit, bob, pulse, jump between points,
// place or spawn objects, mostly with a random element. The swing, orbit, bob and spin members
// can start held and are released when their trigger object comes near, or by their handler.
#include "managed/game/GameScript.h"

// Swings its own object from one pose to another, a step of progress per frame; story code and
// the dial replay the swing by clearing the hold and resetting the progress.
struct SlerpRotatorA : VorelEngine::MonoBehaviour
{
    bool waiting;                          // held
    float triggerDistance;                 // releases while triggerObject is nearer triggerAnchor; 0 or less never
    VorelEngine::GameObject* triggerObject;
    VorelEngine::GameObject* triggerAnchor;
    float startDelay;                      // seconds held after set-up
    VorelEngine::Transform* fromPose;
    VorelEngine::Transform* toPose;
    float step;                            // progress per frame
    bool pingPong;                         // swing back and forth instead of holding at the end
    float progress;
    int32_t direction;                     // 0 forward, any other value backward

    void SetUp();
    void Tick();
    void EventHandler1() { waiting = false; }
    System::Collections::IEnumerator* Routine1();
};

// Swings another object there and back once; story code writes phase 0 to replay it.
struct SlerpRotatorB : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* target;  // the object turned
    VorelEngine::Transform* fromPose;
    VorelEngine::Transform* toPose;
    float step;                       // progress per frame
    float progress;                   // not reset by a replay
    int32_t phase;                    // 0 forward, 1 back, 2 done

    void SetUp() {}
    void Tick();
};

// Orbits a pivot about the world axes that are set.
struct PivotOrbiter : VorelEngine::MonoBehaviour
{
    bool waitForTrigger;
    float triggerDistance;
    VorelEngine::GameObject* triggerObject;
    VorelEngine::Transform* pivot;
    bool orbitX;                      // about (-1, 0, 0)
    bool orbitY;
    bool orbitZ;
    float degreesPerSecond;

    void SetUp() {}
    void Tick();
    void EventHandler1() { waitForTrigger = false; }
};

// Bobs about an anchor along the axes that are set; the phase moves 0.01 a frame.
struct SineOscillator : VorelEngine::MonoBehaviour
{
    bool waitForTrigger;
    float triggerDistance;
    VorelEngine::GameObject* triggerObject;
    bool moveX;
    bool moveY;
    bool moveZ;
    VorelEngine::Transform* anchor;   // no motion while it is gone
    float amplitude;
    float frequency;
    float phase;                      // random at set-up
    float nextX;                      // the position set in the last frame
    float nextY;
    float nextZ;

    void SetUp();
    void Tick();
    void EventHandler1() { waitForTrigger = false; }
};

// Spins about its own axes, perhaps from a random angle at a random rate, and stops after a while.
struct RandomAxisSpinner : VorelEngine::MonoBehaviour
{
    bool waitForTrigger;
    float triggerDistance;
    VorelEngine::GameObject* triggerObject;
    float degreesPerSecond;           // the story director and a proximity step write it
    bool spinX;                       // about the local (-1, 0, 0)
    bool spinY;
    bool spinZ;
    bool randomStartAngle;
    bool randomSpeed;                 // 22 ... 221 degrees a second at set-up
    float spinDuration;               // seconds from set-up or release to the stop; 0 or less never stops

    void SetUp();
    void Tick();
    void EventHandler1();
    System::Collections::IEnumerator* Routine1();
};

// Walks forward, turning towards its target while turning is on; may switch between a fast and a
// slow pace at random intervals.
struct RandomTurner : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* target;
    float forwardSpeed;               // units per second
    float turnRate;                   // slerp fraction per second
    float turnStartDelay;             // seconds; 0 or less turns from the start
    float turnStopDelay;              // seconds; 0 or less never stops turning
    bool varySpeed;
    bool turning;

    void SetUp();
    void Tick();
    System::Collections::IEnumerator* Routine1();
    System::Collections::IEnumerator* Routine2();
    System::Collections::IEnumerator* Routine3();
};

// Jumps between up to four points, in order after each point's wait or at random; a random
// wanderer can wait for progress slot 82.
struct RandomWanderer : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* point1;
    float wait1;
    VorelEngine::GameObject* point2;
    float wait2;
    VorelEngine::GameObject* point3;
    float wait3;
    VorelEngine::GameObject* point4;
    float wait4;
    bool randomOrder;
    bool progressGated;               // random order only: no jump while slot 82 is 0, a check a second
    bool stopAfterCycle;
    bool stopped;

    void SetUp();
    void Tick() {}
    System::Collections::IEnumerator* Routine1();
    System::Collections::IEnumerator* Routine2();
};

// Puts its object beside an anchor again and again, at a random offset where a range is given.
struct RandomPlacer : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* anchor;
    float interval;                   // seconds between placements
    bool randomInterval;
    float intervalMin;
    float intervalMax;
    float offsetXMin;                 // 0: no random x, the object's own x is the offset
    float offsetXMax;
    float offsetZMin;                 // 0: no random z, the object's own z is the offset
    float offsetZMax;

    void SetUp();
    void Tick() {}
    System::Collections::IEnumerator* Routine1();
};

// Rises or falls along its up axis; a falling one speeds up and is replaced by its prefab below -2.
struct DirectionalMover : VorelEngine::MonoBehaviour
{
    float resetHeight;
    float verticalSpeed;              // units per second; below -5 it grows by 1 a frame
    float ceilingHeight;              // above it the object goes back to resetHeight; 0 or less none
    VorelEngine::GameObject* spawnPrefab;

    void SetUp() {}
    void Tick();
};

// Spawns one of three prefabs at one of three points, both drawn at set-up.
struct RandomPoseSpawner : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* prefab1;
    VorelEngine::GameObject* prefab2;
    VorelEngine::GameObject* prefab3;
    VorelEngine::Transform* spawnPoint1;
    VorelEngine::Transform* spawnPoint2;
    VorelEngine::Transform* spawnPoint3;
    int32_t lastRoll;                        // the last draw
    VorelEngine::GameObject* chosenPrefab;
    VorelEngine::Transform* chosenPoint;

    void SetUp();
    void Tick() {}
};

// Shows one of its children, drawn at set-up, and hides the others.
struct RandomChildActivator : VorelEngine::MonoBehaviour
{
    void SetUp();
    void Tick() {}
};

// Follows its target's x and z at its own height.
struct PositionSetterA : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* target;

    void SetUp() {}
    void Tick();
};

// Stands where its target stands, while there is one.
struct PositionSetterB : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* target;

    void SetUp() {}
    void Tick();
};

// Pulses its scale between baseScale and baseScale + amplitude; the phase moves 0.01 a frame.
struct RandomScaler : VorelEngine::MonoBehaviour
{
    float baseScale;
    float frequency;
    float amplitude;
    float phase;
    bool randomPhase;                 // phase drawn from 0 ... 1 at set-up

    void SetUp();
    void Tick();
};
