// Placeholder bodies, replaced by the handlers.
#include "managed/game/story-director/StoryDirectorTaps.h"

namespace StoryTaps
{
// The bodies in this namespace are empty, so a call changes neither the director nor the object.
// The parameters are unnamed because nothing reads them.
void TapImpulse(StoryDirector&, VorelEngine::GameObject*) {}
void TapCaptionObject(StoryDirector&, VorelEngine::GameObject*) {}
void TapReaction(StoryDirector&, VorelEngine::GameObject*) {}
void TapNavCharacter(StoryDirector&, VorelEngine::GameObject*) {}
void TapLauncher(StoryDirector&, VorelEngine::GameObject*) {}
void TapSpriteVariant(StoryDirector&, VorelEngine::GameObject*) {}
// Takes a text literal as well, so its callers must pass a third argument that the other handlers
// don't have.
void TapStandPointObject(StoryDirector&, VorelEngine::GameObject*, GameLiteral) {}
void TapChoice(StoryDirector&, VorelEngine::GameObject*) {}
void TapScatter(StoryDirector&, VorelEngine::GameObject*) {}
void TapFollowerStart(StoryDirector&, VorelEngine::GameObject*) {}
void TapTweenCollider(StoryDirector&, VorelEngine::GameObject*) {}
void TapWalkToStandPoint(StoryDirector&, VorelEngine::GameObject*) {}
}
