/*
 * Registers a marker interface: it extends IUiLayoutDriver and declares no methods of its own.
 */
#include "managed/ui-package/layout/IUiLayoutSelfDriver.h"

#include "managed/ui-package/UiModule.h"

using VorelEngine::UI::IUiLayoutSelfDriver;

ORVANE_CLASS(IUiLayoutSelfDriver, "VorelEngine.UI", "IUiLayoutSelfDriver", kUiModule, OrvaneNoBase)
{
    builder.Interface();
    ORVANE_INTERFACE(VorelEngine::UI::IUiLayoutDriver);
}
