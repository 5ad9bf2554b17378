/*
 * Keeps one entry per mouse button, each pairing a press state with the pointer record it belongs
 * to. StoreButton fills an entry through ButtonFor, which finds it or adds it, and the two queries
 * then scan what was stored. An entry holds its last state until it is stored again, so all
 * buttons have to be stored before the queries are asked about a frame.
 */
#include "managed/ui-package/events/input-modules/UiMouseState.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/ui-package/UiModule.h"

namespace VorelEngine::UI
{
// A plain scan is enough for a handful of buttons. An entry made here has had no pointer stored in
// it; StoreButton supplies that.
UiButtonState* UiMouseState::ButtonFor(UiPointerButton button)
{
    for (int32_t i = 0; i < m_Buttons->get_Count(); ++i)
    {
        auto* entry = static_cast<UiButtonState*>(m_Buttons->get_Item(i));
        if (entry->m_Which == button)
            return entry;
    }
    UiButtonEventData* record = OrvaneNew<UiButtonEventData>();
    record->ctor();
    UiButtonState* entry = OrvaneNew<UiButtonState>();
    entry->ctor();
    entry->m_Which = button;
    entry->m_Record = record;
    m_Buttons->Add(entry);
    return entry;
}

// Overwrites the button's existing record, so a reference taken from an earlier frame sees the new
// values.
void UiMouseState::StoreButton(UiPointerButton button, UiPressState state, UiPointerEventData* record)
{
    UiButtonEventData* data = ButtonFor(button)->m_Record;
    data->m_PressState = state;
    data->m_Pointer = record;
}

// False while no button has been stored.
bool UiMouseState::AnyPressedNow()
{
    for (int32_t i = 0; i < m_Buttons->get_Count(); ++i)
    {
        if (static_cast<UiButtonState*>(m_Buttons->get_Item(i))->m_Record->WasPressed())
            return true;
    }
    return false;
}

bool UiMouseState::AnyReleasedNow()
{
    for (int32_t i = 0; i < m_Buttons->get_Count(); ++i)
    {
        if (static_cast<UiButtonState*>(m_Buttons->get_Item(i))->m_Record->WasReleased())
            return true;
    }
    return false;
}
}

using VorelEngine::UI::UiMouseState;

ORVANE_CLASS(UiMouseState, "VorelEngine.EventSystems", "UiMouseState", kUiModule, System::Object)
{
    ORVANE_FIELD(m_Buttons, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &UiMouseState::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ButtonFor", &UiMouseState::ButtonFor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("StoreButton", &UiMouseState::StoreButton, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AnyPressedNow", &UiMouseState::AnyPressedNow, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AnyReleasedNow", &UiMouseState::AnyReleasedNow, kOrvaneInstance, kOrvaneNotVirtual);
}
