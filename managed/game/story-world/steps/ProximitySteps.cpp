/*
 * Runs five scene steps that wait for the player to come near and then play timed sequences of
 * props, routes, cues and animator changes. SetUp looks up the player, and in most steps also
 * applies saved story slots; Tick then tests the conditions each frame and hands the long work to
 * a coroutine. Bool fields on the step, or a story slot in one case, keep a sequence from starting
 * again on the next frame. The sequences are free functions taking the step pointer, so two steps
 * can share one approach and differ only in the arguments passed.
 */
#include "managed/game/story-world/steps/ProximitySteps.h"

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
#include "managed/game/story-world/movers/Followers.h"
#include "managed/game/story-world/movers/RandomMovers.h"
#include "managed/game/story-world/movers/WaypointMover.h"

using namespace VorelEngine;
using Game::Need;

namespace
{
// The result is stored once per set-up and not looked up again, which is why the Tick methods test
// it with Game::Alive before measuring any distance.
GameObject* FindPlayer()
{
    return GameObject::Find(GameText(ObjectPlayer));
}

// Strictly nearer than the threshold.
bool Within(Component* self, GameObject* other, float threshold)
{
    return Vector3::Distance(self->get_transform()->get_position(), Need(other)->get_transform()->get_position()) < threshold;
}

// Measures from an object other than the step itself, such as a walker that moves or a separate
// trigger. A distance exactly equal to the threshold does not count: at 4.0 with a threshold of
// 4.0 the result is false.
bool Within(GameObject* from, GameObject* other, float threshold)
{
    return Vector3::Distance(Need(from)->get_transform()->get_position(), Need(other)->get_transform()->get_position()) < threshold;
}

void Show(GameObject* object, bool shown)
{
    Need(object)->SetActive(shown);
}

// Overwrites the facer's single target, so the latest call decides where it looks.
void SetFacerTarget(GameObject* facerObject, GameObject* target)
{
    Need(Need(facerObject)->GetComponent<TargetFacer>())->target = target;
}

// Looks the component up on each call and reads its current position, so a dial that is turned
// shows up in the next frame's test.
int32_t LauncherPosition(GameObject* launcher)
{
    return Need(Need(launcher)->GetComponent<FollowerLauncher>())->position;
}

void WalkTo(GameObject* character, int32_t waypoint)
{
    Need(Need(character)->GetComponent<NavCharacter>())->WalkToWaypoint(waypoint);
}

void BeginFollower(GameObject* followerObject)
{
    Need(Need(followerObject)->GetComponent<NamedTargetFollower>())->Begin();
}

// The facer looks at facerTarget for one second and then at the player. Everything before the
// yield belongs to one step of the coroutine, so props, cue and spinner change together. It posts
// no caption, which lets SetUp reuse it for a restore.
OrvaneCoroutine Arrival(ProximityStep* self)
{
    SetFacerTarget(self->facerObject, self->facerTarget);
    // Puts the rotator back to phase 0 so the turn starts from its first phase whatever state it
    // was left in.
    Need(Need(self->facerTarget)->GetComponent<SlerpRotatorB>())->phase = 0;
    Show(self->arriveShow1, true);
    Show(self->arriveHide, false);
    Show(self->arriveShow2, true);
    PlayCueThroughPlayer(self->player, 1);
    Need(Need(self->spinnerObject)->GetComponent<RandomAxisSpinner>())->degreesPerSecond = 222.0f;
    co_yield Game::Seconds(1.0f);
    SetFacerTarget(self->facerObject, self->player);
}

// The route starts one second in, together with caption and cue; gatherHide stays visible for two
// more seconds and goes at three.
OrvaneCoroutine Gather(ProximityStep* self)
{
    co_yield Game::Seconds(1.0f);
    StartRouteOf(self->gatherRouteObject);
    StoryGlobals::PostCaption(GameText(CaptionProximityStepB));
    PlayCueThroughPlayer(self->player, 34);
    co_yield Game::Seconds(2.0f);
    Show(self->gatherHide, false);
}

// The approach shared by the animator and tag steps; `tagStep` gathers the characters and tags the
// target, `alertShow` is shown when the actor is set moving (null: none).
template<class Step>
OrvaneCoroutine Approach(Step* self, ProximityTagStep* tagStep, GameObject* alertShow)
{
    // Both kinds of step wait here first, so the gesture set by Tick has three seconds on screen
    // before anything else happens.
    co_yield Game::Seconds(3.0f);
    if (tagStep != nullptr)
        tagStep->GatherCharacters();
    // The flag is read after the wait, so a route released during those three seconds takes the
    // short branch. The template keyword is required because the type of actor depends on Step.
    if (!Need(Need(self->actor)->template GetComponent<WaypointMover>())->waitForStart)
    {
        // The route was released before: no copies, and the gesture stays up.
        co_yield Game::Seconds(3.0f);
    }
    else
    {
        // Undoes the 1.0 that Tick wrote, ending the gesture before the actor leaves. The choice
        // below rests on tagStep alone: a tag step never shows alertShow.
        ModelAnimator(self->actor)->SetFloat(GameText(AnimParamGestureA), 0.0f);
        if (tagStep == nullptr)
            Show(alertShow, true);
        co_yield Game::Seconds(1.5f);
        // The route starts before the first copy, and each copy is placed at the actor at that
        // moment, so the copies trail along the path. Counted from the start of the routine they
        // appear at 4.5, 4.75 and 5.0 seconds.
        StartRouteOf(self->actor);
        PlayCueThroughPlayer(self->player, 9);
        SpawnAt(self->spawnPrefab, self->actor);
        co_yield Game::Seconds(0.25f);
        SpawnAt(self->spawnPrefab, self->actor);
        co_yield Game::Seconds(0.25f);
        SpawnAt(self->spawnPrefab, self->actor);
        co_yield Game::Seconds(3.0f);
    }
    // Both branches meet here, so the target is tagged even when the route was already released:
    // after 3 + 3 = 6 seconds in that case, after 8 seconds otherwise. Tagging last keeps the
    // target from carrying the tag while the scene plays.
    if (tagStep != nullptr)
        Need(tagStep->tagTarget)->set_tag(GameText(TagTappableA));
}

// Timeline from the start: first action at 1 second, second at 3, the pieces at 3.0, 3.2 and 3.4,
// the first action again at 4.4, trigger hidden at 6.4, finalShow at 6.5 and the walker at 7.0.
OrvaneCoroutine Animated(ProximityAnimatedStep* self)
{
    co_yield Game::Seconds(1.0f);
    ModelAnimator(self->actor)->SetBool(GameText(AnimParamActionA), true);
    PlayCueThroughPlayer(self->player, 32);
    co_yield Game::Seconds(2.0f);
    ModelAnimator(self->actor)->SetBool(GameText(AnimParamActionH), true);
    PlayCueThroughPlayer(self->player, 32);
    // The two arrays are paired by index and live in the coroutine frame, so they keep their
    // values across the yields inside the loop. A fourth piece needs an entry in both and a new
    // loop bound.
    GameObject* pieces[3] = { self->piece1, self->piece2, self->piece3 };
    const float waits[3] = { 0.2f, 0.2f, 1.0f };
    for (int32_t k = 0; k < 3; ++k)
    {
        Show(pieces[k], false);
        SpawnAt(self->spawnPrefab, pieces[k]);
        PlayCueThroughPlayer(self->player, 26);
        // The last wait is the longer one, 1.0 instead of 0.2, and doubles as the pause before the
        // actor's next action.
        co_yield Game::Seconds(waits[k]);
    }
    ModelAnimator(self->actor)->SetBool(GameText(AnimParamActionA), true);
    PlayCueThroughPlayer(self->player, 32);
    co_yield Game::Seconds(2.0f);
    Show(self->trigger, false);
    co_yield Game::Seconds(0.1f);
    Show(self->finalShow, true);
    co_yield Game::Seconds(0.5f);
    // SetUp hid the walker when it armed this scene, so it is shown again before being given its
    // waypoint.
    Show(self->walker, true);
    WalkTo(self->walker, 2);
}

OrvaneCoroutine TagRoutine1(ProximityTagStep* self)
{
    Show(self->routine1Show, true);
    co_yield Game::Seconds(2.0f);
    StartRouteOf(self->routine1Mover);
    PlayCueThroughPlayer(self->player, 30);
}

// Timeline from the start: props swap at 1 second, mover A leaves at 3, routine3Show2 appears at
// 5, a cue sounds at 6, mover B leaves at 7 and mover C at 13. ApplyProgress starts the same three
// movers at once when restoring.
OrvaneCoroutine TagRoutine3(ProximityTagStep* self)
{
    co_yield Game::Seconds(1.0f);
    Show(self->routine3Hide, false);
    Show(self->routine3Show, true);
    co_yield Game::Seconds(2.0f);
    StartRouteOf(self->routine3MoverA);
    PlayCueThroughPlayer(self->player, 30);
    co_yield Game::Seconds(2.0f);
    Show(self->routine3Show2, true);
    PlayCueThroughPlayer(self->player, 24);
    co_yield Game::Seconds(1.0f);
    PlayCueThroughPlayer(self->player, 24);
    co_yield Game::Seconds(1.0f);
    StartRouteOf(self->routine3MoverB);
    PlayCueThroughPlayer(self->player, 24);
    co_yield Game::Seconds(6.0f);
    StartRouteOf(self->routine3MoverC);
    PlayCueThroughPlayer(self->player, 7);
}
}

