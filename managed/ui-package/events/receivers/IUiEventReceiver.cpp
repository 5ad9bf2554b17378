/*
 * Registers the parent interface of the event receivers, which has no methods itself.
 */
#include "managed/ui-package/events/receivers/IUiEventReceiver.h"

#include "managed/ui-package/UiModule.h"

using VorelEngine::UI::IUiEventReceiver;

ORVANE_CLASS(IUiEventReceiver, "VorelEngine.EventSystems", "IUiEventReceiver", kUiModule, OrvaneNoBase)
{
    builder.Interface();
}
