/*
 * Stands between the rest of the game and an object's animator: requests are checked against the
 * animator's state here and then written to it, and the animator's own frame step carries them
 * out. Awake records the rest scale; Start fits the collider and fills the three component caches,
 * which the later calls rely on. Open, Close and the state queries use the cached animator as it
 * is, while Toggle and EventHandler2 look it up again if it is gone. A missing, disabled or busy
 * animator turns most requests into nothing.
 */
#include "managed/game/story-world/tween-objects/TweenColliderHelper.h"

#include "managed/engine-api/graphics/Renderer.h"
#include "managed/engine-api/math/Bounds.h"
#include "managed/engine-api/physics/Colliders.h"
#include "managed/engine-api/services/application/Application.h"
#include "managed/game/story-director/SoundPlayer.h"
#include "managed/game/story-world/tween-objects/TweenAnimator.h"
#include "managed/game/story-world/tween-objects/TweenTransformHelper.h"

using namespace VorelEngine;
using Game::Need;

namespace
{
// A live cached component answers itself while enabled and none while disabled; otherwise the
// object is asked again and its answer cached, whatever its enabled state.
template<class T>
T* CachedLookUp(TweenColliderHelper* self, T*& cache)
{
    // A disabled component answers null but stays in the cache, so it is found again once enabled.
    // Storing this answer back into the cache would lose it; callers that assign the result
    // therefore test first that the cache is dead.
    if (Game::Alive(cache))
        return cache->get_enabled() ? cache : nullptr;
    // A first look-up can return a disabled component, where the next call would answer null.
    // UsableAnimator tests the enabled flag itself and does not depend on which of the two
    // happened.
    cache = self->GetComponent<T>();
    return cache;
}
}

void TweenColliderHelper::ctor()
{
    fitCollider = true;
    bounceEnabled = true;
    bounceAmount = 0.3f;
    bounceTime = 1.0f;
}

// Registered as Awake, ahead of Prepare as Start, so the scale is taken before a bounce can change
// it. Bounces return to this value; a scale set on the object later is not picked up.
void TweenColliderHelper::SetUp()
{
    restScale = get_transform()->get_localScale();
}

void TweenColliderHelper::Prepare()
{
    // No collider is added outside play mode. The flag is read just here, so changing it after
    // Start has no effect.
    if (Application::get_isPlaying() && fitCollider)
        FitCollider();
    animator = GetAnimator();
    transformHelper = GetTransformHelper();
    soundPlayer = GetSoundPlayer();
}

TweenAnimator* TweenColliderHelper::GetAnimator() { return CachedLookUp(this, animator); }
TweenTransformHelper* TweenColliderHelper::GetTransformHelper() { return CachedLookUp(this, transformHelper); }
SoundPlayer* TweenColliderHelper::GetSoundPlayer() { return CachedLookUp(this, soundPlayer); }

TweenAnimator* TweenColliderHelper::UsableAnimator()
{
    return Game::Alive(animator) && animator->get_enabled() ? animator : nullptr;
}

void TweenColliderHelper::Toggle()
{
    if (!Game::Alive(animator))
        animator = GetAnimator();
    // The look-up above may have found a disabled animator, so the enabled flag is tested again
    // before use.
    TweenAnimator* usable = UsableAnimator();
    if (usable == nullptr || usable->busy)
        return;
    // A state other than 0 and 1 also goes to Open, which accepts nothing but 1, so such a state
    // is left alone.
    if (usable->state != 0)
        Open();
    else
        Close();
}

// Changes the requested state and no more. A locked object is accepted here too; its animator
// refuses at the next step and sets the state back to 1.
void TweenColliderHelper::Open()
{
    TweenAnimator* usable = UsableAnimator();
    if (usable != nullptr && usable->state == 1 && !usable->busy)
        usable->state = 0;
}

void TweenColliderHelper::Close()
{
    TweenAnimator* usable = UsableAnimator();
    // The lock value 1 asks for an unlocked object after closing, and the animator's own close
    // time is used.
    if (usable != nullptr && usable->state == 0 && !usable->busy)
        usable->RequestClose(1, usable->closeTime);
}

// Flips 0 to 1 and 1 to 0 through SetLock, which also rattles the object. The state is tested
// first because SetLock would rattle an open object as well.
void TweenColliderHelper::EventHandler2()
{
    if (!Game::Alive(animator))
        animator = GetAnimator();
    TweenAnimator* usable = UsableAnimator();
    if (usable == nullptr || usable->busy || usable->state != 1)
        return;
    usable->SetLock(usable->lockState == 0 ? 1 : 0);
}

