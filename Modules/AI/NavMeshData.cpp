/*
 * Serializes baked navigation data and ties its lifetime to the navigation manager.
 * NavMeshData::Transfer fixes the stored order of the fields and hands each tile to
 * NavMeshTileData::Transfer, which also converts the tile's blob when the file has the other byte
 * order. Version-1 files get their agent sizes from a separate record, copied over the build
 * settings at the end of the read. On destruction the manager is told to drop the data before the
 * base class cleans up.
 */
#include "Modules/AI/NavMeshData.h"

#include "Modules/AI/NavMeshManager.h"
#include "Modules/AI/navmesh/NavMeshTileFormat.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

TypeRecord NavMeshData::s_TypeRecord {};

namespace
{
// Build settings of version-1 data.
struct NavMeshParams
{
    // The fields have no initial values, so the reader has to fill them before the transfer.
    float walkableHeight;
    float walkableRadius;
    float walkableClimb;
    float cellSize;

    static const char* GetTypeString() { return "NavMeshParams"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(walkableHeight, "walkableHeight");
        transfer.Transfer(walkableRadius, "walkableRadius");
        transfer.Transfer(walkableClimb, "walkableClimb");
        transfer.Transfer(cellSize, "cellSize");
    }
};

// Turns a foreign-order tile blob into this machine's order. A failed step is logged and keeps the
// bytes, which the mesh's validation then refuses.
void SwapTileToNative(dynamic_array<uint8_t>& data)
{
    // An empty blob is valid and has no first element to point at.
    if (data.empty())
        return;
    if (!NavMeshHeaderSwapEndian(&data[0]))
        LogFormatted(kLogModeError, 0, __LINE__, "!NavMeshHeaderSwapEndian(&data[0])");
    // Runs even when the header step failed, so one broken blob can log two errors.
    if (!NavMeshDataSwapEndian(&data[0], int(data.size())))
        LogFormatted(kLogModeError, 0, __LINE__, "!NavMeshDataSwapEndian(&data[0], data.size())");
}
}

template<class TransferFunction>
void NavMeshTileData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_MeshData, "m_MeshData");
    // Pads the blob so that the hash starts on a 4-byte boundary: 5 bytes are followed by 3 of
    // padding.
    transfer.Align();
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // To the reader the blob is an array of single bytes, so its own swapping of wider values
        // leaves the contents in foreign order.
        if (transfer.ConvertEndianess())
            SwapTileToNative(m_MeshData);
    }
    transfer.Transfer(m_Hash, "m_Hash");
}

NavMeshData::NavMeshData(MemLabelId label)
    : NamedObject(label)
    , m_NavMeshTiles(kMemAI)
    , m_Heightmaps(kMemDynamicArray)
    , m_HeightMeshes(kMemAI)
    , m_OffMeshLinks(kMemAI)
{
}

template<class TransferFunction>
void NavMeshData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Raise this together with a new upgrade branch below whenever the stored layout changes
    // meaning.
    transfer.SetVersion(2);
    transfer.Transfer(m_NavMeshTiles, "m_NavMeshTiles");
    transfer.Align();
    transfer.Transfer(m_NavMeshBuildSettings, "m_NavMeshBuildSettings");
    transfer.Transfer(m_Heightmaps, "m_Heightmaps");
    transfer.Align();
    transfer.Transfer(m_HeightMeshes, "m_HeightMeshes");
    transfer.Align();
    transfer.Transfer(m_OffMeshLinks, "m_OffMeshLinks");
    transfer.Align();
    transfer.Transfer(m_SourceBounds, "m_SourceBounds");
    transfer.Transfer(m_Rotation, "m_Rotation");
    transfer.Transfer(m_Position, "m_Position");
    transfer.Transfer(m_AgentTypeID, "m_AgentTypeID");

    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Has to follow the transfer of m_NavMeshBuildSettings, which would otherwise overwrite
        // the upgraded values.
        if (transfer.IsStoredVersionAtMost(1))
        {
            // Absent params keep the settings' values.
            NavMeshParams params = { m_NavMeshBuildSettings.agentHeight, m_NavMeshBuildSettings.agentRadius,
                m_NavMeshBuildSettings.agentClimb, m_NavMeshBuildSettings.cellSize };
            transfer.Transfer(params, "m_NavMeshParams");
            m_NavMeshBuildSettings.agentHeight = params.walkableHeight;
            m_NavMeshBuildSettings.agentRadius = params.walkableRadius;
            m_NavMeshBuildSettings.agentClimb = params.walkableClimb;
            m_NavMeshBuildSettings.cellSize = params.cellSize;
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(NavMeshData)

void NavMeshData::CleanupBeforeDestroy()
{
    // The manager may not exist, and then there is nothing to remove. The call comes before the
    // base cleanup, while the fields its surfaces read are still intact.
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->RemoveNavMeshData(this);
    Super::CleanupBeforeDestroy();
}

void RegisterNavMeshDataType()
{
    RegisterObjectClass<NavMeshData>({ "NavMeshData", "", "AI", 238, kConcreteClass });
}
