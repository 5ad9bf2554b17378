/*
 * Plays tag reactions on a real director in a small scene, with the director's own per-frame work
 * switched off so that nothing but the started routine acts. Each test makes a tagged prop or
 * character, starts the reaction through Tap and advances a counted number of frames to land
 * before, between or after the routine's two steps. The outcome is read from the director's chosen
 * templates, the copies and clips that are new, the saved slots and the visibility of the objects.
 * The templates are plain objects with distinct names, since copies are told apart by name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/Managers/TagManager.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "managed/game/story-director/StoryDirector.h"
#include "managed/game/story-world/camera-and-effects/CameraControllers.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/game/story-world/movers/AmbientAnimator.h"
#include "managed/game/story-world/movers/TimedComponents.h"
#include "managed/game/story-world/steps/ProgressSwitchStep.h"
#include "managed/game/testing/StorySceneTest.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::Vector3;

// Fixture with a player that carries both the director and the facer, as React looks for the
// TargetFacer on the director's own object.
class StoryTagReactionTest : public GameTesting::StorySceneTest
{
protected:
    void SetUp() override
    {
        StorySceneTest::SetUp();
        registry.Get().Reset();
        int32_t id = TagManager::kFirstUserTag;
        // Registers the twelve consecutive literals from TagReaction01 on under consecutive ids.
        // The thirteenth is registered by its own name, with the id the loop ended on.
        for (int n = 0; n < 12; ++n)
            registry.Get().RegisterDefaultTag(id++, core::string(Lit(Entry(TagReaction01, n)).c_str()));
        registry.Get().RegisterDefaultTag(id, core::string(Lit(TagReaction13).c_str()));
        LoadFlatNavMesh();
        globals = MakeGlobals();
        player = MakeWalker(Lit(ObjectPlayer).c_str(), Vector3 { 2, 0, 2 });
        director = Add<StoryDirector>(player);
        director->set_enabled(false);   // only its routines run here, started by the tests
        facer = Add<TargetFacer>(player);
        director->globalsObject = globals->get_gameObject();
        // Templates 03, 06 and 08 are left out on purpose: tests that need 03 or 06 set them, and
        // 08 stays empty for the test of a missing template. The numbered names keep the copies of
        // one template apart from those of another.
        GameObject* StoryDirector::*const templates[] = { &StoryDirector::revealObject1, &StoryDirector::revealObject2,
            &StoryDirector::reactionTemplate05, &StoryDirector::reactionTemplate09, &StoryDirector::reactionTemplate12,
            &StoryDirector::flaggedFollowUpA, &StoryDirector::flaggedFollowUpB, &StoryDirector::randomFollowUp0,
            &StoryDirector::randomFollowUp1, &StoryDirector::randomFollowUp2, &StoryDirector::randomFollowUp3,
            &StoryDirector::randomFollowUp4, &StoryDirector::randomFollowUp5, &StoryDirector::randomFollowUp6,
            &StoryDirector::randomFollowUp7 };
        int n = 0;
        for (GameObject* StoryDirector::*field : templates)
            director->*field = MakeObject(("Template " + std::to_string(n++)).c_str());
        Frame();
        // Drops the clips played during set-up, so that the first count in a test covers its own
        // reaction alone.
        NewClips();
    }

    GameObject* Prop(GameLiteral tag)
    {
        GameObject* prop = MakeObject("Prop");
        prop->get_transform()->set_position(Vector3 { 8, 0, 8 });
        prop->set_tag(GameText(tag));
        return prop;
    }
    // Several tests leave startPoint as MakeNavCharacter set it and depend on it being there:
    // without one React would hide the character and skip the roll for tag 12.
    NavCharacter* Character(GameLiteral tag)
    {
        NavCharacter* character = MakeNavCharacter("Character", Vector3 { 10, 0, 10 });
        character->get_gameObject()->set_tag(GameText(tag));
        return character;
    }
    // Starts the reaction as the per-frame step does.
    void Tap(GameObject* target)
    {
        director->reactionTarget = target;
        director->reactionActive = true;
        // The facer gets a target first, so that finding it null afterwards proves that React
        // cleared it.
        facer->target = player;
        director->StartCoroutine(director->TagReactionRoutine());
    }
    // Turns seconds into frames at 60 a second, rounded to the nearest: 0.95 gives 57 frames, 1.1
    // gives 66 and 1.35 gives 81. The half added guards against a product that falls just under a
    // whole number.
    void RunSeconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
    // Looks a copy up by the name that instantiating gives it, the source's name with (Clone)
    // added. Null means that no active object has that name.
    GameObject* Copy(GameObject* source)
    {
        return GameObject::Find(OrvaneNewString((Utf8(source->get_name()) + "(Clone)").c_str()));
    }
    // Adds up the new copies of all eight rolled follow-ups, so a test can require exactly one
    // without knowing the roll, or none at all.
    int FollowUpCopies()
    {
        int count = 0;
        for (GameObject* followUp : { director->randomFollowUp0, director->randomFollowUp1, director->randomFollowUp2,
                 director->randomFollowUp3, director->randomFollowUp4, director->randomFollowUp5, director->randomFollowUp6,
                 director->randomFollowUp7 })
            count += NewCopies(followUp);
        return count;
    }

    ScopedManager<TagManager, kTagManagerSlot> registry;
    StoryGlobals* globals = nullptr;
    GameObject* player = nullptr;
    StoryDirector* director = nullptr;
    TargetFacer* facer = nullptr;
};

TEST_F(StoryTagReactionTest, APropReactsAfterASecondIsHiddenAndGetsTheRolledFollowUpAQuarterLater)
{
    GameObject* prop = Prop(TagReaction05);
    Tap(prop);
    // 57 frames, just short of the one second wait, so nothing may have sounded or changed yet.
    RunSeconds(0.95f);
    EXPECT_TRUE(NewClips().empty());
    EXPECT_TRUE(prop->get_activeSelf());
    // Now 63 frames in all: past the first step at about 60 but before the second at about 75,
    // which is why reactionActive must still be true and no follow-up may exist.
    RunSeconds(0.1f);
    EXPECT_EQ(NewClips().size(), 2u) << "cue 3, then the tag's cue 1";
    EXPECT_EQ(director->chosenReactionTemplate, director->reactionTemplate05);
    GameObject* copy = Copy(director->reactionTemplate05);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Position(copy), (Vector3 { 8, 0, 8 }));
    EXPECT_EQ(NewCopies(director->reactionTemplate05), 1);
    EXPECT_FALSE(prop->get_activeSelf());
    EXPECT_EQ(facer->target, nullptr);
    EXPECT_TRUE(director->reactionActive);
    EXPECT_EQ(FollowUpCopies(), 0);

    // 15 more frames make 78, past the second step.
    RunSeconds(0.25f);
    EXPECT_GE(director->followUpRoll, 0);
    EXPECT_LT(director->followUpRoll, 8);
    GameObject* const rolled[] = { director->randomFollowUp0, director->randomFollowUp1, director->randomFollowUp2,
        director->randomFollowUp3, director->randomFollowUp4, director->randomFollowUp5, director->randomFollowUp6,
        director->randomFollowUp7 };
    // The roll is random, so the test recomputes the expected object from the recorded roll
    // instead of fixing one.
    EXPECT_EQ(director->chosenFollowUp, rolled[director->followUpRoll]);
    EXPECT_EQ(NewCopies(director->chosenFollowUp), 1);
    EXPECT_FALSE(director->reactionActive);
}

TEST_F(StoryTagReactionTest, ACharacterWithAStartPointIsWarpedBackNotHidden)
{
    NavCharacter* character = Character(TagReaction01);
    Frame();
    // Moves the character away from the point where it must end, so that the later distance check
    // can only pass if the warp took place.
    character->get_transform()->set_position(Vector3 { 14, 0, 14 });
    character->startPoint = MakeObject("Start")->get_transform();
    character->startPoint->set_position(Vector3 { 10, 0, 10 });
    Tap(character->get_gameObject());
    RunSeconds(1.1f);
    EXPECT_EQ(NewClips().size(), 1u) << "reaction 01 has no cue of its own";
    EXPECT_EQ(NewCopies(director->revealObject2), 1);
    EXPECT_TRUE(character->get_gameObject()->get_activeSelf());
    EXPECT_NEAR(Vector3::Distance(Position(character->get_gameObject()), Vector3 { 10, 0, 10 }), 0.0f, 0.01f);
    RunSeconds(0.25f);
    EXPECT_EQ(FollowUpCopies(), 0) << "reaction 01 has no follow-up";
    EXPECT_FALSE(director->reactionActive);
}

TEST_F(StoryTagReactionTest, ReactionTwelveInStageTwoRollsNoughtToThreeAndCopiesTheFlaggedFollowUpOnlyOnOne)
{
    // The roll needs this stage, tag 12 and a live start point together; with any of them missing
    // followUpRoll would not be drawn in the first step.
    director->stage = 2;
    NavCharacter* character = Character(TagReaction12);
    character->get_transform()->set_localScale(Vector3 { 2, 2, 2 });
    Frame();
    bool sawOne = false;
    bool sawOther = false;
    // Both outcomes have to turn up within the sixteen runs; with four equal values about four of
    // them should roll a 1. The same character serves each time, as it is warped and stays active.
    for (int run = 0; run < 16; ++run)
    {
        Tap(character->get_gameObject());
        RunSeconds(1.1f);
        EXPECT_EQ(director->chosenReactionTemplate, director->reactionTemplate12);
        GameObject* copy = Copy(director->reactionTemplate12);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->get_transform()->get_localScale(), (Vector3 { 2, 2, 2 }));
        EXPECT_EQ(NewCopies(director->reactionTemplate12), 1);
        // Tag 12 is not among the tags FollowUp rolls for, so this value comes from the first
        // step's range of 0 to 3.
        const int roll = director->followUpRoll;
        EXPECT_GE(roll, 0);
        EXPECT_LT(roll, 4);
        EXPECT_EQ(NewCopies(director->flaggedFollowUpA), roll == 1 ? 1 : 0) << "roll " << roll;
        (roll == 1 ? sawOne : sawOther) = true;
        RunSeconds(0.25f);
        EXPECT_FALSE(director->reactionActive);
    }
    EXPECT_TRUE(sawOne);
    EXPECT_TRUE(sawOther);
}

TEST_F(StoryTagReactionTest, ReactionNineInStageTwentyOneCopiesTheRevealAndSavesSlot98EachTime)
{
    director->stage = 21;
    for (int run = 0; run < 2; ++run)
    {
        // Slot and journal are reset in each run, so the second pass shows that the store is
        // repeated and not held back by an earlier one.
        StoryGlobals::Slot(98) = 0;
        GameTesting::PrefsJournal().clear();
        GameObject* prop = Prop(TagReaction09);
        Tap(prop);
        RunSeconds(1.1f);
        EXPECT_EQ(director->chosenReactionTemplate, director->revealObject1);
        EXPECT_EQ(NewCopies(director->revealObject1), 1);
        // The stage's template replaces the row's own, so not one copy of the row's may appear
        // beside it.
        EXPECT_EQ(NewCopies(director->reactionTemplate09), 0);
        EXPECT_EQ(StoryGlobals::Slot(98), 1);
        EXPECT_EQ(GameTesting::PrefsJournal(), (std::vector<std::string> { "set " + Utf8(StoryGlobals::PrefKey(98)) + " 1" }));
        RunSeconds(0.25f);
        // The stage changes the first copy only: tag 09 without a marker still gets one rolled
        // follow-up.
        EXPECT_EQ(FollowUpCopies(), 1);
    }
}

TEST_F(StoryTagReactionTest, TheVariantMarkerPicksTheFlaggedFollowUpBWinningAndNeitherKeepsTheLast)
{
    struct Case
    {
        bool useA;
        bool useB;
        GameObject* StoryDirector::*expected;
    };
    // The order matters: the last case sets neither flag and passes only because the case before
    // it left follow-up B chosen.
    const Case cases[] = {
        { true, false, &StoryDirector::flaggedFollowUpA },
        { true, true, &StoryDirector::flaggedFollowUpB },
        { false, false, &StoryDirector::flaggedFollowUpB },   // kept from the case before
    };
    for (const Case& c : cases)
    {
        GameObject* prop = Prop(TagReaction06);
        // SetUp gives tag 06 no template, so one is borrowed here; otherwise the first step would
        // end at its copy.
        director->reactionTemplate06 = director->revealObject1;
        ReactionVariantMarker* marker = Add<ReactionVariantMarker>(prop);
        marker->useFollowUpA = c.useA;
        marker->useFollowUpB = c.useB;
        Tap(prop);
        RunSeconds(1.35f);
        EXPECT_EQ(director->chosenFollowUp, director->*c.expected) << c.useA << c.useB;
        EXPECT_EQ(NewCopies(director->*c.expected), 1);
        // The roll is drawn even with a marker present, but it must not lead to a rolled copy.
        EXPECT_EQ(FollowUpCopies(), 0);
        EXPECT_FALSE(director->reactionActive);
    }
}

TEST_F(StoryTagReactionTest, InStageElevenAHomeActionNearerThanOneToTheHomeSwapsTheCompanionForSpawnPointFour)
{
    director->stage = 11;
    NavCharacter* character = Character(TagReaction03);
    director->reactionTemplate03 = director->revealObject1;
    Add<TapChoiceMarker>(character->get_gameObject())->homeAction = true;
    Frame();
    // 1.0 lies on the limit and must not act, because the check is strictly less than one; 0.5
    // must act. Both objects are made anew on each pass, so neither carries over its visibility.
    for (float away : { 1.0f, 0.5f })
    {
        director->altCharacterBModel = MakeObject("Companion model");
        director->spawnPoint4 = MakeObject("Spawn point 4");
        director->spawnPoint4->SetActive(false);
        character->homeObject = MakeObject("Home");
        // The home is placed from the character's present position, since the reaction before it
        // warped the character.
        character->homeObject->get_transform()->set_position(Position(character->get_gameObject()) + Vector3 { away, 0, 0 });
        Tap(character->get_gameObject());
        RunSeconds(1.35f);
        const bool acts = away < 1.0f;
        EXPECT_EQ(director->altCharacterBModel->get_activeSelf(), !acts) << "home at " << away;
        EXPECT_EQ(director->spawnPoint4->get_activeSelf(), acts) << "home at " << away;
        EXPECT_TRUE(character->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(director->reactionActive);
    }
}

TEST_F(StoryTagReactionTest, InStageTwentyAFirstHomeActionSavesSlot40AppliesTheSwitchAndShowsTheCompanionOnce)
{
    director->stage = 20;
    NavCharacter* character = Character(TagReaction03);
    director->reactionTemplate03 = director->revealObject1;
    Add<TapChoiceMarker>(character->get_gameObject())->homeAction = true;
    character->homeObject = MakeObject("Home");
    character->homeObject->get_transform()->set_position(Position(character->get_gameObject()) + Vector3 { 0.5f, 0, 0 });
    director->switchObject = MakeObject("Switch");
    // The switch step stands in the scene with two objects that it hides once slot 40 is set,
    // which makes its ApplyProgress call visible to the test.
    ProgressSwitchStep* progress = Add<ProgressSwitchStep>(director->switchObject);
    progress->slot40HideA = MakeObject("Gate A");
    progress->slot40HideB = MakeObject("Gate B");
    director->altCharacterBModel = MakeObject("Companion model");
    director->altCharacterBModel->SetActive(false);
    Frame();
    // Cleared after the frame, so that the journal compared below holds only what the tap wrote.
    GameTesting::PrefsJournal().clear();

    Tap(character->get_gameObject());
    RunSeconds(1.35f);
    EXPECT_EQ(StoryGlobals::Slot(40), 1);
    EXPECT_EQ(GameTesting::PrefsJournal(), std::vector<std::string> { "set " + Utf8(StoryGlobals::PrefKey(40)) + " 1" });
    EXPECT_FALSE(progress->slot40HideA->get_activeSelf()) << "the switch applied the new progress";
    EXPECT_FALSE(progress->slot40HideB->get_activeSelf());
    EXPECT_TRUE(director->altCharacterBModel->get_activeSelf());
    EXPECT_FALSE(director->reactionActive);

    // With slot 40 set, a later home action leaves the companion as it is.
    director->altCharacterBModel->SetActive(false);
    GameTesting::PrefsJournal().clear();
    // The same tap again, now with slot 40 at 1: the condition in ActAtHome fails, so nothing is
    // saved and the companion stays hidden.
    Tap(character->get_gameObject());
    RunSeconds(1.35f);
    EXPECT_FALSE(director->altCharacterBModel->get_activeSelf());
    EXPECT_TRUE(GameTesting::PrefsJournal().empty());
}

TEST_F(StoryTagReactionTest, AnUntaggedTargetOrAMissingTemplateLogsAndStillEndsTheReaction)
{
    // No row matches this object, and no reaction has run yet, so chosenReactionTemplate is still
    // empty when the copy is due. The second target reaches the same point through a matching row
    // whose template is empty.
    GameObject* untagged = MakeObject("Untagged prop");
    GameObject* noTemplate = Prop(TagReaction08);   // reactionTemplate08 is not set
    for (GameObject* target : { untagged, noTemplate })
    {
        // A new capture for each target, so the text of the first failure cannot satisfy the check
        // for the second.
        ConsoleCapture console;
        Tap(target);
        RunSeconds(1.35f);
        EXPECT_FALSE(console.Text().empty()) << Utf8(target->get_name());
        EXPECT_FALSE(director->reactionActive) << "a later reaction can start";
        EXPECT_TRUE(target->get_activeSelf()) << "the failed step ends at its copy";
    }
    // After two failed reactions the same director must run a whole one, hiding the prop and
    // making its copy.
    GameObject* prop = Prop(TagReaction05);
    Tap(prop);
    RunSeconds(1.35f);
    EXPECT_FALSE(prop->get_activeSelf());
    EXPECT_EQ(NewCopies(director->reactionTemplate05), 1);
}
}
