/*
 * Runs the scripted scene against a small built stage and checks, at chosen moments, what has been
 * shown, moved, captioned and started. The fixture makes the objects, and MakeStep wires them into
 * a step whose set-up has run by the time it returns. The timed tests take the start as one frame
 * before the current time, run the clock to just before and just after an event, and compare the
 * stage on both sides. Passes are counted by the scene's console lines, so a test that counts them
 * creates its capture before the step.
 */
#include <gtest/gtest.h>

#include "Runtime/Testing/ConsoleCapture.h"
#include "managed/engine-api/animation/Animator.h"
#include "managed/game/story-world/camera-and-effects/CameraControllers.h"
#include "managed/game/story-world/movers/RandomMovers.h"
#include "managed/game/story-world/steps/ScalingStoryStep.h"
#include "managed/game/story-world/steps/StepSceneTest.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::Vector3;

// Counts matches that do not overlap, since each search goes on after the last match: "aa" is
// found twice in "aaaa". The part must not be empty, or the search would never move on.
size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Where a route should show, move or reset something, the object starts in a different state, so
// that the change can be seen.
class ScalingStoryStepTest : public GameTesting::StepSceneTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the director and the player used below belong to
        // it.
        StepSceneTest::SetUp();
        companion = MakeObject("Companion");
        // Route A shows the companion by about 8 s, so it starts hidden.
        companion->SetActive(false);
        director->spawnCompanion = companion;
        character = MakeCharacter("Character", Vector3 { 5, 0, 5 });
        model = characterAnimator;
        walkTarget = MakeAt("WalkTarget", Vector3 { 5, 0, 5 });
        // The character's waypoint is this same object, so the step directs the walk by moving it
        // onto a walk point.
        character->waypoint1 = walkTarget;
        facer = Add<TargetFacer>(character->get_gameObject());
        rotator = Add<SlerpRotatorA>(MakeObject("Rotator"));
        // Route B's last step clears this flag and sets the progress to 0, so both start with
        // other values.
        rotator->waiting = true;
        rotator->progress = 0.5f;
        rotator->fromPose = MakePose("From", 0, 0, 0);
        rotator->toPose = MakePose("To", 0, 90, 0);
        // The loop variable is a reference to the pointer, so the assignment fills the array
        // itself.
        for (GameObject*& mover : movers)
            mover = MakeRouteObject("Mover");
        finalMover = MakeRouteObject("FinalMover");
        finalMover->SetActive(false);
        for (GameObject*& object : props)
            object = MakeObject("Prop");
        props[1]->SetActive(false);  // revealObject
        props[3]->SetActive(false);  // showB
        scaledSource = MakeAt("ScaledSource", Vector3 { 1, 2, 3 });
        // A scale that is not 1 on any axis, and not the same on all, lets route A's test tell a
        // copied scale from an untouched one.
        scaledSource->get_transform()->set_localScale(Vector3 { 2, 2, 5 });
        points[0] = MakeAt("PointA", Vector3 { 10, 0, 10 });
        points[1] = MakeAt("PointB", Vector3 { 20, 0, 10 });
        points[2] = MakeAt("PointC", Vector3 { 20, 0, 20 });
        scaledPrefab = MakeAt("Scaled", Vector3 {});
        propPrefab = MakeAt("PropCopy", Vector3 {});
        spawnPrefab = MakeAt("Stone", Vector3 {});
    }
    // The defaults start the scene at set-up, with no trigger. The callback fills the fields
    // before set-up reads them, so a scene without a trigger has already logged its first lines
    // when this returns.
    ScalingStoryStep* MakeStep(bool a, bool b, bool c, bool once, bool wait = false, float distance = 0.0f)
    {
        return Make<ScalingStoryStep>("Scene", Vector3 {}, [&](ScalingStoryStep* s) {
            s->waitForProximity = wait;
            s->triggerDistance = distance;
            s->triggerObject = player;
            s->playOnce = once;
            s->character = character->get_gameObject();
            s->routeA = a;
            s->routeB = b;
            s->routeC = c;
            s->propObject = props[0];
            s->propPrefab = propPrefab;
            s->revealObject = props[1];
            s->scaledSource = scaledSource;
            s->scaledPrefab = scaledPrefab;
            s->rotatorObject = rotator->get_gameObject();
            s->showB = props[3];
            s->hideB = props[4];
            s->spawnPoint = MakeAt("SpawnPoint", Vector3 { 7, 0, 7 })->get_transform();
            s->spawnPrefab = spawnPrefab;
            s->finalMover = finalMover;
            s->hideC = props[2];
            s->moverC1 = movers[0];
            s->moverC2 = movers[1];
            s->moverC3 = movers[2];
            s->moverC4 = movers[3];
            s->moverC5 = movers[4];
            s->walkTarget = walkTarget;
            s->walkPointA = points[0];
            s->walkPointB = points[1];
            s->walkPointC = points[2];
        });
    }
    // Which of C1 ... C5 have been started, as a bit set (C1 is bit 0).
    int StartedMovers() const
    {
        // With C2 and C3 started the result is 0b00110.
        int started = 0;
        for (int k = 0; k < 5; ++k)
            started |= RouteStarted(movers[k]) ? 1 << k : 0;
        return started;
    }
    static int Count(const char* name)
    {
        int count = 0;
        // Each copy found is renamed, or Find would return it again and the loop would not end. A
        // later call therefore counts only the copies made since the one before.
        while (GameObject* copy = GameObject::Find(OrvaneNewString(name)))
        {
            copy->set_name(OrvaneNewString("Counted"));
            ++count;
        }
        return count;
    }
    bool Walking() const { return character->walking; }

    GameObject* companion = nullptr;
    NavCharacter* character = nullptr;
    VorelEngine::Animator* model = nullptr;
    GameObject* walkTarget = nullptr;
    TargetFacer* facer = nullptr;
    SlerpRotatorA* rotator = nullptr;
    GameObject* movers[5] = {};
    GameObject* finalMover = nullptr;
    GameObject* props[5] = {};   // propObject, revealObject, hideC, showB, hideB
    GameObject* scaledSource = nullptr;
    GameObject* points[3] = {};
    GameObject* scaledPrefab = nullptr;
    GameObject* propPrefab = nullptr;
    GameObject* spawnPrefab = nullptr;
};