// Slot 37 is only read here; this step does not store it. With the slot at zero, the scene keeps
// its authored state and waits for Tick.
void ProximityStep::SetUp()
{
    player = FindPlayer();
    if (StoryGlobals::Slot(37) == 0)
        return;
    // Done in an earlier visit: replay the arrival without its caption and put the scene as it ended.
    StartCoroutine(Routine1());
    // Set by hand because the routine was started outside Tick; otherwise Tick would start it
    // again, with the caption, as soon as the player came near.
    arrived = true;
    Show(restoreHide1, false);
    Show(restoreShow1, true);
    Show(restoreShow2, true);
    // The restore path uses the player without a Game::Alive test, so the player object must
    // already exist when this runs.
    StoryDirector* director = Need(Need(player)->GetComponent<StoryDirector>());
    director->spawnPoint4 = director->reactionTemplate11;
    StartRouteOf(restoreRouteObject);
    Show(restoreHide2, false);
    Show(restoreHide3, false);
    Show(restoreHide4, false);
    Show(restoreHide5, false);
}

// The arrival and the gather are independent: the dials can start the gather before the player has
// arrived, and they are still read when no live player was found. Each flag is set in the same
// frame as its routine starts.
void ProximityStep::Tick()
{
    if (Game::Alive(player) && !arrived && Within(this, player, 2.0f))
    {
        StartCoroutine(Routine1());
        StoryGlobals::PostCaption(GameText(CaptionProximityStepA));
        arrived = true;
    }
    // The dials are read in order, stopping at the first one off position 3.
    const bool allAtThree = LauncherPosition(launcher1) == 3 && LauncherPosition(launcher2) == 3 && LauncherPosition(launcher3) == 3;
    // Dials at 3, 2, 3 do nothing, and the third is not even read. The dials need only line up for
    // one frame, since turning one away later does not stop the routine. SetUp leaves gathered
    // alone, so a restored scene can still gather.
    if (allAtThree && !gathered)
    {
        StartCoroutine(Routine2());
        gathered = true;
    }
}

