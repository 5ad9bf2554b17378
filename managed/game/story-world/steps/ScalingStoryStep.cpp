/*
 * Plays a scripted scene as one coroutine: up to three routes of gestures, cues, captions, spawns
 * and walks, in the order A, B, C within a pass. It starts at set-up, or from the per-frame tick
 * when a proximity start is due. Beats are spaced by fixed pauses, not by waiting for a walk or an
 * animation to end, so changing a pause shifts all that follows. Passes repeat until finished is
 * set, which playOnce does at the end of the first.
 */
#include "managed/game/story-world/steps/ScalingStoryStep.h"

#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/animation/Animator.h"
#include "managed/engine-api/math/Vector3.h"
#include "managed/game/story-director/StoryDirector.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-director/StorySlot.h"
#include "managed/game/story-world/StoryActions.h"
#include "managed/game/story-world/camera-and-effects/CameraControllers.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/game/story-world/movers/AmbientAnimator.h"
#include "managed/game/story-world/movers/RandomMovers.h"

using namespace VorelEngine;
using Game::Need;

namespace
{
// Sets an animator flag on the model of the character's NavCharacter. This step never sets such a
// flag back to false.
void Gesture(ScalingStoryStep* self, GameLiteral parameter)
{
    ModelAnimator(Need(Need(self->character)->GetComponent<NavCharacter>())->model)->SetBool(GameText(parameter), true);
}

// All walks share the one walkTarget, which is moved onto the wanted point first. A later call
// therefore moves the goal of a walk still under way. Without a walker nothing starts, and the
// scene keeps its timing.
void WalkTo(ScalingStoryStep* self, GameObject* point)
{
    if (NavCharacter* walker = MoveWaypointOnto(self->walkTarget, point, self->character))
        walker->WalkToWaypoint(1);
}

void Cue(ScalingStoryStep* self, int32_t cue)
{
    PlayCueThroughPlayer(self->playerObject, cue);
}

void Show(GameObject* object, bool shown)
{
    Need(object)->SetActive(shown);
}

void Log(GameLiteral text)
{
    MonoBehaviour::LogMessage(GameText(text));
}

// Reads its fields through self as it goes, so a route flag counts with the value it has when the
// pass reaches it. Route A takes 60 s, B 27.25 s and C 21.25 s; finished is tested just between
// passes, so setting it lets the current pass play out.
OrvaneCoroutine Scene(ScalingStoryStep* self)
{
    while (!self->finished)
    {
        Log(TextScalingLoop);
        // A pass with no route would never wait: without a route the scene has nothing to play.
        if (!self->routeA && !self->routeB && !self->routeC)
            co_return;
        if (self->routeA)
        {
            Log(TextScalingRouteA);
            StoryGlobals::StoreSlot(kSlotCompanionAtSpawn, 1);
            Gesture(self, AnimParamActionA);
            co_yield Game::Seconds(2.0f);
            Cue(self, 11);
            Gesture(self, AnimParamActionB);
            co_yield Game::Seconds(2.0f);
            Cue(self, 7);
            Show(self->scaledSource, false);
            // The hidden source still supplies the place and the scale. The scale is copied in a
            // separate step, so the copy matches the source's size and not the prefab's.
            GameObject* copy = SpawnAt(self->scaledPrefab, self->scaledSource);
            Need(copy)->get_transform()->set_localScale(self->scaledSource->get_transform()->get_localScale());
            StoryGlobals::PostCaption(GameText(CaptionScalingA));
            Show(self->propObject, false);
            Show(self->revealObject, true);
            // The prop is already hidden here, but its transform still marks where the replacement
            // goes.
            SpawnAt(self->propPrefab, self->propObject);
            Cue(self, 34);
            co_yield Game::Seconds(4.0f);
            Show(Need(Need(self->playerObject)->GetComponent<StoryDirector>())->spawnCompanion, true);
            Gesture(self, AnimParamActionA);
            co_yield Game::Seconds(2.0f);
            WalkTo(self, self->walkPointA);
            // Time for the walk to the first point; the next WalkTo moves the shared target, so a
            // shorter pause could cut this walk off.
            co_yield Game::Seconds(32.0f);
            WalkTo(self, self->walkPointB);
            Gesture(self, AnimParamActionA);
            co_yield Game::Seconds(2.0f);
            co_yield Game::Seconds(16.0f);
            // No pause follows. If route B comes next, it begins at once, and its own first walk
            // comes 13.25 s later.
            WalkTo(self, self->walkPointA);
        }
        if (self->routeB)
        {
            Log(TextScalingRouteB);
            Show(self->revealObject, true);
            Gesture(self, AnimParamActionA);
            co_yield Game::Seconds(2.0f);
            // Three rounds of 0.75 s and 1 s, 5.25 s in all. The spawn point is read afresh in
            // each round, so a moving point is followed.
            for (int32_t spawn = 0; spawn < 3; ++spawn)
            {
                Gesture(self, AnimParamActionC);
                co_yield Game::Seconds(0.75f);
                Transform* point = Need(self->spawnPoint);
                Object::Instantiate(self->spawnPrefab, point->get_position(), point->get_rotation());
                Cue(self, 6);
                co_yield Game::Seconds(1.0f);
            }
            StoryGlobals::PostCaption(GameText(CaptionScalingB));
            Show(self->showB, true);
            Show(self->hideB, false);
            co_yield Game::Seconds(2.0f);
            Gesture(self, AnimParamActionA);
            co_yield Game::Seconds(2.0f);
            Gesture(self, AnimParamActionB);
            co_yield Game::Seconds(2.0f);
            WalkTo(self, self->walkPointA);
            // From here on the character faces the rotator; this step does not restore the former
            // target.
            Need(self->character->GetComponent<TargetFacer>())->target = self->rotatorObject;
            co_yield Game::Seconds(14.0f);
            SlerpRotatorA* rotator = Need(Need(self->rotatorObject)->GetComponent<SlerpRotatorA>());
            // Progress returns to 0 together with the release, so a repeated pass turns from the
            // beginning again.
            rotator->progress = 0.0f;
            rotator->waiting = false;
            Show(self->character, false);
        }
        if (self->routeC)
        {
            Log(TextScalingRouteC);
            co_yield Game::Seconds(2.0f);
            WalkTo(self, self->walkPointA);
            co_yield Game::Seconds(3.0f);
            StoryGlobals::PostCaption(GameText(CaptionScalingC1));
            WalkTo(self, self->walkPointB);
            co_yield Game::Seconds(3.0f);
            WalkTo(self, self->walkPointC);
            co_yield Game::Seconds(5.0f);
            Show(self->character, false);
            Show(self->hideC, false);
            // Shown 8.25 s before its route starts at the end of this block, so it stands in view
            // while the other movers run.
            Show(self->finalMover, true);
            co_yield Game::Seconds(2.0f);
            StartRouteOf(self->moverC2);
            co_yield Game::Seconds(2.0f);
            StartRouteOf(self->moverC3);
            co_yield Game::Seconds(1.0f);
            StartRouteOf(self->moverC1);
            StartRouteOf(self->moverC4);
            co_yield Game::Seconds(0.75f);
            StartRouteOf(self->moverC5);
            co_yield Game::Seconds(0.5f);
            // Hidden 1.25 s after its route was started: the 0.75 s and 0.5 s pauses above.
            Show(self->moverC1, false);
            StoryGlobals::PostCaption(GameText(CaptionScalingC2));
            Cue(self, 34);
            co_yield Game::Seconds(2.0f);
            StartRouteOf(self->finalMover);
        }
        // Without playOnce the next pass follows with no pause of its own. It can't spin, since
        // each route contains waits and a pass without a route returns.
        if (self->playOnce)
            self->finished = true;
    }
}
}

