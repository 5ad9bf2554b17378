/*
 * Checks the shared widget base through real scene objects: each test builds a canvas and widgets,
 * pokes the state or receivers directly, and reads back the renderer colour, the chosen neighbour,
 * the event system's selection or the recorded animator calls. Colour fades need frames to pass,
 * so tests that read a faded tint run Frames(10) first, while the reset test reads at once on
 * purpose. Order of creation matters in the navigation tests, because the registry of enabled
 * selectables is kept in that order and settles ties.
 */
#include "managed/ui-package/widgets/selectable/Selectable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Runtime/Testing/Managed/InternalCallFake.h"
#include "Runtime/UI/CanvasGroup.h"
#include "managed/engine-api/animation/Animator.h"
#include "managed/engine-api/ui/CanvasGroup.h"
#include "managed/ui-package/events/EventSystem.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/widgets/WidgetTestScene.h"

namespace
{
using VorelEngine::Color;
using VorelEngine::Vector2;
using namespace VorelEngine::UI;
using namespace WidgetTests;

// The animator as the trigger transition sees it: bound, and every trigger call written down.
std::vector<std::string> s_TriggerCalls;
bool FakeHasBoundPlayables(VorelEngine::Animator*) { return true; }
// The "set " and "reset " prefixes let one vector hold both kinds of call, so a test can check
// their order relative to each other and not just their counts.
void RecordSetTrigger(VorelEngine::Animator*, OrvaneString* name) { s_TriggerCalls.push_back("set " + OrvaneStringToUTF8(name)); }
void RecordResetTrigger(VorelEngine::Animator*, OrvaneString* name) { s_TriggerCalls.push_back("reset " + OrvaneStringToUTF8(name)); }
using HasBoundPlayablesCall = InternalCallFake<"VorelEngine.Animator::get_hasBoundPlayables()", bool (*)(VorelEngine::Animator*)>;
using SetTriggerCall = InternalCallFake<"VorelEngine.Animator::SetTriggerString(System.String)", void (*)(VorelEngine::Animator*, OrvaneString*)>;
using ResetTriggerCall = InternalCallFake<"VorelEngine.Animator::ResetTriggerString(System.String)", void (*)(VorelEngine::Animator*, OrvaneString*)>;
const HasBoundPlayablesCall kHasBoundPlayablesCall;
const SetTriggerCall kSetTriggerCall;
const ResetTriggerCall kResetTriggerCall;

// GoogleTest builds a new fixture object for each test, but s_TriggerCalls is file-level and
// outlives it, so a test must clear the vector before relying on its contents.
class SelectableTest : public WidgetTestScene
{
};

TEST_F(SelectableTest, ForbiddingGroupsShowTheDisabledLookAndAnIgnoringGroupEndsTheWalk)
{
    VorelEngine::GameObject* canvas = MakeCanvas("Canvas")->get_gameObject();
    VorelEngine::GameObject* outer = MakeElement("Outer", canvas, 50.0f, 50.0f);
    VorelEngine::GameObject* inner = MakeElement("Inner", outer, 40.0f, 40.0f);
    Selectable* selectable = MakeWidget<Selectable>("Widget", inner);
    // Adds the managed component and hands back the native group behind its m_CachedPtr, so the
    // setters below act on the native object. Each call adds another component, which is why the
    // inner group is kept in a reference and changed later instead of being fetched again.
    auto group = [&](VorelEngine::GameObject* owner) -> UI::CanvasGroup& {
        return *static_cast<UI::CanvasGroup*>(Add<VorelEngine::CanvasGroup>(owner)->m_CachedPtr);
    };
    group(outer).SetInteractable(false);
    UI::CanvasGroup& ignoring = group(inner);
    ignoring.SetIgnoreParentGroups(true);
    // The message is sent by hand so that the cached m_GroupsPermit is worked out again before
    // CanInteract reads it.
    selectable->OnCanvasGroupChanged();
    EXPECT_TRUE(selectable->CanInteract()) << "the walk stops at the ignoring group";

    ignoring.SetIgnoreParentGroups(false);
    selectable->OnCanvasGroupChanged();
    EXPECT_FALSE(selectable->CanInteract());
    // Lets the cross-fade to the disabled tint finish; the values below are the end colour, not
    // one on the way.
    Frames(10);
    const Color disabled = RendererColour(selectable);
    EXPECT_FLOAT_EQ(disabled.r, 200.0f / 255.0f);
    EXPECT_FLOAT_EQ(disabled.a, 128.0f / 255.0f);
}

TEST_F(SelectableTest, ResetVisualsNowTintsPlainWhiteAtOnceWhateverTheMultiplier)
{
    Selectable* selectable = MakeWidget<Selectable>("Widget", MakeCanvas("Canvas")->get_gameObject());
    UiColorBlock colours = UiColorBlock::get_DefaultBlock();
    colours.m_TintScale = 2.0f;
    colours.m_IdleTint = Color { 0.25f, 0.25f, 0.25f, 0.5f };
    selectable->SetTintColors(colours);
    Frames(10);
    // 0.25 times the scale of 2 gives 0.5. A reset that also applied the scale would give 2 rather
    // than the 1 expected below.
    EXPECT_FLOAT_EQ(RendererColour(selectable).r, 0.5f) << "the look is scaled by the multiplier";
    // These two setters only write their fields and don't re-apply the look, so the colour change
    // seen below comes from the reset alone.
    selectable->SetPointerOver(true);
    selectable->SetHasFocus(true);
    selectable->ResetVisualsNow();
    const Color reset = RendererColour(selectable);
    EXPECT_EQ(reset.r, 1.0f);
    EXPECT_EQ(reset.a, 1.0f);
    EXPECT_FALSE(selectable->GetPointerOver());
    EXPECT_FALSE(selectable->GetHasFocus());
}

TEST_F(SelectableTest, ExplicitAndSingleAxisNavigationAnswerOnlyWhatTheyAllow)
{
    VorelEngine::GameObject* canvas = MakeCanvas("Canvas")->get_gameObject();
    Selectable* origin = MakeWidget<Selectable>("Origin", canvas);
    Selectable* left = MakeWidget<Selectable>("Left", canvas, Vector2 { -30.0f, 0.0f });
    Selectable* above = MakeWidget<Selectable>("Above", canvas, Vector2 { 0.0f, 30.0f });
    Navigation navigation = Navigation::get_defaultNavigation();
    EXPECT_EQ(origin->NeighbourLeft(), left);
    EXPECT_EQ(origin->NeighbourUp(), above);

    // Navigation is passed by value, so editing the local copy does nothing until SetNavSettings
    // is called again.
    navigation.m_Mode = NavHorizontal;
    origin->SetNavSettings(navigation);
    EXPECT_EQ(origin->NeighbourLeft(), left);
    EXPECT_EQ(origin->NeighbourUp(), nullptr);

    navigation.m_Mode = NavExplicit;
    // The target set for up is the widget lying to the left, which shows that explicit mode
    // follows the configured link and ignores position.
    navigation.m_SelectOnUp = left;
    origin->SetNavSettings(navigation);
    EXPECT_EQ(origin->NeighbourLeft(), nullptr) << "no configured target, though one lies that way";
    EXPECT_EQ(origin->NeighbourUp(), left);

    navigation.m_Mode = NavBoth;
    origin->SetNavSettings(navigation);
    left->SetInteractionAllowed(false);
    // Above is still enabled but can't step in: from the left edge point (-5, 0) it lies at (5,
    // 30), and its dot product with (-1, 0) is -5.
    EXPECT_EQ(origin->NeighbourLeft(), nullptr) << "a non-interactable candidate is skipped";
}

TEST_F(SelectableTest, EqualScoresGoToTheEarlierEnabledAndACandidateBesideTheEdgeIsNever)
{
    VorelEngine::GameObject* canvas = MakeCanvas("Canvas")->get_gameObject();
    Selectable* origin = MakeWidget<Selectable>("Origin", canvas);
    MakeWidget<Selectable>("Beside", canvas, Vector2 { 5.0f, 40.0f });
    EXPECT_EQ(origin->NeighbourRight(), nullptr) << "straight above the right edge: a dot product of 0";

    // Measured from the right edge point (5, 0), the two lie at (25, -10) and (25, 10). Dot
    // product with the direction and distance are the same for both, so only their order in the
    // list can decide.
    Selectable* lower = MakeWidget<Selectable>("Lower", canvas, Vector2 { 30.0f, -10.0f });
    Selectable* upper = MakeWidget<Selectable>("Upper", canvas, Vector2 { 30.0f, 10.0f });
    EXPECT_EQ(origin->NeighbourRight(), lower);
    lower->set_enabled(false);
    lower->set_enabled(true);
    EXPECT_EQ(origin->NeighbourRight(), upper) << "re-enabling moves a selectable to the end of the list";
}

TEST_F(SelectableTest, TriggerTransitionResetsEveryTriggerThenSetsTheLooks)
{
    // The fakes are tied to these scope objects, which must stay alive until the last
    // ApplyVisualState call below.
    const HasBoundPlayablesCall::Scope hasBoundPlayables(&FakeHasBoundPlayables);
    const SetTriggerCall::Scope setTrigger(&RecordSetTrigger);
    const ResetTriggerCall::Scope resetTrigger(&RecordResetTrigger);
    Selectable* selectable = MakeWidget<Selectable>("Widget", MakeCanvas("Canvas")->get_gameObject());
    selectable->SetTransitionKind(TransitionTrigger);
    // Changing the transition kind re-applies the look, so anything recorded up to here is dropped
    // before the calls under test.
    s_TriggerCalls.clear();
    selectable->ApplyVisualState(StatePressed, false);
    EXPECT_TRUE(s_TriggerCalls.empty()) << "no animator: nothing";

    Add<VorelEngine::Animator>(selectable->get_gameObject());
    selectable->ApplyVisualState(StatePressed, false);
    EXPECT_EQ(s_TriggerCalls, (std::vector<std::string> { "reset Normal", "reset Pressed", "reset Highlighted", "reset Disabled", "set Pressed" }));
    s_TriggerCalls.clear();
    // The triggers object is reached by pointer, so this edits the widget's own names without
    // going through a setter. The empty name stops the transition before the resets too, hence no
    // calls at all.
    selectable->GetStateTriggers()->m_HoverTrigger = System::String_Empty;
    selectable->ApplyVisualState(StateHighlighted, false);
    EXPECT_TRUE(s_TriggerCalls.empty()) << "an empty trigger name";
}

TEST_F(SelectableTest, OnlyThePrimaryButtonPressesAndLockingTheSelectedOneDropsTheSelection)
{
    EventSystem* events = Add<EventSystem>(MakeObject("Events"));
    Selectable* selectable = MakeWidget<Selectable>("Widget", MakeCanvas("Canvas")->get_gameObject());
    UiPointerEventData* press = NewPointerEvent();
    // Both other buttons must leave the held flag and the selection untouched; the same event is
    // reused, with only its button changed.
    for (UiPointerButton other : { RightButton, MiddleButton })
    {
        press->m_Button = other;
        selectable->HandlePointerDown(press);
    }
    EXPECT_FALSE(selectable->GetPointerHeld());
    EXPECT_EQ(events->GetSelection(), nullptr);

    press->m_Button = LeftButton;
    selectable->HandlePointerDown(press);
    EXPECT_EQ(events->GetSelection(), selectable->get_gameObject());
    EXPECT_TRUE(selectable->GetHasFocus());
    selectable->HandlePointerUp(press);
    // HandlePointerEnter was never called, so the pointer counts as outside; the focus gained by
    // the press is what keeps the highlight.
    EXPECT_EQ(selectable->GetVisualState(), StateHighlighted) << "released outside but selected";

    selectable->SetInteractionAllowed(false);
    EXPECT_EQ(events->GetSelection(), nullptr);
    EXPECT_FALSE(selectable->GetHasFocus());
}

TEST_F(SelectableTest, HeldOutsideHighlightsOnlyWhenThePressWasOnThisObject)
{
    Selectable* selectable = MakeWidget<Selectable>("Widget", MakeCanvas("Canvas")->get_gameObject());
    UiPointerEventData* drag = NewPointerEvent();
    // Held is set while the pointer-inside and focus flags stay false, so the event's pressed
    // object alone decides between the two results.
    selectable->SetPointerHeld(true);
    drag->SetPressedObject(selectable->get_gameObject());
    selectable->RecomputeVisualState(drag);
    EXPECT_EQ(selectable->GetVisualState(), StateHighlighted);
    drag->SetPressedObject(MakeObject("Elsewhere"));
    selectable->RecomputeVisualState(drag);
    EXPECT_EQ(selectable->GetVisualState(), StateNormal);
}
}