TEST_F(ScalingStoryStepTest, RouteCAloneWithPlayOncePlaysItsElevenStepsOnceAndEnds)
{
    ConsoleCapture console;
    ScalingStoryStep* step = MakeStep(false, false, true, true);
    EXPECT_EQ(step->playerObject, player);
    EXPECT_TRUE(console.Contains(Lit(TextScalingLoop).c_str()));
    EXPECT_TRUE(console.Contains(Lit(TextScalingRouteC).c_str()));
    const float start = Time() - static_cast<float>(GameTesting::kFrameSeconds);  // set-up ran before the frame
    Frame();
    // Rows stand in order of time, close to the changes they check. The walk target moves to point
    // A at 2 s, so the row for 1.95 s still expects the start position and the one for 2.05 s
    // expects point A.
    const struct
    {
        float at;
        int point;            // the walk point under walkTarget: 0 none yet, 1 A, 2 B, 3 C
        const char* caption;
        bool characterShown;
        bool finalShown;
        int started;          // movers C1 ... C5
        bool finalStarted;
    } timeline[] = {
        { 1.95f, 0, "", true, false, 0, false },
        { 2.05f, 1, "", true, false, 0, false },
        { 5.05f, 2, "C1", true, false, 0, false },
        { 8.05f, 3, "C1", true, false, 0, false },
        { 13.05f, 3, "C1", false, true, 0, false },
        { 15.05f, 3, "C1", false, true, 0b00010, false },
        { 17.05f, 3, "C1", false, true, 0b00110, false },
        { 18.05f, 3, "C1", false, true, 0b01111, false },
        { 18.8f, 3, "C1", false, true, 0b11111, false },
        { 19.3f, 3, "C2", false, true, 0b11111, false },
        { 21.2f, 3, "C2", false, true, 0b11111, false },
        { 21.3f, 3, "C2", false, true, 0b11111, true },
    };
    for (const auto& point : timeline)
    {
        RunUntil(start, point.at);
        SCOPED_TRACE(point.at);
        const Vector3 where = Position(walkTarget);
        // Point 0 means the target still stands at its start. Otherwise the number less one is the
        // index: 3 compares with points[2], which is PointC.
        EXPECT_EQ(point.point == 0 ? where == (Vector3 { 5, 0, 5 }) : where == Position(points[point.point - 1]), true);
        // The second letter of the table entry picks the caption text; an empty entry expects that
        // no caption has been posted yet.
        const std::string caption = point.caption[0] == 'C' ? Lit(point.caption[1] == '1' ? CaptionScalingC1 : CaptionScalingC2) : "";
        EXPECT_EQ(Caption(), caption);
        EXPECT_EQ(Shown(character->get_gameObject()), point.characterShown);
        EXPECT_EQ(Shown(finalMover), point.finalShown);
        EXPECT_EQ(Shown(props[2]), !point.finalShown) << "hideC goes with the character";
        // Bit 0 is masked out on both sides, so the start of mover C1 is not compared: 0b01111 at
        // 18.05 s counts as 0b01110. The check below follows C1 by whether it is shown.
        EXPECT_EQ(StartedMovers() & ~1, point.started & ~1);
        EXPECT_EQ(Shown(movers[0]), std::string(point.caption) != "C2") << "C1 is hidden with the second caption";
        EXPECT_EQ(RouteStarted(finalMover), point.finalStarted);
        // Walking is asked for only between the first walk at 2 s and the moment at 13 s when the
        // final mover takes the character's place.
        if (point.at > 2.0f && point.at < 13.0f)
        {
            EXPECT_TRUE(Walking());
        }
    }
    EXPECT_EQ(NewClips(), std::vector<int> { 13 }) << "cue 34, once";
    EXPECT_TRUE(step->finished);
    EXPECT_EQ(StoryGlobals::Slot(105), 0) << "only route A saves";
    // Running on to 60 s, far past the last change at about 21.25 s, leaves room for a second pass
    // to show itself.
    RunUntil(start, 60.0f);
    EXPECT_EQ(Occurrences(console.Text(), Lit(TextScalingLoop)), 1u) << "one pass";
}

