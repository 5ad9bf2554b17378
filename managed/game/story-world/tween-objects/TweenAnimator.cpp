/*
 * Turns open, close and lock requests on an object into a hinge rotation, a squash-and-stretch of
 * its scale, item spawning and event sounds. The event handlers mostly just set state (1 closed, 0
 * open) or lockState (1 unlocked, 0 locked); Tick compares them with appliedState and appliedLock
 * and starts what has changed. While the hinge tween runs, busy blocks new requests, and the
 * tween's completion handlers clear it. Bounce settings, the sound player and the item helper are
 * all reached through colliderHelper, which SetUp fetches.
 */
#include "managed/game/story-world/tween-objects/TweenAnimator.h"

#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/engine-api/math/Quaternion.h"
#include "managed/engine-api/services/application/Application.h"
#include "managed/game/story-director/SoundPlayer.h"
#include "managed/game/story-world/movers/TimedComponents.h"
#include "managed/game/story-world/tween-objects/TweenColliderHelper.h"
#include "managed/game/story-world/tween-objects/TweenTransformHelper.h"
#include "managed/game/tween/Tweener.h"

using namespace VorelEngine;
using Game::Need;
using GameTween::BuildTweenArgs;
using GameTween::Tweener;

void TweenAnimator::ctor()
{
    // Wanted and applied values start out equal, so a fresh object does nothing by itself; one
    // that begins with state 0 and appliedState 1 opens on its first tick in play.
    hingeName = GameText(ObjectHinge);
    state = 1;
    appliedState = 1;
    lockState = 1;
    appliedLock = 1;
    openAngle = 120.0f;
    openEase = 24;
    openTime = 0.75f;
    closeEase = 2;
    closeTime = 0.5f;
}

void TweenAnimator::SetUp()
{
    colliderHelper = GetComponent<TweenColliderHelper>();
    FindHinge();
}

void TweenAnimator::Tick()
{
    // Runs before the play check, so the hinge is also resolved when the application isn't
    // playing.
    FindHinge();
    if (!Application::get_isPlaying())
        return;
    // The lock goes first: RequestClose can change state and lockState together, and the lock
    // sound is then handled before the close begins.
    CheckLockChange();
    if (state != appliedState && !busy)
        ApplyState();
}

void TweenAnimator::EventHandler3()
{
    // Only records the wish; the next Tick starts the opening or refuses it when locked. A close
    // that arrives before that Tick puts state back to 1, equal to appliedState, so neither
    // movement plays.
    if (state == 1 && !busy)
        state = 0;
}

void TweenAnimator::EventHandler4(float time)
{
    if (state != 1 || busy)
        return;
    // The time is kept, so later openings through EventHandler3 use it as well.
    openTime = time;
    state = 0;
}

void TweenAnimator::EventHandler7()
{
    if (state == 0 && !busy)
        RequestClose(1, closeTime);
}

void TweenAnimator::EventHandler8(float time)
{
    if (state == 0 && !busy)
        RequestClose(1, time);
}

void TweenAnimator::EventHandler9(int32_t lockValue)
{
    // Closes and sets the lock in one request: 0 leaves the object locked, 1 unlocked.
    if (state == 0 && !busy)
        RequestClose(lockValue, closeTime);
}

void TweenAnimator::EventHandler11()
{
    if (!busy && state == 1)
        SetLock(0);
}

void TweenAnimator::EventHandler12()
{
    if (!busy && state == 1)
        SetLock(1);
}

void TweenAnimator::SetProgress(float value)
{
    progress = value;
    // Opening turns in the negative direction about the x axis: with closedAngle 0 and openAngle
    // 120, a value of 0.5 gives -60 degrees.
    angle = Mathf::LerpAngle(closedAngle, -openAngle, value);
    Need(hinge)->get_transform()->set_localRotation(Quaternion::AngleAxis(angle, Vector3::get_right()));
}

void TweenAnimator::EventHandler6()
{
    // Sets the exact end value and releases busy; until then the handlers and Tick ignore further
    // opens, closes and lock changes.
    progress = 1.0f;
    busy = false;
}

void TweenAnimator::EventHandler10()
{
    progress = 0.0f;
    busy = false;
}

