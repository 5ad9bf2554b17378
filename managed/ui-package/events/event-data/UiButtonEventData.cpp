/*
 * Registers the per-button record and its press state enum with the managed runtime; the record
 * derives from System::Object, so it carries a pointer event record without being an event record
 * itself.
 */
#include "managed/ui-package/events/event-data/UiButtonEventData.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"

using VorelEngine::UI::UiButtonEventData;
using VorelEngine::UI::UiPressState;

ORVANE_CLASS(UiPressState, "VorelEngine.EventSystems", "UiPressState", kUiModule, System::Enum) {}

ORVANE_CLASS(UiButtonEventData, "VorelEngine.EventSystems", "UiButtonEventData", kUiModule, System::Object)
{
    ORVANE_FIELD(m_PressState, kOrvaneFieldPublic);
    ORVANE_FIELD(m_Pointer, kOrvaneFieldPublic);
    // The constructor sets nothing, and a press state of 0 means PressDown, so the creator must
    // assign m_PressState.
    ORVANE_METHOD(".ctor", &UiButtonEventData::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("WasPressed", &UiButtonEventData::WasPressed, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("WasReleased", &UiButtonEventData::WasReleased, kOrvaneInstance, kOrvaneNotVirtual);
}
