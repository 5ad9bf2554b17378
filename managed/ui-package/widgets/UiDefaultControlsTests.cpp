/*
 * Builds controls without sprites, places them on a canvas and checks what a user of them relies
 * on: default state, wiring between parts, resulting sizes and layer handling. Expected sizes
 * follow from the builders' constants, so changing an inset or a control size there means changing
 * the numbers here.
 */
#include "managed/ui-package/widgets/UiDefaultControls.h"

#include <gtest/gtest.h>

#include "Runtime/Testing/LogRecorder.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/ui-package/text/Text.h"
#include "managed/ui-package/widgets/Toggle.h"
#include "managed/ui-package/widgets/WidgetTestScene.h"
#include "managed/ui-package/widgets/dropdown/Dropdown.h"
#include "managed/ui-package/widgets/input-field/InputField.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::RectTransform;
using namespace VorelEngine::UI;

// Supplies the scene, an empty sprite set and small lookups for the tests below. Its rectangle
// helper repeats the one in the builders' source, which is local to that file.
class UiDefaultControlsTest : public WidgetTests::WidgetTestScene
{
protected:
    // Built controls go on a canvas, which the scene takes down.
    GameObject* OnCanvas(GameObject* root)
    {
        // Each call makes a canvas of its own, so two controls in one test never become siblings.
        // Returning the root lets a test build and place a control in one expression.
        UiDefaultControls::AttachToParent(root, MakeCanvas("Canvas")->get_gameObject());
        return root;
    }
    static RectTransform* RectOf(GameObject* object) { return OrvaneAs<RectTransform>(object->get_transform()); }
    // Looks at direct children only and returns the first match, or null if there is none. Names
    // are compared as UTF-8 text, and the match is exact.
    static GameObject* ChildNamed(GameObject* parent, const char* name)
    {
        VorelEngine::Transform* transform = parent->get_transform();
        for (int32_t i = 0; i < transform->get_childCount(); ++i)
            if (OrvaneStringToUTF8(transform->GetChild(i)->get_gameObject()->get_name()) == name)
                return transform->GetChild(i)->get_gameObject();
        return nullptr;
    }

    // The empty braces set every sprite to null, so these tests also show that the builders work
    // without artwork.
    UiDefaultControls::Resources resources {};
};

TEST_F(UiDefaultControlsTest, ABuiltDropdownShowsItsFirstOptionAndOpensAnItemForEach)
{
    GameObject* root = OnCanvas(UiDefaultControls::MakeDropdown(resources));
    Dropdown* dropdown = root->GetComponent<Dropdown>();
    ASSERT_NE(dropdown, nullptr);
    EXPECT_EQ(dropdown->GetOptions()->get_Count(), 3);
    EXPECT_EQ(OrvaneStringToUTF8(dropdown->GetCaptionLabel()->get_text()), "Option A");
    EXPECT_FALSE(dropdown->GetListTemplate()->get_gameObject()->get_activeSelf());
    LogRecorder log;
    // Opening is the real check of the template's wiring: it must log no error and yield one item
    // for each of the three options, although the template itself is inactive.
    dropdown->OpenList();
    EXPECT_TRUE(log.OfType(kLogTypeError).empty());
    ASSERT_TRUE(dropdown->IsListShown());
    EXPECT_EQ(dropdown->m_ShownItems->get_Count(), 3);
}