void TweenAnimator::RequestClose(int32_t lockValue, float time)
{
    // Repeats the handlers' check because the runtime can also call this method directly by name.
    if (state != 0 || busy)
        return;
    closeTime = time;
    // Must come before SetLock, which changes lockState only while state is 1.
    state = 1;
    if (lockState != lockValue)
        SetLock(lockValue);
}

void TweenAnimator::SetLock(int32_t value)
{
    if (!busy && state == 1)
        lockState = value;
    // Outside the condition, so locking an already locked object still shakes it; no sound
    // follows, since CheckLockChange sees no difference.
    LockBounce(Need(colliderHelper)->bounceAmount / 5.0f);
}

void TweenAnimator::ApplyState()
{
    if (state == 1)
        BeginClose();
    else if (state == 0)
        BeginOpen();
}

SoundPlayer* TweenAnimator::AvailableSoundPlayer()
{
    // A disabled player counts as none, so callers need only a null check.
    SoundPlayer* player = Need(colliderHelper)->GetSoundPlayer();
    return player != nullptr && player->get_enabled() ? player : nullptr;
}

TweenTransformHelper* TweenAnimator::AvailableItemHelper()
{
    TweenTransformHelper* helper = Need(colliderHelper)->GetTransformHelper();
    // A helper without a living prefab has nothing to spawn and is treated as absent.
    return helper != nullptr && helper->get_enabled() && Game::Alive(helper->itemPrefab) ? helper : nullptr;
}

void TweenAnimator::StartHingeTween(float from, float to, float time, int32_t ease, GameLiteral completion)
{
    GameObject* own = get_gameObject();
    // The tween runs a plain number on this object, not on the hinge; each update passes through a
    // method that turns the hinge. Callbacks are given by name, so the completion names have to
    // match entries in the class table below.
    Tweener::TweenValue(own,
        BuildTweenArgs(GameText(FromKey), from, GameText(ToKey), to, GameText(DurationKey), time, GameText(DelayKey), int32_t(0),
            GameText(EasingKeyAlias), InertComponentA::EaseName(ease), GameText(UpdateCallbackKey), GameText(MethodHingeProgress),
            GameText(UpdateTargetKey), own, GameText(CompleteCallbackKey), GameText(completion)));
}

void TweenAnimator::BeginOpen()
{
    if (lockState == 0)
    {
        // A locked object refuses: both state fields return to 1, so the next Tick doesn't try
        // again, and a half-strength shake with sound 3 answers the request.
        state = 1;
        appliedState = 1;
        busy = false;
        LockBounce(Need(colliderHelper)->bounceAmount * 0.5f);
        if (SoundPlayer* player = AvailableSoundPlayer())
            player->PlayEventSound3();
        return;
    }
    progress = 0.0f;
    // Marked as applied and busy before the effects start, so that Tick doesn't begin the same
    // opening again.
    appliedState = state;
    busy = true;
    StartHingeTween(0.0f, 1.0f, openTime, openEase, MethodOpenDone);
    OpenBounce();
    if (TweenTransformHelper* helper = AvailableItemHelper())
    {
        // No second item is spawned while either of the helper's states is 1.
        if (helper->riseState != 1 && helper->growState != 1)
        {
            helper->SpawnItem();
            helper->AnimateItem(helper->riseDelay, helper->turnDelay, helper->growDelay);
        }
    }
    if (SoundPlayer* player = AvailableSoundPlayer())
    {
        player->PlayEventSound2();
        player->PlayEventSound6();
    }
}

void TweenAnimator::BeginClose()
{
    progress = 1.0f;
    appliedState = state;
    busy = true;
    StartHingeTween(1.0f, 0.0f, closeTime, closeEase, MethodCloseDone);
    if (TweenTransformHelper* helper = AvailableItemHelper())
    {
        // The item is detached even when it isn't dismissed, so from here on it no longer follows
        // this object's transform.
        Need(helper->item)->get_transform()->set_parent(nullptr);
        if (helper->riseState != 1 && helper->growState != 1 && helper->dismissOnClose)
            helper->DismissItem(helper->dismissDelay);
    }
    CloseBounce();
    if (SoundPlayer* player = AvailableSoundPlayer())
    {
        player->PlayEventSound1();
        // Locked at this point when, for example, EventHandler9(0) asked for the close; the lock
        // sound then joins the closing sound.
        if (lockState == 0)
            player->PlayEventSound4();
    }
}

