#pragma once

#include <cstdint>

namespace Geo
{
class IGeoInputStream;
class IGeoStream;
}

// One 32-bit chart id per texel of a system's meta-pass target, rows from the top. Stored as
// i32 width, i32 height and, when width x height is above 0, the values.
struct ChartMap
{
    int32_t width = 0;
    int32_t height = 0;
    uint32_t* values = nullptr;  // width x height, label GI, 16-byte aligned; null while empty
};

// An empty map under the label GI.
ChartMap* CreateChartMap();
// Frees the values and the map; null does nothing.
void DestroyChartMap(ChartMap* map);
// Replaces the map's contents by the stream's; false (map left empty) when cut, when a size is
// negative or beyond the stream's end.
bool ReadChartMap(ChartMap& map, Geo::IGeoInputStream* stream);
bool WriteChartMap(const ChartMap& map, Geo::IGeoStream* stream);
