/*
 * Picks an entry of the global narration table and runs the coroutines that type it, fade its box
 * and hide its highlights. ShowLine takes the line asked for, or a draw by ChooseLine from the
 * list CollectCandidates builds, passes it through MapLine and starts a reveal and a fade-in.
 * Reveal sets done once the text is complete; Dismiss stops it and starts the fade-out, which
 * hides the box, sets done and sends the character on. The choice functions are static and keep
 * lastPick, priorityLine and the table in StoryGlobals, so overlays share that state.
 */
#include "managed/game/story-world/overlays/NarrationOverlay.h"

#include <initializer_list>

#include "Platform/ManagedRuntime/ClassLibrary/Primitives.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/math/Random.h"
#include "managed/engine-api/services/logging/Debug.h"
#include "managed/engine-api/ui/CanvasGroup.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-director/StorySlot.h"
#include "managed/game/story-director/StoryStage.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/ui-package/text/Text.h"

using namespace VorelEngine;
using Game::Need;

namespace
{
// A set of table lines with constant-time lookup. The sets below are constexpr, so a line number
// outside the table, or a range list of odd length, stops the build instead of touching memory
// past an array.
struct LineSet
{
    bool member[StoryGlobals::kNarrationEntries] = {};

    constexpr LineSet(std::initializer_list<int32_t> lines, std::initializer_list<int32_t> ranges = {})
    {
        for (int32_t line : lines)
            member[line] = true;
        // Ranges come as first, last pairs.
        for (const int32_t* pair = ranges.begin(); pair != ranges.end(); pair += 2)
        {
            // Both ends belong to the range: the pair 95, 98 marks 95, 96, 97 and 98.
            for (int32_t line = pair[0]; line <= pair[1]; ++line)
                member[line] = true;
        }
    }
    // Checks the bounds before indexing, because ShowLine can ask about a line before it has
    // checked that the table holds it.
    constexpr bool Has(int32_t line) const { return line >= 0 && line < StoryGlobals::kNarrationEntries && member[line]; }
};

constexpr LineSet kExempt({ 32, 42, 60, 70, 81, 82, 83, 108, 160, 170, 188 });
constexpr LineSet kAlternateHeader({ 107, 167, 172, 173, 184, 185 });
// 29 single lines and five ranges of 4, 4, 14, 7 and 3 lines, 61 in all; the tests check that
// total, so it changes with this list.
constexpr LineSet kHighlight({ 28, 36, 43, 48, 56, 58, 66, 69, 92, 93, 107, 110, 112, 139, 144, 148, 149, 158, 161, 171, 173, 178, 180,
                                 182, 186, 187, 192, 193, 196 },
    { 95, 98, 100, 103, 114, 127, 129, 135, 203, 205 });

// Reads a progress slot by value; a write has to go through StoryGlobals::Slot itself.
int32_t S(int32_t n)
{
    return StoryGlobals::Slot(n);
}

// The candidate list of one choice.
struct Candidates
{
    // Refers to the caller's array, so the lines are written straight into it and the caller needs
    // only the count.
    int32_t (&lines)[NarrationOverlay::kMaxCandidates];
    int32_t count = 0;

