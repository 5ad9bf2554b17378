#pragma once
// A driver that sets its own rectangle; it runs before the rectangle's other drivers, so a fitter
// sizes a rectangle before a group places that rectangle's children.
#include "managed/ui-package/layout/IUiLayoutDriver.h"

namespace VorelEngine::UI
{
struct IUiLayoutSelfDriver : IUiLayoutDriver
{
};
}
