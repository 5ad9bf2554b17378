/*
 * Checks the state rules of the event records without dispatching events. The cases set values on
 * the fixture's pointer record, a new axis record or a local RaycastResult and read them back,
 * covering starting values, press history, movement tests and hit validity. Several depend on
 * destroyed engine objects counting as null although the C++ pointer to them is not.
 */
#include <gtest/gtest.h>

#include <string>

#include "managed/ui-package/events/UiEventTestScene.h"
#include "managed/ui-package/events/event-data/UiAxisEventData.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::Vector2;
using VorelEngine::Vector3;
using VorelEngine::UI::RaycastResult;
using VorelEngine::UI::UiAxisEventData;

class UiEventRecordTest : public UiEventTests::UiEventTestScene
{
};

TEST_F(UiEventRecordTest, ANewPointerIsTheLeftMouseButtonWithTheThresholdOnAndNothingHit)
{
    EXPECT_EQ(pointer->GetPointerKey(), -1);
    EXPECT_EQ(pointer->GetButton(), VorelEngine::UI::LeftButton);
    EXPECT_TRUE(pointer->GetApplyDragThreshold());
    EXPECT_FALSE(pointer->GetIsDragging());
    EXPECT_FALSE(pointer->IsConsumed());
    ASSERT_NE(pointer->GetHoveredObjects(), nullptr);
    EXPECT_EQ(pointer->GetHoveredObjects()->get_Count(), 0);
    const RaycastResult current = pointer->GetCurrentRaycast();
    EXPECT_EQ(current.GetGameObject(), nullptr);
    EXPECT_EQ(current.raycaster, nullptr);
    // A fresh hit has a zero normal, unlike one reset by MakeEmpty, whose normal points up.
    EXPECT_EQ(current.worldNormal.y, 0.0f);

    auto* axis = OrvaneNew<UiAxisEventData>();
    axis->ctor(nullptr);
    EXPECT_EQ(axis->GetDirection(), VorelEngine::UI::MoveNone);
}

// Follows the pair (pressed, last) through the calls: (first, null), (second, first), unchanged on
// the repeat, then (null, second) on release.
TEST_F(UiEventRecordTest, SettingThePressedObjectKeepsOneStepOfHistory)
{
        GameObject* first = MakeObject("First");
    GameObject* second = MakeObject("Second");
    pointer->SetPressedObject(first);
    pointer->SetPressedObject(second);
    EXPECT_EQ(pointer->GetLastPressedObject(), first);
    // The same object again is no change.
    pointer->SetPressedObject(second);
    EXPECT_EQ(pointer->GetLastPressedObject(), first);
    // A release moves the released object into the history.
    pointer->SetPressedObject(nullptr);
    EXPECT_EQ(pointer->GetLastPressedObject(), second);
    EXPECT_EQ(pointer->GetPressedObject(), nullptr);

    // A destroyed object equals null, so clearing it is no change either.
    pointer->SetPressedObject(first);
    VorelEngine::Object::DestroyImmediate(first);
    // Before this call the pair is (first, null). Were it treated as a change, the destroyed
    // object would move into the history, and the raw pointer comparison below would see it as
    // non-null.
    pointer->SetPressedObject(nullptr);
    EXPECT_EQ(pointer->GetLastPressedObject(), nullptr);
}

// The comparison with zero is exact, with no tolerance. Negative zero equals zero and is no move,
// while -1e-30 is one; a squared length would miss it, since 1e-60 underflows to zero in a float.
TEST_F(UiEventRecordTest, AnyNonZeroDeltaIsAMoveAndAnyNonZeroScrollAScroll)
{
    const struct
    {
        Vector2 delta;
        bool moved;
    } cases[] = {
        { { 0.0f, 0.0f }, false },
        { { -0.0f, 0.0f }, false },
        { { 1.0f, 0.0f }, true },
        { { 0.0f, -1e-30f }, true },
        { { 1e-45f, 0.0f }, true },
    };
        for (const auto& test : cases)
    {
        pointer->SetMoveDelta(test.delta);
        pointer->SetScrollAmount(test.delta);
        EXPECT_EQ(pointer->HasMoved(), test.moved) << test.delta.x << ", " << test.delta.y;
        EXPECT_EQ(pointer->HasScroll(), test.moved) << test.delta.x << ", " << test.delta.y;
    }
}

// A hit needs both an object and a raycaster. With the object alone it has no target, describes
// itself as empty text and yields no enter camera.
TEST_F(UiEventRecordTest, AHitIsATargetOnlyWhileItsObjectAndRaycasterLive)
{
    GameObject* object = MakeObject("Hit");
    RaycastResult result {};
    result.SetGameObject(object);
    EXPECT_FALSE(result.HasTarget());
    EXPECT_EQ(OrvaneStringToUTF8(result.DescribeText()), "");
    pointer->SetCurrentRaycast(result);
    EXPECT_EQ(pointer->GetEnterCamera(), nullptr);

    result.raycaster = Add<UiEventTests::ScriptedRaycaster>(MakeObject("Raycaster"));
    EXPECT_TRUE(result.HasTarget());
    EXPECT_NE(OrvaneStringToUTF8(result.DescribeText()).find("object: Hit"), std::string::npos);
    pointer->SetPressRaycast(result);
    EXPECT_NE(OrvaneStringToUTF8(pointer->DescribeText()).find("press hit:\nobject: Hit"), std::string::npos);
    // The raycaster stays alive on its own object, so losing the hit object alone is enough to
    // lose the target.
    VorelEngine::Object::DestroyImmediate(object);
    EXPECT_FALSE(result.HasTarget());
}

TEST_F(UiEventRecordTest, AnEmptiedResultKeepsAnUpwardNormal)
{
    RaycastResult result {};
    result.SetGameObject(MakeObject("Hit"));
    result.hitDistance = 3.0f;
    result.graphicDepth = 2;
    // Differs from the upward normal on two axes, so the checks below show that MakeEmpty really
    // writes it.
    result.worldNormal = Vector3 { 0.0f, 0.0f, -1.0f };
    result.MakeEmpty();
    EXPECT_EQ(result.GetGameObject(), nullptr);
    EXPECT_EQ(result.hitDistance, 0.0f);
    EXPECT_EQ(result.graphicDepth, 0);
    EXPECT_EQ(result.worldNormal.x, 0.0f);
    EXPECT_EQ(result.worldNormal.y, 1.0f);
    EXPECT_EQ(result.worldNormal.z, 0.0f);
}
}
