/*
 * Exercises Mesh through its public calls and compares exact layouts, indices, log messages and
 * recorded device calls. Most cases build a small mesh from the shared fixtures, run one operation
 * and read the result back through the extraction calls or the null device's buffers. Load tests
 * write bytes from a mesh or from a stand-alone stored struct, then read them into a fresh mesh
 * through a type tree. LogRecorder captures messages from its construction on, so it is created
 * just before the call expected to log. Meshes are destroyed by hand, after any buffers they
 * uploaded have been released.
 */
#include "Runtime/Graphics/Mesh/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/Graphics/Mesh/Compression/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshSkinningData.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/DrawRecordingDevice.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

// Checks which index range a sub-mesh draws with and without tessellation. Quads need triangles
// unless tessellation is on, while strips need a triangle list only when it is on.
TEST(Mesh, StripAndQuadSubMeshesGetTriangulatedRanges)
{
    struct Case
    {
        const char* name;
        int32_t topology;
        bool tessellation;
        int32_t drawnTopology;
        std::vector<uint32_t> drawnIndices;
    };
    // The second triangle of the expanded strip is 2, 1, 3 rather than 1, 2, 3: each odd step
    // swaps its first two indices so that the winding stays the same.
    const Case cases[] = {
        {"quads", kPrimitiveQuads, false, kPrimitiveTriangles, {0, 1, 2, 0, 2, 3}},
        {"quads under tessellation", kPrimitiveQuads, true, kPrimitiveQuads, {0, 1, 2, 3}},
        {"strip", kPrimitiveTriangleStrip, false, kPrimitiveTriangleStrip, {0, 1, 2, 3}},
        {"strip under tessellation", kPrimitiveTriangleStrip, true, kPrimitiveTriangles, {0, 1, 2, 2, 1, 3}},
    };
    for (const Case& test : cases)
    {
        // A device per case keeps draws[0] the draw of this case alone.
        DrawRecordingDevice device;
        SubMesh part;
        part.indexCount = 4;
        part.topology = test.topology;
        part.vertexCount = 4;
        Mesh* mesh = CreateTestMesh(MakeTestVertices(4), {0, 1, 2, 3}, {part});
        mesh->UploadMeshData(device);
        const DrawBuffersRange range = mesh->GetSubMeshDrawRange(0, test.tessellation);
        EXPECT_EQ(range.topology, test.drawnTopology) << test.name;

        // The uploaded index buffer holds the original indices, then the triangulated ones.
        VertexStreamSource stream = mesh->GetRenderingData().streams[0];
        // Issuing the draw makes the device record the index buffer contents, which is how the
        // test sees the uploaded indices.
        device.DrawBuffersWithIndexStride(mesh->GetRenderingData().indexBuffer, &stream, 1, &range, 1, nullptr);
        ASSERT_EQ(device.draws.size(), 1u) << test.name;
        const std::vector<uint32_t>& indices = device.draws[0].indices;
        // The uploaded indices are 16-bit, so halving the byte offset gives the position in the
        // recorded array.
        const size_t first = static_cast<size_t>(range.firstIndexByte / 2);
        // Must stop the test on failure, because the iterators built next would otherwise run past
        // the recorded indices.
        ASSERT_LE(first + range.indexCount, indices.size()) << test.name;
        EXPECT_EQ(std::vector<uint32_t>(indices.begin() + first, indices.begin() + first + range.indexCount), test.drawnIndices) << test.name;
        // The buffers belong to the device of this iteration, so they go back to it before the
        // mesh is destroyed.
        mesh->GetRenderingData().ReleaseBuffers(device);
        Object::DestroySingleObject(mesh);
    }
}

namespace
{
const uint32_t kPositionBit = 1u << kVertexChannelPosition;
const uint32_t kSkinBits = (1u << kVertexChannelBlendWeights) | (1u << kVertexChannelBlendIndices);

// Produces a mesh straight from its type record, without any fixture geometry. The caller destroys
// it with Object::DestroySingleObject.
Mesh* NewMesh(const char* name = "Test mesh")
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(&Mesh::s_TypeRecord, &Mesh::s_TypeRecord, 0, kMemGeometry, kCreateObjectDefault));
    mesh->SetName(name);
    return mesh;
}

// Compares raw bytes with a default-constructed SubMesh, so a change in any field, bounds
// included, makes it non-empty.
bool IsEmptySubMesh(const SubMesh& subMesh)
{
    const SubMesh empty;
    return std::memcmp(&subMesh, &empty, sizeof(SubMesh)) == 0;
}

// Flattens a mesh into one string, so that a single comparison covers the name, counts, channel
// mask, second metric, each vertex byte and each sub-mesh's index count and y extent. Index values
// are not part of it, only their number.
std::string DescribeMesh(Mesh& mesh)
{
    std::string text = std::string(mesh.GetName()) + " v" + std::to_string(mesh.GetVertexCount()) + " m" + std::to_string(mesh.GetVertexData().channelMask)
        + " s" + std::to_string(mesh.GetSubMeshCount()) + " i" + std::to_string(mesh.GetTotalIndexCount()) + " metric" + std::to_string(mesh.m_MeshMetrics[1]);
    const VertexBytes& bytes = mesh.GetVertexData().bytes;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
    for (uint64_t i = 0; i < bytes.size(); ++i)
        text += " " + std::to_string(bytes[i]);
#pragma GCC diagnostic pop
    for (int32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
        text += " [" + std::to_string(mesh.GetSubMesh(i).indexCount) + " " + std::to_string(mesh.GetSubMesh(i).localAABB.m_Extent.y) + "]";
    return text;
}
}

