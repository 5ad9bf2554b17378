/*
 * Implements what both bars share: flipping a layout for a new direction, and deciding whether a
 * move steps the value or is left to navigation.
 */
#include "managed/ui-package/widgets/UiBarDirection.h"

#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "managed/engine-api/ui/RectTransformUtility.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/events/event-data/UiAxisEventData.h"
#include "managed/ui-package/widgets/selectable/Selectable.h"

namespace VorelEngine::UI
{
void FlipBarLayout(RectTransform* rect, UiBarDirection previous, UiBarDirection current)
{
    // From DirRightward to DirDownward both tests hold: the axes are swapped first, then the
    // rectangle is mirrored along the new vertical axis.
    if (BarAxisOf(previous) != BarAxisOf(current))
        RectTransformUtility::SwapLayoutAxes(rect, true, true);
    if (IsReversedBar(previous) != IsReversedBar(current))
        RectTransformUtility::MirrorLayoutAlongAxis(rect, BarAxisOf(current), true, true);
}

// The step can be written even when the result is false, so callers must go by the result.
bool BarMoveStep(Selectable* bar, UiBarDirection direction, UiAxisEventData* eventData, float keyStep, float* step)
{
    const bool horizontal = BarAxisOf(direction) == 0;
    // With DirLeftward and a keyStep of 0.1, MoveRight gives -0.1 and MoveLeft 0.1.
    const float sign = IsReversedBar(direction) ? -1.0f : 1.0f;
    switch (eventData->GetDirection())
    {
    case MoveLeft:
        *step = -sign * keyStep;
        return horizontal && Object::op_Equality(bar->NeighbourLeft(), nullptr);
    case MoveRight:
        *step = sign * keyStep;
        return horizontal && Object::op_Equality(bar->NeighbourRight(), nullptr);
    case MoveUp:
        *step = sign * keyStep;
        return !horizontal && Object::op_Equality(bar->NeighbourUp(), nullptr);
    case MoveDown:
        *step = -sign * keyStep;
        return !horizontal && Object::op_Equality(bar->NeighbourDown(), nullptr);
    default:
        return false;
    }
}

bool BarOwnsAxis(Selectable* bar, UiBarDirection direction, int32_t axis)
{
    // In other navigation modes the selectable's own neighbour answer stands on both axes.
    return bar->m_NavSettings.m_Mode == NavBoth && BarAxisOf(direction) == axis;
}
}

ORVANE_CLASS(VorelEngine::UI::UiBarDirection, "VorelEngine.UI", "UiBarDirection", kUiModule, System::Enum) {}
