/*
 * Plays the director's Tick frame by frame with made-up touches or a mouse, and checks the walk,
 * the marker, the focus target and the remembered ground point. Begin starts the scene, TouchFrame
 * runs one frame with the given touches, TapAt plays a whole tap, and WalkFrames gives the agent
 * time to move. The second argument of Finger is the touch phase: 0 began, 1 moved, 2 stationary,
 * 3 ended. A touch has to start with phase 0, because until Tick has seen a start it ignores holds
 * and releases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Testing/Managers/ScopedInputManager.h"
#include "managed/game/story-director/StoryPlayerRigTest.h"

namespace
{
using GameTesting::GameTouch;
using VorelEngine::GameObject;
using VorelEngine::Vector3;

class StoryTickTest : public GameTesting::StoryPlayerRigTest
{
protected:
    GameObject* Marker() const { return director->destinationMarker; }
    // Compares each axis by itself, so a failure names the coordinate that is off.
    static void ExpectNear(Vector3 actual, Vector3 expected, const char* what, float tolerance = 0.01f)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
        EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
        EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
    }
    // A walk ends once the agent has less than 0.1 to go.
    static void ExpectArrived(Vector3 actual, Vector3 expected, const char* what)
    {
        EXPECT_LT(Vector3::Distance(actual, expected), 0.1f) << what;
    }
};

TEST_F(StoryTickTest, AHeldFingerOnTheGroundRetargetsEveryFrameAndTheReleasePointIsRemembered)
{
    Begin();
    const Vector3 first { 14, 0, 12 };
    const Vector3 second { 16, 0, 8 };
    const Vector3 last { 12, 0, 15 };
    // The frame that sees the touch begin also handles it as a hold, so the walk and the marker
    // are there after a single frame.
    TouchFrame({ Finger(first, 0) });
    EXPECT_TRUE(director->walking);
    EXPECT_TRUE(Marker()->get_activeSelf());
    ExpectNear(Position(Marker()), first, "marker at the touch");
    EXPECT_TRUE(footsteps->get_isPlaying());
    EXPECT_EQ(PlayerSpeedParameter(director->walkerModelA), 1.0f);
    EXPECT_EQ(PlayerSpeedParameter(director->walkerModelB), 1.0f);
    EXPECT_EQ(director->idleFrames, 0);

    TouchFrame({ Finger(second, 1) });
    ExpectNear(Position(Marker()), second, "the held finger moved the marker");
    // The hold sets the destination late in Tick, after the arrival check, so the finger rests on
    // the point for one more frame before the distance is compared.
    TouchFrame({ Finger(second, 2) });
    EXPECT_NEAR(director->remainingDistance, Vector3::Distance(Flat(Position(player)), second), 0.15f) << "the agent heads for it";
    EXPECT_FALSE(director->groundTapPending) << "a hold remembers nothing";

    // An ending touch still counts as one touch, so this frame runs the hold and then the release.
    // The hold moves the marker and the release stores the same point in groundTapPoint.
    TouchFrame({ Finger(last, 3) });
    ExpectNear(Position(Marker()), last, "the ending touch still holds");
    EXPECT_TRUE(director->groundTapPending);
    ExpectNear(director->groundTapPoint, last, "remembered at the release");
    EXPECT_FALSE(director->tapHandled);
    EXPECT_EQ(facer->target, nullptr) << "the ground draws no focus";
    TouchFrame({});
    WalkFrames(300);
    EXPECT_FALSE(director->walking);
    ExpectArrived(Flat(Position(player)), last, "walked to the release point");
    EXPECT_FALSE(Marker()->get_activeSelf());
    EXPECT_FALSE(footsteps->get_isPlaying());
    EXPECT_EQ(PlayerSpeedParameter(director->walkerModelA), 0.0f);
}

// A scene load drops the touches; a finger still down comes back moved or stationary, never
// begun, and belongs to the place it began in.
TEST_F(StoryTickTest, AFingerHeldSinceBeforeTheSceneSteersNothingUntilItLiftsAndTheNextTouchWalksAtOnce)
{
    Begin();
    const Vector3 held { 14, 0, 12 };
    // Phase 2 with no phase 0 before it leaves touchBeganHere false, which blocks the hold
    // although the finger is on the ground.
    TouchFrame({ Finger(held, 2) });
    TouchFrame({ Finger(held, 1) });
    EXPECT_FALSE(director->walking);
    EXPECT_FALSE(Marker()->get_activeSelf());
    // The finger slides onto the crate before it lifts, since an accepted release there would set
    // the focus target.
    TouchFrame({ Finger(crate->get_transform()->get_position(), 1) });
    TouchFrame({ Finger(crate->get_transform()->get_position(), 3) });
    TouchFrame({});
    EXPECT_FALSE(director->walking);
    EXPECT_EQ(facer->target, nullptr) << "its release taps nothing";
    EXPECT_FALSE(director->groundTapPending);

    const Vector3 next { 16, 0, 8 };
    // Phase 0 sets touchBeganHere, and the same frame's hold already passes the check.
    TouchFrame({ Finger(next, 0) });
    EXPECT_TRUE(director->walking) << "a touch begun in the scene walks at once";
    ExpectNear(Position(Marker()), next, "marker at the new touch");
}

TEST_F(StoryTickTest, TwoFingersNeitherHoldNorRelease)
{
    Begin();
    const Vector3 point { 14, 0, 12 };
    // With two touches Tick takes neither the one-finger path nor the mouse path, so even a begin
    // and an end on the ground pass unnoticed.
    TouchFrame({ Finger(point, 0, 1), Finger(point, 0, 2) });
    TouchFrame({ Finger(point, 3, 1), Finger(point, 3, 2) });
    EXPECT_FALSE(director->walking);
    EXPECT_FALSE(director->groundTapPending);
    // Begin leaves a count of 1 and the two touch frames add one each; a handled hold or release
    // would have set it back to 0.
    EXPECT_EQ(director->idleFrames, 3) << "still counting idle frames";
    // The same again with a finger over the crate, where a release that was handled would show in
    // the focus target.
    TouchFrame({ Finger(crate->get_transform()->get_position(), 0, 3), Finger(point, 0, 4) });
    TouchFrame({ Finger(crate->get_transform()->get_position(), 3, 3), Finger(point, 3, 4) });
    EXPECT_EQ(facer->target, nullptr);
}

TEST_F(StoryTickTest, NothingBeyondAHundredUnitsOrOnTheIgnoredLayerCanBeTapped)
{
    Begin();
    struct Case
    {
        const char* what;
        float distance;  // from the camera to the top of the object
        int32_t layer;
        bool reached;
    };
    // The ray is 100 long, so the first two cases lie half a unit to either side of its end. Layer
    // 2 is left out of the default ray layers, so the third fails at a distance that is otherwise
    // reached.
    const Case cases[] = { { "99.5 away", 99.5f, 0, true }, { "100.5 away", 100.5f, 0, false }, { "on layer 2", 99.5f, 2, false } };
    const Vector3 point { 14, 0, 12 };
    for (const Case& c : cases)
    {
        // A held finger on the ground.
        ground->set_layer(c.layer);
        // The touched ground is at height 0, so the camera's height is the length the ray has to
        // cover.
        camera->get_transform()->set_position(Vector3 { point.x, c.distance, point.z });  // straight above
        TouchFrame({ Finger(point, 0) });
        EXPECT_EQ(director->walking, c.reached) << c.what;
        TouchFrame({ Finger(point, 2) });
        EXPECT_EQ(director->walking, c.reached) << c.what;
        // Ends the walk by hand so that the next case starts from a standing player.
        director->StopWalking();
        ground->set_layer(0);

        // A release on the crate, whose top stands 2 above the ground; the ground is out of reach.
        crate->set_layer(c.layer);
        // For 99.5 the camera stands at 101.5: the crate's top is within reach while the ground is
        // 101.5 away. A ray that passes the crate by therefore hits nothing and cannot start a
        // walk.
        camera->get_transform()->set_position(Vector3 { 30, 2.0f + c.distance, 30 });
        facer->target = nullptr;
        TapAt(crate->get_transform()->get_position());
        EXPECT_EQ(facer->target, c.reached ? crate : nullptr) << c.what;
        EXPECT_FALSE(director->walking) << c.what;
        crate->set_layer(0);
    }
    // The touches on the ground never reached phase 3, and only a release stores a point.
    EXPECT_FALSE(director->groundTapPending);
}

TEST_F(StoryTickTest, TheMenuTheTransitionAndThePlacementBlockBothPathsButStillResetTheIdleCount)
{
    Begin();
    struct Case
    {
        const char* what;
        bool* flag;
    };
    // Pointers to the flags let the same steps run for each case, with only that one flag raised.
    const Case cases[] = { { "menu open", &director->menuOpen }, { "transition", &StoryGlobals::transitionFlag },
        { "placement", &StoryGlobals::placementFlag } };
    const Vector3 point { 14, 0, 12 };
    for (const Case& c : cases)
    {
        *c.flag = true;
        // Any count well above 0 would do. TouchedObject clears it before it asks whether taps are
        // blocked, so the reset happens even though the touch does nothing.
        director->idleFrames = 300;
        TouchFrame({ Finger(point, 0) });
        EXPECT_EQ(director->idleFrames, 0) << c.what;
        EXPECT_FALSE(director->walking) << c.what;
        TouchFrame({ Finger(point, 3) });
        TouchFrame({});
        // The release sets the count to 0 and the empty frame after it adds 1.
        EXPECT_EQ(director->idleFrames, 1) << c.what << ": reset by the release, counting again";
        director->idleFrames = 300;
        TapAt(crate->get_transform()->get_position());
        EXPECT_EQ(director->idleFrames, 1) << c.what;
        EXPECT_EQ(facer->target, nullptr) << c.what;
        EXPECT_FALSE(director->walking) << c.what;
        EXPECT_FALSE(director->groundTapPending) << c.what;
        *c.flag = false;
    }
    // While a scene change runs, the panels are kept hidden every frame.
    director->menuPanel->SetActive(true);
    director->mixerPanel->SetActive(true);
    StoryGlobals::transitionFlag = true;
    Frame();
    EXPECT_FALSE(director->menuPanel->get_activeSelf());
    EXPECT_FALSE(director->mixerPanel->get_activeSelf());
    // The flag is static and outlives the director, so it is lowered again before the test ends.
    StoryGlobals::transitionFlag = false;
}

TEST_F(StoryTickTest, AReleaseOnAnUntaggedObjectFacesItThenNarrowsTheRangeASecondLater)
{
    Begin();
    for (int32_t stage : { 4, 12 })
    {
        // The stage is set before the tap because the delayed step reads it when it resumes: 12
        // narrows the range to 6, other stages such as 4 to 4.
        director->stage = stage;
        facer->target = nullptr;
        TapAt(crate->get_transform()->get_position());
        EXPECT_EQ(facer->target, crate);
        EXPECT_EQ(facer->range, 20.0f);
        // The wait lasts one second. After these 57 frames it is still running, and 3 more carry
        // it past its end, so the range has to change between the two checks. It also finishes
        // before the next round's tap, which it would otherwise disturb.
        Frames(57);
        EXPECT_EQ(facer->range, 20.0f) << stage;
        Frames(3);
        EXPECT_EQ(facer->range, stage == 12 ? 6.0f : 4.0f) << stage;
        EXPECT_EQ(facer->target, crate) << "the target stays";
    }
    // The ground, caption objects and spent objects draw no focus.
    for (GameLiteral tag : { TagCaptionObject, TagSpent })
    {
        crate->set_tag(GameText(tag));
        facer->target = nullptr;
        TapAt(crate->get_transform()->get_position());
        EXPECT_EQ(facer->target, nullptr) << Lit(tag);
    }
    // No release touched the ground, so there was no remembered point to walk to.
    EXPECT_FALSE(director->walking);
}

TEST_F(StoryTickTest, ARememberedGroundTapWalksBackOnLaterReleasesUntilAHandlerActs)
{
    Begin();
    const Vector3 remembered { 13, 0, 11 };
    // A ground release stays pending after the player arrives; only tapHandled stops it from being
    // used again.
    TapAt(remembered);
    WalkFrames(300);
    ASSERT_FALSE(director->walking);
    // Moves the player away from the remembered point, so that walking back to it is a real walk
    // and not an arrival on the spot.
    player->GetComponent<VorelEngine::AI::NavMeshAgent>()->Warp(Vector3 { 8, 0, 8 });
    Frame();

    TapAt(crate->get_transform()->get_position());
    EXPECT_EQ(facer->target, crate);
    EXPECT_TRUE(director->walking) << "back to the remembered point";
    ExpectNear(Position(Marker()), remembered, "marker");
    WalkFrames(300);
    ExpectArrived(Flat(Position(player)), remembered, "walked back");

    // Once any handler has acted, nothing is remembered or walked back to any more.
    director->tapHandled = true;
    // The hold part of this tap still walks the player, since it does not look at tapHandled; the
    // release merely leaves the stored point as it was.
    TapAt(Vector3 { 6, 0, 14 });
    ExpectNear(director->groundTapPoint, remembered, "kept");
    // Lets that walk finish, so that a walk seen after the crate's tap could only come from the
    // tap.
    WalkFrames(300);
    TapAt(crate->get_transform()->get_position());
    EXPECT_FALSE(director->walking);
}

TEST_F(StoryTickTest, WithNoFingerDownTheMouseHoldsAndReleases)
{
    Begin();
    ScopedInputManager scopedInput;
    InputManager& input = scopedInput.Get();
    // Turns a world point into the pixel the main camera sees it at, which the tap ray then
    // follows back to the same point.
    auto mouseAt = [&](Vector3 world) {
        const Vector3 pixels = camera->WorldToScreenPoint(world);
        input.SetMousePosition(Vector2f(pixels.x, pixels.y));
    };
    const Vector3 first { 14, 0, 12 };
    const Vector3 second { 12, 0, 14 };
    mouseAt(first);
    input.SetKeyState(kMouseButtonKeyCode, true);
    Frame();
    EXPECT_TRUE(director->walking);
    ExpectNear(Position(Marker()), first, "pressed");
    // Closes the input frame, so the press is new in the first frame only and the next one sees a
    // button that is merely held.
    input.EndFrame();
    mouseAt(second);
    Frame();
    ExpectNear(Position(Marker()), second, "held");
    input.EndFrame();

    // The release frame runs only the release: the marker stays where the hold left it.
    mouseAt(crate->get_transform()->get_position());
    // With the button up, the hold's condition is false and only the release runs, unlike a
    // finger, whose last frame does both.
    input.SetKeyState(kMouseButtonKeyCode, false);
    Frame();
    EXPECT_EQ(facer->target, crate);
    ExpectNear(Position(Marker()), second, "no hold in the release frame");
    EXPECT_FALSE(director->groundTapPending);
    EXPECT_TRUE(director->walking) << "towards the held point";
}

TEST_F(StoryTickTest, AHeldFingerOnThePropSurfaceDragsTheAnimatedProp)
{
    // The box is 1 high and centred at 0.5, so its top lies at height 1, the height of the points
    // touched below.
    GameObject* surface = Box("Surface", Vector3 { 6, 0.5f, 30 }, Vector3 { 8, 1, 8 });
    surface->set_tag(GameText(TagPropSurface));
    Begin();
    TouchFrame({ Finger(Vector3 { 5, 1, 31 }, 0) });
    ExpectNear(Position(director->animatedProp), Vector3 { 5, 1, 31 }, "under the finger");
    TouchFrame({ Finger(Vector3 { 7, 1, 28 }, 1) });
    ExpectNear(Position(director->animatedProp), Vector3 { 7, 1, 28 }, "follows the finger");
    // The surface does not carry the ground tag, so the hold moves the prop and leaves the player
    // standing.
    EXPECT_FALSE(director->walking);
}

TEST_F(StoryTickTest, InAPlayAreaTheRestoreRunsAtTheScenesFirstFrame)
{
    StoryGlobals::currentArea = 2;
    // Raised beforehand so that the check below shows the restore lowering it.
    StoryGlobals::transitionFlag = true;
    director->stage = 5;
    GameTesting::PrefsJournal().clear();
    Begin();
    // A copy, so that its size can be compared with the live journal after further frames.
    const std::vector<std::string> journal = GameTesting::PrefsJournal();
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front(), "set " + Utf8(StoryGlobals::PrefKey(0)) + " 2");
    // In stage 5 with these slots no rule stores anything after the flush, so the save is the last
    // entry.
    EXPECT_EQ(journal.back(), "save");
    EXPECT_EQ(StoryGlobals::storyStage, 5);
    EXPECT_FALSE(StoryGlobals::transitionFlag);
    EXPECT_EQ(director->globalsObject, globals->get_gameObject());
    EXPECT_EQ(director->footstepSource, footsteps);
    // A restore that ran again in any of these frames would add to the journal and make it longer
    // than the copy.
    Frames(5);
    EXPECT_EQ(GameTesting::PrefsJournal().size(), journal.size()) << "once";
}
}
