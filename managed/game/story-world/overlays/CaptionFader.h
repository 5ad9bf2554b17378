#pragma once
// Shows the caption that story code posts in the story globals: the text at once, the canvas
// group of its own object faded towards 1 while a caption is held (3 s after the newest post) and
// back to 0 after, 0.025 of alpha a frame.
#include "managed/game/GameScript.h"

namespace VorelEngine::UI
{
struct Text;
}

struct CaptionFader : VorelEngine::MonoBehaviour
{
    static constexpr float kStep = 0.025f;
    static constexpr float kHoldSeconds = 3.0f;

    VorelEngine::UI::Text* captionLabel;
    float targetAlpha;      // 1 while a caption is held, else 0
    int32_t holdCount;      // holds still running

    void SetUp() {}
    void Tick();
    System::Collections::IEnumerator* Routine1();
};

// Writes once, at set-up, seventeen progress values, each after the separator and before its label.
struct TextBuilder : VorelEngine::MonoBehaviour
{
    VorelEngine::UI::Text* label;

    void SetUp();
    void Tick() {}
};

// An endless sequence of twelve text pairs: the first typed into the own label one character a
// frame, then the second shown at once in the other label, both kept for 3 s.
struct StringSequence : VorelEngine::MonoBehaviour
{
    static constexpr int32_t kPairs = 12;
    static constexpr int32_t kTableLength = 16;

    VorelEngine::UI::Text* secondLabel;
    VorelEngine::UI::Text* firstLabel;           // the own object's, fetched at set-up
    OrvaneArrayOf<OrvaneString*>* firstTexts;    // entries 0 ... 12 filled at set-up
    OrvaneArrayOf<OrvaneString*>* secondTexts;
    int32_t pairIndex;
    int32_t typedCount;

    void ctor();
    void SetUp();
    void Tick() {}
    System::Collections::IEnumerator* Routine1();
};
