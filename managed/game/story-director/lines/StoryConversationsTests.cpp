/*
 * Live director taps, walks and walk-away checks run in a scene, and the results are read back
 * from the open counters, the overlays, the clips played and the values saved. A test picks a
 * stage and slots that lead to a known line, places the player at a distance, taps, and lets
 * frames run. An overlay that is neither done nor typing ignores a tap, so tests finish it first
 * wherever the next tap must count. Tests that loop over cases share one director and reset what
 * the case before left behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Testing/ConsoleCapture.h"
#include "managed/engine-api/audio/AudioSource.h"
#include "managed/engine-api/ui/CanvasGroup.h"
#include "managed/game/story-director/StoryDirector.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-director/taps/StoryDirectorTaps.h"
#include "managed/game/story-world/camera-and-effects/CameraControllers.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/game/story-world/movers/AmbientAnimator.h"
#include "managed/game/story-world/overlays/NarrationOverlay.h"
#include "managed/game/story-director/StoryCharacterSceneTest.h"
#include "managed/ui-package/text/Text.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::Vector3;
using Clips = std::vector<int>;

constexpr int kClipCue3 = 41;
constexpr int kClipCue33 = 16;
constexpr int32_t A = 0;
constexpr int32_t B = 1;
constexpr int32_t C = 2;

// The character numbers 0, 1 and 2 index the fixture's characters and the counters in Open alike.
class StoryConversationsTest : public GameTesting::StoryCharacterSceneTest
{
protected:
    void Talk(int32_t character) { StoryTaps::TalkToCharacter(*director, character); }
    // Returns a reference, so a test can force the counter as well as read it. Between taps it is
    // 0 for closed and 1 for open, because TalkNear turns the 2 of a closing tap back into 0. The
    // index is unchecked and must be 0 to 2.
    int32_t& Open(int32_t character)
    {
        int32_t* counters[] = { &director->narrationOpenA, &director->narrationOpenB, &director->narrationOpenC };
        return *counters[character];
    }
    // The player walks towards a far point, with the feedback on.
    void WalkPlayer()
    {
        director->StartWalking();
        director->destinationMarker->SetActive(true);
    }
    float WalkerSpeed() { return AnimatorFloat(director->walkerModelA->GetComponent<AmbientAnimator>()->animator, AnimParamSpeed); }
};

// The near check is a strict less-than: 3.9 talks and exactly 4.0 walks. Only characterB gets the
// reach of 8 at stage 12, so characterC still walks from 7.9 there, and characterA at stage 18
// talks from any distance.
TEST_F(StoryConversationsTest, ATapTalksFromNearerThanTheCharactersReachAndWalksFromFarther)
{
    struct Case
    {
        int32_t character;
        int32_t stage;
        float distance;
        bool near;
    };
    const Case cases[] = {
        { A, 19, 3.9f, true },
        { A, 19, 4.0f, false },
        { A, 18, 19.0f, true },
        { B, 19, 3.9f, true },
        { B, 19, 4.0f, false },
        { B, 12, 7.9f, true },
        { B, 12, 8.0f, false },
        { C, 19, 3.9f, true },
        { C, 19, 4.0f, false },
        { C, 12, 7.9f, false },
    };
    for (const Case& c : cases)
    {
        director->stage = c.stage;
        // A far case leaves the player walking, which would make the next near case's check on
        // walking prove nothing.
        director->StopWalking();
        Open(c.character) = 0;
        // A near case leaves the counter at 1 and the overlay busy. With 0 and done, TalkNear
        // takes the opening branch again.
        characters[c.character].overlay->done = true;
        director->tapHandled = false;
        PlacePlayerFrom(c.character, c.distance);
        // Discards the clips played so far, so the check below sees those of this tap alone.
        NewClips();
        Talk(c.character);
        const std::string name = "character " + std::to_string(c.character) + " stage " + std::to_string(c.stage) + " at " +
            std::to_string(c.distance);
        EXPECT_EQ(Open(c.character), c.near ? 1 : 0) << name;
        EXPECT_EQ(director->walking, !c.near) << name;
        EXPECT_EQ(NewClips().empty(), !c.near) << name;
        EXPECT_TRUE(director->tapHandled) << name;
    }
}

// Covers both targets of WalkToLookTarget: the point in front of the character, and the
// character's own position when currentLookTarget is null.
TEST_F(StoryConversationsTest, AFarTapWalksToTheLookTargetOrWithoutOneToTheCharacter)
{
    GameObject* lookTarget = MakeObject("Look target");
    lookTarget->get_transform()->set_position(Vector3 { 20, 0, 24 });
    characters[A].nav->currentLookTarget = lookTarget->get_transform();
    // The marker is switched on first, since hiding it can only be seen on an active object.
    director->destinationMarker->SetActive(true);
    Talk(A);
    EXPECT_TRUE(director->walking);
    EXPECT_TRUE(footsteps->get_isPlaying());
    EXPECT_EQ(WalkerSpeed(), 1.0f);
    EXPECT_FALSE(Active(director->destinationMarker));
    EXPECT_TRUE(director->tapHandled);
    const float before = Vector3::Distance(Position(player), Position(lookTarget));
    RunSeconds(1.0f);
    EXPECT_LT(Vector3::Distance(Position(player), Position(lookTarget)), before - 1.0f) << "the agent walks there";

    // The second half needs a fresh start: the first walk must end and the player must stand away
    // from characterB before the distance is measured.
    director->StopWalking();
    PlacePlayer(Vector3 { 2, 0, 2 });
    RunSeconds(0.5f);
    characters[B].nav->currentLookTarget = nullptr;
    director->destinationMarker->SetActive(true);
    Talk(B);
    EXPECT_TRUE(director->walking);
    EXPECT_TRUE(footsteps->get_isPlaying());
    EXPECT_EQ(WalkerSpeed(), 1.0f);
    EXPECT_FALSE(Active(director->destinationMarker));
    const float fromB = Vector3::Distance(Position(player), Position(characters[B].object));
    RunSeconds(1.0f);
    EXPECT_LT(Vector3::Distance(Position(player), Position(characters[B].object)), fromB - 1.0f) << "the walk heads for the character itself";
}

// A far tap stores the character's number plus one in pendingTalk, and TalkOnArrival spends it
// once the player is near. If the walk ends while still too far, it is dropped and not kept for
// later.
TEST_F(StoryConversationsTest, AFarTapWalksToTheCharacterAndTalksOnceNearUnlessTheWalkEndsShort)
{
    director->stage = 20;   // characterC says line 71
    GameObject* lookTarget = MakeObject("Look target");
    // The look target lies about 1.5 units beside characterC, well inside the reach of 4, so
    // reaching it is enough to open the line.
    lookTarget->get_transform()->set_position(Position(characters[C].object) + Vector3 { 1.5f, -0.9f, 0 });
    characters[C].nav->currentLookTarget = lookTarget->get_transform();
    PlacePlayerFrom(C, 9.0f);
    Talk(C);
    EXPECT_EQ(Open(C), 0) << "too far to talk yet";
    EXPECT_TRUE(director->walking);
    RunSeconds(3.0f);
    EXPECT_EQ(Open(C), 1) << "the line opened on arrival";
    EXPECT_EQ(characters[C].overlay->currentLine, 71);
    EXPECT_FALSE(director->walking) << "the talk stopped the walk";
    EXPECT_EQ(director->pendingTalk, 0);

    FinishOverlay(C);
    // Closes the first line. The fade must also finish, or the next near tap would find the
    // overlay busy.
    Talk(C);
    FinishOverlay(C);
    ASSERT_EQ(Open(C), 0);
    PlacePlayerFrom(C, 9.0f);
    RunSeconds(0.2f);
    Talk(C);
    // Ends the walk at 9 units, so the next frame finds a pending talk with the player neither
    // near nor walking.
    director->StopWalking();
    Frame();
    EXPECT_EQ(director->pendingTalk, 0) << "a walk that ends short drops the talk";
    // Coming near afterwards must not open anything, which shows that the request was dropped and
    // not just delayed.
    PlacePlayerFrom(C, 2.0f);
    RunSeconds(0.5f);
    EXPECT_EQ(Open(C), 0);
}

// Follows one line through the whole cycle: open, close by tap, open again, close by distance.
TEST_F(StoryConversationsTest, TapOneOpensALineTapTwoClosesItAndWalkingAwayClosesItToo)
{
    director->stage = 20;   // characterC says line 71, which only patrols
    PlacePlayerFrom(C, 2.0f);
    WalkPlayer();
    Talk(C);
    EXPECT_FALSE(director->walking) << "the player stops first";
    EXPECT_FALSE(footsteps->get_isPlaying());
    EXPECT_FALSE(Active(director->destinationMarker));
    EXPECT_EQ(Open(C), 1);
    EXPECT_TRUE(ModelBool(characters[C].model, AnimParamActionA));
    EXPECT_EQ(NewClips(), Clips { kClipCue3 });
    EXPECT_EQ(characters[C].overlay->currentLine, 71);
    EXPECT_FALSE(characters[C].overlay->done);
    EXPECT_EQ(characters[C].nav->waypointIndex, 0) << "stopped in place";
    // The tap itself sends the character to waypoint 0; the patrol tail moves it on only after a
    // delay, so the wait runs just past three seconds.
    RunSeconds(3.1f);
    EXPECT_EQ(characters[C].nav->waypointIndex, 2) << "the patrol tail";

    FinishOverlay(C);
    Talk(C);
    EXPECT_EQ(Open(C), 0);
    EXPECT_FALSE(characters[C].overlay->done) << "the line fades out";
    EXPECT_TRUE(NewClips().empty());
    FinishOverlay(C);
    EXPECT_FALSE(Active(characters[C].overlay->box));

    Talk(C);
    EXPECT_EQ(Open(C), 1);
    EXPECT_EQ(NewClips(), Clips { kClipCue3 });
    // CloseWalkedAwayLines skips an overlay that is not done, so the line has to be fully shown
    // before distance can close it.
    FinishOverlay(C);
    PlacePlayerFrom(C, 5.9f);
    StoryTaps::CloseWalkedAwayLines(*director);
    EXPECT_EQ(Open(C), 1);
    PlacePlayerFrom(C, 6.1f);
    StoryTaps::CloseWalkedAwayLines(*director);
    EXPECT_EQ(Open(C), 0);
    EXPECT_FALSE(characters[C].overlay->done);
}

// Covers the two ways a line closes early: a second tap on the same character while it types, and
// a tap that opens another character's line.
TEST_F(StoryConversationsTest, ASecondTapClosesALineStillTypingAndOpeningALineClosesTheOtherOpenOne)
{
    director->stage = 20;   // characterC says line 71 and characterB line 64; both only patrol
    PlacePlayerFrom(C, 2.0f);
    Talk(C);
    ASSERT_EQ(Open(C), 1);
    // Long enough for typing to have begun and too short for it to end, so the second tap closes
    // through Revealing and not through done.
    RunSeconds(1.05f);
    ASSERT_TRUE(characters[C].overlay->Revealing()) << "the line still types";
    Talk(C);
    EXPECT_EQ(Open(C), 0) << "the tap closed it";
    EXPECT_FALSE(characters[C].overlay->Revealing());
    // Keeps the partly typed text; if typing went on after Dismiss, the label would grow beyond
    // it.
    const std::string typed = Shown(characters[C].overlay->lineLabel);
    FinishOverlay(C);
    EXPECT_FALSE(Active(characters[C].overlay->box));
    EXPECT_EQ(Shown(characters[C].overlay->lineLabel), typed) << "no more typing once dismissed";

    Talk(C);
    ASSERT_EQ(Open(C), 1);
    FinishOverlay(C);
    PlacePlayerFrom(B, 2.0f);
    Talk(B);
    EXPECT_EQ(Open(B), 1);
    EXPECT_EQ(Open(C), 0) << "the line open before closes";
    FinishOverlay(C);
    EXPECT_FALSE(Active(characters[C].overlay->box));
    EXPECT_TRUE(Active(characters[B].overlay->box));
}

// Some gaps land a tap in a moment when the overlay is neither done nor typing, and that tap is
// ignored. The test therefore does not fix how many taps count, only that the line ends whole or
// closed and that later taps work.
TEST_F(StoryConversationsTest, AnyRunOfQuickTapsLeavesTheLineWholeOrClosedAndTheNextTapAnswers)
{
    director->stage = 20;   // characterC says line 71 and characterB line 64; both only patrol
    struct Run
    {
        int32_t character;
        int taps;
        int gapFrames;   // from one tap to the next
    };
    const Run runs[] = {
        { C, 2, 1 }, { C, 2, 2 }, { C, 2, 4 }, { C, 2, 6 }, { C, 2, 9 }, { C, 2, 15 }, { C, 2, 30 },
        { C, 3, 2 }, { C, 3, 4 }, { C, 3, 9 }, { C, 3, 15 }, { C, 3, 30 }, { B, 2, 4 }, { B, 3, 6 },
    };
    for (const Run& run : runs)
    {
        const std::string name = "character " + std::to_string(run.character) + ", " + std::to_string(run.taps) + " taps " +
            std::to_string(run.gapFrames) + " frames apart";
        NarrationOverlay* overlay = characters[run.character].overlay;
        PlacePlayerFrom(run.character, 2.0f);
        NewClips();
        for (int tap = 0; tap < run.taps; ++tap)
        {
            Frames(tap == 0 ? 0 : run.gapFrames);
            Talk(run.character);
        }
        FinishOverlay(run.character);
        const Clips cues = NewClips();
        // The first tap meets a closed, finished overlay and must open a line; after that a tap
        // opens at most one, so the cues cannot outnumber the taps.
        EXPECT_TRUE(!cues.empty() && cues.size() <= static_cast<size_t>(run.taps)) << name;
        // The next taps answer: one opens a closed line and shows all of it, the next closes it.
        for (int answer = 0; answer < 2; ++answer)
        {
            // Read from the counter and not worked out from the number of taps, since some of them
            // may have been ignored.
            const bool open = Open(run.character) == 1;
            if (open)
            {
                EXPECT_EQ(Shown(overlay->lineLabel), Utf8(StoryGlobals::narrationLines->Elements()[overlay->currentLine])) << name;
                EXPECT_GT(overlay->fadeObject->GetComponent<VorelEngine::CanvasGroup>()->get_alpha(), 0.85f) << name;
            }
            EXPECT_EQ(Active(overlay->box), open) << name;
            Talk(run.character);
            EXPECT_EQ(Open(run.character), open ? 0 : 1) << name << ", answer " << answer;
            FinishOverlay(run.character);
        }
        // Two answers flip the counter twice, so it ends where the quick taps left it: 1 goes to 0
        // and back to 1. One more tap then closes the line for the next run.
        if (Open(run.character) == 1)
        {
            Talk(run.character);
            FinishOverlay(run.character);
        }
    }
}

// Closing is a strict greater-than: characterC keeps its line at 6.0 and loses it at 6.1.
// CharacterB at stage 12 uses 8 instead, and characterA at stage 18 never closes by distance. The
// last case is far enough but busy, so it stays open.
TEST_F(StoryConversationsTest, AnOpenLineClosesOnceThePlayerIsFartherThanTheCharactersClosingDistance)
{
    struct Case
    {
        int32_t character;
        int32_t stage;
        float distance;
        bool idle;
        bool closes;
    };
    const Case cases[] = {
        { A, 19, 6.1f, true, true },
        { A, 18, 19.0f, true, false },
        { B, 19, 6.1f, true, true },
        { B, 12, 7.9f, true, false },
        { B, 12, 8.1f, true, true },
        { C, 12, 6.0f, true, false },
        { C, 12, 6.1f, true, true },
        { C, 19, 9.0f, false, false },
    };
    for (const Case& c : cases)
    {
        director->stage = c.stage;
        Open(c.character) = 1;
        ShowBox(c.character);
        characters[c.character].overlay->done = c.idle;
        PlacePlayerFrom(c.character, c.distance);
        StoryTaps::CloseWalkedAwayLines(*director);
        const std::string name = "character " + std::to_string(c.character) + " stage " + std::to_string(c.stage) + " at " +
            std::to_string(c.distance);
        EXPECT_EQ(Open(c.character), c.closes ? 0 : 1) << name;
        // Dismiss clears done while the line fades, so done stays true only for an idle overlay
        // that was not closed.
        EXPECT_EQ(characters[c.character].overlay->done, c.idle && !c.closes) << name;
        // Each call looks at all three characters, so a counter left at 1 could be closed during
        // another character's case.
        Open(c.character) = 0;
    }

    // A character that is gone is passed over.
    ConsoleCapture console;
    Open(A) = 1;
    characters[A].overlay->done = true;
    // The missing object is skipped before its counter or overlay is touched, so the counter keeps
    // its 1 and nothing is logged.
    director->characterA = nullptr;
    PlacePlayerFrom(B, 9.0f);
    Game::RunLogged(director, [&] { StoryTaps::CloseWalkedAwayLines(*director); });
    EXPECT_EQ(console.Text(), "");
    EXPECT_EQ(Open(A), 1);
}

// TalkNear stops the player and chooses the line before it looks at the overlay. The side effects
// of the choice therefore happen even when no line can be shown, while the line's own effects do
// not.
TEST_F(StoryConversationsTest, ABusyOverlayStillStopsThePlayerAndRunsTheChoicesSideEffectsButShowsNothing)
{
    director->stage = 11;   // characterA's choice shows wandererB and rewrites characterB's header first
    PlacePlayerFrom(A, 1.0f);
    WalkPlayer();
    // With the counter at 0 and done false, neither condition for acting on the tap holds.
    characters[A].overlay->done = false;
    Talk(A);
    EXPECT_FALSE(director->walking);
    EXPECT_TRUE(Active(director->wandererB));
    EXPECT_EQ(Shown(characters[B].overlay->headerLabel), Lit(TextHeaderAlt));
    EXPECT_EQ(Open(A), 0);
    EXPECT_TRUE(NewClips().empty());
    EXPECT_FALSE(ModelBool(characters[A].model, AnimParamActionA));
    EXPECT_EQ(characters[A].overlay->currentLine, 0);
    EXPECT_TRUE(NewSaves().empty()) << "line 37's effects do not run";
    EXPECT_TRUE(director->tapHandled);
}

// The tap is called directly and no frame runs before the checks, so the idle values are seen
// exactly as the tail leaves them. They start at 7 and 1 so that both changes show.
TEST_F(StoryConversationsTest, TheStageTailShowsThePanelPlaysCue33AndPrimesTheFirstIdleGesture)
{
    director->stage = 21;   // characterC says line 104
    director->idleFrames = 7;
    director->idleVariant = 1;
    facer->target = characters[C].object;
    PlacePlayerFrom(C, 1.0f);
    Talk(C);
    EXPECT_EQ(characters[C].overlay->currentLine, 104);
    EXPECT_EQ(NewSaves(), std::vector<std::string> { Saved(64, 1) });
    EXPECT_EQ(NewClips(), (Clips { kClipCue3, kClipCue33 }));
    EXPECT_TRUE(Active(characters[C].overlay->panel));
    EXPECT_TRUE(facer->limitYaw);
    EXPECT_EQ(director->idleFrames, 501);
    EXPECT_EQ(director->idleVariant, 0);
    RunSeconds(3.1f);
    EXPECT_FALSE(facer->limitYaw);
    EXPECT_EQ(facer->target, nullptr);
    EXPECT_EQ(characters[C].nav->waypointIndex, 0) << "no patrol tail";
}

// Here the tap goes through touch input and whole frames, so the idle values primed by the tail
// are used up before the checks: the count is back at 0 and the variant has moved on to 1.
TEST_F(StoryConversationsTest, ATapThroughTheScreenTalksAndTheStageTailPlaysTheFirstIdleGestureThatFrame)
{
    director->stage = 9;   // characterA says line 12, which ends with the stage tail
    StoryGlobals::Slot(80) = 1;
    StoryGlobals::Slot(33) = 1;
    Add<VorelEngine::BoxCollider>(characters[A].object)->set_size(Vector3 { 1, 2, 1 });
    characters[A].object->set_tag(GameText(TagCharacterA));
    PlacePlayerFrom(A, 2.0f);
    Frame();
    TouchFrame({ Finger(Position(characters[A].object), 0) });
    TouchFrame({ Finger(Position(characters[A].object), 3) });
    EXPECT_EQ(director->narrationOpenA, 1);
    EXPECT_EQ(NewSaves(), std::vector<std::string> { Saved(71, 1) });
    EXPECT_EQ(NewClips(), (Clips { kClipCue3, kClipCue33 }));
    EXPECT_TRUE(director->tapHandled);
    for (GameObject* walker : { director->walkerModelA, director->walkerModelB })
        EXPECT_TRUE(ModelBool(walker, AnimParamActionA)) << "the first gesture, at the end of the tap's frame";
    EXPECT_EQ(director->idleFrames, 0);
    EXPECT_EQ(director->idleVariant, 1);
}

// These stages have no choice rules for characterA. The replacement also decides the effects, and
// as the replaced lines have no row of their own, nothing is saved and the character patrols.
TEST_F(StoryConversationsTest, CharacterAsLineIsReplacedAtShowTimeInStages28_27And16AndThenPatrols)
{
    struct Case
    {
        int32_t stage;
        int32_t shown;
    };
    const Case cases[] = { { 28, 200 }, { 27, 201 }, { 16, 62 } };
    for (const Case& c : cases)
    {
        PlacePlayerFrom(A, 1.0f);
        director->stage = c.stage;
        Open(A) = 0;
        characters[A].overlay->done = true;
        characters[A].nav->waypointIndex = 0;
        Talk(A);
        EXPECT_EQ(characters[A].overlay->currentLine, c.shown) << "stage " << c.stage;
        EXPECT_TRUE(NewSaves().empty());
        RunSeconds(3.1f);
        EXPECT_EQ(characters[A].nav->waypointIndex, 2) << "stage " << c.stage;
    }
}

// TalkToCharacter looks up the character's fields before it writes anything, so a bad number such
// as 3 fails before tapHandled is set.
TEST_F(StoryConversationsTest, AWrongCharacterNumberIsAnIndexErrorThatChangesNothing)
{
    ConsoleCapture console;
    Game::RunLogged(director, [&] { StoryTaps::TalkToCharacter(*director, 3); });
    EXPECT_NE(console.Text().find("IndexOutOfRange"), std::string::npos) << console.Text();
    EXPECT_FALSE(director->tapHandled);
}
}
