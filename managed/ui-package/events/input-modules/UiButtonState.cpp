/*
 * Registers the runtime class that pairs a mouse button with its frame record, exposing the two
 * fields and an empty constructor.
 */
#include "managed/ui-package/events/input-modules/UiButtonState.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/ui-package/UiModule.h"

using VorelEngine::UI::UiButtonState;

ORVANE_CLASS(UiButtonState, "VorelEngine.EventSystems", "UiButtonState", kUiModule, System::Object)
{
    ORVANE_FIELD(m_Which, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Record, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &UiButtonState::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}
