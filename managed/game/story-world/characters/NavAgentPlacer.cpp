/*
 * Moves the player to another place when they come close to this object, with optional story
 * effects around the jump. Tick arms the trigger once the player is far enough away and fires it
 * on their approach; firing warps the agent, raises a global flag and starts a coroutine that
 * lowers the flag and runs the delayed effects. Two placers can point at each other, and the one
 * at the destination is disarmed on arrival.
 */
#include "managed/game/story-world/characters/NavAgentPlacer.h"

#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/ai/NavMeshAgent.h"
#include "managed/engine-api/math/Vector3.h"
#include "managed/game/story-director/StoryDirector.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-director/StoryStage.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/game/story-world/movers/WaypointMover.h"

using namespace VorelEngine;
using Game::Need;

namespace
{
// The waits add up: with both options on, the flag drops after 1 second, the objects appear after
// 6, the companion is placed after 10 and walks on after 14. Without activateObjects the last two
// come at 5 and 9.
OrvaneCoroutine FollowUp(NavAgentPlacer* self)
{
    co_yield Game::Seconds(1.0f);
    StoryGlobals::placementFlag = false;
    if (self->activateObjects)
    {
        co_yield Game::Seconds(5.0f);
        Need(self->routeObject)->SetActive(true);
        Need(self->extraObject)->SetActive(true);
    }
    if (self->sendCompanion)
    {
        co_yield Game::Seconds(4.0f);
        NavCharacter* character = Need(Need(self->companion)->GetComponent<NavCharacter>());
        character->startPoint = Need(self->placementPoint)->get_transform();
        character->WarpToWaypoint();
        // Needs routeObject even when activateObjects is off.
        Need(Need(self->routeObject)->GetComponent<WaypointMover>())->StartRoute();
        co_yield Game::Seconds(4.0f);
        Need(self->companion->GetComponent<NavCharacter>())->WalkToWaypoint(2);
    }
}
}

void NavAgentPlacer::SetUp()
{
    player = GameObject::Find(GameText(ObjectPlayer));
}

void NavAgentPlacer::Tick()
{
    // The player is looked up once, in SetUp, so without one the placer stays idle.
    if (!Game::Alive(player))
        return;
    const float d = Vector3::Distance(get_transform()->get_position(), player->get_transform()->get_position());
    if (d > kArmDistance && !armed)
        armed = true;
    if (!(d < kFireDistance) || !armed)
        return;
    // Disarmed before anything else, so staying in range does not fire again.
    armed = false;
    if (stage23Action && StoryGlobals::storyStage == kStageCaveSidePassage)
    {
        Need(stageObject)->SetActive(false);
        // A fixed local position, so repeated firing does not sink it further.
        Need(loweredObject)->get_transform()->set_localPosition(Vector3 { 0.0f, -0.5f, 0.0f });
    }
    if (stage17Action && StoryGlobals::storyStage == kStageLighthouseSteps)
        Need(Need(stageObject)->GetComponent<WaypointMover>())->StartRoute();
    StoryDirector* director = Need(player->GetComponent<StoryDirector>());
    const Vector3 placement = Need(placementPoint)->get_transform()->get_position();
    Need(director->agent)->Warp(placement);
    Need(director->destinationMarker)->get_transform()->set_position(placement);
    // The facing comes from this object, not from the placement point.
    player->get_transform()->set_rotation(get_transform()->get_rotation());
    StoryGlobals::placementFlag = true;
    StartCoroutine(Routine1());
    NavAgentPlacer* paired = placementPoint->GetComponent<NavAgentPlacer>();
    // Otherwise the player, arriving within its range, could be sent straight back.
    if (Game::Alive(paired))
        paired->armed = false;
}

System::Collections::IEnumerator* NavAgentPlacer::Routine1()
{
    return FollowUp(this);
}

ORVANE_CLASS(NavAgentPlacer, "", "NavAgentPlacer", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(placementPoint, kOrvaneFieldPublic);
    ORVANE_FIELD(activateObjects, kOrvaneFieldPublic);
    ORVANE_FIELD(routeObject, kOrvaneFieldPublic);
    ORVANE_FIELD(extraObject, kOrvaneFieldPublic);
    ORVANE_FIELD(sendCompanion, kOrvaneFieldPublic);
    ORVANE_FIELD(companion, kOrvaneFieldPublic);
    ORVANE_FIELD(stage23Action, kOrvaneFieldPublic);
    ORVANE_FIELD(stageObject, kOrvaneFieldPublic);
    ORVANE_FIELD(loweredObject, kOrvaneFieldPublic);
    ORVANE_FIELD(stage17Action, kOrvaneFieldPublic);
    ORVANE_FIELD(player, kOrvaneFieldPublic);
    ORVANE_FIELD(armed, kOrvaneFieldPublic);
    ORVANE_METHOD("Awake", &NavAgentPlacer::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Update", &NavAgentPlacer::Tick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine1", &NavAgentPlacer::Routine1, kOrvaneInstance, kOrvaneNotVirtual);
}