void ScalingStoryStep::SetUp()
{
    // The cues and route A need this object, so it is looked up before the coroutine can start.
    // The lookup replaces any value set on the field beforehand.
    playerObject = GameObject::Find(GameText(ObjectPlayer));
    if (!waitForProximity)
        StartCoroutine(Routine1());
}

void ScalingStoryStep::Tick()
{
    // Each true result starts another coroutine, so a due start has to be reported once and not on
    // every frame.
    if (ProximityStartDue(waitForProximity, triggerDistance, triggerObject, character))
        StartCoroutine(Routine1());
}

// Each call makes a new run of the scene, but finished lives on the component: once it is set, a
// further run ends without playing anything.
System::Collections::IEnumerator* ScalingStoryStep::Routine1() { return Scene(this); }

// Binds the C++ members to the names the runtime knows. SetUp is registered as Awake and Tick as
// Update, so renaming the C++ methods must leave those strings as they are.
ORVANE_CLASS(ScalingStoryStep, "", "ScalingStoryStep", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(waitForProximity, kOrvaneFieldPublic);
    ORVANE_FIELD(triggerDistance, kOrvaneFieldPublic);
    ORVANE_FIELD(triggerObject, kOrvaneFieldPublic);
    ORVANE_FIELD(playOnce, kOrvaneFieldPublic);
    ORVANE_FIELD(character, kOrvaneFieldPublic);
    ORVANE_FIELD(routeA, kOrvaneFieldPublic);
    ORVANE_FIELD(routeB, kOrvaneFieldPublic);
    ORVANE_FIELD(routeC, kOrvaneFieldPublic);
    ORVANE_FIELD(propObject, kOrvaneFieldPublic);
    ORVANE_FIELD(propPrefab, kOrvaneFieldPublic);
    ORVANE_FIELD(revealObject, kOrvaneFieldPublic);
    ORVANE_FIELD(scaledSource, kOrvaneFieldPublic);
    ORVANE_FIELD(scaledPrefab, kOrvaneFieldPublic);
    ORVANE_FIELD(rotatorObject, kOrvaneFieldPublic);
    ORVANE_FIELD(showB, kOrvaneFieldPublic);
    ORVANE_FIELD(hideB, kOrvaneFieldPublic);
    ORVANE_FIELD(spawnPoint, kOrvaneFieldPublic);
    ORVANE_FIELD(spawnPrefab, kOrvaneFieldPublic);
    ORVANE_FIELD(finalMover, kOrvaneFieldPublic);
    ORVANE_FIELD(hideC, kOrvaneFieldPublic);
    ORVANE_FIELD(moverC1, kOrvaneFieldPublic);
    ORVANE_FIELD(moverC2, kOrvaneFieldPublic);
    ORVANE_FIELD(moverC3, kOrvaneFieldPublic);
    ORVANE_FIELD(moverC4, kOrvaneFieldPublic);
    ORVANE_FIELD(moverC5, kOrvaneFieldPublic);
    ORVANE_FIELD(walkTarget, kOrvaneFieldPublic);
    ORVANE_FIELD(walkPointA, kOrvaneFieldPublic);
    ORVANE_FIELD(walkPointB, kOrvaneFieldPublic);
    ORVANE_FIELD(walkPointC, kOrvaneFieldPublic);
    ORVANE_FIELD(playerObject, kOrvaneFieldPublic);
    ORVANE_FIELD(finished, kOrvaneFieldPublic);
    ORVANE_METHOD("Awake", &ScalingStoryStep::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Update", &ScalingStoryStep::Tick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine1", &ScalingStoryStep::Routine1, kOrvaneInstance, kOrvaneNotVirtual);
}
