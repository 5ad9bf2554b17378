// The story director's timed routines: delayed clears and hides, patrol toggles, companion
// walks and fetches, tally captions, the mixer sliders' first values and the spawning steps.
#include "managed/game/story-director/StoryDirector.h"

#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/animation/Animator.h"
#include "managed/engine-api/audio/AudioMixer.h"
#include "managed/engine-api/math/Random.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-director/StorySlot.h"
#include "managed/game/story-director/StoryStage.h"
#include "managed/game/story-world/StoryActions.h"
#include "managed/game/story-world/camera-and-effects/CameraControllers.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/game/story-world/movers/AmbientAnimator.h"
#include "managed/game/story-world/movers/Followers.h"
#include "managed/game/story-world/steps/ActivationSwitches.h"
#include "managed/ui-package/widgets/Slider.h"

using namespace VorelEngine;
using Game::Hide;
using Game::Need;
using Game::Show;
using Game::Seconds;

namespace
{
constexpr int32_t kPreviewCue = 0;   // one preview of a new mixer level, a second after it was asked for

// Both the object and its component go through Need, so callers use the result without a check.
// TogglePatrol looks the component up itself, because there a missing one is allowed.
NavCharacter* CharacterOf(GameObject* object)
{
    return Need(Need(object)->GetComponent<NavCharacter>());
}

// The text is built from the tally at the moment of the call, so change the slot first and post
// afterwards.
void PostTally()
{
    StoryGlobals::PostCaption(TallyText());
}

// Sends the character on to waypoint 2 by way of the object, facing it.
void FetchWith(GameObject* character, GameObject* fetched)
{
    NavCharacter* walker = CharacterOf(character);
    Transform* look = Need(fetched)->get_transform();
    // Both waypoints and both look targets get the same object, so a later switch between index 1
    // and 2, as TogglePatrol makes, still leads to it.
    walker->waypoint1 = fetched;
    walker->waypoint2 = fetched;
    walker->lookTarget1 = look;
    walker->lookTarget2 = look;
    walker->WalkToWaypoint(2);
}

// The stage is read once, before the wait. Started in kStageWalledOrchard, busy lasts 2 seconds
// even if the stage changes meanwhile; started in another stage, it lasts 1 second.
OrvaneCoroutine ClearBusy(StoryDirector* self)
{
    co_yield Seconds(self->stage == kStageWalledOrchard ? 2.0f : 1.0f);
    self->busy = false;
}

// The flag stays up until the cue has played, so slider moves during that second ask for no second
// preview.
OrvaneCoroutine PreviewCue(StoryDirector* self)
{
    co_yield Seconds(1.0f);
    PlayStoryCue(self->globalsObject, kPreviewCue);
    self->mixerPreviewPending = false;
}

OrvaneCoroutine DeactivateWandererA(StoryDirector* self)
{
    co_yield Seconds(3.0f);
    Hide(self->wandererA);
}

// Waits two minutes. The wanderer and the prop are read from the director after the wait, so
// objects assigned in the meantime are the ones used.
OrvaneCoroutine EnableRoutePropTargets(StoryDirector* self)
{
    co_yield Seconds(120.0f);
    Hide(self->wandererC);
    Need(Need(self->routeProp)->GetComponent<ActivationEnableSwitch>())->EnableTargets();
}

// Shared by DelayedAnimatorBoolA and DelayedAnimatorBoolB, which differ in the parameter alone.
// The bool is set to true and left so; nothing here sets it back.
OrvaneCoroutine SetRoutePropBool(StoryDirector* self, GameLiteral parameter)
{
    co_yield Seconds(1.0f);
    ModelAnimator(self->routeProp)->SetBool(GameText(parameter), true);
}

// The yaw limit goes together with the target, so a target assigned later turns freely unless its
// setter raises the limit again.
OrvaneCoroutine DropFacingTarget(StoryDirector* self)
{
    co_yield Seconds(3.0f);
    TargetFacer* facer = Need(self->GetComponent<TargetFacer>());
    facer->limitYaw = false;
    facer->target = nullptr;
}

OrvaneCoroutine EnableAndWalkCompanion(StoryDirector* self)
{
    co_yield Seconds(6.0f);
    // The companion may be disabled until now, so it is enabled before it is sent to waypoint 2.
    NavCharacter* companion = CharacterOf(self->altCharacterAModel);
    companion->set_enabled(true);
    companion->WalkToWaypoint(2);
}

OrvaneCoroutine ResetWalkerGestures(StoryDirector* self)
{
    co_yield Seconds(0.5f);
    self->SetPlayerModelsFloat(AnimParamGestureB, 0.0f);
}

// The director's character 0, 1 or 2, read when a step needs it.
GameObject* CharacterField(StoryDirector* self, int32_t character)
{
    return character == 0 ? self->characterA : character == 1 ? self->characterB : self->characterC;
}

// The character is passed as a number rather than an object, so the field is read after the wait
// and a replacement made within the 3 seconds is the one that walks. An object without a
// NavCharacter ends the routine quietly.
OrvaneCoroutine TogglePatrol(StoryDirector* self, int32_t character)
{
    co_yield Seconds(3.0f);
    NavCharacter* walker = Need(CharacterField(self, character))->GetComponent<NavCharacter>();
    if (!Game::Alive(walker))
        co_return;
    // Indexes below 2 become 2 and the rest become 1: 0 and 1 give 2, while 2 and 9 give 1. The
    // index must be set before the walk, which goes to the current waypoint.
    walker->waypointIndex = walker->waypointIndex < 2 ? 2 : 1;
    walker->WalkToCurrentWaypoint();
}

// Has no end of its own. Walks start at 6, 14, 22 seconds and so on, and characterB is read anew
// for each, so a changed field takes effect at the next walk.
OrvaneCoroutine WalkCompanionForever(StoryDirector* self)
{
    co_yield Seconds(6.0f);
    for (;;)
    {
        CharacterOf(self->characterB)->WalkToWaypoint(2);
        co_yield Seconds(8.0f);
    }
}

OrvaneCoroutine AnimatePropForever(StoryDirector* self)
{
    for (;;)
    {
        ModelAnimator(self->animatedProp)->SetFloat(GameText(AnimParamGestureC), 0.0f);
        co_yield Seconds(2.0f);
        ModelAnimator(self->animatedProp)->SetFloat(GameText(AnimParamGestureC), 1.0f);
        // The integer range leaves out its upper bound, so the value 1 is held for 6 to 12 whole
        // seconds.
        co_yield Seconds(static_cast<float>(Random::Range(6, 13)));
    }
}

OrvaneCoroutine DetourFollower(StoryDirector* self)
{
    co_yield Seconds(1.0f);
    NamedTargetFollower* follower = Need(Need(self->wandererB)->GetComponent<NamedTargetFollower>());
    follower->currentTarget = follower->restTarget;
    co_yield Seconds(3.0f);
    // Looked up again after the wait, so the second half acts on the object wandererB holds by
    // then and keeps no pointer across the 3 seconds.
    follower = Need(Need(self->wandererB)->GetComponent<NamedTargetFollower>());
    follower->currentTarget = follower->destination;
}

// Counting down stops at 0; counting up is not clamped.
OrvaneCoroutine CountTally(int32_t steps, int32_t change)
{
    co_yield Seconds(2.0f);
    // The first change comes 2.25 seconds after the start, then one every quarter second. A count
    // of zero or less changes and posts nothing.
    for (int32_t step = 0; step < steps; ++step)
    {
        co_yield Seconds(0.25f);
        int32_t& tally = StoryGlobals::Slot(kSlotTally);
        tally += change;
        // Clamped before posting: three steps down from 1 show 0, 0, 0, so a caption still appears
        // for every step. Counting up skips the clamp, so -3 goes to -2 and not to 0.
        if (change < 0 && tally < 0)
            tally = 0;
        PostTally();
    }
}

// Unlike CountTally this has no lower limit: a tally of 0 is shown as 0 and, two seconds later, as
// -1.
OrvaneCoroutine ShowThenDecrementTally()
{
    co_yield Seconds(2.0f);
    PostTally();
    co_yield Seconds(2.0f);
    StoryGlobals::Slot(kSlotTally) -= 1;
    PostTally();
}

OrvaneCoroutine ReadMixerIntoSliders(StoryDirector* self)
{
    co_yield Seconds(2.0f);
    Audio::AudioMixer* mixer = self->GlobalsMixer();
    float musicVolume = 0.0f;
    float effectsVolume = 0.0f;
    // Both levels are read before either slider is set, because setting a slider runs its handler,
    // which can write to the mixer.
    mixer->GetFloat(GameText(TextMixerParamA), &musicVolume);
    mixer->GetFloat(GameText(TextMixerParamB), &effectsVolume);
    // The sliders' own handlers see the flag and play no preview for these settings.
    self->mixerPreviewPending = true;
    Need(self->mixerSliderA)->set_value(musicVolume);
    Need(self->mixerSliderB)->set_value(effectsVolume);
    // Lowered at once, so the player's first own move of a slider gets its preview. The panel is
    // shown last, when both sliders already hold the mixer's levels.
    self->mixerPreviewPending = false;
    Show(self->mixerPanel);
}

OrvaneCoroutine FetchWandererB(StoryDirector* self)
{
    co_yield Seconds(12.0f);
    StoryGlobals::PostCaption(GameText(CaptionCompanionFetchA));
    FetchWith(self->characterA, self->wandererB);
}

OrvaneCoroutine FetchWandererA(StoryDirector* self)
{
    NavCharacter* walker = CharacterOf(self->characterC);
    // Runs before the first wait, so during the 4 seconds both waypoint indexes lead to the old
    // waypoint 1.
    walker->waypoint2 = walker->waypoint1;
    co_yield Seconds(4.0f);
    StoryGlobals::PostCaption(GameText(CaptionCompanionFetchB));
    // Checked after the caption, so the caption appears in every stage but the walk to wandererA
    // happens in the walled orchard alone.
    if (StoryGlobals::storyStage != kStageWalledOrchard)
        co_return;
    FetchWith(self->characterC, self->wandererA);
}

OrvaneCoroutine ReplaceCharacterA(StoryDirector* self)
{
    co_yield Seconds(1.0f);
    // The hidden character still serves as the place for the copy, so its object must exist
    // although it is no longer shown.
    Hide(self->characterA);
    SpawnAt(self->spawnPrefab, self->characterA);
    PlayStoryCue(self->globalsObject, 7);
    co_yield Seconds(2.0f);
    StoryGlobals::PostCaption(GameText(CaptionReplaceWithSpawn));
    PlayStoryCue(self->globalsObject, 34);
}

OrvaneCoroutine ApplyChoice(StoryDirector* self)
{
    PlayStoryCue(self->globalsObject, 32);
    co_yield Seconds(1.0f);
    PlayStoryCue(self->globalsObject, 7);
    // The count is read after the one-second wait, not when the routine starts. Counts 1 to 3 each
    // swap one pair; other counts swap nothing, yet the cue and the copy still come.
    switch (self->applyCount)
    {
    case 1:
        Hide(self->stageProp1);
        Show(self->revealObject1);
        break;
    case 2:
        Hide(self->stageProp2);
        Show(self->revealObject2);
        break;
    case 3:
        Hide(self->spawnPoint3);
        Show(self->revealObject3);
        break;
    default:
        break;
    }
    SpawnAt(self->spawnPrefab, self->characterA);
}

OrvaneCoroutine NarrateChoice(StoryDirector* self)
{
    co_yield Seconds(0.5f);
    PlayStoryCue(self->globalsObject, 15);
    GameObject* const reveals[] = { self->revealObject1, self->revealObject2, self->revealObject3 };
    // Choices 1 to 3 map to indexes 0 to 2. Other values make no copy, but both cues still play.
    if (self->narrationChoice >= 1 && self->narrationChoice <= 3)
        SpawnAt(reveals[self->narrationChoice - 1], self->get_gameObject());
    PlayStoryCue(self->globalsObject, 24);
}
}

