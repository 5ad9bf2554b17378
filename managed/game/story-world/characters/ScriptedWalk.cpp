/*
 * Runs a timed cut-scene as a single coroutine. SetUp starts Routine1, which hands back Sequence,
 * and each co_yield gives control to the engine until its wait is over. The waits of 2, 1, 2, 2,
 * 2, 2, 4 and 1 s add up to the 16 s before the load, so changing one shifts each later step. The
 * scene objects come from the component's fields, while the caption and the closing flags go
 * through the static StoryGlobals.
 */
#include "managed/game/story-world/characters/ScriptedWalk.h"

#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/ai/NavMeshAgent.h"
#include "managed/engine-api/animation/Animator.h"
#include "managed/engine-api/scenes/SceneManager.h"
#include "managed/game/story-director/StoryDirector.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-world/camera-and-effects/CameraControllers.h"
#include "managed/game/story-world/movers/AmbientAnimator.h"
#include "managed/game/story-world/movers/Followers.h"
#include "managed/game/story-world/overlays/NarrationOverlay.h"

using namespace VorelEngine;
using Game::Need;

namespace
{
constexpr int32_t kLine = 29;
constexpr int32_t kCompanionCue = 32;
constexpr int32_t kNextSpawn = 1;

// Only switches a parameter on. The sequence never switches one off, so the AnimParamActionF set
// at 7 s repeats the value already written at 2 s.
void SetBool(GameObject* holder, GameLiteral name)
{
    ModelAnimator(holder)->SetBool(GameText(name), true);
}

// Looked up again for each cue rather than kept across the waits, so a cue uses the director the
// player carries at that moment.
StoryDirector* DirectorOf(ScriptedWalk* self)
{
    return Need(Need(self->playerObject)->GetComponent<StoryDirector>());
}

OrvaneCoroutine Sequence(ScriptedWalk* self)
{
    StoryDirector* director = DirectorOf(self);
    Need(director->agent)->set_destination(Need(self->walkTarget)->get_transform()->get_position());
    // A walk already under way gets only the new destination; its speed parameter stays as it was.
    if (!director->walking)
    {
        director->walking = true;
        ModelAnimator(director->walkerModelA)->SetFloat(GameText(AnimParamSpeed), 1.0f);
    }
    // playerObject needs no check of its own here, because DirectorOf has already required it.
    TargetFacer* facer = Need(self->playerObject->GetComponent<TargetFacer>());
    facer->target = self->companion;
    facer->range = 20.0f;
    co_yield Game::Seconds(2.0f);

    SetBool(self->companion, AnimParamActionF);
    PlayStoryCue(DirectorOf(self)->globalsObject, kCompanionCue);
    co_yield Game::Seconds(1.0f);

    Need(self->revealObject)->SetActive(true);
    SetBool(self->companion, AnimParamActionG);
    co_yield Game::Seconds(2.0f);

    SetBool(self->actorA, AnimParamActionA);
    Need(Need(self->narrationObject)->GetComponent<NarrationOverlay>())->ShowLine(kLine);
    co_yield Game::Seconds(2.0f);

    SetBool(self->companion, AnimParamActionF);
    PlayStoryCue(DirectorOf(self)->globalsObject, kCompanionCue);
    co_yield Game::Seconds(2.0f);

    ModelAnimator(self->companion)->SetFloat(GameText(AnimParamGestureC), 1.0f);
    co_yield Game::Seconds(2.0f);

    StoryGlobals::PostCaption(GameText(CaptionScriptedWalk));
    co_yield Game::Seconds(4.0f);

    Need(Need(self->blinkerObject)->GetComponent<BlinkMover>())->Recall();
    co_yield Game::Seconds(1.0f);

    // Written before the load is requested, so the flags and the spawn index are in place by the
    // time the scene changes.
    StoryGlobals::transitionFlag = true;
    StoryGlobals::placementFlag = false;
    StoryGlobals::spawnIndex = kNextSpawn;
    SceneManagement::SceneManager::LoadScene(GameText(SceneStage14));
}
}

void ScriptedWalk::SetUp()
{
    StartCoroutine(Routine1());
}

System::Collections::IEnumerator* ScriptedWalk::Routine1()
{
    return Sequence(this);
}

// The quoted names are what the runtime knows the methods by: "Start" is bound to SetUp.
ORVANE_CLASS(ScriptedWalk, "", "ScriptedWalk", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(narrationObject, kOrvaneFieldPublic);
    ORVANE_FIELD(actorA, kOrvaneFieldPublic);
    ORVANE_FIELD(companion, kOrvaneFieldPublic);
    ORVANE_FIELD(playerObject, kOrvaneFieldPublic);
    ORVANE_FIELD(blinkerObject, kOrvaneFieldPublic);
    ORVANE_FIELD(walkTarget, kOrvaneFieldPublic);
    ORVANE_FIELD(revealObject, kOrvaneFieldPublic);
    ORVANE_METHOD("Start", &ScriptedWalk::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine1", &ScriptedWalk::Routine1, kOrvaneInstance, kOrvaneNotVirtual);
}
