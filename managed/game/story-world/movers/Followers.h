#pragma once
// Scene components that move their object after another object, most of them stepping towards a
// target at a fixed speed and doing one thing on arrival: the named follower that story code
// sends out and that comes back by itself, the dial that launches it, one-shot followers that
// post a caption or spawn a prefab, conveyors, trailing cameras and the blinking mover.
#include "managed/engine-api/math/Vector3.h"
#include "managed/game/GameScript.h"

// Sent to its destination by story code, it plays the sound cue of its kind and returns to its
// rest target once it arrives.
struct NamedTargetFollower : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* currentTarget;  // the child-follower retargeter writes it too
    VorelEngine::GameObject* restTarget;
    VorelEngine::GameObject* destination;
    float speed;                             // units per second
    int32_t kind;                            // 1 ... 4 choose the cue of Begin; others none
    VorelEngine::GameObject* playerObject;   // found by name at set-up
    bool returnOnArrival;

    void SetUp();
    void Tick();
    // Out to the destination, and back on arrival, with the kind's cue.
    void Begin();
    // Retarget only: the trip's return flag stays as it is.
    void ReturnToRest();
    void SendToDestination();
    // Rest target and destination in turn.
    void EventHandler1();
};

// The tapped dial: launches the follower on its object and turns its rotator to the next of four
// poses. Its set-up launches once, so a dial starts at position 1.
struct FollowerLauncher : VorelEngine::MonoBehaviour
{
    int32_t kind;                     // the dial's group, compared by the story director
    int32_t position;                 // 1 ... 4; 0 before the first launch with a rotator
    VorelEngine::Transform* pose1;
    VorelEngine::Transform* pose2;
    VorelEngine::Transform* pose3;
    VorelEngine::Transform* pose4;

    void SetUp();
    void Tick() {}
    void Launch();
};

// Goes to its target, posts its caption on arrival and is gone 4 s later.
struct RangeFollower : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* target;
    float speed;
    OrvaneString* caption;
    bool arrived;                     // the arrival routine started

    void SetUp() {}
    void Tick();
    // Posts the caption and hides the object at once (the object was tapped).
    void PostCaptionAndHide();
    System::Collections::IEnumerator* Routine1();
};

// An endless conveyor: on reaching its target it starts again at the reset point.
struct TargetFollowerA : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* target;
    VorelEngine::Transform* resetPoint;
    float speed;

    void SetUp() {}
    void Tick();
};

// Follows its target, keeping 0.5 away when asked to.
struct TargetFollowerB : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* target;
    float speed;
    bool keepDistance;

    void SetUp() {}
    void Tick();
};

// Goes to its target; once within the trigger distance it hides the target, spawns its prefab
// there, plays a cue and may hide itself. Acts once.
struct ActivatingFollower : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* target;
    float triggerDistance;
    VorelEngine::GameObject* spawnPrefab;
    float speed;                             // 0 or less: it does not move, but still triggers
    bool hideSelf;
    VorelEngine::GameObject* linkedObject;   // hidden by the tagging story step, not here
    VorelEngine::GameObject* playerObject;   // found by name at set-up
    bool triggered;

    void SetUp();
    void Tick();
};

// Trails its target at the offset it had at set-up, easing towards it; the camera rig's follower
// places the player at the scene's spawn point first.
struct OffsetFollower : VorelEngine::MonoBehaviour
{
    VorelEngine::Transform* target;
    float speed;                      // easing rate per second
    bool placePlayerAtStart;          // target's StoryDirector places the player
    VorelEngine::Vector3 offset;      // own position minus target's at set-up

    void SetUp();
    void Tick();
};

// Mirrors its leader's heading and, past z 110, keeps beside the anchor at the leader's depth.
struct TransformFollower : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* leader;
    VorelEngine::GameObject* anchor;
    float depthOffset;
    float anchorDistance;             // anchor to leader, each frame

    void SetUp() {}
    void Tick();
};

// Jumps to its target whenever the target has moved.
struct SnapMover : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* target;
    VorelEngine::Vector3 lastTargetPosition;  // starts at the origin

    void SetUp() {}
    void Tick();
};

// Heads out to its away point and vanishes 3 s after set-up if still heading out; recalled, it
// comes home visible.
struct BlinkMover : VorelEngine::MonoBehaviour
{
    VorelEngine::GameObject* homePoint;
    VorelEngine::GameObject* awayPoint;
    float speed;
    VorelEngine::GameObject* currentTarget;

    void SetUp();
    void Tick();
    void Recall();
    // Out again; the renderer is left as it is.
    void EventHandler1();
    System::Collections::IEnumerator* Routine1();
};