// These only create the coroutine object for this step; it takes a StartCoroutine call to run it.
System::Collections::IEnumerator* ProximityStep::Routine1() { return Arrival(this); }
System::Collections::IEnumerator* ProximityStep::Routine2() { return Gather(this); }

void ProximityAnimatorStep::SetUp()
{
    player = FindPlayer();
}

// Liveness is tested first because Within reads the player's transform. Once started is set, the
// distance is no longer measured.
void ProximityAnimatorStep::Tick()
{
    if (!Game::Alive(player) || started || !Within(this, player, 6.5f))
        return;
    // Raised here rather than in the routine, so the gesture begins at once; the routine lowers it
    // only when the actor's route is still waiting.
    ModelAnimator(actor)->SetFloat(GameText(AnimParamGestureA), 1.0f);
    StartCoroutine(Routine1());
    started = true;
}

// A null tagStep selects the plain variant: no gathering, no tagging, and alertShow appears as the
// actor gets ready to leave.
System::Collections::IEnumerator* ProximityAnimatorStep::Routine1() { return Approach(this, nullptr, alertShow); }

void ProximityFlagStep::SetUp()
{
    player = FindPlayer();
    ApplyProgress();
    // Copies only the marker's position; rotation and parent stay as they are.
    if (StoryGlobals::Slot(kSlotFordNet) != 0)
        Need(movedObject)->get_transform()->set_position(Need(markerObject)->get_transform()->get_position());
}

