/*
 * Drives three text overlays: a caption that fades in and out, a status text built once, and an
 * endless typed sequence. The caption's Tick polls a flag in the story globals and starts one hold
 * routine for each caption it picks up; the routines lower targetAlpha, and Tick alone moves the
 * alpha towards it. The sequence has no frame step, as its routine does all the work after set-up.
 * Methods and routines share their progress through the component's fields.
 */
#include "managed/game/story-world/overlays/CaptionFader.h"

#include "Platform/ManagedRuntime/ClassLibrary/Primitives.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/ui/CanvasGroup.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/ui-package/text/Text.h"

using namespace VorelEngine;
using Game::Need;

namespace
{
// The slots of the status text, in the order written; TextStatusLabel01 ... 17 follow them.
constexpr int32_t kStatusSlots[] = { 9, 28, 29, 31, 32, 33, 39, 43, 37, 40, 41, 42, 69, 76, 59, 68, 57 };

OrvaneString* Empty()
{
    return System::String_FromView(u"");
}

// Holds overlap, and only the last one to end lowers the target. With captions at 0 s and 1 s the
// count is 2, falls to 1 at 3 s and to 0 at 4 s, when the fade-out begins.
OrvaneCoroutine HoldRoutine(CaptionFader* self)
{
    co_yield Game::Seconds(CaptionFader::kHoldSeconds);
    self->holdCount -= 1;
    if (self->holdCount <= 0)
        self->targetAlpha = 0.0f;
}

// Runs for as long as the component's coroutines do. Its place is kept in pairIndex and
// typedCount, not in locals, so a change to either from outside takes effect at the next step.
OrvaneCoroutine SequenceRoutine(StringSequence* self)
{
    for (;;)
    {
        Need(self->firstLabel)->set_text(Empty());
        Need(self->secondLabel)->set_text(Empty());
        self->typedCount = 0;
        for (;;)
        {
            OrvaneString* first = self->firstTexts->Elements()[self->pairIndex];
            // Tested before typing, so a text of length 0 goes straight on to the second label.
            if (self->typedCount >= System::String_get_Length(Need(first)))
                break;
            // typedCount characters are already shown, so one more is the new length: a count of 0
            // shows the first character before the first yield.
            self->firstLabel->set_text(System::String_SubstringLength(first, 0, self->typedCount + 1));
            self->typedCount += 1;
            co_yield Game::NextFrame();
        }
        self->secondLabel->set_text(self->secondTexts->Elements()[self->pairIndex]);
        co_yield Game::Seconds(3.0f);
        // Goes up by one from a value below kPairs, so the equality test catches the end: 11
        // becomes 12 and then 0.
        self->pairIndex += 1;
        if (self->pairIndex == StringSequence::kPairs)
            self->pairIndex = 0;
    }
}
}

void CaptionFader::Tick()
{
    // A single flag, so captions posted between two ticks share one hold and the label shows the
    // text stored last.
    if (StoryGlobals::captionPending)
    {
        Need(captionLabel)->set_text(StoryGlobals::pendingCaption);
        targetAlpha = 1.0f;
        // Counted before the routine starts, so each hold's decrement has its own increment.
        holdCount += 1;
        StartCoroutine(Routine1());
        StoryGlobals::captionPending = false;
    }
    CanvasGroup* group = Need(GetComponent<CanvasGroup>());
    const float alpha = group->get_alpha();
    if (alpha < targetAlpha)
        group->set_alpha(alpha + kStep);
    // Read again after the raise: a step that went above the target is taken back in the same
    // frame, which lets the alpha settle.
    const float raised = group->get_alpha();
    if (raised > targetAlpha)
        group->set_alpha(raised - kStep);
}

System::Collections::IEnumerator* CaptionFader::Routine1()
{
    return HoldRoutine(this);
}

// The label itself gathers the text: each pass reads it back and appends a separator, a value and
// a label. Pass 0 writes slot 9 with TextStatusLabel01, pass 1 slot 28 with the next entry, so the
// label literals must stay consecutive and in the order of kStatusSlots.
void TextBuilder::SetUp()
{
    Need(label)->set_text(Empty());
    OrvaneString* separator = GameText(TextStatusSeparator);
    for (int32_t k = 0; k < 17; ++k)
    {
        OrvaneString* value = System::Number_ToString(StoryGlobals::Slot(kStatusSlots[k]));
        OrvaneString* text = System::String_Concat3(label->get_text(), separator, value);
        label->set_text(System::String_Concat(text, GameText(static_cast<GameLiteral>(TextStatusLabel01 + k))));
    }
}

// The tables must exist before SetUp fills them.
void StringSequence::ctor()
{
    firstTexts = OrvaneNewArrayOf<OrvaneString*>(kTableLength);
    secondTexts = OrvaneNewArrayOf<OrvaneString*>(kTableLength);
}

void StringSequence::SetUp()
{
    OrvaneString** first = firstTexts->Elements();
    for (int32_t pair = 0; pair < kPairs; ++pair)
        first[pair] = GameText(static_cast<GameLiteral>(TextSequenceFirst01 + pair));
    // Lies past the last pair: the routine wraps at 12 and does not show this entry.
    first[12] = Empty();
    // Pairs 1, 2, 7 and 8 share TextSequenceSecond02, so these literals need a table instead of
    // the running offset used for the first texts.
    const GameLiteral second[] = { TextSequenceSecond01, TextSequenceSecond02, TextSequenceSecond02, TextSequenceSecond03,
        TextSequenceSecond04, TextSequenceSecond05, TextSequenceSecond06, TextSequenceSecond02, TextSequenceSecond02,
        TextSequenceSecond07, TextSequenceSecond08 };
    for (int32_t pair = 0; pair < 11; ++pair)
        secondTexts->Elements()[pair] = GameText(second[pair]);
    secondTexts->Elements()[11] = Empty();
    secondTexts->Elements()[12] = Empty();
    // Must come before the start, because the routine writes to this label before its first yield.
    firstLabel = GetComponent<UI::Text>();
    StartCoroutine(Routine1());
}

System::Collections::IEnumerator* StringSequence::Routine1()
{
    return SequenceRoutine(this);
}

ORVANE_CLASS(CaptionFader, "", "CaptionFader", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(captionLabel, kOrvaneFieldPublic);
    ORVANE_FIELD(targetAlpha, kOrvaneFieldPrivate);
    ORVANE_FIELD(holdCount, kOrvaneFieldPrivate);
    ORVANE_METHOD("Update", &CaptionFader::Tick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine1", &CaptionFader::Routine1, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(TextBuilder, "", "TextBuilder", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(label, kOrvaneFieldPublic);
    ORVANE_METHOD("Awake", &TextBuilder::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
}
// No Update is registered; Awake starts the routine, and that carries on alone.
ORVANE_CLASS(StringSequence, "", "StringSequence", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(secondLabel, kOrvaneFieldPublic);
    ORVANE_FIELD(firstLabel, kOrvaneFieldPrivate);
    ORVANE_FIELD(firstTexts, kOrvaneFieldPrivate);
    ORVANE_FIELD(secondTexts, kOrvaneFieldPrivate);
    ORVANE_FIELD(pairIndex, kOrvaneFieldPrivate);
    ORVANE_FIELD(typedCount, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &StringSequence::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Awake", &StringSequence::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine1", &StringSequence::Routine1, kOrvaneInstance, kOrvaneNotVirtual);
}
