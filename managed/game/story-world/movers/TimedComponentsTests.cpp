/*
 * Runs the timed components, and the ambient animator, in a test scene whose clock moves only when
 * a test steps frames of a sixtieth of a second. Each test builds its objects inactive, fills in
 * the fields, then activates them so that set-up sees the final values. Effects of set-up are
 * checked at once, delayed ones after counting frames to either side of the expected time. Story
 * slots and the pending caption are global, so tests set or clear them before use.
 */
#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "managed/engine-api/animation/Animator.h"
#include "managed/game/story-world/movers/AmbientAnimator.h"
#include "managed/game/story-world/movers/TimedComponents.h"
#include "managed/game/testing/StorySceneTest.h"

namespace
{
using VorelEngine::GameObject;

class TimedComponentsTest : public GameTesting::StorySceneTest
{
protected:
    // An inactive object, to be shown by a component.
    GameObject* Hidden(const char* name)
    {
        GameObject* object = MakeObject(name);
        object->SetActive(false);
        return object;
    }
    // The component on a new object, its fields set by `configure` before its set-up runs.
    template<class T, class Configure>
    T* Make(const char* name, Configure configure)
    {
        // The object has to be inactive here: on an active one, adding the component would run its
        // set-up before `configure` had filled in the fields. Activating it afterwards runs the
        // set-up inside that call, so callers can check the result without stepping a frame.
        GameObject* object = Hidden(name);
        T* component = Add<T>(object);
        configure(component);
        object->SetActive(true);
        return component;
    }
};

TEST_F(TimedComponentsTest, TheDestroyerExpiresAfterItsDelayWithEightMeaningFour)
{
    // 8.5 shows that only exactly 8 is shortened, and 0 that an immediate deadline still expires.
    const struct
    {
        float delay;
        float expiresAfter;
    } cases[] = { { 8.0f, 4.0f }, { 8.5f, 8.5f }, { 0.0f, 0.0f } };
    for (const auto& c : cases)
    {
        // Cleared for each case, or the caption posted by the one before would satisfy the check
        // below.
        StoryGlobals::captionPending = false;
        const float start = Time();
        TimedDestroyer* destroyer = Make<TimedDestroyer>("Destroyer", [&](TimedDestroyer* d) {
            d->delay = c.delay;
            d->caption = GameText(CaptionStory01);
        });
        GameObject* own = destroyer->get_gameObject();
        // Negative means not expired yet. The 700 frames cover about 11.7 seconds, more than the
        // longest delay of 8.5; if expiry never came, the value would stay -1 and fail the first
        // expectation.
        float expiredAt = -1.0f;
        for (int frame = 0; frame < 700 && expiredAt < 0.0f; ++frame)
        {
            Frame();
            if (!own->get_activeSelf())
                expiredAt = Time() - start;
        }
        // Expiry needs a time strictly past the deadline, hence greater and not equal. The upper
        // limit allows one and a half frames, 0.025 seconds, so a delay of 8 must expire after 4
        // and by 4.025.
        EXPECT_GT(expiredAt, c.expiresAfter) << c.delay;
        EXPECT_LE(expiredAt, c.expiresAfter + 1.5f / 60.0f) << c.delay;
        EXPECT_TRUE(destroyer->expired);
        EXPECT_TRUE(StoryGlobals::captionPending);
        EXPECT_EQ(Utf8(StoryGlobals::pendingCaption), Lit(CaptionStory01));
        EXPECT_TRUE(Game::Alive(own)) << "hidden only";
    }
}

TEST_F(TimedComponentsTest, TheDestroyerWithoutACaptionPostsNoneAndCanSpawnAndDestroyItself)
{
    GameObject* prefab = MakeObject("Spark");
    TimedDestroyer* destroyer = Make<TimedDestroyer>("Destroyer", [&](TimedDestroyer* d) {
        d->delay = 0.5f;
        d->caption = System::String_FromView(u"");
        d->spawnPrefab = prefab;
        d->destroyWhenExpired = true;
    });
    GameObject* own = destroyer->get_gameObject();
    // Moved after set-up and before expiry, so the copy's position shows that it is read at the
    // moment of spawning.
    own->get_transform()->set_position(VorelEngine::Vector3 { 3, 0, 4 });
    // 40 frames are about 0.67 seconds, past the delay of 0.5.
    Frames(40);
    EXPECT_FALSE(StoryGlobals::captionPending);
    EXPECT_FALSE(Game::Alive(own));
    // Instantiate adds "(Clone)" to the prefab's name, which tells the copy from the original.
    GameObject* copy = GameObject::Find(OrvaneNewString("Spark(Clone)"));
    ASSERT_TRUE(Game::Alive(copy));
    EXPECT_EQ(Position(copy), (VorelEngine::Vector3 { 3, 0, 4 })) << "spawned where the destroyer stood";
}

TEST_F(TimedComponentsTest, TheSetUpActivatorsShowWhatTheSlotsSay)
{
    // The second and last cases differ only in slot 35, showing that the second object depends on
    // slot 36 alone.
    const struct
    {
        int slot35;
        int slot36;
        bool first;
        bool second;
    } cases[] = { { 1, 0, true, false }, { 1, 3, false, true }, { 0, 0, false, false }, { 0, 3, false, true } };
    for (const auto& c : cases)
    {
        StoryGlobals::Slot(35) = c.slot35;
        StoryGlobals::Slot(36) = c.slot36;
        GameObject* first = Hidden("Slot 35");
        GameObject* second = Hidden("Slot 36");
        Make<TimedActivatorB>("Activator", [&](TimedActivatorB* a) {
            a->slot35Show = first;
            a->slot36Show = second;
        });
        // No frame has been stepped: the routine did this work before its first yield, within the
        // activation.
        EXPECT_EQ(first->get_activeSelf(), c.first) << c.slot35 << " " << c.slot36;
        EXPECT_EQ(second->get_activeSelf(), c.second) << c.slot35 << " " << c.slot36;
    }

    GameObject* target = Hidden("Later");
    Make<TimedActivatorA>("Delayed", [&](TimedActivatorA* a) {
        a->target = target;
        a->delay = 1.0f;
    });
    // 59 frames are about 0.98 seconds, just short of the delay; two more make about 1.02.
    Frames(59);
    EXPECT_FALSE(target->get_activeSelf());
    Frames(2);
    EXPECT_TRUE(target->get_activeSelf());

    GameObject* stopped = Hidden("Never");
    TimedActivatorA* cut = Make<TimedActivatorA>("Cut short", [&](TimedActivatorA* a) {
        a->target = stopped;
        a->delay = 1.0f;
    });
    // One frame puts the routine inside its wait before its object is deactivated; the 70 after it
    // run past the one-second delay.
    Frame();
    cut->get_gameObject()->SetActive(false);
    Frames(70);
    EXPECT_FALSE(stopped->get_activeSelf()) << "a deactivated activator's routine ends";

    StoryGlobals::Slot(33) = 0;
    // The objects start in the opposite state to the one expected, so each check below proves a
    // change.
    GameObject* hideUnless = MakeObject("Hide unless 33");
    GameObject* showUnless = Hidden("Show unless 33");
    GameObject* always = MakeObject("Always hidden");
    Make<TimedActivatorC>("Slot 33", [&](TimedActivatorC* a) {
        a->hideUnlessSlot33 = hideUnless;
        a->showUnlessSlot33 = showUnless;
        a->alwaysHide = always;
    });
    EXPECT_FALSE(hideUnless->get_activeSelf());
    EXPECT_TRUE(showUnless->get_activeSelf());
    EXPECT_FALSE(always->get_activeSelf());
}

TEST_F(TimedComponentsTest, EasingNamesByIndexShareTwoPairsAndDefaultOutside)
{
    // Covers both shared pairs, the neighbours 5, 20 and 23, and the last valid index with the
    // first invalid one on each side.
    const struct
    {
        int index;
        GameLiteral name;
    } cases[] = { { -1, Ease21 }, { 0, Ease00 }, { 3, Ease03 }, { 4, Ease03 }, { 5, Ease05 }, { 20, Ease20 }, { 21, Ease21 },
        { 22, Ease21 }, { 23, Ease23 }, { 31, Ease31 }, { 32, Ease21 } };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(InertComponentA::EaseName(c.index)), Lit(c.name)) << c.index;
}

