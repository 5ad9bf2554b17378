/*
 * Checks how NavMeshData is stored, upgraded, byte-swapped and remapped. Objects are made through
 * the engine's factory, filled with sample records, and compared after a round trip as the text
 * that Describe builds. Other tests look at raw bytes, or write a stand-alone struct under the
 * NavMeshData type name to imitate older files. The byte-order test goes furthest: it converts
 * foreign tiles and then offers the results to a real NavMesh.
 */
#include "Modules/AI/NavMeshData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Modules/AI/navmesh/NavMeshTestFixtures.h"
#include "Runtime/SerializedData/Remapping/GenerateIDFunctor.h"
#include "Runtime/SerializedData/Remapping/RemapPPtr.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"

namespace
{
// Also passed as the factory for the objects that the serializer checks read into.
NavMeshData* MakeNavMeshData()
{
    return static_cast<NavMeshData*>(Object::Produce(&NavMeshData::s_TypeRecord, &NavMeshData::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
}

// Owns one object from the factory. The class's destructor is protected, so the object cannot live
// on the stack and is released through DestroySingleObject. Do not copy this holder, as both
// copies would destroy the same object.
struct ScopedNavMeshData
{
    NavMeshData* object = MakeNavMeshData();
    ~ScopedNavMeshData() { Object::DestroySingleObject(object); }
    NavMeshData* operator->() const { return object; }
};

// Flattens the object into text so that a round trip can be checked with one string comparison. It
// samples the fields rather than printing all of them: a link shows its end's z but not its start.
// Floats carry six decimals, so a cell size of 1/6 reads 0.166667 and smaller differences go
// unseen. Add new fields here, or the round trips will not notice their loss.
std::string Describe(const NavMeshData& data)
{
    std::string text = std::string(data.GetName()) + "|";
    const NavMeshBuildSettings& settings = data.m_NavMeshBuildSettings;
    text += std::to_string(settings.agentTypeID) + "," + std::to_string(settings.agentRadius) + "," + std::to_string(settings.agentHeight) + "," +
        std::to_string(settings.agentClimb) + "," + std::to_string(settings.cellSize) + "," + std::to_string(settings.tileSize) + "," +
        std::to_string(settings.debug.m_Flags) + "|";
    for (const NavMeshTileData& tile : data.m_NavMeshTiles)
    {
        text += "tile " + std::to_string(tile.m_MeshData.size()) + ":";
        for (uint8_t byte : tile.m_MeshData)
            text += std::to_string(byte) + ".";
        text += std::string(Hash128ToString(tile.m_Hash).c_str()) + ";";
    }
    for (const HeightmapData& heightmap : data.m_Heightmaps)
        text += "heightmap " + std::to_string(heightmap.position.x) + "," + std::to_string(heightmap.terrainData.GetInstanceID()) + ";";
    for (const HeightMeshData& mesh : data.m_HeightMeshes)
    {
        text += "mesh " + std::to_string(mesh.m_Vertices.size()) + "," + std::to_string(mesh.m_Indices.size()) + "," + std::to_string(mesh.m_Nodes.size()) + ",";
        text += std::to_string(mesh.m_Bounds.m_Extent.y) + ",";
        for (const HeightMeshBVNode& node : mesh.m_Nodes)
            text += std::to_string(node.i) + "/" + std::to_string(node.n) + "/" + std::to_string(node.max.x) + ",";
        for (int32_t index : mesh.m_Indices)
            text += std::to_string(index) + ",";
        text += ";";
    }
    for (const AutoOffMeshLinkData& link : data.m_OffMeshLinks)
        text += "link " + std::to_string(link.m_End.z) + "," + std::to_string(link.m_Radius) + "," + std::to_string(link.m_LinkType) + "," +
            std::to_string(link.m_Area) + "," + std::to_string(link.m_LinkDirection) + ";";
    text += std::to_string(data.m_SourceBounds.m_Center.x) + "," + std::to_string(data.m_SourceBounds.m_Extent.z) + "|";
    text += std::to_string(data.m_Rotation.x) + "," + std::to_string(data.m_Rotation.w) + "|";
    text += std::to_string(data.m_Position.y) + "|" + std::to_string(data.m_AgentTypeID);
    return text;
}

// Sixteen consecutive values from the seed, so a shifted or reordered hash shows: seed 100 gives
// 100 to 115. Seeds above 240 wrap round to 0.
Hash128 MakeHash(uint8_t seed)
{
    Hash128 hash;
    for (int k = 0; k < 16; ++k)
        hash.hashData.bytes[k] = uint8_t(seed + k);
    return hash;
}

void AddTile(NavMeshData& data, const std::vector<uint8_t>& bytes, uint8_t hashSeed)
{
    data.m_NavMeshTiles.emplace_back();
    // Taken after the tile is added, since growing the array can move its elements.
    NavMeshTileData& tile = data.m_NavMeshTiles.back();
    for (uint8_t byte : bytes)
        tile.m_MeshData.push_back(byte);
    tile.m_Hash = MakeHash(hashSeed);
}

// Every kind of record once.
void FillRecords(NavMeshData& data)
{
    data.SetName("Ground");
    data.m_NavMeshBuildSettings.agentTypeID = 4;
    data.m_NavMeshBuildSettings.tileSize = 64;
    data.m_NavMeshBuildSettings.debug.m_Flags = 3;
    data.m_Heightmaps.push_back({Vector3f(7, 0, 0), PPtr<Object>()});
    data.m_HeightMeshes.emplace_back();
    HeightMeshData& mesh = data.m_HeightMeshes.back();
    for (const Vector3f& vertex : {Vector3f(0, 0, 0), Vector3f(0, 1, 1), Vector3f(1, 0, 0)})
        mesh.m_Vertices.push_back(vertex);
    for (int32_t index : {0, 1, 2})
        mesh.m_Indices.push_back(index);
    // A leaf: i = 0 is its first triangle and n = 1 its triangle count, matching the three indices
    // above.
    mesh.m_Nodes.push_back({Vector3f(0, 0, 0), Vector3f(1, 1, 1), 0, 1});
    mesh.m_Bounds = AABB(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0.5f, 0.5f, 0.5f));
    // The link type 513 is 0x0201, whose bytes differ, so a wrong byte order would read 258.
    data.m_OffMeshLinks.push_back({Vector3f(1, 2, 3), Vector3f(4, 5, 6), 0.25f, 513, 7, 1});
    data.m_SourceBounds = AABB(Vector3f(9, 0, 0), Vector3f(0, 0, 8));
    // Unit length, as 0.36 + 0.64 = 1.
    data.m_Rotation = Quaternionf(0.0f, 0.6f, 0.0f, 0.8f);
    data.m_Position = Vector3f(0, 3, 0);
    data.m_AgentTypeID = 4;
}

TEST(NavMeshDataTests, DefaultAndFilledObjects_SurviveEverySerializer)
{
    ScopedNavMeshData defaults;
    // Pins the default values themselves, which a round trip alone would not. The text starts with
    // a bar because the name is empty, and nothing stands between the settings and the bounds
    // because there are no records.
    EXPECT_EQ(Describe(*defaults.object), "|0,0.500000,2.000000,0.400000,0.166667,256,0|0.000000,0.000000|0.000000,1.000000|0.000000|0");
    CheckObjectThroughEverySerializer(*defaults.object, MakeNavMeshData, [](NavMeshData& value) { return Describe(value); });

    ScopedNavMeshData filled;
    FillRecords(*filled.object);
    // The blob is empty because SwapTileToNative returns at once on one, so a byte-swapping read
    // has nothing to convert or refuse.
    AddTile(*filled.object, {}, 1);
    CheckObjectThroughEverySerializer(*filled.object, MakeNavMeshData, [](NavMeshData& value) { return Describe(value); });
}

TEST(NavMeshDataTests, TileBytes_ArePaddedBeforeTheirHash)
{
    ScopedNavMeshData data;
    AddTile(*data.object, {1, 2, 3, 4, 5}, 100);
    AddTile(*data.object, {}, 200);
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*data.object);
    // An empty name takes 4 bytes; then the tile count.
    const uint8_t expected[] = {2, 0, 0, 0, 5, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0};
    // Adds up the name (4), the expected block (16), the first hash (16), the second tile's size
    // (4) and its hash (16): 56 bytes, where the settings begin.
    ASSERT_GE(bytes.size(), 4u + sizeof(expected) + 16 + 4 + 16);
    EXPECT_EQ(memcmp(bytes.data() + 4, expected, sizeof(expected)), 0);
    // The hash starts at 4 + 16 = 20, after the padding, and its last byte is at 35 with the value
    // 100 + 15.
    EXPECT_EQ(bytes[20], 100);
    EXPECT_EQ(bytes[35], 115);
    // The second tile's size. Four bytes combined by OR are zero just when each is zero, and the
    // hash follows directly, as an empty blob needs no padding.
    EXPECT_EQ(bytes[36] | bytes[37] | bytes[38] | bytes[39], 0);
    EXPECT_EQ(bytes[40], 200);
    // The build settings follow the second hash.
    float radius;
    // Skips the 4-byte agentTypeID at the start of the settings. The copy avoids reading a float
    // through a byte pointer.
    memcpy(&radius, bytes.data() + 56 + 4, 4);
    EXPECT_EQ(radius, 0.5f);
}

// The agent sizes of version-1 data, stored as m_NavMeshParams.
struct StoredParams
{
    // Borrowed, not owned: it has to point to four floats that outlive the transfer.
    float* values;
    static const char* GetTypeString() { return "NavMeshParams"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(values[0], "walkableHeight");
        transfer.Transfer(values[1], "walkableRadius");
        transfer.Transfer(values[2], "walkableClimb");
        transfer.Transfer(values[3], "cellSize");
    }
};

// NavMeshData fields around m_NavMeshParams, stored with the given class version.
struct StoredVersion
{
    // Has to be set before the transfer, as it has no initial value.
    int32_t version;
    core::string name;
    // Height, radius, climb and cell size, in the order StoredParams reads them. Each differs from
    // the build settings' default, so a value that was not taken over shows.
    float params[4] = {2.5f, 0.6f, 0.3f, 0.2f};
    int32_t agentTypeID = 9;

