#pragma once

// The renderer for script code: its materials (read as the renderer's own instances), bounds,
// switches, shadows and sorting.
void RegisterRendererBindings();
