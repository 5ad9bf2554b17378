#pragma once
// Which mouse button an entry of the mouse state stands for, with that button's frame record.
#include "managed/ui-package/events/event-data/UiButtonEventData.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"

namespace VorelEngine::UI
{
struct UiButtonState : OrvaneObject
{
    UiPointerButton m_Which;       // LeftButton until set
    UiButtonEventData* m_Record;   // never null once made by the mouse state

    void ctor() {}
};
}
