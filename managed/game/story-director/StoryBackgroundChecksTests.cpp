/*
 * Drives the director frame by frame and checks the work it does without taps: idle gestures, the
 * respawn of crowding wanderers, the two region switches and the steps of an arrival. Tests that
 * need models or wanderers put them into the director's fields before Begin, then set the stage
 * number and run frames, as the idle and respawn thresholds are frame counts. Player positions for
 * the regions are set with the navigation agent disabled, and captions are read through the shared
 * StoryGlobals, whose transition flag a test has to clear again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Testing/ConsoleCapture.h"
#include "managed/engine-api/animation/Animator.h"
#include "managed/game/story-director/StoryPlayerRigTest.h"
#include "managed/game/story-world/characters/NavCharacter.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::Vector3;

constexpr int kClipCue26 = 31;  // cue 26 plays the kit's clip 31

class StoryBackgroundChecksTest : public GameTesting::StoryPlayerRigTest
{
protected:
    bool ActionA(GameObject* model) const { return AnimatorBool(AnimatorOf(model), AnimParamActionA); }
    float GestureB(GameObject* model) const { return AnimatorFloat(AnimatorOf(model), AnimParamGestureB); }
    // The idle step sets the bool but does not clear it, so without this the later checks could
    // not tell a new gesture from the old one.
    void ClearActionA()
    {
        for (GameObject* model : { director->walkerModelA, director->walkerModelB })
            AnimatorOf(model)->SetBool(GameText(AnimParamActionA), false);
    }
    // A wanderer standing on the mesh at the point. Its start point, where its set-up puts it, is
    // there too until the test moves it home.
    GameObject* Wanderer(const char* name, Vector3 at)
    {
        GameObject* object = MakeWalker(name, at);
        // Inactive until the start point is set, because the set-up puts the character there.
        object->SetActive(false);
        NavCharacter* character = Add<NavCharacter>(object);
        character->startPoint = MakeObject("Home")->get_transform();
        character->startPoint->set_position(at);
        object->SetActive(true);
        return object;
    }
    static void MoveHome(GameObject* wanderer, Vector3 home) { wanderer->GetComponent<NavCharacter>()->startPoint->set_position(home); }
    // The player put at the point, off the navigation mesh so that nothing pulls it back.
    void PlaceOffMesh(Vector3 point)
    {
        player->GetComponent<VorelEngine::AI::NavMeshAgent>()->set_enabled(false);
        player->get_transform()->set_position(point);
    }
    // The caption posted by the frame, taken as the caption fader takes it; empty when none.
    std::string CaptionOfFrame()
    {
        // Cleared first, so a caption left from an earlier frame is not taken for this one's.
        StoryGlobals::captionPending = false;
        Frame();
        return StoryGlobals::captionPending ? Utf8(StoryGlobals::pendingCaption) : std::string();
    }
};

TEST_F(StoryBackgroundChecksTest, StandingStillPlaysTheTwoIdleGesturesInTurnEvery501Frames)
{
    Begin();
    // 499 and one more make 500, so Begin already accounts for the first of the 501 frames.
    Frames(499);
    EXPECT_FALSE(ActionA(director->walkerModelA));
    Frame();
    EXPECT_TRUE(ActionA(director->walkerModelA)) << "frame 501";
    EXPECT_TRUE(ActionA(director->walkerModelB));
    EXPECT_EQ(GestureB(director->walkerModelA), 0.0f);
    EXPECT_EQ(director->idleFrames, 0);
    ClearActionA();
    Frames(500);
    EXPECT_EQ(GestureB(director->walkerModelA), 0.0f);
    Frame();
    EXPECT_EQ(GestureB(director->walkerModelA), 1.0f) << "frame 1002";
    EXPECT_EQ(GestureB(director->walkerModelB), 1.0f);
    EXPECT_FALSE(ActionA(director->walkerModelA));
    // 31 frames are just over half a second at 60 frames a second. They count towards the next
    // gesture too, hence 501 - 31 below.
    Frames(31);
    EXPECT_EQ(GestureB(director->walkerModelA), 0.0f) << "reset half a second later";
    EXPECT_EQ(GestureB(director->walkerModelB), 0.0f);
    Frames(501 - 31);
    EXPECT_TRUE(ActionA(director->walkerModelA)) << "the first again";

    // A missing model is skipped.
    director->walkerModelB = nullptr;
    ConsoleCapture console;
    Frames(501);
    EXPECT_EQ(GestureB(director->walkerModelA), 1.0f);
    EXPECT_TRUE(console.Text().empty()) << console.Text();
}

TEST_F(StoryBackgroundChecksTest, WanderersCrowdingAStandingPlayerForOver250FramesAreSentHome)
{
    GameObject* respawn = MakeObject("Puff");
    director->respawnPrefab = respawn;
    const Vector3 homeA { 30, 0, 5 };
    const Vector3 homeB { 35, 0, 5 };
    // The player stands at 10, 0, 10, which makes A 2 away and C 1 away, while B and D fall on
    // either side of the 3.5 limit.
    director->wandererA = Wanderer("Wanderer A", Vector3 { 12, 0, 10 });
    director->wandererB = Wanderer("Wanderer B", Vector3 { 8, 0, 12.7f });   // 3.36 away
    director->wandererC = Wanderer("Wanderer C", Vector3 { 11, 0, 10 });
    director->wandererD = Wanderer("Wanderer D", Vector3 { 10, 0, 13.6f });  // 3.6 away
    Begin();
    // Closest of all, so it would crowd if inactive wanderers counted.
    director->wandererC->SetActive(false);
    // Moved after Begin, since the set-up would otherwise have placed the wanderers at these homes
    // and none would crowd.
    MoveHome(director->wandererA, homeA);
    MoveHome(director->wandererB, homeB);
    MoveHome(director->wandererC, Vector3 { 35, 0, 35 });
    const Vector3 homeD { 5, 0, 35 };
    MoveHome(director->wandererD, homeD);
    NewClips();
    for (int32_t stage : { 5, 8, 17 })
    {
        // 300 frames would be enough for a respawn, so a count of 0 shows that the stage is not
        // one of the four.
        director->stage = stage;
        Frames(300);
        EXPECT_EQ(director->respawnCheckFrames, 0) << "no respawn in stage " << stage;
    }
    director->stage = 7;
    // Exactly 250 frames do not yet respawn; the next one does.
    Frames(250);
    EXPECT_EQ(director->respawnCheckFrames, 250);
    EXPECT_EQ(NewCopies(respawn), 0);
    // A value other than 0 and well below 501 shows that the respawn clears the count, and not an
    // idle gesture.
    director->idleFrames = 100;
    Frame();
    EXPECT_EQ(director->respawnCheckFrames, 0);
    EXPECT_EQ(director->idleFrames, 0);
    EXPECT_EQ(NewCopies(respawn), 2) << "one at each crowding wanderer";
    EXPECT_EQ(NewClips(), (std::vector<int> { kClipCue26 }));
    EXPECT_EQ(GestureB(director->walkerModelA), 1.0f);
    EXPECT_EQ(GestureB(director->walkerModelB), 0.0f) << "walkerModelA alone";
    Frame();
    EXPECT_LT(Vector3::Distance(Position(director->wandererA), homeA), 0.01f);
    EXPECT_LT(Vector3::Distance(Position(director->wandererB), homeB), 0.01f);
    EXPECT_EQ(Position(director->wandererC), (Vector3 { 11, 0, 10 })) << "an inactive wanderer stays";
    // Its home is about 22 away, so a distance above 10 means it was not warped.
    EXPECT_GT(Vector3::Distance(Position(director->wandererD), homeD), 10.0f) << "3.6 away is not crowding";
    Frames(300);
    EXPECT_EQ(director->respawnCheckFrames, 0) << "nobody crowds any more";
    EXPECT_TRUE(NewClips().empty());
}

TEST_F(StoryBackgroundChecksTest, StageEightSwitchesAtTheRimAndLeavesOnlyAtTheRightHeight)
{
    GameObject* models[3];
    GameObject** fields[] = { &director->altCharacterAModel, &director->altCharacterBModel, &director->altCharacterCModel };
    // Fills the director's field and the local list together, in the order in which the lambda
    // below reports them.
    for (int n = 0; n < 3; ++n)
        *fields[n] = models[n] = MakeObject("Alternate model");
    models[1]->SetActive(false);
    auto shown = [&] {
        return std::vector<bool> { models[0]->get_activeSelf(), models[1]->get_activeSelf(), models[2]->get_activeSelf() };
    };
    const std::vector<bool> outside { true, false, true };
    const std::vector<bool> inside { false, true, false };
    Begin();
    director->stage = 8;
    PlaceOffMesh(Vector3 { 10, 0, 21 });
    EXPECT_EQ(CaptionOfFrame(), "") << "exactly on the rim";
    EXPECT_FALSE(director->inRegionA);
    PlaceOffMesh(Vector3 { 10, 0, 21.5f });
    EXPECT_EQ(CaptionOfFrame(), Lit(CaptionRegionA));
    EXPECT_TRUE(director->inRegionA);
    EXPECT_EQ(shown(), inside);
    EXPECT_EQ(CaptionOfFrame(), "") << "once";
    // 1 and 3 are the limits themselves and do not count as between them, so all four heights keep
    // the player inside.
    for (float height : { 0.0f, 1.0f, 3.0f, 5.0f })
    {
        PlaceOffMesh(Vector3 { 10, height, 20 });
        Frame();
        EXPECT_TRUE(director->inRegionA) << height;
    }
    PlaceOffMesh(Vector3 { 10, 2, 20 });
    Frame();
    EXPECT_FALSE(director->inRegionA);
    EXPECT_EQ(shown(), outside);
}

TEST_F(StoryBackgroundChecksTest, StagesNineTwentyTwoAndTwentyThreeSwitchRegionBBelowTheCaveFloor)
{
    director->wandererA = MakeObject("Wanderer A");
    director->wandererB = MakeObject("Wanderer B");
    director->wandererB->SetActive(false);
    director->wandererC = MakeObject("Wanderer C");
    director->wandererD = MakeObject("Wanderer D");
    auto shown = [&] {
        return std::vector<bool> { director->wandererA->get_activeSelf(), director->wandererB->get_activeSelf(),
            director->wandererC->get_activeSelf() };
    };
    Begin();
    // Stage 10 is the counter-check: the same path must change nothing there.
    for (int32_t stage : { 9, 22, 23, 10 })
    {
        const bool switches = stage != 10;
        director->stage = stage;
        PlaceOffMesh(Vector3 { -50, -9, 0 });
        EXPECT_EQ(CaptionOfFrame(), "") << "above the floor";
        PlaceOffMesh(Vector3 { -50, -12, 0 });
        EXPECT_EQ(CaptionOfFrame(), switches ? Lit(CaptionRegionB) : "") << stage;
        EXPECT_EQ(director->inRegionB, switches) << stage;
        EXPECT_EQ(shown(), (std::vector<bool> { !switches, switches, !switches })) << stage;
        // x = -55 is neither above nor below the edge, so the state stays as it was.
        PlaceOffMesh(Vector3 { -55, -12, 0 });
        Frame();
        EXPECT_EQ(director->inRegionB, switches) << "on the edge";
        PlaceOffMesh(Vector3 { -60, -12, 0 });
        Frame();
        EXPECT_FALSE(director->inRegionB) << stage;
        EXPECT_EQ(shown(), (std::vector<bool> { true, false, true })) << stage;
    }
}

TEST_F(StoryBackgroundChecksTest, TheTransitionFlagForcesTheArrivalStepsWhileStandingStill)
{
    Begin();
    for (int32_t stage : { 4, 18 })
    {
        director->stage = stage;
        // Footsteps, speed and marker are first put in the state of a walk, though the player
        // stands, so that each step of the arrival shows.
        footsteps->Play();
        for (GameObject* model : { director->walkerModelA, director->walkerModelB })
            AnimatorOf(model)->SetFloat(GameText(AnimParamSpeed), 1.0f);
        director->destinationMarker->SetActive(true);
        StoryGlobals::transitionFlag = true;
        Frame();
        EXPECT_FALSE(director->walking);
        EXPECT_EQ(footsteps->get_isPlaying(), stage == 18) << "footsteps keep playing in stage 18";
        EXPECT_EQ(PlayerSpeedParameter(director->walkerModelA), 0.0f);
        EXPECT_EQ(PlayerSpeedParameter(director->walkerModelB), 0.0f);
        EXPECT_FALSE(director->destinationMarker->get_activeSelf());
        // The flag is shared static state and would force the steps in later frames and tests; the
        // footsteps still play after stage 18.
        StoryGlobals::transitionFlag = false;
        footsteps->Stop();
    }

    // Off the navigation mesh nothing of it runs.
    PlaceOffMesh(Vector3 { 10, 0, 10 });
    // Shown so that a marker still visible proves that CheckArrival returned early.
    director->destinationMarker->SetActive(true);
    StoryGlobals::transitionFlag = true;
    Frame();
    EXPECT_TRUE(director->destinationMarker->get_activeSelf());
    StoryGlobals::transitionFlag = false;
}
}