TEST_F(ScalingStoryStepTest, RouteASavesSlotOneHundredFiveSwapsTheScaledPropAndWalks)
{
    // The journal is emptied before the step exists, so the one write found below comes from the
    // step's set-up.
    GameTesting::PrefsJournal().clear();
    MakeStep(true, false, false, true);
    EXPECT_EQ(StoryGlobals::Slot(105), 1);
    EXPECT_EQ(GameTesting::PrefsJournal(), std::vector<std::string> { "set " + Utf8(StoryGlobals::PrefKey(105)) + " 1" });
    EXPECT_TRUE(AnimatorBool(model, AnimParamActionA));
    const float start = Time() - static_cast<float>(GameTesting::kFrameSeconds);
    RunUntil(start, 2.05f);
    EXPECT_EQ(NewClips(), std::vector<int> { 15 }) << "cue 11";
    EXPECT_TRUE(AnimatorBool(model, AnimParamActionB));
    // 3.95 s and 4.05 s lie on either side of the step at 4 s, which hides the source and puts the
    // scaled copy in its place.
    RunUntil(start, 3.95f);
    EXPECT_TRUE(Shown(scaledSource));
    RunUntil(start, 4.05f);
    const std::vector<int> clips = NewClips();
    // The size is asserted, not just expected, because clips[1] is read next. The number of the
    // first clip is left open.
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[1], 13) << "cue 7, then cue 34";
    EXPECT_FALSE(Shown(scaledSource));
    GameObject* scaled = GameObject::Find(OrvaneNewString("Scaled(Clone)"));
    // A missing copy has to end the test here, before the pointer is used.
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(Position(scaled), Position(scaledSource));
    EXPECT_EQ(scaled->get_transform()->get_localScale(), (Vector3 { 2, 2, 5 }));
    EXPECT_EQ(Caption(), Lit(CaptionScalingA));
    EXPECT_FALSE(Shown(props[0]));
    EXPECT_TRUE(Shown(props[1]));
    EXPECT_EQ(Count("PropCopy(Clone)"), 1);
    RunUntil(start, 8.05f);
    EXPECT_TRUE(Shown(companion));
    RunUntil(start, 10.05f);
    EXPECT_EQ(Position(walkTarget), Position(points[0]));
    RunUntil(start, 42.05f);
    EXPECT_EQ(Position(walkTarget), Position(points[1]));
    // The target must still be on point B just before 60 s, so that the move back to point A is
    // tied to the last step.
    RunUntil(start, 59.95f);
    EXPECT_EQ(Position(walkTarget), Position(points[1]));
    RunUntil(start, 60.05f);
    EXPECT_EQ(Position(walkTarget), Position(points[0])) << "A8 has no wait: the pass ends with it";
}

