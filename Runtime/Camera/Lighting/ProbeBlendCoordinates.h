#pragma once

#include <cstdint>

// Where a point samples the light probes, kept per render node and per proxy-volume sample.
struct ProbeBlendCoordinates
{
    float weights[4] = {0, 0, 0, 0};   // of the cell's corners; weight 3 is 0 for an outer cell
    int32_t cell = -1;                 // tetrahedron when interpolated, else a probe; -1 none
    bool interpolated = false;         // false: cell is one probe used with weight 1
};
