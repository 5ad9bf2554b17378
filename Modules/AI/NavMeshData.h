#pragma once

#include <cstdint>

#include "Modules/AI/NavMeshBuildSettings.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/SerializedData/SerializeDefines.h"
#include "Runtime/Utilities/Hash128.h"

// One baked tile: a tile blob (possibly empty) and the hash kept with it. A converting read of
// the other byte order turns the blob into this machine's order.
struct NavMeshTileData
{
    dynamic_array<uint8_t> m_MeshData;
    Hash128 m_Hash {};

    static const char* GetTypeString() { return "NavMeshTileData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A terrain whose heights agents are placed on.
struct HeightmapData
{
    Vector3f position = Vector3f::zero;
    PPtr<Object> terrainData;

    static const char* GetTypeString() { return "HeightmapData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(position, "position");
        transfer.Transfer(terrainData, "terrainData");
    }
};

// A box of a height mesh's bounding-volume tree, stored depth first.
struct HeightMeshBVNode
{
    Vector3f min = Vector3f::zero;
    Vector3f max = Vector3f::zero;
    int32_t i = 0;  // leaf (>= 0): first triangle; inner (< 0): minus the nodes to skip on a miss
    int32_t n = 0;  // leaf triangle count

    static const char* GetTypeString() { return "HeightMeshBVNode"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(min, "min");
        transfer.Transfer(max, "max");
        transfer.Transfer(i, "i");
        transfer.Transfer(n, "n");
    }
};

// Detailed ground for agent placement: triangles (three indices each) and an optional tree.
struct HeightMeshData
{
    dynamic_array<Vector3f> m_Vertices;
    dynamic_array<int32_t> m_Indices;
    dynamic_array<HeightMeshBVNode> m_Nodes;
    AABB m_Bounds = AABB(Vector3f::zero, Vector3f::zero);

    static const char* GetTypeString() { return "HeightMeshData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Align();
        transfer.Transfer(m_Indices, "m_Indices");
        transfer.Align();
        transfer.Transfer(m_Bounds, "m_Bounds");
        transfer.Transfer(m_Nodes, "m_Nodes");
        transfer.Align();
    }
};

// An off-mesh link found by the bake; becomes a connection of the data's agent type.
struct AutoOffMeshLinkData
{
    Vector3f m_Start = Vector3f::zero;
    Vector3f m_End = Vector3f::zero;
    float m_Radius = 0.0f;
    uint16_t m_LinkType = 0;
    uint8_t m_Area = 0;           // 0-31
    uint8_t m_LinkDirection = 0;  // bit 0: both ways

    static const char* GetTypeString() { return "AutoOffMeshLinkData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_End, "m_End");
        transfer.Transfer(m_Radius, "m_Radius");
        transfer.Transfer(m_LinkType, "m_LinkType");
        transfer.Transfer(m_Area, "m_Area");
        transfer.Transfer(m_LinkDirection, "m_LinkDirection");
    }
};

// The baked navigation data of one agent type. Only readers write the fields; the navigation
// manager and the height query read them while surfaces built from the asset live.
class NavMeshData : public NamedObject
{
    DECLARE_OBJECT_CLASS(NavMeshData, NamedObject)
public:
    explicit NavMeshData(MemLabelId label);

    // Class version 2; version-1 data's m_NavMeshParams goes into the build settings.
    DECLARE_OBJECT_SERIALIZE()

    // Surfaces and scene records built from the asset go with it.
    void CleanupBeforeDestroy() override;

    NavMeshBuildSettings m_NavMeshBuildSettings;
    dynamic_array<NavMeshTileData> m_NavMeshTiles;
    dynamic_array<HeightmapData> m_Heightmaps;
    dynamic_array<HeightMeshData> m_HeightMeshes;
    dynamic_array<AutoOffMeshLinkData> m_OffMeshLinks;
    AABB m_SourceBounds = AABB(Vector3f::zero, Vector3f::zero);
    Quaternionf m_Rotation = Quaternionf::identity;
    Vector3f m_Position = Vector3f::zero;
    int32_t m_AgentTypeID = 0;

protected:
    ~NavMeshData() override = default;
};

void RegisterNavMeshDataType();
