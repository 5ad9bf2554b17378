// The line tables of characterA, characterB and characterC. Choices: per stage, rules in order
// (a stage not listed says line 0, which lets the overlay choose). Effects: per line, steps in
// order, the tails last; a line not listed only patrols.
#include "managed/game/story-director/lines/StoryLineTables.h"

#include "managed/engine-api/sprites/SpriteRenderer.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-director/StorySlot.h"
#include "managed/game/story-director/StoryStage.h"
#include "managed/game/story-director/lines/StoryLines.h"
#include "managed/game/story-world/steps/ActivationSwitches.h"
#include "managed/game/story-world/steps/ProgressSwitchStep.h"
#include "managed/game/story-world/steps/ProximitySteps.h"
#include "managed/game/story-world/steps/SpriteStoryStep.h"

using namespace VorelEngine;
using Game::Need;
using StoryLines::kCharacterA;
using StoryLines::kCharacterB;
using StoryLines::kCharacterC;

namespace StoryLineTables
{
namespace
{
using D = StoryDirector;
// Then starts a new chain and is tested whatever matched before it, while an Else rule is tested
// only if its own chain has not matched yet. A later match replaces the line of an earlier one, so
// a stage can set a general line first and let later Then rules override it.
constexpr Flow Then = Flow::Then;
// An Else without terms matches whenever it is reached, so it ends its chain; a rule added after
// it needs Then to be tested at all.
constexpr Flow Else = Flow::Else;

// Checks too irregular for slot terms.
bool NoOpenLineA(D& d)
{
    // Lines are chosen on the closing tap too, when the counter is 1. This check keeps the tally
    // rule and its effects off that tap.
    return d.narrationOpenA == 0;
}

bool LineOpenC(D& d)
{
    return d.narrationOpenC != 0;
}

bool IsAltCharacterA(D& d)
{
    return Object::op_Equality(d.characterA, d.altCharacterA);
}

// The player stands low, next to the animated prop.
bool LowNearAnimatedProp(D& d)
{
    // Both limits are strict: a distance of 15.9 at height -9.6 passes, while a height of exactly
    // -9.5 fails.
    return d.DistanceTo(d.animatedProp) < 16.0f && d.get_transform()->get_position().y < -9.5f;
}

bool TwoOfThreeFound(D&)
{
    return (StoryGlobals::Slot(47) == 1) + (StoryGlobals::Slot(61) == 1) + (StoryGlobals::Slot(kSlotWellFollower) == 1) >= 2;
}

// Component calls and one-off writes.
template<class Component>
Component* SwitchComponent(D& d)
{
    // The switch object itself is required, but a missing component comes back as it is. The
    // caller decides: the progress and proximity helpers insist on it with Need, and the
    // activation helpers carry on without it.
    return Need(d.switchObject)->GetComponent<Component>();
}

void ApplySwitchProgress(D& d)
{
    Need(SwitchComponent<ProgressSwitchStep>(d))->ApplyProgress();
}

void SwapSwitchObjectSet(D& d)
{
    Need(SwitchComponent<ProgressSwitchStep>(d))->SwapObjectSet();
}

void ApplyProximityFlags(D& d)
{
    Need(SwitchComponent<ProximityFlagStep>(d))->ApplyProgress();
}

void SwitchOffActivation(D& d)
{
    if (ActivationSwitchA* activation = SwitchComponent<ActivationSwitchA>(d); Game::Alive(activation))
        activation->SwitchOff();
}

void ApplyActivationProgress(D& d)
{
    if (ActivationSwitchA* activation = SwitchComponent<ActivationSwitchA>(d); Game::Alive(activation))
        activation->ApplyProgress();
}

// Not guarded against a second start here: the row does that by testing slot 73 for 0 and saving 1
// just before the call.
void StartActivationMover(D& d)
{
    if (ActivationSwitchA* activation = SwitchComponent<ActivationSwitchA>(d); Game::Alive(activation))
        activation->StartMover();
}

void UnlockSpriteVariant3(D& d)
{
    // SpriteStoryStep is looked up on the director's own object, not on the switch object. The
    // component, the variant object and its renderer are all required.
    SpriteStoryStep* sprites = Need(d.GetComponent<SpriteStoryStep>());
    Need(Need(sprites->variantObject3)->GetComponent<SpriteRenderer>())->set_color(sprites->unlockedColor);
}

// Taps stay ignored until the agent placer clears the flag.
void BeginPlacement(D&)
{
    StoryGlobals::placementFlag = true;
}

void StartShowAndDecrementCounter(D& d)
{
    // The routine is static and d only starts it. It is begun while the line is still being
    // chosen, so before the line is shown.
    d.StartCoroutine(StoryDirector::ShowAndDecrementCounter());
}

// Order matters, because the last match wins. In the orchard with slots 58 and 51 at 3, slot 87 at
// 1 and slot 76 at 0, the first chain falls through to 39, and the later Then rule replaces it
// with 18. The steps inside a rule run while choosing, on closing taps and with a busy overlay
// too, so they must bear repetition or remove their own condition, as the hub does by setting slot
// 17 to 0 when it is above 5. A rule with kKeepLine runs its steps and leaves the line to the
// other rules.
const StageRules kChoicesA[] = {
    { { kStageFord }, {
        { Then, { Is(28, 1) }, 22 },
        { Else, {}, 21 } } },
    { { kStageBellField }, {
        { Then, { Is(32, 1) }, 31 },
        { Else, {}, 30 },
        { Then, { Is(33, 1), Not(34, 1) }, 33 },
        { Then, { Is(38, 1) }, 85 },
        { Else, { Is(53, 3) }, 14 } } },
    { { kStageWalledOrchard }, {
        { Then, { Not(37, 1) }, kKeepLine, { On(&D::wandererB), AltHeader(kCharacterB) } },
        { Then, { Is(kSlotSecondAErrand, 3) }, 34, { On(&D::spawnPoint7) } },
        { Else, { Is(37, 1) }, 38, { On(&D::wandererB) } },
        { Else, {}, 37 } } },
    { { kStageLampRoom }, {
        { Then, {}, 32 } } },
    { { kStageOrchardWellOpen, kStageOrchard }, {
        { Then, { Is(58, 1) }, 130 },
        { Else, { Is(87, 0) }, 155 },
        { Else, { Is(58, 0) }, 17 },
        { Else, { Is(51, 0) }, 16 },
        { Else, {}, 39 },
        { Then, { Is(51, 1) }, 131 },
        { Then, { Is(58, 3), Is(51, 3), Is(76, 0) }, 18 },
        { Then, { Is(58, 3), Is(51, 3), Is(76, 1), Is(kSlotWellFollower, 0) }, 98 } } },
    { { kStageOrchardGateOpen }, {
        { Then, { Is(kSlotSecondAErrand, 3) }, 44, { Walk(kCharacterA, 2) } },
        { Else, { Is(kSlotSecondAErrand, 1) }, 43 },
        { Else, {}, 40 },
        { Then, {}, kKeepLine, { On(&D::wandererA) } } } },
    { { kStageHubGateOpen, kStageHub }, {
        { Then, { Below(kSlotTally, 3) }, 198 },
        { Else, { Is(kSlotHubGarden, 3) }, 88 },
        { Else, { Not(43, 0) }, 76 },
        { Else, { InStage(kStageHubGateOpen) }, 47 },
        { Then, { Is(83, 0) }, 151 },
        { Then, { Above(17, 5) }, 196, { Set(17, 0), CountUp(10) } },
        { Then, { Above(18, 1) }, 127, { Set(18, 0) } },
        { Then, { Is(kSlotFordNet, 1), Is(61, 0) }, 101 } } },
    { { kStageLighthouseSteps }, {
        { Then, { Is(77, 1) }, 156 },
        { Else, {}, 176 } } },
    { { kStageMill }, {
        { Then, { Is(58, 0) }, 99 },
        { Else, { Not(88, 0) }, 159 },
        { Else, {}, 55 } } },
    { { kStageHarbour }, {
        { Then, { Is(kSlotFordNet, 1) }, 163 },
        { Then, { Is(kSlotCliffsStory, 1), Is(33, 1) }, 97 },
        { Then, { Is(50, 1), Is(63, 0) }, 103 },
        { Then, { Is(78, 0), Is(90, 0) }, 162 },
        { Then, { Is(kSlotHarbourFilled, 1) }, 179 } } },
    // The tally caption, once: slot 97 leaves 0 here. Slot 75 is 3 when it fires, so the last
    // rule belongs to the otherwise branch alone.
    { { kStageCliffs }, {
        { Then, { Is(75, 3), Is(kSlotCaveCart, 3), Is(97, 0), Test(NoOpenLineA) }, 191, { CountUp(6), TallyCaption(), Save(97, 2) } },
        { Else, { Is(kSlotCaveCart, 1) }, 132 },
        { Else, { Is(97, 1) }, 192 },
        { Then, { Is(75, 1) }, 197 } } },
    { { kStageCave }, {
        { Then, { Is(80, 0) }, 58 },
        { Else, { Is(43, 1) }, 178 },
        { Then, { Is(33, 1), Is(kSlotCliffsStory, 0) }, 12 } } },
    { { kStageCaveOtherC }, {
        { Then, { Is(57, 3) }, 0 },
        { Else, {}, 59 },
        { Then, { Is(33, 1), Is(kSlotCliffsStory, 0) }, 12 } } },
    { { kStageCaveSidePassage }, {
        { Then, {}, 60 } } },
    { { kStageWindmillHill }, {
        { Then, { Is(33, 1), Not(kSlotOrchardGate, 1) }, 169 },
        { Then, { Test(IsAltCharacterA), Is(kSlotSecondAErrand, 3), Not(kSlotOrchardWell, 1) }, 190 },
        { Else, { Test(IsAltCharacterA) }, 189 },
        { Else, { Is(96, 0) }, 174 } } },
};

const LineRow kEffectsA[] = {
    { { 12 }, { Save(kSlotCliffsStory, 1), StageTail() } },
    { { 21 }, { Save(28, 1), Event(EventStory01), Start(&D::DelayedCompanionWalk), StageTail() } },
    { { 58 }, { Save(80, 1), On(&D::spawnPoint6), PatrolTail() } },
    { { 156 }, { Save(77, 3), PatrolTail() } },
    { { 174 }, { Save(96, 1), PatrolTail() } },
    { { 192 }, { Save(97, 3), PatrolTail() } },
    { { 197 }, { Save(75, 3), PatrolTail() } },
    { { 30 }, { Save(31, 1), Save(32, 1), Event(EventStory02), LineObject(kCharacterA), PatrolTail() } },
    { { 31 }, { Save(31, 1), Save(32, 1), Event(EventStory02), Walk(kCharacterA, 1), LineObject(kCharacterA) } },
    { { 33 }, { Save(33, 1), Save(34, 1), Event(EventStory03), LineObject(kCharacterA), StageTail(), PatrolTail() } },
    { { 32 }, { Save(33, 1), Event(EventStory04), Save(82, 3), StageTail() } },
    { { 85, 14 }, { LineObject(kCharacterA), PatrolTail() } },
    { { 18 }, { Save(76, 1), Event(EventStory05), Call(SwapSwitchObjectSet), Save(85, 3), Cue(7) } },
    { { 37 }, { Save(37, 1), Event(EventStory06) } },
    { { 43 }, { Save(kSlotSecondAErrand, 3), Event(EventStory07), Start(&D::CompanionFetchA), StageTail() } },
    { { 55 }, { Save(88, 1), Caption(CaptionStory01), PatrolTail() } },
    { { 76 }, { Save(kSlotHubGarden, 1), Event(EventStory08), PatrolTail() } },
    { { 97 }, { Save(kSlotCliffsStory, 3), Caption(CaptionStory02), Cue(34), LineObject(kCharacterB), Off(&D::altCharacterAModel),
                PatrolTail() } },
    { { 98 }, { Save(kSlotWellFollower, 1), Event(EventStory09), Off(&D::wandererC), StageTail() } },
    { { 99 }, { Save(58, 1), Event(EventStory10), StageTail() } },
    { { 101 }, { Save(kSlotFordNet, 3), Save(61, 1), Event(EventStory11), StageTail() } },
    { { 103 }, { Save(50, 3), Save(63, 1), Event(EventStory12), StageTail() } },
    { { 130 }, { Save(58, 3), Caption(CaptionStory03), Cue(34), Event(EventStory13), Call(ApplySwitchProgress) } },
    { { 131 }, { Save(51, 3), Caption(CaptionStory04), Cue(34), Event(EventStory14), Call(ApplySwitchProgress) } },
    { { 132 }, { Save(kSlotCaveCart, 3), Save(62, 1), Event(EventStory15), StageTail() } },
    { { 151 }, { Save(83, 1), Event(EventStory16), PatrolTail() } },
    { { 155 }, { Save(87, 1), PatrolTail() } },
    { { 162 }, { Save(90, 1), Caption(CaptionStory05), PatrolTail() } },
    { { 179 }, { Save(kSlotHarbourFilled, 3), PatrolTail() } },
};

// Applied after the choice, just before the line is shown, and it overrides whatever was chosen.
// In the road's end stage no rule is listed, so the choice is 0 and 200 is shown. Effects are
// looked up by the replaced number, so giving one of these lines a row in kEffectsA would take
// away its default patrol unless the row ends with the patrol tail.
const ShownInStage kShownInStageA[] = { { kStageRoadsEnd, 200 }, { kStageCliffPath, 201 }, { kStageFerryLanding, 62 } };

const StageRules kChoicesB[] = {
    { { kStageCaveOtherC, kStageCave }, {
        { Then, { Is(79, 0) }, 23 },
        { Else, { Is(30, 1) }, 93 },
        { Then, { Is(28, 1), Not(29, 1) }, 24 } } },
    { { kStageCaveSidePassage }, {
        { Then, { Not(43, 1) }, 47 },
        { Else, { Not(44, 1) }, 48 } } },
    { { kStageCliffs }, {
        { Then, { Is(70, 1) }, 95 },
        { Else, { Is(kSlotErrandsOfC, 3) }, 195 },
        { Then, { Is(33, 1), Is(kSlotCliffsStory, 0) }, 12 },
        { Then, { Test(LowNearAnimatedProp), Is(70, 3), Not(31, 1) }, 28 } } },
    { { kStageWalledOrchard }, {
        { Then, { Is(93, 0) }, 167 },
        { Else, { Is(67, 0) }, 107 },
        { Else, { Is(37, 1) }, 185 } } },
    { { kStageFord }, {
        { Then, { Is(kSlotLampStory, 1) }, 36 },
        { Else, { Not(35, 1) }, 35 } } },
    { { kStageFordRaftMoored }, {
        { Then, { Is(kSlotOrchardGate, 1) }, 161 },
        { Else, {}, 42 } } },
    { { kStageHarbour }, {
        { Then, { Is(kSlotCliffsStory, 0) }, 165 },
        { Then, { Is(50, 1), Is(63, 0) }, 103 },
        { Then, { Is(kSlotHarbourFilled, 1) }, 179 },
        { Else, { Is(91, 0) }, 164 },
        { Then, { Is(kSlotCliffsStory, 1), Is(33, 1) }, 97 },
        { Then, { Is(59, 3) }, 102 } } },
    { { kStageWindmillHill }, {
        { Then, { AtLeast(11, 6) }, 186 },
        { Then, { Is(64, 3), Is(65, 0) }, 105 },
        { Then, { Is(64, 0), Is(65, 0) }, 78 },
        { Then, { Is(64, 1) }, 133 },
        { Then, { Is(33, 1), Is(kSlotCliffsStory, 0) }, 12 },
        { Then, { Is(kSlotSecondAErrand, 3), Not(kSlotOrchardWell, 1) }, 46 },
        { Then, { Is(55, 1) }, 182 } } },
    { { kStageOrchardWellOpen, kStageOrchard }, {
        { Then, { Is(63, 1) }, 129 },
        { Else, { Is(86, 0) }, 153 } } },
    { { kStageOrchardGateOpen }, {
        { Then, {}, 64 } } },
    { { kStageHub }, {
        { Then, { Is(100, 3), Is(kSlotOrchardGate, 0) }, 199 },
        { Then, { Is(68, 1) }, 126 },
        { Else, { Is(kSlotHubGarden, 3) }, 87 },
        { Else, { Not(43, 0) }, 171 },
        { Then, { Not(100, 3), Is(82, 0) }, 150 },
        { Then, { Is(82, 3) }, 177 } } },
    { { kStageHubGateOpen }, {
        { Then, {}, 188 } } },
    { { kStageLighthouseSteps }, {
        { Then, { Is(69, 3), Is(47, 1) }, 116 },
        { Then, { Is(69, 3), Is(61, 1) }, 117 },
        { Then, { Is(69, 3), Is(kSlotWellFollower, 1) }, 118 },
        { Then, { Is(69, 3), Test(TwoOfThreeFound) }, 119 },
        { Then, { Is(69, 3), Is(47, 1), Is(61, 1), Is(kSlotWellFollower, 1) }, 120 },
        { Then, { Is(47, 3), Is(61, 3), Is(kSlotWellFollower, 3), Is(kSlotErrandsOfC, 0) }, 121 },
        { Then, { Is(69, 0) }, 194 },
        { Else, { Is(69, 2) }, 194 },
        { Else, { Is(kSlotErrandsOfC, 3) }, 158 },
        { Else, { Is(kSlotErrandsOfC, 1) }, 137 },
        { Then, { Is(69, 1) }, 115 } } },
    { { kStageMill }, {
        { Then, { Is(67, 1) }, 114 },
        { Else, { Is(89, 0) }, 67 },
        { Then, { Is(58, 0), Is(kSlotOrchardGate, 1) }, 54 } } },
    { { kStageFerryLanding }, {
        { Then, { Is(95, 0) }, 69 },
        { Else, { Is(kSlotFerrymanWork, 1) }, 204 },
        { Else, {}, 170 } } },
    { { kStageBellField }, {
        { Then, {}, 113 } } },
    { { kStageRoadsEnd }, {
        { Then, { Is(kSlotMendedBridge, 1) }, 205 },
        { Else, {}, 202 } } },
};

const LineRow kEffectsB[] = {
    { { 12 }, { Save(kSlotCliffsStory, 1),
                If(InStage(kStageWindmillHill), 2), Save(kSlotCliffsStory, 1), Panel(kCharacterB, &D::altCharacterC),
                StageTail(),
                If(NotInStage(kStageWindmillHill), 1), PatrolTail() } },
    { { 23 }, { Save(79, 1), PatrolTail() } },
    { { 24 }, { Save(29, 1), Save(100, 1), Caption(CaptionStory06), Event(EventStory17), Call(UnlockSpriteVariant3),
                StageTail(), PatrolTail() } },
    { { 54 }, { Save(58, 1), StageTail() } },
    { { 67 }, { Save(89, 1), Save(89, 1), PatrolTail() } },
    { { 69 }, { Save(95, 1), PatrolTail() } },
    { { 95 }, { Save(70, 3), On(&D::spawnPoint3), Start(&D::RepeatCompanionWalk) } },
    { { 103 }, { Save(50, 3), Save(63, 1), Caption(CaptionStory07), Event(EventStory12) } },
    { { 115 }, { Save(69, 3), Caption(CaptionStory08), Cue(34), Event(EventStory18), Call(SwitchOffActivation), PatrolTail() } },
    { { 116, 117, 118, 119, 120 }, {
        If(Is(47, 1), 2), Save(47, 3), Caption(CaptionStory09),
        If(Is(61, 1), 2), Save(61, 3), Caption(CaptionStory10),
        If(Is(kSlotWellFollower, 1), 2), Save(kSlotWellFollower, 3), Caption(CaptionStory11),
        Cue(34), Call(ApplyActivationProgress),
        If(Is(73, 0), 2), Save(73, 1), Call(StartActivationMover),
        PatrolTail() } },
    { { 28 }, { Call(BeginPlacement), LineObject(kCharacterB), Event(EventStory19) } },
    { { 126 }, { Save(68, 0), PatrolTail() } },
    { { 129 }, { Save(63, 3), Event(EventStory20), Call(ApplySwitchProgress), PatrolTail() } },
    { { 137 }, { If(Is(kSlotErrandsOfC, 1), 8), Save(kSlotErrandsOfC, 3), Off(&D::altCharacterA), Off(&D::altCharacterB),
                 On(&D::altCharacterC), On(&D::animatedProp), Cue(7), Cue(32), Event(EventStory21),
                 PatrolTail() } },
    { { 150 }, { Save(82, 1), PatrolTail() } },
    { { 153 }, { Save(86, 1), PatrolTail() } },
    { { 167 }, { Save(93, 1), PatrolTail() } },
    { { 171 }, { Save(kSlotHubGarden, 1), Event(EventStory08), PatrolTail() } },
    { { 177 }, { Save(82, 2), PatrolTail() } },
    { { 194 }, { If(Not(69, 2), 1), Save(69, 2), PatrolTail() } },
    { { 204 }, { Save(kSlotFerrymanWork, 3), Caption(CaptionStory12), Cue(34), Save(kSlotMendedBridge, 1), On(&D::stageProp5),
                 PatrolTail() } },
    { { 205 }, { Save(kSlotMendedBridge, 3), Caption(CaptionStory13), On(&D::stageProp3), Off(&D::stageProp4), Cue(34),
                 On(&D::animatedProp), PatrolTail() } },
    { { 182 }, { Save(55, 3), Caption(CaptionStory14), Cue(34), PatrolTail() } },
    { { 186 }, { Set(11, 0), CountUp(6), PatrolTail() } },
    { { 35 }, { Save(35, 1), Event(EventStory22), StageTail() }, { kStageFordRaftMoored, kStageFord } },
    { { 36 }, { Save(kSlotLampStory, 3), Caption(CaptionStory15), Cue(34), Call(ApplyProximityFlags), LineObject(kCharacterB),
                Event(EventStory23), PatrolTail() }, { kStageFordRaftMoored, kStageFord } },
    { { 46 }, { Save(kSlotOrchardWell, 1), Event(EventStory24), StageTail() } },
    { { 48 }, { Save(44, 1), On(&D::spawnPoint5), PatrolTail() } },
    { { 78, 105 }, { Save(65, 1), Panel(kCharacterB, &D::altCharacterB), StageTail() } },
    { { 97 }, { Save(kSlotCliffsStory, 3), Caption(CaptionStory02), Cue(34), LineObject(kCharacterB), Off(&D::altCharacterAModel),
                PatrolTail() } },
    { { 102 }, { Save(59, 2), Caption(CaptionStory16), Cue(34), On(&D::spawnPoint7), PatrolTail() } },
    { { 107 }, { Save(67, 1), StageTail() } },
    { { 114 }, { Save(67, 3), Caption(CaptionStory17), Cue(34), PatrolTail() } },
    { { 133 }, { Save(64, 3), Caption(CaptionStory18), On(&D::stageProp3), Cue(34), PatrolTail() } },
    { { 164 }, { Save(91, 1), PatrolTail() } },
    { { 179 }, { Save(kSlotHarbourFilled, 3), PatrolTail() } },
};

const StageRules kChoicesC[] = {
    { { kStageCave }, {
        { Then, { Below(14, 12) }, 146 },
        { Else, { AtMost(15, 3) }, 146 },
        { Else, { AtLeast(13, 6) }, 149 },
        { Else, { Above(12, 5) }, 148 },
        { Then, { Above(14, 11), Above(15, 3), Is(92, 1) }, 106 },
        { Then, { Is(55, 1) }, 180 },
        { Then, { Is(29, 1), Is(68, 0) }, 26 },
        { Then, { Is(81, 0) }, 147 },
        { Else, { Is(64, 1) }, 133 } } },
    { { kStageCaveOtherC }, {
        { Then, { Is(30, 1) }, 92 },
        { Else, { Is(57, 1) }, 135 },
        { Else, {}, 75 } } },
    { { kStageCaveSidePassage }, {
        { Then, { Is(43, 1) }, 144 },
        { Else, {}, 47 } } },
    // With slot 85 at 3 or slot 68 at 1: 126 or 175; otherwise 154, or 70 and the tally routine.
    { { kStageOrchard }, {
        { Then, { Is(68, 1) }, 126 },
        { Else, { Is(85, 3) }, 175 },
        { Else, { Below(kSlotTally, 4) }, 154 },
        { Else, { Test(LineOpenC) }, 154 },
        { Else, {}, 70, { Call(StartShowAndDecrementCounter) } } } },
    { { kStageOrchardGateOpen }, {
        { Then, {}, 71 } } },
    { { kStageHub }, {
        { Then, { Is(84, 0) }, 152 },
        { Then, { Is(56, 1), Is(57, 0) }, 100 } } },
    { { kStageHubWellOpen, kStageHubGateOpen }, {
        { Then, {}, 108 } } },
    { { kStageFordRaftMoored, kStageFord }, {
        { Then, { Is(kSlotCompanionAtSpawn, 1) }, 203 },
        { Else, { Is(64, 0) }, 104 },
        { Else, { AtLeast(13, 6) }, 149 },
        { Else, { InStage(kStageFordRaftMoored) }, 13 },
        { Else, {}, 73 } } },
    { { kStageCliffs }, {
        { Then, { Is(92, 0) }, 166 },
        { Else, { Is(66, 1) }, 112 } } },
    // The first three rules make the line the last rule falls back to.
    { { kStageWindmillHill }, {
        { Then, {}, 173 },
        { Then, { Is(37, 1), Is(43, 0) }, 184 },
        { Then, { Is(kSlotOrchardGate, 1), Is(kSlotSecondAErrand, 0) }, 185 },
        { Then, { Is(94, 0) }, 172 },
        { Else, { Is(67, 0) }, 107 },
        { Else, { Is(37, 0) }, 0 } } },
    { { kStageWalledOrchard }, {
        { Then, { Is(78, 1), Not(59, 0) }, 56 },
        { Else, { Is(78, 1) }, 110 },
        { Else, {}, 108 } } },
    { { kStageLighthouseSteps }, {
        { Then, { Is(kSlotErrandsOfC, 3) }, 157 },
        { Else, {}, 109 },
        { Then, { Is(kSlotErrandsOfC, 3), Is(53, 1) }, 139 },
        { Then, { Is(72, 0), Is(kSlotOrchardGate, 1) }, 111 },
        { Then, { Is(48, 1) }, 123 },
        { Else, { Is(62, 1) }, 122 },
        { Then, { Is(62, 1), Is(48, 1) }, 124 },
        { Then, { Is(62, 3), Is(48, 3), Is(kSlotErrandsOfC, 0) }, 125 },
        { Then, { Is(62, 3), Is(48, 3), Is(47, 3), Is(61, 3), Is(kSlotWellFollower, 3), Is(kSlotErrandsOfC, 0) }, 136 } } },
    { { kStageHarbour }, {
        { Then, { Not(78, 1) }, 140 },
        { Else, { Not(59, 0) }, 140 },
        { Else, {}, 110 } } },
};

const LineRow kEffectsC[] = {
    { { 26 }, { Save(68, 1), StageTail(), PatrolTail() } },
    { { 74 }, {} },
    { { 92 }, { Save(30, 3), Caption(CaptionStory19), Cue(34), PatrolTail() } },
    { { 100 }, { Save(57, 1), Event(EventStory25), StageTail() } },
    { { 104 }, { Save(64, 1), StageTail() } },
    { { 106 }, { Save(66, 1), Set(14, 0), Set(15, 0), Panel(kCharacterC, &D::altCharacterB), StageTail(), PatrolTail() } },
    { { 107 }, { Save(67, 1), StageTail() } },
    { { 110 }, { Save(59, 1), Start(&D::CompanionFetchB), StageTail() } },
    { { 111 }, { Save(72, 1), StageTail() } },
    { { 112 }, { Save(66, 3), Caption(CaptionStory20), Cue(34), PatrolTail() } },
    { { 122, 123, 124 }, {
        If(Is(62, 1), 2), Save(62, 3), Caption(CaptionStory21),
        If(Is(48, 1), 2), Save(48, 3), Caption(CaptionStory22),
        Cue(34), Call(ApplyActivationProgress), On(&D::wandererA),
        PatrolTail() } },
    { { 126 }, { Save(68, 0), PatrolTail() } },
    { { 133 }, { Save(64, 3), Caption(CaptionStory18), Cue(34), PatrolTail() } },
    { { 135 }, { Save(57, 3), Save(100, 3), Event(EventStory26), Caption(CaptionStory23), Cue(34), PatrolTail() } },
    { { 136 }, { If(Is(kSlotErrandsOfC, 0), 6), Save(kSlotErrandsOfC, 1), Off(&D::routeProp), On(&D::altCharacterA), Cue(23),
                 Save(77, 3), Event(EventStory27), PatrolTail() } },
    { { 139 }, { Save(53, 3), PatrolTail() } },
    { { 147 }, { Save(81, 1), PatrolTail() } },
    { { 148 }, { Set(12, 0), PatrolTail() } },
    { { 149 }, { Set(13, 0), PatrolTail() } },
    { { 152 }, { Save(84, 1), PatrolTail() } },
    { { 166 }, { Save(92, 1), PatrolTail() } },
    { { 172 }, { Save(94, 1), PatrolTail() } },
    { { 175 }, { Save(85, 2), PatrolTail() } },
    { { 180 }, { Save(55, 3), Caption(CaptionStory14), Cue(34), Save(55, 3), PatrolTail() } },
    { { 203 }, { Save(kSlotCompanionAtSpawn, 3), Caption(CaptionStory24), Cue(34), On(&D::stageProp5) } },
};
}

// The position is the character number, so the order must stay characterA, characterB, characterC.
// CharacterB and characterC have no replacements at show time, and their chosen line is shown as
// it is. The tables above are private to this source and reached through this array; extern is
// needed in the definition unless an earlier declaration has it, because a const at namespace
// scope is otherwise local to its source.
extern const CharacterLines kCharacterLines[3] = {
    { kChoicesA, kEffectsA, kShownInStageA },
    { kChoicesB, kEffectsB, {} },
    { kChoicesC, kEffectsC, {} },
};
}
