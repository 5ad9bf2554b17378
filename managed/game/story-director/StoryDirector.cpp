/*
 * Puts the player at the spawn point chosen for the scene, answers four UI events and registers
 * the director's fields and methods with the managed runtime. CacheComponents runs first, as
 * Awake, because PlacePlayerAtSpawn needs the agent it stores. Placement takes its index and the
 * companion's slot from StoryGlobals, while the mixer handlers go through globalsObject, which
 * must be set before they are called. Callers by name depend on the strings in the table at the
 * end, not on the C++ names.
 */
#include "managed/game/story-director/StoryDirector.h"

#include "Platform/ManagedRuntime/ClassLibrary/Collections/IEnumerator.h"
#include "managed/engine-api/ai/NavMeshAgent.h"
#include "managed/engine-api/audio/AudioMixer.h"
#include "managed/engine-api/audio/AudioSource.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-director/StorySlot.h"
#include "managed/ui-package/widgets/Slider.h"

using namespace VorelEngine;
using Game::Need;
using VorelEngine::AI::NavMeshAgent;

void StoryDirector::CacheComponents()
{
    agent = GetComponent<NavMeshAgent>();
}

GameObject* StoryDirector::SpawnPoint(int32_t index)
{
    switch (index)
    {
    case 1: return spawnPoint1;
    case 2: return spawnPoint2;
    case 3: return spawnPoint3;
    case 4: return spawnPoint4;
    case 5: return spawnPoint5;
    case 6: return spawnPoint6;
    case 7: return spawnPoint7;
    default: return nullptr;
    }
}

void StoryDirector::PlacePlayerAtSpawn()
{
    // An index of -3 or 0 becomes 1 in StoryGlobals itself, not just here, so later readers see 1
    // as well.
    if (StoryGlobals::spawnIndex <= 0)
        StoryGlobals::spawnIndex = 1;
    // An index of 8 or more skips the lookup, which would give null, and keeps currentSpawnPoint
    // as it was: null on a first call, the earlier point on a later one.
    if (StoryGlobals::spawnIndex >= 1 && StoryGlobals::spawnIndex <= 7)
        currentSpawnPoint = SpawnPoint(StoryGlobals::spawnIndex);
    // Checked after the index, so a live override wins over any index, even one outside 1 to 7.
    if (Game::Alive(spawnPointOverride))
        currentSpawnPoint = spawnPointOverride;
    if (Game::Alive(currentSpawnPoint))
    {
        Transform* spawn = currentSpawnPoint->get_transform();
        // Warp moves the agent straight to the point without walking a path. It takes a position
        // only, so the rotation is set separately below, on or off the mesh.
        if (Need(agent)->get_isOnNavMesh())
            agent->Warp(spawn->get_position());
        get_transform()->set_rotation(spawn->get_rotation());
    }
    if (Game::Alive(spawnCompanion) && StoryGlobals::Slot(kSlotCompanionAtSpawn) == 1)
    {
        spawnCompanion->SetActive(true);
        // This block runs even when the one above didn't, so the spawn point needs its own check:
        // with index 9, no override and no earlier point, the null reference is raised here, after
        // the companion has been activated.
        spawnCompanion->get_transform()->set_position(Need(currentSpawnPoint)->get_transform()->get_position());
    }
}

// The checks run from the inside out, first the object, then its StoryGlobals, then the mixer, so
// the first missing link stops the call. Nothing is cached: a changed globalsObject or mixer
// counts from the next call.
VorelEngine::Audio::AudioMixer* StoryDirector::GlobalsMixer()
{
    return Need(Need(Need(globalsObject)->GetComponent<StoryGlobals>())->mixer);
}

void StoryDirector::OnStartRoutineEvent()
{
    // Six steps of 0.25 s after the 2 s wait make 3.5 s, and a tally of 4 ends at 10. Nothing here
    // keeps a second event from starting an overlapping run.
    StartCoroutine(CountUpCaption(6));
}

// The flag menuOpen, not the panel's own active state, decides the direction: the first event
// takes it from false to true and shows the panel. It flips before the panel is checked, so it has
// already changed if a missing panel raises the null reference.
void StoryDirector::OnActivateEvent()
{
    const bool wasOpen = menuOpen;
    menuOpen = !menuOpen;
    Need(menuPanel)->SetActive(!wasOpen);
}