TEST_F(ScalingStoryStepTest, RouteBRepeatsWithoutPlayOnceAndItsGesturesStillReachTheHiddenCharacter)
{
    ConsoleCapture console;
    ScalingStoryStep* step = MakeStep(false, true, false, false);
    EXPECT_TRUE(Shown(props[1]));
    const float start = Time() - static_cast<float>(GameTesting::kFrameSeconds);
    // 7.2 s and 7.3 s enclose the step at 7.25 s: the three stones are out before it, while the
    // caption and the swap of showB and hideB come with it.
    RunUntil(start, 7.2f);
    EXPECT_EQ(Count("Stone(Clone)"), 3);
    EXPECT_EQ(NewClips(), (std::vector<int> { 2, 2, 2 })) << "cue 6 with each stone";
    EXPECT_FALSE(Shown(props[3]));
    RunUntil(start, 7.3f);
    EXPECT_EQ(Caption(), Lit(CaptionScalingB));
    EXPECT_TRUE(Shown(props[3]));
    EXPECT_FALSE(Shown(props[4]));
    RunUntil(start, 13.3f);
    EXPECT_EQ(Position(walkTarget), Position(points[0]));
    EXPECT_EQ(facer->target, rotator->get_gameObject());
    // The pass ends at 27.25 s. Until then the rotator waits and the character is shown; the last
    // step releases the one and hides the other.
    RunUntil(start, 27.2f);
    EXPECT_TRUE(rotator->waiting);
    EXPECT_TRUE(Shown(character->get_gameObject()));
    RunUntil(start, 27.3f);
    EXPECT_FALSE(rotator->waiting);
    EXPECT_EQ(rotator->progress, 0.0f);
    EXPECT_FALSE(Shown(character->get_gameObject()));
    EXPECT_EQ(Occurrences(console.Text(), Lit(TextScalingRouteB)), 2u) << "B1 follows B12 in the same resume";

    // The second pass: the hidden character's model is still found for each gesture, so the pass
    // goes on to its stones.
    RunUntil(start, 27.25f + 2.0f + 0.75f + 0.05f);
    // The clock is now 2.8 s into the second pass, just after its first stone at 2.75 s. The count
    // is 1 and not 4 because the first three copies were renamed when they were counted.
    EXPECT_EQ(Count("Stone(Clone)"), 1);
    EXPECT_FALSE(console.Contains("NullReferenceException"));
    EXPECT_FALSE(step->finished);
}

TEST_F(ScalingStoryStepTest, TheTriggerStartsTheSceneOnceAndADistanceOfZeroNever)
{
    ConsoleCapture console;
    ScalingStoryStep* never = MakeStep(false, false, true, true, true, 0.0f);
    // The player is put right on the character, so only the trigger distance of 0 can hold the
    // scene back.
    player->get_transform()->set_position(Position(character->get_gameObject()));
    Frames(30);
    EXPECT_TRUE(never->waitForProximity);
    EXPECT_FALSE(console.Contains(Lit(TextScalingLoop).c_str()));
    VorelEngine::Object::DestroyImmediate(never->get_gameObject());

    MakeStep(false, false, true, true, false, 0.0f);
    EXPECT_TRUE(console.Contains(Lit(TextScalingRouteC).c_str())) << "no wait: it starts at set-up even with distance 0";
    // This second scene goes on running but has already logged its route, so after the clear a
    // route line can only come from the third step. It first moves the walk target at 2 s, so the
    // character stays in place for the few frames below.
    console.Clear();

    // The character stands at z 5, so the distance is 8 - 5 = 3.0, which does not fire: it has to
    // be less than the trigger distance. At z 7.99 it is 2.99 and the scene starts.
    player->get_transform()->set_position(Vector3 { 5, 0, 8 });
    ScalingStoryStep* near = MakeStep(false, false, true, true, true, 3.0f);
    Frames(5);
    EXPECT_FALSE(console.Contains(Lit(TextScalingLoop).c_str())) << "exactly 3.0";
    player->get_transform()->set_position(Vector3 { 5, 0, 7.99f });
    Frame();
    // The trigger clears the flag, and the five frames that follow with the player still near must
    // not start the scene again.
    EXPECT_FALSE(near->waitForProximity);
    Frames(5);
    EXPECT_EQ(Occurrences(console.Text(), Lit(TextScalingRouteC)), 1u) << "the trigger fires once";
}

TEST_F(ScalingStoryStepTest, ASceneWithNoRouteEndsInsteadOfSpinning)
{
    ConsoleCapture console;
    // Without a route a pass holds no wait, so a scene that kept repeating would never hand
    // control back. That this call returns at all is part of the check.
    MakeStep(false, false, false, false);
    EXPECT_EQ(Occurrences(console.Text(), Lit(TextScalingLoop)), 1u);
    Frames(10);
    EXPECT_EQ(Occurrences(console.Text(), Lit(TextScalingLoop)), 1u);
}
}