// Covers both ways to reach the empty state: a freshly produced mesh and a filled one after Clear.
// Either has exactly one sub-mesh, never zero.
TEST(Mesh, NewAndClearedMeshesHaveOneEmptySubMesh)
{
    Mesh* mesh = NewMesh();
    ASSERT_EQ(mesh->GetSubMeshCount(), 1);
    EXPECT_TRUE(IsEmptySubMesh(mesh->GetSubMesh(0)));
    EXPECT_EQ(mesh->GetDirtyFlags(), Mesh::kVertexDataDirty | Mesh::kIndexDataDirty);
    EXPECT_TRUE(mesh->CanAccess());
    EXPECT_EQ(mesh->GetMeshMetric(0), 1.0f);
    EXPECT_EQ(mesh->GetMeshMetric(1), 1.0f);
    {
        // The scope ends the recording before the mesh is destroyed. Only metrics 0 and 1 exist;
        // asking for another logs an error and still returns 1.
        LogRecorder log;
        EXPECT_EQ(mesh->GetMeshMetric(2), 1.0f);
        EXPECT_EQ(log.WithPrefix("Invalid uvSetIndex 2 for GetMeshMetric on Test mesh").size(), 1u);
    }
    Object::DestroySingleObject(mesh);

    // Two triangles of three 16-bit indices each: the second sub-mesh starts at byte 6 and covers
    // vertices 3 to 5.
    Mesh* filled = CreateTestMesh(MakeTestVertices(6), {0, 1, 2, 3, 4, 5}, {SubMesh{0, 0, 0, 3, kPrimitiveTriangles, 0, 0, 3}, SubMesh{0, 0, 6, 3, kPrimitiveTriangles, 0, 3, 3}});
    filled->Clear(true);
    EXPECT_EQ(filled->GetSubMeshCount(), 1);
    EXPECT_TRUE(IsEmptySubMesh(filled->GetSubMesh(0)));
    EXPECT_EQ(filled->GetVertexCount(), 0u);
    // Clear(true) drops the vertices but keeps the channel layout: 0x13 has bits 0, 1 and 4 set,
    // the position, normal and first texture coordinate of the fixture.
    EXPECT_EQ(filled->GetVertexData().channelMask, 0x13u);
    EXPECT_EQ(filled->GetTotalIndexCount(), 0u);
    Object::DestroySingleObject(filled);
}

// Without skin, channels interleave in one stream. With skin they split into three: the deformed
// channels, the remaining ones and the bone data.
TEST(Mesh, ChannelsGetOneStreamOrStreamsByUseWhenSkinned)
{
    Mesh* mesh = NewMesh();
    // The second argument adds channels and the third removes them. 0x1B sets bits 0, 1, 3 and 4:
    // position, normal, colour and uv0.
    mesh->ResizeVertexData(10, 0x1B, 0);
    const VertexData& plain = mesh->GetVertexData();
    EXPECT_EQ(plain.channels.channels[kVertexChannelColor].offset, 24);
    EXPECT_EQ(plain.channels.channels[kVertexChannelTexCoord0].offset, 28);
    // 12 bytes of position, 12 of normal, 4 of colour and 8 of uv0 make 36, and ten vertices make
    // 360.
    EXPECT_EQ(plain.stride, 36u);
    EXPECT_EQ(plain.dataSize, 360u);

    // Position, normal, tangent, uv0 and skin over 3 vertices: stream by use.
    mesh->ResizeVertexData(3, (1u << kVertexChannelTangent) | kSkinBits, 1u << kVertexChannelColor);
    const VertexData& skinned = mesh->GetVertexData();
    EXPECT_EQ(skinned.streams[0].offset, 0u);
    // Position 12, normal 12 and tangent 16 give 40 bytes, so three vertices end at byte 120.
    EXPECT_EQ(skinned.streams[0].stride, 40u);
    // The next stream starts at 128, the first multiple of 16 past 120. Its three uv0 pairs end at
    // 152, which puts the skin stream at 160; three records of 32 bytes then end at 256.
    EXPECT_EQ(skinned.streams[1].offset, 128u);
    EXPECT_EQ(skinned.streams[2].offset, 160u);
    EXPECT_EQ(skinned.dataSize, 256u);

    const BoneWeights4 weights[3] = {{{1, 0, 0, 0}, {0, 0, 0, 0}}, {{0.5f, 0.5f, 0, 0}, {1, 2, 0, 0}}, {{0.25f, 0.75f, 0, 0}, {3, 1, 0, 0}}};
    mesh->SetBoneWeights(weights, 3);
    uint32_t stride = 0;
    const uint8_t* skin = mesh->GetVertexData().GetChannelPointer(kVertexChannelBlendWeights, 0, stride);
    ASSERT_NE(skin, nullptr);
    // One memcmp over the whole array works because the skin stream holds nothing but tightly
    // packed BoneWeights4 records.
    EXPECT_EQ(std::memcmp(skin, weights, sizeof(weights)), 0);
    // Setting no weights removes both skin channels instead of leaving them zeroed.
    mesh->SetBoneWeights(nullptr, 0);
    EXPECT_EQ(mesh->GetVertexData().channelMask & kSkinBits, 0u);
    Object::DestroySingleObject(mesh);
}

// Checks copy on write: while a rendering record holds the shared data, an edit has to move the
// mesh to new data and leave the held one as it was.
TEST(Mesh, AnEditLeavesTheDataARenderJobHoldsIntact)
{
    Mesh* mesh = CreateTestMesh(MakeTestVertices(4), {0, 1, 2});
    MeshRenderingData record;
    FillMeshRenderingData(record, *mesh, mesh->GetInstanceID());
    const SharedMeshData* held = record.sharedData;
    mesh->Clear(false);
    // A different address proves that the mesh detached. The following checks read the held data
    // after the edit, which the record's reference keeps alive.
    EXPECT_NE(&mesh->GetSharedData(), held);
    EXPECT_EQ(held->vertexData.vertexCount, 4u);
    // The buffer size is in bytes: three 16-bit indices.
    EXPECT_EQ(held->indexBuffer.size(), 6u);
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    // Gives back the reference taken by FillMeshRenderingData; without this the held data would
    // never be released.
    ReleaseMeshRenderingDataRefs(record);
    Object::DestroySingleObject(mesh);
}

TEST(Mesh, StoredFormRoundTripsThroughEverySerializer)
{
    Mesh* mesh = CreateTestMesh(MakeTestVertices(4), {0, 1, 2, 2, 1, 3});
    SubMesh part = mesh->GetSubMesh(0);
    // Gives the bounds values that differ from the defaults, so a serializer that skips them
    // changes the y extent in DescribeMesh.
    part.localAABB = AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    mesh->SetIndexData(kIndexFormat16, mesh->GetIndexBuffer().data(), 6, &part, 1);
    mesh->m_MeshMetrics[1] = 2.5f;
    // Index and vertex bytes are stored as byte arrays that the reader swaps itself, so the
    // byte-swapped twin of the generic round trip does not apply.
    const std::string expected = DescribeMesh(*mesh);
    // The same bytes feed both readers: the plain one, which expects the current layout, and the
    // converting one, which finds fields through the type tree.
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*mesh);
    TypeTree tree;
    BuildTypeTree(*mesh, tree);
    // Starts with another name, so the comparison also proves that the name was read.
    Mesh* binary = NewMesh("other");
    EXPECT_TRUE(ReadBinaryBytes(*binary, bytes));
    EXPECT_EQ(DescribeMesh(*binary), expected);
    Mesh* converted = NewMesh("other");
    EXPECT_TRUE(ReadConvertingBytes(*converted, bytes, tree));
    EXPECT_EQ(DescribeMesh(*converted), expected);
    for (Mesh* each : {mesh, binary, converted})
        Object::DestroySingleObject(each);
}

