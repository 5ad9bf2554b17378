/*
 * Checks the sprite render data from three sides: GPU upload, texture coordinate regeneration and
 * loading of stored forms. Upload tests install a null device that records buffer names, so what
 * was created can be compared as a list. Loading tests write a structure shaped like an older
 * version, build a type tree from the same object and feed both to the converting reader. FillQuad
 * supplies the common four-vertex mesh, and UVOf reads a coordinate back from it.
 */
#include "Runtime/Graphics/Sprites/SpriteRenderData.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Stored/StoredMatrix.h"
#include "Runtime/Math/Stored/StoredRect.h"
#include "Runtime/Math/Stored/StoredVector4.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// A null device that keeps the name given to every buffer, with the buffer's target.
class NamingDevice : public GfxDeviceNull
{
public:
    NamingDevice() : GfxDeviceNull(true) {}
    // CreateNamedBuffer names a buffer right after filling it, so the list follows creation order.
    // The target tells vertex from index buffers independently of the name.
    void SetBufferName(GfxBuffer* buffer, const char* name) override
    {
        names.push_back(std::string(name) + (buffer->desc.target == GfxBufferDesc::kTargetIndex ? " index" : " vertex"));
    }
    std::vector<std::string> names;
};

// Declare it before the render data in a test: locals are destroyed in reverse order, and
// SpriteRenderData frees its buffers only while a device exists.
class ScopedNamingDevice
{
public:
    ScopedNamingDevice() : device(NewObjectWithLabel<NamingDevice>(kMemGfxDevice)) { InitializeGfxDevice(device); }
    ~ScopedNamingDevice() { DestroyGfxDevice(); }
    // Not deleted by this class; the destructor ends the device through DestroyGfxDevice.
    NamingDevice* device;
};

// A quad sprite mesh: four vertices with positions and texture coordinates, six indices.
void FillQuad(SpriteRenderData& data, bool withIndices)
{
    // This adds a reference, so the record counts as shared until the Release at the end. Without
    // that call the next change would go to a copy and the record would leak.
    SharedMeshData* mesh = data.AcquireUniqueMeshData();
    ResizeSpriteVertices(*mesh, 4);
    uint32_t stride = 0;
    // Plain array indexing works because stream 0 holds nothing but positions, so its stride
    // equals the size of a Vector3f. Texture coordinates are not written; the regeneration test
    // expects them to read as 0.
    Vector3f* positions = reinterpret_cast<Vector3f*>(mesh->vertexData.GetChannelPointer(kVertexChannelPosition, 0, stride));
    positions[0] = Vector3f(-0.5f, -0.5f, 0.0f);
    positions[1] = Vector3f(-0.5f, 0.5f, 0.0f);
    positions[2] = Vector3f(0.5f, 0.5f, 0.0f);
    positions[3] = Vector3f(0.5f, -0.5f, 0.0f);
    const uint16_t indices[6] = { 0, 1, 3, 1, 2, 3 };
    // A count of 0 leaves the index buffer empty, which is the case without an index buffer on the
    // GPU.
    ResizeSpriteIndices(*mesh, withIndices ? 6 : 0);
    if (withIndices)
        std::memcpy(mesh->indexBuffer.data(), indices, sizeof(indices));
    SubMesh subMesh;
    subMesh.indexCount = withIndices ? 6 : 0;
    subMesh.vertexCount = 4;
    mesh->subMeshes.push_back(subMesh);
    mesh->Release();
}

// The mesh must have the texture coordinate channel and the vertex must exist, since the pointer
// is used unchecked. Copying the bytes avoids assumptions about alignment.
Vector2f UVOf(const SpriteRenderData& data, uint32_t vertex)
{
    uint32_t stride = 0;
    Vector2f uv;
    std::memcpy(&uv, data.GetMeshData()->vertexData.GetChannelPointer(kVertexChannelTexCoord0, vertex, stride), sizeof(uv));
    return uv;
}