// The two tests are exact matches, so any other slot value leaves the objects as they were. It is
// also bound by name and can be run again after the slots change.
void ProximityFlagStep::ApplyProgress()
{
    if (StoryGlobals::Slot(kSlotLampStory) == 3)
        Show(slot36Show, true);
    if (StoryGlobals::Slot(kSlotFishermanGone) == 1)
        Show(walker, false);
}

void ProximityFlagStep::Tick()
{
    if (!Game::Alive(player))
        return;
    // Needs the lamp slot at exactly 3. If the player is already near when the slot reaches 3, the
    // routes start on the next Tick without the player having to step away and back.
    if (Within(this, player, 4.0f) && StoryGlobals::Slot(kSlotLampStory) == 3 && !arrived)
    {
        StartRouteOf(routeObject1);
        StartRouteOf(routeObject2);
        PlayCueThroughPlayer(player, 30);
        arrived = true;
    }
    // Measured from the walker's current position, not from this step. No bool guards it: the slot
    // does, which also keeps it from repeating after a reload.
    if (Within(walker, player, 4.0f) && StoryGlobals::Slot(kSlotFishermanGone) == 0)
    {
        StartRouteOf(walker);
        // Storing 1 closes the test above from the next frame on, and makes ApplyProgress hide the
        // walker at the next set-up.
        StoryGlobals::StoreSlot(kSlotFishermanGone, 1);
        PlayCueThroughPlayer(player, 30);
    }
}

// Not called by this step's own Tick or SetUp; it is reached through its bound name.
void ProximityFlagStep::GatherCharacters()
{
    BeginFollower(followerObject);
    WalkTo(character1, NavCharacter::kGatherWaypoint);
    WalkTo(character2, NavCharacter::kGatherWaypoint);
}

// Takes the player's position at the moment of the call, with no Game::Alive test, so call it only
// while the player exists. The target does not follow afterwards.
void ProximityFlagStep::SnapToPlayer()
{
    Need(snapTarget)->get_transform()->set_position(Need(player)->get_transform()->get_position());
}

void ProximityAnimatedStep::SetUp()
{
    player = FindPlayer();
    // Area 7 leaves both objects alone; area 8 and later swap them.
    if (StoryGlobals::currentArea >= 8)
    {
        Show(lateAreaHide, false);
        Show(lateAreaShow, true);
    }
    // Both slots must be zero. If either is set, armed is not raised here and Tick returns early,
    // so the trigger and walker keep their authored state. This step stores neither slot itself.
    if (StoryGlobals::Slot(80) == 0 && StoryGlobals::Slot(kSlotSecondAErrand) == 0)
    {
        Show(trigger, true);
        Show(walker, false);
        armed = true;
    }
    if (StoryGlobals::Slot(kSlotHubGarden) == 3)
        Show(slot102Show, true);
}

