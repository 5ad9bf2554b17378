/*
 * Constructs the navigation move record and registers it and its direction enum with the managed
 * runtime. Axes and direction are stored independently: setting one does not update the other, so
 * whoever fills the record must set both.
 */
#include "managed/ui-package/events/event-data/UiAxisEventData.h"

#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/events/EventSystem.h"

namespace VorelEngine::UI
{
void UiAxisEventData::ctor(EventSystem* owner)
{
    UiEventData::ctor(owner);
    m_MoveAxes = Vector2 { 0.0f, 0.0f };
    // Needed because zeroed memory would not mean "no move": 0 is MoveLeft, while MoveNone is 4.
    m_Direction = MoveNone;
}
}

using VorelEngine::UI::UiAxisEventData;
using VorelEngine::UI::UiEventData;
using VorelEngine::UI::UiMoveDirection;

ORVANE_CLASS(UiMoveDirection, "VorelEngine.EventSystems", "UiMoveDirection", kUiModule, System::Enum) {}

ORVANE_CLASS(UiAxisEventData, "VorelEngine.EventSystems", "UiAxisEventData", kUiModule, UiEventData)
{
    ORVANE_FIELD(m_MoveAxes, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Direction, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &UiAxisEventData::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetMoveAxes", &UiAxisEventData::GetMoveAxes, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetMoveAxes", &UiAxisEventData::SetMoveAxes, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetDirection", &UiAxisEventData::GetDirection, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetDirection", &UiAxisEventData::SetDirection, kOrvaneInstance, kOrvaneNotVirtual);
}
