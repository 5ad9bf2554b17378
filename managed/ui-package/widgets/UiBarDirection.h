#pragma once
// The direction in which a scrollbar's or a slider's value grows, with the axis and reversal read
// from it, and the steps both bars share: keyboard moves along their own axis and the layout
// flip when the direction changes.
#include <cstdint>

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
}
