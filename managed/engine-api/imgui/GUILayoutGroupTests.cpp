/*
 * Exercises the layout arithmetic of groups and entries directly, with no GUI pass running. The
 * size tests add hand-built entries to a group, call CalcWidth to gather what the children need,
 * then SetHorizontal to place them, and read the results back. That order matters, because
 * placement works from the figures the width pass leaves behind. Other tests cover applying
 * options, measuring text at a placed width, the GetNext cursor and the text description.
 */
#include "managed/engine-api/imgui/GUILayoutGroup.h"

#include <gtest/gtest.h>

#include "Modules/IMGUI/GUIStyle.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Runtime/Testing/Managed/InternalCallTestSupport.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "managed/engine-api/EngineRecordWrappers.h"
#include "managed/engine-api/imgui/Event.h"
#include "managed/engine-api/imgui/GUIContent.h"
#include "managed/engine-api/imgui/GUILayout.h"
#include "managed/engine-api/imgui/GUIPassTestSupport.h"
#include "managed/engine-api/imgui/GUIStyle.h"

namespace
{
using namespace VorelEngine;

class GUILayoutGroupTest : public ::testing::Test
{
protected:
    // m_Scripting is constructed before this body runs, though it is declared further down, so the
    // bindings are installed with the scripting fixture already set up.
    GUILayoutGroupTest() { InstallGUIPassBindings(); }

    // A style with these left and right margins.
    static VorelEngine::GUIStyle* MarginStyle(int32_t left, int32_t right)
    {
        VorelEngine::GUIStyle* style = VorelEngine::GUIStyle::New();
        style->get_margin()->set_left(left);
        style->get_margin()->set_right(right);
        return style;
    }
    // Height is pinned at 10 because these tests vary widths only; a null style becomes the shared
    // none style.
    static GUILayoutEntry* Entry(float minWidth, float maxWidth, VorelEngine::GUIStyle* style = nullptr)
    {
        return GUILayoutEntry::New(minWidth, maxWidth, 10.0f, 10.0f, style != nullptr ? style : VorelEngine::GUIStyle::get_none(), nullptr);
    }
    // Nothing here matches the kind to the value, so a test can hand over a box of the wrong type
    // on purpose.
    static OrvaneArrayOf<GUILayoutOption*>* Options(GUILayoutOption::Kind kind, OrvaneObject* value)
    {
        OrvaneArrayOf<GUILayoutOption*>* options = OrvaneNewArrayOf<GUILayoutOption*>(1);
        options->Elements()[0] = GUILayoutOption::New(kind, value);
        return options;
    }
    static OrvaneObject* Float(float value) { return OrvaneBox(OrvaneClassOf<float>(), &value); }

