/*
 * Turns progress slots into the visible state of a scene and plays its timed sequences as
 * coroutines. SetUp looks at slot 63, lets ApplyProgress act on the slots, and then either
 * restores the end of the companion scene or leaves it to the coroutine that ApplyProgress has
 * just started. The sequences are file-local coroutines that read the step's fields as they reach
 * each action, so a missing object stops a sequence there and leaves the earlier actions in place.
 * ToggleFollower and its flag are shared by set-up, the companion scene and outside callers.
 */
#include "managed/game/story-world/steps/ProgressSwitchStep.h"

#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/animation/Animator.h"
#include "managed/engine-api/services/logging/Debug.h"
#include "managed/game/story-director/StoryDirector.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-director/StorySlot.h"
#include "managed/game/story-director/StoryStage.h"
#include "managed/game/story-world/StoryActions.h"
#include "managed/game/story-world/camera-and-effects/CameraControllers.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/game/story-world/movers/AmbientAnimator.h"
#include "managed/game/story-world/movers/Followers.h"
#include "managed/game/story-world/movers/RandomMovers.h"

using namespace VorelEngine;
using Game::Hide;
using Game::Need;
using Game::Show;
using Game::Seconds;

namespace
{
// Returns a copy, so the conditions below cannot change a slot by accident; the one write in this
// step goes through StoreSlot, which also saves.
int32_t Slot(int32_t n)
{
    return StoryGlobals::Slot(n);
}

// Checks the object and then the component, so callers may use the result directly. A null raises
// an exception, which ends the coroutine it happens in.
template<class T>
T* ComponentOf(GameObject* object)
{
    return Need(Need(object)->GetComponent<T>());
}

void WalkToSecondWaypoint(GameObject* walker)
{
    ComponentOf<NavCharacter>(walker)->WalkToWaypoint(2);
}

// The route and the walk animation are started separately; the companion scene later sets the same
// float back to 0 for mover B.
void StartMoving(GameObject* mover)
{
    StartRouteOf(mover);
    ModelAnimator(mover)->SetFloat(GameText(AnimParamSpeed), 1.0f);
}

// Hides the target the companion has been facing and turns it to the next one, so the calls must
// follow the chain A, B, C, player.
void FaceNext(ProgressSwitchStep* self, GameObject* faced, GameObject* next)
{
    Hide(faced);
    ComponentOf<TargetFacer>(self->companion)->target = next;
}

// The waits add up: movers start at 2 s and 4 s, mover B stops at 8 s, the swing plays at 9 s, the
// follower leaves at 11 s, the companion walks at 13 s, the outro appears at 16 s, and the last
// target goes at 19 s. The end must match what SetUp restores when slot 63 is 2.
OrvaneCoroutine CompanionScene(ProgressSwitchStep* self)
{
    co_yield Seconds(2.0f);
    StartMoving(self->moverA);
    co_yield Seconds(2.0f);
    StartMoving(self->moverB);
    co_yield Seconds(4.0f);
    Animator* animator = ModelAnimator(self->moverB);
    animator->SetFloat(GameText(AnimParamSpeed), 0.0f);
    animator->SetBool(GameText(AnimParamActionD), true);
    co_yield Seconds(1.0f);
    // Phase 0 makes the rotator play its swing from the start.
    ComponentOf<SlerpRotatorB>(self->swingObject)->phase = 0;
    PlayCueThroughPlayer(self->playerObject, 13);
    co_yield Seconds(2.0f);
    // This flips the follower rather than sending it out: it leaves only if nothing else has
    // toggled it since set-up.
    self->ToggleFollower();
    co_yield Seconds(2.0f);
    NavCharacter* companion = ComponentOf<NavCharacter>(self->companion);
    // Waypoint and look target are replaced before the walk is ordered, since the order names them
    // only by the index 2.
    companion->waypoint2 = self->companionWaypoint;
    companion->lookTarget2 = Need(self->companionLookTarget)->get_transform();
    companion->WalkToWaypoint(2);
    co_yield Seconds(3.0f);
    Hide(self->introObject);
    Show(self->outroObject);
    ComponentOf<TargetFacer>(self->companion)->target = self->lookTargetA;
    co_yield Seconds(1.0f);
    FaceNext(self, self->lookTargetA, self->lookTargetB);
    co_yield Seconds(1.0f);
    FaceNext(self, self->lookTargetB, self->lookTargetC);
    co_yield Seconds(1.0f);
    FaceNext(self, self->lookTargetC, self->playerObject);
}

// The prop appears at 2 s, the guide leaves at 3 s, acts at 7 s and 8 s, turns back at 9 s, and
// the prop goes at 11 s. Overlapping runs share one guide and one prop, so the run that ends first
// hides the prop for both.
OrvaneCoroutine GuideScene(ProgressSwitchStep* self)
{
    co_yield Seconds(2.0f);
    Show(self->guideProp);
    co_yield Seconds(1.0f);
    ComponentOf<NamedTargetFollower>(self->guide)->SendToDestination();
    PlayCueThroughPlayer(self->playerObject, 11);
    co_yield Seconds(4.0f);
    ModelAnimator(self->guide)->SetBool(GameText(AnimParamActionL), true);
    PlayCueThroughPlayer(self->playerObject, 11);
    co_yield Seconds(1.0f);
    ModelAnimator(self->guide)->SetBool(GameText(AnimParamActionD), true);
    co_yield Seconds(1.0f);
    ComponentOf<NamedTargetFollower>(self->guide)->ReturnToRest();
    co_yield Seconds(2.0f);
    Hide(self->guideProp);
}

// One round takes 1 + 1 + 1 + 8 = 11 s: walkers A to D are sent at 0, 1, 2 and 3 s, and A again at
// 11 s. The loop has no exit of its own and ends with the coroutine.
OrvaneCoroutine WalkersLoop(ProgressSwitchStep* self)
{
    for (;;)
    {
        WalkToSecondWaypoint(self->walkerA);
        co_yield Seconds(1.0f);
        WalkToSecondWaypoint(self->walkerB);
        co_yield Seconds(1.0f);
        WalkToSecondWaypoint(self->walkerC);
        co_yield Seconds(1.0f);
        WalkToSecondWaypoint(self->walkerD);
        co_yield Seconds(8.0f);
    }
}
}

