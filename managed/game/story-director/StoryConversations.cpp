// Placeholder bodies, replaced by the handlers.
#include "managed/game/story-director/StoryDirectorTaps.h"

namespace StoryTaps
{
void TalkToCharacter(StoryDirector&, int32_t) {}
void CloseWalkedAwayLines(StoryDirector&) {}
}
