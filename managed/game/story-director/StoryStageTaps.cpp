// Placeholder bodies, replaced by the handlers.
#include "managed/game/story-director/StoryDirectorTaps.h"

namespace StoryTaps
{
// An empty body changes neither the tag nor tapHandled, so DispatchTap goes on to its later rows
// with the object as it was.
void TapTappableA(StoryDirector&, VorelEngine::GameObject*) {}
void TapTappableB(StoryDirector&, VorelEngine::GameObject*) {}
void TapTappableC(StoryDirector&, VorelEngine::GameObject*) {}
void TapTappableD(StoryDirector&, VorelEngine::GameObject*) {}
void TapTappableE(StoryDirector&, VorelEngine::GameObject*) {}
void TapPickup(StoryDirector&, VorelEngine::GameObject*) {}
}
