/*
 * Checks which line a character says in a given story state, and what saying a line then does.
 * Arrange resets the story and writes a stage and slot values; Choose asks for the line number,
 * and Effects runs the steps of a line given by number, so choice and effects are tested apart.
 * Saves, clips and captions are read as what came since the last read, next to slots and scene
 * objects. Timed parts, such as a patrol or a counting tally, need RunSeconds before their result
 * can be checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Testing/ConsoleCapture.h"
#include "managed/game/story-director/StoryDirector.h"
#include "managed/game/story-director/lines/StoryLines.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/game/story-world/overlays/NarrationOverlay.h"
#include "managed/game/story-director/StoryCharacterSceneTest.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::Vector3;
using Clips = std::vector<int>;
using Saves = std::vector<std::string>;
using Slots = std::vector<std::pair<int32_t, int32_t>>;

// The number in the name is the cue and the value is the clip that NewClips reports for it, so cue
// 7 shows up as clip 4.
constexpr int kClipCue7 = 4;
constexpr int kClipCue32 = 43;
constexpr int kClipCue33 = 16;
constexpr int kClipCue34 = 13;
constexpr int32_t A = StoryLines::kCharacterA;
constexpr int32_t B = StoryLines::kCharacterB;
constexpr int32_t C = StoryLines::kCharacterC;

class StoryLinesTest : public GameTesting::StoryCharacterSceneTest
{
protected:
    void Arrange(int32_t stage, const Slots& slots)
    {
        // The reset comes before the writes, so that a test sees just the stage and slots it
        // names. The slots are written directly and not through a save, which is why NewSaves can
        // be expected empty until the tested code saves something.
        ResetStory();
        director->stage = stage;
        for (const auto& [slot, value] : slots)
            StoryGlobals::Slot(slot) = value;
    }
    int32_t Choose(int32_t character) { return StoryLines::ChooseLine(*director, character); }
    void Effects(int32_t character, int32_t line) { StoryLines::RunLineEffects(*director, character, line); }
    std::string Tally(int value) { return std::to_string(value) + Lit(TextTallySuffix); }
    // The event's text as the client keeps it, and its parameters: exactly the area, then the tally.
    void ExpectStoryEvent(const std::string& text, GameLiteral event, int area, int tally)
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
        // Searched for with its quotes, so that a longer name containing this one does not pass.
        EXPECT_NE(text.find("\"" + Lit(event) + "\""), std::string::npos) << text;
#pragma GCC diagnostic pop
        // The braces belong to the search text: with area 3 and tally 7 the event must hold an
        // object of exactly these two keys, area first. A further parameter or the reverse order
        // fails.
        const std::string parameters = "{\"" + Lit(EventKeyArea) + "\":" + std::to_string(area) + ",\"" + Lit(EventKeyTally) +
            "\":" + std::to_string(tally) + "}";
        EXPECT_NE(text.find(parameters), std::string::npos) << text;
    }
};

TEST_F(StoryLinesTest, EachStagesRulesChooseTheLine)
{
    // One state and the line expected for it. Slots not listed keep what ResetStory left, and an
    // expected line of 0 means that no line is chosen.
    struct Case
    {
        int32_t character;
        int32_t stage;
        Slots slots;
        int32_t line;
        bool alternateA = false;   // characterA is its alternate
    };
    const Case cases[] = {
        { A, 6, {}, 21 },
        { A, 6, { { 28, 1 } }, 22 },
        { A, 14, { { 32, 1 } }, 31 },
        { A, 14, { { 32, 1 }, { 33, 1 } }, 33 },
        { A, 14, { { 33, 1 }, { 34, 1 } }, 30 },
        { A, 14, { { 38, 1 }, { 53, 3 } }, 85 },
        { A, 14, { { 53, 3 } }, 14 },
        { A, 24, { { 58, 3 }, { 51, 3 } }, 18 },
        { A, 2, { { 58, 1 }, { 51, 1 } }, 131 },
        { A, 26, { { 9, 5 }, { 83, 1 } }, 47 },
        { A, 3, { { 9, 5 }, { 83, 1 } }, 0 },
        { A, 3, { { 9, 5 } }, 151 },
        { A, 3, { { 9, 5 }, { 83, 1 }, { 18, 2 } }, 127 },
        { A, 26, { { 9, 5 }, { 83, 1 }, { 18, 2 }, { 54, 1 } }, 101 },
        { A, 7, {}, 162 },
        { A, 7, { { 54, 1 }, { 90, 1 } }, 163 },
        { A, 7, { { 54, 1 }, { 99, 1 } }, 179 },
        { A, 8, { { 52, 1 }, { 75, 1 } }, 197 },
        { A, 12, { { 33, 1 } }, 174 },
        { A, 12, { { 33, 1 }, { 96, 1 } }, 169 },
        { A, 12, { { 40, 3 } }, 190, true },
        { A, 12, { { 40, 3 }, { 41, 1 } }, 189, true },
        { A, 19, { { 28, 1 } }, 0 },
        { B, 17, { { 69, 3 }, { 47, 1 }, { 61, 1 }, { 60, 1 } }, 120 },
        { B, 17, { { 69, 3 }, { 47, 1 }, { 60, 1 } }, 119 },
        { B, 17, { { 69, 3 }, { 61, 1 } }, 117 },
        { B, 17, { { 69, 3 }, { 47, 3 }, { 61, 3 }, { 60, 3 } }, 121 },
        { B, 17, { { 69, 3 }, { 74, 3 } }, 158 },
        { B, 17, { { 69, 3 }, { 74, 1 } }, 137 },
        { B, 17, { { 69, 2 }, { 74, 3 } }, 194 },
        { B, 17, {}, 194 },
        { B, 17, { { 69, 1 }, { 47, 1 } }, 115 },
        { B, 12, {}, 78 },
        { B, 12, { { 11, 6 }, { 64, 2 } }, 186 },
        { B, 12, { { 11, 6 }, { 55, 1 } }, 182 },
        { B, 3, { { 100, 3 } }, 199 },
        { B, 3, { { 43, 1 }, { 82, 1 } }, 171 },
        { B, 3, { { 100, 3 }, { 68, 1 }, { 82, 3 } }, 177 },
        { B, 9, { { 79, 1 }, { 30, 1 }, { 28, 1 } }, 24 },
        { B, 22, { { 79, 1 }, { 30, 1 } }, 93 },
        { B, 7, {}, 164 },
        { B, 7, { { 99, 1 } }, 179 },
        { B, 16, { { 95, 1 } }, 170 },
        { C, 9, { { 14, 12 }, { 15, 4 }, { 13, 5 }, { 12, 5 }, { 81, 1 } }, 0 },
        { C, 9, { { 14, 12 }, { 15, 4 }, { 13, 6 }, { 81, 1 } }, 149 },
        { C, 9, { { 14, 12 }, { 15, 4 }, { 92, 1 }, { 81, 1 } }, 106 },
        { C, 9, { { 14, 11 }, { 81, 1 } }, 146 },
        { C, 9, { { 14, 11 } }, 147 },
        { C, 2, { { 68, 1 }, { 85, 3 } }, 126 },
        { C, 2, { { 85, 3 } }, 175 },
        { C, 2, { { 9, 3 } }, 154 },
        { C, 21, { { 64, 1 } }, 13 },
        { C, 6, { { 64, 1 } }, 73 },
        { C, 6, {}, 104 },
        { C, 21, { { 105, 1 } }, 203 },
        { C, 12, {}, 172 },
        { C, 12, { { 94, 1 }, { 67, 1 } }, 0 },
        { C, 12, { { 94, 1 }, { 67, 1 }, { 37, 1 } }, 184 },
        { C, 12, { { 94, 1 }, { 67, 1 }, { 37, 1 }, { 39, 1 } }, 185 },
        { C, 17, {}, 109 },
        { C, 17, { { 74, 3 }, { 53, 1 } }, 139 },
        { C, 17, { { 62, 1 }, { 48, 1 } }, 124 },
        { C, 17, { { 62, 3 }, { 48, 3 }, { 47, 3 }, { 61, 3 }, { 60, 3 } }, 136 },
        { C, 11, { { 78, 1 } }, 110 },
        { C, 7, { { 78, 1 }, { 59, 1 } }, 140 },
    };
    // Kept because some cases replace the director's characterA; the loop assigns it on each pass,
    // so an alternate does not carry over into the next row.
    GameObject* const characterA = director->characterA;
    for (const Case& c : cases)
    {
        Arrange(c.stage, c.slots);
        director->characterA = c.alternateA ? director->altCharacterA : characterA;
        std::string name = "character " + std::to_string(c.character) + " stage " + std::to_string(c.stage);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
        for (const auto& [slot, value] : c.slots)
            name += " " + std::to_string(slot) + "=" + std::to_string(value);
#pragma GCC diagnostic pop
        EXPECT_EQ(Choose(c.character), c.line) << name;
    }
}

TEST_F(StoryLinesTest, CharacterBInStageEightSaysTwentyEightOnlyLowAndNearTheAnimatedProp)
{
    // With the prop here, the first player position is 14 away. The third is 14.01 away, since 14
    // squared plus 0.5 squared is 196.25, so its height of -9.5 rules the line out and not its
    // distance.
    director->animatedProp->get_transform()->set_position(Vector3 { 10, -10, 2 });
    struct Case
    {
        Vector3 player;
        int32_t line;
    };
    const Case cases[] = {
        { { 10, -10, 16 }, 28 },
        { { 10, -10, 18 }, 0 },   // 16.0 away
        { { 10, -9.5f, 16 }, 0 },
    };
    for (const Case& c : cases)
    {
        Arrange(8, { { 70, 3 } });
        player->get_transform()->set_position(c.player);
        EXPECT_EQ(Choose(B), c.line) << c.player.y << " " << c.player.z;
    }
}

TEST_F(StoryLinesTest, CharacterAsStageEightTallyCaptionFiresOnlyWithoutAnOpenLineAndOnce)
{
    Arrange(8, { { 75, 3 }, { 52, 3 }, { 9, 4 } });
    // With a line open the choice must have no side effect either, so caption and saves are
    // checked too. The same state with the line closed then gives 191.
    director->narrationOpenA = 1;
    EXPECT_EQ(Choose(A), 0);
    EXPECT_EQ(TakeCaption(), "");
    EXPECT_TRUE(NewSaves().empty());

    director->narrationOpenA = 0;
    EXPECT_EQ(Choose(A), 191);
    EXPECT_EQ(TakeCaption(), Tally(4));
    EXPECT_EQ(NewSaves(), Saves { Saved(97, 2) });
    EXPECT_EQ(Choose(A), 0) << "slot 97 is 2 now";
    EXPECT_EQ(TakeCaption(), "");
    // The caption showed the tally of 4 straight away, while slot 9 moves only as time runs: 2.3
    // seconds are enough for its first step.
    RunSeconds(2.3f);
    EXPECT_EQ(StoryGlobals::Slot(9), 5) << "the count-up of six steps runs";
}

TEST_F(StoryLinesTest, ChoicesActBeforeAnyLineIsShown)
{
    // Stage 20: characterA heads for waypoint 2 and wandererA shows.
    Arrange(20, { { 40, 3 } });
    EXPECT_EQ(Choose(A), 44);
    EXPECT_EQ(characters[A].nav->waypointIndex, 2);
    EXPECT_TRUE(Active(director->wandererA));

    // Stage 26: the count-up of ten starts and slot 17 goes back to 0.
    Arrange(26, { { 9, 5 }, { 83, 1 }, { 17, 6 } });
    EXPECT_EQ(Choose(A), 196);
    EXPECT_EQ(StoryGlobals::Slot(17), 0);
    EXPECT_TRUE(NewSaves().empty());
    RunSeconds(2.3f);
    EXPECT_EQ(StoryGlobals::Slot(9), 6);
    RunSeconds(2.5f);

    // Stage 2: characterC lowers a tally of 4 or more, unless it has a line open.
    Arrange(2, { { 9, 5 } });
    // With a line open the call gives 154 and must start nothing. If it also started the lowering,
    // two routines would run and slot 9 would end below 4, which the last check of this test would
    // catch.
    director->narrationOpenC = 1;
    EXPECT_EQ(Choose(C), 154);
    director->narrationOpenC = 0;
    EXPECT_EQ(Choose(C), 70);
    RunSeconds(2.1f);
    EXPECT_EQ(TakeCaption(), Tally(5));
    RunSeconds(2.0f);
    EXPECT_EQ(TakeCaption(), Tally(4));
    EXPECT_EQ(StoryGlobals::Slot(9), 4) << "one routine";
}

TEST_F(StoryLinesTest, LineTwentyOneSavesSlot28AndSendsItsEventWithTheAreaThenTheTally)
{
    // Set before Arrange, and the event is still expected to carry area 3, so ResetStory has to
    // leave the area alone.
    StoryGlobals::currentArea = 3;
    Arrange(6, { { 9, 7 } });
    Effects(A, 21);
    EXPECT_EQ(NewSaves(), Saves { Saved(28, 1) });
    const std::vector<std::string> events = Events();
    ASSERT_EQ(events.size(), 1u);
    ExpectStoryEvent(events[0], EventStory01, 3, 7);
    EXPECT_EQ(NewClips(), Clips { kClipCue33 }) << "the stage tail";
}

TEST_F(StoryLinesTest, LineOneHundredSixClearsSlots14And15InMemoryAndShowsItsNewPanel)
{
    Arrange(9, { { 14, 12 }, { 15, 4 } });
    Effects(C, 106);
    EXPECT_EQ(StoryGlobals::Slot(14), 0);
    EXPECT_EQ(StoryGlobals::Slot(15), 0);
    EXPECT_EQ(NewSaves(), Saves { Saved(66, 1) });
    EXPECT_EQ(characters[C].overlay->panel, director->altCharacterB);
    EXPECT_TRUE(Active(director->altCharacterB)) << "the stage tail shows the new panel";
    EXPECT_EQ(NewClips(), Clips { kClipCue33 });
    RunSeconds(3.1f);
    EXPECT_EQ(characters[C].nav->waypointIndex, 2) << "then the patrol";
}

TEST_F(StoryLinesTest, GuardedStepsActOnlyForTheSlotsThatHoldWhenTheyAreReached)
{
    ConsoleCapture console;
    Arrange(17, { { 47, 1 }, { 60, 1 } });
    Effects(B, 119);
    // Slots 47 and 60 were 1 and go to 3. Slot 61 was not set, so no save of it may appear between
    // them and slot 73.
    EXPECT_EQ(NewSaves(), (Saves { Saved(47, 3), Saved(60, 3), Saved(73, 1) }));
    EXPECT_EQ(TakeCaption(), Lit(CaptionStory11)) << "the last caption of the row";
    EXPECT_EQ(NewClips(), Clips { kClipCue34 });
    EXPECT_EQ(console.Text(), "") << "the switch object has no activation switch, which is allowed";

    // Line 137 acts only while slot 74 is 1; either way it patrols.
    for (GameObject* shown : { director->altCharacterA, director->altCharacterB })
        shown->SetActive(true);
    Arrange(17, {});
    Effects(B, 137);
    EXPECT_TRUE(NewSaves().empty());
    EXPECT_TRUE(NewClips().empty());
    EXPECT_TRUE(Active(director->altCharacterA));
    EXPECT_TRUE(Events().empty());
    Arrange(17, { { 74, 1 } });
    Effects(B, 137);
    EXPECT_EQ(NewSaves(), Saves { Saved(74, 3) });
    EXPECT_FALSE(Active(director->altCharacterA));
    EXPECT_FALSE(Active(director->altCharacterB));
    EXPECT_TRUE(Active(director->altCharacterC));
    EXPECT_TRUE(Active(director->animatedProp));
    EXPECT_EQ(NewClips(), (Clips { kClipCue7, kClipCue32 }));
    // Events does not empty its list, so it can be asked twice. Slot 9 is not set here, hence the
    // tally of 0.
    ASSERT_EQ(Events().size(), 1u);
    ExpectStoryEvent(Events()[0], EventStory21, 0, 0);
}

TEST_F(StoryLinesTest, TheTailsFollowTheRowAndTheStage)
{
    // The expected tails of a line: stageTail tells whether the clip of cue 33 sounds, patrol
    // whether the character has gone on to waypoint 2 after 3.1 seconds. The two are independent,
    // and the cases hold all four combinations.
    struct Case
    {
        const char* name;
        int32_t character;
        int32_t stage;
        int32_t line;
        Saves saves;
        bool stageTail;
        bool patrol;
    };
    const Case cases[] = {
        { "line 12 in stage 12 saves twice and stays", B, 12, 12, { Saved(71, 1), Saved(71, 1) }, true, false },
        { "line 12 elsewhere", B, 9, 12, { Saved(71, 1) }, true, true },
        { "line 35 in stage 6", B, 6, 35, { Saved(35, 1) }, true, false },
        { "line 35 outside stages 21 and 6", B, 3, 35, {}, false, true },
        { "a line without a row", A, 19, 200, {}, false, true },
        { "line 74 does nothing", C, 19, 74, {}, false, false },
    };
    for (const Case& c : cases)
    {
        Arrange(c.stage, {});
        characters[c.character].nav->waypointIndex = 0;
        characters[c.character].overlay->panel->SetActive(false);
        Effects(c.character, c.line);
        EXPECT_EQ(NewSaves(), c.saves) << c.name;
        EXPECT_EQ(NewClips(), c.stageTail ? Clips { kClipCue33 } : Clips {}) << c.name;
        RunSeconds(3.1f);
        EXPECT_EQ(characters[c.character].nav->waypointIndex, c.patrol ? 2 : 0) << c.name;
    }
    // Set by the first case and checked after the last: the later characterB cases and the resets
    // between them do not replace the panel.
    EXPECT_EQ(characters[B].overlay->panel, director->altCharacterC) << "line 12 in stage 12";
}
}
