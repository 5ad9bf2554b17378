/*
 * Checks the caption fade, the status text and the typed sequence frame by frame against the
 * literals they should show. The fixture builds a caption object whose alpha starts at 0, and
 * FramesUntil measures the fades in frames. The other two components get objects of their own,
 * kept inactive until their labels are set, since their set-up uses those labels. Frame counts
 * assume 60 frames a second.
 */
#include <gtest/gtest.h>

#include "managed/engine-api/ui/CanvasGroup.h"
#include "managed/game/story-world/overlays/CaptionFader.h"
#include "managed/game/testing/StorySceneTest.h"
#include "managed/ui-package/text/Text.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

namespace
{
using VorelEngine::CanvasGroup;
using VorelEngine::GameObject;

class CaptionFaderTest : public GameTesting::StorySceneTest
{
protected:
    void SetUp() override
    {
        StorySceneTest::SetUp();
        GameObject* object = MakeObject("Caption", UiRoot());
        // Tick looks for the group on the fader's own object, so both components must go on the
        // same one.
        group = Add<CanvasGroup>(object);
        group->set_alpha(0.0f);
        label = MakeLabel("Caption label", object);
        fader = Add<CaptionFader>(object);
        fader->captionLabel = label;
    }
    // Frames until the alpha reaches the value (within a rounding step), at most limit.
    int FramesUntil(float alpha, int limit)
    {
        // Counts from 1, so the result is the number of frames run; -1 means that the limit passed
        // first.
        for (int frame = 1; frame <= limit; ++frame)
        {
            Frame();
            if (std::fabs(group->get_alpha() - alpha) < 1e-4f)
                return frame;
        }
        return -1;
    }

    CanvasGroup* group = nullptr;
    VorelEngine::UI::Text* label = nullptr;
    CaptionFader* fader = nullptr;
};

TEST_F(CaptionFaderTest, ACaptionFadesInInFortyFramesHoldsThreeSecondsAndFadesOut)
{
    StoryGlobals::PostCaption(GameText(CaptionStory01));
    // From 0 to 1 in steps of 0.025 takes 40 frames.
    EXPECT_EQ(FramesUntil(1.0f, 100), 40);
    EXPECT_EQ(Shown(label), Lit(CaptionStory01));
    EXPECT_FALSE(StoryGlobals::captionPending);
    EXPECT_EQ(Utf8(StoryGlobals::pendingCaption), Lit(CaptionStory01)) << "the text stays posted";
    // Posted in frame 1: the hold ends 3 s (180 frames) later, at the end of frame 181; then the
    // alpha falls for 40 frames.
    Frames(181 - 40);
    // The hold ends after the tick of frame 181, so that frame still shows 1 and the first step
    // down comes in frame 182.
    EXPECT_EQ(group->get_alpha(), 1.0f);
    EXPECT_EQ(FramesUntil(0.0f, 100), 40);
    Frames(5);
    EXPECT_NEAR(group->get_alpha(), 0.0f, 1e-4f) << "it settles at the target";
}

TEST_F(CaptionFaderTest, ANewerCaptionReplacesTheTextAtOnceAndExtendsTheHold)
{
    StoryGlobals::PostCaption(GameText(CaptionStory01));
    Frames(60);
    // Picked up in frame 61, so the second hold ends in frame 241, while the first ends in frame
    // 181.
    StoryGlobals::PostCaption(GameText(CaptionStory02));
    Frame();
    EXPECT_EQ(Shown(label), Lit(CaptionStory02));
    // The first hold ends 3 s after the first post, with the second still held.
    Frames(179);
    EXPECT_EQ(group->get_alpha(), 1.0f) << "still held 3 s after the first post";
    // This is frame 240: the first hold has been counted off and the second has one frame left.
    EXPECT_EQ(fader->holdCount, 1);
    Frame();
    EXPECT_EQ(group->get_alpha(), 1.0f);
    Frame();
    EXPECT_LT(group->get_alpha(), 1.0f) << "the fade-out starts 3 s after the second post";

    // A post while the alpha falls raises it again from where it is.
    Frames(10);
    // Eleven steps down from 1 leave about 0.725, so the next frame should show about 0.75.
    const float falling = group->get_alpha();
    StoryGlobals::PostCaption(GameText(CaptionStory01));
    Frame();
    EXPECT_NEAR(group->get_alpha(), falling + 0.025f, 1e-5f);
}

TEST_F(CaptionFaderTest, TheStatusTextWritesItsSlotsInOrderBetweenSeparatorsAndLabels)
{
    const int slots[] = { 9, 28, 29, 31, 32, 33, 39, 43, 37, 40, 41, 42, 69, 76, 59, 68, 57 };
    std::string expected;
    for (int k = 0; k < 17; ++k)
    {
        // Each slot gets a different number, 100 ... 116, so a swapped or repeated slot would show
        // in the text.
        StoryGlobals::Slot(slots[k]) = 100 + k;
        expected += Lit(TextStatusSeparator) + std::to_string(100 + k) + Lit(Entry(TextStatusLabel01, k));
    }
    GameObject* object = MakeObject("Status");
    // Activation runs the set-up, which writes to the label at once, so the label has to be
    // assigned while the object is inactive.
    object->SetActive(false);
    TextBuilder* builder = Add<TextBuilder>(object);
    builder->label = MakeLabel("Status label");
    object->SetActive(true);
    EXPECT_EQ(Shown(builder->label), expected);
}

TEST_F(CaptionFaderTest, TheSequenceTypesEachFirstTextShowsItsSecondAndWrapsAfterPairEleven)
{
    // Despite its name this variable holds the sequence's second label; the typed one is on the
    // sequence's own object.
    VorelEngine::UI::Text* first = MakeLabel("Second");
    // The sequence types into the label on its own object.
    VorelEngine::UI::Text* typed = MakeLabel("Sequence label");
    GameObject* own = typed->get_gameObject();
    own->SetActive(false);
    StringSequence* sequence = Add<StringSequence>(own);
    sequence->secondLabel = first;
    // Activation runs the set-up and the routine up to its first yield, hence one character before
    // any frame.
    own->SetActive(true);
    const std::string text = Lit(TextSequenceFirst01);
    EXPECT_EQ(Shown(typed), text.substr(0, 1)) << "the first character inside the set-up";
    for (size_t typedCount = 2; typedCount <= text.size(); ++typedCount)
    {
        Frame();
        ASSERT_EQ(Shown(typed), text.substr(0, typedCount));
        EXPECT_EQ(Shown(first), "");
    }
    // The full text stays alone for one frame; only then does the length test end the typing and
    // the second text appear.
    Frame();
    EXPECT_EQ(Shown(first), Lit(TextSequenceSecond01));
    Frames(180);
    EXPECT_EQ(sequence->pairIndex, 1);

    // Pair 11 shows its first text with an empty second, then pair 0 follows.
    sequence->pairIndex = 11;
    // The hold takes 180 of the 200 frames, which leaves 20 for typing.
    for (int frame = 0; frame < 200 && sequence->pairIndex == 11; ++frame)
        Frame();
    EXPECT_EQ(sequence->pairIndex, 0);
    EXPECT_EQ(Shown(first), "") << "cleared for the next pair";
    // Wrapping, clearing both labels and typing the first character happen without a yield between
    // them, so all show in the same frame.
    EXPECT_EQ(Shown(typed), Lit(TextSequenceFirst01).substr(0, 1));
}
}
