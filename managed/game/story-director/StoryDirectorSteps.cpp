// The steps the director's tap handlers share: walking feedback, the walk to a point, sound cues,
// captions, saved slots, story events and the player models' animator parameters.
#include "managed/engine-api/ai/NavMeshAgent.h"
#include "managed/engine-api/animation/Animator.h"
#include "managed/engine-api/audio/AudioSource.h"
#include "managed/game/story-director/StoryDirector.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-director/StoryStage.h"
#include "managed/game/story-world/StoryActions.h"
#include "managed/game/story-world/movers/AmbientAnimator.h"

using namespace VorelEngine;
using Game::Need;

void StoryDirector::StartWalking()
{
    // The flag makes a repeated call do nothing, so footsteps and animators change only when a
    // walk begins.
    if (walking)
        return;
    walking = true;
    // StopWalking leaves the source playing in two stages, so a new walk checks first and does not
    // start a running sound again.
    if (!Need(footstepSource)->get_isPlaying())
        footstepSource->Play();
    SetPlayerModelsFloat(AnimParamSpeed, 1.0f);
}

void StoryDirector::StopWalking()
{
    // The early return also skips the marker: one shown by MarkAndWalkTo while walking is false
    // stays visible.
    if (!walking)
        return;
    SetPlayerModelsFloat(AnimParamSpeed, 0.0f);
    walking = false;
    // In these two stages the footstep source plays on after the walk ends.
    if (stage != kStageLampRoom && stage != kStageGalleryWalk)
        Need(footstepSource)->Stop();
    // A destination equal to the player's own position ends the path under way.
    if (Need(agent)->get_isOnNavMesh())
        agent->set_destination(get_transform()->get_position());
    Need(destinationMarker)->SetActive(false);
}

void StoryDirector::MarkAndWalkTo(Vector3 point)
{
    if (Need(agent)->get_isOnNavMesh())
        agent->set_destination(point);
    // The marker appears even when the agent is off the mesh and took no destination. It is moved
    // before it is shown, so it never shows at its old place.
    Need(destinationMarker)->get_transform()->set_position(point);
    destinationMarker->SetActive(true);
}

void StoryDirector::PlayCue(int32_t cue)
{
    PlayStoryCue(globalsObject, cue);
}

void StoryDirector::PostCaption(GameLiteral caption)
{
    StoryGlobals::PostCaption(GameText(caption));
}

void StoryDirector::PostCaption(OrvaneString* text)
{
    StoryGlobals::PostCaption(text);
}

void StoryDirector::SaveSlot(int32_t slot, int32_t value)
{
    StoryGlobals::StoreSlot(slot, value);
}

void StoryDirector::SendStoryEvent(GameLiteral event)
{
    SendTallyEvent(event);
}

// The value is fixed at true; none of these steps sets a bool back to false.
void StoryDirector::SetModelBool(GameObject* model, GameLiteral parameter)
{
    ModelAnimator(model)->SetBool(GameText(parameter), true);
}

void StoryDirector::SetPlayerModelsBool(GameLiteral parameter)
{
    for (GameObject* model : { walkerModelA, walkerModelB })
    {
        if (Game::Alive(model))
            SetModelBool(model, parameter);
    }
}

void StoryDirector::SetPlayerModelsFloat(GameLiteral parameter, float value)
{
    // A missing or destroyed model is skipped, so either one may be absent.
    for (GameObject* model : { walkerModelA, walkerModelB })
    {
        if (Game::Alive(model))
            ModelAnimator(model)->SetFloat(GameText(parameter), value);
    }
}

void StoryDirector::SetWalkerABool(GameLiteral parameter)
{
    if (Game::Alive(walkerModelA))
        SetModelBool(walkerModelA, parameter);
}

void StoryDirector::BusyStep()
{
    busy = true;
    StartCoroutine(ClearBusyAfterDelay());
}

float StoryDirector::DistanceTo(GameObject* object)
{
    // Straight-line distance with height included, not the length of a walk over the mesh.
    return Vector3::Distance(get_transform()->get_position(), Need(object)->get_transform()->get_position());
}
