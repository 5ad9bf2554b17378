/*
 * Registers the clipper interface with the managed runtime, on the slot that the header's wrapper
 * dispatches through.
 */
#include "managed/ui-package/rendering/masking/IUiClipper.h"

#include "managed/ui-package/UiModule.h"

using VorelEngine::UI::IUiClipper;

ORVANE_CLASS(IUiClipper, "VorelEngine.UI", "IUiClipper", kUiModule, OrvaneNoBase)
{
    builder.Interface();
    ORVANE_ABSTRACT_METHOD("ApplyClipping", void(), IUiClipper::kSlotApplyClipping);
}
