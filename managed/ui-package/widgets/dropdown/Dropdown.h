#pragma once
// A selectable that shows the chosen one of its options in a caption and, on a click or a submit,
// opens a list built from a template: one toggle item per option, top to bottom, on a nested
// canvas sorted above everything, guarded by a transparent click catcher just below it that
// closes the list. The list fades in and out and exists only while open (and fading out).
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "managed/engine-api/events/TweenDriver.h"
#include "managed/engine-api/events/VorelEvent.h"
#include "managed/ui-package/rendering/tweens/FloatTween.h"
#include "managed/ui-package/widgets/dropdown/UiDropdownOption.h"
#include "managed/ui-package/widgets/selectable/Selectable.h"

namespace System::Collections
{
struct IEnumerator;
}

namespace VorelEngine
{
struct Canvas;
struct RectTransform;
}

namespace VorelEngine::UI
{
struct Text;
struct Toggle;
struct UiDropdownItem;
struct UiEventData;
struct UiImage;
struct UiPointerEventData;

struct UiDropdownEvent : Events::VorelEvent<int32_t>
{
};

struct Dropdown : Selectable
{
    enum : int32_t
    {
        kSlotMakeClickCatcher = Selectable::kVirtualSlotCount,
        kSlotDropClickCatcher,
        kSlotMakeListObject,
        kSlotDropListObject,
        kSlotMakeItem,
        kSlotDropItem,
        kVirtualSlotCount
    };
    using ItemList = System::Collections::Generic::List<UiDropdownItem*>;
    using OptionEntries = UiDropdownOptionList::Entries;
    using ListFader = Events::TweenDriver<FloatTween>;

    RectTransform* m_ListTemplate;          // stored; kept inactive
    Text* m_CaptionLabel;                   // stored; may be null
    UiImage* m_CaptionIcon;                 // stored; may be null
    Text* m_ItemLabel;                      // stored; inside the template's item, may be null
    UiImage* m_ItemIcon;                    // stored; inside the template's item, may be null
    int32_t m_ChosenIndex;                  // stored
    UiDropdownOptionList* m_OptionList;     // stored
    UiDropdownEvent* m_SelectionChanged;    // stored
    GameObject* m_ShownList;                // the open or closing list, or null
    GameObject* m_ClickCatcher;             // while open, else null
    ItemList* m_ShownItems;                 // of the shown list, in option order
    ListFader* m_ListFader;                 // made on awake
    bool m_TemplateChecked;                 // the template passed PrepareTemplate

    static UiDropdownOption* s_EmptyOption;

    void ctor();
    static void cctor();

    // Overridable hooks.
    GameObject* MakeClickCatcher(Canvas* canvas) { return OrvaneCallVirtual<GameObject*>(this, kSlotMakeClickCatcher, canvas); }
    void DropClickCatcher(GameObject* catcher) { OrvaneCallVirtual<void>(this, kSlotDropClickCatcher, catcher); }
    GameObject* MakeListObject(GameObject* listTemplate) { return OrvaneCallVirtual<GameObject*>(this, kSlotMakeListObject, listTemplate); }
    void DropListObject(GameObject* list) { OrvaneCallVirtual<void>(this, kSlotDropListObject, list); }
    UiDropdownItem* MakeItem(UiDropdownItem* itemTemplate) { return OrvaneCallVirtual<UiDropdownItem*>(this, kSlotMakeItem, itemTemplate); }
    void DropItem(UiDropdownItem* item) { OrvaneCallVirtual<void>(this, kSlotDropItem, item); }
    GameObject* BaseMakeClickCatcher(Canvas* canvas);
    void BaseDropClickCatcher(GameObject* catcher);
    GameObject* BaseMakeListObject(GameObject* listTemplate);
    void BaseDropListObject(GameObject* list);
    UiDropdownItem* BaseMakeItem(UiDropdownItem* itemTemplate);
    void BaseDropItem(UiDropdownItem*) {}

    // Accessors; the reference setters refresh the caption.
    RectTransform* GetListTemplate() { return m_ListTemplate; }
    void SetListTemplate(RectTransform* value);
    Text* GetCaptionLabel() { return m_CaptionLabel; }
    void SetCaptionLabel(Text* value);
    UiImage* GetCaptionIcon() { return m_CaptionIcon; }
    void SetCaptionIcon(UiImage* value);
    Text* GetItemLabel() { return m_ItemLabel; }
    void SetItemLabel(Text* value);
    UiImage* GetItemIcon() { return m_ItemIcon; }
    void SetItemIcon(UiImage* value);
    OptionEntries* GetOptions() { return m_OptionList->m_Entries; }
    void SetOptions(OptionEntries* value);
    UiDropdownEvent* GetSelectionChanged() { return m_SelectionChanged; }
    void SetSelectionChanged(UiDropdownEvent* value) { m_SelectionChanged = value; }
    int32_t GetValue() { return m_ChosenIndex; }
    // While playing, the same index or no options change nothing; the index is clamped to the
    // options and raised.
    void SetSelected(int32_t index);

    void AppendOptions(OptionEntries* options);
    void AppendOptions(System::Collections::Generic::List<OrvaneString*>* labels);
    void AppendOptions(System::Collections::Generic::List<Sprite*>* icons);
    void ClearOptionList();
    void RefreshCaption();

    bool PrepareTemplate();
    void OpenList();
    void CloseList();
    bool IsListShown() { return Object::op_Inequality(m_ShownList, nullptr); }
    UiDropdownItem* BuildItem(UiDropdownOption* option, bool selected, UiDropdownItem* itemTemplate, ItemList* items);
    void FadeList(float duration, float start, float end);
    void FadeList(float duration, float end);
    void SetListAlpha(float alpha);
    System::Collections::IEnumerator* DestroyListLater(float delay);
    void PickItem(Toggle* toggle);
    // The object's component of type T, added when it has none.
    template<class T>
    static T* FindOrAddComponent(GameObject* object)
    {
        T* found = object->GetComponent<T>();
        return Object::op_Inequality(found, nullptr) ? found : object->AddComponent<T>();
    }

    // Receivers.
    void HandlePointerClick(UiPointerEventData*) { OpenList(); }
    void HandleSubmit(UiEventData*) { OpenList(); }
    void HandleCancel(UiEventData*) { CloseList(); }

    // Engine messages.
    void Awake();
    void Start() { RefreshCaption(); }
};
}
