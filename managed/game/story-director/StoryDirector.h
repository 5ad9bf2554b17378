#pragma once
// The story of one play scene, on the player's rig (which also carries the player's agent, an
// audio source for footsteps and a TargetFacer). The scene data assigns the object references and
// the stage; the run-time fields start null, 0 or false. Set-up caches the agent; the offset
// follower of the camera rig has the director place the player at the spawn point that the last
// scene exit chose; four handlers answer UI events by name.
#include "managed/engine-api/math/Vector3.h"
#include "managed/game/GameScript.h"

namespace VorelEngine
{
struct AudioSource;
}
namespace VorelEngine::AI
{
struct NavMeshAgent;
}
namespace VorelEngine::Audio
{
struct AudioMixer;
}
namespace VorelEngine::UI
{
struct Slider;
}

struct StoryDirector : VorelEngine::MonoBehaviour
{
    int32_t stage;                                           // the scene's story stage; the set-up may switch it to a variant stage
    VorelEngine::GameObject* spawnPoint1;
    VorelEngine::GameObject* spawnPoint2;
    VorelEngine::GameObject* spawnPoint3;
    VorelEngine::GameObject* spawnPoint4;
    VorelEngine::GameObject* spawnPoint5;
    VorelEngine::GameObject* spawnPoint6;
    VorelEngine::GameObject* spawnPoint7;
    VorelEngine::GameObject* spawnPointOverride;             // used instead of the indexed spawn point while alive
    VorelEngine::GameObject* walkerModelA;                   // the player's models, each with an AmbientAnimator
    VorelEngine::GameObject* walkerModelB;
    float remainingDistance;                                 // run time: the agent's remaining distance, each frame
    VorelEngine::GameObject* stageProp1;
    VorelEngine::GameObject* stageProp2;
    bool walking;                                            // run time: the player walks to a tapped point
    VorelEngine::AI::NavMeshAgent* agent;                    // run time: the own object's agent
    VorelEngine::GameObject* destinationMarker;
    VorelEngine::GameObject* chosenReactionTemplate;         // run time
    VorelEngine::GameObject* revealObject1;
    VorelEngine::GameObject* revealObject2;
    VorelEngine::GameObject* revealObject3;
    VorelEngine::GameObject* reactionTemplate09;
    VorelEngine::GameObject* reactionTemplate08;
    VorelEngine::GameObject* reactionTemplate06;
    VorelEngine::GameObject* reactionTemplate05;
    VorelEngine::GameObject* reactionTemplate10;
    VorelEngine::GameObject* reactionTemplate11;
    VorelEngine::GameObject* reactionTemplate12;
    VorelEngine::GameObject* reactionTemplate13;
    VorelEngine::GameObject* respawnPrefab;
    VorelEngine::GameObject* reactionTemplate03;
    VorelEngine::GameObject* reactionTemplate04;
    VorelEngine::GameObject* spawnPrefab;
    VorelEngine::GameObject* characterA;
    VorelEngine::GameObject* characterB;
    VorelEngine::GameObject* characterC;
    VorelEngine::GameObject* characterAModel;
    VorelEngine::GameObject* characterBModel;
    VorelEngine::GameObject* characterCModel;
    VorelEngine::GameObject* flaggedFollowUpA;
    VorelEngine::GameObject* flaggedFollowUpB;
    VorelEngine::GameObject* randomFollowUp0;
    VorelEngine::GameObject* randomFollowUp1;
    VorelEngine::GameObject* randomFollowUp2;
    VorelEngine::GameObject* randomFollowUp3;
    VorelEngine::GameObject* randomFollowUp4;
    VorelEngine::GameObject* randomFollowUp5;
    VorelEngine::GameObject* randomFollowUp6;
    VorelEngine::GameObject* randomFollowUp7;
    VorelEngine::GameObject* switchObject;
    VorelEngine::GameObject* animatedProp;
    VorelEngine::GameObject* routeProp;
    VorelEngine::GameObject* altCharacterA;
    VorelEngine::GameObject* altCharacterB;
    VorelEngine::GameObject* altCharacterC;
    VorelEngine::GameObject* altCharacterAModel;
    VorelEngine::GameObject* altCharacterBModel;
    VorelEngine::GameObject* altCharacterCModel;
    VorelEngine::GameObject* stageProp3;
    VorelEngine::GameObject* stageProp4;
    VorelEngine::GameObject* wandererA;
    VorelEngine::GameObject* wandererB;
    VorelEngine::GameObject* wandererC;
    VorelEngine::GameObject* wandererD;
    VorelEngine::GameObject* stageProp5;
    VorelEngine::GameObject* stageProp6;
    VorelEngine::GameObject* stageProp7;
    VorelEngine::GameObject* spawnCompanion;
    VorelEngine::GameObject* visitVariant0;
    VorelEngine::GameObject* visitVariant1;
    VorelEngine::GameObject* visitVariant2;
    VorelEngine::GameObject* globalsObject;                  // run time: the persistent StoryGlobals object, found by name
    VorelEngine::GameObject* menuPanel;
    VorelEngine::GameObject* mixerPanel;
    VorelEngine::UI::Slider* mixerSliderB;
    VorelEngine::UI::Slider* mixerSliderA;
    VorelEngine::GameObject* reactionTarget;                 // run time
    int32_t followUpRoll;                                    // run time
    VorelEngine::GameObject* chosenFollowUp;                 // run time
    bool reactionActive;                                     // run time: a tag reaction runs; another is refused
    bool busy;                                               // run time: taps wait until it is cleared
    bool tapHandled;                                         // run time
    bool groundTapPending;                                   // run time
    VorelEngine::Vector3 groundTapPoint;                     // run time
    int32_t narrationOpenA;                                  // run time: 1 while a tap's line is open
    int32_t narrationOpenB;
    int32_t narrationOpenC;
    VorelEngine::GameObject* currentSpawnPoint;              // run time: chosen by PlacePlayerAtSpawn
    int32_t idleFrames;                                      // run time
    int32_t idleVariant;                                     // run time
    int32_t respawnCheckFrames;                              // run time
    bool inRegionA;                                          // run time
    bool inRegionB;
    int32_t narrationChoice;                                 // run time
    int32_t applyCount;                                      // run time
    bool menuOpen;                                           // run time: the menu panel is open
    VorelEngine::AudioSource* footstepSource;                // run time: the own object's
    bool mixerPreviewPending;                                // run time: a preview sound is pending, or code sets the sliders
    bool touchOnHud;                                         // run time: the touch down began on the HUD; it takes no walk or tap
    bool touchBeganHere;                                     // run time: a touch has begun since the scene started; one held across the load takes no walk or tap
    int32_t pendingTalk;                                     // run time: 1 + the character a far tap walks to, 0 when none
    bool walkAimed;                                          // run time: the latest touch has sent the player walking on the ground; cleared when a touch begins
    VorelEngine::Vector3 walkAim;                            // run time: the first ground point it sent the player to; an exit fires only for a walk aimed at it

