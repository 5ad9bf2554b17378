/*
 * Plays the title menu through simulated touches, mouse releases and counted frames, then checks
 * what it leaves behind: scene loads, sound clips, preference reads, animator flags, canvas alpha
 * and the state of the view rotator. The fixture builds the scene once per test, and MakeMenu adds
 * a fresh menu to it, so a test can run several menus in turn. Preferences, the story slots and
 * the scene load record are shared between those menus, which makes the order of cases matter.
 * Waits are written for 60 frames a second.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Managers/TagManager.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Testing/Managers/ScopedInputManager.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/physics/Colliders.h"
#include "managed/engine-api/services/application/PlayerPrefs.h"
#include "managed/engine-api/ui/CanvasGroup.h"
#include "managed/game/story-world/characters/TitleMenu.h"
#include "managed/game/story-world/movers/AmbientAnimator.h"
#include "managed/game/story-world/movers/RandomMovers.h"
#include "managed/game/testing/StorySceneTest.h"
#include "managed/ui-package/text/Text.h"

namespace
{
using GameTesting::GameTouch;
using VorelEngine::Animator;
using VorelEngine::GameObject;
using VorelEngine::PlayerPrefs;
using VorelEngine::Vector3;
using Lines = std::vector<std::string>;

// The clip expected after an accepted tap, on the start object and on the view object alike.
constexpr int kClipCue3 = 41;

class TitleMenuTest : public GameTesting::StorySceneTest
{
protected:
    // The tags are registered before TapOn assigns them, and the animator is added before the
    // AmbientAnimator, whose set-up looks it up.
    void SetUp() override
    {
        StorySceneTest::SetUp();
        tags.Get().RegisterDefaultTag(TagManager::kFirstUserTag, Lit(TagTappableA).c_str());
        tags.Get().RegisterDefaultTag(TagManager::kFirstUserTag + 1, Lit(TagTappableB).c_str());
        BoolParameters().insert(BoolParameters().end(), { AnimParamActionA, AnimParamActionB });
        globals = MakeGlobals();
        // The box stays at its default place, so a camera moved back along z sees it in the middle
        // of the screen, where TapOn touches.
        MakeMainCamera()->get_transform()->set_position(Vector3 { 0, 0, -10 });
        tappable = MakeObject("Tappable");
        Add<VorelEngine::BoxCollider>(tappable);
        titleModel = MakeObject("TitleModel");
        modelAnimator = MakeAnimator(titleModel);
        Add<AmbientAnimator>(titleModel);
        canvas = MakeObject("TitleCanvas", UiRoot());
        group = Add<VorelEngine::CanvasGroup>(canvas);
        group->set_alpha(0.0f);
        intro = MakeObject("Intro");
        intro->SetActive(false);
        status = MakeLabel("Status");
        status->set_fontSize(14);
        viewA = MakeObject("ViewA")->get_transform();
        viewB = MakeObject("ViewB")->get_transform();
        GameObject* rotatorObject = MakeObject("View");
        // The rotator is filled while its object is inactive, so its set-up messages find the
        // poses in place. Both poses start as viewA, which makes any change by the toggle visible.
        rotatorObject->SetActive(false);
        rotator = Add<SlerpRotatorA>(rotatorObject);
        rotator->fromPose = rotator->toPose = viewA;
        rotator->step = 0.001f;
        rotator->waiting = true;
        rotatorObject->SetActive(true);
    }

    // Fills the menu while its object is inactive, so that its set-up sees complete fields. The
    // tests without a model end long before the first idle step at 6 s.
    TitleMenu* MakeMenu(bool withModel = true)
    {
        GameObject* object = MakeObject("Title");
        object->SetActive(false);
        TitleMenu* menu = Add<TitleMenu>(object);
        menu->viewRotatorObject = rotator->get_gameObject();
        menu->viewA = viewA;
        menu->viewB = viewB;
        menu->titleModel = withModel ? titleModel : nullptr;
        menu->titleCanvas = canvas;
        menu->introObject = intro;
        menu->statusText = status;
        object->SetActive(true);
        // The menu is one frame old when returned; the frame counts near a time limit include this
        // frame.
        Frame();
        return menu;
    }
    // A finger put down and lifted at the middle of the screen, where the tappable box is, carrying the tag.
    void TapOn(GameLiteral tag)
    {
        tappable->set_tag(GameText(tag));
        // In each touch the first number tells fingers apart and the second is its phase: 0 puts
        // the finger down, 3 lifts it.
        TouchFrame({ { 1, 0, 160, 240, 160, 240 } });
        TouchFrame({ { 1, 3, 160, 240, 160, 240 } });
        TouchFrame({});   // the lifted finger is gone in the next frame
    }
    std::vector<int> Clips() { return Audio().OneShotClips(globals->audioSource); }
    // Writes the preference only, not the story slot, so a slot that shows the value afterwards
    // was read back by the menu.
    static void Save(int32_t slot, int32_t value) { PlayerPrefs::SetInt(StoryGlobals::PrefKey(slot), value); }

    ScopedManager<TagManager, kTagManagerSlot> tags;
    ScopedManager<PhysicsManager, kPhysicsManagerSlot> physics;
    StoryGlobals* globals = nullptr;
    GameObject* tappable = nullptr;
    GameObject* titleModel = nullptr;
    Animator* modelAnimator = nullptr;
    GameObject* canvas = nullptr;
    VorelEngine::CanvasGroup* group = nullptr;
    GameObject* intro = nullptr;
    VorelEngine::UI::Text* status = nullptr;
    VorelEngine::Transform* viewA = nullptr;
    VorelEngine::Transform* viewB = nullptr;
    SlerpRotatorA* rotator = nullptr;
};

TEST_F(TitleMenuTest, ANewGameStartsAtOnceOnlyOnceAndReadsNoSlot)
{
    TitleMenu* menu = MakeMenu();
    EXPECT_TRUE(menu->tapBlocked);
    // Cleared after set-up, so only preference calls made from the tap onwards are judged.
    GameTesting::PrefsJournal().clear();
    TapOn(TagTappableA);   // the start ignores the initial block
    EXPECT_TRUE(menu->loadStarted);
    EXPECT_EQ(Clips(), (std::vector<int> { kClipCue3 }));
    EXPECT_EQ(status->get_fontSize(), 8);
    // After the first tap 55 frames pass without a load; the second tap takes 3 and the next wait
    // 5, so the load falls between 55 and 63 frames, about one second.
    Frames(55);
    EXPECT_TRUE(GameTesting::SceneLoads().empty());
    TapOn(TagTappableA);
    Frames(5);
    EXPECT_EQ(status->get_fontSize(), 10);
    EXPECT_EQ(GameTesting::SceneLoads(), (Lines { Lit(SceneStage03) }));
    // Two more seconds show that the second tap neither queued another load nor played another
    // clip.
    Frames(120);
    EXPECT_EQ(GameTesting::SceneLoads().size(), 1u);
    EXPECT_EQ(Clips().size(), 1u);
    // rfind from position 0 matches only at the start of the entry, so just entries beginning with
    // "get " fail the test.
    for (const std::string& call : GameTesting::PrefsJournal())
        EXPECT_EQ(call.rfind("get ", 0), std::string::npos) << call;
}

TEST_F(TitleMenuTest, ASavedGameIsReadBackAndResumesInTheSceneOfItsStage)
{
    struct Case
    {
        int32_t stage;          // -1: no stage saved, as in the first case only
        GameLiteral scene;
    };
    // Stages 28, 2 and 17 have scenes of their own; 5, 20 and 0 fall back to the first scene. The
    // case without a stage must come first, because a stage written by a later case stays in the
    // preferences.
    for (const Case& c : { Case { -1, SceneStage03 }, Case { 28, SceneStage28 }, Case { 5, SceneStage03 }, Case { 20, SceneStage03 },
                           Case { 0, SceneStage03 }, Case { 2, SceneStage02 }, Case { 17, SceneStage17 } })
    {
        GameTesting::SceneLoads().clear();
        Save(0, 6);
        Save(1, 3);
        Save(9, 41);
        Save(97, 2);
        Save(12, 5);    // never read back by the title
        // The preference holds 5 while the slot holds 0, so the 0 expected below proves that slot
        // 12 was not copied.
        StoryGlobals::Slot(12) = 0;
        if (c.stage >= 0)
            PlayerPrefs::SetInt(GameText(PrefKeyStage), c.stage);
        TitleMenu* menu = MakeMenu(false);
        TapOn(TagTappableA);
        Frames(62);
        EXPECT_EQ(GameTesting::SceneLoads(), (Lines { Lit(c.scene) })) << c.stage;
        EXPECT_EQ(menu->savedStage, c.stage < 0 ? 0 : c.stage);
        // Slots 0 and 1 are checked through currentArea and spawnIndex, the others through Slot.
        EXPECT_EQ(StoryGlobals::currentArea, 6);
        EXPECT_EQ(StoryGlobals::spawnIndex, 3);
        EXPECT_EQ(StoryGlobals::Slot(9), 41);
        EXPECT_EQ(StoryGlobals::Slot(97), 2);
        EXPECT_EQ(StoryGlobals::Slot(12), 0);
        // Switched off so that this menu does not answer the tap meant for the next one.
        menu->get_gameObject()->SetActive(false);
    }
}

TEST_F(TitleMenuTest, TheViewToggleWaitsSixSecondsThenTwoAfterEachUseAndSwingsBothWays)
{
    TitleMenu* menu = MakeMenu();
    TapOn(TagTappableB);
    EXPECT_FALSE(menu->viewToggled);
    EXPECT_TRUE(rotator->waiting);
    // With the frame of MakeMenu and the 3 of the first tap this makes 369 frames, past the 360 of
    // the initial block.
    Frames(6 * 60 + 5);
    EXPECT_FALSE(menu->tapBlocked);
    TapOn(TagTappableB);
    EXPECT_TRUE(menu->viewToggled);
    EXPECT_EQ(rotator->fromPose, viewA);
    EXPECT_EQ(rotator->toPose, viewB);
    EXPECT_FALSE(rotator->waiting);
    EXPECT_EQ(Clips(), (std::vector<int> { kClipCue3 }));
    // Counted from the lift that toggled the view, the next lift comes after 1 + 60 + 2 = 63
    // frames, inside the 120 of the cooldown, and the third after 126, just outside it.
    Frames(60);
    TapOn(TagTappableB);   // within the cooldown
    EXPECT_TRUE(menu->viewToggled);
    EXPECT_EQ(rotator->toPose, viewB);
    Frames(60);
    // A planted value, so that the check below can tell that the toggle set the progress back.
    rotator->progress = 0.7f;
    TapOn(TagTappableB);
    EXPECT_FALSE(menu->viewToggled);
    EXPECT_EQ(rotator->fromPose, viewB);
    EXPECT_EQ(rotator->toPose, viewA);
    EXPECT_LT(rotator->progress, 0.7f);
    EXPECT_EQ(Clips().size(), 2u);
    EXPECT_FALSE(menu->loadStarted);
}

TEST_F(TitleMenuTest, TwoFingersOrAFingerStillDownMakeNoTap)
{
    TitleMenu* menu = MakeMenu();
    tappable->set_tag(GameText(TagTappableA));
    TouchFrame({ { 1, 0, 160, 240, 160, 240 }, { 2, 0, 170, 240, 170, 240 } });
    TouchFrame({ { 1, 3, 160, 240, 160, 240 }, { 2, 3, 170, 240, 170, 240 } });
    // A single finger that is down or resting starts nothing; its lift alone does.
    TouchFrame({ { 3, 0, 160, 240, 160, 240 } });
    TouchFrame({ { 3, 2, 160, 240, 160, 240 } });
    EXPECT_FALSE(menu->loadStarted);
    TouchFrame({ { 3, 3, 160, 240, 160, 240 } });
    EXPECT_TRUE(menu->loadStarted);
}

TEST_F(TitleMenuTest, TheResumeTextShowsAfterASecondOnlyWithASavedGame)
{
    // The run without a save comes first, since saved preferences would remain for the second.
    for (bool saved : { false, true })
    {
        if (saved)
        {
            Save(0, 1);
            Save(107, 2);
            Save(78, 9);
        }
        status->set_text(System::String_FromView(u""));
        TitleMenu* menu = MakeMenu(false);
        // 1 + 58 = 59 frames, just short of a second; 3 more make 62.
        Frames(58);
        EXPECT_EQ(Shown(status), "");
        Frames(3);
        EXPECT_EQ(Shown(status), saved ? Lit(TextResume) : "") << saved;
        EXPECT_EQ(menu->resumeShown, saved);
        // No tap was made, so the saved 2 and 9 were already read back while the menu was waiting;
        // without a save the slots show 3 and 0.
        EXPECT_EQ(StoryGlobals::Slot(107), saved ? 2 : 3);
        EXPECT_EQ(StoryGlobals::Slot(78), saved ? 9 : 0);
        menu->get_gameObject()->SetActive(false);
    }
}

TEST_F(TitleMenuTest, TheIdleStepsAlternateAndTheCanvasFadesInFromTheFirst)
{
    MakeMenu();
    // 1 + 357 = 358 frames, just before the step at 360; the 4 that follow lead just past it, when
    // the fade has barely begun.
    Frames(6 * 60 - 3);
    EXPECT_FALSE(intro->get_activeSelf());
    EXPECT_EQ(group->get_alpha(), 0.0f);
    EXPECT_FALSE(AnimatorBool(modelAnimator, AnimParamActionA));
    Frames(4);
    EXPECT_TRUE(intro->get_activeSelf());
    EXPECT_TRUE(AnimatorBool(modelAnimator, AnimParamActionA));
    EXPECT_FALSE(AnimatorBool(modelAnimator, AnimParamActionB));
    EXPECT_GT(group->get_alpha(), 0.0f);
    EXPECT_LT(group->get_alpha(), 0.05f);
    // Eight seconds outlast the longest pause of 7 s, so the second step has come whatever the
    // random wait was.
    Frames(8 * 60);   // the next step comes 4 to 7 s later
    EXPECT_TRUE(AnimatorBool(modelAnimator, AnimParamActionB));
    EXPECT_GE(group->get_alpha(), 1.0f);
    // The fade may end slightly above 1, by less than 0.01.
    EXPECT_LT(group->get_alpha(), 1.01f);
}

TEST_F(TitleMenuTest, AMouseReleaseTapsOnlyWhileNoFingerIsDown)
{
    TitleMenu* menu = MakeMenu();
    tappable->set_tag(GameText(TagTappableA));
    TouchFrame({ { 1, 0, 10, 10, 10, 10 } });   // a finger down away from the box
    ScopedInputManager mouse;
    InputManager& input = mouse.Get();
    // Pressed and released before the same frame, so the menu sees the release in that frame.
    input.SetKeyState(kMouseButtonKeyCode, true);
    input.SetKeyState(kMouseButtonKeyCode, false);
    input.SetMousePosition(Vector2f(320, 480));
    Frame();
    EXPECT_FALSE(menu->loadStarted);
    TouchFrame({ { 1, 3, 10, 10, 10, 10 } });   // lifted off the box: a tap that hits nothing
    EXPECT_FALSE(menu->loadStarted);
    // Removes the lifted finger, so that the same mouse release now counts.
    TouchFrame({});
    input.SetKeyState(kMouseButtonKeyCode, true);
    input.SetKeyState(kMouseButtonKeyCode, false);
    input.SetMousePosition(Vector2f(320, 480));
    Frame();
    EXPECT_TRUE(menu->loadStarted);
}
}
