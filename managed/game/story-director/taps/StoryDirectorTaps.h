#pragma once
// The director's per-frame parts, each in a file of its own: the background checks, the character
// conversations, and the handlers of the release's tap dispatch. The Tick calls them in its fixed
// order; each handler gets the object the release's ray hit and sets tapHandled itself where it
// acts.
#include "managed/game/story-director/StoryDirector.h"

namespace StoryTaps
{
// Background checks, run every frame.
void CountIdleFrame(StoryDirector& director);
void RespawnCrowdingWanderers(StoryDirector& director);
void SwitchRegions(StoryDirector& director);
void CheckArrival(StoryDirector& director);
void PlayIdleGesture(StoryDirector& director);

// Conversations with characterA (0), characterB (1) and characterC (2). A tap from afar walks the
// player there and talks once the player is near; a walk that ends short of it, or another touch,
// drops the talk.
void TalkToCharacter(StoryDirector& director, int32_t character);
void CloseWalkedAwayLines(StoryDirector& director);
void TalkOnArrival(StoryDirector& director);

// Object taps: physics objects, caption objects, reactions, navigation characters and the objects
// used from a stand point.
void TapImpulse(StoryDirector& director, VorelEngine::GameObject* tapped);
void TapCaptionObject(StoryDirector& director, VorelEngine::GameObject* tapped);
void TapReaction(StoryDirector& director, VorelEngine::GameObject* tapped);
void TapNavCharacter(StoryDirector& director, VorelEngine::GameObject* tapped);
void TapLauncher(StoryDirector& director, VorelEngine::GameObject* tapped);
void TapSpriteVariant(StoryDirector& director, VorelEngine::GameObject* tapped);
// One handler for the reach and use tags; the tag tells which.
void TapStandPointObject(StoryDirector& director, VorelEngine::GameObject* tapped, GameLiteral tag);
void TapChoice(StoryDirector& director, VorelEngine::GameObject* tapped);
void TapScatter(StoryDirector& director, VorelEngine::GameObject* tapped);
void TapFollowerStart(StoryDirector& director, VorelEngine::GameObject* tapped);
void TapTweenCollider(StoryDirector& director, VorelEngine::GameObject* tapped);
// The stand-point walk of stand points and characters from 1.0 away.
void TapWalkToStandPoint(StoryDirector& director, VorelEngine::GameObject* tapped);

// Stage objects and the paid pickup.
void TapTappableA(StoryDirector& director, VorelEngine::GameObject* tapped);
void TapTappableB(StoryDirector& director, VorelEngine::GameObject* tapped);
void TapTappableC(StoryDirector& director, VorelEngine::GameObject* tapped);
void TapTappableD(StoryDirector& director, VorelEngine::GameObject* tapped);
void TapTappableE(StoryDirector& director, VorelEngine::GameObject* tapped);
void TapPickup(StoryDirector& director, VorelEngine::GameObject* tapped);
}
