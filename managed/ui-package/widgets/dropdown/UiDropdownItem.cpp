/*
 * Gives an item of an open dropdown list its two reactions and registers the class with the
 * managed runtime. The pointer entering an item makes it the event system's selection, and a
 * cancel looks up the hierarchy for the dropdown and closes its list. The item keeps no link to
 * its dropdown; the parent chain is the one connection.
 */
#include "managed/ui-package/widgets/dropdown/UiDropdownItem.h"

#include "managed/engine-api/core/RectTransform.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"
#include "managed/ui-package/events/EventSystem.h"
#include "managed/ui-package/events/event-data/UiEventData.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/rendering/images/UiImage.h"
#include "managed/ui-package/text/Text.h"
#include "managed/ui-package/widgets/Toggle.h"
#include "managed/ui-package/events/receivers/IUiCancelReceiver.h"
#include "managed/ui-package/events/receivers/IUiPointerEnterReceiver.h"
#include "managed/ui-package/widgets/dropdown/Dropdown.h"

namespace VorelEngine::UI
{
// Hovering moves the same selection that keyboard navigation uses, so the two do not highlight
// different items. Without a primary event system nothing happens.
void UiDropdownItem::HandlePointerEnter(UiPointerEventData*)
{
    EventSystem* primary = EventSystem::GetPrimary();
    if (Object::op_Inequality(primary, nullptr))
        primary->SelectWithSharedData(get_gameObject());
}

void UiDropdownItem::HandleCancel(UiEventData*)
{
    // Found on each cancel, so the item has to stay below its dropdown in the hierarchy. An item
    // outside one ignores the cancel.
    Dropdown* dropdown = GetComponentInParent<Dropdown>();
    if (Object::op_Inequality(dropdown, nullptr))
        dropdown->CloseList();
}
}

using VorelEngine::UI::UiDropdownItem;

// The two interfaces are what make the runtime type a receiver of pointer-enter and cancel events;
// the handlers are registered under the same names further down.
ORVANE_CLASS(UiDropdownItem, "VorelEngine.UI", "UiDropdownItem", kUiModule, VorelEngine::MonoBehaviour)
{
    ORVANE_INTERFACE(VorelEngine::UI::IUiPointerEnterReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiCancelReceiver);
    ORVANE_FIELD(m_Label, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Icon, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_OwnRect, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ItemToggle, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<UiDropdownItem>(), "UiDropdownItem");
    ORVANE_METHOD("GetLabel", &UiDropdownItem::GetLabel, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetLabel", &UiDropdownItem::SetLabel, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetIcon", &UiDropdownItem::GetIcon, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetIcon", &UiDropdownItem::SetIcon, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetOwnRect", &UiDropdownItem::GetOwnRect, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetOwnRect", &UiDropdownItem::SetOwnRect, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetItemToggle", &UiDropdownItem::GetItemToggle, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetItemToggle", &UiDropdownItem::SetItemToggle, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandlePointerEnter", &UiDropdownItem::HandlePointerEnter, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleCancel", &UiDropdownItem::HandleCancel, kOrvaneInstance, kOrvaneNotVirtual);
}
