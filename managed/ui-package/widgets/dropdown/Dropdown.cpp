/*
 * Runs a dropdown: it keeps a chosen index into a list of options, mirrors that option in a
 * caption, and opens a temporary list to pick another. Opening checks the template once it is
 * needed, copies it, adds a row per option, sizes and places the result, then fades it in over a
 * click catcher. A row's toggle leads through UiDropdownPick to PickItem, which stores the index
 * and closes the list. Closing fades the copy out and leaves its removal to a coroutine, and until
 * that has run m_ShownList still counts as shown. The class descriptions at the end register the
 * types with the managed runtime.
 */
#include "managed/ui-package/widgets/dropdown/Dropdown.h"

#include <algorithm>

#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/Coroutines.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/events/InstancePool.h"
#include "managed/engine-api/services/application/Application.h"
#include "managed/engine-api/services/logging/Debug.h"
#include "managed/engine-api/sprites/Sprite.h"
#include "managed/engine-api/ui/Canvas.h"
#include "managed/engine-api/ui/CanvasGroup.h"
#include "managed/engine-api/ui/CanvasRenderer.h"
#include "managed/engine-api/ui/RectTransformUtility.h"
#include "managed/engine-api/ui/UISystemProfilerApi.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"
#include "managed/ui-package/events/event-data/UiEventData.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/events/raycasters/UiGraphicRaycaster.h"
#include "managed/ui-package/events/receivers/IUiCancelReceiver.h"
#include "managed/ui-package/events/receivers/IUiPointerClickReceiver.h"
#include "managed/ui-package/events/receivers/IUiSubmitReceiver.h"
#include "managed/ui-package/rendering/images/UiImage.h"
#include "managed/ui-package/text/Text.h"
#include "managed/ui-package/widgets/Button.h"
#include "managed/ui-package/widgets/Toggle.h"
#include "managed/ui-package/widgets/dropdown/UiDropdownItem.h"

namespace VorelEngine::UI
{
// The listener an item's toggle calls: which dropdown, which toggle.
struct UiDropdownPick : OrvaneObject
{
    Dropdown* m_Owner;
    Toggle* m_Toggle;

