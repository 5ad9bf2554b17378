#pragma once
// The characters' line tables as plain records: per stage, the ordered rules that choose a line;
// per line, the ordered steps of its effects and tails. Only the line interpreter reads them.
#include <initializer_list>
#include <span>

#include "managed/game/story-director/StoryDirector.h"

namespace StoryLineTables
{
using Field = VorelEngine::GameObject* StoryDirector::*;
using Routine = System::Collections::IEnumerator* (StoryDirector::*)();
using Check = bool (*)(StoryDirector&);
using Action = void (*)(StoryDirector&);

enum class Source : uint8_t
{
    Always,   // an unused place of a condition
    Slot,     // progress slot `number`
    Stage,    // the director's stage
    Check,    // a test of its own
};
enum class Compare : uint8_t { Eq, Ne, Lt, Gt, Ge, Le };

// One test of a condition.
struct Term
{
    Source source = Source::Always;
    Compare compare = Compare::Eq;
    int16_t number = 0;
    int16_t value = 0;
    Check check = nullptr;
};

constexpr Term Is(int16_t slot, int16_t value) { return { Source::Slot, Compare::Eq, slot, value }; }
constexpr Term Not(int16_t slot, int16_t value) { return { Source::Slot, Compare::Ne, slot, value }; }
constexpr Term Below(int16_t slot, int16_t value) { return { Source::Slot, Compare::Lt, slot, value }; }
constexpr Term Above(int16_t slot, int16_t value) { return { Source::Slot, Compare::Gt, slot, value }; }
constexpr Term AtLeast(int16_t slot, int16_t value) { return { Source::Slot, Compare::Ge, slot, value }; }
constexpr Term AtMost(int16_t slot, int16_t value) { return { Source::Slot, Compare::Le, slot, value }; }
constexpr Term InStage(int16_t stage) { return { Source::Stage, Compare::Eq, 0, stage }; }
constexpr Term NotInStage(int16_t stage) { return { Source::Stage, Compare::Ne, 0, stage }; }
constexpr Term Test(Check check) { return { Source::Check, Compare::Eq, 0, 0, check }; }

// All of its terms hold, tested in order; an empty condition always holds.
struct Condition
{
    static constexpr int kMaxTerms = 6;
    Term terms[kMaxTerms];
};

enum class Op : uint8_t
{
    SaveSlot,        // slot a := b, and its preference
    SetSlot,         // slot a := b in memory
    Caption,         // the literal
    TallyCaption,    // the tally and its suffix
    Event,           // the story event of the literal
    Cue,             // sound cue a
    Show,            // the field's object
    Hide,
    ShowLineObject,  // the lineObject of character a's overlay
    SetPanel,        // character a's overlay panel := the field's object
    AltHeader,       // character a's overlay header reads TextHeaderAlt
    Walk,            // character a walks to waypoint b
    Start,           // the routine, on the director
    CountUp,         // CountUpCaption with a steps, on the director
    Call,            // the action
    If,              // the next b steps run only when the guard holds; not nested
    StageTail,       // the speaker's stage panel, cue 33 and the idle gesture
    PatrolTail,      // the speaker's patrol routine
};

struct Step
{
    Op op;
    int32_t a = 0;
    int32_t b = 0;
    GameLiteral literal = {};
    Field field = nullptr;
    Routine routine = nullptr;
    Action action = nullptr;
    Term guard = {};
};

constexpr Step Save(int32_t slot, int32_t value) { return { Op::SaveSlot, slot, value }; }
constexpr Step Set(int32_t slot, int32_t value) { return { Op::SetSlot, slot, value }; }
constexpr Step Caption(GameLiteral caption) { return { .op = Op::Caption, .literal = caption }; }
constexpr Step TallyCaption() { return { Op::TallyCaption }; }
constexpr Step Event(GameLiteral event) { return { .op = Op::Event, .literal = event }; }
constexpr Step Cue(int32_t cue) { return { Op::Cue, cue }; }
constexpr Step On(Field field) { return { .op = Op::Show, .field = field }; }
constexpr Step Off(Field field) { return { .op = Op::Hide, .field = field }; }
constexpr Step LineObject(int32_t character) { return { Op::ShowLineObject, character }; }
constexpr Step Panel(int32_t character, Field field) { return { .op = Op::SetPanel, .a = character, .field = field }; }
constexpr Step AltHeader(int32_t character) { return { Op::AltHeader, character }; }
constexpr Step Walk(int32_t character, int32_t waypoint) { return { Op::Walk, character, waypoint }; }
constexpr Step Start(Routine routine) { return { .op = Op::Start, .routine = routine }; }
constexpr Step CountUp(int32_t steps) { return { Op::CountUp, steps }; }
constexpr Step Call(Action action) { return { .op = Op::Call, .action = action }; }
constexpr Step If(Term guard, int32_t steps) { return { .op = Op::If, .b = steps, .guard = guard }; }
constexpr Step StageTail() { return { Op::StageTail }; }
constexpr Step PatrolTail() { return { Op::PatrolTail }; }

// A rule of a stage's choice. Rules run in order; a Then rule starts a chain, an Else rule is
// tried only while no rule of its chain has fired. A rule that fires runs its effects and sets
// the line.
enum class Flow : uint8_t { Then, Else };
constexpr int32_t kKeepLine = -1;   // a rule that only acts

struct Rule
{
    Flow flow;
    Condition condition;
    int32_t line;
    std::initializer_list<Step> effects = {};
};

struct StageRules
{
    std::initializer_list<int32_t> stages;
    std::initializer_list<Rule> rules;
};

// The effects of the listed lines; with stages given, only in those stages.
struct LineRow
{
    std::initializer_list<int32_t> lines;
    std::initializer_list<Step> steps;
    std::initializer_list<int32_t> stages = {};
};

// A line that replaces the chosen one at show time in a stage.
struct ShownInStage
{
    int32_t stage;
    int32_t line;
};

struct CharacterLines
{
    std::span<const StageRules> choices;
    std::span<const LineRow> effects;
    std::span<const ShownInStage> shownInStage;
};

// characterA, characterB and characterC.
extern const CharacterLines kCharacterLines[3];
}
