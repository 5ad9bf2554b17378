/*
 * Watches how far the player is from an exit and, once, loads the scene that the exit's code
 * stands for. Tick arms the exit when the player is far enough off, fires it when the player comes
 * inside the radius and is not merely walking past, then raises the transition flag and starts
 * Routine1. That coroutine waits a second, writes the area count and spawn index to StoryGlobals
 * and loads the scene. One constant table answers the check in Tick, the coroutine and the static
 * queries.
 */
#include "managed/game/story-world/characters/SceneExitTrigger.h"

#include "Platform/ManagedRuntime/ClassLibrary/Primitives.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/graphics/Gizmos.h"
#include "managed/engine-api/math/Vector3.h"
#include "managed/engine-api/scenes/SceneManager.h"
#include "managed/engine-api/services/logging/Debug.h"
#include "managed/game/story-director/StoryDirector.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-world/movers/Followers.h"
#include "managed/game/story-world/movers/RandomMovers.h"

using namespace VorelEngine;
using Game::Need;

namespace
{
using ExitRow = SceneExitRow;

// Each row gives exit code, spawn index and scene: code 23 leads to spawn 4 in SceneStage09. The
// search takes the first match, so a code must appear only once; the order of rows is free. A code
// without a row, such as 33, is unknown.
constexpr ExitRow kExits[] = {
    { 1, 1, SceneStage12 },   { 2, 1, SceneStage09 },   { 3, 1, SceneStage07 },   { 4, 1, SceneStage17 },
    { 5, 1, SceneStage04 },   { 11, 2, SceneStage03 },  { 12, 1, SceneStage02 },  { 21, 2, SceneStage12 },
    { 22, 2, SceneStage04 },  { 23, 4, SceneStage09 },  { 24, 3, SceneStage14 },  { 31, 3, SceneStage03 },
    { 32, 7, SceneStage03 },  { 34, 3, SceneStage02 },  { 41, 4, SceneStage03 },  { 42, 1, SceneStage06 },
    { 43, 1, SceneStage11 },  { 51, 5, SceneStage03 },  { 52, 1, SceneStage08 },  { 53, 1, SceneNoResume },
    { 61, 6, SceneStage03 },  { 62, 2, SceneStage02 },  { 63, 2, SceneStage08 },  { 71, 2, SceneStage17 },
    { 72, 1, SceneStage14 },  { 73, 3, SceneStage04 },  { 81, 3, SceneStage07 },  { 82, 1, SceneStage16 },
    { 91, 1, SceneStage03 },  { 92, 1, SceneStage19 },  { 101, 2, SceneStage07 }, { 111, 2, SceneStage11 },
    { 121, 1, SceneStage03 }, { 131, 1, SceneStage18 }, { 141, 2, SceneStage06 }, { 142, 7, SceneStage06 },
    { 151, 2, SceneStage14 }, { 161, 1, SceneStage27 }, { 171, 1, SceneStage28 }, { 172, 2, SceneStage28 },
    { 181, 2, SceneStage27 }, { 182, 3, SceneStage27 }, { 183, 1, SceneStage14 },
};

const ExitRow* FindExit(int32_t code)
{
    for (const ExitRow& row : kExits)
        if (row.code == code)
            return &row;
    return nullptr;
}

// The row pointer stays valid across the wait because it points into the constant table. A null
// row ends the routine without touching any state.
OrvaneCoroutine CountAndLoad(const ExitRow* row)
{
    co_yield Game::Seconds(1.0f);
    if (row == nullptr)
        co_return;
    // Both globals are written before the load, so the new scene can read them from its start.
    StoryGlobals::currentArea += 1;
    StoryGlobals::spawnIndex = row->spawn;
    SceneManagement::SceneManager::LoadScene(GameText(row->scene));
}
}

void SceneExitTrigger::SetUp()
{
    player = GameObject::Find(GameText(ObjectPlayer));
    // Both distances in Tick derive from the radius, and with a radius of 0 no distance could ever
    // be smaller, so the exit would never fire.
    if (radius < kMinimumRadius)
        radius = kMinimumRadius;
}

