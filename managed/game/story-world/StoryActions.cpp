/*
 * Holds helpers that scripted scenes call for cues, spawning, walking, statistics and effects.
 * Nothing here keeps state of its own: the tally and the area are read from StoryGlobals at each
 * call, and a scene's waiting flag belongs to the caller. Where an object is required it goes
 * through Need, while optional ones are tested with Game::Alive and passed over.
 */
#include "managed/game/story-world/StoryActions.h"

#include "managed/game/story-director/StoryDirector.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "Platform/ManagedRuntime/ClassLibrary/Primitives.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "managed/engine-api/analytics/Analytics.h"
#include "managed/engine-api/math/Vector3.h"
#include "managed/engine-api/particles/ParticleSystem.h"
#include "managed/game/story-director/StorySlot.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/game/story-world/movers/WaypointMover.h"

using namespace VorelEngine;
using Game::Need;

void PlayCueThroughPlayer(GameObject* player, int32_t cue)
{
    PlayStoryCue(Need(Need(player)->GetComponent<StoryDirector>())->globalsObject, cue);
}

GameObject* SpawnAt(GameObject* prefab, GameObject* at)
{
    // Need runs before Instantiate, so a missing place fails without leaving a copy behind.
    Transform* where = Need(at)->get_transform();
    return Object::Instantiate(prefab, where->get_position(), where->get_rotation());
}

void StartRouteOf(GameObject* object)
{
    Need(Need(object)->GetComponent<WaypointMover>())->StartRoute();
}

bool ProximityStartDue(bool& waitForProximity, float triggerDistance, GameObject* trigger, GameObject* character)
{
    // Both tests come before either object is touched, so trigger and character may be null while
    // the scene is not waiting. The negated comparison also turns away a NaN distance.
    if (!waitForProximity || !(triggerDistance > 0.0f))
        return false;
    const Vector3 from = Need(trigger)->get_transform()->get_position();
    if (!(Vector3::Distance(from, Need(character)->get_transform()->get_position()) < triggerDistance))
        return false;
    // Clears the caller's own flag, so a later call returns false until the caller sets it again.
    waitForProximity = false;
    return true;
}

NavCharacter* MoveWaypointOnto(GameObject* waypoint, GameObject* point, GameObject* character)
{
    // The waypoint moves before the character is looked up, so it has moved even when the result
    // is null.
    Need(waypoint)->get_transform()->set_position(Need(point)->get_transform()->get_position());
    NavCharacter* walker = Need(character)->GetComponent<NavCharacter>();
    return Game::Alive(walker) ? walker : nullptr;
}

OrvaneString* TallyText()
{
    return System::String_Concat(System::Number_ToString(StoryGlobals::Slot(kSlotTally)), GameText(TextTallySuffix));
}

void SendTallyEvent(GameLiteral event)
{
    Analytics::EventParameters* parameters = Analytics::EventParameters::New();
    parameters->Add(GameText(EventKeyArea), OrvaneBoxValue<int32_t>(StoryGlobals::currentArea));
    parameters->Add(GameText(EventKeyTally), OrvaneBoxValue<int32_t>(StoryGlobals::Slot(kSlotTally)));
    Analytics::Analytics::CustomEvent(GameText(event), parameters);
}

void BurstParticlesOf(GameObject* object, int32_t count)
{
    if (!Game::Alive(object))
        return;
    ParticleSystem* particles = object->GetComponentInChildren<ParticleSystem>();
    if (Game::Alive(particles))
        particles->Emit(count);
}