    static const char* GetTypeString() { return "NavMeshData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Marks the stored type with the version under test, which the reader later checks with
        // IsStoredVersionAtMost.
        transfer.SetVersion(version);
        transfer.Transfer(name, "m_Name");
        StoredParams stored = {params};
        transfer.Transfer(stored, "m_NavMeshParams");
        transfer.Transfer(agentTypeID, "m_AgentTypeID");
    }
};

TEST(NavMeshDataTests, VersionOneParams_BecomeTheBuildSettings)
{
    // Both rounds store the same fields and differ in the version alone, so it is the version, not
    // the presence of m_NavMeshParams, that has to decide whether the params are used.
    for (int32_t version : {1, 2})
    {
        StoredVersion stored;
        stored.version = version;
        const dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
        TypeTree tree;
        BuildTypeTree(stored, tree);
        ScopedNavMeshData data;
        ASSERT_TRUE(ReadConvertingBytes(*data.object, bytes, tree));
        const NavMeshBuildSettings& settings = data->m_NavMeshBuildSettings;
        // Stored after the params, so reading it correctly shows that the reader gets past them in
        // either version.
        EXPECT_EQ(data->m_AgentTypeID, 9);
        // Neither version stores a slope here, so the default has to survive the read.
        EXPECT_EQ(settings.agentSlope, 45.0f);
        if (version == 1)
        {
            EXPECT_EQ(settings.agentHeight, 2.5f);
            EXPECT_EQ(settings.agentRadius, 0.6f);
            EXPECT_EQ(settings.agentClimb, 0.3f);
            EXPECT_EQ(settings.cellSize, 0.2f);
        }
        else
        {
            EXPECT_EQ(settings.agentHeight, 2.0f);
            EXPECT_EQ(settings.agentRadius, 0.5f);
        }
    }
}

TEST(NavMeshDataTests, SwappedFile_TurnsSoundForeignTilesNativeAndLogsFailedOnes)
{
    NavMeshTileSource source = MakeSingleQuadTile(0, 0, 0, 0, 1, 1, 0.5f);
    source.buildBVTree = true;
    const std::vector<uint8_t> native = WriteNavMeshTile(source);
    source.bigEndian = true;
    const std::vector<uint8_t> foreign = WriteNavMeshTile(source);
    // Guards the test itself: if both byte orders gave the same blob, the conversion checks below
    // would prove nothing.
    ASSERT_NE(native, foreign);
    std::vector<uint8_t> broken = foreign;
    // Damages the first byte of the header, so the blob is not recognised in either step of the
    // swap.
    broken[0] = 'X';

    ScopedNavMeshData written;
    FillRecords(*written.object);
    AddTile(*written.object, foreign, 1);
    AddTile(*written.object, broken, 2);
    AddTile(*written.object, {}, 3);
    // A sound tile after the broken and the empty one, to show that a failure does not stop the
    // conversion of later tiles.
    AddTile(*written.object, foreign, 4);
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(*written.object);
    TypeTree tree;
    BuildTypeTree(*written.object, tree);
    // Turns the stream into a file of the other byte order. The tile blobs are single bytes to the
    // type tree and keep their contents, which is why they were written foreign beforehand.
    SwapBytesAlongTree(bytes, tree);

    LogRecorder log;
    ScopedNavMeshData data;
    ASSERT_TRUE(ReadConvertingBytes(*data.object, bytes, tree, kTransferSwapEndianness));
    ASSERT_EQ(data->m_NavMeshTiles.size(), 4u);
    const auto tileBytes = [&](int index) {
        const dynamic_array<uint8_t>& tile = data->m_NavMeshTiles[index].m_MeshData;
        return std::vector<uint8_t>(tile.begin(), tile.end());
    };
    EXPECT_EQ(tileBytes(0), native);
    // Identical to the input, so a refused blob is not left half swapped.
    EXPECT_EQ(tileBytes(1), broken);
    EXPECT_TRUE(tileBytes(2).empty());
    EXPECT_EQ(tileBytes(3), native);
    EXPECT_EQ(data->m_NavMeshTiles[3].m_Hash, MakeHash(4));
    // Only the broken tile is reported.
    const std::vector<RecordedLogEntry> errors = log.WithPrefix("!NavMesh");
    // One tile, two errors: the data step is tried even after the header step has failed, and each
    // logs its own line.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].message, "!NavMeshHeaderSwapEndian(&data[0])");
    EXPECT_EQ(errors[1].message, "!NavMeshDataSwapEndian(&data[0], data.size())");
    EXPECT_EQ(errors[0].type, kLogTypeError);

    // The refused bytes stay refused when the mesh is given them.
    NavMesh mesh;
    NavMeshBuildSettings settings;
    const int32_t surface = mesh.AddSurface(1, settings, Vector3f::zero, Quaternionf::identity);
    dynamic_array<uint8_t>& brokenTile = data->m_NavMeshTiles[1].m_MeshData;
    EXPECT_TRUE(NavMeshStatusFailed(mesh.AddTile(brokenTile.data(), int32_t(brokenTile.size()), 0, surface, nullptr)));
    dynamic_array<uint8_t>& soundTile = data->m_NavMeshTiles[0].m_MeshData;
    // The counterpart to the refusal above: a converted tile is accepted by the same surface, so
    // the refusal comes from the blob and not from the setup.
    EXPECT_EQ(mesh.AddTile(soundTile.data(), int32_t(soundTile.size()), 0, surface, nullptr), kNavMeshSuccess);
}

// Notes each id it is asked about and returns it unchanged, so the remapping leaves the references
// as they were.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    InstanceID GenerateInstanceID(InstanceID id, int32_t) override
    {
        ids.push_back(id);
        return id;
    }
    std::vector<InstanceID> ids;
};

TEST(NavMeshDataTests, Remapping_VisitsEveryTerrainReference)
{
    ScopedNavMeshData data;
    data->m_Heightmaps.push_back({Vector3f::zero, PPtr<Object>(-40)});
    data->m_Heightmaps.push_back({Vector3f::one, PPtr<Object>(-42)});
    RecordingFunctor functor;
    RemapPPtr remap(0, false, functor);
    data->VirtualRedirectTransfer(remap);
    // Looks at the last two ids only, since other references of the object may be visited before
    // the heightmaps. They have to come in array order.
    ASSERT_GE(functor.ids.size(), 2u);
    EXPECT_EQ(functor.ids[functor.ids.size() - 2], -40);
    EXPECT_EQ(functor.ids.back(), -42);
}
}
