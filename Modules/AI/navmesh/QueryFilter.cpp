/*
 * A new filter passes any nonzero flags at cost 1; out-of-range area costs are ignored.
 */
#include "Modules/AI/navmesh/QueryFilter.h"

QueryFilter::QueryFilter()
    : m_IncludeFlags(0xFFFFFFFFu), m_TypeID(-1)
{
    for (float& cost : m_AreaCost)
        cost = 1.0f;
}

void QueryFilter::SetAreaCost(int area, float cost)
{
    if (area >= 0 && area < kNavMeshAreaCount)
        m_AreaCost[area] = cost;
}