    void Add(bool condition, int32_t line)
    {
        if (condition)
            lines[count++] = line;
    }
    // Each priority line that holds overwrites priorityLine, so with several the last one added
    // wins: if 81 and 83 both hold, both are candidates and priorityLine is 83.
    void AddPriority(bool condition, int32_t line)
    {
        if (!condition)
            return;
        lines[count++] = line;
        StoryGlobals::priorityLine = line;
    }
};

OrvaneString* Empty()
{
    return System::String_FromView(u"");
}

// Looked up again at each fade step rather than kept across the waits between steps.
CanvasGroup* FadeGroup(NarrationOverlay* self)
{
    return Need(Need(self->fadeObject)->GetComponent<CanvasGroup>());
}

// Types the current entry. With a text of three units the steps show 1, 2 and 3 units, the count
// reaches 4, and the step after that ends the routine, so done follows the last unit by one frame.
OrvaneCoroutine Reveal(NarrationOverlay* self)
{
    co_yield Game::Seconds(1.0f);
    WaitForSeconds* nextFrame = Game::NextFrame();
    for (;;)
    {
        // Read from the table at each step, so currentLine and the entry's text must be final
        // before the reveal starts.
        OrvaneString* entry = StoryGlobals::narrationLines->Elements()[self->currentLine];
        if (self->revealCount >= System::String_get_Length(Need(entry)) + 1)
            break;
        Need(self->lineLabel)->set_text(System::String_SubstringLength(entry, 0, self->revealCount));
        self->revealCount += 1;
        co_yield nextFrame;
    }
    // Cleared so that Revealing answers false and the next ShowLine has no finished routine to
    // stop.
    self->reveal = nullptr;
    self->done = true;
}

// Raises alpha by 0.1 every 0.02 seconds until it is at least 0.9. From 0 that takes nine steps
// and ends at about 0.9, not at full opacity. Starting from the present alpha lets it take over a
// half-finished fade-out without a jump.
OrvaneCoroutine FadeIn(NarrationOverlay* self)
{
    WaitForSeconds* step = Game::Seconds(0.02f);
    for (;;)
    {
        CanvasGroup* group = FadeGroup(self);
        const float alpha = group->get_alpha();
        if (!(alpha < 0.9f))
            break;
        group->set_alpha(alpha + 0.1f);
        co_yield step;
    }
    self->fade = nullptr;
}

// Lowers alpha from wherever it stands to 0 or just below, then closes the overlay. The closing
// steps run only if the fade gets to its end; a ShowLine that replaces it midway keeps the box
// open.
OrvaneCoroutine FadeOut(NarrationOverlay* self)
{
    WaitForSeconds* step = Game::Seconds(0.02f);
    for (;;)
    {
        CanvasGroup* group = FadeGroup(self);
        const float alpha = group->get_alpha();
        if (!(alpha > 0.0f))
            break;
        group->set_alpha(alpha - 0.1f);
        co_yield step;
    }
    self->fade = nullptr;
    if (Game::Alive(self->box))
    {
        // Lets the next ShowLine move the box to the anchor again and show it.
        self->boxPlaced = false;
        self->box->SetActive(false);
    }
    self->done = true;
    // The walk needs a NavCharacter on the overlay's own object.
    Need(self->GetComponent<NavCharacter>())->WalkToCurrentWaypoint();
}

// One fade at a time: a fade-in and a fade-out left running together step the same alpha up and
// down, so neither ever ends, and the box stays half shown and empty with the overlay never idle.
void ReplaceFade(NarrationOverlay* self, System::Collections::IEnumerator* (NarrationOverlay::*routine)())
{
    if (self->fade != nullptr)
        self->StopCoroutine(self->fade);
    self->fade = nullptr;
    if (!Game::Alive(self->fadeObject))
        return;
    // Stored before it is started, so that a routine which finishes in its first step leaves fade
    // null instead of having the field set again behind it.
    self->fade = (self->*routine)();
    self->StartCoroutine(self->fade);
}

// Hides the highlights in the order 2, 3, 4, 1, at 8, 8.5, 9 and 9.5 seconds after the start.
OrvaneCoroutine HighlightsOff(NarrationOverlay* self)
{
    co_yield Game::Seconds(8.0f);
    Need(self->highlight2)->SetActive(false);
    co_yield Game::Seconds(0.5f);
    Need(self->highlight3)->SetActive(false);
    co_yield Game::Seconds(0.5f);
    Need(self->highlight4)->SetActive(false);
    co_yield Game::Seconds(0.5f);
    Need(self->highlight1)->SetActive(false);
}

OrvaneCoroutine DelayedPanel(NarrationOverlay* self)
{
    co_yield Game::Seconds(4.0f);
    // Tested after the wait, since the panel may be destroyed during the four seconds.
    if (Game::Alive(self->panel))
        self->panel->SetActive(true);
}
}

bool NarrationOverlay::IsExempt(int32_t line) { return kExempt.Has(line); }
bool NarrationOverlay::IsHighlight(int32_t line) { return kHighlight.Has(line); }
bool NarrationOverlay::HasAlternateHeader(int32_t line) { return kAlternateHeader.Has(line); }

