// The one interpreter of the characters' line tables: conditions against the progress slots and
// the stage, the chains of a stage's choice, and the effect steps with their guards and tails.
#include "managed/game/story-director/lines/StoryLines.h"

#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-director/lines/StoryLineTables.h"
#include "managed/game/story-world/StoryActions.h"
#include "managed/game/story-world/camera-and-effects/CameraControllers.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/game/story-world/overlays/NarrationOverlay.h"
#include "managed/ui-package/text/Text.h"

using namespace VorelEngine;
using namespace StoryLineTables;
using Game::Need;

namespace
{
constexpr int32_t kStageTailCue = 33;   // with the speaker's stage panel

// Rows are indexed by character number, so their order must match kCharacterA, kCharacterB and
// kCharacterC. The pointers to members let one interpreter read the fields of whichever character
// it is given.
const StoryLines::CharacterFields kFields[3] = {
    { &StoryDirector::characterA, &StoryDirector::characterAModel, &StoryDirector::narrationOpenA, &StoryDirector::PatrolToggleA },
    { &StoryDirector::characterB, &StoryDirector::characterBModel, &StoryDirector::narrationOpenB, &StoryDirector::PatrolToggleB },
    { &StoryDirector::characterC, &StoryDirector::characterCModel, &StoryDirector::narrationOpenC, &StoryDirector::PatrolToggleC },
};

// A character number outside 0 ... 2 is an index error, as an array index is.
int32_t Checked(int32_t character)
{
    // The check comes before either three-row table is indexed, so -1 or 3 raises here instead of
    // reading past the array.
    if (character < StoryLines::kCharacterA || character > StoryLines::kCharacterC)
        OrvaneRaiseIndexOutOfRange();
    return character;
}

const CharacterLines& LinesOf(int32_t character)
{
    return kCharacterLines[Checked(character)];
}

bool Holds(const Term& term, StoryDirector& director)
{
    int32_t actual = 0;
    switch (term.source)
    {
    // A default Term has this source, so the unused places of a short condition pass without a
    // comparison.
    case Source::Always: return true;
    // The test's own result decides; compare, number and value play no part.
    case Source::Check: return term.check(director);
    case Source::Slot: actual = StoryGlobals::Slot(term.number); break;
    case Source::Stage: actual = director.stage; break;
    }
    switch (term.compare)
    {
    case Compare::Eq: return actual == term.value;
    case Compare::Ne: return actual != term.value;
    case Compare::Lt: return actual < term.value;
    case Compare::Gt: return actual > term.value;
    case Compare::Ge: return actual >= term.value;
    case Compare::Le: return actual <= term.value;
    }
    return false;
}

bool Holds(const Condition& condition, StoryDirector& director)
{
    // The first failing term ends the test, so a Check placed after a slot term is called only
    // when that slot term holds.
    for (const Term& term : condition.terms)
    {
        if (!Holds(term, director))
            return false;
    }
    return true;
}

bool Listed(std::initializer_list<int32_t> values, int32_t value)
{
    for (int32_t listed : values)
    {
        if (listed == value)
            return true;
    }
    return false;
}

// The first entry that lists the stage wins, and a later entry with the same stage is never
// reached. Null means the character has no rules for the stage.
const StageRules* RulesOfStage(const CharacterLines& lines, int32_t stage)
{
    for (const StageRules& choice : lines.choices)
    {
        if (Listed(choice.stages, stage))
            return &choice;
    }
    return nullptr;
}

GameObject* CharacterObject(StoryDirector& director, int32_t character)
{
    return director.*StoryLines::FieldsOf(character).object;
}

void RunStageTail(StoryDirector& director, int32_t speaker)
{
    // The overlay is resolved first, so a missing one raises before the cue plays or the idle
    // fields change.
    StoryLines::OverlayOf(director, speaker)->ShowForStage();
    director.PlayCue(kStageTailCue);
    Need(director.GetComponent<TargetFacer>())->limitYaw = true;
    director.StartCoroutine(director.ClearFacingTarget());
    // The idle gesture of this frame's end plays the first gesture.
    director.idleFrames = 501;
    director.idleVariant = 0;
}

// Most steps name their target in step.a, which may be another character than the speaker. Only
// the two tails use the speaker, so the same tail step fits any character's rows.
void RunStep(const Step& step, StoryDirector& director, int32_t speaker)
{
    switch (step.op)
    {
    case Op::SaveSlot: director.SaveSlot(step.a, step.b); break;
    case Op::SetSlot: StoryGlobals::Slot(step.a) = step.b; break;
    case Op::Caption: director.PostCaption(step.literal); break;
    case Op::TallyCaption: director.PostCaption(TallyText()); break;
    case Op::Event: director.SendStoryEvent(step.literal); break;
    case Op::Cue: director.PlayCue(step.a); break;
    case Op::Show: Game::Show(director.*step.field); break;
    case Op::Hide: Game::Hide(director.*step.field); break;
    case Op::ShowLineObject: Game::Show(StoryLines::OverlayOf(director, step.a)->lineObject); break;
    case Op::SetPanel: StoryLines::OverlayOf(director, step.a)->panel = director.*step.field; break;
    case Op::AltHeader: Need(StoryLines::OverlayOf(director, step.a)->headerLabel)->set_text(GameText(TextHeaderAlt)); break;
    case Op::Walk: Need(Need(CharacterObject(director, step.a))->GetComponent<NavCharacter>())->WalkToWaypoint(step.b); break;
    case Op::Start: director.StartCoroutine((director.*step.routine)()); break;
    case Op::CountUp: director.StartCoroutine(StoryDirector::CountUpCaption(step.a)); break;
    case Op::Call: step.action(director); break;
    // RunSteps handles guards itself, since only it can skip the steps that follow.
    case Op::If: break;
    case Op::StageTail: RunStageTail(director, speaker); break;
    case Op::PatrolTail: director.StartCoroutine((director.*StoryLines::FieldsOf(speaker).patrol)()); break;
    }
}

void RunSteps(std::initializer_list<Step> steps, StoryDirector& director, int32_t speaker)
{
    // Counts the steps still to pass over after a failed guard. With If(guard, 2), Cue, Save,
    // PatrolTail and a guard that fails, it goes 2, 1, 0 and only PatrolTail runs.
    int32_t skipped = 0;
    for (const Step& step : steps)
    {
        // Tested before the op, so an If inside a skipped run counts as one plain step and its
        // guard is not evaluated.
        if (skipped > 0)
        {
            --skipped;
            continue;
        }
        // A guard is tested when it is reached, so it sees slots that earlier steps of the same
        // list have changed.
        if (step.op != Op::If)
            RunStep(step, director, speaker);
        else if (!Holds(step.guard, director))
            skipped = step.b;
    }
}
}