namespace
{
// Older stored forms: version 8 with a separate skin, version 5 with separate channel arrays.
struct StoredMeshV8
{
    core::string name{"Old mesh"};
    dynamic_array<SubMesh> subMeshes{kMemTempAlloc};
    int32_t indexFormat = 0;
    dynamic_array<uint8_t> indexBuffer{kMemTempAlloc};
    dynamic_array<BoneWeights4> skin{kMemTempAlloc};
    VertexData vertexData;

    // Reports the type name of the real class, so that the type tree built from this struct
    // describes a Mesh to the reader.
    static const char* GetTypeString() { return "Mesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // One Transfer function serves both the writer and the type tree builder, so the bytes and
        // their description always agree. The version number is what makes the reader run its
        // conversion from this form.
        transfer.SetVersion(8);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(subMeshes, "m_SubMeshes");
        transfer.Transfer(indexFormat, "m_IndexFormat");
        transfer.Transfer(indexBuffer, "m_IndexBuffer");
        transfer.Transfer(skin, "m_Skin");
        transfer.Transfer(vertexData, "m_VertexData");
    }
};

struct StoredMeshV5
{
    core::string name{"Old mesh"};
    dynamic_array<Vector3f> vertices{kMemTempAlloc};
    dynamic_array<Vector2f> uv{kMemTempAlloc};

    static const char* GetTypeString() { return "Mesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // This form has no index buffer or sub-meshes here, only separate arrays that the loader
        // has to interleave into vertex data.
        transfer.SetVersion(5);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(vertices, "m_Vertices");
        transfer.Transfer(uv, "m_UV");
    }
};

// Writes the struct, builds its type tree and loads both into a new mesh, which the caller must
// destroy. The read has to report success even when the content is later rejected; tests of bad
// data look at the log and the counts instead.
template<class Stored>
Mesh* ReadStored(Stored& stored)
{
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
    TypeTree tree;
    BuildTypeTree(stored, tree);
    Mesh* mesh = NewMesh("other");
    EXPECT_TRUE(ReadConvertingBytes(*mesh, bytes, tree));
    return mesh;
}
}

// Loads one mesh from each old form, plus a version 8 mesh whose skin does not fit its vertices.
TEST(Mesh, OlderStoredFormsLoadWithConversion)
{
    StoredMeshV8 v8;
    v8.vertexData.Resize(3, kPositionBit, 0, SingleStreamLayout, DefaultChannelFormats);
    // Each vertex is bound to bone 2, a non-zero index, so zeroed skin data cannot pass for a
    // conversion.
    v8.skin.resize_initialized(3, BoneWeights4{{1, 0, 0, 0}, {2, 0, 0, 0}});
    Mesh* skinned = ReadStored(v8);
    // The separate skin array must end up as two channels of the vertex data.
    EXPECT_EQ(skinned->GetVertexData().channelMask, kPositionBit | kSkinBits);
    uint32_t stride = 0;
    const int32_t* bone = reinterpret_cast<const int32_t*>(skinned->GetVertexData().GetChannelPointer(kVertexChannelBlendIndices, 2, stride));
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(*bone, 2);
    Object::DestroySingleObject(skinned);

    // Two skin records for three vertices: the loader reports the mismatch and drops the skin, but
    // keeps the positions.
    v8.skin.resize_uninitialized(2);
    LogRecorder log;
    Mesh* wrongSkin = ReadStored(v8);
    EXPECT_EQ(log.WithPrefix("Serialized bone weights have unexpected size").size(), 1u);
    EXPECT_EQ(wrongSkin->GetVertexData().channelMask, kPositionBit);
    EXPECT_EQ(wrongSkin->GetVertexCount(), 3u);
    Object::DestroySingleObject(wrongSkin);

    StoredMeshV5 v5;
    for (int32_t i = 0; i < 4; ++i)
    {
        // The running value sits in x for positions and in y for uv, so swapped arrays or
        // components would show. Vertex 3 must then read back 3 in uv[1].
        v5.vertices.push_back(Vector3f(float(i), 0, 0));
        v5.uv.push_back(Vector2f(0, float(i)));
    }
    Mesh* separate = ReadStored(v5);
    EXPECT_EQ(separate->GetVertexData().channelMask, kPositionBit | (1u << kVertexChannelTexCoord0));
    const float* uv = reinterpret_cast<const float*>(separate->GetVertexData().GetChannelPointer(kVertexChannelTexCoord0, 3, stride));
    ASSERT_NE(uv, nullptr);
    EXPECT_EQ(uv[1], 3.0f);
    Object::DestroySingleObject(separate);
}

// Each case breaks one rule of a stored mesh. The load has to log it once and leave an empty mesh,
// not a partly filled one.
TEST(Mesh, InconsistentLoadedMeshesLoadEmpty)
{
    struct Case
    {
        const char* name;
        uint32_t vertexCount;
        std::vector<uint16_t> indices;
        SubMesh part;
    };
    // With vertices 0 to 2, index 3 is out of range, and so is index 2 once a base vertex of 1 is
    // added. A range starting at byte 2 with three 16-bit indices ends at byte 8 of a 6-byte
    // buffer.
    const Case cases[] = {
        {"index past the last vertex", 3, {0, 1, 3}, SubMesh{0, 0, 0, 3, kPrimitiveTriangles, 0, 0, 3}},
        {"base vertex past the last vertex", 3, {0, 1, 2}, SubMesh{0, 0, 0, 3, kPrimitiveTriangles, 1, 0, 3}},
        {"range past the index buffer", 3, {0, 1, 2}, SubMesh{0, 0, 2, 3, kPrimitiveTriangles, 0, 0, 3}},
        {"unknown topology", 3, {0, 1, 2}, SubMesh{0, 0, 0, 3, 9, 0, 0, 3}},
    };
    for (const Case& test : cases)
    {
        StoredMeshV8 stored;
        stored.vertexData.Resize(test.vertexCount, kPositionBit, 0, SingleStreamLayout, DefaultChannelFormats);
        // The stored buffer is sized in bytes, two for each index.
        stored.indexBuffer.resize_uninitialized(test.indices.size() * 2);
        std::memcpy(stored.indexBuffer.data(), test.indices.data(), stored.indexBuffer.size());
        stored.subMeshes.push_back(test.part);
        LogRecorder log;
        Mesh* mesh = ReadStored(stored);
        EXPECT_EQ(log.WithPrefix("Mesh 'Old mesh' has inconsistent data").size(), 1u) << test.name;
        EXPECT_EQ(mesh->GetVertexCount(), 0u) << test.name;
        EXPECT_EQ(mesh->GetTotalIndexCount(), 0u) << test.name;
        EXPECT_EQ(mesh->GetSubMeshCount(), 1) << test.name;
        Object::DestroySingleObject(mesh);
    }

    // Vertex bytes that do not match the layout.
    StoredMeshV8 stored;
    stored.vertexData.Resize(3, kPositionBit, 0, SingleStreamLayout, DefaultChannelFormats);
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
    TypeTree tree;
    BuildTypeTree(stored, tree);
    // Three positions of 12 bytes each. This is the stored length of the vertex bytes, which the
    // loop below looks for.
    const uint32_t dataSize = 36;
    // The field's place in the stream is not known, so the search advances byte by byte and takes
    // the first 32-bit value of 36 as the length.
    for (size_t at = 0; at + 4 <= bytes.size(); ++at)
    {
        uint32_t value;
        std::memcpy(&value, bytes.data() + at, 4);
        if (value == dataSize)
        {
            // Four bytes fewer than three positions need, so the stored layout and the stored
            // bytes disagree.
            const uint32_t smaller = 32;
            std::memcpy(bytes.data() + at, &smaller, 4);
            break;
        }
    }
    LogRecorder log;
    Mesh* mesh = NewMesh();
    // The result is ignored on purpose: the changed length shifts whatever follows it, so only the
    // log and the empty mesh are checked.
    ReadConvertingBytes(*mesh, bytes, tree);
    EXPECT_EQ(log.WithPrefix("Mesh 'Old mesh' has inconsistent data (vertex bytes").size(), 1u);
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    Object::DestroySingleObject(mesh);
}