void ProgressSwitchStep::SetUp()
{
    // The player and the follower's flag are set first, because ApplyProgress may start the scene
    // that uses both.
    playerObject = GameObject::Find(GameText(ObjectPlayer));
    followerAtRest = true;
    // Read before the progress is applied: a scene that is due starts there and marks itself
    // done, and must play from its own start rather than on top of its end state.
    const bool sceneRanEarlier = Slot(63) == 2;
    // With slot 63 at 3 this call leaves it at 2, but the flag above was read as false, so the
    // block below is skipped and the scene plays.
    ApplyProgress();
    if (sceneRanEarlier)
    {
        // The companion scene ran in an earlier visit: its end state, without the replay.
        ToggleFollower();
        Hide(introObject);
        Show(outroObject);
        Hide(lookTargetA);
        Hide(lookTargetB);
        Hide(lookTargetC);
    }
    // A coroutine runs up to its first wait when it is started, so walker A is sent off during
    // set-up.
    StartCoroutine(Routine3());
}

void ProgressSwitchStep::ApplyProgress()
{
    // Slot 60 holds this back: with 58 at 3 and 60 at 1 nothing is shown until a later call finds
    // 60 at 0.
    if (Slot(58) == 3 && Slot(kSlotWellFollower) == 0)
        Show(slot58Show);
    if (Slot(51) == 3)
        Show(slot51Show);
    if (Slot(63) == 1)
    {
        Hide(walkerB);
        Hide(walkerC);
        Show(slot63ShowA);
    }
    if (Slot(63) == 3)
    {
        Hide(slot63ShowA);
        Show(slot63ShowB);
        StartCoroutine(Routine1());
        // Saved as the scene starts, not as it ends: if the player leaves after 5 s, the next
        // visit restores the end state instead of playing it again.
        StoryGlobals::StoreSlot(63, 2);
    }
    // Any value but 0 counts here, unlike the exact values compared above.
    if (Slot(kSlotSecondAErrand) != 0)
    {
        Hide(slot40HideA);
        Hide(slot40HideB);
    }
}

void ProgressSwitchStep::ToggleFollower()
{
    // Fetched before anything changes, so a missing follower raises with the prop and the flag
    // still in step.
    NamedTargetFollower* switched = ComponentOf<NamedTargetFollower>(follower);
    if (followerAtRest)
    {
        Hide(toggleObject);
        switched->SendToDestination();
        followerAtRest = false;
    }
    else
    {
        Show(toggleObject);
        switched->ReturnToRest();
        followerAtRest = true;
    }
}

// The blocks run in order and a later one overrides an earlier one; objects that no block touches
// keep their state. With slots 76 = 1 and 103 = 3, C is the one stage object left, and stage 20
// then hides it too.
void ProgressSwitchStep::ApplyStageState()
{
    const auto finishedFirst = [] { return Slot(58) == 3 && Slot(51) != 3; };
    if (finishedFirst())
    {
        Hide(stageObjectA);
        Show(stageObjectB);
        Hide(stageObjectC);
    }
    if (Slot(76) == 1)
    {
        Hide(stageObjectA);
        Hide(stageObjectB);
        Show(stageObjectC);
        Hide(stageObjectD);
        Hide(stageObjectE);
        if (Slot(103) != 3)
            Hide(stageObjectC);
    }
    if (StoryGlobals::storyStage == kStageOrchardGateOpen)
    {
        // The first block has already hidden A and C, so hiding B leaves none of the three.
        if (finishedFirst())
            Hide(stageObjectB);
        if (Slot(76) == 1)
        {
            Hide(stageObjectA);
            Hide(stageObjectB);
            Hide(stageObjectC);
        }
    }
    // Comes last so that it wins: it also hides the C that slot 76 = 1 together with 103 = 3 has
    // just shown. D and E are left alone.
    if (Slot(103) == 3 && Slot(kSlotCompanionAtSpawn) == 0)
    {
        Debug::Log(GameText(TextStageLog));
        Hide(stageObjectA);
        Hide(stageObjectB);
        Hide(stageObjectC);
    }
}

