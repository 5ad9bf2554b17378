/*
 * Checks the line choice on its own and the overlay in a running scene. The choice tests set
 * progress slots and the stage, then call the static functions; the scene tests build a character
 * through MakeOverlay, call ShowLine or Dismiss, and step frames while watching the label, the box
 * and done. Frames run at 60 a second, so the reveal's one-second wait is 60 frames. The progress
 * is global state, so tests set lastLine, lastPick or the slots themselves wherever the outcome
 * depends on them.
 */
#include <gtest/gtest.h>

#include "Runtime/Math/Random/Random.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "managed/engine-api/ai/NavMeshAgent.h"
#include "managed/engine-api/ui/CanvasGroup.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/game/story-world/movers/AmbientAnimator.h"
#include "managed/game/story-world/overlays/NarrationOverlay.h"
#include "managed/game/testing/StorySceneTest.h"
#include "managed/ui-package/text/Text.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::Vector3;
using Lines = std::vector<int>;

// Puts StoryGlobals into the scene for each test and offers the helpers that build an overlay and
// wait for it.
class NarrationOverlayTest : public GameTesting::StorySceneTest
{
protected:
    void SetUp() override
    {
        StorySceneTest::SetUp();
        Add<StoryGlobals>(MakeObject(Lit(ObjectGlobals).c_str()));
    }

    // A character on the navigation mesh with its overlay and the overlay's UI.
    NarrationOverlay* MakeOverlay()
    {
        // The mesh is loaded first so that the walker is made on it.
        LoadFlatNavMesh();
        GameObject* object = MakeWalker("Character", Vector3 { 5, 0, 5 });
        // Kept inactive while components and fields are filled in, so that the start-up methods
        // run with everything in place once the object is activated.
        object->SetActive(false);
        GameObject* model = MakeObject("Model", object);
        MakeAnimator(model);
        Add<AmbientAnimator>(model);
        character = Add<NavCharacter>(object);
        character->model = model;
        character->startPoint = object->get_transform();
        character->waypoint1 = MakeObject("Waypoint");
        // 15 units from the start, far enough that the character is still walking when a test
        // looks.
        character->waypoint1->get_transform()->set_position(Vector3 { 20, 0, 5 });
        NarrationOverlay* overlay = Add<NarrationOverlay>(object);
        overlay->box = MakeObject("Box", UiRoot());
        overlay->box->SetActive(false);
        overlay->anchor = MakeObject("Anchor");
        overlay->anchor->get_transform()->set_position(Vector3 { 1, 2, 3 });
        // The box carries its own canvas group, so fading and hiding act on the same object.
        overlay->fadeObject = overlay->box;
        group = Add<VorelEngine::CanvasGroup>(overlay->box);
        // Starts transparent, so the first fade-in runs its whole course.
        group->set_alpha(0.0f);
        overlay->headerText = GameText(CaptionStory02);
        overlay->headerLabel = MakeLabel("Header");
        overlay->lineLabel = MakeLabel("Line");
        GameObject** highlights[] = { &overlay->highlight1, &overlay->highlight2, &overlay->highlight3, &overlay->highlight4 };
        for (GameObject** highlight : highlights)
        {
            *highlight = MakeObject("Highlight");
            (*highlight)->SetActive(false);
        }
        object->SetActive(true);
        // One frame for start-up; after it the overlay is idle without any test calling SetUp.
        Frame();
        return overlay;
    }

    // Copies just the filled part of the array, so that a test can compare content and order at
    // once.
    static Lines Candidates()
    {
        int32_t lines[NarrationOverlay::kMaxCandidates];
        const int32_t count = NarrationOverlay::CollectCandidates(lines);
        return Lines(lines, lines + count);
    }
    static std::string Entry(int n) { return Utf8(StoryGlobals::narrationLines->Elements()[n]); }
    // Frames until the overlay is idle, at most limit; the count.
    int FramesUntilDone(NarrationOverlay* overlay, int limit)
    {
        int frames = 0;
        // A result equal to the limit means the overlay did not become idle in time, which is why
        // callers compare with less than.
        while (!overlay->done && frames < limit)
        {
            Frame();
            ++frames;
        }
        return frames;
    }

    // Set by MakeOverlay, as is group; both stay null in tests that use only the static functions.
    NavCharacter* character = nullptr;
    VorelEngine::CanvasGroup* group = nullptr;
};