// Builds the list in three tiers: priority lines, general lines, and fill-up lines when the
// general ones are few. The order matters as well as the content, because ChooseLine recognises a
// repeated draw by its position in the list. The array has room to spare: the longest list is 7
// general plus 22 fill-up lines, 29 of 48.
int32_t NarrationOverlay::CollectCandidates(int32_t (&lines)[kMaxCandidates])
{
    const int32_t stage = StoryGlobals::storyStage;
    Candidates list { lines };
    StoryGlobals::priorityLine = 0;
    list.AddPriority(stage != kStageHarbour && S(kSlotCliffsStory) == 1, 160);
    list.AddPriority(S(31) == 1 && S(37) == 1 && S(kSlotOrchardGate) != 1, 81);
    list.AddPriority(stage != kStageOrchardGateOpen && S(kSlotOrchardGate) == 1 && S(kSlotSecondAErrand) == 0, 82);
    list.AddPriority(stage != kStageWindmillHill && S(kSlotSecondAErrand) == 3 && S(kSlotOrchardWell) != 1, 83);
    // One priority line is enough to shut out the general and fill-up rules; up to four common
    // lines join it so that the draw still varies.
    if (list.count > 0)
    {
        list.Add(true, 1);
        list.Add(stage != kStageMill && S(43) != 1, 15);
        list.Add(stage != kStageLighthouseSteps && S(kSlotErrandsOfC) != 3, 27);
        list.Add(stage != kStageHarbour && S(28) != 1, 94);
        return list.count;
    }
    list.Add(S(kSlotErrandsOfC) == 3, 41);
    list.Add(S(kSlotSecondAErrand) == 3, 66);
    list.Add(S(kSlotSecondAErrand) == 3, 19);
    list.Add(S(37) == 1, 8);
    list.Add(S(44) == 1, 49);
    list.Add(S(kSlotWalkerPair) == 4, 193);
    list.Add(S(78) == 3, 68);
    list.Add(S(76) == 1 && S(103) != 3, 206);
    list.Add(S(31) == 0, 168);
    list.Add(S(28) == 1 && S(29) != 1, 80);
    list.Add(S(kSlotWellFollower) == 1 || S(47) == 1 || S(61) == 1, 142);
    list.Add(S(48) == 1 || S(62) == 1, 61);
    list.Add(S(100) == 1 && S(57) == 1, 65);
    list.Add(S(kSlotLampStory) == 1, 74);
    list.Add(S(67) == 1, 57);
    list.Add(S(51) == 1, 79);
    list.Add(S(66) == 1, 86);
    list.Add(S(50) == 1, 20);
    list.Add(S(kSlotFordNet) == 1, 163);
    list.Add(S(59) == 1, 7);
    list.Add((S(29) == 1 && S(30) == 0) || (S(35) == 1 && S(kSlotLampStory) == 0) || (S(34) == 1 && S(38) == 0), 141);
    list.Add(S(45) == 1, 53);
    list.Add(S(33) != 0 && S(43) == 0, 138);
    // Eight or more general lines give enough variety on their own; with seven or fewer the
    // fill-up rules are tried too.
    if (list.count > 7)
        return list.count;
    list.Add(S(62) == 0, 4);
    list.Add(S(30) == 0, 84);
    list.Add(S(kSlotUnpaidCoins) == 0, 50);
    list.Add(S(69) == 0, 2);
    list.Add(S(35) == 0, 3);
    list.Add(S(38) == 1, 9);
    list.Add(S(56) == 1 && S(57) == 0, 96);
    list.Add(S(68) == 1, 10);
    list.Add(stage != kStageMill && stage != kStageWalledOrchard && stage != kStageWindmillHill && S(67) != 0, 51);
    list.Add(S(53) != 0, 52);
    list.Add(stage == kStageHub && S(100) == 3, 5);
    list.Add(stage != kStageOrchard && S(kSlotTally) >= 26, 134);
    list.Add(stage != kStageOrchard && S(76) == 1, 25);
    list.Add(S(31) != 1, 143);
    list.Add(stage != kStageMill && S(kSlotOrchardGate) != 1, 63);
    list.Add(stage == kStageCaveOtherC && S(57) != 3, 78);
    list.Add(stage != kStageWindmillHill, 45);
    list.Add(stage != kStageWalledOrchard && stage != kStageWindmillHill, 183);
    list.Add(stage != kStageOrchard, 128);
    list.Add(SceneStageOf(stage) != kStageCave, 145);
    list.Add(stage != kStageWalledOrchard, 77);
    list.Add(stage != kStageHarbour, 6);
    return list.count;
}