// Sets fixed states, so calling it twice changes nothing more. A later ApplyProgress shows
// slot58Show again while slot 58 is 3 and slot 60 is 0.
void ProgressSwitchStep::SwapObjectSet()
{
    Hide(slot58Show);
    Hide(stageObjectA);
    Hide(stageObjectB);
    Show(stageObjectC);
    Show(swapShow);
}

void ProgressSwitchStep::BeginRoutine()
{
    StartCoroutine(Routine2());
}

System::Collections::IEnumerator* ProgressSwitchStep::Routine1() { return CompanionScene(this); }
System::Collections::IEnumerator* ProgressSwitchStep::Routine2() { return GuideScene(this); }
System::Collections::IEnumerator* ProgressSwitchStep::Routine3() { return WalkersLoop(this); }

// Registers a method under its own C++ name. SetUp is registered by hand because the runtime knows
// it as "Start".
#define STEP_CALL(Name) ORVANE_METHOD(#Name, &ProgressSwitchStep::Name, kOrvaneInstance, kOrvaneNotVirtual);

ORVANE_CLASS(ProgressSwitchStep, "", "ProgressSwitchStep", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(slot51Show, kOrvaneFieldPublic);
    ORVANE_FIELD(slot58Show, kOrvaneFieldPublic);
    ORVANE_FIELD(toggleObject, kOrvaneFieldPublic);
    ORVANE_FIELD(slot40HideA, kOrvaneFieldPublic);
    ORVANE_FIELD(slot40HideB, kOrvaneFieldPublic);
    ORVANE_FIELD(stageObjectA, kOrvaneFieldPublic);
    ORVANE_FIELD(stageObjectB, kOrvaneFieldPublic);
    ORVANE_FIELD(stageObjectC, kOrvaneFieldPublic);
    ORVANE_FIELD(swapShow, kOrvaneFieldPublic);
    ORVANE_FIELD(walkerA, kOrvaneFieldPublic);
    ORVANE_FIELD(walkerB, kOrvaneFieldPublic);
    ORVANE_FIELD(walkerC, kOrvaneFieldPublic);
    ORVANE_FIELD(walkerD, kOrvaneFieldPublic);
    ORVANE_FIELD(guide, kOrvaneFieldPublic);
    ORVANE_FIELD(guideProp, kOrvaneFieldPublic);
    ORVANE_FIELD(slot63ShowA, kOrvaneFieldPublic);
    ORVANE_FIELD(slot63ShowB, kOrvaneFieldPublic);
    ORVANE_FIELD(moverB, kOrvaneFieldPublic);
    ORVANE_FIELD(moverA, kOrvaneFieldPublic);
    ORVANE_FIELD(follower, kOrvaneFieldPublic);
    ORVANE_FIELD(swingObject, kOrvaneFieldPublic);
    ORVANE_FIELD(companion, kOrvaneFieldPublic);
    ORVANE_FIELD(companionWaypoint, kOrvaneFieldPublic);
    ORVANE_FIELD(companionLookTarget, kOrvaneFieldPublic);
    ORVANE_FIELD(introObject, kOrvaneFieldPublic);
    ORVANE_FIELD(outroObject, kOrvaneFieldPublic);
    ORVANE_FIELD(lookTargetA, kOrvaneFieldPublic);
    ORVANE_FIELD(lookTargetB, kOrvaneFieldPublic);
    ORVANE_FIELD(lookTargetC, kOrvaneFieldPublic);
    ORVANE_FIELD(stageObjectD, kOrvaneFieldPublic);
    ORVANE_FIELD(stageObjectE, kOrvaneFieldPublic);
    // SetUp overwrites this field and the next, whatever value they were given before.
    ORVANE_FIELD(playerObject, kOrvaneFieldPublic);
    ORVANE_FIELD(followerAtRest, kOrvaneFieldPublic);
    // Set-up walks characters, toggles a follower and starts routes on other objects: it answers
    // the message after every first one, so those have set themselves up.
    ORVANE_METHOD("Start", &ProgressSwitchStep::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    STEP_CALL(ApplyProgress)
    STEP_CALL(ToggleFollower)
    STEP_CALL(ApplyStageState)
    STEP_CALL(SwapObjectSet)
    STEP_CALL(BeginRoutine)
    STEP_CALL(Routine1)
    STEP_CALL(Routine2)
    STEP_CALL(Routine3)
}
