#pragma once
// A story character's speech and hint box: shows one entry of the global narration table, typed
// one UTF-16 unit a frame into its line label after a second, inside a box that fades in and out
// through a canvas group. Asked for line 0, or for the line it showed last, it chooses a line from
// the story progress instead. Dismissing it fades the box out and sends the character on.
#include "managed/game/GameScript.h"

namespace VorelEngine::UI
{
struct Text;
}

struct NarrationOverlay : VorelEngine::MonoBehaviour
{
    static constexpr int32_t kMaxCandidates = 48;

    OrvaneString* headerText;               // written into the header each time a line shows
    VorelEngine::GameObject* anchor;        // where the box goes when first shown
    VorelEngine::GameObject* box;
    VorelEngine::GameObject* fadeObject;    // carries the canvas group that fades the box
    VorelEngine::UI::Text* headerLabel;
    VorelEngine::UI::Text* lineLabel;
    VorelEngine::GameObject* panel;         // shown by ShowForStage
    VorelEngine::GameObject* lineObject;    // shown by the story director
    bool done;                              // idle: no reveal and no fade-out running
    VorelEngine::GameObject* highlight1;
    VorelEngine::GameObject* highlight2;
    VorelEngine::GameObject* highlight3;
    VorelEngine::GameObject* highlight4;
    int32_t currentLine;                    // the entry being revealed
    int32_t revealCount;                    // UTF-16 units the next reveal step shows
    bool boxPlaced;                         // the box stands at the anchor and is shown
    System::Collections::IEnumerator* reveal;  // the running reveal, stopped by the next line or a dismissal; null when none runs
    System::Collections::IEnumerator* fade;    // the running fade-in or fade-out, stopped by the next line or a dismissal; null when none runs

    void SetUp();
    void ShowLine(int32_t index);
    void Dismiss();
    // A shown line is still typing (not yet dismissed).
    bool Revealing() const { return reveal != nullptr; }
    void ShowForStage();
    void EventHandler1();

    // The candidate lines of a choice, in rule order, from the progress and the stage; sets
    // StoryGlobals::priorityLine. Answers the count.
    static int32_t CollectCandidates(int32_t (&lines)[kMaxCandidates]);
    // Draws from the candidates, with the repeat guard and the bell field's override.
    static int32_t ChooseLine();
    // The requested or chosen line after the progress mapping, rewriting entries 15 and 159.
    static int32_t MapLine(int32_t line);
    static bool IsExempt(int32_t line);
    static bool IsHighlight(int32_t line);
    static bool HasAlternateHeader(int32_t line);

    System::Collections::IEnumerator* RevealText();
    System::Collections::IEnumerator* Routine1();
    System::Collections::IEnumerator* Routine3();
    System::Collections::IEnumerator* Routine4();
    System::Collections::IEnumerator* Routine5();
};
