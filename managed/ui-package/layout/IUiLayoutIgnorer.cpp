/*
 * Registers the ignorer interface with its single abstract getter, in the slot the header's
 * wrapper calls.
 */
#include "managed/ui-package/layout/IUiLayoutIgnorer.h"

#include "managed/ui-package/UiModule.h"

using VorelEngine::UI::IUiLayoutIgnorer;

ORVANE_CLASS(IUiLayoutIgnorer, "VorelEngine.UI", "IUiLayoutIgnorer", kUiModule, OrvaneNoBase)
{
    builder.Interface();
    ORVANE_ABSTRACT_METHOD("get_IsLayoutIgnored", bool(), IUiLayoutIgnorer::kSlotIsLayoutIgnored);
}
