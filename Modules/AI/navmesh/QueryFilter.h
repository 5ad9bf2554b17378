#pragma once

#include <cstdint>

constexpr int kNavMeshAreaCount = 32;

// Which polygons a query may use and what each area costs to cross.
class QueryFilter
{
public:
    QueryFilter();

    // Polygon and connection flags pass when they share a bit with the include mask.
    bool PassFilter(uint32_t flags) const { return (flags & m_IncludeFlags) != 0; }

    // Areas outside 0-31 cost 0.
    float GetAreaCost(int area) const { return area >= 0 && area < kNavMeshAreaCount ? m_AreaCost[area] : 0.0f; }
    void SetAreaCost(int area, float cost);
    uint32_t GetIncludeFlags() const { return m_IncludeFlags; }
    void SetIncludeFlags(uint32_t flags) { m_IncludeFlags = flags; }
    // The agent type whose surfaces the nearest-polygon query searches; -1 searches all.
    int32_t GetTypeID() const { return m_TypeID; }
    void SetTypeID(int32_t typeID) { m_TypeID = typeID; }

private:
    float m_AreaCost[kNavMeshAreaCount];
    uint32_t m_IncludeFlags;
    int32_t m_TypeID;
};
