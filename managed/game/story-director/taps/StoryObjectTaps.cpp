// The release handlers for tapped story objects: physics objects, caption objects, reactions,
// navigation characters and the objects the player uses from a stand point. Most act when the
// player is near enough and otherwise walk the player to the object's stand point. A component
// missing on the tapped object skips that component's steps; the handler's other steps still run.
#include "managed/game/story-director/taps/StoryDirectorTaps.h"

#include "managed/engine-api/ai/NavMeshAgent.h"
#include "managed/engine-api/math/Quaternion.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-director/StorySlot.h"
#include "managed/game/story-director/StoryStage.h"
#include "managed/game/story-world/StoryActions.h"
#include "managed/game/story-world/camera-and-effects/CameraControllers.h"
#include "managed/game/story-world/camera-and-effects/MaterialEffects.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/game/story-world/movers/Followers.h"
#include "managed/game/story-world/movers/PhysicsPushers.h"
#include "managed/game/story-world/movers/RandomMovers.h"
#include "managed/game/story-world/movers/TimedComponents.h"
#include "managed/game/story-world/steps/ProgressSwitchStep.h"
#include "managed/game/story-world/steps/ProximityTriggers.h"
#include "managed/game/story-world/steps/SpriteStoryStep.h"
#include "managed/game/story-world/tween-objects/TweenColliderHelper.h"

using namespace VorelEngine;
using Game::Hide;
using Game::Need;
using Game::Show;