    // The new toggle state is ignored: switching a row off counts as a pick too, which is how a
    // tap on the row already chosen still closes the list.
    static void OnToggled(UiDropdownPick* self, bool) { self->m_Owner->PickItem(self->m_Toggle); }
};

namespace
{
// Used for the fade and for the delay before the list is destroyed, so the two end together.
// Lengthening just one would cut the fade short or leave an invisible list in place.
constexpr float kFadeSeconds = 0.15f;
constexpr int32_t kListSortingOrder = 30000;
using ComponentPool = Events::ListPool<OrvaneObject*>;

// Delegates here take a plain function with the target as first argument, so these two forward to
// the member functions.
void CloseFromCatcher(Dropdown* self) { self->CloseList(); }
void SetAlphaFromFade(Dropdown* self, float alpha) { self->SetListAlpha(alpha); }

RectTransform* RectOf(Component* component) { return OrvaneAs<RectTransform>(component->get_transform()); }

// Removes the shown list after the delay. The dropdown's fields are read after the wait, not when
// the coroutine is made, so it works on whatever they hold at that moment.
OrvaneCoroutine DestroyAfter(Dropdown* dropdown, float delay)
{
    RealtimeDelay* wait = OrvaneNew<RealtimeDelay>();
    wait->ctor(delay);
    co_yield wait;
    Dropdown::ItemList* items = dropdown->m_ShownItems;
    // Rows go through their hook before the list object does, so an override of DropItem still
    // finds them in place. The base hook does nothing, because the rows are children of the list
    // and go with it.
    for (int32_t i = 0; i < items->get_Count(); ++i)
        if (Object::op_Inequality(items->get_Item(i), nullptr))
            dropdown->DropItem(items->get_Item(i));
    items->Clear();
    if (Object::op_Inequality(dropdown->m_ShownList, nullptr))
        dropdown->DropListObject(dropdown->m_ShownList);
    // This is what makes IsListShown false again and lets the next OpenList through.
    dropdown->m_ShownList = nullptr;
}

// Returns false so that a check can log its reason and fail in one expression.
bool FailTemplate(const char* message, Object* context)
{
    Debug::LogErrorContext(OrvaneNewString(message), context);
    return false;
}
}

// Stands in for the chosen option when there are none, so RefreshCaption needs no separate path
// for an empty list.
UiDropdownOption* Dropdown::s_EmptyOption = nullptr;

void Dropdown::cctor()
{
    s_EmptyOption = OrvaneNew<UiDropdownOption>();
    s_EmptyOption->ctor();
}

void Dropdown::ctor()
{
    m_OptionList = OrvaneNew<UiDropdownOptionList>();
    m_OptionList->ctor();
    m_SelectionChanged = OrvaneNew<UiDropdownEvent>();
    m_SelectionChanged->ctor();
    m_ShownItems = OrvaneNew<ItemList>();
    m_ShownItems->ctor();
    Selectable::ctor();
}

// ---- Hooks ----

GameObject* Dropdown::BaseMakeClickCatcher(Canvas* canvas)
{
    GameObject* catcher = OrvaneNew<GameObject>();
    catcher->ctor(OrvaneNewString("Dropdown Click Catcher"));
    RectTransform* rect = catcher->AddComponent<RectTransform>();
    rect->SetParent(canvas->get_transform(), false);
    // Anchors at opposite corners with a zero size delta stretch the catcher over the whole
    // canvas, whatever its size.
    rect->set_anchorMin(Vector2 { 0.0f, 0.0f });
    rect->set_anchorMax(Vector2 { 1.0f, 1.0f });
    rect->set_sizeDelta(Vector2 { 0.0f, 0.0f });

    // One sorting step below the list's canvas.
    Canvas* catcherCanvas = catcher->AddComponent<Canvas>();
    catcherCanvas->set_overrideSorting(true);
    // Reads the sorting from the list's canvas, so m_ShownList must be set before this hook runs.
    // With the template's order of 30000 the catcher lands on 29999.
    Canvas* listCanvas = m_ShownList->GetComponent<Canvas>();
    catcherCanvas->set_sortingLayerID(listCanvas->get_sortingLayerID());
    catcherCanvas->set_sortingOrder(listCanvas->get_sortingOrder() - 1);

    catcher->AddComponent<UiGraphicRaycaster>();
    catcher->AddComponent<CanvasRenderer>();
    // Zero alpha keeps the catcher unseen while still giving the object an image.
    catcher->AddComponent<UiImage>()->SetTint(Color { 0.0f, 0.0f, 0.0f, 0.0f });
    Button* button = catcher->AddComponent<Button>();
    // The click goes to CloseList, which drops the catcher itself, so the button needs no clean-up
    // of its own.
    button->GetClickEvent()->AddListener(OrvaneNewDelegate<Events::EventListener<>>(this, &CloseFromCatcher));
    return catcher;
}

void Dropdown::BaseDropClickCatcher(GameObject* catcher) { Object::Destroy(catcher); }

GameObject* Dropdown::BaseMakeListObject(GameObject* listTemplate) { return Object::Instantiate(listTemplate); }

void Dropdown::BaseDropListObject(GameObject* list) { Object::Destroy(list); }

UiDropdownItem* Dropdown::BaseMakeItem(UiDropdownItem* itemTemplate) { return Object::Instantiate(itemTemplate); }

// ---- Accessors ----

void Dropdown::SetListTemplate(RectTransform* value)
{
    m_ListTemplate = value;
    RefreshCaption();
}

void Dropdown::SetCaptionLabel(Text* value)
{
    m_CaptionLabel = value;
    RefreshCaption();
}

void Dropdown::SetCaptionIcon(UiImage* value)
{
    m_CaptionIcon = value;
    RefreshCaption();
}

void Dropdown::SetItemLabel(Text* value)
{
    m_ItemLabel = value;
    RefreshCaption();
}

void Dropdown::SetItemIcon(UiImage* value)
{
    m_ItemIcon = value;
    RefreshCaption();
}

void Dropdown::SetOptions(OptionEntries* value)
{
    // The given list is kept, not copied: later appends and ClearOptionList change the caller's
    // list as well. The chosen index stays as it was.
    m_OptionList->m_Entries = value;
    RefreshCaption();
}

// The early return compares the index as passed, before clamping. With three options,
// SetSelected(9) stores 2, and a second SetSelected(9) differs from 2 and so raises 2 again.
void Dropdown::SetSelected(int32_t index)
{
    OptionEntries* options = GetOptions();
    if (Application::get_isPlaying() && (index == m_ChosenIndex || options->get_Count() == 0))
        return;
    // The inner max keeps the upper bound at 0 when there are no options, which can happen outside
    // play; std::clamp must not get an upper bound below the lower one.
    m_ChosenIndex = std::clamp(index, 0, std::max(0, options->get_Count() - 1));
    RefreshCaption();
    UISystemProfilerApi::AddMarker(OrvaneNewString("Dropdown.value"), this);
    // Raised last, so listeners already see the new index and caption.
    m_SelectionChanged->Invoke(m_ChosenIndex);
}

void Dropdown::AppendOptions(OptionEntries* options)
{
    for (int32_t i = 0; i < options->get_Count(); ++i)
        GetOptions()->Add(options->get_Item(i));
    RefreshCaption();
}

void Dropdown::AppendOptions(System::Collections::Generic::List<OrvaneString*>* labels)
{
    for (int32_t i = 0; i < labels->get_Count(); ++i)
        GetOptions()->Add(UiDropdownOption::New(labels->get_Item(i), nullptr));
    RefreshCaption();
}

void Dropdown::AppendOptions(System::Collections::Generic::List<Sprite*>* icons)
{
    // These options have no label; RefreshCaption replaces the null before it reaches the caption
    // text.
    for (int32_t i = 0; i < icons->get_Count(); ++i)
        GetOptions()->Add(UiDropdownOption::New(nullptr, icons->get_Item(i)));
    RefreshCaption();
}

void Dropdown::ClearOptionList()
{
    // Empties the list in place and leaves m_ChosenIndex alone, so options added later are shown
    // from the old index, clamped.
    GetOptions()->Clear();
    RefreshCaption();
}

void Dropdown::RefreshCaption()
{
    OptionEntries* options = GetOptions();
    UiDropdownOption* option = s_EmptyOption;
    // The clamp is for reading alone and does not write the index back: with index 4 and two
    // options the caption shows option 1 while GetValue still returns 4.
    if (options->get_Count() > 0)
        option = options->get_Item(std::clamp(m_ChosenIndex, 0, options->get_Count() - 1));
    if (Object::op_Inequality(m_CaptionLabel, nullptr))
        m_CaptionLabel->set_text(option->m_Label != nullptr ? option->m_Label : OrvaneNewString(""));
    if (Object::op_Inequality(m_CaptionIcon, nullptr))
    {
        // The sprite is set first because the next line reads it back to decide whether the icon
        // is enabled; an option without an icon hides the image.
        m_CaptionIcon->SetBaseSprite(option->m_Icon);
        m_CaptionIcon->set_enabled(Object::op_Inequality(m_CaptionIcon->GetBaseSprite(), nullptr));
    }
}

// ---- The list ----

bool Dropdown::PrepareTemplate()
{
    // Cleared up front and set again at the very end, so a failed check leaves it false and the
    // next OpenList tries again.
    m_TemplateChecked = false;
    if (Object::op_Equality(m_ListTemplate, nullptr))
        return FailTemplate("The dropdown has no list template.", this);
    GameObject* templateObject = m_ListTemplate->get_gameObject();
    // The template is active while it is searched and fitted out. From here on both ways out have
    // to deactivate it again.
    templateObject->SetActive(true);
    Toggle* toggle = m_ListTemplate->GetComponentInChildren<Toggle>();
    bool valid = true;
    // The first problem found is the one reported. The order matters, since the later checks use
    // the toggle that this one proves to exist. A toggle on the template root is refused because
    // the item is copied inside the list and needs a parent there.
    if (Object::op_Equality(toggle, nullptr) || toggle->get_transform() == static_cast<Transform*>(m_ListTemplate))
        valid = FailTemplate("The dropdown's list template needs an object below it with a Toggle to serve as the item.", m_ListTemplate);
    else if (OrvaneAs<RectTransform>(toggle->get_transform()->get_parent()) == nullptr)
        valid = FailTemplate("The parent of the dropdown's item (the object with the Toggle) needs a RectTransform.", m_ListTemplate);
    else if (Object::op_Inequality(m_ItemLabel, nullptr) && !m_ItemLabel->get_transform()->IsChildOf(toggle->get_transform()))
        valid = FailTemplate("The dropdown's item label must be on the item or below it.", m_ListTemplate);
    else if (Object::op_Inequality(m_ItemIcon, nullptr) && !m_ItemIcon->get_transform()->IsChildOf(toggle->get_transform()))
        valid = FailTemplate("The dropdown's item icon must be on the item or below it.", m_ListTemplate);
    if (!valid)
    {
        templateObject->SetActive(false);
        return false;
    }

    // Marks the item so that OpenList can find it in a copy of the template, and carries the
    // references through which BuildItem fills a row.
    UiDropdownItem* item = toggle->get_gameObject()->AddComponent<UiDropdownItem>();
    item->m_Label = m_ItemLabel;
    item->m_Icon = m_ItemIcon;
    item->m_ItemToggle = toggle;
    item->m_OwnRect = RectOf(toggle);
    // The canvas, raycaster and canvas group are put on the template, so list copies come with
    // them. The catcher takes its sorting from this canvas, and SetListAlpha fades through the
    // group.
    Canvas* listCanvas = FindOrAddComponent<Canvas>(templateObject);
    listCanvas->set_overrideSorting(true);
    listCanvas->set_sortingOrder(kListSortingOrder);
    FindOrAddComponent<UiGraphicRaycaster>(templateObject);
    FindOrAddComponent<CanvasGroup>(templateObject);
    templateObject->SetActive(false);
    m_TemplateChecked = true;
    return true;
}

// Builds and shows the list. The order of the steps counts: measure the template item, add the
// rows, size the content, shrink the list, flip it if it leaves the canvas, place the rows, and
// create the catcher last.
void Dropdown::OpenList()
{
    // IsListShown is also true during the fade-out, so a click in that time does not open a second
    // list.
    if (!IsLive() || !CanInteract() || IsListShown())
        return;
    if (!m_TemplateChecked && !PrepareTemplate())
        return;

    // The canvas is looked up before anything is created, so having none leaves nothing to undo.
    // The pooled list goes back before the exit, and its first entry is read before that.
    ComponentList* canvases = ComponentPool::Get();
    get_gameObject()->GetComponentsInParent<Canvas>(false, canvases);
    Canvas* canvas = canvases->get_Count() > 0 ? static_cast<Canvas*>(canvases->get_Item(0)) : nullptr;
    ComponentPool::Release(canvases);
    if (canvas == nullptr)
        return;

    GameObject* templateObject = m_ListTemplate->get_gameObject();
    templateObject->SetActive(true);
    m_ShownList = MakeListObject(templateObject);
    m_ShownList->set_name(OrvaneNewString("Dropdown List"));
    m_ShownList->SetActive(true);
    RectTransform* listRect = OrvaneAs<RectTransform>(m_ShownList->get_transform());
    // Placed beside the template with its local values kept, so it appears where the template was
    // laid out.
    listRect->SetParent(m_ListTemplate->get_parent(), false);

    UiDropdownItem* itemTemplate = m_ShownList->GetComponentInChildren<UiDropdownItem>();
    RectTransform* itemTemplateRect = RectOf(itemTemplate);
    RectTransform* content = OrvaneAs<RectTransform>(itemTemplateRect->get_parent());
    itemTemplate->get_gameObject()->SetActive(true);

    // These measures must be taken before the content is resized below, since they describe the
    // margins around the single template item. An item spanning y -10 to 10 at local position 0 in
    // content spanning -14 to 14 gives offsetMin.y = 4 and offsetMax.y = -4.
    const Rect itemRect = itemTemplateRect->get_rect();
    const Rect contentRect = content->get_rect();
    const Vector3 itemPosition = itemTemplateRect->get_localPosition();
    const Vector2 offsetMin = itemRect.get_min() - contentRect.get_min() + Vector2 { itemPosition.x, itemPosition.y };
    const Vector2 offsetMax = itemRect.get_max() - contentRect.get_max() + Vector2 { itemPosition.x, itemPosition.y };
    const Vector2 itemSize = itemRect.get_size();

    m_ShownItems->Clear();
    Toggle* previous = nullptr;
    OptionEntries* options = GetOptions();
    for (int32_t i = 0; i < options->get_Count(); ++i)
    {
        UiDropdownItem* item = BuildItem(options->get_Item(i), i == m_ChosenIndex, itemTemplate, m_ShownItems);
        if (item == nullptr)
            continue;
        Toggle* toggle = item->m_ItemToggle;
        // Such a row gets no listener or navigation, but BuildItem has already added it to
        // m_ShownItems, so it still takes up a place in the layout.
        if (Object::op_Equality(toggle, nullptr))
            continue;
        // Set before the listener is added; the other way round, marking the chosen row could
        // count as a pick and close the list while it is being built.
        toggle->SetOn(i == m_ChosenIndex, true);
        UiDropdownPick* pick = OrvaneNew<UiDropdownPick>();
        pick->m_Owner = this;
        pick->m_Toggle = toggle;
        toggle->GetValueChanged()->AddListener(OrvaneNewDelegate<Events::EventListener<bool>>(pick, &UiDropdownPick::OnToggled));
        if (toggle->GetOn())
            toggle->TakeSelection();
        // Links neighbouring rows in both directions. The settings are read, changed and written
        // back, which keeps earlier links: row 1 gets its way up when it is built and its way down
        // when row 2 is. A lone row keeps the template's navigation.
        if (previous != nullptr)
        {
            Navigation before = previous->GetNavSettings();
            Navigation now = toggle->GetNavSettings();
            before.m_Mode = NavExplicit;
            now.m_Mode = NavExplicit;
            before.m_SelectOnDown = toggle;
            before.m_SelectOnRight = toggle;
            now.m_SelectOnUp = previous;
            now.m_SelectOnLeft = previous;
            previous->SetNavSettings(before);
            toggle->SetNavSettings(now);
        }
        previous = toggle;
    }

    const int32_t shown = m_ShownItems->get_Count();
    Vector2 contentSize = content->get_sizeDelta();
    // Row heights plus the margins at both ends: three rows of 20 with offsets 4 and -4 give 60 +
    // 4 + 4 = 68.
    contentSize.y = itemSize.y * static_cast<float>(shown) + offsetMin.y - offsetMax.y;
    content->set_sizeDelta(contentSize);
    // Shrinks a list that is taller than its content, for example from 150 to 68. A list shorter
    // than its content keeps its height. The content must have its new size by now.
    const float extra = listRect->get_rect().get_height() - content->get_rect().get_height();
    if (extra > 0.0f)
    {
        Vector2 listSize = listRect->get_sizeDelta();
        listSize.y -= extra;
        listRect->set_sizeDelta(listSize);
    }

    // A list that would leave the canvas opens the other way.
    OrvaneArrayOf<Vector3>* corners = OrvaneNewArrayOf<Vector3>(4);
    // Taken after the shrinking, so the test sees the final size. The corners are read once, and
    // the second axis is tested on them even if the first was mirrored.
    listRect->GetWorldCorners(corners);
    RectTransform* canvasRect = RectOf(canvas);
    const Rect bounds = canvasRect->get_rect();
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        for (int32_t corner = 0; corner < 4; ++corner)
        {
            // Brought into the canvas's own space, where its rectangle is defined, so the
            // comparison holds for a scaled or moved canvas.
            const Vector3 local = canvasRect->InverseTransformPoint((*corners)[corner]);
            const float along = axis == 0 ? local.x : local.y;
            const float low = axis == 0 ? bounds.get_xMin() : bounds.get_yMin();
            const float high = axis == 0 ? bounds.get_xMax() : bounds.get_yMax();
            if (along < low || along > high)
            {
                RectTransformUtility::MirrorLayoutAlongAxis(listRect, axis, false, false);
                // One corner outside is enough; going on could mirror the same axis again and undo
                // the flip.
                break;
            }
        }
    }

