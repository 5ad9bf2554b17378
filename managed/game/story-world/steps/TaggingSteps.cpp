/*
 * Runs two scripted steps that the runtime drives through its Awake and Update messages. The story
 * step starts Scene from set-up or from the Tick in which the proximity test passes. Scene then
 * walks, turns and animates one character, spawns two followers, and settles tags and visibility
 * by the step's flags and the global story stage. Fields are read as each step is reached, so a
 * value changed during a pass still counts for the steps ahead. The mover step works the other way
 * round: Tick moves the object frame by frame and starts a short coroutine only for the delayed
 * tag.
 */
#include "managed/game/story-world/steps/TaggingSteps.h"

#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/animation/Animator.h"
#include "managed/engine-api/math/Vector3.h"
#include "managed/engine-api/services/Time.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-director/StorySlot.h"
#include "managed/game/story-director/StoryStage.h"
#include "managed/game/story-world/StoryActions.h"
#include "managed/game/story-world/camera-and-effects/CameraControllers.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/game/story-world/movers/AmbientAnimator.h"
#include "managed/game/story-world/movers/Followers.h"
#include "managed/game/story-world/steps/ActivationSwitches.h"
#include "managed/game/story-world/tween-objects/TweenColliderHelper.h"

using namespace VorelEngine;
using Game::Need;

