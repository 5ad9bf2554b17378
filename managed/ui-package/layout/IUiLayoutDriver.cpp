/*
 * Registers the driver interface with the managed runtime: two abstract methods, in the slots that
 * the header's wrappers call through.
 */
#include "managed/ui-package/layout/IUiLayoutDriver.h"

#include "managed/ui-package/UiModule.h"

using VorelEngine::UI::IUiLayoutDriver;

ORVANE_CLASS(IUiLayoutDriver, "VorelEngine.UI", "IUiLayoutDriver", kUiModule, OrvaneNoBase)
{
    builder.Interface();
    ORVANE_ABSTRACT_METHOD("ArrangeHorizontal", void(), IUiLayoutDriver::kSlotArrangeHorizontal);
    ORVANE_ABSTRACT_METHOD("ArrangeVertical", void(), IUiLayoutDriver::kSlotArrangeVertical);
}