TEST(SpriteRenderData, UploadNamesItsBuffersAndMakesNoIndexBufferWithoutIndices)
{
    ScopedNamingDevice scoped;
    for (bool withIndices : { true, false })
    {
        // The device outlives both rounds, so names from the first would otherwise show up in the
        // second.
        scoped.device->names.clear();
        SpriteRenderData data;
        FillQuad(data, withIndices);
        data.m_UVsDirty = false;
        data.UploadIfDirty();
        EXPECT_FALSE(data.m_GpuDirty);
        // Two vertex buffers, because positions and texture coordinates lie in separate streams;
        // the index buffer is created last.
        std::vector<std::string> expected = { "Sprite-Mesh-VB vertex", "Sprite-Mesh-VB vertex" };
        if (withIndices)
            expected.push_back("Sprite-Mesh-IB index");
        EXPECT_EQ(scoped.device->names, expected) << withIndices;
        EXPECT_EQ(data.GetGpuMesh()->indexBuffer != nullptr, withIndices);
        EXPECT_NE(data.GetGpuMesh()->vertexFormat, nullptr);

        // A record held by a draw is never changed: the next upload goes to a fresh one.
        SharedMeshRenderingData* held = data.GetGpuMesh();
        // Stands in for a draw in flight: the count is now two, so InvalidateMesh has to switch to
        // a new record instead of freeing these buffers.
        held->AddRef();
        GfxBuffer* heldStream = held->streams[0].buffer;
        data.InvalidateMesh();
        data.UploadIfDirty();
        EXPECT_NE(data.GetGpuMesh(), held);
        EXPECT_EQ(held->streams[0].buffer, heldStream);
        // After the switch the test is the last holder. Dropping the reference does not go through
        // SpriteRenderData::Release, so the buffers are freed explicitly while the device still
        // exists.
        held->ReleaseBuffers(GetGfxDevice());
        held->Release();
    }
}

