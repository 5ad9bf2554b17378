/*
 * Drives the input modules with scripted mouse, touch, axis and button state, a frame at a time,
 * and checks the event lines that journal components write down. A line holds the object's name
 * and the event, such as A:down, and most checks compare whole lists, so order and absence count
 * as much as presence. The press tests start from an activated module and an empty log, and the
 * navigation fixture adds a selected object with its own journal. The last test swaps in the touch
 * module and makes a tap with the mouse.
 */
#include "managed/ui-package/events/input-modules/StandaloneInputModule.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/services/Time.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/events/input-modules/InputModuleTestScene.h"
#include "managed/ui-package/events/input-modules/TouchInputModule.h"

namespace
{
using namespace InputModuleTests;
using VorelEngine::GameObject;
using VorelEngine::TouchPhase_Began;
using VorelEngine::TouchPhase_Canceled;
using VorelEngine::TouchPhase_Ended;
using VorelEngine::TouchPhase_Moved;
using VorelEngine::Vector2;
using VorelEngine::UI::UiPointerEventData;
using Lines = std::vector<std::string>;

// The two points are 40 units apart, enough for a touch moving between them to start a drag.
const Vector2 kA { 20.0f, 20.0f };
const Vector2 kB { 60.0f, 20.0f };

class StandaloneInputModuleTest : public InputModuleTestScene
{
protected:
    void SetUp() override
    {
        InputModuleTestScene::SetUp();
        Step();  // the module is activated; input counts from the next frame
        Heard().clear();
    }

