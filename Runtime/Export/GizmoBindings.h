#pragma once
#include <cstdint>

// Gizmo colour and line bindings. The player draws no gizmos: the colour is only converted and
// the lines are counted, which lets tests see what script code asked to draw.
void RegisterGizmoBindings();
uint64_t GetGizmoLinesRequested();