namespace StoryLines
{
const CharacterFields& FieldsOf(int32_t character)
{
    return kFields[Checked(character)];
}

NarrationOverlay* OverlayOf(StoryDirector& director, int32_t character)
{
    // Looked up on each call, so a step acts on the object the director's field holds at that
    // moment.
    return Need(Need(CharacterObject(director, character))->GetComponent<NarrationOverlay>());
}

int32_t ChooseLine(StoryDirector& director, int32_t character)
{
    const StageRules* choice = RulesOfStage(LinesOf(character), director.stage);
    if (choice == nullptr)
        return 0;
    int32_t line = 0;
    bool chainFired = false;
    for (const Rule& rule : choice->rules)
    {
        if (rule.flow == Flow::Then)
            chainFired = false;
        else if (chainFired)
            continue;
        if (!Holds(rule.condition, director))
            continue;
        // Set for kKeepLine rules too, so a rule that only acts still closes its chain to the Else
        // rules after it.
        chainFired = true;
        // Effects run before the next rule is tested, so a slot saved here can change which later
        // rules fire. Reordering rules can therefore change both the line and the effects.
        RunSteps(rule.effects, director, character);
        if (rule.line != kKeepLine)
            line = rule.line;
    }
    return line;
}

int32_t LineAtShowTime(const StoryDirector& director, int32_t character, int32_t line)
{
    for (const ShownInStage& shown : LinesOf(character).shownInStage)
    {
        // The stage alone decides; the chosen line is replaced whatever it was, 0 included.
        if (shown.stage == director.stage)
            return shown.line;
    }
    return line;
}

void RunLineEffects(StoryDirector& director, int32_t character, int32_t line)
{
    for (const LineRow& row : LinesOf(character).effects)
    {
        // An empty stage list matches every stage. As the first match ends the search, a row
        // limited to certain stages must stand before a general row for the same line.
        if (!Listed(row.lines, line) || (row.stages.size() != 0 && !Listed(row.stages, director.stage)))
            continue;
        // The row's own steps must include any tail it wants, because the patrol below is not
        // added after a match.
        RunSteps(row.steps, director, character);
        return;
    }
    RunStep(PatrolTail(), director, character);
}
}
