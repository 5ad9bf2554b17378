#pragma once
// The direction in which a scrollbar's or a slider's value grows, with the axis and reversal read
// from it, and the steps both bars share: keyboard moves along their own axis and the layout
// flip when the direction changes.
#include <cstdint>

#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace VorelEngine
{
struct RectTransform;
}

namespace VorelEngine::UI
{
struct Selectable;
struct UiAxisEventData;

enum UiBarDirection : int32_t
{
    DirRightward = 0,
    DirLeftward = 1,
    DirUpward = 2,
    DirDownward = 3,
};

// 0 horizontal, 1 vertical.
inline int32_t BarAxisOf(UiBarDirection direction) { return direction == DirRightward || direction == DirLeftward ? 0 : 1; }
inline bool IsReversedBar(UiBarDirection direction) { return direction == DirLeftward || direction == DirDownward; }

// Swaps the rectangle's layout axes when the axis changed and mirrors it on the new axis when the
// reversal changed, keeping its positioning, children included.
void FlipBarLayout(RectTransform* rect, UiBarDirection previous, UiBarDirection current);

// A move along the bar's own axis with no neighbour that way steps the value: true, with the step
// signed for the bar (right and up add, left and down subtract, the other way round when
// reversed). False when the move belongs to the selectable's own navigation.
bool BarMoveStep(Selectable* bar, UiBarDirection direction, UiAxisEventData* eventData, float keyStep, float* step);

// A bar's own axis needs no automatic neighbour: the move steps the value instead.
bool BarOwnsAxis(Selectable* bar, UiBarDirection direction, int32_t axis);

// The neighbour overrides of a bar (Bar is Scrollbar or Slider): no automatic neighbour along its
// own axis, so moves there step the value; across it the selectable's own answer.
template<class Bar>
Selectable* BarNeighbourLeft(Bar* bar) { return BarOwnsAxis(bar, bar->m_BarDirection, 0) ? nullptr : bar->BaseNeighbourLeft(); }
template<class Bar>
Selectable* BarNeighbourRight(Bar* bar) { return BarOwnsAxis(bar, bar->m_BarDirection, 0) ? nullptr : bar->BaseNeighbourRight(); }
template<class Bar>
Selectable* BarNeighbourUp(Bar* bar) { return BarOwnsAxis(bar, bar->m_BarDirection, 1) ? nullptr : bar->BaseNeighbourUp(); }
template<class Bar>
Selectable* BarNeighbourDown(Bar* bar) { return BarOwnsAxis(bar, bar->m_BarDirection, 1) ? nullptr : bar->BaseNeighbourDown(); }

// Inside the ORVANE_CLASS body of a bar.
template<class Bar>
void DescribeBarNeighbours(OrvaneClassBuilder& builder)
{
    ORVANE_METHOD("NeighbourLeft", &BarNeighbourLeft<Bar>, kOrvaneInstance, Bar::kSlotNeighbourLeft);
    ORVANE_METHOD("NeighbourRight", &BarNeighbourRight<Bar>, kOrvaneInstance, Bar::kSlotNeighbourRight);
    ORVANE_METHOD("NeighbourUp", &BarNeighbourUp<Bar>, kOrvaneInstance, Bar::kSlotNeighbourUp);
    ORVANE_METHOD("NeighbourDown", &BarNeighbourDown<Bar>, kOrvaneInstance, Bar::kSlotNeighbourDown);
}
}
