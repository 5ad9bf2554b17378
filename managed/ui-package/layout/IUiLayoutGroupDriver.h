#pragma once
// A driver that sets the rectangles of its children. A rectangle carrying a live one extends the
// layout root upwards, and its children's changes re-lay the group.
#include "managed/ui-package/layout/IUiLayoutDriver.h"

namespace VorelEngine::UI
{
struct IUiLayoutGroupDriver : IUiLayoutDriver
{
};
}