int32_t NarrationOverlay::ChooseLine()
{
    int32_t lines[kMaxCandidates];
    const int32_t count = CollectCandidates(lines);
    // The upper bound is excluded, so the pick is a valid index from 0 to count - 1.
    const int32_t pick = Random::Range(0, count);
    int32_t line = lines[pick];
    // Compares positions, not line numbers. A repeated position gives the priority line if there
    // is one, otherwise 72.
    if (pick == StoryGlobals::lastPick)
        line = StoryGlobals::priorityLine >= 1 ? StoryGlobals::priorityLine : 72;
    // Replaces the result with 89, 90 or 91, after the ordinary draw has been made; the pick of
    // that draw is still recorded below.
    if (StoryGlobals::storyStage == kStageBellField)
        line = Random::Range(89, 92);
    StoryGlobals::lastPick = pick;
    return line;
}

// Runs on requested and chosen lines alike, and before ShowLine checks the range, so an unknown
// number passes through unchanged.
int32_t NarrationOverlay::MapLine(int32_t line)
{
    const bool fifteenAlternate = S(kSlotOrchardGate) == 1 && S(43) != 1;
    if (line == 1 && fifteenAlternate)
        line = 15;
    if (line == 176 && (S(kSlotWellFollower) == 3 || S(62) == 3))
        line = 181;
    OrvaneString** entries = StoryGlobals::narrationLines->Elements();
    // Changes the shared table itself; nothing here puts the former text back, so the entry keeps
    // it for later showings.
    if (line == 159 && S(33) == 1)
        entries[159] = GameText(LineNarration159Alt);
    if (line == 15 && fifteenAlternate)
        entries[15] = GameText(LineNarration15Alt);
    return line;
}

void NarrationOverlay::SetUp()
{
    done = true;
}

void NarrationOverlay::ShowLine(int32_t index)
{
    OrvaneEnsureClassInitialized(OrvaneClassOf<StoryGlobals>());
    // Zero asks for a choice. So does the line shown last, unless it is exempt: 7 after 7 is
    // replaced, 32 after 32 is shown again.
    const bool choose = index == 0 || (index == StoryGlobals::lastLine && !IsExempt(index));
    const int32_t line = MapLine(choose ? ChooseLine() : index);
    // A line the table does not hold is reported and nothing shows; the overlay stays as it was.
    if (line < 0 || line >= StoryGlobals::kNarrationEntries || StoryGlobals::narrationLines->Elements()[line] == nullptr)
    {
        Debug::LogError(System::String_Concat(GameText(NarrationLineMissingMessage), System::Number_ToString(line)));
        return;
    }
    if (Game::Alive(headerLabel))
    {
        // The usual header is written first, so an alternate one left by an earlier line does not
        // linger.
        headerLabel->set_text(headerText);
        if (S(37) == 1 && HasAlternateHeader(line))
            headerLabel->set_text(GameText(TextHeaderAlt));
    }
    if (IsHighlight(line))
    {
        // The first highlight decides for all four: when it is alive, the other three are required
        // as well.
        if (Game::Alive(highlight1))
        {
            highlight1->SetActive(true);
            Need(highlight2)->SetActive(true);
            Need(highlight3)->SetActive(true);
            Need(highlight4)->SetActive(true);
            StartCoroutine(Routine3());
        }
    }
    else if (line == 84)
    {
        // Gives a number from 3 to 12, as 13 is excluded. The entry is rebuilt at each showing,
        // before the reveal reads it.
        OrvaneString* count = System::Number_ToString(Random::Range(3, 13));
        StoryGlobals::narrationLines->Elements()[84] =
            System::String_Concat3(GameText(LineNarration84Prefix), count, GameText(LineNarration84Suffix));
    }
    done = false;
    // Clears the former line, which would otherwise stay visible through the reveal's one-second
    // wait.
    Need(lineLabel)->set_text(Empty());
    // A box that is still open, even one fading out, is not moved again; the new line appears
    // where it stands.
    if (Game::Alive(box) && Game::Alive(anchor) && !boxPlaced)
    {
        box->get_transform()->set_position(anchor->get_transform()->get_position());
        box->SetActive(true);
        boxPlaced = true;
    }
    ReplaceFade(this, &NarrationOverlay::Routine5);
    currentLine = line;
    // The first step shows one unit. This and currentLine are set before the reveal starts because
    // it reads both.
    revealCount = 1;
    // Holds the line after mapping: asking for 1 when it maps to 15 stores 15.
    StoryGlobals::lastLine = line;
    // One reveal at a time: the counter is shared, so two would type two units a frame.
    if (reveal != nullptr)
        StopCoroutine(reveal);
    reveal = RevealText();
    StartCoroutine(reveal);
}

