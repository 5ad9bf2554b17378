/*
 * Checks how LayoutElement values compete with other sources in UiLayoutQuery, and when an element
 * queues a rebuild. The query tests put scripted sources with known priorities and sizes on one
 * rectangle and read the winning value; the last test puts an element under a group and watches
 * the rebuild queue. Together they pin the query rules: negative is unset, the higher priority
 * wins, and among equals the larger value does.
 */
#include "managed/ui-package/layout/LayoutElement.h"

#include <gtest/gtest.h>

#include "managed/ui-package/layout/IUiLayoutSource.h"
#include "managed/ui-package/layout/UiLayoutQuery.h"
#include "managed/ui-package/layout/UiLayoutTestScene.h"

namespace
{
using UiLayoutTests::ScriptedGroupDriver;
using UiLayoutTests::ScriptedSource;
using VorelEngine::RectTransform;
using VorelEngine::UI::IUiLayoutSource;
using VorelEngine::UI::LayoutElement;
using VorelEngine::UI::UiLayoutQuery;

class LayoutElementTest : public UiLayoutTests::UiLayoutTestScene
{
protected:
    RectTransform* MakeSized(const char* name) { return MakeRect(name, MakeCanvas("Canvas")->get_gameObject(), 10.0f, 10.0f); }
};

TEST_F(LayoutElementTest, ANewElementLeavesEveryQueryToTheOtherSources)
{
    RectTransform* rect = MakeSized("Element");
    auto* source = Add<ScriptedSource>(rect->get_gameObject());
    source->m_Priority = 0;
    // The arguments are least, ideal and stretch, then the axis: 0 for width, 1 for height.
    source->Set(10.0f, 20.0f, 1.0f, 0);
    source->Set(30.0f, 40.0f, 2.0f, 1);
    auto* element = Add<LayoutElement>(rect->get_gameObject());

    const float unset[] = { element->get_LeastWidth(), element->get_IdealWidth(), element->get_StretchWidth(), element->get_LeastHeight(),
        element->get_IdealHeight(), element->get_StretchHeight() };
    for (float value : unset)
        EXPECT_EQ(value, -1.0f);
    // The element has the higher priority, but its -1 answers are passed over, so each query falls
    // through to the scripted source.
    EXPECT_EQ(UiLayoutQuery::QueryLeastWidth(rect), 10.0f);
    EXPECT_EQ(UiLayoutQuery::QueryIdealWidth(rect), 20.0f);
    EXPECT_EQ(UiLayoutQuery::QueryStretchWidth(rect), 1.0f);
    EXPECT_EQ(UiLayoutQuery::QueryLeastHeight(rect), 30.0f);
    EXPECT_EQ(UiLayoutQuery::QueryIdealHeight(rect), 40.0f);
    EXPECT_EQ(UiLayoutQuery::QueryStretchHeight(rect), 2.0f);
}

TEST_F(LayoutElementTest, AnElementValueOutranksPriorityZeroAndNegativeValuesAreUnset)
{
    RectTransform* rect = MakeSized("Element");
    auto* source = Add<ScriptedSource>(rect->get_gameObject());
    source->m_Priority = 0;
    source->Set(30.0f, 50.0f, 0.0f, 0);
    auto* element = Add<LayoutElement>(rect->get_gameObject());

    struct Case
    {
        float idealWidth;
        float expected;
    };
    // 0 is a value: the preferred width falls to the minimum; -5 acts as unset.
    for (const Case& c : { Case { -1.0f, 50.0f }, Case { 0.0f, 30.0f }, Case { -5.0f, 50.0f }, Case { 45.0f, 45.0f } })
    {
        element->set_IdealWidth(c.idealWidth);
        // The scripted minimum of 30 is a floor for the preferred width: 0 wins by priority and is
        // raised to 30, while 45 lies above it and stands.
        EXPECT_EQ(UiLayoutQuery::QueryIdealWidth(rect), c.expected) << "ideal width " << c.idealWidth;
    }
    // A higher priority wins even with a smaller value.
    element->set_SourcePriority(2);
    // The scripted source still offers 30 at priority 0, so taking the larger value would give 30
    // here.
    element->set_LeastWidth(5.0f);
    EXPECT_EQ(UiLayoutQuery::QueryLeastWidth(rect), 5.0f);
}

TEST_F(LayoutElementTest, EqualPrioritiesTakeTheLargerValueAndTheEarlierSourceKeepsATie)
{
    RectTransform* rect = MakeSized("Sources");
    auto* first = Add<ScriptedSource>(rect->get_gameObject());
    auto* second = Add<ScriptedSource>(rect->get_gameObject());
    first->m_Priority = 0;
    second->m_Priority = 0;
    first->Set(10.0f, -1.0f, -1.0f, 0);
    second->Set(20.0f, -1.0f, -1.0f, 0);

    // The query reports through this pointer which source supplied the value, which a tie can't
    // show by number.
    IUiLayoutSource* winner = nullptr;
    EXPECT_EQ(UiLayoutQuery::QueryLayoutValue(rect, &UiLayoutQuery::LeastWidthOf, 0.0f, &winner), 20.0f);
    // Compared as plain objects, since the winner is typed as the interface and the source as its
    // own class.
    EXPECT_EQ(static_cast<OrvaneObject*>(winner), static_cast<OrvaneObject*>(second));
    // Both sources now answer 10, and the one added first is kept.
    second->Set(10.0f, -1.0f, -1.0f, 0);
    UiLayoutQuery::QueryLayoutValue(rect, &UiLayoutQuery::LeastWidthOf, 0.0f, &winner);
    EXPECT_EQ(static_cast<OrvaneObject*>(winner), static_cast<OrvaneObject*>(first));

    // The preferred answer is never below the minimum one.
    first->Set(50.0f, 30.0f, -1.0f, 0);
    // The first source prefers 30 but needs at least 50, so the minimum decides.
    EXPECT_EQ(UiLayoutQuery::QueryIdealWidth(rect), 50.0f);
    // A disabled source is not asked.
    first->set_enabled(false);
    // The second source's 10 is left, although the disabled one still holds 50.
    EXPECT_EQ(UiLayoutQuery::QueryLeastWidth(rect), 10.0f);
}

TEST_F(LayoutElementTest, AValueQueryOfNullAnswersZeroAndOfNoSourcesTheDefault)
{
    // The default of 5 is passed in both calls: a null rectangle ignores it and answers 0, while a
    // rectangle without sources returns it.
    EXPECT_EQ(UiLayoutQuery::QueryLayoutValue(nullptr, &UiLayoutQuery::LeastWidthOf, 5.0f), 0.0f);
    EXPECT_EQ(UiLayoutQuery::QueryLayoutValue(MakeSized("Plain"), &UiLayoutQuery::LeastWidthOf, 5.0f), 5.0f);
}

TEST_F(LayoutElementTest, OnlyARealChangeMarksTheLayoutOfTheParentGroup)
{
    RectTransform* group = MakeSized("Group");
    Add<ScriptedGroupDriver>(group->get_gameObject());
    auto* element = Add<LayoutElement>(MakeRect("Child", group->get_gameObject(), 10.0f, 10.0f)->get_gameObject());
    // Clears the rebuilds that building the scene queued, so that the queue below shows the
    // setters alone.
    RunPass();
    ASSERT_TRUE(QueuedRebuilders().empty());

    // Both values equal the stored defaults, so Change stores and marks nothing.
    element->set_IdealWidth(-1.0f);
    element->set_IsLayoutIgnored(false);
    EXPECT_TRUE(QueuedRebuilders().empty());
    element->set_IsLayoutIgnored(true);
    ASSERT_EQ(QueuedRebuilders().size(), 1u);
    // The queued root is the group and not the child, because a group driver on the parent moves
    // the root upwards.
    EXPECT_EQ(QueuedRebuilders()[0]->m_Root, group);
    RunPass();

    // A disabled element marks nothing.
    element->set_enabled(false);
    // Disabling is itself a reason to mark, so the queue is emptied before the setter is tried.
    RunPass();
    element->set_IdealWidth(12.0f);
    EXPECT_TRUE(QueuedRebuilders().empty());
}
}
