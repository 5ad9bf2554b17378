/*
 * Registers the masking interface with the managed runtime, with RefreshMasking on the slot that
 * its wrapper calls.
 */
#include "managed/ui-package/rendering/masking/IUiMaskable.h"

#include "managed/ui-package/UiModule.h"

using VorelEngine::UI::IUiMaskable;

ORVANE_CLASS(IUiMaskable, "VorelEngine.UI", "IUiMaskable", kUiModule, OrvaneNoBase)
{
    builder.Interface();
    ORVANE_ABSTRACT_METHOD("RefreshMasking", void(), IUiMaskable::kSlotRefreshMasking);
}