void ProximityAnimatedStep::Tick()
{
    if (!Game::Alive(player) || !armed)
        return;
    // The distance runs from the trigger, which may stand elsewhere than this step. The routine
    // hides the trigger near its end, but started has long been set by then, so the scene does not
    // repeat.
    if (Within(trigger, player, 10.0f) && !started)
    {
        StartCoroutine(Routine1());
        started = true;
    }
}

System::Collections::IEnumerator* ProximityAnimatedStep::Routine1() { return Animated(this); }

void ProximityTagStep::SetUp()
{
    player = FindPlayer();
    ApplyProgress();
}

// Same gate and gesture as ProximityAnimatorStep, but the approach is Routine2 here; Routine1 and
// Routine3 are left to their own start methods.
void ProximityTagStep::Tick()
{
    if (!Game::Alive(player) || started || !Within(this, player, 6.5f))
        return;
    ModelAnimator(actor)->SetFloat(GameText(AnimParamGestureA), 1.0f);
    StartCoroutine(Routine2());
    started = true;
}

// Each slot value maps to a stage, and values not tested change nothing. Running it again posts
// the caption and starts the routes again where the slots match, so it is not free of effects when
// repeated.
void ProximityTagStep::ApplyProgress()
{
    if (StoryGlobals::Slot(45) == 1)
    {
        StoryGlobals::PostCaption(GameText(CaptionProximityTagStep));
        Show(captionShow, true);
    }
    // Stages 2 and 3 look the same on restore: the prop swap is done and all three routes start
    // without the routine's waits or cues.
    const int32_t slot59 = StoryGlobals::Slot(59);
    if (slot59 == 3 || slot59 == 2)
    {
        Show(routine3Hide, false);
        Show(routine3Show, true);
        StartRouteOf(routine3MoverA);
        StartRouteOf(routine3MoverB);
        StartRouteOf(routine3MoverC);
    }
    // Value 3 is the state after Routine1, while value 1 above gives only the caption and its
    // object; the two cannot both apply in one pass unless the slot changes between the reads.
    if (StoryGlobals::Slot(45) == 3)
    {
        Show(routine1Show, true);
        StartRouteOf(routine1Mover);
    }
    // Value 1 swaps the pair, while value 3 only hides the first object and leaves slot104Show
    // untouched.
    if (StoryGlobals::Slot(kSlotFerrymanWork) == 1)
    {
        Show(slot104Hide, false);
        Show(slot104Show, true);
    }
    if (StoryGlobals::Slot(kSlotFerrymanWork) == 3)
        Show(slot104Hide, false);
}

// The approach calls this three seconds in, before it looks at the actor's route, so the
// characters gather in both of its branches.
void ProximityTagStep::GatherCharacters()
{
    BeginFollower(followerObject);
    GameObject* characters[4] = { character1, character2, character3, character4 };
    for (GameObject* character : characters)
        WalkTo(character, NavCharacter::kGatherWaypoint);
}

// No flag guards these two, so each call starts another run of its routine; the caller must see
// that they are called once.
void ProximityTagStep::StartRoutine1() { StartCoroutine(Routine1()); }
void ProximityTagStep::StartRoutine3() { StartCoroutine(Routine3()); }
System::Collections::IEnumerator* ProximityTagStep::Routine1() { return TagRoutine1(this); }
// The step is passed twice: as the source of actor, player and prefab, and as the tagStep that
// turns on gathering and tagging. The null alertShow is not used in that mode.
System::Collections::IEnumerator* ProximityTagStep::Routine2() { return Approach(this, this, nullptr); }
System::Collections::IEnumerator* ProximityTagStep::Routine3() { return TagRoutine3(this); }

