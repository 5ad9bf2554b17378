/*
 * Turns a primary pointer click or a submit into one invocation of the click event. Both handlers
 * go through FireClick, which drops the request unless the button is live and interactable. A
 * submit has no pointer press to show, so HandleSubmit also applies the pressed look itself and
 * starts a coroutine that restores the current look after the fade time. The class descriptions at
 * the end make the types and their methods known to the managed runtime.
 */
#include "managed/ui-package/widgets/Button.h"

#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/services/Time.h"
#include "managed/engine-api/ui/UISystemProfilerApi.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/events/receivers/IUiPointerClickReceiver.h"
#include "managed/ui-package/events/receivers/IUiSubmitReceiver.h"

namespace VorelEngine::UI
{
namespace
{
// Adds up unscaled frame times until the fade length is reached, so a stopped game clock does not
// hold the button pressed. With a fade of 0 the loop is skipped and the look is restored on the
// first run.
OrvaneCoroutine ReleaseRoutine(Button* button)
{
    const float fadeSeconds = button->m_TintColors.m_FadeSeconds;
    float elapsed = 0.0f;
    while (elapsed < fadeSeconds)
    {
        elapsed += Time::get_unscaledDeltaTime();
        co_yield nullptr;
    }
    // The current look with its disabled override: a button locked during the fade shows as disabled.
    button->ApplyCurrentState(false);
}
}

void Button::ctor()
{
    m_ClickEvent = OrvaneNew<UiClickEvent>();
    m_ClickEvent->ctor();
    Selectable::ctor();
}

void Button::FireClick()
{
    if (!IsLive() || !CanInteract())
        return;
    UISystemProfilerApi::AddMarker(OrvaneNewString("Button.onClick"), this);
    m_ClickEvent->Invoke();
}

void Button::HandlePointerClick(UiPointerEventData* eventData)
{
    if (eventData->m_Button != LeftButton)
        return;
    FireClick();
}

void Button::HandleSubmit(UiEventData*)
{
    FireClick();
    // Asked again because the listeners have just run and may have locked or disabled the button;
    // without this a locked button would flash as pressed.
    if (!IsLive() || !CanInteract())
        return;
    ApplyVisualState(StatePressed, false);
    StartCoroutine(ReleaseAfterSubmit());
}

System::Collections::IEnumerator* Button::ReleaseAfterSubmit()
{
    return ReleaseRoutine(this);
}
}

using VorelEngine::UI::Button;
using VorelEngine::UI::UiClickEvent;

ORVANE_CLASS(UiClickEvent, "VorelEngine.UI", "UiClickEvent", kUiModule, VorelEngine::Events::VorelEvent<>)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
}

ORVANE_CLASS(Button, "VorelEngine.UI", "Button", kUiModule, VorelEngine::UI::Selectable)
{
    ORVANE_INTERFACE(VorelEngine::UI::IUiPointerClickReceiver);
    ORVANE_INTERFACE(VorelEngine::UI::IUiSubmitReceiver);
    ORVANE_FIELD(m_ClickEvent, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<Button>(), "Button");
    ORVANE_METHOD(".ctor", &Button::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetClickEvent", &Button::GetClickEvent, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetClickEvent", &Button::SetClickEvent, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("FireClick", &Button::FireClick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandlePointerClick", &Button::HandlePointerClick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleSubmit", &Button::HandleSubmit, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ReleaseAfterSubmit", &Button::ReleaseAfterSubmit, kOrvaneInstance, kOrvaneNotVirtual);
}
