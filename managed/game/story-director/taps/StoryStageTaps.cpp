// The handlers of the tapped stage objects, whose effect depends on the scene's story stage, and
// of the paid pickup, which spends the tally. Each stage object's steps run in a fixed order, each
// when its stage and condition hold; several may run for one tap.
#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-director/StorySlot.h"
#include "managed/game/story-director/StoryStage.h"
#include "managed/game/story-director/taps/StoryDirectorTaps.h"
#include "managed/game/story-world/StoryActions.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/game/story-world/movers/RandomMovers.h"
#include "managed/game/story-world/movers/TimedComponents.h"
#include "managed/game/story-world/movers/WaypointMover.h"
#include "managed/game/story-world/overlays/NarrationOverlay.h"
#include "managed/game/story-world/steps/ActivationSwitches.h"
#include "managed/game/story-world/steps/ProgressSwitchStep.h"
#include "managed/game/story-world/steps/ProximitySteps.h"

using namespace VorelEngine;
using Game::Hide;
using Game::Need;
using Game::Show;

namespace
{
constexpr int32_t kStrikeParticles = 30;  // the sparks of one strike of the anvil

// Returns a reference, so an assignment through it changes the slot in memory only. Values that
// must be kept go through d.SaveSlot instead.
int32_t& Slot(int32_t n)
{
    return StoryGlobals::Slot(n);
}

bool In(int32_t stage, std::initializer_list<int32_t> stages)
{
    return std::find(stages.begin(), stages.end(), stage) != stages.end();
}

// For components the object must have. Where a component may be absent, the handlers call
// GetComponent themselves and test the result with Game::Alive.
template<class T>
T* ComponentOf(GameObject* object)
{
    return Need(Need(object)->GetComponent<T>());
}

void MarkSpent(GameObject* object)
{
    Need(object)->set_tag(GameText(TagSpent));
}

bool WaitsForStart(GameObject* object)
{
    return ComponentOf<WaypointMover>(object)->waitForStart;
}

// The tapped object sets off on its route and is used up; once neither wanderer C nor D waits
// for its own start any more, spawn point 2 shows for good.
void SendTappedOnRoute(StoryDirector& d, GameObject* tapped)
{
    StartRouteOf(tapped);
    MarkSpent(tapped);
    d.PlayCue(30);
    // Tested after StartRouteOf, so it sees whatever that call did to the waitForStart flags. D is
    // looked at only when C no longer waits.
    if (!WaitsForStart(d.wandererC) && !WaitsForStart(d.wandererD))
    {
        Show(d.spawnPoint2);
        // Stores a fixed 2 rather than counting, so a later tap that passes the same test leaves
        // the slot as it was.
        d.SaveSlot(kSlotHarbourFilled, 2);
    }
}

void CopyRevealAt(StoryDirector& d, GameObject* tapped)
{
    SpawnAt(d.revealObject1, tapped);
    d.PlayCue(9);
}

enum class PickupEffect
{
    None,
    CountCoin,        // the unpaid coins += 1, in memory
    SaveOne,          // the slot := 1 (saved)
    SaveOneWhenZero,  // the same, only while the slot is 0
};

// One table row. The kind is not stored, since it follows from the row's position; slot is not
// read when the effect is None.
struct PickupKind
{
    GameLiteral caption;
    PickupEffect effect;
    int32_t slot;
};

// Kinds 1 ... 11, in order.
const PickupKind kPickupKinds[] = {
    { CaptionPickup01, PickupEffect::None, 0 },
    { CaptionPickup02, PickupEffect::None, 0 },
    { CaptionPickup03, PickupEffect::CountCoin, kSlotUnpaidCoins },
    { CaptionPickup04, PickupEffect::None, 0 },
    { CaptionPickup05, PickupEffect::CountCoin, kSlotUnpaidCoins },
    { CaptionPickup06, PickupEffect::SaveOne, 97 },
    { CaptionPickup07, PickupEffect::SaveOneWhenZero, 66 },
    { CaptionPickup08, PickupEffect::SaveOne, 68 },
    { CaptionPickup09, PickupEffect::CountCoin, kSlotUnpaidCoins },
    { CaptionPickup10, PickupEffect::None, 0 },
    { CaptionPickup11, PickupEffect::SaveOne, 64 },
};

// Sets the pickup's caption text, not yet asking for it to show, with the kind's effect. A kind
// outside the table leaves the last caption text in place.
void ApplyPickupKind(StoryDirector& d, int32_t kind)
{
    // Kinds count from 1 and rows from 0: kind 1 reads row 0 and kind 11 reads row 10, while 0 and
    // 12 return here. New kinds must therefore be appended in order.
    if (kind < 1 || kind > static_cast<int32_t>(std::size(kPickupKinds)))
        return;
    const PickupKind& row = kPickupKinds[kind - 1];
    switch (row.effect)
    {
    case PickupEffect::None:
        break;
    case PickupEffect::CountCoin:
        Slot(row.slot) += 1;
        break;
    case PickupEffect::SaveOne:
        d.SaveSlot(row.slot, 1);
        break;
    case PickupEffect::SaveOneWhenZero:
        // A slot that has moved past 1 keeps its value here: 3 stays 3, whereas SaveOne would set
        // it back to 1.
        if (Slot(row.slot) == 0)
            d.SaveSlot(row.slot, 1);
        break;
    }
    StoryGlobals::pendingCaption = GameText(row.caption);
}
}

