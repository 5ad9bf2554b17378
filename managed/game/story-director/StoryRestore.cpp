// The director's second set-up: brings a scene authored in its first state in line with the saved
// progress. The rules are ordered data read by one interpreter; each clause re-reads the stage,
// which an earlier clause may have switched to a variant stage. A step that meets a missing
// object or a stage without a visit counter is logged and skipped; the rest still runs.
#include "managed/game/story-director/StoryDirector.h"

#include <initializer_list>

#include "managed/engine-api/audio/AudioSource.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-director/StorySlot.h"
#include "managed/game/story-director/StoryStage.h"
#include "managed/game/story-world/StoryActions.h"
#include "managed/game/story-world/camera-and-effects/CameraControllers.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/game/story-world/overlays/NarrationOverlay.h"
#include "managed/game/story-world/steps/ProgressSwitchStep.h"
#include "managed/game/story-world/steps/ProximityTriggers.h"

using namespace VorelEngine;
using Game::Hide;
using Game::Need;
using Game::Show;

namespace
{
// Reads the live slot rather than a copy, so a clause sees what an earlier clause stored in the
// same pass.
int32_t S(int32_t n)
{
    return StoryGlobals::Slot(n);
}

NavCharacter* CharacterOf(GameObject* object)
{
    // Both the object and its component are required. If either is missing, the clause ends there
    // and its remaining actions are skipped.
    return Need(Need(object)->GetComponent<NavCharacter>());
}

void WalkTo(GameObject* character, int32_t waypoint)
{
    CharacterOf(character)->WalkToWaypoint(waypoint);
}

// The character's field takes its alternate, which the rules after it and the per-frame step use.
void SwapA(StoryDirector* d)
{
    // The hiding must come before the field changes, or the old character would stay in view.
    // Afterwards characterA and altCharacterA name the same object, so a later action on either
    // one reaches the alternate.
    Hide(d->characterA);
    Show(d->altCharacterA);
    d->characterA = d->altCharacterA;
    d->characterAModel = d->altCharacterAModel;
}

void SwapB(StoryDirector* d)
{
    // At the ford this swap comes before the rules that hide characterB or send it walking, so
    // those act on the alternate once the raft clause has fired.
    Hide(d->characterB);
    Show(d->altCharacterB);
    d->characterB = d->altCharacterB;
    d->characterBModel = d->altCharacterBModel;
}

void SwapC(StoryDirector* d)
{
    // The cave's rule for slot 100 uses this; the clause after it works on characterA, which this
    // swap leaves alone.
    Hide(d->characterC);
    Show(d->altCharacterC);
    d->characterC = d->altCharacterC;
    d->characterCModel = d->altCharacterCModel;
}

int32_t VisitCount(int32_t stage)
{
    // CountVisit has already run when the rules and stage actions ask, so the current visit is
    // included and the value for a counted stage is 0, 1 or 2.
    return (*StoryGlobals::stageVisitCounts)[stage];
}

// One condition with its actions. `otherwise` runs the clause only when the clause before it did
// not fire.
struct Clause
{
    // Clause must stay an aggregate: the arrays behind these lists then live as long as kRules.
    // With a constructor taking the list, they would be gone once the table was built.
    std::initializer_list<int32_t> stages;
    // A plain function pointer, so the lambdas can capture nothing and take their state from the
    // director and the globals.
    bool (*condition)(StoryDirector*);
    void (*actions)(StoryDirector*);
    bool otherwise = false;
};

using D = StoryDirector*;

// The order of the clauses is part of the rules. At the ford, slots 31 and 37 at 1 with the
// orchard gate not at 1 switch the stage to the moored raft; the next clause lists the plain ford
// alone and no longer fires, while those listing both stages still do. At the hub, a garden slot
// of 1 is stored as 3, and the following clause acts on that 3 in the same pass.
const Clause kRules[] = {
    { { kStageFerryLanding }, [](D) { return S(kSlotFerrymanWork) == 3; }, [](D d) { Hide(d->characterB); } },
    { { kStageRoadsEnd }, [](D) { return S(kSlotMendedBridge) == 3; }, [](D d) { Show(d->stageProp3); Hide(d->stageProp4); } },
    { { kStageLighthouseSteps }, [](D) { return S(kSlotErrandsOfC) == 1; }, [](D d) { Hide(d->routeProp); Show(d->altCharacterA); } },
    { { kStageLighthouseSteps }, [](D) { return S(kSlotErrandsOfC) == 3; },
        [](D d) { Hide(d->routeProp); Hide(d->altCharacterB); Show(d->altCharacterC); Show(d->animatedProp); } },
    { { kStageBellField }, [](D) { return S(43) == 1; }, [](D d) { Show(d->stageProp3); } },
    { { kStageBellField }, [](D) { return S(kSlotErrandsOfC) == 3; }, [](D d) { Show(d->wandererA); } },
    { { kStageBellField }, [](D d) { return Object::op_Equality(d->currentSpawnPoint, d->spawnPoint2); },
        [](D d) { Show(d->wandererB); } },
    { { kStageFord }, [](D) { return S(28) != 0; }, [](D d) { Hide(d->altCharacterAModel); } },
    { { kStageFord }, [](D) { return S(31) == 1 && S(37) == 1 && S(kSlotOrchardGate) != 1; },
        [](D d) { d->stage = kStageFordRaftMoored; SwapB(d); Show(d->stageProp3); Hide(d->stageProp4); } },
    { { kStageFord }, [](D) { return S(29) == 1; }, [](D d) { Hide(d->stageProp4); Show(d->routeProp); } },
    { { kStageFordRaftMoored, kStageFord }, [](D) { return StoryGlobals::spawnIndex == 2; },
        [](D d) { Hide(d->characterB); } },
    { { kStageFordRaftMoored, kStageFord }, [](D) { return S(kSlotLampStory) == 3; },
        [](D d)
        {
            Show(d->altCharacterA);
            // The alternate is shown either way; the moved spawn points and the walk need slot 29
            // at 1 as well.
            if (S(29) != 1)
                return;
            // Copies positions only, so the spawn points keep their own rotation.
            Need(d->spawnPoint3)->get_transform()->set_position(Need(d->spawnPoint4)->get_transform()->get_position());
            Need(d->spawnPoint5)->get_transform()->set_position(Need(d->spawnPoint6)->get_transform()->get_position());
            WalkTo(d->characterB, 2);
        } },
    { { kStageFordRaftMoored, kStageFord }, [](D) { return S(kSlotLilyPicked) == 1; }, [](D d) { Hide(d->animatedProp); } },
    { { kStageCliffs }, [](D) { return S(kSlotErrandsOfC) == 3; }, [](D d) { Hide(d->wandererD); Show(d->stageProp3); } },
    { { kStageCliffs }, [](D) { return S(43) == 1; },
        [](D d) { Hide(d->characterB); d->StartCoroutine(d->AmbientAnimatorLoop()); } },
    { { kStageCliffs }, [](D) { return !(S(70) == 3 && S(31) != 1); }, [](D d) { WalkTo(d->characterB, 1); } },
    { { kStageCliffs }, [](D) { return StoryGlobals::spawnIndex == 2 && S(75) == 0; }, [](D) { StoryGlobals::StoreSlot(75, 1); } },
    { { kStageOrchard }, [](D) { return S(kSlotOrchardGate) == 1 && S(kSlotSecondAErrand) != 3; },
        [](D d) { d->stage = kStageOrchardGateOpen; SwapA(d); Show(d->stageProp3); Hide(d->wandererD); Hide(d->stageProp4); } },
    { { kStageOrchard }, [](D) { return S(kSlotOrchardGate) == 1 && S(kSlotSecondAErrand) == 3 && S(kSlotOrchardWell) == 0; },
        [](D d) { Show(d->stageProp3); Hide(d->wandererD); Hide(d->stageProp4); } },
    { { kStageWalledOrchard }, [](D) { return S(kSlotHarbourFilled) == 2; },
        [](D d)
        {
            for (GameObject* wanderer : { d->wandererC, d->wandererD })
            {
                StartRouteOf(Need(wanderer));
                // Needs no check of its own, since the line above has already required the
                // wanderer.
                wanderer->set_tag(GameText(TagSpent));
            }
        } },
    { { kStageWalledOrchard }, [](D) { return S(78) == 1; },
        [](D d) { Hide(d->stageProp4); Hide(d->characterC); Hide(d->altCharacterCModel); } },
    { { kStageWalledOrchard }, [](D) { return S(37) != 0 && S(78) == 0; },
        [](D d) { Show(d->altCharacterAModel); Hide(d->altCharacterCModel); } },
    { { kStageHarbour }, [](D) { return S(kSlotHarbourFilled) == 0; },
        [](D d)
        {
            for (GameObject* shown : { d->altCharacterA, d->wandererA, d->wandererB, d->wandererC, d->wandererD })
                Show(shown);
            // Moving the slot from 0 to 1 keeps this clause from firing again on the next visit.
            // The bulk save has already run by now, so the value reaches the preferences through
            // StoreSlot.
            StoryGlobals::StoreSlot(kSlotHarbourFilled, 1);
        } },
    { { kStageHarbour }, [](D) { return S(31) == 1 && S(37) == 1 && S(kSlotOrchardGate) != 1; }, [](D d) { Show(d->spawnPoint5); } },
    { { kStageHarbour }, [](D) { return S(kSlotLampStory) == 1; },
        [](D d)
        {
            Show(d->altCharacterB);
            Need(d->characterA)->set_tag(GameText(TagSpent));
            CharacterOf(d->characterA)->waypoint2 = d->altCharacterC;
            // characterA can be used directly here because the two lines above have already
            // required it; the TargetFacer still needs its own check.
            Need(d->characterA->GetComponent<TargetFacer>())->range = 10.0f;
        },
        true },
    { { kStageHarbour }, [](D) { return S(78) == 1; }, [](D d) { Show(d->characterC); Show(d->routeProp); Hide(d->stageProp4); } },
    { { kStageHarbour }, [](D) { return S(kSlotCliffsStory) == 3; }, [](D d) { Show(d->stageProp3); Hide(d->altCharacterAModel); } },
    { { kStageHarbour }, [](D) { return S(59) == 2; }, [](D d) { Show(d->spawnPoint7); } },
    { { kStageHub }, [](D) { return S(kSlotHubGarden) == 1; }, [](D) { StoryGlobals::StoreSlot(kSlotHubGarden, 3); } },
    { { kStageHub }, [](D) { return S(kSlotHubGarden) == 3; }, [](D d) { Hide(d->stageProp4); Show(d->stageProp2); } },
    { { kStageHub }, [](D) { return S(kSlotOrchardGate) == 1 && S(kSlotOrchardWell) != 1; },
        [](D d)
        {
            // From here on the clauses for the plain hub no longer match, and neither does the hub
            // block in RunStageSetActions.
            d->stage = kStageHubGateOpen;
            Show(d->stageProp3);
            Hide(d->stageProp4);
            Show(d->wandererD);
            Need(Need(d->characterB)->GetComponent<ProximityAnimator>())->set_enabled(true);
            CharacterOf(d->characterB)->runPatrolLoop = false;
        } },
    { { kStageOrchard, kStageOrchardGateOpen, kStageOrchardWellOpen }, [](D) { return S(103) == 3 && S(kSlotCompanionAtSpawn) == 0; },
        [](D d) { Show(d->stageProp5); Hide(d->stageProp6); } },
    { { kStageCave }, [](D) { return S(76) == 1 && S(103) != 3; },
        [](D d) { Show(d->stageProp5); Need(d->stageProp7)->set_tag(GameText(TagTappableA)); } },
    { { kStageCave }, [](D) { return S(kSlotThirdMark) == 1 && S(43) != 1; },
        [](D d)
        {
            // Leaving the plain cave stage shuts out the two clauses that follow, so SwapC cannot
            // run on top of this swap.
            d->stage = kStageCaveSidePassage;
            SwapA(d);
            Show(d->stageProp3);
            Hide(d->stageProp4);
            Hide(d->wandererD);
            Show(d->spawnPoint2);
        } },
    { { kStageCave }, [](D) { return S(100) == 1; }, [](D d) { d->stage = kStageCaveOtherC; SwapC(d); } },
    { { kStageCaveOtherC, kStageCave }, [](D) { return S(43) != 0; },
        [](D d)
        {
            Hide(d->stageProp4);
            Show(Need(Need(d->characterA)->GetComponent<NarrationOverlay>())->lineObject);
        } },
    { { kStageOrchard }, [](D) { return S(kSlotOrchardWell) == 1 && S(kSlotThirdMark) != 1; },
        [](D d) { d->stage = kStageOrchardWellOpen; Hide(d->characterC); Hide(d->wandererD); Show(d->altCharacterB); } },
    { { kStageHub }, [](D) { return S(kSlotOrchardWell) == 1 && S(kSlotThirdMark) != 1; },
        [](D d)
        {
            // Cannot meet the gate clause above in one pass: that one needs the well slot to
            // differ from 1, this one needs it at 1.
            d->stage = kStageHubWellOpen;
            Show(d->altCharacterC);
            Hide(d->characterA);
            Hide(d->characterB);
            Hide(d->stageProp4);
            Show(d->wandererD);
        } },
    { { kStageHub }, [](D) { return S(100) == 3; }, [](D d) { Show(d->altCharacterB); } },
    { { kStageHub }, [](D) { return S(kSlotThirdMark) == 1 && S(kSlotHubGarden) == 0; },
        [](D d) { Hide(d->stageProp4); Show(d->wandererD); } },
    { { kStageWindmillHill }, [](D) { return S(64) == 3; },
        [](D d)
        {
            Show(d->stageProp3);
            // The counter runs 1, 2, 0 and then 1 again, so slot 65 is cleared on one visit in
            // three, not on each of them.
            if (VisitCount(kStageWindmillHill) == 1)
                StoryGlobals::StoreSlot(65, 0);
        } },
    { { kStageWindmillHill }, [](D) { return S(31) == 0; }, [](D d) { Hide(d->characterA); } },
    { { kStageWindmillHill }, [](D) { return S(43) == 1; },
        [](D d) { Hide(d->characterA); d->StartCoroutine(d->AmbientAnimatorLoop()); } },
    { { kStageWindmillHill },
        [](D)
        {
            // Two separate cases. Errand at 3 with the well at 0 passes by the first line. With
            // the well at 1, the second line decides: third mark 1 and slot 43 at 0 passes, while
            // both at 1 fails.
            return (S(kSlotSecondAErrand) == 3 && S(kSlotOrchardWell) != 1)
                || (S(kSlotOrchardWell) == 1 && (S(kSlotThirdMark) != 1 || S(43) != 1));
        },
        [](D d) { Hide(d->animatedProp); Hide(d->stageProp4); SwapA(d); } },
};

bool InStages(int32_t stage, std::initializer_list<int32_t> stages)
{
    for (int32_t listed : stages)
    {
        if (listed == stage)
            return true;
    }
    return false;
}

void CountVisit(StoryDirector* d)
{
    // Runs before the rules, so the visit is counted for the stage the scene was authored with and
    // not for a variant. The reference writes straight into the shared table.
    int32_t& visits = (*StoryGlobals::stageVisitCounts)[d->stage];
    visits += 1;
    // Must come before the lookup below, which has three entries: a count of 2 becomes 3 and wraps
    // to 0. Starting from 0, the first visit shows visitVariant1, the second visitVariant2 and the
    // third visitVariant0.
    if (visits >= 3)
        visits = 0;
    GameObject* const variants[] = { d->visitVariant0, d->visitVariant1, d->visitVariant2 };
    // A scene may leave a variant unset; the visit is still counted.
    if (Game::Alive(variants[visits]))
        variants[visits]->SetActive(true);
}

void ApplyRules(StoryDirector* d)
{
    bool lastFired = false;
    for (const Clause& clause : kRules)
    {
        // Skips the alternative after a clause that fired. The skipped clause itself counts as not
        // fired, so a second alternative in a row would be tried on its own condition.
        if (clause.otherwise && lastFired)
        {
            lastFired = false;
            continue;
        }
        lastFired = false;
        // Each clause gets its own guard, so a failure costs the rest of that clause and not the
        // ones after it.
        Game::RunLogged(d, [&] {
            // The stage is tested first, so conditions that belong to other scenes are not
            // evaluated.
            if (!InStages(d->stage, clause.stages) || !clause.condition(d))
                return;
            // Set before the actions run, so a clause that fails halfway still holds back its
            // alternative.
            lastFired = true;
            clause.actions(d);
        });
    }
}

void RunStageSetActions(StoryDirector* d)
{
    // Read after the rules, so it may be a variant. Blocks that compare it directly are skipped
    // once a rule has switched the stage; the others go through SceneStageOf.
    const int32_t stage = d->stage;
    if (SceneStageOf(stage) == kStageCave && S(kSlotCaveCart) != 0)
    {
        Game::RunLogged(d, [&] {
            Hide(d->animatedProp);
            StartRouteOf(Need(d->routeProp));
        });
    }
    if (SceneStageOf(stage) == kStageOrchard)
    {
        Game::RunLogged(d, [&] {
            // Comes first in its block, so a missing switch also leaves wandererC as it is.
            Need(Need(d->switchObject)->GetComponent<ProgressSwitchStep>())->ApplyStageState();
            if (S(kSlotWellFollower) != 0)
                Hide(d->wandererC);
        });
    }
    if (SceneStageOf(stage) == kStageHub && S(77) != 0)
        Game::RunLogged(d, [&] { Hide(d->switchObject); });
    if (stage == kStageHub)
    {
        Game::RunLogged(d, [&] {
            // Started before the early return below, so it runs whatever the third mark says.
            d->StartCoroutine(d->EnableAfterTimeout());
            if (S(kSlotThirdMark) == 1)
                return;
            GameObject* const models[] = { d->altCharacterAModel, d->altCharacterBModel, d->altCharacterCModel };
            // The visit count picks one of the three models: a count of 2 shows
            // altCharacterCModel. With a tally of 2 or less the loop below hides all three again,
            // including the one just shown.
            Show(models[VisitCount(kStageHub)]);
            if (S(kSlotTally) <= 2)
            {
                for (GameObject* model : models)
                    Hide(model);
            }
        });
    }
    if (stage == kStageMill && S(kSlotOrchardGate) == 1)
    {
        Game::RunLogged(d, [&] {
            Hide(d->characterA);
            Show(d->animatedProp);
            Hide(d->routeProp);
        });
    }
    // The footstep source is looked up by RestoreStoryState just before this function is called.
    if (stage == kStageLampRoom || stage == kStageGalleryWalk)
        Game::RunLogged(d, [&] { Need(d->footstepSource)->Play(); });
}
}

void StoryDirector::RestoreStoryState()
{
    globalsObject = GameObject::Find(GameText(ObjectGlobals));
    StartCoroutine(MixerReadAndActivate());
    StoryGlobals::transitionFlag = false;
    // Saves the stage before a rule can switch it, so the preferences get the authored stage. In
    // area 0 the call writes nothing.
    StoryGlobals::SaveProgress(stage);
    Game::RunLogged(this, [&] { CountVisit(this); });
    ApplyRules(this);
    // Follows the rules so that a variant stage is published, and precedes the mixer call, which
    // picks its snapshot from this value.
    StoryGlobals::storyStage = stage;
    // Without a live globals object the mixer stays as it is and the restore goes on.
    if (Game::Alive(globalsObject))
        Game::RunLogged(this, [&] { Need(globalsObject->GetComponent<StoryGlobals>())->TransitionToSnapshot(); });
    footstepSource = GetComponent<AudioSource>();
    RunStageSetActions(this);
}