// The value goes to the mixer as it comes, with no clamp or conversion, and without the preview
// sound of OnMixerRoutineEvent.
void StoryDirector::OnMixerEvent(float value)
{
    GlobalsMixer()->SetFloat(GameText(TextMixerParamA), value);
}

void StoryDirector::OnMixerRoutineEvent(float value)
{
    GlobalsMixer()->SetFloat(GameText(TextMixerParamB), value);
    // If a dragged slider sends 30 events within a second, each one sets the level above, but only
    // the first starts the cue routine. MixerReadAndActivate holds the same flag while it moves
    // the sliders, so filling them in makes no sound.
    if (!mixerPreviewPending)
    {
        StartCoroutine(ClearBusyWithCue());
        // ClearBusyWithCue releases this flag after its wait of a second, so setting it after the
        // start is early enough. If the routine released it before its first wait, this line could
        // set it again and block later previews.
        mixerPreviewPending = true;
    }
}

// Each entry ties a runtime name to a member, the fields in the struct's order. The struct's last
// five fields, touchOnHud to walkAim, have no entry here, so this table offers no access to them
// by name.
ORVANE_CLASS(StoryDirector, "", "StoryDirector", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(stage, kOrvaneFieldPublic);
    ORVANE_FIELD(spawnPoint1, kOrvaneFieldPublic);
    ORVANE_FIELD(spawnPoint2, kOrvaneFieldPublic);
    ORVANE_FIELD(spawnPoint3, kOrvaneFieldPublic);
    ORVANE_FIELD(spawnPoint4, kOrvaneFieldPublic);
    ORVANE_FIELD(spawnPoint5, kOrvaneFieldPublic);
    ORVANE_FIELD(spawnPoint6, kOrvaneFieldPublic);
    ORVANE_FIELD(spawnPoint7, kOrvaneFieldPublic);
    ORVANE_FIELD(spawnPointOverride, kOrvaneFieldPublic);
    ORVANE_FIELD(walkerModelA, kOrvaneFieldPublic);
    ORVANE_FIELD(walkerModelB, kOrvaneFieldPublic);
    ORVANE_FIELD(remainingDistance, kOrvaneFieldPublic);
    ORVANE_FIELD(stageProp1, kOrvaneFieldPublic);
    ORVANE_FIELD(stageProp2, kOrvaneFieldPublic);
    ORVANE_FIELD(walking, kOrvaneFieldPublic);
    // Run-time fields carry the same public flag as the scene's references, so the table doesn't
    // tell them apart; whatever agent held before is replaced by CacheComponents.
    ORVANE_FIELD(agent, kOrvaneFieldPublic);
    ORVANE_FIELD(destinationMarker, kOrvaneFieldPublic);
    ORVANE_FIELD(chosenReactionTemplate, kOrvaneFieldPublic);
    ORVANE_FIELD(revealObject1, kOrvaneFieldPublic);
    ORVANE_FIELD(revealObject2, kOrvaneFieldPublic);
    ORVANE_FIELD(revealObject3, kOrvaneFieldPublic);
    ORVANE_FIELD(reactionTemplate09, kOrvaneFieldPublic);
    ORVANE_FIELD(reactionTemplate08, kOrvaneFieldPublic);
    ORVANE_FIELD(reactionTemplate06, kOrvaneFieldPublic);
    ORVANE_FIELD(reactionTemplate05, kOrvaneFieldPublic);
    ORVANE_FIELD(reactionTemplate10, kOrvaneFieldPublic);
    ORVANE_FIELD(reactionTemplate11, kOrvaneFieldPublic);
    ORVANE_FIELD(reactionTemplate12, kOrvaneFieldPublic);
    ORVANE_FIELD(reactionTemplate13, kOrvaneFieldPublic);
    ORVANE_FIELD(respawnPrefab, kOrvaneFieldPublic);
    ORVANE_FIELD(reactionTemplate03, kOrvaneFieldPublic);
    ORVANE_FIELD(reactionTemplate04, kOrvaneFieldPublic);
    ORVANE_FIELD(spawnPrefab, kOrvaneFieldPublic);
    ORVANE_FIELD(characterA, kOrvaneFieldPublic);
    ORVANE_FIELD(characterB, kOrvaneFieldPublic);
    ORVANE_FIELD(characterC, kOrvaneFieldPublic);
    ORVANE_FIELD(characterAModel, kOrvaneFieldPublic);
    ORVANE_FIELD(characterBModel, kOrvaneFieldPublic);
    ORVANE_FIELD(characterCModel, kOrvaneFieldPublic);
    ORVANE_FIELD(flaggedFollowUpA, kOrvaneFieldPublic);
    ORVANE_FIELD(flaggedFollowUpB, kOrvaneFieldPublic);
    ORVANE_FIELD(randomFollowUp0, kOrvaneFieldPublic);
    ORVANE_FIELD(randomFollowUp1, kOrvaneFieldPublic);
    ORVANE_FIELD(randomFollowUp2, kOrvaneFieldPublic);
    ORVANE_FIELD(randomFollowUp3, kOrvaneFieldPublic);
    ORVANE_FIELD(randomFollowUp4, kOrvaneFieldPublic);
    ORVANE_FIELD(randomFollowUp5, kOrvaneFieldPublic);
    ORVANE_FIELD(randomFollowUp6, kOrvaneFieldPublic);
    ORVANE_FIELD(randomFollowUp7, kOrvaneFieldPublic);
    ORVANE_FIELD(switchObject, kOrvaneFieldPublic);
    ORVANE_FIELD(animatedProp, kOrvaneFieldPublic);
    ORVANE_FIELD(routeProp, kOrvaneFieldPublic);
    ORVANE_FIELD(altCharacterA, kOrvaneFieldPublic);
    ORVANE_FIELD(altCharacterB, kOrvaneFieldPublic);
    ORVANE_FIELD(altCharacterC, kOrvaneFieldPublic);
    ORVANE_FIELD(altCharacterAModel, kOrvaneFieldPublic);
    ORVANE_FIELD(altCharacterBModel, kOrvaneFieldPublic);
    ORVANE_FIELD(altCharacterCModel, kOrvaneFieldPublic);
    ORVANE_FIELD(stageProp3, kOrvaneFieldPublic);
    ORVANE_FIELD(stageProp4, kOrvaneFieldPublic);
    ORVANE_FIELD(wandererA, kOrvaneFieldPublic);
    ORVANE_FIELD(wandererB, kOrvaneFieldPublic);
    ORVANE_FIELD(wandererC, kOrvaneFieldPublic);
    ORVANE_FIELD(wandererD, kOrvaneFieldPublic);
    ORVANE_FIELD(stageProp5, kOrvaneFieldPublic);
    ORVANE_FIELD(stageProp6, kOrvaneFieldPublic);
    ORVANE_FIELD(stageProp7, kOrvaneFieldPublic);
    ORVANE_FIELD(spawnCompanion, kOrvaneFieldPublic);
    ORVANE_FIELD(visitVariant0, kOrvaneFieldPublic);
    ORVANE_FIELD(visitVariant1, kOrvaneFieldPublic);
    ORVANE_FIELD(visitVariant2, kOrvaneFieldPublic);
    ORVANE_FIELD(globalsObject, kOrvaneFieldPublic);
    ORVANE_FIELD(menuPanel, kOrvaneFieldPublic);
    ORVANE_FIELD(mixerPanel, kOrvaneFieldPublic);
    ORVANE_FIELD(mixerSliderB, kOrvaneFieldPublic);
    ORVANE_FIELD(mixerSliderA, kOrvaneFieldPublic);
    ORVANE_FIELD(reactionTarget, kOrvaneFieldPublic);
    ORVANE_FIELD(followUpRoll, kOrvaneFieldPublic);
    ORVANE_FIELD(chosenFollowUp, kOrvaneFieldPublic);
    ORVANE_FIELD(reactionActive, kOrvaneFieldPublic);
    ORVANE_FIELD(busy, kOrvaneFieldPublic);
    ORVANE_FIELD(tapHandled, kOrvaneFieldPublic);
    ORVANE_FIELD(groundTapPending, kOrvaneFieldPublic);
    ORVANE_FIELD(groundTapPoint, kOrvaneFieldPublic);
    ORVANE_FIELD(narrationOpenA, kOrvaneFieldPublic);
    ORVANE_FIELD(narrationOpenB, kOrvaneFieldPublic);
    ORVANE_FIELD(narrationOpenC, kOrvaneFieldPublic);
    ORVANE_FIELD(currentSpawnPoint, kOrvaneFieldPublic);
    ORVANE_FIELD(idleFrames, kOrvaneFieldPublic);
    ORVANE_FIELD(idleVariant, kOrvaneFieldPublic);
    ORVANE_FIELD(respawnCheckFrames, kOrvaneFieldPublic);
    ORVANE_FIELD(inRegionA, kOrvaneFieldPublic);
    ORVANE_FIELD(inRegionB, kOrvaneFieldPublic);
    ORVANE_FIELD(narrationChoice, kOrvaneFieldPublic);
    ORVANE_FIELD(applyCount, kOrvaneFieldPublic);
    ORVANE_FIELD(menuOpen, kOrvaneFieldPublic);
    ORVANE_FIELD(footstepSource, kOrvaneFieldPublic);
    ORVANE_FIELD(mixerPreviewPending, kOrvaneFieldPublic);
    ORVANE_METHOD("Awake", &StoryDirector::CacheComponents, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("RestoreStoryState", &StoryDirector::RestoreStoryState, kOrvaneInstance, kOrvaneNotVirtual);
    // Start and RestoreStoryState lead to the same function, as Update and Tick do below. A call
    // by its own name on top of the Start message would therefore count the visit twice.
    ORVANE_METHOD("Start", &StoryDirector::RestoreStoryState, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Tick", &StoryDirector::Tick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Update", &StoryDirector::Tick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("PlacePlayerAtSpawn", &StoryDirector::PlacePlayerAtSpawn, kOrvaneInstance, kOrvaneNotVirtual);
    // UI events find these four handlers by string. Renaming the C++ method only needs a new
    // pointer here, while a changed string leaves the event without its handler.
    ORVANE_METHOD("OnStartRoutineEvent", &StoryDirector::OnStartRoutineEvent, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnActivateEvent", &StoryDirector::OnActivateEvent, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnMixerEvent", &StoryDirector::OnMixerEvent, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnMixerRoutineEvent", &StoryDirector::OnMixerRoutineEvent, kOrvaneInstance, kOrvaneNotVirtual);
    // From here on the entries are routines: a call returns an enumerator, and its steps run as
    // StartCoroutine drives it.
    ORVANE_METHOD("ClearBusyAfterDelay", &StoryDirector::ClearBusyAfterDelay, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ClearBusyWithCue", &StoryDirector::ClearBusyWithCue, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("DelayedDeactivate", &StoryDirector::DelayedDeactivate, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EnableAfterTimeout", &StoryDirector::EnableAfterTimeout, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("DelayedAnimatorBoolA", &StoryDirector::DelayedAnimatorBoolA, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("DelayedAnimatorBoolB", &StoryDirector::DelayedAnimatorBoolB, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ClearFacingTarget", &StoryDirector::ClearFacingTarget, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("DelayedCompanionWalk", &StoryDirector::DelayedCompanionWalk, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ResetAnimatorFloats", &StoryDirector::ResetAnimatorFloats, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("PatrolToggleA", &StoryDirector::PatrolToggleA, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("PatrolToggleB", &StoryDirector::PatrolToggleB, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("PatrolToggleC", &StoryDirector::PatrolToggleC, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("RepeatCompanionWalk", &StoryDirector::RepeatCompanionWalk, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AmbientAnimatorLoop", &StoryDirector::AmbientAnimatorLoop, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("FollowerDetour", &StoryDirector::FollowerDetour, kOrvaneInstance, kOrvaneNotVirtual);
    // This and the next two are static: they work on the shared tally and need no director, and
    // the flag has to match the declaration in the struct.
    ORVANE_METHOD("CountUpCaption", &StoryDirector::CountUpCaption, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("CountDownCaption", &StoryDirector::CountDownCaption, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ShowAndDecrementCounter", &StoryDirector::ShowAndDecrementCounter, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("MixerReadAndActivate", &StoryDirector::MixerReadAndActivate, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("CompanionFetchA", &StoryDirector::CompanionFetchA, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("CompanionFetchB", &StoryDirector::CompanionFetchB, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ReplaceWithSpawn", &StoryDirector::ReplaceWithSpawn, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ApplyChoiceAndSpawn", &StoryDirector::ApplyChoiceAndSpawn, kOrvaneInstance, kOrvaneNotVirtual);
    // Takes its target from reactionTarget, as ChoiceNarration takes narrationChoice, and not from
    // an argument; a value changed while a run waits is the one its next step sees.
    ORVANE_METHOD("TagReactionRoutine", &StoryDirector::TagReactionRoutine, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ChoiceNarration", &StoryDirector::ChoiceNarration, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("RestoreFacingRange", &StoryDirector::RestoreFacingRange, kOrvaneInstance, kOrvaneNotVirtual);
}