TEST(Mesh, StoredVertexCountsWithoutVertexBytesLoadEmpty)
{
    // A count over no channels and a count past the stored bytes of a skinned old mesh, whose skin
    // conversion runs before the load check.
    StoredMeshV8 channelless;
    // The largest 32-bit count over no channels needs no bytes at all, so a check of byte sizes
    // alone could let it through.
    channelless.vertexData.vertexCount = 0xFFFFFFFFu;
    StoredMeshV8 skinned;
    skinned.vertexData.Resize(2, kPositionBit, 0, SingleStreamLayout, DefaultChannelFormats);
    // Only the count changes; the bytes still cover two vertices. The skin below also has 3000
    // records, so it passes the size comparison and its conversion really runs.
    skinned.vertexData.vertexCount = 3000;
    skinned.skin.resize_initialized(3000, BoneWeights4{{1, 0, 0, 0}, {0, 0, 0, 0}});
    for (StoredMeshV8* stored : {&channelless, &skinned})
    {
        LogRecorder log;
        Mesh* mesh = ReadStored(*stored);
        EXPECT_EQ(log.WithPrefix("Mesh 'Old mesh' has inconsistent data (vertex bytes").size(), 1u);
        EXPECT_EQ(mesh->GetVertexCount(), 0u);
        // Walks the vertices, so a count left over from the bad data would read out of bounds
        // here.
        mesh->RecalculateBounds();
        EXPECT_EQ(mesh->GetBounds().m_Extent, Vector3f(0, 0, 0));
        Object::DestroySingleObject(mesh);
    }
}

// A NaN in the bounds makes the upload clear the mesh and log an error before it creates any
// buffer.
TEST(Mesh, UploadRefusesAbnormalBounds)
{
    DrawRecordingDevice device;
    Mesh* mesh = CreateTestMesh(MakeTestVertices(3), {0, 1, 2});
    mesh->SetName("Test mesh");
    mesh->SetBounds(AABB(Vector3f(std::nanf(""), 0, 0), Vector3f(1, 1, 1)));
    LogRecorder log;
    mesh->UploadMeshData(device);
    EXPECT_EQ(log.WithPrefix("Mesh 'Test mesh': abnormal mesh bounds").size(), 1u);
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    ASSERT_EQ(mesh->GetSubMeshCount(), 1);
    EXPECT_TRUE(IsEmptySubMesh(mesh->GetSubMesh(0)));
    // rfind with position 0 tests only the start of the string, so this demands that no recorded
    // call begins with CreateBuffer.
    for (const core::string& call : device.GetCalls())
        EXPECT_NE(std::string(call.c_str()).rfind("CreateBuffer", 0), 0u) << call.c_str();
    // Both pointers stay null, which is why this test has no buffers to release.
    EXPECT_EQ(mesh->GetRenderingData().indexBuffer, nullptr);
    EXPECT_EQ(mesh->GetRenderingData().streams[0].buffer, nullptr);
    Object::DestroySingleObject(mesh);
}

// Checks the uploaded bytes directly: the stored indices come first and unchanged, then the
// triangles made from the quads.
TEST(Mesh, QuadSubMeshesUploadTheirTrianglesAfterTheStoredIndices)
{
    DrawRecordingDevice device;
    // Eight indices form two quads and the last three a triangle, whose range therefore starts at
    // byte 16.
    const std::vector<uint16_t> stored = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2};
    Mesh* mesh = CreateTestMesh(MakeTestVertices(8), stored,
        {SubMesh{0, 0, 0, 8, kPrimitiveQuads, 0, 0, 8}, SubMesh{0, 0, 16, 3, kPrimitiveTriangles, 0, 0, 3}});
    mesh->UploadMeshData(device);
    GfxBuffer* indexBuffer = mesh->GetRenderingData().indexBuffer;
    ASSERT_NE(indexBuffer, nullptr);
    // Two quads become four triangles, or 12 extra indices: (11 + 12) * 2 = 46 bytes.
    ASSERT_EQ(indexBuffer->desc.size, (stored.size() + 12) * 2);
    const uint16_t* uploaded = reinterpret_cast<const uint16_t*>(GfxDeviceNull::GetBufferData(indexBuffer));
    EXPECT_EQ(std::vector<uint16_t>(uploaded, uploaded + stored.size()), stored);
    EXPECT_EQ(std::vector<uint16_t>(uploaded + stored.size(), uploaded + stored.size() + 12), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    // The triangles start right behind the 11 stored indices, at byte 22. The mesh's own index
    // buffer keeps its 22 bytes; only the uploaded copy grows.
    EXPECT_EQ(mesh->GetSubMesh(0).triangulatedFirstByte, stored.size() * 2);
    EXPECT_EQ(mesh->GetIndexBuffer().size(), stored.size() * 2);
    mesh->GetRenderingData().ReleaseBuffers(device);
    Object::DestroySingleObject(mesh);
}