namespace
{
// A gesture of the character itself.
void Gesture(TaggingStoryStep* self, GameLiteral parameter)
{
    // ModelAnimator gets the character object here and the model object in ModelGesture, so the
    // two reach different animators. The parameter is raised and left raised: no step here lowers
    // it.
    ModelAnimator(self->character)->SetBool(GameText(parameter), true);
}

// A gesture of the character's model.
void ModelGesture(TaggingStoryStep* self, GameLiteral parameter)
{
    // The model is reached through the character's NavCharacter, so variantF and variantG, which
    // gesture this way, need that component on the character.
    ModelAnimator(Need(Need(self->character)->GetComponent<NavCharacter>())->model)->SetBool(GameText(parameter), true);
}

// Moves the character's current waypoint onto the point and walks it there.
void WalkTo(TaggingStoryStep* self, GameObject* point)
{
    // walkTarget is one object reused for each walk: it is moved onto the point and the character
    // is sent to it again. On a null result no walk is started.
    if (NavCharacter* walker = MoveWaypointOnto(self->walkTarget, point, self->character))
        walker->WalkToCurrentWaypoint();
}

// Looks the component up on each call instead of keeping it, so it is found on whatever object the
// character field holds at that step.
TargetFacer* Facer(TaggingStoryStep* self)
{
    return Need(Need(self->character)->GetComponent<TargetFacer>());
}

void Face(TaggingStoryStep* self, GameObject* target)
{
    Facer(self)->target = target;
}

void Cue(TaggingStoryStep* self)
{
    // The cue goes through the player found at set-up, not through the character; the tests hear
    // cue 32 as clip 43.
    PlayCueThroughPlayer(self->playerObject, 32);
}

void Tag(GameObject* object, GameLiteral tag)
{
    Need(object)->set_tag(GameText(tag));
}

// A follower copy sent to the target; its spawn prefab is chosen by the caller.
ActivatingFollower* SpawnFollower(TaggingStoryStep* self, GameObject* target)
{
    // The field keeps just the latest copy: the second spawn replaces the reference to the first
    // follower, which itself stays in the scene.
    self->currentFollower = SpawnAt(self->followerPrefab, self->followerSpawn);
    ActivatingFollower* follower = Need(Need(self->currentFollower)->GetComponent<ActivatingFollower>());
    follower->target = target;
    return follower;
}

void HideLinked(ActivatingFollower* follower)
{
    // A reference to an object outside the prefab is shared by its copies, so either follower can
    // hide the same object. Nothing in the scene shows it again.
    Need(follower->linkedObject)->SetActive(false);
}

// One pass is steps 0 to 10, plus 11 and 12 with variantE. The first follower comes stepWait1 +
// stepWait2 + stepWait3 + 1 s after the start, the second stepWait4 + stepWait5 + stepWait6 + 1 s
// after the first.
OrvaneCoroutine Scene(TaggingStoryStep* self)
{
    // Tested only between passes, so setting finished during a pass lets that pass run to its end.
    while (!self->finished)
    {
        // Step 0.
        if (self->variantD)
        {
            // Step 0 comes before the first co_yield, so it runs inside the StartCoroutine call;
            // on a start from set-up, that is still during Awake.
            Gesture(self, AnimParamActionD);
            Cue(self);
        }
        // The switch stays hidden for the length of the pass; step 10 shows it again under the
        // same flag.
        if (self->variantB && Game::Alive(self->switchObject))
            self->switchObject->SetActive(false);
        co_yield Game::Seconds(self->stepWait1);
        // Steps 1, 2 and 3: the first half's walk, facing and gestures.
        WalkTo(self, self->walkPointA);
        co_yield Game::Seconds(self->stepWait2);
        if (self->variantC)
            Gesture(self, AnimParamActionL);
        Face(self, self->targetA);
        co_yield Game::Seconds(self->stepWait3);
        if (self->variantB)
            Gesture(self, AnimParamActionF);
        if (self->variantC)
            Gesture(self, AnimParamActionD);
        if (self->variantD)
        {
            Gesture(self, AnimParamActionM);
            Cue(self);
        }
        if (self->variantG)
            ModelGesture(self, AnimParamActionN);
        if (self->variantF)
            ModelGesture(self, AnimParamActionB);
        // This gap between the gestures and the follower is fixed and not one of the stepWait
        // fields; the second half has the same one.
        co_yield Game::Seconds(1.0f);
        // Step 4: the first follower; every variant gives it the first arrival prefab.
        {
            // No co_yield falls between the spawn and the end of this block, so the target, prefab
            // and linked object are settled before the scene gives up control.
            ActivatingFollower* follower = SpawnFollower(self, self->targetA);
            // With neither this stage nor a flag set, the follower keeps the spawnPrefab it was
            // copied with.
            if (StoryGlobals::storyStage == kStageWalledOrchard)
                follower->spawnPrefab = self->arrivalPrefabA;
            // The two arrays run in parallel: hides[k] belongs to flags[k], so D, G and F hide the
            // linked object. With only variantB set, k = 1 assigns arrivalPrefabA and leaves the
            // linked object alone. Keep both orders and the loop bound of 6 together when adding a
            // flag.
            const bool hides[] = { true, false, false, false, true, true };
            const bool flags[] = { self->variantD, self->variantB, self->variantE, self->variantC, self->variantG, self->variantF };
            for (size_t k = 0; k < 6; ++k)
            {
                if (!flags[k])
                    continue;
                follower->spawnPrefab = self->arrivalPrefabA;
                if (hides[k])
                    HideLinked(follower);
            }
        }
        co_yield Game::Seconds(self->stepWait4);
        // Steps 5, 6 and 7: the second half.
        WalkTo(self, self->walkPointB);
        // Here the character turns to the point it walks to at once; in the first half the facing
        // is left alone until targetA is due.
        Face(self, self->walkPointB);
        co_yield Game::Seconds(self->stepWait5);
        if (self->variantC)
            Gesture(self, AnimParamActionL);
        Face(self, self->targetB);
        co_yield Game::Seconds(self->stepWait6);
        if (self->variantB)
            Gesture(self, AnimParamActionF);
        if (self->variantC)
            Gesture(self, AnimParamActionD);
        if (self->variantD)
        {
            Gesture(self, AnimParamActionO);
            Cue(self);
            Gesture(self, AnimParamActionG);
        }
        if (self->variantG)
            ModelGesture(self, AnimParamActionB);
        if (self->variantF)
            ModelGesture(self, AnimParamActionB);
        co_yield Game::Seconds(1.0f);
        // Step 8: the second follower, the later flags overriding the earlier.
        {
            ActivatingFollower* follower = SpawnFollower(self, self->targetB);
            if (StoryGlobals::storyStage == kStageWalledOrchard)
                follower->spawnPrefab = self->arrivalPrefabA;
            // The order of these tests decides the prefab, but hiding adds up. With D and C set, D
            // picks arrivalPrefabB and hides the linked object, then C puts arrivalPrefabA back,
            // and the object stays hidden.
            if (self->variantD)
            {
                follower->spawnPrefab = self->arrivalPrefabB;
                HideLinked(follower);
            }
            if (self->variantB)
                follower->spawnPrefab = self->arrivalPrefabB;
            if (self->variantE)
                follower->spawnPrefab = self->arrivalPrefabB;
            if (self->variantC)
                follower->spawnPrefab = self->arrivalPrefabA;
            if (self->variantG)
            {
                follower->spawnPrefab = self->arrivalPrefabA;
                HideLinked(follower);
            }
            if (self->variantF)
            {
                follower->spawnPrefab = self->arrivalPrefabA;
                HideLinked(follower);
            }
            // Saved when the second follower leaves, before stepWait7, and judged by the stage at
            // this moment, not by the endStage read later.
            if (self->variantC && StoryGlobals::storyStage == kStageHubWellOpen)
                StoryGlobals::StoreSlot(100, 2);
        }
        co_yield Game::Seconds(self->stepWait7);
        // Step 9.
        if (self->variantD)
        {
            // The slot has to be stored before ApplyProgress, which picks the phase objects from
            // the saved progress; the other way round it would apply the old value.
            Need(Need(self->walker)->GetComponent<NavCharacter>())->WalkToWaypoint(2);
            StoryGlobals::StoreSlot(kSlotThirdMark, 1);
            Need(Need(self->switchObject)->GetComponent<ActivationEnableSwitch>())->ApplyProgress();
        }
        // Without a last walk point there is no wait either, and step 10 follows step 9 in the
        // same resume.
        if (Game::Alive(self->walkPointC))
        {
            WalkTo(self, self->walkPointC);
            co_yield Game::Seconds(self->stepWait8);
        }
        // Step 10: the end tags and visibility, by flag and stage.
        const int32_t endStage = StoryGlobals::storyStage;
        // The stage is the one in force after the waits, so a story that moved on during the pass
        // changes how it ends.
        if (self->variantF && endStage == kStageOrchard)
            Need(self->character)->SetActive(false);
        if (self->variantC)
        {
            if (Game::Alive(self->switchObject))
                Tag(self->switchObject, TagStandUse);
            // This stage also turns the character to the trigger object and sets the facing range;
            // the two hub stages below only change the tag.
            if (endStage == kStageFordRaftMoored)
            {
                Tag(self->character, TagReaction13);
                Face(self, self->triggerObject);
                Facer(self)->range = 20.0f;
            }
            if (endStage == kStageHubGateOpen || endStage == kStageHubWellOpen)
                Tag(self->character, TagReaction13);
        }
        if (self->variantD)
            Gesture(self, AnimParamActionG);
        if (self->variantG)
            Need(self->character)->SetActive(false);
        // Undoes step 0 and swaps the character for the switch. If the switch is gone, the
        // character stays visible.
        if (self->variantB && Game::Alive(self->switchObject))
        {
            Need(self->character)->SetActive(false);
            self->switchObject->SetActive(true);
        }
        // These closing steps lengthen the pass by 6 s, 4 before step 11 and 2 before step 12.
        if (self->variantE)
        {
            co_yield Game::Seconds(4.0f);
            // Step 11.
            Face(self, self->triggerObject);
            Facer(self)->range = 20.0f;
            Need(self->switchObject)->SetActive(true);
            // A direct placement relative to the walker's parent, not a walk.
            Need(self->walker)->get_transform()->set_localPosition(Vector3 { 0.0f, -5.0f, 0.0f });
            StoryGlobals::PostCaption(GameText(CaptionTaggingEnd));
            Cue(self);
            co_yield Game::Seconds(2.0f);
            // Step 12.
            Tag(self->character, TagTappableD);
        }
        // Without playOnce the loop goes back to step 0 with no pause, and the tags and visibility
        // left by this pass carry over into the next.
        if (self->playOnce)
            self->finished = true;
    }
}

// Runs beside Tick and does not depend on moving, which is already false during the wait.
// tagTarget is read after the 4 s, not when the coroutine starts.
OrvaneCoroutine RetagLater(TaggingMoverStep* self)
{
    co_yield Game::Seconds(4.0f);
    Tag(self->tagTarget, TagTweenCollider);
}
}