void NarrationOverlay::Dismiss()
{
    done = false;
    // A line dismissed while it types stops typing: the fade-out alone makes the overlay idle again.
    if (reveal != nullptr)
        StopCoroutine(reveal);
    reveal = nullptr;
    ReplaceFade(this, &NarrationOverlay::Routine4);
}

// In the lamp room the panel follows after four seconds; at other stages it appears at once.
void NarrationOverlay::ShowForStage()
{
    if (StoryGlobals::storyStage == kStageLampRoom)
        StartCoroutine(Routine1());
    else if (Game::Alive(panel))
        panel->SetActive(true);
}

// Ends a reveal without stopping it: 9999 exceeds the length of any entry under 9999 units, so the
// next step leaves the loop without writing text and sets done itself.
void NarrationOverlay::EventHandler1()
{
    revealCount = 9999;
    Need(lineLabel)->set_text(Empty());
}

System::Collections::IEnumerator* NarrationOverlay::RevealText() { return Reveal(this); }
System::Collections::IEnumerator* NarrationOverlay::Routine1() { return DelayedPanel(this); }
System::Collections::IEnumerator* NarrationOverlay::Routine3() { return HighlightsOff(this); }
System::Collections::IEnumerator* NarrationOverlay::Routine4() { return FadeOut(this); }
System::Collections::IEnumerator* NarrationOverlay::Routine5() { return FadeIn(this); }

// Registers the fields and methods with the runtime by name. SetUp goes by the name Awake there,
// so renaming the C++ method must leave that string alone.
ORVANE_CLASS(NarrationOverlay, "", "NarrationOverlay", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(headerText, kOrvaneFieldPublic);
    ORVANE_FIELD(anchor, kOrvaneFieldPublic);
    ORVANE_FIELD(box, kOrvaneFieldPublic);
    ORVANE_FIELD(fadeObject, kOrvaneFieldPublic);
    ORVANE_FIELD(headerLabel, kOrvaneFieldPublic);
    ORVANE_FIELD(lineLabel, kOrvaneFieldPublic);
    ORVANE_FIELD(panel, kOrvaneFieldPublic);
    ORVANE_FIELD(lineObject, kOrvaneFieldPublic);
    ORVANE_FIELD(done, kOrvaneFieldPublic);
    ORVANE_FIELD(highlight1, kOrvaneFieldPublic);
    ORVANE_FIELD(highlight2, kOrvaneFieldPublic);
    ORVANE_FIELD(highlight3, kOrvaneFieldPublic);
    ORVANE_FIELD(highlight4, kOrvaneFieldPublic);
    ORVANE_FIELD(currentLine, kOrvaneFieldPublic);
    ORVANE_FIELD(revealCount, kOrvaneFieldPublic);
    ORVANE_FIELD(boxPlaced, kOrvaneFieldPublic);
    ORVANE_FIELD(reveal, kOrvaneFieldPrivate);
    ORVANE_FIELD(fade, kOrvaneFieldPrivate);
    ORVANE_METHOD("Awake", &NarrationOverlay::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ShowLine", &NarrationOverlay::ShowLine, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Dismiss", &NarrationOverlay::Dismiss, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ShowForStage", &NarrationOverlay::ShowForStage, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler1", &NarrationOverlay::EventHandler1, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("RevealText", &NarrationOverlay::RevealText, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine1", &NarrationOverlay::Routine1, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine3", &NarrationOverlay::Routine3, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine4", &NarrationOverlay::Routine4, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine5", &NarrationOverlay::Routine5, kOrvaneInstance, kOrvaneNotVirtual);
}