namespace
{
// The reaches are compared with less than, so a player exactly 8.0 or 1.5 away is out of reach.
// kStandPointWalk works the other way round: exactly 1.0 away already walks.
constexpr float kReactionReach = 8.0f;   // reactions and navigation characters act from nearer
constexpr float kStandReach = 1.5f;      // the player stands at a stand point when nearer
constexpr float kSpriteReach = 10.0f;
constexpr float kStandPointWalk = 1.0f;  // stand points and characters this far or farther walk the player there
constexpr float kCompanionSeconds = 6.0f;
constexpr int32_t kStandUseCue = 13;     // a use from a stand point, and once more for a dial's kind
constexpr int32_t kStandUseParticles = 40;  // the burst of a used stand's own effect

// The tapped object's component of class T; null when it has none.
template<class T>
T* Carried(GameObject* tapped)
{
    // A component that exists but is no longer Alive comes back as null too, so callers need one
    // null check. The tapped object itself must be there.
    T* component = Need(tapped)->GetComponent<T>();
    return Game::Alive(component) ? component : nullptr;
}

TargetFacer* PlayerFacer(StoryDirector& director)
{
    return Need(director.GetComponent<TargetFacer>());
}

SpriteStoryStep* PlayerSprites(StoryDirector& director)
{
    return Need(director.GetComponent<SpriteStoryStep>());
}

bool AtStandPoint(StoryDirector& director, StandPointMarker* marker, float reach)
{
    // Measures to the marker's stand point and not to the tapped object, which may be well away
    // from it. Callers pass 1.5, or 10.0 for sprite variants.
    return director.DistanceTo(marker->standPoint) < reach;
}

void WalkToStandPoint(StoryDirector& director, StandPointMarker* marker)
{
    // StartWalking runs whether or not there is a point to walk to. With a live stand point the
    // destination and the player's look target follow; without one both stay as they were.
    director.StartWalking();
    if (!Game::Alive(marker->standPoint))
        return;
    director.MarkAndWalkTo(marker->standPoint->get_transform()->get_position());
    PlayerFacer(director)->target = marker->lookTarget;
}

// A cycle counter's next value: one up, and 0 once past the last.
int32_t NextInCycle(int32_t value, int32_t last)
{
    // With last 3 the values run 1, 2, 3, 0, because 3 + 1 is past the last. A value already
    // beyond last also falls back to 0.
    return value + 1 > last ? 0 : value + 1;
}

void SwapModel(GameObject* model)
{
    if (Game::Alive(model))
        Need(model->GetComponent<MaterialSwapper>())->Swap();
}

// The launcher kinds that cycle a look of the player's models: the slot counted, its last value,
// and whether walkerModelB changes too.
struct LookCycle
{
    int32_t kind;
    int32_t slot;
    int32_t last;
    bool bothModels;
};

// Each kind has one row, since CycleLook runs every row that matches. The last value is included:
// a last of 6 means seven looks, 0 to 6. A launcher kind without a row changes no look.
const LookCycle kLookCycles[] = {
    { 3, kSlotWalkerVariant, 3, true },
    { 4, kSlotWalkerColour, 6, true },
    { 2, kSlotWalkerExtra, 2, true },
    { 8, kSlotWalkerPair, 5, false },
};

void CycleLook(StoryDirector& director, int32_t kind)
{
    for (const LookCycle& cycle : kLookCycles)
    {
        if (cycle.kind != kind)
            continue;
        // A reference into the slot store, so the next line changes the slot itself. This is not a
        // SaveSlot, and the look is therefore not written to the preferences.
        int32_t& counter = StoryGlobals::Slot(cycle.slot);
        // Counted before the swap, because the swap has to show the new value: a pair slot going
        // from 5 to 0 shows pair 0 on this same tap.
        counter = NextInCycle(counter, cycle.last);
        if (kind == 3)
            director.PlayCue(12);
        SwapModel(director.walkerModelA);
        if (cycle.bothModels)
            SwapModel(director.walkerModelB);
    }
}

// The stand-use dial of kinds 5, 6 and 7: the stage's act, then the dial's position flips
// between 0 and 1. Other kinds do nothing here.
void UseDial(StoryDirector& director, FollowerLauncher* dial)
{
    // The orchard and cave checks go through SceneStageOf, while the walled orchard is compared
    // with the raw stage number. In stages without an act of their own, a dial of these kinds
    // still sounds its cue and flips.
    const int32_t stage = director.stage;
    switch (dial->kind)
    {
    case 5:
        director.PlayCue(kStandUseCue);
        if (SceneStageOf(stage) == kStageOrchard)
            Need(Need(director.switchObject)->GetComponent<ProgressSwitchStep>())->ToggleFollower();
        if (SceneStageOf(stage) == kStageCave)
            PlayerSprites(director)->ToggleAndFollow();
        if (stage == kStageWalledOrchard)
        {
            RandomAxisSpinner* spinner = Need(Need(director.spawnPoint6)->GetComponent<RandomAxisSpinner>());
            // Turns the spin around on each use: a speed above 1.0 becomes -222, and anything
            // else, -222 included, becomes 222.
            spinner->degreesPerSecond = spinner->degreesPerSecond > 1.0f ? -222.0f : 222.0f;
        }
        break;
    case 6:
        director.PlayCue(kStandUseCue);
        if (SceneStageOf(stage) == kStageCave)
        {
            Hide(director.animatedProp);
            StartRouteOf(director.routeProp);
            director.PlayCue(30);
        }
        if (stage == kStageWalledOrchard)
        {
            Object::Instantiate(director.animatedProp, Vector3 {}, Quaternion::get_identity());
            Need(Need(director.routeProp)->GetComponent<NamedTargetFollower>())->Begin();
            director.PlayCue(21);
        }
        break;
    case 7:
        director.PlayCue(kStandUseCue);
        if (stage == kStageWalledOrchard)
        {
            StartRouteOf(director.altCharacterA);
            Hide(director.altCharacterB);
            Hide(director.altCharacterC);
            Show(director.altCharacterAModel);
            director.PlayCue(7);
            Need(Need(director.characterB)->GetComponent<NavCharacter>())->WalkToWaypoint(2);
        }
        break;
    default:
        // Returns before the flip below, so a dial of another kind keeps its position.
        return;
    }
    dial->position = NextInCycle(dial->position, 1);
}

void UseStandPoint(StoryDirector& director, GameObject* tapped, StandPointMarker* marker)
{
    // The caller has checked busy. BusyStep comes first, so that further taps at the stand point
    // are held off while this use runs.
    director.BusyStep();
    director.SetWalkerABool(AnimParamActionA);
    director.PlayCue(kStandUseCue);
    if (SlerpRotatorB* rotator = Carried<SlerpRotatorB>(tapped))
        rotator->phase = 0;
    // UseDial sounds cue 13 again for kinds 5 to 7, and the hub's cue 9 comes after it, so a dial
    // used in the hub gives 13, 13, 9.
    if (FollowerLauncher* dial = Carried<FollowerLauncher>(tapped))
        UseDial(director, dial);
    if (SceneStageOf(director.stage) == kStageHub)
    {
        Show(director.wandererA);
        director.StartCoroutine(director.DelayedDeactivate());
        director.PlayCue(9);
    }
    // The used stand's own effect, where it has one: the hub well's splash.
    BurstParticlesOf(tapped, kStandUseParticles);
    PlayerFacer(director)->target = marker->lookTarget;
}

// A companion appears at altCharacterB's place for a while.
void ShowCompanion(StoryDirector& director, GameObject* companion)
{
    // Moved before it is shown, so the companion does not appear at its old place first.
    Need(companion)->get_transform()->set_position(Need(director.altCharacterB)->get_transform()->get_position());
    Show(companion);
    TimedDestroyer* timer = Need(companion->GetComponent<TimedDestroyer>());
    timer->delay = kCompanionSeconds;
    // Restarted after the delay is set, so the six seconds count from this use and not from an
    // earlier appearance.
    timer->Restart();
}

// A narration choice of the cliffs: the choice's narration, and every sixth use its companions.
void ChooseNarration(StoryDirector& director, TapChoiceMarker* choice)
{
    // Counts 1 to 5 only start the narration. The sixth use makes the count 6, goes on to the
    // companions and sets it back to 0, so the next use is a first one again.
    choice->useCount += 1;
    // The flags do not exclude each other and the last one set wins: choice1 with choice2 gives
    // narration 2. The companions below follow each flag on its own, so such an object shows both.
    if (choice->choice1)
        director.narrationChoice = 1;
    if (choice->choice2)
        director.narrationChoice = 2;
    if (choice->choice3)
        director.narrationChoice = 3;
    director.StartCoroutine(director.ChoiceNarration());
    if (choice->useCount <= 5)
        return;
    director.SetWalkerABool(AnimParamActionA);
    // Choices 2 and 3 also raise slot 17, in memory only; choice 1 does not.
    if (choice->choice1)
        ShowCompanion(director, director.wandererC);
    if (choice->choice2)
    {
        ShowCompanion(director, director.altCharacterA);
        StoryGlobals::Slot(17) += 1;
    }
    if (choice->choice3)
    {
        ShowCompanion(director, director.wandererB);
        StoryGlobals::Slot(17) += 1;
    }
    choice->useCount = 0;
}
}