TEST_F(UiDefaultControlsTest, BuiltTogglesSlidersAndFieldsAreWiredAsTheControlsNeed)
{
    GameObject* toggle = OnCanvas(UiDefaultControls::MakeToggle(resources));
    EXPECT_TRUE(toggle->GetComponent<Toggle>()->GetOn());

    GameObject* slider = OnCanvas(UiDefaultControls::MakeSlider(resources));
    RectTransform* handleArea = RectOf(ChildNamed(slider, "Handle Slide Area"));
    EXPECT_EQ(handleArea->get_sizeDelta().x, -20.0f);
    EXPECT_EQ(handleArea->get_anchorMin().x, 0.0f);
    EXPECT_EQ(handleArea->get_anchorMax().x, 1.0f);
    // The size delta alone doesn't prove the layout; this measures the resulting rectangle, 160 -
    // 20 = 140.
    EXPECT_FLOAT_EQ(handleArea->get_rect().get_width(), RectOf(slider)->get_rect().get_width() - 20.0f);

    GameObject* field = OnCanvas(UiDefaultControls::MakeTextField(resources));
    InputField* input = field->GetComponent<InputField>();
    ASSERT_NE(input->GetLabel(), nullptr);
    UiGraphic* hint = input->GetHintGraphic();
    ASSERT_NE(hint, nullptr);
    // The label's alpha is 1.0, so the hint is expected at 0.5; comparing the two keeps the test
    // valid if the label tint changes.
    EXPECT_FLOAT_EQ(hint->GetTint().a, input->GetLabel()->GetTint().a * 0.5f);
    RectTransform* labelRect = input->GetLabel()->GetOwnRect();
    EXPECT_FLOAT_EQ(labelRect->get_rect().get_width(), 160.0f - 20.0f) << "inset 10 on each side";
    // The 13 is the bottom inset of 6 plus the top inset of 7, which leaves 17.
    EXPECT_FLOAT_EQ(labelRect->get_rect().get_height(), 30.0f - 13.0f);
}

TEST_F(UiDefaultControlsTest, AttachingTakesTheParentsLayerDownTheTreeAndANullParentChangesNothing)
{
    GameObject* parent = MakeCanvas("Canvas")->get_gameObject();
    parent->set_layer(5);
    GameObject* button = UiDefaultControls::MakeButton(resources);
    // The null case comes first, while the button still has layer 0, so an unwanted change of
    // parent or layer would show up.
    UiDefaultControls::AttachToParent(button, nullptr);
    EXPECT_EQ(button->get_transform()->GetParent(), nullptr);
    EXPECT_EQ(button->get_layer(), 0);
    UiDefaultControls::AttachToParent(button, parent);
    EXPECT_TRUE(button->get_transform()->GetParent() == parent->get_transform());
    EXPECT_EQ(button->get_layer(), 5);
    // Child 0 is the button's caption. It got its layer when the button was built, so finding 5
    // here proves that the later attachment reached below the root.
    EXPECT_EQ(button->get_transform()->GetChild(0)->get_gameObject()->get_layer(), 5);
}

TEST_F(UiDefaultControlsTest, EveryBuilderGivesARootOfItsControlsSize)
{
    using Builder = GameObject* (*)(UiDefaultControls::Resources);
    const struct
    {
        Builder build;
        float width, height;
    } cases[] = {
        { &UiDefaultControls::MakeButton, 160.0f, 30.0f },
        { &UiDefaultControls::MakeLabel, 160.0f, 30.0f },
        { &UiDefaultControls::MakePicture, 100.0f, 100.0f },
        { &UiDefaultControls::MakeRawPicture, 100.0f, 100.0f },
        { &UiDefaultControls::MakeScrollbar, 160.0f, 20.0f },
        { &UiDefaultControls::MakeScrollView, 200.0f, 200.0f },
    };
    for (const auto& c : cases)
    {
        GameObject* root = OnCanvas(c.build(resources));
        // Compares size deltas, which equal the plain size for these roots because their anchors
        // don't stretch. The name in the message tells which builder failed.
        EXPECT_EQ(RectOf(root)->get_sizeDelta().x, c.width) << OrvaneStringToUTF8(root->get_name());
        EXPECT_EQ(RectOf(root)->get_sizeDelta().y, c.height) << OrvaneStringToUTF8(root->get_name());
    }
    // Kept out of the table because a panel's size delta is zero; only its rectangle, measured
    // under a parent, shows its size.
    GameObject* panel = OnCanvas(UiDefaultControls::MakePanel(resources));
    EXPECT_FLOAT_EQ(RectOf(panel)->get_rect().get_width(), 100.0f) << "a panel fills its parent";
}
}