// A dynamic mesh may reuse its buffer only if the size is unchanged; another size needs a new
// buffer.
TEST(Mesh, DynamicReuploadOfTheSameSizeWritesIntoItsBuffers)
{
    DrawRecordingDevice device;
    Mesh* mesh = CreateTestMesh(MakeTestVertices(4), {0, 1, 2});
    mesh->SetUsageFlags(Mesh::kDynamicUsage);
    mesh->UploadMeshData(device);
    GfxBuffer* vertices = mesh->GetRenderingData().streams[0].buffer;
    ASSERT_NE(vertices, nullptr);
    // The first upload fills the buffer while creating it, so no update is recorded yet.
    EXPECT_EQ(device.CountCalls("UpdateBuffer 0"), 0);

    mesh->SetVertexData(MakePositionNormalUVLayout(), MakeTestVertices(4).data(), 4);
    mesh->UploadMeshData(device);
    // The same pointer together with one recorded update shows that the data was written in place.
    EXPECT_EQ(mesh->GetRenderingData().streams[0].buffer, vertices);
    EXPECT_EQ(device.CountCalls("UpdateBuffer 0"), 1);

    mesh->SetVertexData(MakePositionNormalUVLayout(), MakeTestVertices(5).data(), 5);
    mesh->UploadMeshData(device);
    // 32 bytes a vertex: position 12, normal 12 and uv 8. The old pointer is not compared, because
    // a replaced buffer may reuse its address.
    EXPECT_EQ(mesh->GetRenderingData().streams[0].buffer->desc.size, 5u * 32u);
    // The count stays at 1, so the larger data went into a new buffer and not through an update.
    EXPECT_EQ(device.CountCalls("UpdateBuffer 0"), 1);
    mesh->GetRenderingData().ReleaseBuffers(device);
    Object::DestroySingleObject(mesh);
}

// After the upload a mesh that is not readable drops its data in memory, except for indices it is
// told to keep and for both arrays when it is skinned.
TEST(Mesh, UnreadableMeshesKeepOnlyWhatTheyAskForAfterLoad)
{
    struct Case
    {
        const char* name;
        bool keepIndices;
        bool skinned;
        bool verticesKept;
        bool indicesKept;
    };
    const Case cases[] = {
        {"keep indices", true, false, false, true},
        {"keep nothing", false, false, false, false},
        {"skinned", false, true, true, true},
    };
    for (const Case& test : cases)
    {
        DrawRecordingDevice device;
        Mesh* mesh = CreateTestMesh(MakeTestVertices(3), {0, 1, 2});
        if (test.skinned)
        {
            // Zero weights are enough, as it is the presence of the skin channels that matters
            // here.
            const BoneWeights4 weights[3] = {};
            mesh->SetBoneWeights(weights, 3);
        }
        // The flags must be set before ProcessAfterLoad, which uploads and then decides what to
        // free.
        mesh->m_IsReadable = false;
        mesh->m_KeepIndices = test.keepIndices;
        mesh->ProcessAfterLoad(device);
        EXPECT_EQ(!mesh->GetVertexData().bytes.empty(), test.verticesKept) << test.name;
        // The vertex count must survive even where the vertex bytes are gone.
        EXPECT_EQ(mesh->GetVertexCount(), 3u) << test.name;
        EXPECT_EQ(!mesh->GetIndexBuffer().empty(), test.indicesKept) << test.name;
        EXPECT_NE(mesh->GetRenderingData().streams[0].buffer, nullptr) << test.name;
        mesh->GetRenderingData().ReleaseBuffers(device);
        Object::DestroySingleObject(mesh);
    }
}

namespace
{
// One submesh of the topology over the indices, on vertices 0 .. vertexCount - 1.
Mesh* CreateTopologyTestMesh(int32_t topology, const std::vector<uint16_t>& indices, uint32_t baseVertex = 0, int32_t vertexCount = 8)
{
    // firstByte keeps its default, so the range starts at the beginning of the index buffer.
    SubMesh part;
    part.indexCount = static_cast<uint32_t>(indices.size());
    part.topology = topology;
    part.baseVertex = baseVertex;
    return CreateTestMesh(MakeTestVertices(vertexCount), indices, {part});
}

// Converts to a standard vector, so that googletest can compare it with a literal list and print
// both on failure.
std::vector<uint32_t> ToVector(const dynamic_array<uint32_t>& values)
{
    return std::vector<uint32_t>(values.begin(), values.end());
}
}

