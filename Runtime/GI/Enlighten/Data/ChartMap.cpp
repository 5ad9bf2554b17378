#include "Runtime/GI/Enlighten/Data/ChartMap.h"

#include "Platform/GIKit/GeoStream.h"
#include "Runtime/Allocator/Memory.h"

namespace
{
void ClearChartMap(ChartMap& map)
{
    FreeWithLabel(map.values, kMemGI);
    map.values = nullptr;
    map.width = 0;
    map.height = 0;
}
}

ChartMap* CreateChartMap()
{
    return NewObjectWithLabel<ChartMap>(kMemGI);
}

void DestroyChartMap(ChartMap* map)
{
    if (map == nullptr)
        return;
    ClearChartMap(*map);
    DeleteObjectWithLabel(map, kMemGI);
}

bool ReadChartMap(ChartMap& map, Geo::IGeoInputStream* stream)
{
    ClearChartMap(map);
    int32_t size[2] = { 0, 0 };
    if (stream->Read(&size[0], 4, 1) != 1 || stream->Read(&size[1], 4, 1) != 1 || size[0] < 0 || size[1] < 0)
        return false;
    const uint64_t count = uint64_t(size[0]) * uint64_t(size[1]);
    if (count == 0)
    {
        map.width = size[0];
        map.height = size[1];
        return true;
    }
    if (count * 4u > stream->GetRemaining())
        return false;
    map.values = static_cast<uint32_t*>(AllocateWithLabel(count * 4u, 16, kMemGI, AllocateOptionMayFail, __FILE__, __LINE__));
    if (map.values == nullptr || stream->Read(map.values, 4, count) != count)
    {
        ClearChartMap(map);
        return false;
    }
    map.width = size[0];
    map.height = size[1];
    return true;
}

bool WriteChartMap(const ChartMap& map, Geo::IGeoStream* stream)
{
    const int32_t size[2] = { map.width, map.height };
    const uint64_t count = map.values != nullptr ? uint64_t(map.width) * uint64_t(map.height) : 0;
    return stream->Write(size, 4, 2) == 2 && (count == 0 || stream->Write(map.values, 4, count) == count);
}
