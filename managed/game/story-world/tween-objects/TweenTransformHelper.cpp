/*
 * Brings an item out of an openable object and lets go of it again. SpawnItem creates the item
 * from its prefab, AnimateItem starts up to three tweens on it (rise, turn, grow), and DismissItem
 * fades or destroys it and forgets it. Each tween sends its value to a Set...Progress method here,
 * which works out the item's pose from that value and the settings, not from the pose before. The
 * methods that pose the item test that it is still there, since a tween may outlast the item's
 * stay with this object.
 */
#include "managed/game/story-world/tween-objects/TweenTransformHelper.h"

#include "managed/engine-api/math/Quaternion.h"
#include "managed/game/story-world/camera-and-effects/MaterialEffects.h"
#include "managed/game/story-world/movers/TimedComponents.h"
#include "managed/game/story-world/tween-objects/TweenColliderHelper.h"
#include "managed/game/tween/Tweener.h"

using namespace VorelEngine;
using Game::Need;
using GameTween::BuildTweenArgs;
using GameTween::Tweener;

// Default settings. With these the item rises two units within a second and is turned by a
// spinner; turns, secondsPerTurn and turnEase count only in turn mode 2. growMode is not set here,
// and the grow values matter only when it is 1.
void TweenTransformHelper::ctor()
{
    riseEase = 30;
    riseOffset = Vector3 { 0.0f, 2.0f, 0.0f };
    riseDelay = 0.25f;
    riseTime = 1.0f;
    turnMode = 1;
    turnEase = 2;
    turnAxis = Vector3 { 0.0f, -1.0f, 0.0f };
    turns = 5;
    secondsPerTurn = 2.0f;
    growEase = 30;
    growFrom = Vector3::get_one();
    growTo = Vector3 { 2.0f, 2.0f, 2.0f };
    growDelay = 0.5f;
    growTime = 1.0f;
    dismissOnClose = true;
    fadeOnDismiss = true;
    fadeTime = 1.0f;
    dismissDelay = 1.0f;
}

// Registered as Awake. SpawnItem looks the helper up once more, so one added to the object later
// is found as well.
void TweenTransformHelper::SetUp()
{
    colliderHelper = GetComponent<TweenColliderHelper>();
}

void TweenTransformHelper::SpawnItem()
{
    // An item still held is kept, and then its states and progress values are not reset either.
    if (Game::Alive(item) || !Game::Alive(itemPrefab))
        return;
    Transform* own = get_transform();
    // The prefab's own position counts as an offset: an object at (5, 0, 0), a prefab at (0, 1, 0)
    // and an item offset of (0, 0.5, 0) put the item at (5, 1.5, 0).
    const Vector3 position = own->get_position() + itemPrefab->get_transform()->get_position() + itemOffset;
    item = Object::Instantiate(itemPrefab, position, own->get_rotation());
    colliderHelper = GetComponent<TweenColliderHelper>();
    // As a child the item follows the object's moves until it is detached or dismissed.
    Need(item)->get_transform()->set_parent(own);
    // For rise and grow alike the state is 0 before the start, 1 while running and 2 when done.
    riseState = 0;
    riseProgress = 0.0f;
    turnProgress = 0.0f;
    growState = 0;
    growProgress = 0.0f;
}

namespace
{
// A value tween on the item whose steps come back to the helper's object; the start and done
// messages go to the item.
void StartItemTween(GameObject* item, GameObject* stepTarget, int32_t to, float time, float delay, int32_t ease, GameLiteral start,
    GameLiteral step, GameLiteral done)
{
    // The arguments are pairs of a key and its value, so adding or removing one has to be done in
    // twos. The update target is named because the step methods belong to this helper and not to
    // the item the tween runs on.
    Tweener::TweenValue(item,
        BuildTweenArgs(GameText(FromKey), int32_t(0), GameText(ToKey), to, GameText(DurationKey), time, GameText(DelayKey), delay,
            GameText(EasingKeyAlias), InertComponentA::EaseName(ease), GameText(StartCallbackKey), GameText(start),
            GameText(UpdateCallbackKey), GameText(step), GameText(UpdateTargetKey), stepTarget, GameText(CompleteCallbackKey),
            GameText(done)));
}
}

