/*
 * Registers an interface that adds no methods to IUiLayoutDriver, so it only marks a kind of
 * driver.
 */
#include "managed/ui-package/layout/IUiLayoutGroupDriver.h"

#include "managed/ui-package/UiModule.h"

using VorelEngine::UI::IUiLayoutGroupDriver;

ORVANE_CLASS(IUiLayoutGroupDriver, "VorelEngine.UI", "IUiLayoutGroupDriver", kUiModule, OrvaneNoBase)
{
    builder.Interface();
    ORVANE_INTERFACE(VorelEngine::UI::IUiLayoutDriver);
}