void TaggingStoryStep::SetUp()
{
    // The player has to be found before Routine1 starts, since step 0 may play a cue through it
    // straight away.
    playerObject = GameObject::Find(GameText(ObjectPlayer));
    if (!waitForProximity)
        StartCoroutine(Routine1());
}

void TaggingStoryStep::Tick()
{
    // A start clears waitForProximity, so the test passes once and later frames cannot start a
    // second scene over the first. The distance must be strictly below triggerDistance.
    if (ProximityStartDue(waitForProximity, triggerDistance, triggerObject, character))
        StartCoroutine(Routine1());
}

System::Collections::IEnumerator* TaggingStoryStep::Routine1() { return Scene(this); }

void TaggingMoverStep::Tick()
{
    if (!moving)
        return;
    Transform* own = get_transform();
    // Arrival is tested before the move, so reaching a target is noticed on the following frame.
    // Anything nearer than 0.1 counts as there.
    if (Vector3::Distance(Need(currentTarget)->get_transform()->get_position(), own->get_position()) < 0.1f)
    {
        // One arrival is handled per frame, even when both targets share a position. The targets
        // must be two different objects, since the same object would match this branch each time
        // and the second would never run.
        if (Object::op_Equality(currentTarget, firstTarget))
        {
            currentTarget = secondTarget;
            Need(tagTarget)->SetActive(true);
            if (Game::Alive(firstArrivalHide))
                firstArrivalHide->SetActive(false);
        }
        else if (Object::op_Equality(currentTarget, secondTarget))
        {
            // tagTarget was made active at the first arrival, so it is already showing when it is
            // toggled here.
            Need(Need(tagTarget)->GetComponent<TweenColliderHelper>())->Toggle();
            StartCoroutine(Routine1());
            Need(arrivalShowA)->SetActive(true);
            if (Game::Alive(arrivalShowOptional))
                arrivalShowOptional->SetActive(true);
            Need(arrivalShowB)->SetActive(true);
            Need(arrivalHide)->SetActive(false);
            get_gameObject()->set_tag(GameText(TagSpent));
            // Stops the following frames only: the move below still runs once more and brings the
            // object closer to the second target.
            moving = false;
        }
    }
    const Vector3 to = Need(currentTarget)->get_transform()->get_position();
    // MoveTowards stops at the target instead of passing it, so a long frame cannot overshoot.
    own->set_position(Vector3::MoveTowards(own->get_position(), to, speed * Time::get_deltaTime()));
}