// Runs each topology through the triangle extraction, base vertex included, then checks the order
// of several sub-meshes and an index out of bounds.
TEST(Mesh, AllTrianglesTurnEveryTopologyIntoATriangleList)
{
    struct Case
    {
        const char* name;
        int32_t topology;
        std::vector<uint16_t> indices;
        uint32_t baseVertex;
        std::vector<uint32_t> triangles;
        const char* error;
    };
    // The strip 0 1 2 2 3 4 yields four steps. Steps 1 and 2 repeat vertex 2 and are dropped; step
    // 3 is odd, so 2 3 4 comes out as 3 2 4. Dropped steps still count for the parity. Six quad
    // indices hold one whole quad, and the other two are ignored.
    const Case cases[] = {
        {"triangles with base vertex", kPrimitiveTriangles, {0, 1, 2}, 2, {2, 3, 4}, nullptr},
        {"strip with degenerates and an odd step", kPrimitiveTriangleStrip, {0, 1, 2, 2, 3, 4}, 0, {0, 1, 2, 3, 2, 4}, nullptr},
        {"quads, a short tail ignored", kPrimitiveQuads, {0, 1, 2, 3, 4, 5}, 0, {0, 1, 2, 0, 2, 3}, nullptr},
        {"lines", kPrimitiveLines, {0, 1}, 0, {}, "Failed getting triangles. Submesh topology is lines or points."},
        {"points", kPrimitivePoints, {0, 1}, 0, {}, "Failed getting triangles. Submesh topology is lines or points."},
    };
    for (const Case& test : cases)
    {
        Mesh* mesh = CreateTopologyTestMesh(test.topology, test.indices, test.baseVertex);
        dynamic_array<uint32_t> triangles(kMemTempAlloc);
        // A leftover value shows that GetAllTriangles replaces the contents of the array rather
        // than appending to them.
        triangles.push_back(99);
        LogRecorder log;
        mesh->GetAllTriangles(triangles);
        EXPECT_EQ(ToVector(triangles), test.triangles) << test.name;
        // Counts all messages, so a topology that should succeed must not log anything.
        EXPECT_EQ(log.entries.size(), test.error != nullptr ? 1u : 0u) << test.name;
        if (test.error != nullptr)
        {
            EXPECT_EQ(log.WithPrefix(test.error).size(), 1u) << test.name;
        }
        Object::DestroySingleObject(mesh);
    }

    // Submeshes append in order.
    Mesh* mesh = CreateTestMesh(MakeTestVertices(6), {0, 1, 2, 3, 4, 5},
        {SubMesh{0, 0, 0, 3, kPrimitiveTriangles, 0, 0, 3}, SubMesh{0, 0, 6, 3, kPrimitiveTriangles, 0, 3, 3}});
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    mesh->GetAllTriangles(triangles);
    EXPECT_EQ(ToVector(triangles), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    LogRecorder log;
    // Valid sub-meshes are 0 and 1. The failing call has to leave the six indices already in the
    // array alone.
    mesh->AppendSubMeshTriangles(2, triangles);
    EXPECT_EQ(log.WithPrefix("Failed getting triangles. Submesh index is out of bounds.").size(), 1u);
    EXPECT_EQ(triangles.size(), 6u);
    Object::DestroySingleObject(mesh);
}

// A strip has two primitives fewer than indices and a line strip one fewer; the short cases make
// sure that this unsigned subtraction does not wrap to a huge count.
TEST(Mesh, PrimitiveCountsFollowTopologyAndShortStripsCountNothing)
{
    struct Case
    {
        int32_t topology;
        uint32_t indexCount;
        uint32_t primitives;
    };
    // Quads count as the triangles they become: 8 indices are two quads, so 4 primitives.
    const Case cases[] = {
        {kPrimitiveTriangles, 6, 2}, {kPrimitiveTriangleStrip, 5, 3}, {kPrimitiveTriangleStrip, 2, 0}, {kPrimitiveTriangleStrip, 0, 0},
        {kPrimitiveQuads, 8, 4}, {kPrimitiveLines, 4, 2}, {kPrimitiveLineStrip, 4, 3}, {kPrimitiveLineStrip, 0, 0}, {kPrimitivePoints, 3, 3},
    };
    for (const Case& test : cases)
    {
        std::vector<uint16_t> indices;
        for (uint32_t i = 0; i < test.indexCount; ++i)
            indices.push_back(static_cast<uint16_t>(i));
        Mesh* mesh = CreateTopologyTestMesh(test.topology, indices);
        EXPECT_EQ(mesh->GetPrimitiveCount(), test.primitives) << "topology " << test.topology << ", " << test.indexCount << " indices";
        Object::DestroySingleObject(mesh);
    }
}

// Replacing the first sub-mesh's six indices with three must close the gap and keep the second
// sub-mesh's contents.
TEST(Mesh, SettingSubMeshIndicesMovesTheLaterSubMeshes)
{
    Mesh* mesh = CreateTestMesh(MakeTestVertices(9), {0, 1, 2, 3, 4, 5, 6, 7, 8},
        {SubMesh{0, 0, 0, 6, kPrimitiveTriangles, 0, 0, 6}, SubMesh{0, 0, 12, 3, kPrimitiveTriangles, 0, 6, 3}});
    const uint32_t three[3] = {2, 1, 0};
    ASSERT_TRUE(mesh->SetTriangles(three, 3, 0, kPrimitiveTriangles, false, 0));
    // The range loses three 16-bit indices, so the later sub-mesh moves from byte 12 to byte 6.
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 12u - 3 * 2);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    // ExtractIndices overwrites the array, so it can be reused for the next sub-mesh without
    // clearing.
    mesh->ExtractIndices(1, false, indices);
    EXPECT_EQ(ToVector(indices), (std::vector<uint32_t>{6, 7, 8}));
    mesh->ExtractIndices(0, false, indices);
    EXPECT_EQ(ToVector(indices), (std::vector<uint32_t>{2, 1, 0}));
    EXPECT_EQ(mesh->GetSubMesh(0).firstVertex, 0u);
    // The vertex range is recomputed from the new indices 0 to 2; it covered six vertices before.
    EXPECT_EQ(mesh->GetSubMesh(0).vertexCount, 3u);

    mesh->SwapIndexByteOrder();
    mesh->ExtractIndices(0, false, indices);
    // Swapping the bytes of each 16-bit index turns 0x0002 into 0x0200 and 0x0001 into 0x0100.
    EXPECT_EQ(ToVector(indices), (std::vector<uint32_t>{0x200, 0x100, 0}));
    Object::DestroySingleObject(mesh);
}

// An index past 16 bits widens the buffer to 32 bits and keeps the other sub-meshes' indices,
// also in a mesh that has no indices yet.
TEST(Mesh, AnIndexPastSixteenBitsWidensTheIndexBuffer)
{
    // 69999 does not fit in 16 bits, whose maximum is 65535, but is a valid vertex of the 70000
    // created below.
    const uint32_t far[3] = {0, 1, 69999};
    Mesh* mesh = CreateTestMesh(MakeTestVertices(70000), {0, 1, 2, 3, 4, 5},
        {SubMesh{0, 0, 0, 3, kPrimitiveTriangles, 0, 0, 3}, SubMesh{0, 0, 6, 3, kPrimitiveTriangles, 0, 3, 3}});
    ASSERT_TRUE(mesh->SetTriangles(far, 3, 0, kPrimitiveTriangles, false, 0));
    EXPECT_EQ(mesh->GetIndexFormat(), uint32_t(kIndexFormat32));
    // Three indices of four bytes now precede the second sub-mesh, so its start moves from byte 6
    // to byte 12.
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 12u);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    mesh->ExtractIndices(0, false, indices);
    EXPECT_EQ(ToVector(indices), (std::vector<uint32_t>{0, 1, 69999}));
    mesh->ExtractIndices(1, false, indices);
    EXPECT_EQ(ToVector(indices), (std::vector<uint32_t>{3, 4, 5}));
    Object::DestroySingleObject(mesh);

    // Here no index data exists yet, so the widening must also work with nothing to convert.
    Mesh* empty = NewMesh();
    const std::vector<Vector3f> positions(70000, Vector3f(0, 0, 0));
    empty->SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
    ASSERT_TRUE(empty->SetTriangles(far, 3, 0, kPrimitiveTriangles, false, 0));
    EXPECT_EQ(empty->GetIndexFormat(), uint32_t(kIndexFormat32));
    empty->ExtractIndices(0, false, indices);
    EXPECT_EQ(ToVector(indices), (std::vector<uint32_t>{0, 1, 69999}));
    Object::DestroySingleObject(empty);
}