System::Collections::IEnumerator* StoryDirector::ClearBusyAfterDelay() { return ClearBusy(this); }
// Clears mixerPreviewPending and leaves busy alone; busy belongs to ClearBusyAfterDelay.
System::Collections::IEnumerator* StoryDirector::ClearBusyWithCue() { return PreviewCue(this); }
System::Collections::IEnumerator* StoryDirector::DelayedDeactivate() { return DeactivateWandererA(this); }
System::Collections::IEnumerator* StoryDirector::EnableAfterTimeout() { return EnableRoutePropTargets(this); }
System::Collections::IEnumerator* StoryDirector::DelayedAnimatorBoolA() { return SetRoutePropBool(this, AnimParamActionH); }
System::Collections::IEnumerator* StoryDirector::DelayedAnimatorBoolB() { return SetRoutePropBool(this, AnimParamActionD); }
System::Collections::IEnumerator* StoryDirector::ClearFacingTarget() { return DropFacingTarget(this); }
System::Collections::IEnumerator* StoryDirector::DelayedCompanionWalk() { return EnableAndWalkCompanion(this); }
System::Collections::IEnumerator* StoryDirector::ResetAnimatorFloats() { return ResetWalkerGestures(this); }
System::Collections::IEnumerator* StoryDirector::PatrolToggleA() { return TogglePatrol(this, 0); }
System::Collections::IEnumerator* StoryDirector::PatrolToggleB() { return TogglePatrol(this, 1); }
System::Collections::IEnumerator* StoryDirector::PatrolToggleC() { return TogglePatrol(this, 2); }
System::Collections::IEnumerator* StoryDirector::RepeatCompanionWalk() { return WalkCompanionForever(this); }
System::Collections::IEnumerator* StoryDirector::AmbientAnimatorLoop() { return AnimatePropForever(this); }
System::Collections::IEnumerator* StoryDirector::FollowerDetour() { return DetourFollower(this); }
// The tally routines work on the shared globals and take no director.
System::Collections::IEnumerator* StoryDirector::CountUpCaption(int32_t n) { return CountTally(n, 1); }
System::Collections::IEnumerator* StoryDirector::CountDownCaption(int32_t n) { return CountTally(n, -1); }
System::Collections::IEnumerator* StoryDirector::ShowAndDecrementCounter() { return ShowThenDecrementTally(); }
System::Collections::IEnumerator* StoryDirector::MixerReadAndActivate() { return ReadMixerIntoSliders(this); }
System::Collections::IEnumerator* StoryDirector::CompanionFetchA() { return FetchWandererB(this); }
System::Collections::IEnumerator* StoryDirector::CompanionFetchB() { return FetchWandererA(this); }
System::Collections::IEnumerator* StoryDirector::ReplaceWithSpawn() { return ReplaceCharacterA(this); }
System::Collections::IEnumerator* StoryDirector::ApplyChoiceAndSpawn() { return ApplyChoice(this); }
System::Collections::IEnumerator* StoryDirector::ChoiceNarration() { return NarrateChoice(this); }