    void Touch(VorelEngine::TouchPhase phase, Vector2 at, int32_t finger = 0)
    {
        // The finger's earlier entry is removed first, so a finger has one touch at a time and its
        // new phase replaces the old one.
        std::erase_if(Scripted().touches, [finger](const VorelEngine::Touch& touch) { return touch.m_FingerId == finger; });
        Scripted().touches.push_back(MakeTouch(finger, phase, at));
    }
    // Began and Ended need a frame each, since a finger holds only one phase at a time.
    void Tap(Vector2 at)
    {
        Touch(TouchPhase_Began, at);
        Step();
        Touch(TouchPhase_Ended, at);
        Step();
    }
    // Heard lines without the hover ones.
    static Lines Presses()
    {
        Lines lines;
        for (const std::string& line : Heard())
        {
            // Matches on the event name, so the hover lines of every element are dropped, whatever
            // its name.
            if (line.find(":enter") == std::string::npos && line.find(":exit") == std::string::npos)
                lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(StandaloneInputModuleTest, ATouchTapPressesReleasesAndClicksItsTarget)
{
    Element<TapJournal>("A", kA);
    Tap(kA);
    EXPECT_EQ(Heard(), (Lines { "A:enter", "A:down", "A:potential", "A:up", "A:click1", "A:exit" }));
}

TEST_F(StandaloneInputModuleTest, PressesWithinTheClickWindowTallyUp)
{
    // The mouse keeps its record between presses; a touch's record ends with the touch.
    Element<ClickJournal>("A", kA);
    Scripted().mouse = kA;
    // Presses 12 frames (0.2 s) apart, then 24 (0.4 s).
    const int32_t gaps[] = { 0, 11, 11, 23 };
    for (int32_t frames : gaps)
    {
        Frames(frames);
        // Down and up are set for the same frame, so each round is a complete click through both
        // branches of HandleMouseButton. The count goes back to 1 after the 0.4 s gap, which puts
        // the click window between 0.2 s and 0.4 s.
        Scripted().down[0] = true;
        Scripted().up[0] = true;
        Step();
    }
    EXPECT_EQ(Presses(), (Lines { "A:up", "A:click1", "A:up", "A:click2", "A:up", "A:click3", "A:up", "A:click1" }));
}

TEST_F(StandaloneInputModuleTest, APressWithoutDownReceiverGoesToTheClickReceiverAbove)
{
    GameObject* parent = Element<ClickJournal>("Parent", kB);
    // The child has no journal, so the press at its position finds nothing to receive a down and
    // settles on the parent's click receiver.
    Element<void>("Child", kA, parent);
    Tap(kA);
    EXPECT_EQ(Presses(), (Lines { "Parent:up", "Parent:click1" }));
}

TEST_F(StandaloneInputModuleTest, ReleasingOverAnotherReceiverDropsOnlyAfterADrag)
{
    Element<TapJournal>("A", kA);
    Element<ClickJournal>("B", kB);
    Touch(TouchPhase_Began, kA);
    Step();
    // The touch jumps to B in its final phase with no Moved frame between, so no drag has begun
    // and B hears nothing.
    Touch(TouchPhase_Ended, kB);
    Step();
    EXPECT_EQ(Presses(), (Lines { "A:down", "A:potential", "A:up" })) << "no click, no drop without a drag";

    Heard().clear();
    Touch(TouchPhase_Began, kA);
    Step();
    // The separate Moved frame starts the drag, and begin and drag are both heard in it. On
    // release the order is up, drop, end, with no click.
    Touch(TouchPhase_Moved, kB);
    Step();
    Touch(TouchPhase_Ended, kB);
    Step();
    EXPECT_EQ(Presses(), (Lines { "A:down", "A:potential", "A:begin", "A:drag", "A:up", "B:drop", "A:end" }));
}

TEST_F(StandaloneInputModuleTest, ACancelledTouchNeverClicksOrDrops)
{
    Element<TapJournal>("A", kA);
    Touch(TouchPhase_Began, kA);
    Step();
    Touch(TouchPhase_Canceled, kA);
    Step();
    // The full log is compared here, to show that a cancelled touch still leaves the element it
    // had entered.
    EXPECT_EQ(Heard(), (Lines { "A:enter", "A:down", "A:potential", "A:up", "A:exit" }));

    Heard().clear();
    Touch(TouchPhase_Began, kA);
    Step();
    // A 20 unit move is already enough to start a drag; cancelling it must still send the end, but
    // no drop.
    Touch(TouchPhase_Moved, Vector2 { kA.x + 20.0f, kA.y });
    Step();
    Touch(TouchPhase_Canceled, Vector2 { kA.x + 20.0f, kA.y });
    Step();
    EXPECT_EQ(Presses(), (Lines { "A:down", "A:potential", "A:begin", "A:drag", "A:up", "A:end" }));
}

TEST_F(StandaloneInputModuleTest, ATouchFrameIgnoresTheMouse)
{
    Element<TapJournal>("A", kA);
    Element<TapJournal>("B", kB);
    Scripted().mouse = kB;
    Scripted().down[0] = true;
    Scripted().held[0] = true;
    Touch(TouchPhase_Began, kA);
    Step();
    EXPECT_EQ(Presses(), (Lines { "A:down", "A:potential" }));
    // The mouse pass that would have set this to B did not run, because HandleTouches reported a
    // touch.
    EXPECT_EQ(module->GetMouseFocusObject(), nullptr);
}

TEST_F(StandaloneInputModuleTest, AMouseClickKeepsItsHover)
{
    Element<TapJournal>("A", kA);
    Scripted().mouse = kA;
    // A frame without buttons comes first, so the enter is heard before the press.
    Step();
    Scripted().down[0] = true;
    Step();
    Scripted().up[0] = true;
    Step();
    // No exit follows the click, unlike a touch tap: the mouse is still over A after the release.
    EXPECT_EQ(Heard(), (Lines { "A:enter", "A:down", "A:potential", "A:up", "A:click1" }));
    EXPECT_TRUE(system->PointerHitsObject());
    EXPECT_FALSE(system->PointerHitsObject(5)) << "a key never seen";
    EXPECT_EQ(module->LastPointer(5), nullptr);
}

// Navigation: a selected receiver and a horizontal axis held from the start.
class NavigationTest : public StandaloneInputModuleTest
{
protected:
    void SetUp() override
    {
        StandaloneInputModuleTest::SetUp();
        GameObject* selected = MakeObject("Sel");
        journal = Add<NavJournal>(selected);
        system->SelectWithSharedData(selected);
        // Selecting the object may already have been heard, so the log is emptied again after the
        // base fixture did so.
        Heard().clear();
    }

    NavJournal* journal = nullptr;
};

TEST_F(NavigationTest, AHeldDirectionRepeatsAfterTheFirstDelayThenAtTheRate)
{
    Scripted().axes["Horizontal"] = 1.0f;
    std::vector<float> moves;
    const float start = VorelEngine::Time::get_unscaledTime();
    for (int32_t frame = 0; frame < 60; ++frame)
    {
        const size_t before = Heard().size();
        Step();
        for (size_t i = before; i < Heard().size(); ++i)
        {
            if (Heard()[i] == "Sel:move2")
                moves.push_back(VorelEngine::Time::get_unscaledTime() - start);
        }
    }
    // Sixty frames at 60 a second reach only 59 frames, about 0.98 s, past the first move, so the
    // repeat due at 1.0 s falls outside the loop.
    ASSERT_EQ(moves.size(), 6u);
    const float due[] = { 0.0f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f };
    for (size_t i = 0; i < moves.size(); ++i)
    {
        EXPECT_GT(moves[i] - moves[0] + 1e-4f, due[i]) << i;
        // A move goes out on the first frame past its limit and the next limit counts from there,
        // so delays add up. The 0.04 s allows a little over two frames in total.
        EXPECT_LT(moves[i] - moves[0], due[i] + 0.04f) << i;
    }

    // Pressing the button again moves at once.
    Scripted().buttonsDown = { "Horizontal" };
    // Only lines from this index on are counted, so the earlier repeats do not hide a missing or
    // doubled move.
    const size_t before = Heard().size();
    Step();
    EXPECT_EQ(std::count(Heard().begin() + static_cast<std::ptrdiff_t>(before), Heard().end(), "Sel:move2"), 1);
}

TEST_F(NavigationTest, SmallOrConsumedInputSendsNoMove)
{
    struct Case
    {
        float x, y;
        bool consume;
        Lines heard;
    };
    // The squared lengths of the first two inputs are 0.18 and 0.5, on either side of the squared
    // dead zone. Equal axes count as vertical, which is why the second case hears move1, up, and
    // not the move2 heard for right. In the third the consumed tick stops the move, submit and
    // cancel.
    const Case kCases[] = {
        { 0.3f, 0.3f, false, { "Sel:tick" } },
        { 0.5f, 0.5f, false, { "Sel:tick", "Sel:move1" } },
        { 1.0f, 0.0f, true, { "Sel:tick" } },
    };
    for (const Case& each : kCases)
    {
        // About half a second passes, well over the 0.1 s repeat limit, so timing is not what
        // holds back a move in the first case.
        Frames(30);
        Heard().clear();
        Scripted().axes = { { "Horizontal", each.x }, { "Vertical", each.y } };
        Scripted().buttonsDown = { "Submit", "Cancel" };
        journal->m_ConsumeTick = each.consume;
        Step();
        Lines expected = each.heard;
        if (!each.consume)
        {
            expected.push_back("Sel:submit");
            expected.push_back("Sel:cancel");
        }
        EXPECT_EQ(Heard(), expected) << each.x << " " << each.y;
    }

    // Without navigation only the selection's tick is sent.
    system->SetNavigationEnabled(false);
    // Consumption is switched off so that the missing move, submit and cancel can only be due to
    // the navigation setting.
    journal->m_ConsumeTick = false;
    Frames(30);
    Heard().clear();
    Scripted().axes = { { "Horizontal", 1.0f } };
    Scripted().buttonsDown = { "Submit", "Cancel" };
    Step();
    EXPECT_EQ(Heard(), (Lines { "Sel:tick" }));
}
}

namespace
{
TEST_F(StandaloneInputModuleTest, WithoutTouchSupportTheTouchModuleTakesTheMouseAsATouch)
{
    Element<TapJournal>("A", kA);
    GameObject* systemObject = system->get_gameObject();
    VorelEngine::Object::DestroyImmediate(module);
    auto* touchModule = Add<VorelEngine::UI::TouchInputModule>(systemObject);
    // The scripted source is set as an override because GetInputSource accepts only a plain
    // UiInputSource as its default.
    touchModule->SetSourceOverride(systemObject->GetComponent<ScriptedSource>());
    EXPECT_FALSE(touchModule->IsSupportedHere()) << "no touch support and not forced";
    touchModule->set_forceModuleActive(true);
    // This frame lets the system activate the forced module before the press is scripted.
    Step();
    ASSERT_EQ(system->GetActiveModule(), touchModule);

    Scripted().mouse = kA;
    Scripted().down[0] = true;
    Scripted().held[0] = true;
    Step();
    Scripted().up[0] = true;
    // Held has to be cleared along with the release; otherwise EmulateTouchWithMouse would go on
    // to track hover after sending the exit.
    Scripted().held[0] = false;
    Step();
    EXPECT_EQ(Heard(), (Lines { "A:enter", "A:down", "A:potential", "A:up", "A:click1", "A:exit" }));
}
}