// SetUp and Tick are bound under the names Awake and Update, so those strings must stay even if
// the C++ methods are renamed. Fields have no separate string and are bound by their member names.
ORVANE_CLASS(ProximityStep, "", "ProximityStep", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(facerTarget, kOrvaneFieldPublic);
    ORVANE_FIELD(facerObject, kOrvaneFieldPublic);
    ORVANE_FIELD(arriveShow1, kOrvaneFieldPublic);
    ORVANE_FIELD(arriveHide, kOrvaneFieldPublic);
    ORVANE_FIELD(arriveShow2, kOrvaneFieldPublic);
    ORVANE_FIELD(spinnerObject, kOrvaneFieldPublic);
    ORVANE_FIELD(launcher1, kOrvaneFieldPublic);
    ORVANE_FIELD(launcher2, kOrvaneFieldPublic);
    ORVANE_FIELD(launcher3, kOrvaneFieldPublic);
    ORVANE_FIELD(gatherHide, kOrvaneFieldPublic);
    ORVANE_FIELD(gatherRouteObject, kOrvaneFieldPublic);
    ORVANE_FIELD(restoreHide1, kOrvaneFieldPublic);
    ORVANE_FIELD(restoreShow1, kOrvaneFieldPublic);
    ORVANE_FIELD(restoreShow2, kOrvaneFieldPublic);
    ORVANE_FIELD(restoreRouteObject, kOrvaneFieldPublic);
    ORVANE_FIELD(restoreHide2, kOrvaneFieldPublic);
    ORVANE_FIELD(restoreHide3, kOrvaneFieldPublic);
    ORVANE_FIELD(restoreHide4, kOrvaneFieldPublic);
    ORVANE_FIELD(restoreHide5, kOrvaneFieldPublic);
    ORVANE_FIELD(player, kOrvaneFieldPublic);
    ORVANE_FIELD(arrived, kOrvaneFieldPublic);
    ORVANE_FIELD(gathered, kOrvaneFieldPublic);
    ORVANE_METHOD("Awake", &ProximityStep::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Update", &ProximityStep::Tick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine1", &ProximityStep::Routine1, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine2", &ProximityStep::Routine2, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(ProximityAnimatorStep, "", "ProximityAnimatorStep", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(actor, kOrvaneFieldPublic);
    ORVANE_FIELD(spawnPrefab, kOrvaneFieldPublic);
    ORVANE_FIELD(alertShow, kOrvaneFieldPublic);
    ORVANE_FIELD(player, kOrvaneFieldPublic);
    ORVANE_FIELD(started, kOrvaneFieldPublic);
    ORVANE_METHOD("Awake", &ProximityAnimatorStep::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Update", &ProximityAnimatorStep::Tick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine1", &ProximityAnimatorStep::Routine1, kOrvaneInstance, kOrvaneNotVirtual);
}

// ApplyProgress, GatherCharacters and SnapToPlayer are bound beside the frame methods so that they
// can be called by name from outside the step.
ORVANE_CLASS(ProximityFlagStep, "", "ProximityFlagStep", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(slot36Show, kOrvaneFieldPublic);
    ORVANE_FIELD(routeObject1, kOrvaneFieldPublic);
    ORVANE_FIELD(routeObject2, kOrvaneFieldPublic);
    ORVANE_FIELD(snapTarget, kOrvaneFieldPublic);
    ORVANE_FIELD(movedObject, kOrvaneFieldPublic);
    ORVANE_FIELD(markerObject, kOrvaneFieldPublic);
    ORVANE_FIELD(followerObject, kOrvaneFieldPublic);
    ORVANE_FIELD(character1, kOrvaneFieldPublic);
    ORVANE_FIELD(character2, kOrvaneFieldPublic);
    ORVANE_FIELD(walker, kOrvaneFieldPublic);
    ORVANE_FIELD(player, kOrvaneFieldPublic);
    ORVANE_FIELD(arrived, kOrvaneFieldPublic);
    ORVANE_METHOD("Awake", &ProximityFlagStep::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Update", &ProximityFlagStep::Tick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ApplyProgress", &ProximityFlagStep::ApplyProgress, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GatherCharacters", &ProximityFlagStep::GatherCharacters, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SnapToPlayer", &ProximityFlagStep::SnapToPlayer, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(ProximityAnimatedStep, "", "ProximityAnimatedStep", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(lateAreaHide, kOrvaneFieldPublic);
    ORVANE_FIELD(lateAreaShow, kOrvaneFieldPublic);
    ORVANE_FIELD(trigger, kOrvaneFieldPublic);
    ORVANE_FIELD(actor, kOrvaneFieldPublic);
    ORVANE_FIELD(walker, kOrvaneFieldPublic);
    ORVANE_FIELD(finalShow, kOrvaneFieldPublic);
    ORVANE_FIELD(piece1, kOrvaneFieldPublic);
    ORVANE_FIELD(piece2, kOrvaneFieldPublic);
    ORVANE_FIELD(piece3, kOrvaneFieldPublic);
    ORVANE_FIELD(spawnPrefab, kOrvaneFieldPublic);
    ORVANE_FIELD(slot102Show, kOrvaneFieldPublic);
    ORVANE_FIELD(player, kOrvaneFieldPublic);
    ORVANE_FIELD(started, kOrvaneFieldPublic);
    ORVANE_FIELD(armed, kOrvaneFieldPublic);
    ORVANE_METHOD("Awake", &ProximityAnimatedStep::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Update", &ProximityAnimatedStep::Tick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine1", &ProximityAnimatedStep::Routine1, kOrvaneInstance, kOrvaneNotVirtual);
}

// StartRoutine1 and StartRoutine3 are bound as plain calls, sparing the caller from starting the
// coroutine itself. The approach has no such starter, because Tick is what sets it off.
ORVANE_CLASS(ProximityTagStep, "", "ProximityTagStep", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(followerObject, kOrvaneFieldPublic);
    ORVANE_FIELD(character1, kOrvaneFieldPublic);
    ORVANE_FIELD(character2, kOrvaneFieldPublic);
    ORVANE_FIELD(character3, kOrvaneFieldPublic);
    ORVANE_FIELD(character4, kOrvaneFieldPublic);
    ORVANE_FIELD(routine3MoverA, kOrvaneFieldPublic);
    ORVANE_FIELD(routine3Hide, kOrvaneFieldPublic);
    ORVANE_FIELD(routine3Show, kOrvaneFieldPublic);
    ORVANE_FIELD(routine3MoverB, kOrvaneFieldPublic);
    ORVANE_FIELD(routine3Show2, kOrvaneFieldPublic);
    ORVANE_FIELD(routine3MoverC, kOrvaneFieldPublic);
    ORVANE_FIELD(actor, kOrvaneFieldPublic);
    ORVANE_FIELD(tagTarget, kOrvaneFieldPublic);
    ORVANE_FIELD(spawnPrefab, kOrvaneFieldPublic);
    ORVANE_FIELD(routine1Mover, kOrvaneFieldPublic);
    ORVANE_FIELD(routine1Show, kOrvaneFieldPublic);
    ORVANE_FIELD(captionShow, kOrvaneFieldPublic);
    ORVANE_FIELD(slot104Hide, kOrvaneFieldPublic);
    ORVANE_FIELD(slot104Show, kOrvaneFieldPublic);
    ORVANE_FIELD(player, kOrvaneFieldPublic);
    ORVANE_FIELD(started, kOrvaneFieldPublic);
    ORVANE_METHOD("Awake", &ProximityTagStep::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Update", &ProximityTagStep::Tick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ApplyProgress", &ProximityTagStep::ApplyProgress, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GatherCharacters", &ProximityTagStep::GatherCharacters, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("StartRoutine1", &ProximityTagStep::StartRoutine1, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("StartRoutine3", &ProximityTagStep::StartRoutine3, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine1", &ProximityTagStep::Routine1, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine2", &ProximityTagStep::Routine2, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine3", &ProximityTagStep::Routine3, kOrvaneInstance, kOrvaneNotVirtual);
}