    // First set-up message.
    void CacheComponents();
    // Second set-up, run once before the first frame of a play scene: saves the bulk progress,
    // counts the visit and brings the scene in line with the progress slots, possibly switching to
    // a variant stage, which it publishes.
    void RestoreStoryState();
    // Puts the player at the spawn point of StoryGlobals::spawnIndex (an index of 0 or less is 1),
    // or at a live override; off the navigation mesh it only turns the player.
    void PlacePlayerAtSpawn();
    // The spawn point for an index 1 ... 7; null for any other index.
    VorelEngine::GameObject* SpawnPoint(int32_t index);
    // The mixer of the globals object's StoryGlobals; a missing one is a null reference.
    VorelEngine::Audio::AudioMixer* GlobalsMixer();

    // The per-frame message: the background checks, the press-and-hold walk, the closing of lines
    // walked away from, the release's one ray and its tap dispatch, and the idle gesture, in that
    // order. Taps are ignored while the menu is open, a scene change or placement runs, or the
    // touch began on the HUD.
    void Tick();

    // Steps the tap handlers share.
    //
    // Walk feedback on (footsteps, the walk parameter of each live player model); nothing while
    // walking already.
    void StartWalking();
    // Walk feedback off, the agent halted at the player and the marker hidden; nothing while not
    // walking. Footsteps keep playing in the lamp room and on the gallery walk.
    void StopWalking();
    // The agent (when on the navigation mesh) and the shown marker go to the point.
    void MarkAndWalkTo(VorelEngine::Vector3 point);
    // Sound cue n through the globals object; silent while it is gone.
    void PlayCue(int32_t cue);
    // Asks the caption fader to show the text.
    void PostCaption(GameLiteral caption);
    void PostCaption(OrvaneString* text);
    // Stores the progress slot and writes its preference.
    void SaveSlot(int32_t slot, int32_t value);
    // The story analytics event, carrying the current area and the tally.
    void SendStoryEvent(GameLiteral event);
    // Sets the bool parameter on the model's AmbientAnimator's animator; a missing model or holder
    // is a null reference.
    static void SetModelBool(VorelEngine::GameObject* model, GameLiteral parameter);
    // The bool parameter on each live player model, or on walkerModelA alone; the float
    // parameter on each live player model.
    void SetPlayerModelsBool(GameLiteral parameter);
    void SetPlayerModelsFloat(GameLiteral parameter, float value);
    void SetWalkerABool(GameLiteral parameter);
    // busy := true, cleared again by ClearBusyAfterDelay.
    void BusyStep();
    // Distance from the player (the director's own position) to the object.
    float DistanceTo(VorelEngine::GameObject* object);

