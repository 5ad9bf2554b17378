/*
 * Runs the director's restore directly, without playing any frames, and checks the state it leaves
 * behind. A test first sets story slots and the static area, spawn or transition values it needs,
 * then calls Restore with a stage. It then reads back which objects are shown, which object a
 * character field points to, what went into the preference journal and which stage was published.
 * The fixture gives each field in its two lists an object of its own, shown or hidden, so a check
 * means something only when it differs from that starting state or proves that a rule held back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Testing/ConsoleCapture.h"
#include "managed/game/story-director/StoryDirector.h"
#include "managed/game/testing/StorySceneTest.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::Vector3;
using Field = GameObject* StoryDirector::*;

// The fields are listed as member pointers so that SetUp can fill them in a loop. The objects made
// for this list stay active, so a test that expects a rule to show one of them has to hide it
// first.
const Field kSceneObjects[] = { &StoryDirector::characterA, &StoryDirector::characterB, &StoryDirector::characterC,
    &StoryDirector::characterAModel, &StoryDirector::characterBModel, &StoryDirector::characterCModel,
    &StoryDirector::stageProp1, &StoryDirector::stageProp2, &StoryDirector::stageProp3, &StoryDirector::stageProp4,
    &StoryDirector::stageProp5, &StoryDirector::stageProp6, &StoryDirector::stageProp7, &StoryDirector::wandererA,
    &StoryDirector::wandererB, &StoryDirector::wandererC, &StoryDirector::wandererD, &StoryDirector::animatedProp,
    &StoryDirector::routeProp, &StoryDirector::spawnPoint1, &StoryDirector::spawnPoint2, &StoryDirector::spawnPoint3,
    &StoryDirector::spawnPoint4, &StoryDirector::spawnPoint5, &StoryDirector::spawnPoint6, &StoryDirector::spawnPoint7 };
// Authored hidden, as the alternates and variants are.
const Field kHiddenObjects[] = { &StoryDirector::altCharacterA, &StoryDirector::altCharacterB, &StoryDirector::altCharacterC,
    &StoryDirector::altCharacterAModel, &StoryDirector::altCharacterBModel, &StoryDirector::altCharacterCModel,
    &StoryDirector::visitVariant0, &StoryDirector::visitVariant1, &StoryDirector::visitVariant2 };

class StoryRestoreTest : public GameTesting::StorySceneTest
{
protected:
    void SetUp() override
    {
        StorySceneTest::SetUp();
        globals = MakeGlobals();
        player = MakeObject(Lit(ObjectPlayer).c_str());
        director = Add<StoryDirector>(player);
        for (Field field : kSceneObjects)
            director->*field = MakeObject("Scene object");
        for (Field field : kHiddenObjects)
        {
            director->*field = MakeObject("Hidden object");
            (director->*field)->SetActive(false);
        }
        // Kept because a rule can point a character field at its alternate, after which the field
        // no longer leads to the first object. The indexes 0, 1 and 2 stand for characters A, B
        // and C.
        charactersAsAuthored = { director->characterA, director->characterB, director->characterC };
    }

    // The stage is written before the call because the rules read it, and they may replace it:
    // after Restore(6) the director can hold 21. Tests therefore compare the stage afterwards
    // rather than assume it.
    void Restore(int32_t stage)
    {
        director->stage = stage;
        director->RestoreStoryState();
    }
    static bool Active(GameObject* object) { return object->get_activeSelf(); }
    // Builds the journal line that a slot's store leaves, so SlotSet(75, 1) is "set", the key of
    // slot 75, then 1.
    static std::string SlotSet(int32_t slot, int32_t value)
    {
        return "set " + Utf8(StoryGlobals::PrefKey(slot)) + " " + std::to_string(value);
    }
    // Looks for a whole entry at any position, for stores whose place in the journal does not
    // matter.
    static bool Journalled(const std::string& call)
    {
        for (const std::string& entry : GameTesting::PrefsJournal())
        {
            if (entry == call)
                return true;
        }
        return false;
    }

    StoryGlobals* globals = nullptr;
    GameObject* player = nullptr;
    StoryDirector* director = nullptr;
    std::vector<GameObject*> charactersAsAuthored;
};

TEST_F(StoryRestoreTest, InAPlayAreaTheBulkSaveAndOneFlushPrecedeTheRulesAndTheStageIsPublished)
{
    StoryGlobals::currentArea = 2;
    StoryGlobals::spawnIndex = 2;
    StoryGlobals::transitionFlag = true;
    StoryGlobals::Slot(70) = 3;   // keeps characterB from its walk
    StoryGlobals::Slot(31) = 0;
    GameTesting::PrefsJournal().clear();
    Restore(8);

    EXPECT_EQ(director->globalsObject, globals->get_gameObject());
    EXPECT_FALSE(StoryGlobals::transitionFlag);
    const std::vector<std::string>& journal = GameTesting::PrefsJournal();
    // An assertion that ends the test, because the index size() - 2 below would wrap round on a
    // journal of fewer than two entries.
    ASSERT_GE(journal.size(), 3u);
    EXPECT_EQ(journal.front(), SlotSet(0, 2));
    EXPECT_TRUE(Journalled("set " + Lit(PrefKeyStage) + " 8"));
    // The rule's store of slot 75 comes after the flush, so the save is the last entry but one and
    // the store is the last.
    EXPECT_EQ(journal[journal.size() - 2], "save") << "one flush, then the rule's own store";
    EXPECT_EQ(journal.back(), SlotSet(75, 1));
    EXPECT_EQ(StoryGlobals::Slot(75), 1);
    EXPECT_EQ(StoryGlobals::storyStage, 8);
    EXPECT_EQ(director->footstepSource, nullptr);
}

TEST_F(StoryRestoreTest, OutsideAPlayAreaNothingIsSavedNotEvenTheStage)
{
    GameTesting::PrefsJournal().clear();
    Restore(5);
    EXPECT_TRUE(GameTesting::PrefsJournal().empty());
    // The stage is still published in memory; only the preferences stay untouched.
    EXPECT_EQ(StoryGlobals::storyStage, 5);
}

TEST_F(StoryRestoreTest, SuccessiveVisitsShowVariantOneTwoNoughtOne)
{
    GameObject* variants[] = { director->visitVariant0, director->visitVariant1, director->visitVariant2 };
    // The counter of stage 5 outlives each restore and wraps after 2, which gives 1, 2, 0, 1. The
    // variants are hidden before each round so that one shown earlier cannot pass for the current
    // one.
    for (int expected : { 1, 2, 0, 1 })
    {
        for (GameObject* variant : variants)
            variant->SetActive(false);
        Restore(5);
        EXPECT_EQ((*StoryGlobals::stageVisitCounts)[5], expected);
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(Active(variants[n]), n == expected) << "visit counter " << expected << ", variant " << n;
    }
    // The loop leaves the counter at 1, so the next restore reaches 2 and picks the very variant
    // cleared here.
    director->visitVariant2 = nullptr;   // a missing variant is tested for, not an error
    ConsoleCapture console;
    Restore(5);
    EXPECT_TRUE(console.Text().empty()) << console.Text();
}

TEST_F(StoryRestoreTest, StageSixBecomesTwentyOneSkipsItsOwnSecondRuleAndHidesTheSwappedAlternate)
{
    StoryGlobals::Slot(31) = 1;
    StoryGlobals::Slot(37) = 1;
    StoryGlobals::Slot(39) = 0;
    StoryGlobals::Slot(29) = 1;   // rule 6 would show routeProp in stage 6
    StoryGlobals::spawnIndex = 2;
    GameObject* routeProp = director->routeProp;
    // Hidden beforehand because it starts out shown; if rule 6 fired, it would be visible at the
    // end.
    routeProp->SetActive(false);
    Restore(6);

    EXPECT_EQ(director->stage, 21);
    EXPECT_EQ(StoryGlobals::storyStage, 21);
    EXPECT_EQ(director->characterB, director->altCharacterB);
    EXPECT_EQ(director->characterBModel, director->altCharacterBModel);
    EXPECT_FALSE(Active(charactersAsAuthored[1]));
    // By the time rule 7 runs, characterB already points to the alternate, so hiding through the
    // field hides the alternate and not the authored character.
    EXPECT_FALSE(Active(director->altCharacterB)) << "rule 7 hides the alternate through the field";
    EXPECT_TRUE(Active(director->stageProp3));
    EXPECT_FALSE(Active(director->stageProp4));
    EXPECT_FALSE(Active(routeProp)) << "rule 6 needs stage 6";
}

TEST_F(StoryRestoreTest, StageNineBecomesTwentyThreeAndSkipsTheLaterStageNineTest)
{
    StoryGlobals::Slot(42) = 1;
    StoryGlobals::Slot(43) = 0;
    // Would swap character C in stage 9, but slots 42 and 43 have already turned the stage into 23
    // when that test is reached.
    StoryGlobals::Slot(100) = 1;
    Restore(9);

    EXPECT_EQ(StoryGlobals::storyStage, 23);
    EXPECT_EQ(director->characterA, director->altCharacterA);
    EXPECT_TRUE(Active(director->altCharacterA));
    EXPECT_EQ(director->characterC, charactersAsAuthored[2]) << "the slot-100 swap needs stage 9";
    EXPECT_TRUE(Active(director->characterC));
    EXPECT_FALSE(Active(director->altCharacterC));
    EXPECT_FALSE(Active(director->wandererD));
    EXPECT_TRUE(Active(director->spawnPoint2));
}

TEST_F(StoryRestoreTest, StageTwelveResetsSlot65OnlyOnItsFirstVisit)
{
    StoryGlobals::currentArea = 1;
    StoryGlobals::Slot(64) = 3;
    StoryGlobals::Slot(31) = 1;
    StoryGlobals::Slot(65) = 4;
    Restore(12);
    EXPECT_EQ(StoryGlobals::Slot(65), 0);
    EXPECT_EQ(GameTesting::PrefsJournal().back(), SlotSet(65, 0));
    EXPECT_TRUE(Active(director->stageProp3));

    // Filled again so that a second reset would show; the repeated restore counts as a later visit
    // and leaves the 4 alone.
    StoryGlobals::Slot(65) = 4;
    Restore(12);
    EXPECT_EQ(StoryGlobals::Slot(65), 4);
}

TEST_F(StoryRestoreTest, SeventhRuleOtherwiseRunsOnlyWhenTheClauseBeforeItFails)
{
    StoryGlobals::Slot(99) = 1;
    StoryGlobals::Slot(36) = 1;
    // Slots 31, 37 and 39 hold the same values that turn stage 6 into 21 in the test above, but
    // here the stage is 7 and the alternate must stay hidden.
    StoryGlobals::Slot(31) = 1;
    StoryGlobals::Slot(37) = 1;
    StoryGlobals::Slot(39) = 0;
    Restore(7);
    EXPECT_TRUE(Active(director->spawnPoint5));
    EXPECT_FALSE(Active(director->altCharacterB));
}

TEST_F(StoryRestoreTest, AStageWithoutACounterLogsAndTheClosingStepsStillRun)
{
    ConsoleCapture console;
    // Stage 30 lies beyond the highest stage number, 28, and has no visit counter. The failed
    // lookup is logged, no variant is chosen, and the stage is published all the same.
    Restore(30);
    EXPECT_FALSE(console.Text().empty());
    EXPECT_EQ(StoryGlobals::storyStage, 30);
    EXPECT_FALSE(Active(director->visitVariant0));
}

TEST_F(StoryRestoreTest, AMissingObjectInAFiringRuleEndsOnlyThatStep)
{
    StoryGlobals::Slot(39) = 1;
    StoryGlobals::Slot(40) = 0;
    StoryGlobals::Slot(103) = 3;
    StoryGlobals::Slot(105) = 0;
    // Hidden so that its return proves a later rule ran; stageProp6 starts out shown and proves
    // the same by being hidden.
    director->stageProp5->SetActive(false);
    // The firing rule reaches this field after it has switched the stage from 2 to 20 and swapped
    // character A, so the error cuts that rule in the middle.
    director->stageProp3 = nullptr;
    ConsoleCapture console;
    Restore(2);

    EXPECT_TRUE(console.Contains("NullReference")) << console.Text();
    EXPECT_EQ(StoryGlobals::storyStage, 20) << "the steps before the missing object stay done";
    EXPECT_EQ(director->characterA, director->altCharacterA);
    EXPECT_TRUE(Active(director->wandererD)) << "the steps after it in that rule are skipped";
    EXPECT_TRUE(Active(director->stageProp5)) << "a later rule still applies";
    EXPECT_FALSE(Active(director->stageProp6));
}
}
