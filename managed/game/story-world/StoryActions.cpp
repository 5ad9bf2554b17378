#include "managed/game/story-world/StoryActions.h"

#include "managed/game/story-director/StoryDirector.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-world/movers/WaypointMover.h"

using namespace VorelEngine;
using Game::Need;

void PlayCueThroughPlayer(GameObject* player, int32_t cue)
{
    PlayStoryCue(Need(Need(player)->GetComponent<StoryDirector>())->globalsObject, cue);
}

GameObject* SpawnAt(GameObject* prefab, GameObject* at)
{
    Transform* where = Need(at)->get_transform();
    return Object::Instantiate(prefab, where->get_position(), where->get_rotation());
}

void StartRouteOf(GameObject* object)
{
    Need(Need(object)->GetComponent<WaypointMover>())->StartRoute();
}