System::Collections::IEnumerator* TaggingMoverStep::Routine1() { return RetagLater(this); }

// Registers the fields and methods with the managed runtime by name, with the fields in the order
// of the struct. A new field needs an entry here as well as in the header.
ORVANE_CLASS(TaggingStoryStep, "", "TaggingStoryStep", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(waitForProximity, kOrvaneFieldPublic);
    ORVANE_FIELD(triggerDistance, kOrvaneFieldPublic);
    ORVANE_FIELD(triggerObject, kOrvaneFieldPublic);
    ORVANE_FIELD(character, kOrvaneFieldPublic);
    ORVANE_FIELD(targetA, kOrvaneFieldPublic);
    ORVANE_FIELD(targetB, kOrvaneFieldPublic);
    ORVANE_FIELD(followerPrefab, kOrvaneFieldPublic);
    ORVANE_FIELD(followerSpawn, kOrvaneFieldPublic);
    ORVANE_FIELD(walkTarget, kOrvaneFieldPublic);
    ORVANE_FIELD(walkPointA, kOrvaneFieldPublic);
    ORVANE_FIELD(walkPointB, kOrvaneFieldPublic);
    ORVANE_FIELD(walkPointC, kOrvaneFieldPublic);
    ORVANE_FIELD(playOnce, kOrvaneFieldPublic);
    ORVANE_FIELD(variantB, kOrvaneFieldPublic);
    ORVANE_FIELD(variantC, kOrvaneFieldPublic);
    ORVANE_FIELD(variantD, kOrvaneFieldPublic);
    ORVANE_FIELD(variantE, kOrvaneFieldPublic);
    ORVANE_FIELD(variantF, kOrvaneFieldPublic);
    ORVANE_FIELD(variantG, kOrvaneFieldPublic);
    ORVANE_FIELD(stepWait1, kOrvaneFieldPublic);
    ORVANE_FIELD(stepWait2, kOrvaneFieldPublic);
    ORVANE_FIELD(stepWait3, kOrvaneFieldPublic);
    ORVANE_FIELD(stepWait4, kOrvaneFieldPublic);
    ORVANE_FIELD(stepWait5, kOrvaneFieldPublic);
    ORVANE_FIELD(stepWait6, kOrvaneFieldPublic);
    ORVANE_FIELD(stepWait7, kOrvaneFieldPublic);
    ORVANE_FIELD(stepWait8, kOrvaneFieldPublic);
    ORVANE_FIELD(switchObject, kOrvaneFieldPublic);
    ORVANE_FIELD(walker, kOrvaneFieldPublic);
    ORVANE_FIELD(arrivalPrefabA, kOrvaneFieldPublic);
    ORVANE_FIELD(arrivalPrefabB, kOrvaneFieldPublic);
    ORVANE_FIELD(playerObject, kOrvaneFieldPublic);
    ORVANE_FIELD(finished, kOrvaneFieldPublic);
    ORVANE_FIELD(currentFollower, kOrvaneFieldPublic);
    // The runtime calls these by its own message names: Awake reaches SetUp and Update reaches
    // Tick.
    ORVANE_METHOD("Awake", &TaggingStoryStep::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Update", &TaggingStoryStep::Tick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine1", &TaggingStoryStep::Routine1, kOrvaneInstance, kOrvaneNotVirtual);
}

// The same binding for the mover; its SetUp, defined in the header, makes firstTarget the current
// one.
ORVANE_CLASS(TaggingMoverStep, "", "TaggingMoverStep", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(currentTarget, kOrvaneFieldPublic);
    ORVANE_FIELD(firstTarget, kOrvaneFieldPublic);
    ORVANE_FIELD(secondTarget, kOrvaneFieldPublic);
    ORVANE_FIELD(tagTarget, kOrvaneFieldPublic);
    ORVANE_FIELD(arrivalShowA, kOrvaneFieldPublic);
    ORVANE_FIELD(arrivalShowOptional, kOrvaneFieldPublic);
    ORVANE_FIELD(arrivalHide, kOrvaneFieldPublic);
    ORVANE_FIELD(arrivalShowB, kOrvaneFieldPublic);
    ORVANE_FIELD(firstArrivalHide, kOrvaneFieldPublic);
    ORVANE_FIELD(speed, kOrvaneFieldPublic);
    ORVANE_FIELD(moving, kOrvaneFieldPublic);
    ORVANE_METHOD("Awake", &TaggingMoverStep::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Update", &TaggingMoverStep::Tick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine1", &TaggingMoverStep::Routine1, kOrvaneInstance, kOrvaneNotVirtual);
}