// Locks, and EventHandler5 unlocks, a closed idle object. Both use the cached animator without
// looking it up, so Prepare, Toggle or EventHandler2 has to have filled the cache before.
void TweenColliderHelper::EventHandler4()
{
    TweenAnimator* cached = Need(animator);
    if (cached->get_enabled() && cached->state == 1 && !cached->busy)
        cached->SetLock(0);
}

void TweenColliderHelper::EventHandler5()
{
    TweenAnimator* cached = Need(animator);
    if (cached->get_enabled() && cached->state == 1 && !cached->busy)
        cached->SetLock(1);
}

bool TweenColliderHelper::EventHandler6()
{
    TweenAnimator* usable = UsableAnimator();
    return usable != nullptr && usable->state == 0 && !usable->busy;
}

bool TweenColliderHelper::EventHandler7()
{
    TweenAnimator* usable = UsableAnimator();
    return usable != nullptr && usable->state == 1 && !usable->busy;
}

// Without a usable animator the answer is 1, closed, while EventHandler7 answers false in the same
// case. A caller that must tell a closed object from a missing animator needs both.
int32_t TweenColliderHelper::EventHandler8()
{
    TweenAnimator* usable = UsableAnimator();
    return usable != nullptr ? usable->state : 1;
}

// Each call adds another collider, so this is meant to run once per object, from Prepare.
void TweenColliderHelper::FitCollider()
{
    BoxCollider* box = Need(get_gameObject()->AddComponent<BoxCollider>());
    OrvaneArrayOf<Renderer*>* renderers = GetComponentsInChildren<Renderer>();
    if (renderers->Length() == 0)
    {
        box->set_center(Vector3::get_zero());
        box->set_size(Vector3::get_zero());
        return;
    }
    // The union starts from the first renderer's bounds and not from empty ones, which lie at the
    // origin and would stretch the box as far as there.
    Bounds enclosing = renderers->Elements()[0]->get_bounds();
    for (int64_t index = 1; index < renderers->Length(); ++index)
        enclosing.Encapsulate(renderers->Elements()[index]->get_bounds());
    // With bounds from x = 4 to 8.5 and the object at x = 5, the centre is 6.25 - 5 = 1.25 and the
    // size 4.5.
    box->set_center(enclosing.get_center() - get_transform()->get_position());
    box->set_size(enclosing.get_size());
}

// Methods are found by the names given here: SetUp runs as Awake and Prepare as Start. A name
// changed here no longer answers messages sent under the old one.
ORVANE_CLASS(TweenColliderHelper, "", "TweenColliderHelper", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(fitCollider, kOrvaneFieldPublic);
    ORVANE_FIELD(restScale, kOrvaneFieldPublic);
    ORVANE_FIELD(bounceEnabled, kOrvaneFieldPublic);
    ORVANE_FIELD(bounceAmount, kOrvaneFieldPublic);
    ORVANE_FIELD(bounceTime, kOrvaneFieldPublic);
    ORVANE_FIELD(animator, kOrvaneFieldPublic);
    ORVANE_FIELD(transformHelper, kOrvaneFieldPublic);
    ORVANE_FIELD(soundPlayer, kOrvaneFieldPublic);
    ORVANE_METHOD(".ctor", &TweenColliderHelper::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Awake", &TweenColliderHelper::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Start", &TweenColliderHelper::Prepare, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Toggle", &TweenColliderHelper::Toggle, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Open", &TweenColliderHelper::Open, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Close", &TweenColliderHelper::Close, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler2", &TweenColliderHelper::EventHandler2, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler3", &TweenColliderHelper::EventHandler3, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler4", &TweenColliderHelper::EventHandler4, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler5", &TweenColliderHelper::EventHandler5, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler6", &TweenColliderHelper::EventHandler6, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler7", &TweenColliderHelper::EventHandler7, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler8", &TweenColliderHelper::EventHandler8, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("FitCollider", &TweenColliderHelper::FitCollider, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetAnimator", &TweenColliderHelper::GetAnimator, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetTransformHelper", &TweenColliderHelper::GetTransformHelper, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetSoundPlayer", &TweenColliderHelper::GetSoundPlayer, kOrvaneInstance, kOrvaneNotVirtual);
}