// Needs an item, so SpawnItem has to come first. The delays are taken from the arguments; the
// delay fields of the same purpose are not read here.
void TweenTransformHelper::AnimateItem(float riseDelayNow, float turnDelayNow, float growDelayNow)
{
    GameObject* own = get_gameObject();
    GameObject* target = Need(item);
    StartItemTween(target, own, 1, riseTime, riseDelayNow, riseEase, MethodRiseStart, MethodRiseProgress, MethodRiseDone);
    if (turnMode == 2)
    {
        // The value counts whole turns and the time grows with them: 5 turns at 2 s each run from
        // 0 to 5 in 10 s, and SetTurnProgress makes 1800 degrees of that.
        StartItemTween(target, own, turns, secondsPerTurn * static_cast<float>(turns), turnDelayNow, turnEase, MethodTurnStart,
            MethodTurnProgress, MethodTurnDone);
    }
    else if (turnMode == 1)
    {
        // Another spinner at every opening: an item kept across openings spins faster each time.
        MaterialFader* spinner = Need(target->AddComponent<MaterialFader>());
        // A spinner has no delay and no end of its own here: turnDelayNow is not used in this
        // mode, and turning starts as soon as the flag is set. In modes other than 1 and 2 the
        // item does not turn.
        spinner->spin = turnAxis;
        spinner->spinning = true;
    }
    if (growMode == 1)
        StartItemTween(target, own, 1, growTime, growDelayNow, growEase, MethodGrowStart, MethodGrowProgress, MethodGrowDone);
}

// Releases the item after a delay or, with a delay of zero or less, destroys it at once. The delay
// passed in replaces the stored one.
void TweenTransformHelper::DismissItem(float delay)
{
    dismissDelay = delay;
    if (delay > 0.0f)
    {
        GameObject* dismissed = Need(item);
        // The spinner of turn mode 1 is a MaterialFader too, so an item that spins is faded by the
        // component it already has.
        MaterialFader* fader = dismissed->GetComponent<MaterialFader>();
        if (fader == nullptr)
            fader = Need(dismissed->AddComponent<MaterialFader>());
        // From here on the fader holds the times and the item goes its own way; fadeOnDismiss is
        // handed over as a setting and does not decide whether this call is made.
        fader->BeginFade(fadeOnDismiss, dismissDelay, fadeTime);
    }
    else
        Object::Destroy(item);
    // Forgetting the item makes later tween steps skip it, and it lets SpawnItem create a new one
    // while the old one is still fading.
    item = nullptr;
}

// Stores the progress even when the item is gone, so the field follows the tween to its end.
void TweenTransformHelper::SetRiseProgress(float value)
{
    riseProgress = value;
    if (!Game::Alive(item))
        return;
    // Half way with the default rise of (0, 2, 0), the item stands one unit above its item offset.
    // The value is not limited, so an easing that overshoots 1 lifts the item past the end for a
    // moment.
    const Vector3 offset = itemOffset + riseOffset * value;
    Transform* moved = item->get_transform();
    // The object's scale changes while it bounces, and a local position would be scaled along with
    // it. The world position keeps the rise steady, but it also ignores the object's rotation,
    // which the local one follows.
    if (Need(colliderHelper)->bounceEnabled)
        moved->set_position(get_transform()->get_position() + offset);
    else
        moved->set_localPosition(offset);
}

// The angle is set outright and not added to the last one: 0.25 gives 90 degrees about the turn
// axis and 1.25 gives the same pose again. The rotation the item was created with is replaced.
void TweenTransformHelper::SetTurnProgress(float value)
{
    turnProgress = value;
    if (Game::Alive(item))
        item->get_transform()->set_localRotation(Quaternion::AngleAxis(value * 360.0f, turnAxis));
}

// Blends between the two grow scales, so 0.5 with the defaults gives 1.5 on each axis. The
// prefab's own scale plays no part.
void TweenTransformHelper::SetGrowProgress(float value)
{
    growProgress = value;
    if (Game::Alive(item))
        item->get_transform()->set_localScale(growFrom + (growTo - growFrom) * value);
}

void TweenTransformHelper::EventHandler2()
{
    riseState = 1;
    if (Game::Alive(item))
        item->get_transform()->set_localPosition(get_transform()->get_position() + itemOffset);
    riseProgress = 0.0f;
}

// Sets the progress to exactly 1 along with the done state, whatever value the last step left.
void TweenTransformHelper::EventHandler4()
{
    riseProgress = 1.0f;
    riseState = 2;
}

// Detaches the item, which then no longer follows the object's moves or scale. It stays stored in
// the item field, so DismissItem can still release it.
void TweenTransformHelper::EventHandler7()
{
    if (Game::Alive(item))
        item->get_transform()->set_parent(nullptr);
}

// Puts the item at the scale of progress 0 straight away, so the scale, the progress and the state
// agree before the first step.
void TweenTransformHelper::EventHandler8()
{
    growState = 1;
    if (Game::Alive(item))
        item->get_transform()->set_localScale(growFrom);
    growProgress = 0.0f;
}

void TweenTransformHelper::EventHandler10()
{
    growProgress = 1.0f;
    growState = 2;
}