// Bone indices are checked against the bind poses before any box is built. A bad one gives an
// empty list and an error, not a box for some other bone.
TEST(Mesh, BoneBoundsRefuseBoneIndicesPastTheBindPoses)
{
    Mesh* mesh = CreateTestMesh(MakeTestVertices(2), {});
    // Two identity matrices allow bones 0 and 1 and make bind-pose space equal to mesh space, so
    // the boxes can be compared with vertex positions.
    mesh->GetSharedData().bindPose.resize_initialized(2, Matrix4x4f::identity);
    const BoneWeights4 outOfRange[2] = {{{1, 0, 0, 0}, {0, 0, 0, 0}}, {{1, 0, 0, 0}, {3, 0, 0, 0}}};
    const BoneWeights4 negative[2] = {{{1, 0, 0, 0}, {0, 0, 0, 0}}, {{1, 0, 0, 0}, {-1, 0, 0, 0}}};
    const BoneWeights4 valid[2] = {{{1, 0, 0, 0}, {0, 0, 0, 0}}, {{1, 0, 0, 0}, {1, 0, 0, 0}}};
    for (const BoneWeights4* skin : {outOfRange, negative})
    {
        mesh->SetBoneWeights(skin, 2);
        // The second call must fail and log again, so a refusal is never remembered as a finished
        // result.
        for (int32_t call = 0; call < 2; ++call)
        {
            LogRecorder log;
            EXPECT_TRUE(mesh->GetCachedBoneBounds().empty());
            EXPECT_EQ(log.WithPrefix("Bone index is not within the number of bones.").size(), 1u) << "call " << call;
        }
    }
    mesh->SetBoneWeights(valid, 2);
    const dynamic_array<MinMaxAABB>& bounds = mesh->GetCachedBoneBounds();
    ASSERT_EQ(bounds.size(), 2u);
    // The fixture puts vertex 1 at x = 1, and it is the only vertex bound to bone 1.
    EXPECT_EQ(bounds[1].m_Min, Vector3f(1, 0, 0));

    // Moving the positions rebuilds the boxes.
    const Vector3f moved[2] = {Vector3f(0, 0, 0), Vector3f(5, 0, 0)};
    // Replaces positions only; the skin stays, so bone 1 still follows vertex 1. The boxes are
    // fetched anew because the earlier reference describes the old positions.
    mesh->SetVertices(moved, 2);
    EXPECT_EQ(mesh->GetCachedBoneBounds()[1].m_Min, Vector3f(5, 0, 0));
    Object::DestroySingleObject(mesh);
}

