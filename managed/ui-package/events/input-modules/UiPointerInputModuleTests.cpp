/*
 * Plays scripted mouse frames through the input module and checks the pointer records and the
 * events they cause. A test places an element that journals its events, writes the mouse state
 * into Scripted() and calls Step() to run a frame. It then reads the records through Mouse() and
 * the events through Heard(). The journal grows from step to step until it is cleared, so an
 * expected list covers the steps since the last clear.
 */
#include "managed/ui-package/events/input-modules/UiPointerInputModule.h"

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/services/display-and-input/Cursor.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/events/input-modules/InputModuleTestScene.h"

namespace
{
using namespace InputModuleTests;
using VorelEngine::GameObject;
using VorelEngine::Vector2;
using VorelEngine::UI::UiPointerEventData;
using VorelEngine::UI::UiPointerInputModule;
using Lines = std::vector<std::string>;

const Vector2 kA { 20.0f, 20.0f };

class UiPointerInputModuleTest : public InputModuleTestScene
{
protected:
    void SetUp() override
    {
        InputModuleTestScene::SetUp();
        Step();
        // Drops whatever the warm-up frame journaled, so a test's expected list holds only its own
        // events.
        Heard().clear();
    }
    void TearDown() override
    {
        // The lock state is static and would carry over into the next test, so it is put back even
        // though only one test changes it.
        VorelEngine::Cursor::set_lockState(VorelEngine::CursorLockMode_None);
        InputModuleTestScene::TearDown();
    }
    // LastPointer makes no record, so a null here means that the module holds none for the key.
    UiPointerEventData* Mouse(int32_t key = UiPointerInputModule::kPointerKeyMouseLeft) { return module->LastPointer(key); }
};

TEST_F(UiPointerInputModuleTest, TheMouseRecordsFollowThePointerAndShareTheLeftHit)
{
    GameObject* a = Element<TapJournal>("A", kA);
    Scripted().mouse = kA;
    Step();
    ASSERT_NE(Mouse(), nullptr);
    EXPECT_EQ(Mouse()->GetMoveDelta().x, 0.0f) << "the first frame has no movement";
    Scripted().mouse = Vector2 { kA.x + 3.0f, kA.y };
    Step();
    EXPECT_EQ(Mouse()->GetMoveDelta().x, 3.0f);
    for (int32_t key : { UiPointerInputModule::kPointerKeyMouseRight, UiPointerInputModule::kPointerKeyMouseMiddle })
    {
        ASSERT_NE(Mouse(key), nullptr) << key;
        EXPECT_EQ(Mouse(key)->GetCurrentRaycast().GetGameObject(), a) << key;
        EXPECT_EQ(Mouse(key)->GetEnteredObject(), a) << key;
    }
    EXPECT_EQ(Mouse(UiPointerInputModule::kPointerKeyMouseRight)->GetButton(), VorelEngine::UI::RightButton);

    // Locked, the pointer sits off screen, still, over nothing.
    VorelEngine::Cursor::set_lockState(VorelEngine::CursorLockMode_Locked);
    Scripted().mouse = Vector2 { kA.x + 6.0f, kA.y };
    Step();
    EXPECT_EQ(Mouse()->GetScreenPosition().x, -1.0f);
    EXPECT_EQ(Mouse()->GetScreenPosition().y, -1.0f);
    EXPECT_EQ(Mouse()->GetMoveDelta().x, 0.0f);
    // Three records had A as their entered object, yet A hears one enter and one exit: hover is
    // sent for one of them only.
    EXPECT_EQ(Heard(), (Lines { "A:enter", "A:exit" }));
}

TEST_F(UiPointerInputModuleTest, ADragStartsAtTheThresholdOrAtOnceWithoutIt)
{
    Element<TapJournal>("A", kA);
    Scripted().mouse = kA;
    Scripted().down[0] = true;
    Scripted().held[0] = true;
    Step();
    Scripted().mouse = Vector2 { kA.x + 9.9f, kA.y };
    Step();
    EXPECT_FALSE(Mouse()->GetIsDragging());
    // The offset (6, 8) has length 10, which reaches the threshold, while the 9.9 of the step
    // before falls just short.
    Scripted().mouse = Vector2 { kA.x + 6.0f, kA.y + 8.0f };
    Step();
    EXPECT_TRUE(Mouse()->GetIsDragging()) << "exactly 10 pixels from the press";
    EXPECT_EQ(Mouse()->GetPressedObject(), Mouse()->GetDragObject()) << "the dragged object keeps its press";

    Scripted().up[0] = true;
    Scripted().held[0] = false;
    Step();
    Heard().clear();
    Scripted().down[0] = true;
    Scripted().held[0] = true;
    Scripted().mouse = kA;
    Step();
    // Set between the press and the move, so that a move of 1 pixel, far below the threshold, is
    // enough to begin the drag.
    Mouse()->SetApplyDragThreshold(false);
    Scripted().mouse = Vector2 { kA.x + 1.0f, kA.y };
    Step();
    EXPECT_EQ(Heard(), (Lines { "A:enter", "A:down", "A:potential", "A:begin", "A:drag" }));
}

TEST_F(UiPointerInputModuleTest, DeactivationEndsEveryHoverAndForgetsThePointers)
{
    Element<TapJournal>("A", kA);
    Scripted().mouse = kA;
    Step();
    system->set_enabled(false);
    EXPECT_EQ(Heard(), (Lines { "A:enter", "A:exit" }));
    EXPECT_EQ(Mouse(), nullptr);
    EXPECT_EQ(system->GetActiveModule(), nullptr);
}
}

namespace
{
TEST_F(UiPointerInputModuleTest, TheTextDescribesEachPointerOfTheModule)
{
    Scripted().mouse = kA;
    Step();
    const std::string text = OrvaneStringToUTF8(module->DescribeText());
    EXPECT_NE(text.find("StandaloneInputModule"), std::string::npos) << text;
    // The closing tag and the line break pin the whole key, so that -1 could not be matched by a
    // key such as -10.
    for (const char* key : { "</b> -1\n", "</b> -2\n", "</b> -3\n" })
        EXPECT_NE(text.find(key), std::string::npos) << key;
}
}