// Tween callbacks are passed as names, so a name registered here has to match the text used when
// the tween is started; otherwise the callback finds no method.
ORVANE_CLASS(TweenTransformHelper, "", "TweenTransformHelper", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(colliderHelper, kOrvaneFieldPublic);
    ORVANE_FIELD(itemPrefab, kOrvaneFieldPublic);
    ORVANE_FIELD(item, kOrvaneFieldPublic);
    ORVANE_FIELD(riseState, kOrvaneFieldPublic);
    ORVANE_FIELD(riseEase, kOrvaneFieldPublic);
    ORVANE_FIELD(itemOffset, kOrvaneFieldPublic);
    ORVANE_FIELD(riseOffset, kOrvaneFieldPublic);
    ORVANE_FIELD(riseProgress, kOrvaneFieldPublic);
    ORVANE_FIELD(riseDelay, kOrvaneFieldPublic);
    ORVANE_FIELD(riseTime, kOrvaneFieldPublic);
    ORVANE_FIELD(turnMode, kOrvaneFieldPublic);
    ORVANE_FIELD(turnEase, kOrvaneFieldPublic);
    ORVANE_FIELD(turnAxis, kOrvaneFieldPublic);
    ORVANE_FIELD(turnProgress, kOrvaneFieldPublic);
    ORVANE_FIELD(turns, kOrvaneFieldPublic);
    ORVANE_FIELD(turnDelay, kOrvaneFieldPublic);
    ORVANE_FIELD(secondsPerTurn, kOrvaneFieldPublic);
    ORVANE_FIELD(growMode, kOrvaneFieldPublic);
    ORVANE_FIELD(growState, kOrvaneFieldPublic);
    ORVANE_FIELD(growEase, kOrvaneFieldPublic);
    ORVANE_FIELD(growFrom, kOrvaneFieldPublic);
    ORVANE_FIELD(growTo, kOrvaneFieldPublic);
    ORVANE_FIELD(growProgress, kOrvaneFieldPublic);
    ORVANE_FIELD(growDelay, kOrvaneFieldPublic);
    ORVANE_FIELD(growTime, kOrvaneFieldPublic);
    ORVANE_FIELD(dismissOnClose, kOrvaneFieldPublic);
    ORVANE_FIELD(fadeOnDismiss, kOrvaneFieldPublic);
    ORVANE_FIELD(fadeTime, kOrvaneFieldPublic);
    ORVANE_FIELD(dismissDelay, kOrvaneFieldPublic);
    ORVANE_METHOD(".ctor", &TweenTransformHelper::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Awake", &TweenTransformHelper::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SpawnItem", &TweenTransformHelper::SpawnItem, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AnimateItem", &TweenTransformHelper::AnimateItem, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("DismissItem", &TweenTransformHelper::DismissItem, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetRiseProgress", &TweenTransformHelper::SetRiseProgress, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetTurnProgress", &TweenTransformHelper::SetTurnProgress, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetGrowProgress", &TweenTransformHelper::SetGrowProgress, kOrvaneInstance, kOrvaneNotVirtual);
    // The item tweens' start and done messages under names of their own: the item and the object
    // carry other components with handlers named like these.
    ORVANE_METHOD("OnItemRiseStarted", &TweenTransformHelper::EventHandler2, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnItemRisen", &TweenTransformHelper::EventHandler4, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnItemTurnStarted", &TweenTransformHelper::EventHandler5, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnItemTurned", &TweenTransformHelper::EventHandler7, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnItemGrowStarted", &TweenTransformHelper::EventHandler8, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnItemGrown", &TweenTransformHelper::EventHandler10, kOrvaneInstance, kOrvaneNotVirtual);
    // The same functions again under their plain names: a handler such as EventHandler2 can be
    // reached by either name, and a change to its body affects both.
    ORVANE_METHOD("EventHandler2", &TweenTransformHelper::EventHandler2, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler3", &TweenTransformHelper::EventHandler3, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler4", &TweenTransformHelper::EventHandler4, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler5", &TweenTransformHelper::EventHandler5, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler6", &TweenTransformHelper::EventHandler6, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler7", &TweenTransformHelper::EventHandler7, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler8", &TweenTransformHelper::EventHandler8, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler9", &TweenTransformHelper::EventHandler9, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler10", &TweenTransformHelper::EventHandler10, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler11", &TweenTransformHelper::EventHandler11, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler12", &TweenTransformHelper::EventHandler12, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler13", &TweenTransformHelper::EventHandler13, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler14", &TweenTransformHelper::EventHandler14, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler15", &TweenTransformHelper::EventHandler15, kOrvaneInstance, kOrvaneNotVirtual);
}