// Runs the same weights through ApplyBlendShapes and ApplyBlendShapesToPoints, which have to
// agree.
TEST(Mesh, BlendShapeWeightsBlendNeighbouringFramesAndStopAtTheLast)
{
    // One vertex, one channel of two frames moving it by 2 and by 4 along x at weights 50 and 100.
    BlendShapeData shapes;
    shapes.vertices.push_back(BlendShapeVertex{Vector3f(2, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 0});
    shapes.vertices.push_back(BlendShapeVertex{Vector3f(4, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 0});
    // Each frame owns one entry of shapes.vertices, the first starting at 0 and the second at 1.
    shapes.shapes.push_back(MeshBlendShape{0, 1, false, false});
    shapes.shapes.push_back(MeshBlendShape{1, 1, false, false});
    MeshBlendShapeChannel channel;
    channel.frameIndex = 0;
    channel.frameCount = 2;
    shapes.channels.push_back(channel);
    shapes.fullWeights.push_back(50.0f);
    shapes.fullWeights.push_back(100.0f);
    struct Case
    {
        float weight;
        float x;
    };
    // Weight 25 is half of the first frame: 0.5 * 2 = 1. Weight 75 lies halfway between the
    // frames: 0.5 * 2 + 0.5 * 4 = 3. Weight 150 stops at the last frame's 4.
    for (const Case& test : {Case{25, 1}, Case{50, 2}, Case{75, 3}, Case{100, 4}, Case{150, 4}})
    {
        const Vector3f source(0, 0, 0);
        // The nines must vanish, which shows that the source is copied over the destination before
        // any delta is added.
        Vector3f destination(9, 9, 9);
        ApplyBlendShapes(BlendShapeTarget{&source, &destination, sizeof(Vector3f), 1, false, false}, shapes, &test.weight, 1);
        EXPECT_FLOAT_EQ(destination.x, test.x) << "weight " << test.weight;

        // The same weighting on chosen vertices only; vertices no frame moves stay.
        const uint32_t points[4] = {3, 0, 7, 0};
        Vector3f positions[4] = {Vector3f(1, 1, 1), Vector3f(1, 1, 1), Vector3f(1, 1, 1), Vector3f(0, 0, 0)};
        ApplyBlendShapesToPoints(shapes, &test.weight, 1, points, positions, nullptr);
        EXPECT_EQ(positions[0], Vector3f(1, 1, 1)) << "weight " << test.weight;
        EXPECT_FLOAT_EQ(positions[1].x, 1 + test.x) << "weight " << test.weight;
        EXPECT_FLOAT_EQ(positions[3].x, test.x) << "weight " << test.weight;
    }
}

// Uses a matrix that scales by 2 and moves x by 1, so positions, directions and untouched values
// can be told apart.
TEST(Mesh, CopyTransformedMovesPositionsAndKeepsUnitNormals)
{
    Mesh* source = CreateBoundedTestMesh(MakeTestVertices(3), {0, 1, 2});
    const Vector4f tangents[3] = {Vector4f(1, 0, 0, -1), Vector4f(1, 0, 0, 1), Vector4f(0, 1, 0, -1)};
    source->SetTangents(tangents, 3);
    Matrix4x4f scale = Matrix4x4f::identity;
    scale.SetScale(Vector3f(2, 2, 2));
    // Row 0, column 3 holds the x translation.
    scale.Get(0, 3) = 1.0f;
    // The target starts with one vertex and one index, so leftovers of its own geometry would show
    // up in the counts.
    Mesh* copy = CreateTestMesh(MakeTestVertices(1), {0});
    copy->CopyTransformed(*source, scale);
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    copy->ExtractVertices(positions);
    ASSERT_EQ(positions.size(), 3u);
    // Vertex 2 at x = 2 becomes 2 * 2 + 1 = 5.
    EXPECT_EQ(positions[2], Vector3f(5, 0, 0));
    uint32_t stride = 0;
    const float* normal = reinterpret_cast<const float*>(copy->GetVertexData().GetChannelPointer(kVertexChannelNormal, 1, stride));
    ASSERT_NE(normal, nullptr);
    // A uniform scale would change the length of the normal, so it must be normalised again after
    // the transform.
    EXPECT_FLOAT_EQ(normal[2], 1.0f);
    const float* tangent = reinterpret_cast<const float*>(copy->GetVertexData().GetChannelPointer(kVertexChannelTangent, 2, stride));
    ASSERT_NE(tangent, nullptr);
    EXPECT_FLOAT_EQ(tangent[1], 1.0f);
    // The fourth tangent component is a sign and must pass through without being scaled.
    EXPECT_EQ(tangent[3], -1.0f);
    EXPECT_EQ(copy->GetTotalIndexCount(), 3u);
    // The bounds are taken over from the source as they are, without the scale.
    EXPECT_EQ(copy->GetBounds().m_Extent, source->GetBounds().m_Extent);
    // The source is untouched.
    source->ExtractVertices(positions);
    EXPECT_EQ(positions[2], Vector3f(2, 0, 0));
    Object::DestroySingleObject(copy);
    Object::DestroySingleObject(source);
}

// Reads colours and texture coordinates in other formats and dimensions than the stored ones, then
// tries arguments out of range.
TEST(Mesh, ExtractionsConvertFromTheStoredFormat)
{
    Mesh* mesh = CreateTestMesh(MakeTestVertices(2), {});
    const PackedColorRGBA bytes[2] = {PackedColorRGBA(255, 0, 51, 255), PackedColorRGBA(0, 255, 0, 0)};
    mesh->SetColors32(bytes, 2);
    dynamic_array<ColorRGBAf> colors(kMemTempAlloc);
    mesh->ExtractColors(colors);
    ASSERT_EQ(colors.size(), 2u);
    // A stored byte of 51 reads as 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(colors[0].b, 0.2f);
    EXPECT_FLOAT_EQ(colors[0].r, 1.0f);
    dynamic_array<PackedColorRGBA> packed(kMemTempAlloc);
    mesh->ExtractColors32(packed);
    ASSERT_EQ(packed.size(), 2u);
    EXPECT_EQ(std::memcmp(packed.data(), bytes, sizeof(bytes)), 0);

    // Two stored coordinates read as four: the missing ones are 0.
    dynamic_array<float> uv(kMemTempAlloc);
    mesh->ExtractUV(0, 4, uv);
    // The fixture gives vertex i the coordinates (i, -i), so vertex 1 reads 1, -1, 0, 0.
    EXPECT_EQ(std::vector<float>(uv.begin(), uv.end()), (std::vector<float>{0, 0, 0, 0, 1, -1, 0, 0}));
    mesh->ExtractUV(1, 2, uv);
    // A missing channel empties the array, which still held the values of the call before.
    EXPECT_TRUE(uv.empty());

    // Sets past 7 and dimensions past 4 are ignored without a word.
    const float values[8] = {};
    LogRecorder log;
    const uint32_t mask = mesh->GetVertexData().channelMask;
    mesh->SetUV(8, values, 2, 2);
    mesh->SetUV(0, values, 5, 2);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(mesh->GetVertexData().channelMask, mask);
    Object::DestroySingleObject(mesh);
}

namespace
{
// A stored mesh of the current version whose geometry is only the compressed form.
struct StoredCompressedMesh
{
    core::string name{"Packed mesh"};
    dynamic_array<SubMesh> subMeshes{kMemTempAlloc};
    uint8_t meshCompression = 2;
    int32_t indexFormat = 0;
    CompressedMesh compressed;

    static const char* GetTypeString() { return "Mesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The current version number means that no conversion from an old form runs, so only the
        // decompression is under test.
        transfer.SetVersion(9);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(subMeshes, "m_SubMeshes");
        transfer.Transfer(meshCompression, "m_MeshCompression");
        // Pads after the single compression byte, so that the next field starts at an aligned
        // offset.
        transfer.Align();
        transfer.Transfer(indexFormat, "m_IndexFormat");
        transfer.Transfer(compressed, "m_CompressedMesh");
    }
};
}

// Saves one mesh plainly, compressed and as a copy, loads the compressed bytes through both
// readers, and ends with a compressed form that cannot be decoded.
TEST(Mesh, CompressedMeshesStoreOnlyTheCompressedFormUnlessCopied)
{
    Mesh* mesh = CreateTestMesh(MakeTestVertices(4), {0, 1, 2, 2, 1, 3});
    // Must be written before the compression level is set, as it is the size the other two are
    // measured against.
    const dynamic_array<uint8_t> uncompressed = WriteBinaryBytes(*mesh);
    mesh->m_MeshCompression = 1;
    const dynamic_array<uint8_t> compressed = WriteBinaryBytes(*mesh);
    EXPECT_LT(compressed.size(), uncompressed.size());
    // Copies inside the program keep the exact data whatever the level.
    EXPECT_EQ(WriteBinaryBytes(*mesh, kTransferSkipHierarchyReferences).size(), uncompressed.size());

    TypeTree tree;
    BuildTypeTree(*mesh, tree);
    Mesh* binary = NewMesh("Test mesh");
    EXPECT_TRUE(ReadBinaryBytes(*binary, compressed));
    Mesh* converted = NewMesh("Test mesh");
    EXPECT_TRUE(ReadConvertingBytes(*converted, compressed, tree));
    for (Mesh* loaded : {binary, converted})
    {
        EXPECT_EQ(loaded->m_MeshCompression, 1);
        EXPECT_EQ(loaded->GetVertexData().channelMask, mesh->GetVertexData().channelMask);
        EXPECT_EQ(loaded->GetSubMeshCount(), 1);
        dynamic_array<uint32_t> indices(kMemTempAlloc);
        loaded->ExtractIndices(0, false, indices);
        // Indices must come back exactly; only the vertex channels are compared with a tolerance.
        EXPECT_EQ(ToVector(indices), (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));
        dynamic_array<float> uv(kMemTempAlloc);
        loaded->ExtractUV(0, 2, uv);
        ASSERT_EQ(uv.size(), 8u);
        // Low level: 16 bits plus 3 for the range of 6.
        for (int32_t i = 0; i < 4; ++i)
        {
            // The values 0 to 3 and 0 to -3 share one range of 6. With 16 + 3 = 19 bits there are
            // 2^19 - 1 = 524287 steps, and the tolerance is one step.
            EXPECT_NEAR(uv[i * 2], float(i), 6.0f / 524287.0f);
            EXPECT_NEAR(uv[i * 2 + 1], float(-i), 6.0f / 524287.0f);
        }
        dynamic_array<Vector3f> positions(kMemTempAlloc);
        loaded->ExtractVertices(positions);
        ASSERT_EQ(positions.size(), 4u);
        // Positions span 0 to 3, and the tolerance is one step of a 20-bit range: 2^20 - 1 =
        // 1048575.
        EXPECT_NEAR(positions[3].x, 3.0f, 3.0f / 1048575.0f);
    }
    for (Mesh* each : {mesh, binary, converted})
        Object::DestroySingleObject(each);

    StoredCompressedMesh corrupt;
    // Ten floats do not divide into positions of three components, so the packed data contradicts
    // itself and the load must end with an empty mesh.
    corrupt.compressed.m_Vertices.Pack(std::vector<float>(10, 1.0f).data(), 10, 16);
    LogRecorder log;
    Mesh* loaded = ReadStored(corrupt);
    EXPECT_EQ(log.WithPrefix("Corrupt compressed mesh").size(), 1u);
    EXPECT_EQ(loaded->GetVertexCount(), 0u);
    Object::DestroySingleObject(loaded);
}