namespace StoryTaps
{
// The blocks are independent tests, not an else chain. Some compare d.stage itself and others the
// result of SceneStageOf(d.stage), so the two forms must not be swapped when a block is edited.
void TapTappableA(StoryDirector& d, GameObject* tapped)
{
    d.SetWalkerABool(AnimParamActionB);
    // Slot 103 becomes 3 in the cave block below, and from then on this routine is no longer
    // started.
    if (SceneStageOf(d.stage) == kStageOrchard && !d.busy && Slot(103) != 3)
    {
        d.BusyStep();
        ComponentOf<ProgressSwitchStep>(d.switchObject)->BeginRoutine();
    }
    if (d.stage == kStageWalledOrchard)
    {
        Hide(d.altCharacterCModel);
        Show(d.spawnPoint3);
        d.PlayCue(7);
    }
    if (d.stage == kStageWindmillHill)
    {
        Hide(d.wandererA);
        Show(d.wandererB);
        MarkSpent(tapped);
    }
    if (d.stage == kStageHarbour && !d.busy)
    {
        // One coin is enough and the whole count is taken: with 3 unpaid coins the tap shows the
        // paid caption, sets the slot to 0 and reveals spawn point 4. The next tap finds 0 and
        // gets the empty caption.
        if (Slot(kSlotUnpaidCoins) < 1)
        {
            d.PostCaption(CaptionStage7Empty);
        }
        else
        {
            d.PostCaption(CaptionStage7Paid);
            Slot(kSlotUnpaidCoins) = 0;
            Show(d.spawnPoint4);
        }
        d.BusyStep();
    }
    if (SceneStageOf(d.stage) == kStageCave)
    {
        // Slot 103 works as a small state: 0 answers with the locked caption, 1 opens and is saved
        // as 3, and any other value does nothing, so the opening cannot repeat.
        if (Slot(103) == 0)
        {
            d.PostCaption(CaptionSwitchLocked);
        }
        else if (Slot(103) == 1)
        {
            d.SaveSlot(103, 3);
            d.PostCaption(CaptionSwitchOpened);
            d.PlayCue(34);
            Show(d.stageProp6);
        }
    }
    // The limit is exclusive, so a tap from exactly 8 units does nothing here. The ferry landing
    // block uses another component and a shorter limit of 4.
    if (SceneStageOf(d.stage) == kStageFord && d.DistanceTo(tapped) < 8.0f)
    {
        ComponentOf<ProximityFlagStep>(d.switchObject)->GatherCharacters();
        d.PlayCue(21);
    }
    if (d.stage == kStageFerryLanding && d.DistanceTo(tapped) < 4.0f)
    {
        ComponentOf<ProximityTagStep>(d.switchObject)->GatherCharacters();
        d.PlayCue(21);
    }
    if (SceneStageOf(d.stage) == kStageHub && !d.busy)
    {
        d.BusyStep();
        NavCharacter* character = Need(tapped)->GetComponent<NavCharacter>();
        // The character part is optional. The reveal object and wanderer B are spawned below even
        // if the tapped object has no NavCharacter.
        if (Game::Alive(character))
        {
            // The linked object is moved to its point before the character sets off.
            Need(character->relocateObject)->get_transform()->set_position(Need(character->relocatePoint)->get_transform()->get_position());
            character->WalkToCurrentWaypoint();
        }
        CopyRevealAt(d, tapped);
        SpawnAt(d.wandererB, tapped);
    }
    if (d.stage == kStageBellField && !d.busy)
    {
        d.BusyStep();
        NavCharacter* character = Need(tapped)->GetComponent<NavCharacter>();
        if (Game::Alive(character))
            character->WalkToCurrentWaypoint();
        CopyRevealAt(d, tapped);
        // Wanderer C still appears at a slot value of 5, but no longer at 6.
        if (Slot(14) <= 5)
            SpawnAt(d.wandererC, tapped);
    }
    d.tapHandled = true;
}

void TapTappableB(StoryDirector& d, GameObject* tapped)
{
    d.SetWalkerABool(AnimParamActionB);
    if (d.stage == kStageCaveSidePassage)
    {
        d.PostCaption(CaptionStage23Point);
        StoryDirector::SetModelBool(d.spawnPoint7, AnimParamActionG);
        d.PlayCue(32);
    }
    if (d.stage == kStageWalledOrchard)
    {
        Hide(tapped);
        d.SaveSlot(78, 1);
        Hide(d.stageProp4);
        Show(d.stageProp3);
        d.PlayCue(7);
    }
    // The same start, mark and cue as SendTappedOnRoute, but without its check on wanderers C and
    // D, so spawn point 2 is not affected.
    if (d.stage == kStageHarbour)
    {
        StartRouteOf(tapped);
        MarkSpent(tapped);
        d.PlayCue(30);
    }
    if (SceneStageOf(d.stage) == kStageFord && !d.busy)
    {
        d.BusyStep();
        d.PlayCue(9);
    }
    d.tapHandled = true;
}

// The walker's action is set inside single blocks here, not once at the top, so the harbour, ferry
// landing and lighthouse taps leave it alone.
void TapTappableC(StoryDirector& d, GameObject* tapped)
{
    if (d.stage == kStageWalledOrchard)
    {
        d.SetWalkerABool(AnimParamActionB);
        SendTappedOnRoute(d, tapped);
    }
    if (d.stage == kStageOrchardGateOpen && !d.busy)
    {
        d.SetWalkerABool(AnimParamActionB);
        d.BusyStep();
        SpawnAt(d.animatedProp, d.routeProp);
        d.PlayCue(27);
    }
    if (SceneStageOf(d.stage) == kStageCave && !d.busy)
    {
        d.SetWalkerABool(AnimParamActionB);
        d.BusyStep();
        RandomAxisSpinner* spinner = ComponentOf<RandomAxisSpinner>(d.altCharacterBModel);
        // Reverses the spin on each tap. A speed of 0 is below 1 and becomes 88, the next tap
        // gives -88, which is again below 1, and so back to 88.
        spinner->degreesPerSecond = spinner->degreesPerSecond < 1.0f ? 88.0f : -88.0f;
    }
    if (SceneStageOf(d.stage) == kStageFord && Slot(kSlotFordNet) == 0)
    {
        d.SetWalkerABool(AnimParamActionB);
        ComponentOf<ProximityFlagStep>(d.switchObject)->SnapToPlayer();
    }
    if (d.stage == kStageHarbour)
        d.PostCaption(CaptionStage7Object);
    // Slot 45 decides the answer: 0 walks and shows the waiting caption, 1 walks and may finish
    // the step, and 3 skips the block.
    if (d.stage == kStageFerryLanding && Slot(45) != 3)
    {
        // Set ahead of the shared assignment at the end, so the walking calls below already run
        // with the tap marked as handled.
        d.tapHandled = true;
        d.StartWalking();
        d.MarkAndWalkTo(Need(d.animatedProp)->get_transform()->get_position());
        if (Slot(45) == 0)
            d.PostCaption(CaptionStage16Waiting);
        // The distance is measured in the same call that orders the walk, and nothing here checks
        // again on arrival. A tap from 6 units or more only sends the walker; a nearer one must
        // follow.
        if (Slot(45) == 1 && d.DistanceTo(tapped) < 6.0f)
        {
            ComponentOf<ProximityTagStep>(d.switchObject)->StartRoutine1();
            d.SaveSlot(45, 3);
            d.PlayCue(34);
        }
    }
    if (d.stage == kStageLighthouseSteps)
    {
        StoryDirector::SetModelBool(d.altCharacterCModel, d.inRegionA ? AnimParamActionJ : AnimParamActionI);
        d.inRegionA = !d.inRegionA;
        d.PlayCue(32);
    }
    d.tapHandled = true;
}

void TapTappableD(StoryDirector& d, GameObject* tapped)
{
    d.SetWalkerABool(AnimParamActionA);
    if (d.stage == kStageWalledOrchard)
        SendTappedOnRoute(d, tapped);
    if (In(d.stage, { kStageCliffs, kStageWindmillHill }))
    {
        // Slot 43 is saved as 1 by the cave block below, after enough strikes. Until then each tap
        // sets the prop's action again.
        if (Slot(43) == 1)
        {
            d.PostCaption(CaptionPropDone);
        }
        else
        {
            d.PostCaption(CaptionPropAction);
            StoryDirector::SetModelBool(d.animatedProp, AnimParamActionF);
        }
        d.PlayCue(32);
    }
    if (SceneStageOf(d.stage) == kStageCave && !d.busy)
    {
        d.BusyStep();
        ComponentOf<NarrationOverlay>(d.characterA)->Dismiss();
        d.narrationOpenA = 0;
        StoryDirector::SetModelBool(d.switchObject, AnimParamActionK);
        // Sparks fly off the anvil at every strike.
        BurstParticlesOf(tapped, kStrikeParticles);
        // Raised before the test below, so strikes one to three only start ApplyChoiceAndSpawn,
        // and the fourth makes the count 4 and passes.
        d.applyCount += 1;
        d.StartCoroutine(d.ApplyChoiceAndSpawn());
        // Every application from the fourth on completes the choice again.
        if (d.applyCount > 3)
        {
            d.SaveSlot(43, 1);
            d.SendStoryEvent(EventStory29);
            MarkSpent(d.characterA);
            d.StartCoroutine(d.ReplaceWithSpawn());
            Show(d.wandererD);
        }
    }
    if (d.stage == kStageFerryLanding)
    {
        // Like slot 103 in the first handler: 0 is locked, 1 opens once and is saved as 3, after
        // which this block stays silent. No distance is checked here.
        if (Slot(59) == 0)
        {
            d.PostCaption(CaptionStage16Locked);
        }
        else if (Slot(59) == 1)
        {
            d.PostCaption(CaptionStage16Opened);
            d.SaveSlot(59, 3);
            ComponentOf<ProximityTagStep>(d.switchObject)->StartRoutine3();
            d.PlayCue(34);
        }
    }
    if (SceneStageOf(d.stage) == kStageHub)
    {
        Hide(tapped);
        ComponentOf<ActivationEnableSwitch>(d.routeProp)->EnableTargets();
    }
    if (d.stage == kStageLighthouseSteps)
        d.StartCoroutine(d.FollowerDetour());
    d.tapHandled = true;
}

// Slots 75 and 70 each let their step run once, as they are saved as 1 before the step begins. The
// walker's action and the handled flag are set on every tap.
void TapTappableE(StoryDirector& d, GameObject*)
{
    if (d.stage == kStageLighthouseSteps && Slot(75) == 0)
    {
        d.SaveSlot(75, 1);
        ActivationSwitchA* activation = Need(d.switchObject)->GetComponent<ActivationSwitchA>();
        // This switch may be absent, unlike ActivationSwitchB below. The slot is saved and
        // ClearFacingTarget started either way.
        if (Game::Alive(activation))
            activation->StartMoverAndSwap();
        d.StartCoroutine(d.ClearFacingTarget());
    }
    if (d.stage == kStageCliffs && Slot(70) == 0)
    {
        d.SaveSlot(70, 1);
        ComponentOf<ActivationSwitchB>(d.switchObject)->StartMover();
    }
    d.SetWalkerABool(AnimParamActionA);
    d.tapHandled = true;
}

void TapPickup(StoryDirector& d, GameObject* tapped)
{
    if (d.busy)
        return;
    // Taken before the distance and price tests, so a tap that fails either of them has still used
    // the busy step.
    d.BusyStep();
    if (!(d.DistanceTo(tapped) < 8.0f))
        return;
    const PickupMarker* pickup = ComponentOf<PickupMarker>(tapped);
    // A tally equal to the price is enough: 5 buys a pickup priced 5, while a price of 6 brings
    // the caption and leaves the pickup in place.
    if (Slot(kSlotTally) < pickup->price)
    {
        d.PostCaption(CaptionPickupShort);
        return;
    }
    ApplyPickupKind(d, pickup->kind);
    // Raised after ApplyPickupKind has set the text, so the request never precedes its caption.
    StoryGlobals::captionPending = true;
    tapped->SetActive(false);
    // The tally is not lowered in this function; the price is handed to the coroutine, which runs
    // on the director and not on the object just switched off.
    d.StartCoroutine(StoryDirector::CountDownCaption(pickup->price));
}
}