    for (int32_t j = 0; j < shown; ++j)
    {
        RectTransform* rect = RectOf(m_ShownItems->get_Item(j));
        // Both vertical anchors go to the bottom of the content, so the y below is measured from
        // there whatever anchors the template item had.
        rect->set_anchorMin(Vector2 { rect->get_anchorMin().x, 0.0f });
        rect->set_anchorMax(Vector2 { rect->get_anchorMax().x, 0.0f });
        // Rows are counted up from the bottom, which puts option 0 on top. With three rows of 20,
        // offset 4 and pivot 0.5, row 0 sits at 4 + 40 + 10 = 54 and row 2 at 4 + 0 + 10 = 14.
        const float y = offsetMin.y + itemSize.y * static_cast<float>(shown - 1 - j) + itemSize.y * rect->get_pivot().y;
        rect->set_anchoredPosition(Vector2 { rect->get_anchoredPosition().x, y });
        rect->set_sizeDelta(Vector2 { rect->get_sizeDelta().x, itemSize.y });
    }

    FadeList(kFadeSeconds, 0.0f, 1.0f);
    templateObject->SetActive(false);
    // The copied item is hidden, not destroyed: PickItem counts on it still being child 0 of the
    // content.
    itemTemplate->get_gameObject()->SetActive(false);
    m_ClickCatcher = MakeClickCatcher(canvas);
}