TEST_F(TimedComponentsTest, TheAmbientAnimatorFindsItsAnimatorAndPlaysARandomActionEveryTwoToSixSeconds)
{
    GameObject* model = Hidden("Model");
    // The animator sits on a child of the model, not beside the component, so set-up has to search
    // below its own object.
    GameObject* rig = MakeObject("Rig", model);
    VorelEngine::Animator* animator = MakeAnimator(rig);
    AmbientAnimator* ambient = Add<AmbientAnimator>(model);
    ambient->setGestureOnStart = true;
    ambient->randomActions = true;
    const float start = Time();
    model->SetActive(true);
    EXPECT_EQ(ambient->animator, animator);
    EXPECT_EQ(AnimatorFloat(animator, AnimParamGestureD), 1.0f);
    float firstAction = -1.0f;
    // 400 frames are about 6.7 seconds, enough for the longest wait of 6.
    for (int frame = 0; frame < 400 && firstAction < 0.0f; ++frame)
    {
        Frame();
        if (AnimatorBool(animator, AnimParamActionD))
            firstAction = Time() - start;
    }
    // The wait is random, so only its range can be checked, with the same allowance of one and a
    // half frames.
    EXPECT_GT(firstAction, 2.0f);
    EXPECT_LE(firstAction, 6.0f + 1.5f / 60.0f);

    // Without an animator the gesture ends the set-up before the routine starts.
    ConsoleCapture console;
    GameObject* bare = Hidden("Bare model");
    AmbientAnimator* missing = Add<AmbientAnimator>(bare);
    missing->setGestureOnStart = true;
    missing->randomActions = true;
    bare->SetActive(true);
    EXPECT_TRUE(console.Contains("NullReferenceException"));
    // Steps on after the failed set-up, which must not disturb later frames.
    Frames(2);
}
}
