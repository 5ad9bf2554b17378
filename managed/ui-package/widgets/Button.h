#pragma once
// The push button: raises its click event on a primary-button click or a submit, and after a
// submit shows the pressed look for the length of the colour fade.
#include "managed/engine-api/events/VorelEvent.h"
#include "managed/ui-package/widgets/selectable/Selectable.h"

namespace System::Collections
{
struct IEnumerator;
}

namespace VorelEngine::UI
{
struct UiEventData;
struct UiPointerEventData;

struct UiClickEvent : Events::VorelEvent<>
{
};

struct Button : Selectable
{
    UiClickEvent* m_ClickEvent;     // stored

    void ctor();

    UiClickEvent* GetClickEvent() { return m_ClickEvent; }
    void SetClickEvent(UiClickEvent* value) { m_ClickEvent = value; }

    // Nothing unless live and interactable.
    void FireClick();
    void HandlePointerClick(UiPointerEventData* eventData);
    void HandleSubmit(UiEventData* eventData);
    // Waits the fade time in unscaled time, then shows the current look again (disabled when the
    // button was locked meanwhile).
    System::Collections::IEnumerator* ReleaseAfterSubmit();
};
}