UiDropdownItem* Dropdown::BuildItem(UiDropdownOption* option, bool, UiDropdownItem* itemTemplate, ItemList* items)
{
    UiDropdownItem* item = MakeItem(itemTemplate);
    // Joins the parent after the children already there, so rows follow the template item in
    // option order, as PickItem expects.
    RectOf(item)->SetParent(itemTemplate->get_transform()->get_parent(), false);
    item->get_gameObject()->SetActive(true);
    // The count is read before the row is added, so numbering starts at 0: a first option labelled
    // Low gives "Item 0: Low".
    OrvaneString* name = System::String_Concat(OrvaneNewString("Item "), OrvaneNewString(std::to_string(items->get_Count()).c_str()));
    if (option->m_Label != nullptr)
        name = System::String_Concat3(name, OrvaneNewString(": "), option->m_Label);
    item->get_gameObject()->set_name(name);
    if (Object::op_Inequality(item->m_ItemToggle, nullptr))
        item->m_ItemToggle->SetOn(false, true);
    if (Object::op_Inequality(item->m_Label, nullptr))
        item->m_Label->set_text(option->m_Label);
    if (Object::op_Inequality(item->m_Icon, nullptr))
    {
        item->m_Icon->SetBaseSprite(option->m_Icon);
        item->m_Icon->set_enabled(Object::op_Inequality(item->m_Icon->GetBaseSprite(), nullptr));
    }
    items->Add(item);
    return item;
}