    ScopedFixtureMonoManager m_Scripting;
};

// Minimum and maximum are each the largest among the children and may come from different ones:
// max(10, 20) = 20 from the second, max(50, 30) = 50 from the first. The test relies on a new
// group being vertical.
TEST_F(GUILayoutGroupTest, AVerticalGroupNeedsItsWidestChild)
{
    GUILayoutGroup* group = GUILayoutGroup::New();
    group->Add(Entry(10.0f, 50.0f));
    group->Add(Entry(20.0f, 30.0f));
    group->CalcWidth();
    EXPECT_EQ(group->minWidth, 20.0f);
    EXPECT_EQ(group->maxWidth, 50.0f);
    EXPECT_EQ(group->m_Margin->get_left(), 0);
    EXPECT_EQ(group->m_Margin->get_right(), 0);
}

TEST_F(GUILayoutGroupTest, AHorizontalGroupSumsWidthsSpacingAndTheLargerNeighbourMargins)
{
    GUILayoutGroup* group = GUILayoutGroup::New();
    group->m_IsVertical = false;
    group->m_Spacing = 4.0f;
    GUILayoutEntry* first = Entry(10.0f, 10.0f, MarginStyle(2, 3));
    GUILayoutEntry* second = Entry(20.0f, 20.0f, MarginStyle(5, 1));
    group->Add(first);
    group->Add(second);
    // Neighbouring margins overlap instead of adding up: the gap is the larger of 3 and 5, plus
    // the spacing of 4. That gives 10 + 4 + 5 + 20 = 39, with the outer margins 2 and 1 left out
    // of the sum.
    group->CalcWidth();
    EXPECT_EQ(group->m_ChildMinWidth, 39.0f);
    EXPECT_EQ(group->m_Margin->get_left(), 2) << "the outer margins pass on to a group without style";
    EXPECT_EQ(group->m_Margin->get_right(), 1);

    // Exactly the minimum is offered, so nothing is left to share out. The second entry starts at
    // 10 + 4 + 5 = 19 and ends at 39.
    group->SetHorizontal(0.0f, 39.0f);
    EXPECT_EQ(first->rect.m_XMin, 0.0f);
    EXPECT_EQ(first->rect.m_Width, 10.0f);
    EXPECT_EQ(second->rect.m_XMin, 19.0f);
    EXPECT_EQ(second->rect.m_Width, 20.0f);
}

TEST_F(GUILayoutGroupTest, SurplusWidthIsSharedByStretchWeight)
{
    GUILayoutGroup* group = GUILayoutGroup::New();
    group->m_IsVertical = false;
    GUILayoutEntry* light = Entry(10.0f, 10.0f);
    GUILayoutEntry* heavy = Entry(10.0f, 10.0f);
    light->stretchWidth = 1;
    heavy->stretchWidth = 3;
    group->Add(light);
    group->Add(heavy);
    group->CalcWidth();
    // The children need 20 of the 60, leaving 40 for a total weight of 4, or 10 per unit: 10 + 1 *
    // 10 = 20 and 10 + 3 * 10 = 40.
    group->SetHorizontal(0.0f, 60.0f);
    EXPECT_EQ(light->rect.m_Width, 20.0f);
    EXPECT_EQ(heavy->rect.m_Width, 40.0f);
    EXPECT_EQ(heavy->rect.m_XMin, 20.0f);
}

TEST_F(GUILayoutGroupTest, RoundingTakesTheEvenNeighbourOnTies)
{
    // Rounding halves upwards would turn 2.5 into 3, and rounding them away from zero would turn
    // -2.5 into -3. The values 2.4 and 2.6 are no ties and go to the nearest integer.
    const float cases[][2] = { { 2.5f, 2.0f }, { 3.5f, 4.0f }, { -2.5f, -2.0f }, { 2.4f, 2.0f }, { -3.5f, -4.0f }, { 0.5f, 0.0f }, { 2.6f, 3.0f } };
    for (const auto& test : cases)
        EXPECT_EQ(LayoutRound(test[0]), test[1]) << test[0];
}

TEST_F(GUILayoutGroupTest, OptionsSetSizesInOrderAndKeepMaximumAboveMinimum)
{
    // A minimum of 50 above the old maximum of 30 pulls the maximum up with it.
    GUILayoutEntry* widened = Entry(0.0f, 30.0f);
    widened->ApplyOptions(Options(GUILayoutOption::Kind_MinWidth, Float(50.0f)));
    EXPECT_EQ(widened->minWidth, 50.0f);
    EXPECT_EQ(widened->maxWidth, 50.0f);

    // In the other direction, a maximum of 20 below the old minimum of 40 pulls the minimum down,
    // and the stretch weight is cleared so that the entry cannot grow past its limit.
    GUILayoutEntry* narrowed = Entry(40.0f, 60.0f);
    narrowed->stretchWidth = 1;
    narrowed->ApplyOptions(Options(GUILayoutOption::Kind_MaxWidth, Float(20.0f)));
    EXPECT_EQ(narrowed->minWidth, 20.0f);
    EXPECT_EQ(narrowed->maxWidth, 20.0f);
    EXPECT_EQ(narrowed->stretchWidth, 0);

    GUILayoutEntry* fixed = Entry(0.0f, 0.0f);
    // The value comes from GUILayout::Width, which ties the type that factory boxes to the type
    // ApplyOptions unboxes.
    fixed->ApplyOptions(Options(GUILayoutOption::Kind_FixedWidth, GUILayout::Width(100.0f)->m_Value));
    EXPECT_EQ(fixed->minWidth, 100.0f);
    EXPECT_EQ(fixed->maxWidth, 100.0f);

    // Unboxing is exact: an integer is not converted for a width, nor a float for a stretch
    // weight.
    const int32_t one = 1;
    EXPECT_EQ(RaisedExceptionClass([&] { fixed->ApplyOptions(Options(GUILayoutOption::Kind_FixedWidth, OrvaneBox(OrvaneClassOf<int32_t>(), &one))); }),
        "System.InvalidCastException");
    EXPECT_EQ(RaisedExceptionClass([&] { fixed->ApplyOptions(Options(GUILayoutOption::Kind_StretchWidth, Float(1.0f))); }),
        "System.InvalidCastException");
}

TEST_F(GUILayoutGroupTest, AGroupWithAWidthOptionConsultsItsPaddingForHeightsOnly)
{
    GUILayoutGroup* group = GUILayoutGroup::New();
    group->ApplyOptions(Options(GUILayoutOption::Kind_MinWidth, Float(5.0f)));
    EXPECT_TRUE(group->m_WidthOptionGiven);
    EXPECT_FALSE(group->m_HeightOptionGiven);
    // Spacing is boxed as an integer, unlike the float sizes, yet stored in a float field.
    const int32_t spacing = 6;
    group->ApplyOptions(Options(GUILayoutOption::Kind_Spacing, OrvaneBox(OrvaneClassOf<int32_t>(), &spacing)));
    EXPECT_EQ(group->m_Spacing, 6.0f);
}

TEST_F(GUILayoutGroupTest, WrappedTextMeasuresItsHeightAtThePlacedWidthUnlessAHeightIsGiven)
{
    VorelEngine::GUIStyle* wrapping = VorelEngine::GUIStyle::New();
    static_cast<::GUIStyle*>(wrapping->m_Ptr)->m_WordWrap = 1;
    VorelEngine::GUIContent* text = VorelEngine::GUIContent::New(OrvaneNewString("some words that wrap"));
    GUIWrappedTextEntry* measured = GUIWrappedTextEntry::New(wrapping, text, nullptr);
    EXPECT_NE(measured->m_Content, text) << "the entry keeps its own copy";
    // Width is placed before the height is asked for, since wrapping at 37 decides how many lines
    // the text takes.
    measured->SetHorizontal(0.0f, 37.0f);
    measured->CalcHeight();
    EXPECT_EQ(measured->minHeight, wrapping->CalcHeight(text, 37.0f));

    OrvaneArrayOf<GUILayoutOption*>* height = OrvaneNewArrayOf<GUILayoutOption*>(1);
    height->Elements()[0] = GUILayout::Height(30.0f);
    VorelEngine::GUIStyle* forgotten = VorelEngine::GUIStyle::New();
    GUIWrappedTextEntry* fixed = GUIWrappedTextEntry::New(forgotten, text, height);
    // The pointer is cleared only after the entry has been built, so the check covers CalcHeight
    // alone.
    void* record = forgotten->m_Ptr;
    forgotten->m_Ptr = nullptr;  // a question to the style would now raise
    fixed->CalcHeight();
    EXPECT_EQ(fixed->minHeight, 30.0f);
    EXPECT_EQ(fixed->maxHeight, 30.0f);
    forgotten->m_Ptr = record;   // for the style to free when it is collected
}

TEST_F(GUILayoutGroupTest, AScrollGroupLaysWideContentOutAtItsFullWidth)
{
    GUIScrollGroup* scroll = GUIScrollGroup::New();
    // Both scrollbar styles start out null, so they are set before any pass runs.
    scroll->m_HorizontalScrollbar = VorelEngine::GUIStyle::New();
    scroll->m_VerticalScrollbar = VorelEngine::GUIStyle::New();
    GUILayoutEntry* content = Entry(500.0f, 500.0f);
    scroll->Add(content);
    scroll->CalcWidth();
    EXPECT_EQ(scroll->minWidth, 32.0f) << "a scroll group asks for little";
    // The content needs 500 but only 300 is offered. The group keeps the 300 for its own rectangle
    // and lays the child out over a client width of 500, which calls for the horizontal scrollbar.
    scroll->SetHorizontal(0.0f, 300.0f);
    EXPECT_TRUE(scroll->m_NeedsHorizontalScrollbar);
    EXPECT_EQ(content->rect.m_Width, 500.0f);
    EXPECT_EQ(scroll->rect.m_Width, 300.0f);
    EXPECT_EQ(scroll->m_ClientWidth, 500.0f);
}

TEST_F(GUILayoutGroupTest, AskingPastTheLastEntryNamesTheCursorTheCountAndTheEvent)
{
    // The message names the current event's type, so an event has to be current first.
    Event::Internal_MakeMasterEventCurrent(0);
    GUILayoutGroup* group = GUILayoutGroup::New();
    group->Add(Entry(1.0f, 1.0f));
    group->GetNext();
    const std::string message = RaisedException([&] { group->GetNext(); });
    EXPECT_EQ(message.rfind("ArgumentException: Layout entry 1 was asked for in a group of 1 entries during an event of type ", 0), 0u) << message;
}

TEST_F(GUILayoutGroupTest, DescriptionsIndentTheChildren)
{
    GUILayoutGroup* group = GUILayoutGroup::New();
    group->Add(Entry(1.0f, 2.0f));
    // Calling through the virtual slot reaches the override that a managed ToString call would
    // use.
    const std::string text = OrvaneStringToUTF8(OrvaneCallVirtual<OrvaneString*>(static_cast<OrvaneObject*>(group), OrvaneObject::kSlotToString));
    EXPECT_NE(text.find("\n    VorelEngine.GUILayoutEntry-"), std::string::npos) << text;
    // The indent is static and shared by all descriptions; left above 0, it would shift the next
    // one.
    EXPECT_EQ(GUILayoutEntry::s_Indent, 0);
}
}
