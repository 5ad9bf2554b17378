/*
 * Checks a dropdown from the outside: what its open list shows, what a pick does, how the
 * selection is clamped, which way the list opens, how it closes and how it reports a bad template.
 * Each test builds its dropdown with MakeDropdown, fills it through AddOptions, opens it and then
 * reads the dropdown's own members. Selection events land in the static s_Raised, which
 * MakeDropdown empties. Closing takes several frames, so tests that look at the state after it
 * call AfterClosing first.
 */
#include "managed/ui-package/widgets/dropdown/Dropdown.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Testing/LogRecorder.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/ui/Canvas.h"
#include "managed/ui-package/text/Text.h"
#include "managed/ui-package/widgets/Button.h"
#include "managed/ui-package/widgets/Toggle.h"
#include "managed/ui-package/widgets/WidgetTestScene.h"
#include "managed/ui-package/widgets/dropdown/UiDropdownItem.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::RectTransform;
using VorelEngine::Vector2;
using namespace VorelEngine::UI;

// Static because NoteValue is a free function with no fixture to write to. It outlives each test,
// so values left by one test would show up in the next if MakeDropdown did not clear it.
std::vector<int32_t> s_Raised;
void NoteValue(OrvaneObject*, int32_t value) { s_Raised.push_back(value); }

// A 60 x 10 dropdown on the 100 x 100 overlay canvas, its list template below it (40 high) with
// a content rectangle holding one 10-high toggle item and its label.
class DropdownTest : public WidgetTests::WidgetTestScene
{
protected:
    // A y of 50 gives an anchored offset of 0, and 10 gives -40. Each call makes its own canvas
    // and points caption, itemLabel and item at the newest dropdown, so a test with two dropdowns
    // reaches only the second through them.
    Dropdown* MakeDropdown(float y = 50.0f)
    {
        GameObject* root = MakeElement("Dropdown", MakeCanvas("Canvas")->get_gameObject(), 60.0f, 10.0f);
        RectOf(root)->set_anchoredPosition(Vector2 { 0.0f, y - 50.0f });
        caption = MakeLabel("Caption", root);
        GameObject* listTemplate = MakeElement("Template", root, 0.0f, 40.0f);
        // Both anchors sit on the dropdown's bottom edge and the pivot on the list's top edge, so
        // the list hangs down from 2 units above that edge. The anchors span 0 to 1 across, so a
        // width of 0 means as wide as the dropdown.
        Stretch(listTemplate, Vector2 { 0.0f, 0.0f }, Vector2 { 1.0f, 0.0f }, Vector2 { 0.5f, 1.0f }, Vector2 { 0.0f, 2.0f });
        GameObject* content = MakeElement("Content", listTemplate, 0.0f, 14.0f);
        Stretch(content, Vector2 { 0.0f, 1.0f }, Vector2 { 1.0f, 1.0f }, Vector2 { 0.5f, 1.0f }, Vector2 { 0.0f, 0.0f });
        item = MakeElement("Item", content, 0.0f, 10.0f);
        Stretch(item, Vector2 { 0.0f, 0.5f }, Vector2 { 1.0f, 0.5f }, Vector2 { 0.5f, 0.5f }, Vector2 { 0.0f, 0.0f });
        Add<Toggle>(item);
        itemLabel = MakeLabel("Item Label", item);

        Dropdown* dropdown = Add<Dropdown>(root);
        dropdown->SetListTemplate(RectOf(listTemplate));
        dropdown->SetCaptionLabel(caption);
        dropdown->SetItemLabel(itemLabel);
        // Emptied before the listener is added, so a test sees just the values raised after setup.
        s_Raised.clear();
        dropdown->GetSelectionChanged()->AddListener(OrvaneNewDelegate<VorelEngine::Events::EventListener<int32_t>>(dropdown, &NoteValue));
        return dropdown;
    }
    static void AddOptions(Dropdown* dropdown, std::initializer_list<const char*> labels)
    {
        auto* list = OrvaneNew<System::Collections::Generic::List<OrvaneString*>>();
        list->ctor();
        for (const char* label : labels)
            list->Add(OrvaneNewString(label));
        dropdown->AppendOptions(list);
    }
    Text* MakeLabel(const char* name, GameObject* parent)
    {
        GameObject* object = MakeElement(name, parent, 0.0f, 0.0f);
        Stretch(object, Vector2 { 0.0f, 0.0f }, Vector2 { 1.0f, 1.0f }, Vector2 { 0.5f, 0.5f }, Vector2 { 0.0f, 0.0f });
        Add<VorelEngine::CanvasRenderer>(object);
        return Add<Text>(object);
    }
    static RectTransform* RectOf(GameObject* object) { return OrvaneAs<RectTransform>(object->get_transform()); }
    static void Stretch(GameObject* object, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 position)
    {
        RectTransform* rect = RectOf(object);
        rect->set_anchorMin(anchorMin);
        rect->set_anchorMax(anchorMax);
        rect->set_pivot(pivot);
        rect->set_anchoredPosition(position);
    }
    static std::string TextOf(Text* text) { return OrvaneStringToUTF8(text->get_text()); }
    static std::string LabelOf(UiDropdownItem* shown) { return TextOf(shown->m_Label); }
    // World y grows upwards, so of two items the one with the larger value is higher on the
    // screen.
    static float WorldY(UiDropdownItem* shown) { return shown->get_transform()->get_position().y; }
    // Past the fade-out and the real-time wait that destroys the list.
    void AfterClosing() { Frames(12); }

