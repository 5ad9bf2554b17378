/*
 * Plays both tagging steps in a simulated scene and checks what they leave behind: positions,
 * tags, visibility, saved slots, gestures and cues. A shared fixture registers the tags; one
 * fixture for each step builds its props and fills in a step through a callback. The tests then
 * advance the scene frame by frame to just before and just after a step is due and compare the
 * state. Slots, the story stage and the tween registry are static, so the tests reset them where
 * they matter.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/BaseClasses/Managers/TagManager.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "managed/engine-api/animation/Animator.h"
#include "managed/game/story-world/camera-and-effects/CameraControllers.h"
#include "managed/game/story-world/movers/Followers.h"
#include "managed/game/story-world/steps/ActivationSwitches.h"
#include "managed/game/story-world/steps/StepSceneTest.h"
#include "managed/game/story-world/steps/TaggingSteps.h"
#include "managed/game/story-world/tween-objects/TweenAnimator.h"
#include "managed/game/story-world/tween-objects/TweenColliderHelper.h"
#include "managed/game/tween/Tweener.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::Vector3;

// The tags the tagging steps give, registered for the test.
class TaggingTest : public GameTesting::StepSceneTest
{
protected:
    // The base fixture comes first because it builds the scene. The tween registry is static, so
    // tweens left by an earlier test are dropped before this one begins.
    void SetUp() override
    {
        StepSceneTest::SetUp();
        GameTween::Tweener::Registry()->Clear();
        registry.Get().Reset();
        // The steps set tags by name, so each name they can give needs an id; the ids run on from
        // the first user tag.
        const GameLiteral tags[] = { TagStandUse, TagReaction13, TagTappableD, TagSpent, TagTweenCollider };
        int32_t id = TagManager::kFirstUserTag;
        for (GameLiteral tag : tags)
            registry.Get().RegisterDefaultTag(id++, core::string(Lit(tag).c_str()));
    }
    void TearDown() override
    {
        // Cleared before the base tears the scene down, so no tween is left holding an object that
        // is about to go.
        GameTween::Tweener::Registry()->Clear();
        StepSceneTest::TearDown();
    }
    static std::string TagOf(GameObject* object) { return Utf8(object->get_tag()); }

    ScopedManager<TagManager, kTagManagerSlot> registry;
};

// Builds the props of one tagging scene: a character with two separate animators, a second
// character as the walker, a follower prefab and a switch. MakeStep wires them into a step.
class TaggingStoryStepTest : public TaggingTest
{
protected:
    void SetUp() override
    {
        TaggingTest::SetUp();
        // Pushed before the characters' animators are made, so they are in the list by then.
        // AnimParamActionB, which the model gestures also use, comes from the base fixture.
        for (GameLiteral gesture : { AnimParamActionF, AnimParamActionG, AnimParamActionL, AnimParamActionM,
                 AnimParamActionN, AnimParamActionO })
            BoolParameters().push_back(gesture);
        walkTarget = MakeAt("WalkTarget", Vector3 { 5, 0, 5 });
        character = MakeCharacter("Character", Vector3 { 5, 0, 5 });
        // Kept now because the MakeCharacter call for the walker below overwrites
        // characterAnimator.
        model = characterAnimator;
        // Waypoint 1 is made the current one, so moving walkTarget changes where the character
        // walks next.
        character->waypoint1 = walkTarget;
        character->waypointIndex = 1;
        // An animator on the character object besides the model's, so a test can tell Gesture from
        // ModelGesture.
        own = MakeAnimator(character->get_gameObject());
        Add<AmbientAnimator>(character->get_gameObject());
        facer = Add<TargetFacer>(character->get_gameObject());
        walker = MakeCharacter("Walker", Vector3 { 30, 0, 30 });
        // The destination of WalkToWaypoint(2) at step 9.
        walker->waypoint2 = MakeAt("WalkerAway", Vector3 { 35, 0, 30 });
        trigger = MakeAt("Trigger", Vector3 { 20, 0, 5 });
        targets[0] = MakeAt("TargetA", Vector3 { 10, 0, 0 });
        targets[1] = MakeAt("TargetB", Vector3 { 0, 0, 10 });
        points[0] = MakeAt("PointA", Vector3 { 10, 0, 10 });
        points[1] = MakeAt("PointB", Vector3 { 20, 0, 10 });
        points[2] = MakeAt("PointC", Vector3 { 20, 0, 20 });
        linked = MakeObject("Linked");
        // The follower prefab never moves or triggers: the test reads what the scene gave it.
        followerPrefab = Make<ActivatingFollower>("Follower", Vector3 { 0, 0, 0 }, [&](ActivatingFollower* f) {
            f->target = MakeAt("Nowhere", Vector3 { 0, 0, 0 });
            f->linkedObject = linked;
        })->get_gameObject();
        arrivalA = MakeObject("ArrivalA");
        arrivalB = MakeObject("ArrivalB");
        switchObject = MakeSwitch();
    }
    // The follower copies are no roots of the test: they would tick on into the next test.
    void TearDown() override
    {
        // Instantiated copies carry the name of the prefab plus "(Clone)". They are destroyed at
        // once, not at the end of the frame, because Find would otherwise return the same copy
        // again and the loop would not end.
        while (GameObject* copy = GameObject::Find(OrvaneNewString("Follower(Clone)")))
            VorelEngine::Object::DestroyImmediate(copy);
        TaggingTest::TearDown();
    }
    // An activation switch whose phase objects show that ApplyProgress ran.
    GameObject* MakeSwitch()
    {
        GameObject* object = MakeObject("Switch");
        // Inactive while it is put together, so the component does not wake before its references
        // are filled in.
        object->SetActive(false);
        ActivationEnableSwitch* s = Add<ActivationEnableSwitch>(object);
        phase[0] = s->phaseObjectA = MakeObject("PhaseA");
        phase[1] = s->phaseObjectB = MakeObject("PhaseB");
        phase[2] = s->phaseObjectC = MakeObject("PhaseC");
        // Phase C starts hidden, so seeing it shown later is the proof that the switch was applied
        // with the new slot value.
        phase[2]->SetActive(false);
        s->slot92Hide = MakeObject("Slot92Hide");
        s->slot9Hide = MakeObject("Slot9Hide");
        object->SetActive(true);
        return object;
    }
    struct Flags
    {
        // A case names only the flags it sets, and the rest stay false.
        bool b = false, c = false, d = false, e = false, f = false, g = false;
    };
    // The callback fills the fields before set-up runs, which matters because set-up reads
    // waitForProximity and may start the scene at once. walkPointC is left unset; a test that
    // wants it assigns it afterwards, well before step 9 reads it.
    TaggingStoryStep* MakeStep(Flags flags, bool once = true, bool wait = false, float distance = 0.0f, float stepWait = 1.0f)
    {
        return Make<TaggingStoryStep>("Scene", Vector3 {}, [&](TaggingStoryStep* s) {
            s->waitForProximity = wait;
            s->triggerDistance = distance;
            s->triggerObject = trigger;
            s->character = character->get_gameObject();
            s->targetA = targets[0];
            s->targetB = targets[1];
            s->followerPrefab = followerPrefab;
            s->followerSpawn = MakeAt("FollowerSpawn", Vector3 { 3, 0, 3 });
            s->walkTarget = walkTarget;
            s->walkPointA = points[0];
            s->walkPointB = points[1];
            s->playOnce = once;
            s->variantB = flags.b;
            s->variantC = flags.c;
            s->variantD = flags.d;
            s->variantE = flags.e;
            s->variantF = flags.f;
            s->variantG = flags.g;
            float* waits[] = { &s->stepWait1, &s->stepWait2, &s->stepWait3, &s->stepWait4, &s->stepWait5, &s->stepWait6,
                &s->stepWait7, &s->stepWait8 };
            // The waits grow by one stepWait each, so every pause has its own length and a
            // mixed-up one shifts the timeline. A stepWait of 1 gives 1 to 8 s, and 0.05 gives
            // 0.05 to 0.4 s.
            for (int k = 0; k < 8; ++k)
                *waits[k] = stepWait * static_cast<float>(k + 1);
            s->switchObject = switchObject;
            s->walker = walker->get_gameObject();
            s->arrivalPrefabA = arrivalA;
            s->arrivalPrefabB = arrivalB;
        });
    }
    Vector3 WalkTarget() const { return walkTarget->get_transform()->get_position(); }
    static ActivatingFollower* FollowerOf(GameObject* copy) { return copy->GetComponent<ActivatingFollower>(); }

    GameObject* walkTarget = nullptr;
    NavCharacter* character = nullptr;
    VorelEngine::Animator* model = nullptr;  // of the character's model
    VorelEngine::Animator* own = nullptr;    // of the character itself
    TargetFacer* facer = nullptr;
    NavCharacter* walker = nullptr;
    GameObject* trigger = nullptr;
    GameObject* targets[2] = {};
    GameObject* points[3] = {};
    GameObject* linked = nullptr;
    GameObject* followerPrefab = nullptr;
    GameObject* arrivalA = nullptr;
    GameObject* arrivalB = nullptr;
    GameObject* switchObject = nullptr;
    GameObject* phase[3] = {};
};

// With waits of 1 to 8 s after steps 0, 1, 2, 4, 5, 6, 8 and 9, the closing steps of variantE and
// no last walk point: step 10 follows step 9 at once, 30 s in.
TEST_F(TaggingStoryStepTest, TheClosingPassWalksFacesSendsBothFollowersAndRetagsTheCharacter)
{
    TaggingStoryStep* step = MakeStep(Flags { .e = true });
    // Replacing it after set-up is in time, because with variantE alone the walker is not read
    // before step 11.
    step->walker = MakeObject("Plain walker");  // no agent to put it back on the ground
    EXPECT_EQ(step->playerObject, player);
    const float start = Time() - static_cast<float>(GameTesting::kFrameSeconds);  // set-up ran before the frame
    // Empties the list of played clips, so the check at the end sees only what this pass plays.
    NewClips();
    GameObject* first = nullptr;
    // The steps fall at 1, 3, 6, 7, 11, 16, 22, 23 and 30 s, from waits of 1, 2, 3, the fixed 1,
    // 4, 5, 6, the fixed 1 and 7. Step 11 follows at 34 s and step 12 at 36 s. Most rows look 0.05
    // s to one side of such a moment.
    const struct
    {
        float at;
        int point;            // the walk point under walkTarget: 0 none yet, 1 A, 2 B
        GameObject* faced;
        int followers;        // copies spawned so far
        bool closed;          // step 11 ran: caption, switch, walker, cue
        bool retagged;        // step 12 ran
    } timeline[] = {
        { 0.95f, 0, nullptr, 0, false, false },
        { 1.05f, 1, nullptr, 0, false, false },
        { 3.05f, 1, targets[0], 0, false, false },
        { 6.95f, 1, targets[0], 0, false, false },
        { 7.05f, 1, targets[0], 1, false, false },
        { 11.05f, 2, points[1], 1, false, false },
        { 16.05f, 2, targets[1], 1, false, false },
        { 23.05f, 2, targets[1], 2, false, false },
        { 33.95f, 2, targets[1], 2, false, false },
        { 34.05f, 2, trigger, 2, true, false },
        { 35.95f, 2, trigger, 2, true, false },
        { 36.05f, 2, trigger, 2, true, true },
    };
    for (const auto& t : timeline)
    {
        RunUntil(start, t.at);
        const Vector3 expected[] = { Vector3 { 5, 0, 5 }, points[0]->get_transform()->get_position(),
            points[1]->get_transform()->get_position() };
        EXPECT_EQ(WalkTarget(), expected[t.point]) << "at " << t.at;
        EXPECT_EQ(facer->target, t.faced) << "at " << t.at;
        EXPECT_EQ(step->currentFollower != nullptr, t.followers > 0) << "at " << t.at;
        // The first copy has to be remembered while it is the current one, since the second spawn
        // overwrites the field.
        if (t.followers == 1)
            first = step->currentFollower;
        // A second follower counts only if it is a different object from the first.
        EXPECT_EQ(t.followers == 2, step->currentFollower != nullptr && step->currentFollower != first) << "at " << t.at;
        EXPECT_EQ(Caption() == Lit(CaptionTaggingEnd), t.closed) << "at " << t.at;
        EXPECT_EQ(Shown(switchObject), true);
        EXPECT_EQ(step->walker->get_transform()->get_localPosition() == (Vector3 { 0, -5, 0 }), t.closed) << "at " << t.at;
        EXPECT_EQ(TagOf(character->get_gameObject()) == Lit(TagTappableD), t.retagged) << "at " << t.at;
    }
    EXPECT_EQ(NewClips(), std::vector<int> { 43 }) << "cue 32, once, at step 11";
    EXPECT_EQ(facer->range, 20.0f);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(FollowerOf(first)->target, targets[0]);
    // variantE takes arrivalPrefabA for the first follower and arrivalPrefabB for the second.
    EXPECT_EQ(FollowerOf(first)->spawnPrefab, arrivalA);
    EXPECT_EQ(FollowerOf(step->currentFollower)->target, targets[1]);
    EXPECT_EQ(FollowerOf(step->currentFollower)->spawnPrefab, arrivalB);
    EXPECT_TRUE(Shown(linked)) << "variantE hides no linked object";
    EXPECT_TRUE(step->finished);
    GameObject* last = step->currentFollower;
    // A second pass would begin at 36 s and spawn its first follower 7 s later, at 43 s, so by 60
    // s the field would have changed.
    RunUntil(start, 60.0f);
    EXPECT_EQ(step->currentFollower, last) << "playOnce: one pass";
}

TEST_F(TaggingStoryStepTest, ALastWalkPointIsWalkedAndWaitedForBeforeTheEndOfThePass)
{
    // With variantG the character is hidden at step 10, which makes the moment of that step
    // visible from outside.
    TaggingStoryStep* step = MakeStep(Flags { .g = true });
    step->walkPointC = points[2];
    const float start = Time() - static_cast<float>(GameTesting::kFrameSeconds);
    // Step 9 falls at 30 s, and stepWait8 is 8 s, so step 10 is due at 38 s. The looks at 37.95
    // and 38.05 s close in on it.
    RunUntil(start, 30.05f);
    EXPECT_EQ(WalkTarget(), points[2]->get_transform()->get_position());
    EXPECT_TRUE(Shown(character->get_gameObject())) << "step 10 waits for stepWait8";
    RunUntil(start, 37.95f);
    EXPECT_TRUE(Shown(character->get_gameObject()));
    RunUntil(start, 38.05f);
    EXPECT_FALSE(Shown(character->get_gameObject())) << "variantG hides the character at step 10";
}

// The flags and the stage choose the followers' arrival prefabs, what step 9 sends and saves,
// and the end state of step 10; without variantE the pass ends there.
TEST_F(TaggingStoryStepTest, FlagsAndStageChooseThePrefabsTheSavesAndTheEndTags)
{
    // Each row is one full pass. In "no variant" the followers keep the null prefab they were
    // copied with. In "D then C" both flags act at step 8: C's prefab wins over D's, while D's
    // hiding of the linked object remains. The two F rows differ only in the stage, which decides
    // whether the character is hidden at the end.
    const struct
    {
        const char* name;
        Flags flags;
        int32_t stage;
        GameObject* first;      // the followers' spawn prefabs
        GameObject* second;
        bool linkedHidden;
        int32_t slot100;
        std::string characterTag;
        bool characterShown;
        bool switchTagged;      // TagStandUse
        bool stepNine;          // walker sent, slot 42 saved, the switch re-applied
    } cases[] = {
        { "no variant", {}, 0, nullptr, nullptr, false, 0, "Untagged", true, false, false },
        { "stage 11", {}, 11, arrivalA, arrivalA, false, 0, "Untagged", true, false, false },
        { "D then C", { .c = true, .d = true }, 0, arrivalA, arrivalA, true, 0, "Untagged", true, true, true },
        { "B", { .b = true }, 0, arrivalA, arrivalB, false, 0, "Untagged", false, false, false },
        { "C in stage 25", { .c = true }, 25, arrivalA, arrivalA, false, 2, Lit(TagReaction13), true, true, false },
        { "C in stage 21", { .c = true }, 21, arrivalA, arrivalA, false, 0, Lit(TagReaction13), true, true, false },
        { "F in stage 2", { .f = true }, 2, arrivalA, arrivalA, true, 0, "Untagged", false, false, false },
        { "F elsewhere", { .f = true }, 3, arrivalA, arrivalA, true, 0, "Untagged", true, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The slots are static and the props are shared by the rows, so what one row saved, tagged
        // or hid has to be put back before the next.
        for (int32_t slot : { 42, 100 })
            StoryGlobals::Slot(slot) = 0;
        // Set before the step is made, because the scene reads the stage as it goes.
        StoryGlobals::storyStage = c.stage;
        character->get_gameObject()->SetActive(true);
        character->get_gameObject()->set_tag(OrvaneNewString("Untagged"));
        switchObject->set_tag(OrvaneNewString("Untagged"));
        switchObject->SetActive(true);
        linked->SetActive(true);
        // Hidden again so that this row's step 9, and not an earlier row's, has to show it.
        phase[2]->SetActive(false);
        // Moved off 2, so an index of 2 afterwards means that step 9 sent the walker.
        walker->waypointIndex = 0;
        GameTesting::PrefsJournal().clear();
        TaggingStoryStep* step = MakeStep(c.flags, true, false, 0.0f, 0.05f);
        const float start = Time() - static_cast<float>(GameTesting::kFrameSeconds);
        GameObject* first = nullptr;
        // The waits here add up to 1.4 s, plus the two fixed seconds: 3.4 s to step 10. The 6 s
        // leave room for each wait ending on a whole frame.
        while (Time() - start < 6.0f)
        {
            // Catches the first follower, due about 1.3 s in, before the second replaces it about
            // 1.75 s later.
            if (first == nullptr && step->currentFollower != nullptr)
                first = step->currentFollower;
            Frame();
        }
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(FollowerOf(first)->spawnPrefab, c.first);
        EXPECT_EQ(FollowerOf(step->currentFollower)->spawnPrefab, c.second);
        EXPECT_EQ(!Shown(linked), c.linkedHidden);
        EXPECT_EQ(StoryGlobals::Slot(100), c.slot100);
        // The journal shows that the slot was also written to the saved preferences, and exactly
        // once, not merely changed in memory.
        const bool saved100 = std::count(GameTesting::PrefsJournal().begin(), GameTesting::PrefsJournal().end(), "set " + Lit(PrefKeySlot) + "100 2") == 1;
        EXPECT_EQ(saved100, c.slot100 == 2);
        EXPECT_EQ(TagOf(character->get_gameObject()), c.characterTag);
        EXPECT_EQ(Shown(character->get_gameObject()), c.characterShown);
        EXPECT_EQ(TagOf(switchObject) == Lit(TagStandUse), c.switchTagged);
        EXPECT_EQ(walker->waypointIndex == 2, c.stepNine);
        EXPECT_EQ(StoryGlobals::Slot(42), c.stepNine ? 1 : 0);
        EXPECT_EQ(Shown(phase[2]), c.stepNine) << "ApplyProgress with slot 42 = 1 shows the last phase";
        // Only the stage 21 row turns the character to the trigger at step 10; without that branch
        // the facer would still hold TargetB from step 6.
        if (c.stage == 21)
        {
            EXPECT_EQ(facer->target, trigger);
            EXPECT_EQ(facer->range, 20.0f);
        }
        EXPECT_TRUE(step->finished);
        EXPECT_NE(Caption(), Lit(CaptionTaggingEnd)) << "steps 11 and 12 are variantE's";
        // Destroy takes effect at the end of a frame, so one frame is run to clear this step away
        // before the next row makes its own.
        VorelEngine::Object::Destroy(step->get_gameObject());
        Frame();
    }
}

TEST_F(TaggingStoryStepTest, GesturesGoToTheCharacterAndItsModelByFlag)
{
    // variantD gestures on the character itself, variantF and variantG on its model, so one pass
    // covers both animators.
    MakeStep(Flags { .d = true, .f = true, .g = true });
    const float start = Time() - static_cast<float>(GameTesting::kFrameSeconds);
    // Step 0 already ran inside MakeStep, so its cue is dropped here.
    NewClips();
    EXPECT_TRUE(AnimatorBool(own, AnimParamActionD)) << "step 0 with variantD";
    // Step 3 is due at 6 s and step 7 at 22 s, so each look comes just after its gestures.
    RunUntil(start, 6.05f);
    EXPECT_TRUE(AnimatorBool(own, AnimParamActionM));
    EXPECT_TRUE(AnimatorBool(model, AnimParamActionN));
    EXPECT_TRUE(AnimatorBool(model, AnimParamActionB));
    // Belongs to the second half, so it must still be off here.
    EXPECT_FALSE(AnimatorBool(own, AnimParamActionO));
    RunUntil(start, 22.05f);
    EXPECT_TRUE(AnimatorBool(own, AnimParamActionO));
    EXPECT_TRUE(AnimatorBool(own, AnimParamActionG));
    EXPECT_FALSE(AnimatorBool(own, AnimParamActionL)) << "variantC only";
    EXPECT_EQ(NewClips(), (std::vector<int> { 43, 43 })) << "cue 32 at steps 3 and 7; step 0's came before the look";
}

// Expected to start only in the last row, so no scene from an earlier row is left to move the
// character.
TEST_F(TaggingStoryStepTest, TheTriggerStartsTheSceneStrictlyWithinItsDistanceAndNeverAtZero)
{
    const struct
    {
        float distance;
        float triggerX;   // the character stands at x = 5
        bool starts;
    } cases[] = { { 0.0f, 5.0f, false }, { 3.0f, 8.0f, false }, { 3.0f, 7.5f, true } };
    // The character stands at x = 5. A trigger at 8 is exactly 3 away and does not start the
    // scene, while one at 7.5 is 2.5 away and does. At distance 0 even a trigger on the same spot
    // starts nothing.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.distance);
        trigger->get_transform()->set_position(Vector3 { c.triggerX, 0, 5 });
        walkTarget->get_transform()->set_position(Vector3 { 5, 0, 5 });
        TaggingStoryStep* step = MakeStep(Flags {}, true, true, c.distance, 0.05f);
        // Thirty frames are about half a second, and a started scene moves the waypoint after the
        // first 0.05 s.
        Frames(30);
        EXPECT_EQ(WalkTarget() == points[0]->get_transform()->get_position(), c.starts);
        // The start clears the flag, which keeps later ticks from starting the scene again.
        EXPECT_EQ(step->waitForProximity, !c.starts);
        VorelEngine::Object::Destroy(step->get_gameObject());
        Frame();
    }
}

// Supplies the openable and the objects to show or hide on arrival, each starting in the state
// opposite to the one the mover should leave it in.
class TaggingMoverStepTest : public TaggingTest
{
protected:
    void SetUp() override
    {
        TaggingTest::SetUp();
        openable = MakeObject("Openable");
        // Built while inactive, so its components wake only once the hinge child and fitCollider
        // are in place.
        openable->SetActive(false);
        MakeObject("Lid Hinge", openable);
        Add<TweenColliderHelper>(openable)->fitCollider = false;
        animator = Add<TweenAnimator>(openable);
        openable->SetActive(true);
        for (GameObject*& object : shows)
        {
            object = MakeObject("Show");
            object->SetActive(false);
        }
        hide = MakeObject("Hide");
        firstHide = MakeObject("FirstHide");
    }
    // moving is left false: each test sets it when the ride should begin.
    TaggingMoverStep* MakeMover(Vector3 first, Vector3 second)
    {
        return Make<TaggingMoverStep>("Mover", Vector3 {}, [&](TaggingMoverStep* m) {
            m->firstTarget = MakeAt("First", first);
            m->secondTarget = MakeAt("Second", second);
            m->tagTarget = openable;
            m->arrivalShowA = shows[0];
            m->arrivalShowOptional = shows[1];
            m->arrivalShowB = shows[2];
            m->arrivalHide = hide;
            m->firstArrivalHide = firstHide;
            m->speed = 6.0f;  // 0.1 a frame
        });
    }
    // Needs all four changes of the second arrival, so a partly handled arrival does not pass.
    bool SecondArrived() const { return Shown(shows[0]) && Shown(shows[1]) && Shown(shows[2]) && !Shown(hide); }

    GameObject* openable = nullptr;
    TweenAnimator* animator = nullptr;
    GameObject* shows[3] = {};  // arrivalShowA, arrivalShowOptional, arrivalShowB
    GameObject* hide = nullptr;
    GameObject* firstHide = nullptr;
};

TEST_F(TaggingMoverStepTest, ItWaitsThenCallsAtBothTargetsTogglesTheOpenableAndRetagsIt4sLater)
{
    TaggingMoverStep* mover = MakeMover(Vector3 { 1, 0, 0 }, Vector3 { 1, 0, 1 });
    EXPECT_EQ(mover->currentTarget, mover->firstTarget);
    // Hidden again so that the first arrival has to show it.
    openable->SetActive(false);
    Frames(10);
    EXPECT_EQ(mover->get_transform()->get_position(), (Vector3 {})) << "idle until moving";
    mover->moving = true;
    int frames = 0;
    // One unit at 0.1 a frame takes about ten frames. The limit only keeps a failing mover from
    // hanging the test, and the count runs on into the next loop.
    while (VorelEngine::Object::op_Equality(mover->currentTarget, mover->firstTarget) && frames++ < 60)
        Frame();
    EXPECT_TRUE(Shown(openable)) << "shown at the first arrival";
    EXPECT_FALSE(Shown(firstHide));
    EXPECT_FALSE(SecondArrived());
    EXPECT_EQ(animator->state, 1) << "closed";
    while (mover->moving && frames++ < 120)
        Frame();
    ASSERT_FALSE(mover->moving);
    EXPECT_TRUE(SecondArrived());
    EXPECT_EQ(animator->state, 0) << "toggled open";
    EXPECT_EQ(TagOf(mover->get_gameObject()), Lit(TagSpent));
    EXPECT_NE(TagOf(openable), Lit(TagTweenCollider));
    // moving went false on the frame that started the 4 s wait, so the looks at 3.95 and 4.05 s
    // fall either side of the tag.
    const float arrived = Time();
    RunUntil(arrived, 3.95f);
    EXPECT_NE(TagOf(openable), Lit(TagTweenCollider));
    RunUntil(arrived, 4.05f);
    EXPECT_EQ(TagOf(openable), Lit(TagTweenCollider));
}

TEST_F(TaggingMoverStepTest, TargetsAtOnePlaceArriveOnTwoFramesAndAThirdTargetIsOnlyApproached)
{
    // Both targets lie where the mover starts, so distance plays no part and only the order of the
    // arrivals is tested.
    TaggingMoverStep* mover = MakeMover(Vector3 {}, Vector3 {});
    // Cleared after set-up, which is in time because Tick reads them only on arrival.
    mover->arrivalShowOptional = nullptr;
    mover->firstArrivalHide = nullptr;
    mover->moving = true;
    Frame();
    EXPECT_EQ(mover->currentTarget, mover->secondTarget);
    EXPECT_TRUE(mover->moving);
    Frame();
    EXPECT_FALSE(mover->moving) << "the second arrival on the next frame";
    EXPECT_TRUE(Shown(shows[0]) && Shown(shows[2]) && !Shown(hide));
    EXPECT_FALSE(Shown(shows[1])) << "the empty optional fields are skipped";

    // Half a unit at 0.1 a frame takes about 5 of the 20 frames. The exact end position shows that
    // the mover stops on the target and does not run past it.
    GameObject* third = MakeAt("Third", Vector3 { 0, 0, 0.5f });
    // Hidden again so that a repeated second arrival would show up.
    shows[0]->SetActive(false);
    mover->currentTarget = third;
    mover->moving = true;
    Frames(20);
    EXPECT_EQ(mover->get_transform()->get_position(), (Vector3 { 0, 0, 0.5f }));
    EXPECT_TRUE(mover->moving);
    EXPECT_FALSE(Shown(shows[0])) << "no arrival branch for a third target";
}
}