// Walks through the three tiers of the list, then checks the size of the highlight set.
TEST_F(NarrationOverlayTest, TheCandidatesFollowThePriorityGeneralAndFillUpRules)
{
    StoryGlobals::storyStage = 3;
    for (int n = 8; n <= 110; ++n)
        StoryGlobals::Slot(n) = 0;
    // With the slots at 0 only 168 comes from the general rules; the other 13 are fill-up lines,
    // including the stage-dependent ones that stage 3 does not rule out.
    EXPECT_EQ(Candidates(), (Lines { 168, 4, 84, 50, 2, 3, 143, 63, 45, 183, 128, 145, 77, 6 }));
    EXPECT_EQ(StoryGlobals::priorityLine, 0);

    StoryGlobals::Slot(31) = 1;
    StoryGlobals::Slot(37) = 1;
    // Slots 31 and 37 make 81 a priority line, so just the four common lines follow it.
    EXPECT_EQ(Candidates(), (Lines { 81, 1, 15, 27, 94 }));
    EXPECT_EQ(StoryGlobals::priorityLine, 81);

    // Eight general lines leave out the fill-up.
    StoryGlobals::Slot(31) = 0;
    StoryGlobals::Slot(37) = 0;
    // Each of these slots adds one line, and 168 joins them because slot 31 is 0 again: nine
    // lines, more than seven, so no fill-up.
    for (int n : { 44, 36, 67, 51, 66, 50, 54, 59 })
        StoryGlobals::Slot(n) = 1;
    EXPECT_EQ(Candidates(), (Lines { 49, 168, 74, 57, 79, 86, 20, 163, 7 }));

    int highlights = 0;
    for (int line = 0; line < 220; ++line)
        highlights += NarrationOverlay::IsHighlight(line) ? 1 : 0;
    EXPECT_EQ(highlights, 61);
}

// Forces a repeat by seeding the generator alike before both calls: the list is unchanged, so the
// same seed gives the same position.
TEST_F(NarrationOverlayTest, ARepeatedDrawShowsThePriorityLineOr72AndStage14ShowsItsOwnLines)
{
    StoryGlobals::storyStage = 3;
    const struct
    {
        bool priority;
        int expected;
    } cases[] = { { false, 72 }, { true, 81 } };
    for (const auto& c : cases)
    {
        StoryGlobals::Slot(31) = c.priority ? 1 : 0;
        StoryGlobals::Slot(37) = c.priority ? 1 : 0;
        GetGlobalRandom().SetSeed(7);
        // No draw gives -1, so the first call cannot count as a repeat.
        StoryGlobals::lastPick = -1;
        NarrationOverlay::ChooseLine();
        const int drawn = StoryGlobals::lastPick;
        GetGlobalRandom().SetSeed(7);
        EXPECT_EQ(NarrationOverlay::ChooseLine(), c.expected) << "the same draw again";
        EXPECT_EQ(StoryGlobals::lastPick, drawn);
    }

    StoryGlobals::storyStage = 14;
    for (int round = 0; round < 20; ++round)
    {
        StoryGlobals::lastPick = -1;
        const int line = NarrationOverlay::ChooseLine();
        // The stage's own draw excludes 92, its upper bound.
        EXPECT_TRUE(line >= 89 && line <= 91) << line;
        EXPECT_GE(StoryGlobals::lastPick, 0) << "the draw is still recorded";
    }
}

TEST_F(NarrationOverlayTest, ALineWaitsASecondThenTypesOneUnitAFrame)
{
    NarrationOverlay* overlay = MakeOverlay();
    EXPECT_TRUE(overlay->done);
    overlay->ShowLine(7);
    EXPECT_FALSE(overlay->done);
    EXPECT_EQ(Shown(overlay->lineLabel), "");
    EXPECT_EQ(Shown(overlay->headerLabel), Lit(CaptionStory02));
    EXPECT_TRUE(overlay->box->get_activeSelf());
    EXPECT_EQ(Position(overlay->box), (Vector3 { 1, 2, 3 }));
    EXPECT_EQ(StoryGlobals::lastLine, 7);
    Frames(59);
    EXPECT_EQ(Shown(overlay->lineLabel), "") << "nothing within the first second";
    // Compared byte by byte below while the reveal counts UTF-16 units, so this test needs an
    // entry of plain ASCII text.
    const std::string line = Entry(7);
    // The 60th frame completes the second and types the first unit.
    Frame();
    for (size_t typed = 1; typed <= line.size(); ++typed)
    {
        ASSERT_EQ(Shown(overlay->lineLabel), line.substr(0, typed));
        EXPECT_FALSE(overlay->done);
        Frame();
    }
    EXPECT_TRUE(overlay->done) << "idle the frame after the last unit";
    EXPECT_GT(group->get_alpha(), 0.85f) << "faded in";
}

