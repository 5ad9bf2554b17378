#pragma once
// Turns a scene object into something that opens and closes (a lid, a door, a box): a value tween
// runs a progress from 0 (closed) to 1 (open) or back and every step turns the hinge child about
// its local x axis. A locked object asked to open rattles and plays its locked sound instead.
// Scale bounces go with opening, closing and lock changes; on opening the object's transform
// helper brings its item out, on closing it releases it; event sounds come from the object's
// sound player. Requests only change the requested state; the per-frame step starts the matching
// transition when the object is idle, and requests made while it is busy are dropped.
#include "managed/engine-api/math/Vector3.h"
#include "managed/game/GameScript.h"

struct SoundPlayer;
struct TweenColliderHelper;
struct TweenTransformHelper;

struct TweenAnimator : VorelEngine::MonoBehaviour
{
    TweenColliderHelper* colliderHelper;  // the object's own, found at set-up; may be null
    VorelEngine::GameObject* hinge;       // searched by name while it is none
    OrvaneString* hingeName;              // text the hinge's name contains
    int32_t state;         // requested: 0 open, 1 closed
    int32_t appliedState;  // state of the transition started last
    bool busy;             // a hinge tween runs, until its completion handler
    float angle;           // degrees
    int32_t lockState;     // 0 locked, 1 unlocked
    int32_t appliedLock;   // lock state seen by the last lock check
    float openAngle;       // the open hinge stands at -openAngle
    float closedAngle;
    float progress;        // 0 closed ... 1 open
    int32_t openEase;      // easing indexes of the hinge tweens
    float openTime;        // seconds
    int32_t closeEase;
    float closeTime;

    void ctor();
    void SetUp();
    void Tick();

    // Requests.
    void EventHandler3();
    void EventHandler4(float time);
    void EventHandler7();
    void EventHandler8(float time);
    void EventHandler9(int32_t lockValue);
    void EventHandler11();
    void EventHandler12();
    void EventHandler5() { SetProgress(progress); }
    // Queries.
    bool EventHandler13() { return state == 0 && !busy; }
    bool EventHandler14() { return state == 1 && !busy; }
    bool EventHandler15() { return busy; }
    int32_t EventHandler16() { return state; }
    bool EventHandler17() { return lockState == 0; }
    // Hinge tween callbacks: a step, opened, closed.
    void SetProgress(float value);
    void EventHandler6();
    void EventHandler10();

    // Closes an open idle object over `time`, taking the lock value on the way.
    void RequestClose(int32_t lockValue, float time);
    // Takes the value only when closed and idle; rattles either way.
    void SetLock(int32_t value);

    void ApplyState();
    void BeginOpen();
    void BeginClose();
    void CheckLockChange();
    void FindHinge();
    // Depth first from the transform itself: the first object whose name contains the text.
    static VorelEngine::GameObject* FindChildByName(VorelEngine::Transform* transform, OrvaneString* text);
    void OpenBounce();
    void LockBounce(float amount);
    void CloseBounce();

private:
    // The sound player when it is there and enabled; raises without a collider helper.
    SoundPlayer* AvailableSoundPlayer();
    TweenTransformHelper* AvailableItemHelper();
    void StartHingeTween(float from, float to, float time, int32_t ease, GameLiteral completion);
    // Scale tweens launched together, each after its own delay.
    struct BounceStep
    {
        VorelEngine::Vector3 scale;
        float delay;
        float duration;
    };
    void Bounce(const BounceStep* steps, int32_t count);
};
