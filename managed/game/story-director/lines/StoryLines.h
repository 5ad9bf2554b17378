#pragma once
// What the three story characters say and what their lines do: the line each one's choice picks
// from the stage and the progress slots, and the ordered effects of the shown line, ending with
// its tails (the stage overlay and the patrol walk). The choices and effects are data, read by
// one interpreter.
#include "managed/game/story-director/StoryDirector.h"

struct NarrationOverlay;

namespace StoryLines
{
constexpr int32_t kCharacterA = 0;
constexpr int32_t kCharacterB = 1;
constexpr int32_t kCharacterC = 2;

// The director's fields of one character.
struct CharacterFields
{
    VorelEngine::GameObject* StoryDirector::*object;
    VorelEngine::GameObject* StoryDirector::*model;
    int32_t StoryDirector::*openCounter;          // 1 while a tap's line is open
    System::Collections::IEnumerator* (StoryDirector::*patrol)();
};

// The fields of characterA (0), characterB (1) or characterC (2); another number is an index
// error.
const CharacterFields& FieldsOf(int32_t character);
// The overlay on the character's object; a missing object or overlay is a null reference.
NarrationOverlay* OverlayOf(StoryDirector& director, int32_t character);

// The line the character's choice picks in the director's stage (0 lets the overlay choose).
// Some choices act as well (show objects, save slots, post the tally, start routines); they act
// here, whether or not the line is then shown.
int32_t ChooseLine(StoryDirector& director, int32_t character);
// The chosen line as it is shown: some stages replace characterA's.
int32_t LineAtShowTime(const StoryDirector& director, int32_t character, int32_t line);
// The shown line's effects in their order, then its tails; a line without effects of its own
// only starts the character's patrol.
void RunLineEffects(StoryDirector& director, int32_t character, int32_t line);
}