void Dropdown::FadeList(float duration, float start, float end)
{
    // With equal ends there is nothing to animate, and no tween is started.
    if (end == start)
        return;
    FloatTween tween { nullptr, start, end, duration, true };
    tween.AddTargetListener(OrvaneNewDelegate<Events::EventListener<float>>(this, &SetAlphaFromFade));
    m_ListFader->PlayTween(tween);
}

// Starts from the alpha the list has now, so closing halfway through the fade-in does not jump: at
// 0.4 it runs from 0.4 to 0. Without a canvas group it assumes 1.
void Dropdown::FadeList(float duration, float end)
{
    if (!IsListShown())
        return;
    CanvasGroup* group = m_ShownList->GetComponent<CanvasGroup>();
    FadeList(duration, Object::op_Inequality(group, nullptr) ? group->get_alpha() : 1.0f, end);
}

void Dropdown::SetListAlpha(float alpha)
{
    // The tween is hosted by the dropdown, not by the list, so a step may come when no list is
    // left to fade.
    if (!IsListShown())
        return;
    CanvasGroup* group = m_ShownList->GetComponent<CanvasGroup>();
    if (Object::op_Inequality(group, nullptr))
        group->set_alpha(alpha);
}

// Also reached by a cancel with nothing open; the dropdown then just takes the selection.
void Dropdown::CloseList()
{
    if (IsListShown())
    {
        FadeList(kFadeSeconds, 0.0f);
        if (IsLive())
            StartCoroutine(DestroyListLater(kFadeSeconds));
    }
    // The catcher goes at once instead of waiting for the fade, so it stops covering the canvas as
    // soon as the list starts to close.
    if (Object::op_Inequality(m_ClickCatcher, nullptr))
        DropClickCatcher(m_ClickCatcher);
    m_ClickCatcher = nullptr;
    // Brings the selection back from the row, which is about to be destroyed, to the dropdown
    // itself.
    TakeSelection();
}

