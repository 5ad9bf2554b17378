/*
 * Registers the input source with the managed runtime and holds the one engine query that needs
 * converting. The registration ties each default method to a virtual slot, and the wrappers in the
 * header call through those slots. A default is therefore reached by way of this table unless a
 * subclass has put its own method in the slot.
 */
#include "managed/ui-package/events/input-modules/UiInputSource.h"

#include "managed/ui-package/UiModule.h"

namespace VorelEngine::UI
{
// The engine reports the mouse as a three-part vector; x and y are the screen point and z is
// dropped.
Vector2 UiInputSource::BaseGetMousePoint()
{
    const Vector3 position = Input::get_mousePosition();
    return Vector2 { position.x, position.y };
}
}

using VorelEngine::UI::UiBehaviourBase;
using VorelEngine::UI::UiInputSource;

// Each row must name the slot that the wrapper of the same name calls. Were the slots of two rows
// swapped, say MouseButtonWentDown and MouseButtonWentUp, presses would be read as releases. A new
// query needs its slot in the header, a wrapper, a default and a row here.
ORVANE_CLASS(UiInputSource, "VorelEngine.EventSystems", "UiInputSource", kUiModule, UiBehaviourBase)
{
    ORVANE_METHOD("GetCompositionText", &UiInputSource::BaseGetCompositionText, kOrvaneInstance, UiInputSource::kSlotGetCompositionText);
    ORVANE_METHOD("GetImeMode", &UiInputSource::BaseGetImeMode, kOrvaneInstance, UiInputSource::kSlotGetImeMode);
    ORVANE_METHOD("SetImeMode", &UiInputSource::BaseSetImeMode, kOrvaneInstance, UiInputSource::kSlotSetImeMode);
    ORVANE_METHOD("GetCompositionCursor", &UiInputSource::BaseGetCompositionCursor, kOrvaneInstance, UiInputSource::kSlotGetCompositionCursor);
    ORVANE_METHOD("SetCompositionCursor", &UiInputSource::BaseSetCompositionCursor, kOrvaneInstance, UiInputSource::kSlotSetCompositionCursor);
    ORVANE_METHOD("HasMouse", &UiInputSource::BaseHasMouse, kOrvaneInstance, UiInputSource::kSlotHasMouse);
    ORVANE_METHOD("MouseButtonWentDown", &UiInputSource::BaseMouseButtonWentDown, kOrvaneInstance, UiInputSource::kSlotMouseButtonWentDown);
    ORVANE_METHOD("MouseButtonWentUp", &UiInputSource::BaseMouseButtonWentUp, kOrvaneInstance, UiInputSource::kSlotMouseButtonWentUp);
    ORVANE_METHOD("MouseButtonHeld", &UiInputSource::BaseMouseButtonHeld, kOrvaneInstance, UiInputSource::kSlotMouseButtonHeld);
    ORVANE_METHOD("GetMousePoint", &UiInputSource::BaseGetMousePoint, kOrvaneInstance, UiInputSource::kSlotGetMousePoint);
    ORVANE_METHOD("GetMouseScroll", &UiInputSource::BaseGetMouseScroll, kOrvaneInstance, UiInputSource::kSlotGetMouseScroll);
    ORVANE_METHOD("SupportsTouch", &UiInputSource::BaseSupportsTouch, kOrvaneInstance, UiInputSource::kSlotSupportsTouch);
    ORVANE_METHOD("GetTouchTotal", &UiInputSource::BaseGetTouchTotal, kOrvaneInstance, UiInputSource::kSlotGetTouchTotal);
    ORVANE_METHOD("GetTouchAt", &UiInputSource::BaseGetTouchAt, kOrvaneInstance, UiInputSource::kSlotGetTouchAt);
    ORVANE_METHOD("ReadAxisRaw", &UiInputSource::BaseReadAxisRaw, kOrvaneInstance, UiInputSource::kSlotReadAxisRaw);
    ORVANE_METHOD("ButtonWentDown", &UiInputSource::BaseButtonWentDown, kOrvaneInstance, UiInputSource::kSlotButtonWentDown);
}