    // UI handlers, invoked by name.
    void OnStartRoutineEvent();
    void OnActivateEvent();
    void OnMixerEvent(float value);
    void OnMixerRoutineEvent(float value);

    // Routines, each built for StartCoroutine on the director. Each reads the director's fields
    // when it reaches a step, not when it starts; several runs of one routine may overlap.
    //
    // busy := false after 1 s, or after 2 s when the scene's stage was 11 at the start.
    System::Collections::IEnumerator* ClearBusyAfterDelay();
    // Plays sound cue 0 a second after a mixer preview was asked for, then allows the next.
    System::Collections::IEnumerator* ClearBusyWithCue();
    // Hides wandererA after 3 s.
    System::Collections::IEnumerator* DelayedDeactivate();
    // After 120 s: hides wandererC and has routeProp's ActivationEnableSwitch enable its targets.
    System::Collections::IEnumerator* EnableAfterTimeout();
    // Set a bool of routeProp's animator after 1 s; nothing in the game starts them.
    System::Collections::IEnumerator* DelayedAnimatorBoolA();
    System::Collections::IEnumerator* DelayedAnimatorBoolB();
    // After 3 s the own TargetFacer drops its target and its yaw limit.
    System::Collections::IEnumerator* ClearFacingTarget();
    // After 6 s altCharacterAModel's NavCharacter is enabled and walks to waypoint 2.
    System::Collections::IEnumerator* DelayedCompanionWalk();
    // After 0.5 s the gesture float of each live walker model goes back to 0.
    System::Collections::IEnumerator* ResetAnimatorFloats();
    // After 3 s the character walks to waypoint 2 from waypoint 0 or 1, else to waypoint 1.
    System::Collections::IEnumerator* PatrolToggleA();
    System::Collections::IEnumerator* PatrolToggleB();
    System::Collections::IEnumerator* PatrolToggleC();
    // Endless: characterB walks to waypoint 2 every 8 s, from 6 s on.
    System::Collections::IEnumerator* RepeatCompanionWalk();
    // Endless: animatedProp's gesture float 0 for 2 s, then 1 for 6 ... 12 whole seconds.
    System::Collections::IEnumerator* AmbientAnimatorLoop();
    // wandererB's follower heads for its rest target from 1 s to 4 s, then for its destination.
    System::Collections::IEnumerator* FollowerDetour();
    // The tally slot as a caption: after 2 s, n steps of 0.25 s each raise or lower it by one
    // (down no further than 0) and post it. Slot 9 is saved with the bulk save only.
    static System::Collections::IEnumerator* CountUpCaption(int32_t n);
    static System::Collections::IEnumerator* CountDownCaption(int32_t n);
    // Posts the tally after 2 s, then lowers it by one, unclamped, and posts it 2 s later.
    static System::Collections::IEnumerator* ShowAndDecrementCounter();
    // After 2 s both sliders take the mixer's values, with the preview held off, and the mixer
    // panel shows.
    System::Collections::IEnumerator* MixerReadAndActivate();
    // Companions sent to fetch a wanderer, with a caption: characterA after 12 s; characterC after
    // 4 s and only in the walled orchard (its waypoint 2 becomes its waypoint 1 at once, in any stage).
    System::Collections::IEnumerator* CompanionFetchA();
    System::Collections::IEnumerator* CompanionFetchB();
    // characterA gives way to a copy of spawnPrefab, with sounds and a caption.
    System::Collections::IEnumerator* ReplaceWithSpawn();
    // The swap of the applyCount-th application (1 ... 3; none after), then a copy of spawnPrefab
    // at characterA.
    System::Collections::IEnumerator* ApplyChoiceAndSpawn();
    // The reaction to the tapped reactionTarget, by its tag: after 1 s a sound and a copy of the
    // tag's template at it, then it goes back to its start point or hides; 0.25 s later the
    // follow-up copy, and reactionActive is cleared, even after a failed step.
    System::Collections::IEnumerator* TagReactionRoutine();
    // A copy of the reveal object of narrationChoice 1 ... 3 at the director, between two cues.
    System::Collections::IEnumerator* ChoiceNarration();
    // After 1 s the own TargetFacer's range goes back to 4.0, or to 6.0 on the windmill hill.
    System::Collections::IEnumerator* RestoreFacingRange();
};