// Follows one object through the exits of RegenerateUVs in order: no texture, stored coordinates
// kept, forced, then a normal run. Each step relies on the flags left by the one before. No device
// is needed, as only main memory is changed.
TEST(SpriteRenderData, RegenerationWaitsForTheTextureAndKeepsStoredCoordinatesWhenAsked)
{
    SpriteRenderData data;
    FillQuad(data, true);
    const Rectf rect(0.0f, 0.0f, 128.0f, 128.0f);
    const Vector2f pivot(0.5f, 0.5f);
    // Scale 128 and offset 64 take corner -0.5 to pixel 0 and corner 0.5 to pixel 128. Divided by
    // the texture size of 128, the quad covers 0 to 1.
    data.uvTransform = Vector4f(128.0f, 64.0f, 128.0f, 64.0f);
    data.textureRect = rect;
    // Cleared so that the later check proves regeneration itself set it.
    data.m_GpuDirty = false;

    // No texture yet: postponed, the flag stays.
    data.RegenerateUVs(false, pivot, rect);
    EXPECT_TRUE(data.m_UVsDirty);

    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(&Texture2D::s_TypeRecord, &Texture2D::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
    ASSERT_TRUE(texture->InitTexture(128, 128, kTexFormatRGBA32));
    data.texture = texture;

    data.settingsRaw = SpriteRenderData::kSettingKeepStoredUVs;
    // The texture resolves now, so the keep bit alone stops the run. The flag stays set and vertex
    // 2 still reads 0, where a computed value would be 1.
    data.RegenerateUVs(false, pivot, rect);
    EXPECT_TRUE(data.m_UVsDirty);
    EXPECT_EQ(UVOf(data, 2).x, 0.0f);

    // Rotation 5 keeps the stored coordinates, but a forced run still clears the keep bit.
    data.settingsRaw = SpriteRenderData::kSettingKeepStoredUVs | (5u << SpriteRenderData::kSettingRotationShift);
    data.RegenerateUVs(true, pivot, rect);
    EXPECT_EQ(data.settingsRaw & SpriteRenderData::kSettingKeepStoredUVs, 0u);
    EXPECT_EQ(UVOf(data, 2).x, 0.0f);
    EXPECT_FALSE(data.m_UVsDirty);
    EXPECT_TRUE(data.m_GpuDirty);

    // Rotation 3 mirrors both coordinates inside the texture rectangle.
    data.settingsRaw = 3u << SpriteRenderData::kSettingRotationShift;
    // The forced run cleared the flag, so it is set again for an unforced one. Vertex 0 would be
    // at (0, 0) unrotated and lands at (1, 1); vertex 2 goes the opposite way.
    data.m_UVsDirty = true;
    data.RegenerateUVs(false, pivot, rect);
    EXPECT_NEAR(UVOf(data, 0).x, 1.0f, 1e-6f);
    EXPECT_NEAR(UVOf(data, 0).y, 1.0f, 1e-6f);
    EXPECT_NEAR(UVOf(data, 2).x, 0.0f, 1e-6f);
    EXPECT_NEAR(UVOf(data, 2).y, 0.0f, 1e-6f);
    Object::DestroySingleObject(texture);
}

// The oldest stored form: separate vertex and index lists, each vertex with its coordinate.
struct StoredVertexV1
{
    Vector3f pos;
    Vector2f uv;

    // Same type string as the loader's own vertex type, though the C++ types differ; the stored
    // version 1 is what makes the loader read uv.
    static const char* GetTypeString() { return "SpriteVertex"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(pos, "pos");
        transfer.Transfer(uv, "uv");
    }
};

// A version 1 sub-mesh: a strip flag where later ones store the topology.
struct StoredSubMeshV1
{
    // Order and names define the stored layout written below, so they have to stay as the old form
    // had them.
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    uint32_t isTriStrip = 0;
    uint32_t vertexCount = 0;

    static const char* GetTypeString() { return "SubMesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        transfer.Transfer(isTriStrip, "isTriStrip");
        transfer.Transfer(vertexCount, "vertexCount");
    }
};

// Version 1 and 2 render data as older files hold them; version 2 may carry a source skin and
// version 1 sub-meshes.
struct OldSpriteRenderData
{
    // Selects the layout Transfer writes and is also the version recorded in the type tree, so set
    // it before the object is passed to ReadOld.
    int32_t version = 1;
    dynamic_array<StoredVertexV1> vertices { kMemTempAlloc };
    dynamic_array<uint16_t> indices { kMemTempAlloc };
    dynamic_array<SubMesh> subMeshes { kMemTempAlloc };
    dynamic_array<StoredSubMeshV1> oldSubMeshes { kMemTempAlloc };
    // Picks which of the two sub-mesh arrays is written; the other one is ignored.
    bool withOldSubMeshes = false;
    dynamic_array<uint8_t> indexBuffer { kMemTempAlloc };
    VertexData vertexData;
    dynamic_array<BoneWeights4> skin { kMemTempAlloc };
    // When false, m_SourceSkin is missing from the data altogether, which differs from storing an
    // empty array.
    bool withSkin = false;
    // Four different values, so a mix-up of the rectangle's fields would show in a check.
    Rectf textureRect { 1.0f, 2.0f, 3.0f, 4.0f };

    static const char* GetTypeString() { return "SpriteRenderData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        PPtr<Texture2D> texture, alphaTexture;
        transfer.Transfer(texture, "texture");
        transfer.Transfer(alphaTexture, "alphaTexture");
        // Version 1 writes no m_SubMeshes, and its absence is what sends the loader to the vertex
        // and index lists.
        if (version == 1)
        {
            transfer.Transfer(vertices, "vertices");
            transfer.Transfer(indices, "indices");
        }
        else
        {
            if (withOldSubMeshes)
                transfer.Transfer(oldSubMeshes, "m_SubMeshes");
            else
                transfer.Transfer(subMeshes, "m_SubMeshes");
            transfer.Transfer(indexBuffer, "m_IndexBuffer");
            transfer.Align();
            transfer.Transfer(vertexData, "m_VertexData");
            dynamic_array<StoredMatrix> bindPose(kMemTempAlloc);
            transfer.Transfer(bindPose, "m_Bindpose");
            if (withSkin)
                transfer.Transfer(skin, "m_SourceSkin");
        }
        // Writing stops after textureRect, so the loader also has to cope with the later fields
        // being absent.
        StoredRect rect { textureRect };
        transfer.Transfer(rect, "textureRect");
    }
};

// Bytes and type tree come from the same object, so the tree describes exactly what was written,
// optional fields included. A failed ASSERT here leaves only this helper; the calling test runs
// on.
void ReadOld(OldSpriteRenderData& old, SpriteRenderData& data)
{
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(old);
    TypeTree tree;
    BuildTypeTree(old, tree);
    ASSERT_TRUE(ReadConvertingBytes(data, bytes, tree));
}

TEST(SpriteRenderData, VersionOneVerticesAndIndicesBecomeOneSubMesh)
{
    OldSpriteRenderData old;
    // Values differ per vertex, so a wrong stride would be noticed: vertex 3 has a u of 0.25 * 3 =
    // 0.75.
    for (int32_t i = 0; i < 4; ++i)
        old.vertices.push_back(StoredVertexV1 { Vector3f(float(i), 1.0f, 0.0f), Vector2f(0.25f * i, 0.5f) });
    for (uint16_t index : { 0, 1, 2, 2, 3, 0 })
        old.indices.push_back(index);
    SpriteRenderData data;
    ReadOld(old, data);
    const SharedMeshData& mesh = *data.GetMeshData();
    ASSERT_EQ(mesh.subMeshes.size(), 1u);
    EXPECT_EQ(mesh.subMeshes[0].topology, 0);
    EXPECT_EQ(mesh.subMeshes[0].indexCount, 6u);
    EXPECT_EQ(mesh.subMeshes[0].vertexCount, 4u);
    // Conversion does not compute bounds, so the extent keeps its default.
    EXPECT_EQ(mesh.subMeshes[0].localAABB.m_Extent.x, 0.0f);
    EXPECT_EQ(mesh.vertexData.vertexCount, 4u);
    EXPECT_EQ(UVOf(data, 3).x, 0.75f);
    EXPECT_EQ(data.textureRect.width, 3.0f);

    // Without indices the mesh is left as it was.
    old.indices.clear();
    SpriteRenderData empty;
    ReadOld(old, empty);
    EXPECT_TRUE(empty.GetMeshData()->subMeshes.empty());
    EXPECT_EQ(empty.GetMeshData()->vertexData.vertexCount, 0u);
}

TEST(SpriteRenderData, VersionTwoSkinIsAppliedOrItsChannelsDropped)
{
    OldSpriteRenderData old;
    old.version = 2;
    // Mask 0x3011 sets bits 0, 4, 12 and 13: position, texture coordinate, blend weights and blend
    // indices. They share a single stream here, so the loader also has to rearrange them.
    old.vertexData.Resize(6, 0x3011u, 0, SingleStreamLayout, DefaultChannelFormats);
    for (uint16_t index : { 0, 1, 2, 3, 4, 5 })
    {
        // Each index becomes two bytes, low byte first.
        old.indexBuffer.push_back(uint8_t(index));
        old.indexBuffer.push_back(0);
    }
    SubMesh subMesh;
    subMesh.indexCount = 6;
    subMesh.vertexCount = 6;
    old.subMeshes.push_back(subMesh);

    // Without the skin field the loader applies zero records, which takes bits 12 and 13 out:
    // 0x3011 becomes 0x11. The six vertices stay.
    SpriteRenderData unskinned;
    ReadOld(old, unskinned);
    EXPECT_EQ(unskinned.GetMeshData()->vertexData.channelMask, 0x11u);
    EXPECT_EQ(unskinned.GetMeshData()->vertexData.vertexCount, 6u);

    old.withSkin = true;
    // Ten records for six vertices make the loader grow the mesh to the larger number. Record i
    // names bone i, so each vertex can be told from its neighbours.
    for (int32_t i = 0; i < 10; ++i)
        old.skin.push_back(BoneWeights4 { { 1.0f, 0.0f, 0.0f, 0.0f }, { i, 0, 0, 0 } });
    SpriteRenderData skinned;
    ReadOld(old, skinned);
    const VertexData& vertices = skinned.GetMeshData()->vertexData;
    EXPECT_EQ(vertices.vertexCount, 10u);
    EXPECT_EQ(vertices.channelMask, 0x3011u);
    uint32_t stride = 0;
    int32_t lastBone = 0;
    // Reads the first of the four bone indices of vertex 9, the last added one; a 9 there shows
    // that the records were written at the right stride.
    std::memcpy(&lastBone, vertices.GetChannelPointer(kVertexChannelBlendIndices, 9, stride), sizeof(lastBone));
    EXPECT_EQ(lastBone, 9);
}

// Combines version 2 render data with version 1 sub-meshes, since nested types carry their own
// version and are converted separately.
TEST(SpriteRenderData, VersionOneSubMeshStripFlagsBecomeTopologies)
{
    OldSpriteRenderData old;
    old.version = 2;
    old.withOldSubMeshes = true;
    old.vertexData.Resize(4, 0x11u, 0, SpriteStreamLayout, DefaultChannelFormats);
    for (uint16_t index : { 0, 1, 2, 3 })
    {
        old.indexBuffer.push_back(uint8_t(index));
        old.indexBuffer.push_back(0);
    }
    struct Case
    {
        uint32_t isTriStrip;
        int32_t topology;
    };
    // The value 7 shows that any non-zero flag means a strip, not just 1.
    for (const Case& test : { Case { 0, kPrimitiveTriangles }, Case { 1, kPrimitiveTriangleStrip }, Case { 7, kPrimitiveTriangleStrip } })
    {
        // The same object is written for each case, so the previous sub-mesh has to go first.
        old.oldSubMeshes.clear();
        old.oldSubMeshes.push_back(StoredSubMeshV1 { 0, 4, test.isTriStrip, 4 });
        SpriteRenderData data;
        ReadOld(old, data);
        const SharedMeshData& mesh = *data.GetMeshData();
        ASSERT_EQ(mesh.subMeshes.size(), 1u) << test.isTriStrip;
        EXPECT_EQ(mesh.subMeshes[0].topology, test.topology) << test.isTriStrip;
        EXPECT_EQ(mesh.subMeshes[0].indexCount, 4u);
        EXPECT_EQ(mesh.subMeshes[0].vertexCount, 4u);
    }
}

// The same bytes are read by the plain and the converting reader, which must agree. Six 16-bit
// indices make the expected 12 bytes.
TEST(SpriteRenderData, StoredMeshReadsBackAndAnInconsistentOneIsLoggedAndLoadedEmpty)
{
    SpriteRenderData source;
    FillQuad(source, true);
    source.textureRectOffset = Vector2f(3.0f, 4.0f);
    TypeTree tree;
    BuildTypeTree(source, tree);
    for (bool converting : { false, true })
    {
        dynamic_array<uint8_t> good = WriteBinaryBytes(source);
        SpriteRenderData copy;
        ASSERT_TRUE(converting ? ReadConvertingBytes(copy, good, tree) : ReadBinaryBytes(copy, good));
        EXPECT_EQ(copy.GetMeshData()->vertexData.vertexCount, 4u);
        EXPECT_EQ(copy.GetMeshData()->indexBuffer.size(), 12u);
        EXPECT_EQ(copy.GetMeshData()->subMeshes.size(), 1u);
        EXPECT_EQ(copy.textureRectOffset.y, 4.0f);
    }

    source.GetMeshData()->indexBuffer[2] = 9;  // index 1 now points past the four vertices
    // Writing does no consistency check, so the damaged index reaches the bytes and is noticed
    // only on loading.
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(source);
    // The recorder has to exist before the read, because the message is logged during it.
    LogRecorder log;
    SpriteRenderData loaded;
    // The read still reports success: a rejected mesh costs the mesh, not the whole object.
    ASSERT_TRUE(ReadBinaryBytes(loaded, bytes));
    ASSERT_EQ(log.WithPrefix("Sprite render data has inconsistent mesh data").size(), 1u);
    EXPECT_EQ(loaded.GetMeshData()->vertexData.vertexCount, 0u);
    EXPECT_TRUE(loaded.GetMeshData()->indexBuffer.empty());
    EXPECT_TRUE(loaded.GetMeshData()->subMeshes.empty());
}

// Exercises the render data through its sprite, first without and then with the bit that allows
// drawing without a texture.
TEST(SpriteRenderData, ASpriteWithoutTextureIsPreparedOnlyWhenMarkedRenderable)
{
    ScopedNamingDevice scoped;
    Sprite* sprite = static_cast<Sprite*>(Object::Produce(&Sprite::s_TypeRecord, &Sprite::s_TypeRecord, 0, kMemSprites, kCreateObjectDefault));
    FillQuad(sprite->GetRenderData(), true);
    EXPECT_FALSE(sprite->PrepareRenderData(true));
    EXPECT_FALSE(sprite->IsRenderDataUploaded());

    // Uploaded; its coordinates still wait for a texture, so jobs leave it to the main thread.
    sprite->GetRenderData().settingsRaw = SpriteRenderData::kSettingRenderableWithoutTexture;
    EXPECT_TRUE(sprite->PrepareRenderData(true));
    // Two vertex buffers and one index buffer, which also shows that the refused first attempt
    // created none.
    EXPECT_EQ(scoped.device->names.size(), 3u);
    EXPECT_FALSE(sprite->GetRenderData().m_GpuDirty);
    EXPECT_FALSE(sprite->IsRenderDataUploaded());
    // Destroyed explicitly while the scoped device is still installed, so its buffers can be
    // freed.
    Object::DestroySingleObject(sprite);
}
}

