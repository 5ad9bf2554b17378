#pragma once
// Small actions that the world's story components share: a sound cue played through the player's
// story director, a prefab copied at an object's pose, a waypoint mover's route started, and the
// proximity start and waypoint walks of the scripted scenes, the tally caption and the story's
// analytics events, and a prop's particle burst.
#include "managed/game/GameScript.h"

struct NavCharacter;

// Plays the cue through the director on the player; silent while the director has no live globals
// object. A missing player or director is the null reference of the caller.
void PlayCueThroughPlayer(VorelEngine::GameObject* player, int32_t cue);
// A copy of the prefab at the object's world position and rotation.
VorelEngine::GameObject* SpawnAt(VorelEngine::GameObject* prefab, VorelEngine::GameObject* at);
// WaypointMover::StartRoute on the object's mover.
void StartRouteOf(VorelEngine::GameObject* object);
// A scripted scene's proximity start: true once, the frame the trigger object first comes nearer
// to the character than the distance, clearing the waiting flag; never while the distance is 0 or
// less.
bool ProximityStartDue(bool& waitForProximity, float triggerDistance, VorelEngine::GameObject* trigger,
    VorelEngine::GameObject* character);
// Moves the character's waypoint object onto the point; the character's NavCharacter when it is
// live, to walk it there, else null.
NavCharacter* MoveWaypointOnto(VorelEngine::GameObject* waypoint, VorelEngine::GameObject* point, VorelEngine::GameObject* character);
// The tally caption: the tally slot in decimal, directly followed by TextTallySuffix.
OrvaneString* TallyText();
// The analytics custom event with its two parameters, EventKeyArea (the current area) then
// EventKeyTally (the tally slot); its result is not used, and nothing is sent without a service.
void SendTallyEvent(GameLiteral event);
// Emits count particles from the first particle system on the object or below it (a prop's own
// effect: the well's splash, the anvil's sparks); nothing when it has none.
void BurstParticlesOf(VorelEngine::GameObject* object, int32_t count);
