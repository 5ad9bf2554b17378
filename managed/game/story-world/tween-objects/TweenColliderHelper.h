#pragma once
// The front of an openable object: a box collider fitted to its renderers so that taps hit it, the
// rest scale and bounce settings its animator reads, the toggle, open, close and lock requests of
// the rest of the game, queries of its state, and cached look-ups of the object's animator, item
// helper and sound player (a cached component that is disabled answers none).
#include "managed/engine-api/math/Vector3.h"
#include "managed/game/GameScript.h"

struct SoundPlayer;
struct TweenAnimator;
struct TweenTransformHelper;

struct TweenColliderHelper : VorelEngine::MonoBehaviour
{
    bool fitCollider;                   // fit a box collider at set-up
    VorelEngine::Vector3 restScale;     // local scale at set-up; bounces return to it
    bool bounceEnabled;                 // also makes the item rise in world space
    float bounceAmount;                 // local-scale units
    float bounceTime;                   // seconds
    TweenAnimator* animator;            // look-up caches
    TweenTransformHelper* transformHelper;
    SoundPlayer* soundPlayer;

    void ctor();
    void SetUp();
    // The second set-up: the collider, then the look-ups.
    void Prepare();
    // Opens a closed object, closes an open one; nothing while it is busy.
    void Toggle();
    void Open();
    void Close();
    // Toggles the lock of a closed idle object.
    void EventHandler2();
    bool EventHandler3() { return false; }
    void EventHandler4();
    void EventHandler5();
    bool EventHandler6();
    bool EventHandler7();
    int32_t EventHandler8();
    // Adds a box collider enclosing the world bounds of every renderer at and below the object, as
    // an offset from its position: exact for an object without rotation and with unit scale.
    void FitCollider();
    TweenAnimator* GetAnimator();
    TweenTransformHelper* GetTransformHelper();
    SoundPlayer* GetSoundPlayer();

private:
    // The cached animator when it is set and enabled, else null.
    TweenAnimator* UsableAnimator();
};