System::Collections::IEnumerator* Dropdown::DestroyListLater(float delay) { return DestroyAfter(this, delay); }

void Dropdown::PickItem(Toggle* toggle)
{
    // A tap on the chosen row has just switched its toggle off, so it is switched back on to keep
    // that row marked.
    if (!toggle->GetOn())
        toggle->SetOn(true, true);
    Transform* parent = toggle->get_transform()->get_parent();
    if (parent == nullptr)
        return;
    int32_t position = -1;
    // The option index is not stored with the row; it is worked out from the toggle's place among
    // its siblings.
    for (int32_t i = 0; i < parent->get_childCount(); ++i)
        if (parent->GetChild(i) == toggle->get_transform())
        {
            position = i;
            break;
        }
    // Child 0 is the item template.
    if (position <= 0)
        return;
    // Child 3 is option 2, for example. Listeners of the selection run before the list starts to
    // close. Picking the current option raises nothing while playing, but the list still closes.
    SetSelected(position - 1);
    CloseList();
}

// ---- Engine messages ----

void Dropdown::Awake()
{
    Selectable::Awake();
    // The fader is made here and not in ctor, so FadeList, and with it OpenList, relies on Awake
    // having run.
    m_ListFader = OrvaneNew<ListFader>();
    m_ListFader->ctor();
    m_ListFader->SetHost(this);
    if (Object::op_Inequality(m_CaptionIcon, nullptr))
        m_CaptionIcon->set_enabled(Object::op_Inequality(m_CaptionIcon->GetBaseSprite(), nullptr));
    // Hides a template that was left active in the scene; OpenList activates it just for as long
    // as it takes to copy and measure it.
    if (Object::op_Inequality(m_ListTemplate, nullptr))
        m_ListTemplate->get_gameObject()->SetActive(false);
}
}

