#pragma once
// The three mouse buttons' records of one frame, refilled every frame; an entry is added the
// first time its button is stored and kept from then on.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "managed/ui-package/events/input-modules/UiButtonState.h"

namespace VorelEngine::UI
{
struct UiMouseState : OrvaneObject
{
    using ButtonList = System::Collections::Generic::List<OrvaneObject*>;  // of UiButtonState

    ButtonList* m_Buttons;

    void ctor() { m_Buttons = ButtonList::New(); }
    // The entry of the button, made on first use.
    UiButtonState* ButtonFor(UiPointerButton button);
    void StoreButton(UiPointerButton button, UiPressState state, UiPointerEventData* record);
    bool AnyPressedNow();
    bool AnyReleasedNow();
};
}
