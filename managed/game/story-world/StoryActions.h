#pragma once
// Small actions that the world's story components share: a sound cue played through the player's
// story director, a prefab copied at an object's pose, and a waypoint mover's route started.
#include "managed/game/GameScript.h"

// Plays the cue through the director on the player; silent while the director has no live globals
// object. A missing player or director is the null reference of the caller.
void PlayCueThroughPlayer(VorelEngine::GameObject* player, int32_t cue);
// A copy of the prefab at the object's world position and rotation.
VorelEngine::GameObject* SpawnAt(VorelEngine::GameObject* prefab, VorelEngine::GameObject* at);
// WaypointMover::StartRoute on the object's mover.
void StartRouteOf(VorelEngine::GameObject* object);