TEST_F(NarrationOverlayTest, DismissFadesOutHidesTheBoxAndWalksTheCharacterOn)
{
    NarrationOverlay* overlay = MakeOverlay();
    overlay->ShowLine(7);
    FramesUntilDone(overlay, 400);
    character->waypointIndex = 1;
    overlay->Dismiss();
    EXPECT_FALSE(overlay->done);
    // Nine or so steps of 0.02 seconds, each taking two frames, make about 18 frames; more than 10
    // shows that the box fades rather than vanishes.
    EXPECT_GT(FramesUntilDone(overlay, 100), 10);
    EXPECT_TRUE(overlay->done);
    EXPECT_FALSE(overlay->box->get_activeSelf());
    EXPECT_FALSE(overlay->boxPlaced);
    EXPECT_LE(group->get_alpha(), 0.0f);
    EXPECT_TRUE(character->walking) << "sent on to its waypoint";
}

// Interrupts each kind of fade at several points. Two fades left running against each other would
// hold alpha midway, and the wait would reach its limit.
TEST_F(NarrationOverlayTest, ADismissWhileTheBoxFadesInClosesItAndALineDuringTheFadeOutStaysShown)
{
    NarrationOverlay* overlay = MakeOverlay();
    // The fade-in lasts about 18 frames, so these points run from its first step to its end.
    for (int framesShown : { 0, 1, 2, 4, 6, 9, 12, 17 })
    {
        StoryGlobals::lastLine = 0;
        overlay->ShowLine(7);
        Frames(framesShown);
        overlay->Dismiss();
        EXPECT_LT(FramesUntilDone(overlay, 200), 200) << "dismissed " << framesShown << " frames into the fade-in";
        EXPECT_FALSE(overlay->box->get_activeSelf()) << framesShown;
        EXPECT_FALSE(overlay->boxPlaced) << framesShown;
        EXPECT_LE(group->get_alpha(), 0.0f) << framesShown;
    }
    for (int framesClosing : { 0, 1, 2, 4, 6, 9 })
    {
        StoryGlobals::lastLine = 0;
        overlay->ShowLine(7);
        FramesUntilDone(overlay, 400);
        overlay->Dismiss();
        Frames(framesClosing);
        overlay->ShowLine(9);
        EXPECT_LT(FramesUntilDone(overlay, 400), 400) << "shown " << framesClosing << " frames into the fade-out";
        // Longer than a whole fade-out, so one left running would have hidden the box by now.
        Frames(60);
        EXPECT_EQ(Shown(overlay->lineLabel), Entry(9)) << framesClosing;
        EXPECT_TRUE(overlay->box->get_activeSelf()) << "the fade-out it replaced does not hide it; " << framesClosing;
        EXPECT_GT(group->get_alpha(), 0.85f) << framesClosing;
        overlay->Dismiss();
        FramesUntilDone(overlay, 200);
    }
}

// Polls the four objects every frame and notes when each is first seen hidden, which gives both
// the order and the times.
TEST_F(NarrationOverlayTest, HighlightLinesShowFourObjectsAndHideThemInTurn)
{
    NarrationOverlay* overlay = MakeOverlay();
    const float start = Time();
    overlay->ShowLine(28);
    GameObject* highlights[] = { overlay->highlight1, overlay->highlight2, overlay->highlight3, overlay->highlight4 };
    for (GameObject* highlight : highlights)
        EXPECT_TRUE(highlight->get_activeSelf());
    std::vector<std::pair<int, float>> hidden;
    // 700 frames are over 11 seconds, enough for the last one at 9.5.
    for (int frame = 0; frame < 700 && hidden.size() < 4; ++frame)
    {
        Frame();
        for (int k = 0; k < 4; ++k)
        {
            if (!highlights[k]->get_activeSelf() && std::none_of(hidden.begin(), hidden.end(), [&](const auto& h) { return h.first == k + 1; }))
                hidden.push_back({ k + 1, Time() - start });
        }
    }
    ASSERT_EQ(hidden.size(), 4u);
    const int order[] = { 2, 3, 4, 1 };
    const float times[] = { 8.0f, 8.5f, 9.0f, 9.5f };
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(hidden[k].first, order[k]);
        // Waits end on whole frames, so up to two and a half frames of drift are allowed.
        EXPECT_NEAR(hidden[k].second, times[k], 2.5f / 60.0f) << order[k];
    }
}