    Text* caption = nullptr;
    Text* itemLabel = nullptr;
    GameObject* item = nullptr;
};

TEST_F(DropdownTest, AnOpenListShowsEveryOptionTopToBottomWithTheChosenOneOn)
{
    Dropdown* dropdown = MakeDropdown();
    AddOptions(dropdown, { "A", "B", "C" });
    dropdown->SetSelected(1);
    // SetSelected(1) has just raised a 1; dropping it lets the later check expect the 2 of the
    // pick alone.
    s_Raised.clear();
    EXPECT_EQ(TextOf(caption), "B");
    dropdown->OpenList();
    ASSERT_TRUE(dropdown->IsListShown());
    Dropdown::ItemList* shown = dropdown->m_ShownItems;
    ASSERT_EQ(shown->get_Count(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(LabelOf(shown->get_Item(i)), std::string(1, static_cast<char>('A' + i)));
        // Option 1 was chosen before opening, so its toggle alone is on.
        EXPECT_EQ(shown->get_Item(i)->m_ItemToggle->GetOn(), i == 1);
    }
    EXPECT_GT(WorldY(shown->get_Item(0)), WorldY(shown->get_Item(1)));
    EXPECT_GT(WorldY(shown->get_Item(1)), WorldY(shown->get_Item(2)));
    EXPECT_EQ(OrvaneStringToUTF8(shown->get_Item(0)->get_gameObject()->get_name()), "Item 0: A");

    // Flipping an item's toggle stands for a pick: it sets the value, raises the event once,
    // updates the caption and starts closing. The click catcher is gone at once, while the list
    // itself needs the frames of AfterClosing.
    shown->get_Item(2)->m_ItemToggle->Flip();
    EXPECT_EQ(dropdown->GetValue(), 2);
    EXPECT_EQ(s_Raised, (std::vector<int32_t> { 2 }));
    EXPECT_EQ(TextOf(caption), "C");
    EXPECT_EQ(dropdown->m_ClickCatcher, nullptr) << "closing";
    AfterClosing();
    EXPECT_FALSE(dropdown->IsListShown());
}

TEST_F(DropdownTest, PickingTheChosenItemRaisesNothingAndCloses)
{
    Dropdown* dropdown = MakeDropdown();
    AddOptions(dropdown, { "A", "B", "C" });
    dropdown->OpenList();
    // Item 0 is already chosen, so this flip turns its toggle off. The dropdown has to switch it
    // on again, raise no event and still close.
    dropdown->m_ShownItems->get_Item(0)->m_ItemToggle->Flip();
    EXPECT_TRUE(s_Raised.empty());
    EXPECT_TRUE(dropdown->m_ShownItems->get_Item(0)->m_ItemToggle->GetOn()) << "turned back on";
    EXPECT_EQ(dropdown->m_ClickCatcher, nullptr);
}

TEST_F(DropdownTest, TheSelectionIsClampedToTheOptionsAndNothingHappensWithoutOptions)
{
    Dropdown* dropdown = MakeDropdown();
    // With no options there is no index to clamp to: the value stays 0, the caption stays empty
    // and no event is raised.
    dropdown->SetSelected(3);
    EXPECT_EQ(dropdown->GetValue(), 0);
    EXPECT_TRUE(s_Raised.empty());
    EXPECT_EQ(TextOf(caption), "");
    AddOptions(dropdown, { "A", "B", "C" });
    // With three options, 10 is clamped to 2 and -5 to 0. Both change the value, so both are
    // raised, and with the clamped numbers.
    dropdown->SetSelected(10);
    dropdown->SetSelected(-5);
    EXPECT_EQ(s_Raised, (std::vector<int32_t> { 2, 0 }));
    EXPECT_EQ(dropdown->GetValue(), 0);
}

TEST_F(DropdownTest, AListThatWouldLeaveTheCanvasOpensUpwards)
{
    Dropdown* fits = MakeDropdown(60.0f);
    AddOptions(fits, { "A", "B" });
    fits->OpenList();
    // A pivot y of 1 is the template's own, so this list still hangs downwards.
    EXPECT_EQ(RectOf(fits->m_ShownList)->get_pivot().y, 1.0f);

    // The anchored offset is now -40, too close to the bottom for the list to hang below. Its
    // pivot flips to y 0, which puts its bottom edge at the anchor and its body above the
    // dropdown.
    Dropdown* low = MakeDropdown(10.0f);
    AddOptions(low, { "A", "B" });
    low->OpenList();
    RectTransform* list = RectOf(low->m_ShownList);
    EXPECT_EQ(list->get_pivot().y, 0.0f);
    EXPECT_GT(list->get_transform()->get_position().y, low->get_transform()->get_position().y);
}

TEST_F(DropdownTest, TheListSortsOverItsClickCatcherWhichClosesItOnAClick)
{
    Dropdown* dropdown = MakeDropdown();
    AddOptions(dropdown, { "A", "B" });
    dropdown->OpenList();
    VorelEngine::Canvas* listCanvas = dropdown->m_ShownList->GetComponent<VorelEngine::Canvas>();
    ASSERT_NE(dropdown->m_ClickCatcher, nullptr);
    VorelEngine::Canvas* catcherCanvas = dropdown->m_ClickCatcher->GetComponent<VorelEngine::Canvas>();
    EXPECT_TRUE(listCanvas->get_overrideSorting());
    EXPECT_EQ(listCanvas->get_sortingOrder(), 30000);
    // One below the list's 30000, so the list's items take clicks before the catcher does, and the
    // catcher covers canvases sorted lower.
    EXPECT_EQ(catcherCanvas->get_sortingOrder(), 29999);

    dropdown->m_ClickCatcher->GetComponent<Button>()->FireClick();
    EXPECT_EQ(dropdown->m_ClickCatcher, nullptr);
    Frame();
    // The first list is still fading, so this call must not make a new catcher.
    dropdown->OpenList();
    EXPECT_EQ(dropdown->m_ClickCatcher, nullptr) << "no reopening while the list fades out";
    AfterClosing();
    dropdown->OpenList();
    EXPECT_NE(dropdown->m_ClickCatcher, nullptr);
}

TEST_F(DropdownTest, ABadTemplateLogsOnceAgainstTheTemplateAndOpensOnceFixed)
{
    Dropdown* dropdown = MakeDropdown();
    AddOptions(dropdown, { "A" });
    RectTransform* listTemplate = dropdown->GetListTemplate();
    Toggle* toggle = item->GetComponent<Toggle>();
    VorelEngine::Object::DestroyImmediate(toggle);
    // The toggle now sits on the template itself instead of on an item below it, which the
    // dropdown must refuse. DestroyImmediate is used because the old toggle has to be gone before
    // OpenList looks for one in the same frame.
    Add<Toggle>(listTemplate->get_gameObject());
    {
        LogRecorder log;
        dropdown->OpenList();
        const std::vector<RecordedLogEntry> errors = log.OfType(kLogTypeError);
        ASSERT_EQ(errors.size(), 1u);
        // The error has to carry the template's RectTransform as its context object.
        EXPECT_TRUE(VorelEngine::Object::FindObjectFromInstanceID(errors[0].instanceID) == listTemplate);
    }
    EXPECT_FALSE(dropdown->IsListShown());
    EXPECT_FALSE(listTemplate->get_gameObject()->get_activeSelf());

    // Undoes the damage, to show that a failed opening does not block a later one. A new recorder
    // is used, so the earlier error is not counted.
    VorelEngine::Object::DestroyImmediate(listTemplate->get_gameObject()->GetComponent<Toggle>());
    Add<Toggle>(item);
    LogRecorder log;
    dropdown->OpenList();
    EXPECT_TRUE(log.OfType(kLogTypeError).empty());
    EXPECT_TRUE(dropdown->IsListShown());
}

TEST_F(DropdownTest, ItemsNavigateDownAndUpAlongTheList)
{
    Dropdown* dropdown = MakeDropdown();
    AddOptions(dropdown, { "A", "B", "C" });
    dropdown->OpenList();
    Dropdown::ItemList* shown = dropdown->m_ShownItems;
    Toggle* first = shown->get_Item(0)->m_ItemToggle;
    Toggle* second = shown->get_Item(1)->m_ItemToggle;
    // The links have to run both ways between neighbours and be set explicitly rather than found
    // from positions.
    EXPECT_EQ(first->NeighbourDown(), second);
    EXPECT_EQ(second->NeighbourUp(), first);
    EXPECT_EQ(first->GetNavSettings().m_Mode, NavExplicit);
}
}