void SceneExitTrigger::Tick()
{
    if (!Game::Alive(player))
        return;
    const float d = Vector3::Distance(get_transform()->get_position(), player->get_transform()->get_position());
    // With a radius of 3 the exit arms beyond 6 and fires below 3, so a player who starts the
    // scene on the exit must first walk away from it.
    if (d > 2.0f * radius && !armed)
        armed = true;
    // The aim is checked last, when the player is known to be in range. A player just passing
    // leaves the exit armed, and the test is repeated every frame while they are inside.
    if (!(d < radius) || fired || !armed || WalkAimedElsewhere())
        return;
    // Set before the code is looked up, so an unknown code uses the exit up too, and Tick cannot
    // start a second load while Routine1 waits.
    fired = true;
    // An exit the table does not know would strand the player behind the transition flag with no
    // scene coming: it is reported once and the scene goes on as it was.
    if (FindExit(exitCode) == nullptr)
    {
        Debug::LogError(System::String_Concat(GameText(ExitCodeUnknownMessage), System::Number_ToString(exitCode)));
        return;
    }
    if (Game::Alive(rotatorObject))
    {
        Need(rotatorObject->GetComponent<SlerpRotatorA>())->waiting = false;
        // Cues are reached through the player's StoryDirector, so an exit with a rotator or
        // extraCue requires one, whereas the aim check manages without.
        PlayStoryCue(Need(player->GetComponent<StoryDirector>())->globalsObject, 10);
    }
    if (extraCue)
        PlayStoryCue(Need(player->GetComponent<StoryDirector>())->globalsObject, 23);
    if (Game::Alive(blinkerObject))
        Need(blinkerObject->GetComponent<BlinkMover>())->Recall();
    StoryGlobals::transitionFlag = true;
    StartCoroutine(Routine1());
}

// True only if a walk is aimed and both its aim and the marker lie outside the radius, or no
// marker is alive. With a radius of 2, an aim 5 away and a marker 1 away, the result is false and
// the exit may fire.
bool SceneExitTrigger::WalkAimedElsewhere()
{
    const StoryDirector* director = player->GetComponent<StoryDirector>();
    if (director == nullptr || !director->walkAimed)
        return false;
    const Vector3 position = get_transform()->get_position();
    if (Vector3::Distance(position, director->walkAim) < radius)
        return false;
    // The marker shows where the walk goes now: a finger moved onto the plate ends the walk there.
    GameObject* marker = director->destinationMarker;
    return !Game::Alive(marker) || !(Vector3::Distance(position, marker->get_transform()->get_position()) < radius);
}

// Shows the firing radius; the arming distance is twice as large and is not drawn.
void SceneExitTrigger::DrawGizmos()
{
    Gizmos::DrawWireSphere(get_transform()->get_position(), radius);
}

bool SceneExitTrigger::HasExit(int32_t code)
{
    return FindExit(code) != nullptr;
}

// The span views the constant table itself, so it stays valid for the whole run and copies
// nothing.
std::span<const SceneExitRow> SceneExitTrigger::Exits()
{
    return kExits;
}

System::Collections::IEnumerator* SceneExitTrigger::Routine1()
{
    return CountAndLoad(FindExit(exitCode));
}

ORVANE_CLASS(SceneExitTrigger, "", "SceneExitTrigger", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(blinkerObject, kOrvaneFieldPublic);
    ORVANE_FIELD(exitCode, kOrvaneFieldPublic);
    ORVANE_FIELD(radius, kOrvaneFieldPublic);
    ORVANE_FIELD(rotatorObject, kOrvaneFieldPublic);
    ORVANE_FIELD(armed, kOrvaneFieldPublic);
    ORVANE_FIELD(extraCue, kOrvaneFieldPublic);
    ORVANE_FIELD(player, kOrvaneFieldPublic);
    ORVANE_FIELD(fired, kOrvaneFieldPublic);
    // The runtime finds these by the quoted names; HasExit is registered as static and needs no
    // exit object, while Exits and WalkAimedElsewhere are left to C++ callers.
    ORVANE_METHOD("Awake", &SceneExitTrigger::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Update", &SceneExitTrigger::Tick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnDrawGizmos", &SceneExitTrigger::DrawGizmos, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine1", &SceneExitTrigger::Routine1, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HasExit", &SceneExitTrigger::HasExit, kOrvaneStatic, kOrvaneNotVirtual);
}