namespace StoryTaps
{
void TapImpulse(StoryDirector&, GameObject* tapped)
{
    // Leaves tapHandled as it is, whether or not something was pushed.
    if (PhysicsImpulse* impulse = Carried<PhysicsImpulse>(tapped))
        impulse->Push();
}

void TapCaptionObject(StoryDirector& director, GameObject* tapped)
{
    // The follower goes first: when the object has both components, the timer is not touched and
    // keeps its delay.
    if (RangeFollower* follower = Carried<RangeFollower>(tapped))
        follower->PostCaptionAndHide();
    else if (TimedDestroyer* timer = Carried<TimedDestroyer>(tapped))
    {
        // Expires on its next frame.
        timer->delay = 0.0f;
        timer->Restart();
    }
    director.tapHandled = true;
}

void TapReaction(StoryDirector& director, GameObject* tapped)
{
    if (TapChoiceMarker* choice = Carried<TapChoiceMarker>(tapped))
    {
        // The grants come before the distance and reactionActive checks, so they are given from
        // any distance and while another reaction runs. With both flags set, slot 42 is saved
        // before slot 39.
        if (choice->grantsSlot42)
            director.SaveSlot(kSlotThirdMark, 1);
        if (choice->grantsSlot39)
        {
            director.SaveSlot(kSlotOrchardGate, 1);
            director.SendStoryEvent(EventStory28);
            director.PlayCue(7);
            Need(Need(director.characterB)->GetComponent<TargetFacer>())->target = director.get_gameObject();
        }
    }
    if (director.DistanceTo(tapped) < kReactionReach && !director.reactionActive)
    {
        // Raised here and tested above, so a second tap cannot start another routine and replace
        // this one's reactionTarget.
        director.reactionActive = true;
        director.StopWalking();
        director.SetPlayerModelsBool(AnimParamActionB);
        director.reactionTarget = tapped;
        director.StartCoroutine(director.TagReactionRoutine());
    }
    director.tapHandled = true;
}

void TapNavCharacter(StoryDirector& director, GameObject* tapped)
{
    NavCharacter* character = Carried<NavCharacter>(tapped);
    if (director.DistanceTo(tapped) < kReactionReach)
    {
        director.StopWalking();
        director.SetPlayerModelsBool(AnimParamActionB);
        if (character != nullptr)
            character->StartRoutine6();
        if (SceneStageOf(director.stage) == kStageHub)
            tapped->set_tag(GameText(TagSpent));
    }
    else
    {
        // A destination needs an agent on the navigation mesh and a live look target. When one is
        // lacking, the player still starts walking and the tap still counts as handled.
        if (Need(director.agent)->get_isOnNavMesh() && character != nullptr && Game::Alive(character->currentLookTarget))
        {
            director.agent->set_destination(character->currentLookTarget->get_position());
            Hide(director.destinationMarker);
        }
        director.StartWalking();
    }
    director.tapHandled = true;
}

void TapLauncher(StoryDirector& director, GameObject* tapped)
{
    FollowerLauncher* launcher = Carried<FollowerLauncher>(tapped);
    if (StandPointMarker* marker = Carried<StandPointMarker>(tapped))
    {
        if (AtStandPoint(director, marker, kStandReach))
        {
            // Busy is not asked at the stand point, so quick taps each launch and each move the
            // look on by one. The branch without a marker does wait for busy to clear, and it
            // ignores the distance.
            if (launcher != nullptr)
                launcher->Launch();
            if (Game::Alive(marker->lookTarget))
                PlayerFacer(director)->target = marker->lookTarget;
            if (launcher != nullptr)
                CycleLook(director, launcher->kind);
        }
        else
            WalkToStandPoint(director, marker);
    }
    else if (!director.busy)
    {
        director.BusyStep();
        if (launcher != nullptr)
        {
            launcher->Launch();
            if (launcher->kind == 0)
                director.PlayCue(30);
        }
        director.SetPlayerModelsBool(AnimParamActionA);
    }
    director.tapHandled = true;
}

void TapSpriteVariant(StoryDirector& director, GameObject* tapped)
{
    if (StandPointMarker* marker = Carried<StandPointMarker>(tapped))
    {
        if (AtStandPoint(director, marker, kSpriteReach))
        {
            director.SetWalkerABool(AnimParamActionB);
            if (SceneStageOf(director.stage) == kStageCave)
                PlayerSprites(director)->ShowNextVariant();
        }
        else
            WalkToStandPoint(director, marker);
    }
    director.tapHandled = true;
}

void TapStandPointObject(StoryDirector& director, GameObject* tapped, GameLiteral tag)
{
    if (StandPointMarker* marker = Carried<StandPointMarker>(tapped))
    {
        // Distance is asked before busy: a busy player who is too far is still sent to the stand
        // point, while a busy one already there gets no action. Both taps count as handled, as
        // does one with another tag.
        if (!AtStandPoint(director, marker, kStandReach))
            WalkToStandPoint(director, marker);
        else if (tag == TagStandReach && !director.busy)
        {
            director.BusyStep();
            director.SetWalkerABool(AnimParamActionC);
            if (SceneStageOf(director.stage) == kStageCave)
                PlayerSprites(director)->Advance(1);
        }
        else if (tag == TagStandUse && !director.busy)
            UseStandPoint(director, tapped, marker);
    }
    director.tapHandled = true;
}

void TapChoice(StoryDirector& director, GameObject* tapped)
{
    if (StandPointMarker* marker = Carried<StandPointMarker>(tapped))
    {
        if (!AtStandPoint(director, marker, kStandReach))
            WalkToStandPoint(director, marker);
        else if (!director.busy)
        {
            director.BusyStep();
            director.SetWalkerABool(AnimParamActionC);
            if (SceneStageOf(director.stage) == kStageCave)
                PlayerSprites(director)->Advance(0);
            if (director.stage == kStageCliffs)
            {
                // This value stands when the object's marker has no flag set. Without a
                // TapChoiceMarker no narration is started at all.
                director.narrationChoice = 2;
                if (TapChoiceMarker* choice = Carried<TapChoiceMarker>(tapped))
                    ChooseNarration(director, choice);
            }
        }
    }
    director.tapHandled = true;
}

void TapScatter(StoryDirector& director, GameObject* tapped)
{
    if (PhysicsScatter* scatter = Carried<PhysicsScatter>(tapped))
        scatter->Scatter();
    director.SetWalkerABool(AnimParamActionA);
    director.tapHandled = true;
}

void TapFollowerStart(StoryDirector& director, GameObject* tapped)
{
    if (NamedTargetFollower* follower = Carried<NamedTargetFollower>(tapped))
        follower->Begin();
    director.SetWalkerABool(AnimParamActionA);
    switch (director.stage)
    {
    case kStageRoadsEnd:
        director.PlayCue(2);
        break;
    case kStageFerryLanding:
        // Strictly above 5.0: at 5.5 revealObject2 takes the object's place, at 5.0 only cue 2
        // sounds.
        if (tapped->get_transform()->get_position().y > 5.0f)
        {
            director.PlayCue(22);
            SpawnAt(director.revealObject2, tapped);
            Hide(tapped);
        }
        else
            director.PlayCue(2);
        break;
    case kStageBellField:
        if (ProximityLookAt* look = Carried<ProximityLookAt>(tapped))
        {
            look->approachDistance = -5.1f;
            Hide(look->lookTarget);
        }
        director.PlayCue(22);
        SpawnAt(director.revealObject2, tapped);
        break;
    case kStageOrchard:
    case kStageOrchardGateOpen:
    case kStageOrchardWellOpen:
        // While busy the follower has still begun above, but cue 2 and a new busy step are left
        // out.
        if (!director.busy)
        {
            director.BusyStep();
            director.PlayCue(2);
        }
        break;
    default:
        break;
    }
    director.tapHandled = true;
}

void TapTweenCollider(StoryDirector& director, GameObject* tapped)
{
    if (TweenColliderHelper* helper = Carried<TweenColliderHelper>(tapped))
        helper->Toggle();
    director.PlayCue(10);
    director.tapHandled = true;
}

void TapWalkToStandPoint(StoryDirector& director, GameObject* tapped)
{
    StandPointMarker* marker = Carried<StandPointMarker>(tapped);
    // Returns without setting tapHandled when there is no marker or the player is nearer than 1.0.
    // The distance is to the tapped object here, not to its stand point.
    if (marker == nullptr || director.DistanceTo(tapped) < kStandPointWalk)
        return;
    director.tapHandled = true;
    WalkToStandPoint(director, marker);
}
}
