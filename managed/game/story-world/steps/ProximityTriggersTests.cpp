/*
 * Runs the proximity components in a small scene, frame by frame, and checks when each one fires,
 * what it changes and what it leaves alone. The base fixture moves the player along the x axis and
 * builds triggers and followers; two derived fixtures add the overlay, or the follower and its
 * toggle, that a component acts on. Threshold tests first stand exactly on the limit, where
 * nothing may happen, then step just past it. The story stage, the latch and the slots are static,
 * so tests that check them set them before running frames.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "managed/engine-api/animation/Animator.h"
#include "managed/engine-api/math/Quaternion.h"
#include "managed/engine-api/ui/CanvasGroup.h"
#include "managed/game/story-world/camera-and-effects/CameraControllers.h"
#include "managed/game/story-world/movers/Followers.h"
#include "managed/game/story-world/movers/RandomMovers.h"
#include "managed/game/story-world/overlays/NarrationOverlay.h"
#include "managed/game/story-world/steps/ProximityTriggers.h"
#include "managed/game/story-world/steps/StepSceneTest.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::Vector3;

class ProximityTriggersTest : public GameTesting::StepSceneTest
{
protected:
    // With y and z at 0, the distance to a trigger at x = 10 is simply the difference in x: a
    // player at 7 is exactly 3 away.
    void MovePlayer(float x) { player->get_transform()->set_position(Vector3 { x, 0, 0 }); }
    ProximityRandomTrigger* MakeRandomTrigger(bool cues)
    {
        return Make<ProximityRandomTrigger>("Trigger", Vector3 { 10, 0, 0 }, [&](ProximityRandomTrigger* t) {
            t->playCue4 = t->playCue28 = t->playCue20 = t->playCue25 = t->playCue35 = cues;
            t->triggerDistance = 3.0f;
        });
    }
    // The object stays inactive while the component is added and given its two targets, so set-up
    // on activation already finds them. Rest and destination are separate objects, which lets a
    // test tell from currentTarget alone where the follower was sent.
    NamedTargetFollower* MakeFollower(GameObject* parent = nullptr)
    {
        GameObject* object = MakeObject("Follower", parent);
        object->SetActive(false);
        NamedTargetFollower* follower = Add<NamedTargetFollower>(object);
        follower->restTarget = MakeAt("Rest", Vector3 { 0, 0, 5 });
        follower->destination = MakeAt("Away", Vector3 { 0, 0, 9 });
        object->SetActive(true);
        return follower;
    }
};

TEST_F(ProximityTriggersTest, TheRandomTriggerPlaysItsCuesInOrderAndReArmsAfterFiveToSevenSeconds)
{
    // The threshold is 3 and the trigger stands at x = 10. At 7 the distance is exactly 3, which
    // is not below it; at 7.01 it is 2.99 and one frame is enough to fire. The clips are compared
    // as an ordered list, so swapping two cues fails the test.
    ProximityRandomTrigger* trigger = MakeRandomTrigger(true);
    MovePlayer(7.0f);
    Frames(3);
    EXPECT_FALSE(trigger->triggered) << "exactly 3.0";
    MovePlayer(7.01f);
    Frame();
    EXPECT_TRUE(trigger->triggered);
    EXPECT_EQ(NewClips(), (std::vector<int> { 10, 34, 25, 30, 3 })) << "cues 4, 28, 20, 25, 35";

    // Silent flags still arm and re-arm; the pause is a whole number of seconds, 5 ... 7.
    ProximityRandomTrigger* silent = MakeRandomTrigger(false);
    // Each firing is found as a change of triggered from false to true, so the seconds it stays
    // true count once. The player still stands at 7.01, which makes the trigger fire again as soon
    // as it re-arms.
    std::vector<int> pauses;
    float firedAt = Time();
    bool wasTriggered = false;
    while (pauses.size() < 12)
    {
        Frame();
        if (silent->triggered && !wasTriggered)
        {
            // Adding 0.5 before the cast rounds to the nearest second, which absorbs the frame or
            // two between re-arming and firing: 6.03 s becomes 6.
            pauses.push_back(static_cast<int>((Time() - firedAt) + 0.5f));
            firedAt = Time();
        }
        wasTriggered = silent->triggered;
    }
    // The first entry runs from the creation of the trigger to its first firing and is no pause.
    // Of the 12 entries, 11 are left to check.
    pauses.erase(pauses.begin());  // the first firing
    for (int pause : pauses)
        EXPECT_TRUE(pause >= 5 && pause <= 7) << pause;
    // One firing plays five clips, so more than 40 takes at least nine firings. The silent trigger
    // adds none.
    EXPECT_TRUE(NewClips().size() > 40) << "the first trigger goes on playing while the player stays";

    // The player goes before the new trigger is made, because set-up looks it up by name and must
    // find nothing. The two earlier triggers now hold a destroyed player, so their frames come
    // under the same check for exceptions.
    VorelEngine::Object::DestroyImmediate(player);
    ProximityRandomTrigger* alone = MakeRandomTrigger(true);
    ConsoleCapture console;
    Frames(5);
    EXPECT_FALSE(alone->triggered);
    EXPECT_FALSE(console.Contains("Exception"));
}

TEST_F(ProximityTriggersTest, TheLookAtHoldsUntilItsApproacherOrItsHandler)
{
    GameObject* target = MakeAt("Target", Vector3 { 10, 0, 10 });
    // All look-ats stand at (10, 0, 0) and the target lies straight ahead on +z, so looking at it
    // means no rotation at all. A start turned by 90 degrees makes any turn visible.
    auto makeLookAt = [&](float approachDistance) {
        return Make<ProximityLookAt>("LookAt", Vector3 { 10, 0, 0 }, [&](ProximityLookAt* l) {
            l->waitForApproach = true;
            l->approachDistance = approachDistance;
            l->approacher = player;
            l->lookTarget = target;
        });
    };
    const VorelEngine::Quaternion facing = VorelEngine::Quaternion::Euler(0, 0, 0);
    const VorelEngine::Quaternion away = VorelEngine::Quaternion::Euler(0, 90, 0);

    ProximityLookAt* never = makeLookAt(0.0f);
    never->get_transform()->set_rotation(away);
    // This puts the player right on the look-at. Even a distance of 0 is not below a threshold of
    // 0, so distance can't release it and the handler has to.
    MovePlayer(10.0f);
    Frames(5);
    EXPECT_TRUE(SameRotation(Rotation(never), away)) << "distance 0 never releases";
    never->EventHandler1();
    Frame();
    EXPECT_TRUE(SameRotation(Rotation(never), facing));
    never->get_transform()->set_rotation(away);
    Frame();
    EXPECT_TRUE(SameRotation(Rotation(never), facing)) << "every frame once released";

    ProximityLookAt* near = makeLookAt(2.0f);
    near->get_transform()->set_rotation(away);
    // The player still stands at x = 10 from the first half, so it must move before the next frame
    // or this look-at would release at once. From 8 the distance is exactly 2; from 8.01 it is
    // 1.99.
    MovePlayer(8.0f);
    Frames(3);
    EXPECT_TRUE(near->waitForApproach) << "exactly 2.0";
    MovePlayer(8.01f);
    Frame();
    EXPECT_FALSE(near->waitForApproach);
    EXPECT_TRUE(SameRotation(Rotation(near), facing)) << "it turns in the frame of its release";
}

TEST_F(ProximityTriggersTest, TheSpawnerWaitsForAPrefabAndSpawnsOnce)
{
    const struct
    {
        const char* name;
        bool atOrigin;
        Vector3 expected;
    } cases[] = { { "Spark", false, Vector3 { 4, 5, 6 } }, { "Ember", true, Vector3 {} } };
    for (const auto& c : cases)
    {
        // The prefab's own position differs from both expected ones, so a copy left where its
        // prefab stands would fail.
        GameObject* prefab = MakeAt(c.name, Vector3 { 1, 1, 1 });
        ProximitySpawner* spawner = Make<ProximitySpawner>("Spawner", Vector3 { 4, 5, 6 }, [&](ProximitySpawner* s) {
            EXPECT_TRUE(s->pending) << "pending from construction";
            s->spawnAtOrigin = c.atOrigin;
        });
        // The 45 degree turn tells the two modes apart: a copy made at the spawner must not have
        // the identity rotation, and one made at the origin must have it.
        spawner->get_transform()->set_rotation(VorelEngine::Quaternion::Euler(0, 45, 0));
        Frames(5);
        EXPECT_TRUE(spawner->pending) << "no prefab, no spawn";
        spawner->prefab = prefab;
        Frame();
        EXPECT_FALSE(spawner->pending);
        // The engine adds "(Clone)" to the name of an instantiated object, which is how the copy
        // is found.
        const std::string cloneName = std::string(c.name) + "(Clone)";
        GameObject* copy = GameObject::Find(OrvaneNewString(cloneName.c_str()));
        ASSERT_NE(copy, nullptr) << c.name;
        EXPECT_EQ(Position(copy), c.expected) << c.name;
        EXPECT_EQ(SameRotation(copy->get_transform()->get_rotation(), VorelEngine::Quaternion::get_identity()), c.atOrigin) << c.name;
        // Renaming the copy frees the clone name, so a later Find under that name could only
        // return a second spawn.
        copy->set_name(OrvaneNewString("Seen"));
        Frames(3);
        EXPECT_EQ(GameObject::Find(OrvaneNewString(cloneName.c_str())), nullptr) << "once";
    }
}

TEST_F(ProximityTriggersTest, TheProbeKeepsItsLastDistanceWhenTheTargetIsGone)
{
    // A 3-4-5 triangle gives a distance of exactly 5. DestroyImmediate removes the target before
    // the next frame, so that frame already runs without it.
    GameObject* target = MakeAt("Target", Vector3 { 3, 4, 0 });
    DistanceProbe* probe = Make<DistanceProbe>("Probe", Vector3 {}, [&](DistanceProbe* p) { p->target = target; });
    Frame();
    EXPECT_EQ(probe->distance, 5.0f);
    VorelEngine::Object::DestroyImmediate(target);
    Frame();
    EXPECT_EQ(probe->distance, 5.0f);
}

TEST_F(ProximityTriggersTest, TheAnimatorReactsToItsSubjectInACycle)
{
    GameObject* actor = MakeActor("Actor");
    GameObject* prefab = MakeAt("Copy", Vector3 {});
    GameObject* subject = MakeAt("Subject", Vector3 { 10, 0, 4 });
    // Three different scale factors show that the copy takes over the subject's scale on each
    // axis.
    subject->get_transform()->set_localScale(Vector3 { 2, 3, 4 });
    GameObject* own = MakeAt("Reactor", Vector3 { 10, 0, 0 });
    // Kept inactive until both components and the three references are in place, since set-up on
    // activation hands the subject to the TargetFacer beside it.
    own->SetActive(false);
    TargetFacer* facer = Add<TargetFacer>(own);
    ProximityAnimator* reactor = Add<ProximityAnimator>(own);
    reactor->actor = actor;
    reactor->subject = subject;
    reactor->spawnPrefab = prefab;
    own->SetActive(true);
    EXPECT_EQ(facer->target, subject);
    Frames(3);
    EXPECT_FALSE(reactor->busy) << "exactly 4.0";
    // The subject moves from exactly 4 away to 3.99, which starts the routine within one frame.
    subject->get_transform()->set_position(Vector3 { 10, 0, 3.99f });
    Frame();
    EXPECT_TRUE(reactor->busy);
    // The steps are timed from the frame in which busy is first seen: the gesture at 2 s and the
    // copy at 3.5 s. Each is checked 0.05 s before and after, which leaves room for the frame
    // step.
    const float start = Time();
    RunUntil(start, 1.95f);
    EXPECT_FALSE(AnimatorBool(actorAnimator, AnimParamActionE));
    RunUntil(start, 2.05f);
    EXPECT_TRUE(AnimatorBool(actorAnimator, AnimParamActionE));
    RunUntil(start, 3.45f);
    EXPECT_EQ(GameObject::Find(OrvaneNewString("Copy(Clone)")), nullptr);
    RunUntil(start, 3.55f);
    GameObject* copy = GameObject::Find(OrvaneNewString("Copy(Clone)"));
    ASSERT_NE(copy, nullptr) << "a subject without a character is copied all the same";
    EXPECT_EQ(Position(copy), Position(subject));
    EXPECT_EQ(copy->get_transform()->get_localScale(), (Vector3 { 2, 3, 4 }));
    copy->set_name(OrvaneNewString("Seen"));
    // The pause is 1 or 2 s; while the subject stays near the cycle begins again.
    int framesToRearm = 0;
    // The frame limit keeps the test from hanging if busy never clears.
    while (reactor->busy && framesToRearm < 60 * 3)
    {
        Frame();
        ++framesToRearm;
    }
    // The copy comes 3.5 s into the cycle, so what is left of the elapsed time is the random
    // pause.
    const float pause = Time() - start - 3.5f;
    EXPECT_TRUE(std::abs(pause - 1.0f) < 0.02f || std::abs(pause - 2.0f) < 0.02f) << pause;
    Frame();
    EXPECT_TRUE(reactor->busy) << "still near";
}

// Adds an overlay with its fade group, a rotator and a fader 0.5 short of the overlay. The overlay
// object is inactive until fadeObject is set, so its set-up sees the reference.
class FaderTest : public ProximityTriggersTest
{
protected:
    void SetUp() override
    {
        ProximityTriggersTest::SetUp();
        rotator = Add<SlerpRotatorA>(MakeObject("Rotator"));
        rotator->waiting = true;
        rotator->progress = 0.5f;
        overlayObject = MakeAt("Overlay", Vector3 { 0, 0, 10 });
        fade = MakeObject("Fade");
        group = Add<VorelEngine::CanvasGroup>(fade);
        overlayObject->SetActive(false);
        overlay = Add<NarrationOverlay>(overlayObject);
        overlay->fadeObject = fade;
        overlayObject->SetActive(true);
        fader = Make<ProximityFader>("Fader", Vector3 { 0, 0, 9.5f }, [&](ProximityFader* f) {
            f->overlayObject = overlayObject;
            f->rotatorObject = rotator->get_gameObject();
        });
    }

    SlerpRotatorA* rotator = nullptr;
    GameObject* overlayObject = nullptr;
    GameObject* fade = nullptr;
    VorelEngine::CanvasGroup* group = nullptr;
    NarrationOverlay* overlay = nullptr;
    ProximityFader* fader = nullptr;
};

TEST_F(FaderTest, ReachingTheOverlayHidesItAsTheStageAsksAndActsOnce)
{
    // Each row gives a stage and the effects expected of it. Stage 6 hides the overlay and does
    // nothing else; stage 5 changes nothing, yet the fader still counts as done.
    const struct
    {
        int stage;
        bool saves;      // slot 77 saved, rotator reset and released
        bool dismissed;  // the overlay dismissed and its fade group cleared
        bool hidden;
    } cases[] = { { 3, true, false, true }, { 26, true, false, true }, { 25, true, false, true }, { 20, false, true, true },
        { 11, false, true, true }, { 6, false, false, true }, { 7, false, false, true }, { 5, false, false, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stage);
        StoryGlobals::storyStage = c.stage;
        // One fader serves all rows, so whatever an earlier row may have changed is put back
        // first. The starting values are the opposite of the expected effects: rotator waiting at
        // 0.5, overlay done, group opaque, slot at 0.
        fader->done = false;
        rotator->waiting = true;
        rotator->progress = 0.5f;
        overlayObject->SetActive(true);
        overlay->done = true;
        group->set_alpha(1.0f);
        StoryGlobals::Slot(77) = 0;
        fader->get_transform()->set_position(Vector3 { 0, 0, 9.5f });
        // Cleared after the resets, so the journal holds just what the fader itself writes.
        GameTesting::PrefsJournal().clear();
        Frames(3);
        EXPECT_FALSE(fader->done) << "exactly 0.5";
        // 10 - 9.5 is exact in float, which allows a plain comparison. At 9.51 the distance falls
        // to 0.49 and the fader acts.
        EXPECT_EQ(fader->distance, 0.5f);
        fader->get_transform()->set_position(Vector3 { 0, 0, 9.51f });
        Frame();
        EXPECT_TRUE(fader->done);
        EXPECT_EQ(StoryGlobals::Slot(77), c.saves ? 1 : 0);
        EXPECT_EQ(GameTesting::PrefsJournal().size(), c.saves ? 1u : 0u);
        EXPECT_EQ(!rotator->waiting && rotator->progress == 0.0f, c.saves);
        EXPECT_EQ(!overlay->done && group->get_alpha() == 0.0f, c.dismissed);
        EXPECT_EQ(!Shown(overlayObject), c.hidden);
        // The fader is still in range, so an overlay shown again would be hidden at once if done
        // did not stop it.
        overlayObject->SetActive(true);
        Frames(3);
        EXPECT_TRUE(Shown(overlayObject)) << "once";
    }
}

class RoutineTriggerTest : public ProximityTriggersTest
{
protected:
    void SetUp() override
    {
        ProximityTriggersTest::SetUp();
        follower = MakeFollower();
        toggle = Make<FollowerTargetToggle>("Toggle", Vector3 {}, [&](FollowerTargetToggle* t) { t->followerObject = follower->get_gameObject(); });
    }
    // Made by each test and not in SetUp, because the trigger looks up the player at its own
    // set-up and one test has to destroy the player before that.
    ProximityRoutineTrigger* MakeTrigger()
    {
        return Make<ProximityRoutineTrigger>("Trigger", Vector3 { 10, 0, 0 }, [&](ProximityRoutineTrigger* t) {
            t->toggleObject = toggle->get_gameObject();
            t->leaveDistance = 5.0f;
            t->armed = true;
        });
    }

    NamedTargetFollower* follower = nullptr;
    FollowerTargetToggle* toggle = nullptr;
};

TEST_F(RoutineTriggerTest, TwoTogglesRestoreTheLatchAndLeaveTheFollowerAsTheLatchSays)
{
    // Starting with the latch false, the first toggle sends the follower to rest and sets the
    // latch; the second sends it to its destination and clears the latch. Starting with true gives
    // the reverse.
    for (bool latch : { false, true })
    {
        StoryGlobals::triggerLatch = latch;
        toggle->Toggle();
        EXPECT_EQ(StoryGlobals::triggerLatch, !latch);
        EXPECT_EQ(follower->currentTarget, latch ? follower->destination : follower->restTarget);
        toggle->Toggle();
        EXPECT_EQ(StoryGlobals::triggerLatch, latch);
        EXPECT_EQ(follower->currentTarget, latch ? follower->restTarget : follower->destination);
    }
}

TEST_F(RoutineTriggerTest, LeavingFiresOnlyWhileArmedAndLatched)
{
    ProximityRoutineTrigger* trigger = MakeTrigger();
    MovePlayer(5.0f);
    StoryGlobals::triggerLatch = true;
    Frames(3);
    EXPECT_EQ(trigger->distance, 5.0f);
    EXPECT_TRUE(StoryGlobals::triggerLatch) << "exactly the leave distance";
    // The player is now 30 away, far beyond 5. The latch is cleared before any frame runs, so the
    // trigger never sees both conditions together.
    MovePlayer(-20.0f);
    StoryGlobals::triggerLatch = false;
    Frames(30);
    EXPECT_EQ(follower->currentTarget, follower->restTarget) << "no latch, no firing however far";

    // Disarming comes before the latch is set. The other way round, a frame in between would let
    // the trigger fire at once, as the player is already far away.
    trigger->EventHandler1();
    EXPECT_FALSE(trigger->armed);
    StoryGlobals::triggerLatch = true;
    const float start = Time();
    RunUntil(start, 2.95f);
    EXPECT_TRUE(StoryGlobals::triggerLatch) << "disarmed for 3 s";
    RunUntil(start, 3.05f);
    // Firing clears the latch, which blocks the next firing. A second toggle would have set the
    // latch again and sent the follower back to rest.
    EXPECT_FALSE(StoryGlobals::triggerLatch) << "armed again, it toggled once and unlatched";
    EXPECT_EQ(follower->currentTarget, follower->destination);
}

TEST_F(RoutineTriggerTest, WithoutAPlayerTheTestIsSkippedQuietly)
{
    VorelEngine::Object::DestroyImmediate(player);
    StoryGlobals::triggerLatch = true;
    ProximityRoutineTrigger* trigger = MakeTrigger();
    ConsoleCapture console;
    Frames(5);
    EXPECT_FALSE(console.Contains("Exception"));
    EXPECT_TRUE(StoryGlobals::triggerLatch);
    EXPECT_EQ(trigger->distance, 0.0f);
}

TEST_F(ProximityTriggersTest, TheRetargeterSendsEachChildsFollowerAndStopsAtAChildWithout)
{
    GameObject* parent = MakeObject("Parent");
    NamedTargetFollower* first = MakeFollower(parent);
    // The plain child sits between the two followers, so the walk fails after the first and before
    // the third.
    MakeObject("Plain", parent);
    NamedTargetFollower* third = MakeFollower(parent);
    ChildFollowerRetargeter* retargeter = Add<ChildFollowerRetargeter>(parent);
    EXPECT_ANY_THROW(retargeter->EventHandler2()) << "the null reference, which the engine logs at its call";
    EXPECT_EQ(first->currentTarget, first->destination);
    EXPECT_EQ(third->currentTarget, third->restTarget) << "the walk ended at the plain child";
    // Removed at once and not at the end of the frame, so the next walk meets followers alone and
    // reaches the last one.
    VorelEngine::Object::DestroyImmediate(parent->get_transform()->GetChild(1)->get_gameObject());
    retargeter->EventHandler2();
    EXPECT_EQ(third->currentTarget, third->destination);
    // Set away from its default to show that retargeting touches the target and not the follower's
    // other settings.
    third->returnOnArrival = true;
    retargeter->EventHandler1();
    EXPECT_EQ(first->currentTarget, first->restTarget);
    EXPECT_EQ(third->currentTarget, third->restTarget);
    EXPECT_TRUE(third->returnOnArrival) << "nothing else changes";
}
}

namespace
{
TEST_F(RoutineTriggerTest, IdleFramesOfTheWaitingTriggersAllocateNothing)
{
    // Far enough from the objects at the origin to keep all of them waiting, while the player at
    // -100 is 110 from the random trigger.
    GameObject* far = MakeAt("Far", Vector3 { 500, 0, 0 });
    MakeRandomTrigger(true);
    Make<ProximityLookAt>("LookAt", Vector3 {}, [&](ProximityLookAt* l) {
        l->waitForApproach = true;
        l->approachDistance = 1.0f;
        l->approacher = far;
    });
    Make<ProximitySpawner>("Spawner", Vector3 {}, [&](ProximitySpawner* s) {
        s->waitForApproach = true;
        s->approachDistance = 1.0f;
        s->approacher = far;
    });
    Make<DistanceProbe>("Probe", Vector3 {}, [&](DistanceProbe* p) { p->target = far; });
    Make<ProximityFader>("Fader", Vector3 {}, [&](ProximityFader* f) { f->overlayObject = far; });
    MakeTrigger();
    MovePlayer(-100.0f);
    // These warm-up frames let set-up and first-use allocations happen before the count is taken;
    // the 120 frames after it must add none.
    Frames(30);
    const uint64_t before = OrvaneThreadAllocationCount();
    Frames(120);
    EXPECT_EQ(OrvaneThreadAllocationCount(), before);
}
}