// Covers the rewritten entries 15 and 84, and then the rule for asking for the same line again.
TEST_F(NarrationOverlayTest, TheMappingRewritesEntriesAndLine84CountsSomething)
{
    NarrationOverlay* overlay = MakeOverlay();
    StoryGlobals::Slot(39) = 1;
    overlay->ShowLine(1);
    EXPECT_EQ(overlay->currentLine, 15);
    EXPECT_EQ(Entry(15), Lit(LineNarration15Alt));
    FramesUntilDone(overlay, 400);
    EXPECT_EQ(Shown(overlay->lineLabel), Lit(LineNarration15Alt));

    for (int round = 0; round < 8; ++round)
    {
        overlay->ShowLine(84);
        const std::string prefix = Lit(LineNarration84Prefix);
        const std::string suffix = Lit(LineNarration84Suffix);
        const std::string entry = Entry(84);
        ASSERT_EQ(entry.rfind(prefix, 0), 0u) << entry;
        // Keeps the unsigned subtractions below from wrapping round when the entry is too short.
        ASSERT_GE(entry.size(), prefix.size() + suffix.size());
        ASSERT_EQ(entry.substr(entry.size() - suffix.size()), suffix);
        const int number = std::stoi(entry.substr(prefix.size(), entry.size() - prefix.size() - suffix.size()));
        EXPECT_TRUE(number >= 3 && number <= 12) << number;
        // Makes the next request for 84 a fresh one; as a repeat it would be replaced by a choice.
        StoryGlobals::lastLine = 0;
    }

    // Asking again for the line shown last chooses anew unless the line is exempt.
    StoryGlobals::lastLine = 32;
    overlay->ShowLine(32);
    EXPECT_EQ(overlay->currentLine, 32);
    overlay->ShowLine(32);
    EXPECT_EQ(overlay->currentLine, 32) << "exempt";
    StoryGlobals::lastLine = 7;
    overlay->ShowLine(7);
    // Holds as long as slot 59 is not 1, the one condition that makes 7 a candidate.
    EXPECT_NE(overlay->currentLine, 7);
}

TEST_F(NarrationOverlayTest, TheResetHandlerEmptiesTheLabelAndEndsTheReveal)
{
    NarrationOverlay* overlay = MakeOverlay();
    overlay->ShowLine(7);
    // The first unit comes at frame 60, so five units are typed by now.
    Frames(64);
    EXPECT_FALSE(Shown(overlay->lineLabel).empty());
    overlay->EventHandler1();
    Frame();
    EXPECT_TRUE(overlay->done);
    EXPECT_EQ(Shown(overlay->lineLabel), "");
    // A reveal still running would write to the label again within these frames.
    Frames(5);
    EXPECT_EQ(Shown(overlay->lineLabel), "");
}

TEST_F(NarrationOverlayTest, LinesTheTableLacksAreReportedAndShowNothing)
{
    NarrationOverlay* overlay = MakeOverlay();
    // -4 is below the table; the others must fail either the upper bound or the check for an empty
    // entry.
    for (int index : { 215, 220, 300, -4 })
    {
        ConsoleCapture console;
        overlay->ShowLine(index);
        EXPECT_TRUE(console.Contains(Lit(NarrationLineMissingMessage).c_str())) << index;
        EXPECT_TRUE(overlay->done) << index;
        EXPECT_FALSE(overlay->box->get_activeSelf()) << index;
    }
    // Ten frames past the reveal's wait, so a reveal started by mistake would have typed
    // something.
    Frames(70);
    EXPECT_EQ(Shown(overlay->lineLabel), "");
}

TEST_F(NarrationOverlayTest, ANewLineDuringARevealReplacesItAtOneUnitAFrame)
{
    NarrationOverlay* overlay = MakeOverlay();
    overlay->ShowLine(7);
    Frames(63);
    overlay->ShowLine(9);
    // The new line waits a full second of its own before its first unit.
    Frames(60);
    const std::string line = Entry(9);
    for (size_t typed = 1; typed <= 5; ++typed)
    {
        ASSERT_EQ(Shown(overlay->lineLabel), line.substr(0, typed));
        Frame();
    }
    // The loop's last frame has typed the sixth unit. The remaining length - 6 units take a frame
    // each, and one more frame sets done, which makes length - 5.
    EXPECT_EQ(FramesUntilDone(overlay, 200), static_cast<int>(line.size()) - 5);
    EXPECT_EQ(Shown(overlay->lineLabel), line);
}
}