void TweenAnimator::CheckLockChange()
{
    if (lockState == appliedLock)
        return;
    // Seen before the sounds, so that an object without its helper logs once and keeps working.
    appliedLock = lockState;
    if (lockState == 1)
    {
        SoundPlayer* player = AvailableSoundPlayer();
        // Lock sounds play only while state is 1; a change seen in the open state is marked as
        // applied silently.
        if (player != nullptr && state == 1)
            player->PlayEventSound5();
    }
    else if (lockState == 0)
    {
        SoundPlayer* player = AvailableSoundPlayer();
        if (player != nullptr && state == 1)
            player->PlayEventSound4();
    }
}

void TweenAnimator::FindHinge()
{
    // Searches again whenever the hinge is missing or destroyed; with no match, the whole
    // hierarchy is walked on each tick.
    if (!Game::Alive(hinge))
        hinge = FindChildByName(get_transform(), hingeName);
}

GameObject* TweenAnimator::FindChildByName(Transform* transform, OrvaneString* text)
{
    // Depth first, starting with the object itself, and a partial name is enough: "Hinge" finds
    // "Lid Hinge". If the root's own name contains the text, the root becomes the hinge.
    if (System::String_Contains(transform->get_name(), text))
        return transform->get_gameObject();
    const int32_t childCount = transform->get_childCount();
    for (int32_t index = 0; index < childCount; ++index)
    {
        GameObject* found = FindChildByName(transform->GetChild(index), text);
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

void TweenAnimator::Bounce(const BounceStep* steps, int32_t count)
{
    // The helper's switch turns off all three bounces but leaves hinge movement and sounds alone.
    if (!Need(colliderHelper)->bounceEnabled)
        return;
    GameObject* own = get_gameObject();
    OrvaneString* easing = GameText(Ease21);
    for (int32_t index = 0; index < count; ++index)
    {
        const BounceStep& step = steps[index];
        // All steps are launched at once and don't wait for one another; each delay counts from
        // this call, so it has to equal the end of the step before.
        Tweener::ScaleTo(own, BuildTweenArgs(GameText(ScaleKey), step.scale, GameText(DurationKey), step.duration, GameText(DelayKey), step.delay,
                                  GameText(EasingKey), easing));
    }
}

namespace
{
// The amount is added in scale units, not as a factor: rest (1, 1, 1) with 0.1 becomes (1.1, 0.9,
// 1.1). Stretch is the reverse.
Vector3 Squash(Vector3 rest, float amount) { return Vector3 { rest.x + amount, rest.y - amount, rest.z + amount }; }
Vector3 Stretch(Vector3 rest, float amount) { return Vector3 { rest.x - amount, rest.y + amount, rest.z - amount }; }
}

void TweenAnimator::OpenBounce()
{
    TweenColliderHelper* helper = Need(colliderHelper);
    const Vector3 rest = helper->restScale;
    // The steps span 12 t, a third longer than bounceTime: with 0.9, t is 0.1 and the last step
    // ends at 1.2 seconds. The swing shrinks from d to d/3 to d/9, and the final step restores the
    // rest scale.
    const float t = helper->bounceTime / 9.0f;
    const float d = helper->bounceAmount;
    const BounceStep steps[] = {
        { Squash(rest, d), 0.0f, t },
        { Stretch(rest, d), t, t },
        { Squash(rest, d / 3.0f), 2.0f * t, 2.0f * t },
        { Stretch(rest, d / 3.0f), 4.0f * t, 2.0f * t },
        { Squash(rest, d / 9.0f), 6.0f * t, 3.0f * t },
        { rest, 9.0f * t, 3.0f * t },
    };
    Bounce(steps, 6);
}

void TweenAnimator::LockBounce(float amount)
{
    TweenColliderHelper* helper = Need(colliderHelper);
    const Vector3 rest = helper->restScale;
    // After a 0.05 second lead the steps take 5 t, so the shake ends at bounceTime + 0.05. The
    // caller picks the strength: a fifth of bounceAmount for a lock change, half for a refused
    // opening.
    const float t = helper->bounceTime / 5.0f;
    const BounceStep steps[] = {
        { Squash(rest, amount), 0.05f, t },
        { Stretch(rest, amount), t + 0.05f, t },
        { Squash(rest, amount), 2.0f * t + 0.05f, t },
        { rest, 3.0f * t + 0.05f, 2.0f * t },
    };
    Bounce(steps, 4);
}

void TweenAnimator::CloseBounce()
{
    TweenColliderHelper* helper = Need(colliderHelper);
    const Vector3 rest = helper->restScale;
    // Without a hinge nothing turns first, so the rattle starts at once.
    const float b = Game::Alive(hinge) ? closeTime : 0.0f;
    const float d = helper->bounceAmount * 0.5f;
    const float t = helper->bounceTime / 5.0f;
    // The shake waits for the hinge to finish: with closeTime 0.5 and bounceTime 0.5 the first
    // squash starts at 0.55 seconds and rest is reached at 1.05.
    const BounceStep steps[] = {
        { Squash(rest, d), b + 0.05f, t },
        { Stretch(rest, d), b + 0.05f + t, t },
        { Squash(rest, d), b + 0.05f + 2.0f * t, t },
        { rest, b + 0.05f + 3.0f * t, 2.0f * t },
    };
    Bounce(steps, 4);
}

// The strings are the names the runtime knows: SetUp is registered as Awake and Tick as Update, so
// the C++ names may change but the strings must stay.
ORVANE_CLASS(TweenAnimator, "", "TweenAnimator", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(colliderHelper, kOrvaneFieldPublic);
    ORVANE_FIELD(hinge, kOrvaneFieldPublic);
    ORVANE_FIELD(hingeName, kOrvaneFieldPublic);
    ORVANE_FIELD(state, kOrvaneFieldPublic);
    ORVANE_FIELD(appliedState, kOrvaneFieldPublic);
    ORVANE_FIELD(busy, kOrvaneFieldPublic);
    ORVANE_FIELD(angle, kOrvaneFieldPublic);
    ORVANE_FIELD(lockState, kOrvaneFieldPublic);
    ORVANE_FIELD(appliedLock, kOrvaneFieldPublic);
    ORVANE_FIELD(openAngle, kOrvaneFieldPublic);
    ORVANE_FIELD(closedAngle, kOrvaneFieldPublic);
    ORVANE_FIELD(progress, kOrvaneFieldPublic);
    ORVANE_FIELD(openEase, kOrvaneFieldPublic);
    ORVANE_FIELD(openTime, kOrvaneFieldPublic);
    ORVANE_FIELD(closeEase, kOrvaneFieldPublic);
    ORVANE_FIELD(closeTime, kOrvaneFieldPublic);
    ORVANE_METHOD(".ctor", &TweenAnimator::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Awake", &TweenAnimator::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Update", &TweenAnimator::Tick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler3", &TweenAnimator::EventHandler3, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler4", &TweenAnimator::EventHandler4, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler5", &TweenAnimator::EventHandler5, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler6", &TweenAnimator::EventHandler6, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler7", &TweenAnimator::EventHandler7, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler8", &TweenAnimator::EventHandler8, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler9", &TweenAnimator::EventHandler9, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler10", &TweenAnimator::EventHandler10, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler11", &TweenAnimator::EventHandler11, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler12", &TweenAnimator::EventHandler12, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler13", &TweenAnimator::EventHandler13, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler14", &TweenAnimator::EventHandler14, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler15", &TweenAnimator::EventHandler15, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler16", &TweenAnimator::EventHandler16, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler17", &TweenAnimator::EventHandler17, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetProgress", &TweenAnimator::SetProgress, kOrvaneInstance, kOrvaneNotVirtual);
    // The hinge tween's completion messages: names of their own, so that no other component of
    // the object answers them.
    ORVANE_METHOD("OnHingeOpened", &TweenAnimator::EventHandler6, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnHingeClosed", &TweenAnimator::EventHandler10, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("RequestClose", &TweenAnimator::RequestClose, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetLock", &TweenAnimator::SetLock, kOrvaneInstance, kOrvaneNotVirtual);
}