using VorelEngine::UI::Dropdown;
using VorelEngine::UI::UiBehaviourBase;
using VorelEngine::UI::UiDropdownEvent;
using VorelEngine::UI::UiDropdownPick;
using System::Collections::Generic::DescribeList;
using System::Collections::Generic::List;

// Describes the closed list type behind m_ShownItems; the sprite list below is the parameter type
// of one AppendOptions overload.
ORVANE_CLASS(List<VorelEngine::UI::UiDropdownItem*>, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(List<OrvaneGenericParameter<0>>, VorelEngine::UI::UiDropdownItem*);
    DescribeList<VorelEngine::UI::UiDropdownItem*>(builder);
}

ORVANE_CLASS(List<VorelEngine::Sprite*>, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(List<OrvaneGenericParameter<0>>, VorelEngine::Sprite*);
    DescribeList<VorelEngine::Sprite*>(builder);
}

ORVANE_CLASS(UiDropdownEvent, "VorelEngine.UI", "UiDropdownEvent", kUiModule, VorelEngine::Events::VorelEvent<int32_t>)
{
    // The event is held in a stored field of the dropdown, so its class is marked serializable.
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
}

ORVANE_CLASS(UiDropdownPick, "VorelEngine.UI", "UiDropdownPick", kUiModule, System::Object)
{
    // Both references are set while a list is being built, so they are kept out of serialization.
    ORVANE_FIELD(m_Owner, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_Toggle, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
}

ORVANE_CLASS(Dropdown, "VorelEngine.UI", "Dropdown", kUiModule, VorelEngine::UI::Selectable)
{
    ORVANE_INTERFACE(VorelEngine::UI::IUiPointerClickReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiSubmitReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiCancelReceiver);
    ORVANE_FIELD(m_ListTemplate, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_CaptionLabel, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_CaptionIcon, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ItemLabel, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ItemIcon, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ChosenIndex, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_OptionList, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_SelectionChanged, kOrvaneFieldPrivate);
    // Comes between the stored fields above and the runtime ones below, which describe an open
    // list and are marked as not serialized.
    DescribeUiStoredFields(builder, OrvaneClassOf<Dropdown>(), "Dropdown");
    ORVANE_FIELD(m_ShownList, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_ClickCatcher, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_ShownItems, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_ListFader, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_TemplateChecked, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_STATIC_FIELD(s_EmptyOption, kOrvaneFieldPrivate);
    ORVANE_STATIC_CONSTRUCTOR(&Dropdown::cctor);
    ORVANE_METHOD(".ctor", &Dropdown::ctor, kOrvaneInstance, kOrvaneNotVirtual);

    // The Base functions are registered as the default bodies of the hook slots. The wrappers in
    // the header call by slot number, so each name here must stay paired with the slot its wrapper
    // uses.
    ORVANE_METHOD("MakeClickCatcher", &Dropdown::BaseMakeClickCatcher, kOrvaneInstance, Dropdown::kSlotMakeClickCatcher);
    ORVANE_METHOD("DropClickCatcher", &Dropdown::BaseDropClickCatcher, kOrvaneInstance, Dropdown::kSlotDropClickCatcher);
    ORVANE_METHOD("MakeListObject", &Dropdown::BaseMakeListObject, kOrvaneInstance, Dropdown::kSlotMakeListObject);
    ORVANE_METHOD("DropListObject", &Dropdown::BaseDropListObject, kOrvaneInstance, Dropdown::kSlotDropListObject);
    ORVANE_METHOD("MakeItem", &Dropdown::BaseMakeItem, kOrvaneInstance, Dropdown::kSlotMakeItem);
    ORVANE_METHOD("DropItem", &Dropdown::BaseDropItem, kOrvaneInstance, Dropdown::kSlotDropItem);

    ORVANE_METHOD("GetListTemplate", &Dropdown::GetListTemplate, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetListTemplate", &Dropdown::SetListTemplate, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetCaptionLabel", &Dropdown::GetCaptionLabel, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetCaptionLabel", &Dropdown::SetCaptionLabel, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetCaptionIcon", &Dropdown::GetCaptionIcon, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetCaptionIcon", &Dropdown::SetCaptionIcon, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetItemLabel", &Dropdown::GetItemLabel, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetItemLabel", &Dropdown::SetItemLabel, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetItemIcon", &Dropdown::GetItemIcon, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetItemIcon", &Dropdown::SetItemIcon, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetOptions", &Dropdown::GetOptions, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetOptions", &Dropdown::SetOptions, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetSelectionChanged", &Dropdown::GetSelectionChanged, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetSelectionChanged", &Dropdown::SetSelectionChanged, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetValue", &Dropdown::GetValue, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetSelected", &Dropdown::SetSelected, kOrvaneInstance, kOrvaneNotVirtual);
    // The cast picks one of the three overloads, since the bare member name would be ambiguous.
    ORVANE_METHOD("AppendOptions", static_cast<void (Dropdown::*)(Dropdown::OptionEntries*)>(&Dropdown::AppendOptions), kOrvaneInstance,
        kOrvaneNotVirtual);
    ORVANE_METHOD("AppendOptions", static_cast<void (Dropdown::*)(List<OrvaneString*>*)>(&Dropdown::AppendOptions), kOrvaneInstance,
        kOrvaneNotVirtual);
    ORVANE_METHOD("AppendOptions", static_cast<void (Dropdown::*)(List<VorelEngine::Sprite*>*)>(&Dropdown::AppendOptions), kOrvaneInstance,
        kOrvaneNotVirtual);
    ORVANE_METHOD("ClearOptionList", &Dropdown::ClearOptionList, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("RefreshCaption", &Dropdown::RefreshCaption, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OpenList", &Dropdown::OpenList, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("CloseList", &Dropdown::CloseList, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("DestroyListLater", &Dropdown::DestroyListLater, kOrvaneInstance, kOrvaneNotVirtual);

    ORVANE_METHOD("HandlePointerClick", &Dropdown::HandlePointerClick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleSubmit", &Dropdown::HandleSubmit, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleCancel", &Dropdown::HandleCancel, kOrvaneInstance, kOrvaneNotVirtual);
    // Awake and Start take over slots of UiBehaviourBase, which is why Dropdown::Awake calls
    // Selectable::Awake itself.
    ORVANE_METHOD("Awake", &Dropdown::Awake, kOrvaneInstance, UiBehaviourBase::kSlotAwake);
    ORVANE_METHOD("Start", &Dropdown::Start, kOrvaneInstance, UiBehaviourBase::kSlotStart);
}
