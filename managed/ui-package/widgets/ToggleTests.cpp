/*
 * Checks Toggle and ToggleGroup together, largely through the order of the events they raise.
 * MakeToggle attaches RecordFlag to each toggle, which appends name and flag to s_Events, and a
 * test clears that list when earlier steps would blur the one it measures. Clicks and check fades
 * are tested on toggles without a group.
 */
#include "managed/ui-package/widgets/Toggle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/widgets/ToggleGroup.h"
#include "managed/ui-package/widgets/WidgetTestScene.h"

namespace
{
using namespace VorelEngine::UI;
using namespace WidgetTests;

// "<toggle name>:<flag>" for every value-changed event, in order.
std::vector<std::string> s_Events;
void RecordFlag(OrvaneObject* toggle, bool on)
{
    s_Events.push_back(OrvaneStringToUTF8(static_cast<Toggle*>(toggle)->get_name()) + (on ? ":on" : ":off"));
}

class ToggleTest : public WidgetTestScene
{
protected:
    void SetUp() override
    {
        WidgetTestScene::SetUp();
        // The list outlives a single test, so events of an earlier one must go.
        s_Events.clear();
        m_Canvas = MakeCanvas("Canvas")->get_gameObject();
        m_Group = Add<ToggleGroup>(MakeObject("Group", m_Canvas));
    }

    Toggle* MakeToggle(const char* name, bool on, ToggleGroup* group)
    {
        Toggle* toggle = MakeWidget<Toggle>(name, m_Canvas);
        toggle->get_gameObject()->set_name(OrvaneNewString(name));
        // The starting flag is set without notice, before group and listener, so the toggle
        // records nothing about it. Joining while on can still turn off members made earlier, and
        // those do record.
        toggle->SetOn(on, false);
        toggle->SetExclusiveGroup(group);
        toggle->GetValueChanged()->AddListener(OrvaneNewDelegate<VorelEngine::Events::EventListener<bool>>(toggle, &RecordFlag));
        return toggle;
    }

    VorelEngine::GameObject* m_Canvas = nullptr;
    ToggleGroup* m_Group = nullptr;
};

TEST_F(ToggleTest, TheLastOnMemberOfAStrictGroupStaysOnAndStillReportsIt)
{
    Toggle* only = MakeToggle("Only", true, m_Group);
    MakeToggle("Other", false, m_Group);
    // SetOn stores false, finds no member on, puts true back and still raises the event; Other is
    // already off and stays silent.
    only->SetOn(false);
    EXPECT_TRUE(only->GetOn());
    EXPECT_EQ(s_Events, (std::vector<std::string> { "Only:on" }));

    m_Group->SetPermitNone(true);
    only->SetOn(false);
    EXPECT_FALSE(only->GetOn());
}

TEST_F(ToggleTest, TurningOneOnTurnsTheOthersOffFirst)
{
    Toggle* first = MakeToggle("First", true, m_Group);
    Toggle* second = MakeToggle("Second", false, m_Group);
    // First goes off inside the group's call, which comes before Second raises its own event.
    second->SetOn(true);
    EXPECT_FALSE(first->GetOn());
    EXPECT_EQ(s_Events, (std::vector<std::string> { "First:off", "Second:on" }));

    s_Events.clear();
    m_Group->TurnAllOff();
    EXPECT_FALSE(second->GetOn());
    EXPECT_EQ(s_Events, (std::vector<std::string> { "Second:off" }));
    EXPECT_FALSE(m_Group->GetPermitNone()) << "the setting comes back";
}

TEST_F(ToggleTest, ADisabledToggleKeepsItsGroupButIsNoMember)
{
    Toggle* first = MakeToggle("First", true, m_Group);
    Toggle* second = MakeToggle("Second", false, m_Group);
    first->set_enabled(false);
    EXPECT_EQ(first->GetExclusiveGroup(), m_Group);
    EXPECT_FALSE(m_Group->m_Members->Contains(first));
    // The first toggle is out of the list, so its flag stays on, and after it rejoins both are on.
    second->SetOn(true);
    first->set_enabled(true);
    EXPECT_TRUE(m_Group->m_Members->Contains(first));
    EXPECT_TRUE(second->GetOn()) << "rejoining the same group turns nobody off";
    EXPECT_TRUE(first->GetOn());

    ToggleGroup* other = Add<ToggleGroup>(MakeObject("Other", m_Canvas));
    Toggle* third = MakeToggle("Third", true, other);
    s_Events.clear();
    // A change of group, unlike the return above, makes the first toggle turn the new group's
    // other members off.
    first->SetExclusiveGroup(other);
    EXPECT_FALSE(m_Group->m_Members->Contains(first));
    EXPECT_FALSE(third->GetOn());
    EXPECT_EQ(s_Events, (std::vector<std::string> { "Third:off" }));
}

TEST_F(ToggleTest, OnlyAPrimaryClickOnAnInteractableToggleFlipsIt)
{
    Toggle* toggle = MakeToggle("Toggle", false, nullptr);
    UiPointerEventData* click = NewPointerEvent();
    click->m_Button = RightButton;
    toggle->HandlePointerClick(click);
    EXPECT_FALSE(toggle->GetOn());
    click->m_Button = LeftButton;
    toggle->HandlePointerClick(click);
    EXPECT_TRUE(toggle->GetOn());
    // A submit carries no button, so the interactable check in Flip is what stops it.
    toggle->SetInteractionAllowed(false);
    toggle->HandleSubmit(nullptr);
    EXPECT_TRUE(toggle->GetOn());
}

TEST_F(ToggleTest, ASnappingCheckChangesAtOnceAndAFadingOneOverTime)
{
    Toggle* toggle = MakeToggle("Toggle", true, nullptr);
    UiGraphicTests::PlainGraphic* check = MakeGraphicAt("Check", toggle->get_gameObject(), VorelEngine::Vector2 { 0.0f, 0.0f });
    toggle->m_CheckGraphic = check;
    toggle->m_CheckFade = CheckSnap;
    // Snapping fades over 0 seconds, so the alpha is 0 right after the call.
    toggle->SetOn(false);
    EXPECT_EQ(check->GetUiRenderer()->GetColor().a, 0.0f);

    toggle->m_CheckFade = CheckFade;
    toggle->SetOn(true);
    EXPECT_LT(check->GetUiRenderer()->GetColor().a, 1.0f) << "still fading in";
    // Ten frames have to cover the fade of 0.1 seconds.
    Frames(10);
    EXPECT_EQ(check->GetUiRenderer()->GetColor().a, 1.0f);
}
}
