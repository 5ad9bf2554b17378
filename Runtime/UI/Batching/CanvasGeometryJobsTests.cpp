/*
 * Runs the canvas batch build end to end on a null graphics device and checks the batches, buffer
 * bytes and reference counts it leaves. A test makes quads, turns them into records, edits those
 * and then builds; the build helper completes the jobs before returning, so the buffers can be
 * read straight afterwards. Records, running totals and the batch set are shared by the fixture,
 * so a second build in one test works on what the first one left. The final test launches a
 * disabled fixture test in a child process and compares the digests it prints.
 */
#include "Runtime/UI/Batching/CanvasGeometryJobs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/Managers/ScopedPlayerSettings.h"

namespace
{
// A null device that can refuse to map buffers.
class MappingDevice : public GfxDeviceNull
{
public:
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override
    {
        // Tests switch the flag between builds, so one batch set can go through both a refused and
        // a granted mapping.
        return refuseMapping ? nullptr : GfxDeviceNull::BeginBufferWrite(buffer, offset, size);
    }
    bool refuseMapping = false;
};

class CanvasGeometryJobsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device = new MappingDevice();
        InitializeGfxDevice(device);
        material = static_cast<Material*>(Object::Produce(&Material::s_TypeRecord, &Material::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    }
    void TearDown() override
    {
        // The batch set goes first: releasing it waits for jobs that may still read the records
        // and drops the buffers while the device exists.
        ReleaseBatchSet(batchSet);
        EXPECT_EQ(batchSet.buffers, nullptr);
        EXPECT_TRUE(batchSet.drawCalls.empty());
        for (CanvasRenderData& record : records)
        {
            // Balances the one reference AddRecord acquired for this entry; records sharing a mesh
            // each release their own.
            if (record.meshData != nullptr)
                record.meshData->Release();
        }
        for (Mesh* mesh : meshes)
            Object::DestroySingleObject(mesh);
        Object::DestroySingleObject(material);
        DestroyGfxDevice();
    }

    // A quad from (x, y) to (x + 10, y + 10); with colour, every vertex takes it.
    Mesh* MakeQuad(float x, float y, const uint8_t* color)
    {
        // The position takes 12 bytes and the optional colour 4, so uv0 starts at 16 or 12 and the
        // stride is 24 or 20.
        const uint8_t uvOffset = color != nullptr ? 16 : 12;
        const size_t stride = uvOffset + 8;
        VertexChannelsInfo layout = {};
        layout.channels[kVertexChannelPosition] = ChannelInfo{ 0, 0, kChannelFormatFloat32, 3 };
        if (color != nullptr)
            layout.channels[kVertexChannelColor] = ChannelInfo{ 0, 12, kChannelFormatColor32, 4 };
        layout.channels[kVertexChannelTexCoord0] = ChannelInfo{ 0, uvOffset, kChannelFormatFloat32, 2 };
        std::vector<uint8_t> vertices(4 * stride);
        // Corner 2 is the far one, (10, 10) with uv (1, 1); tests that read a single vertex count
        // on this order.
        const float corners[4][2] = { { 0, 0 }, { 0, 10 }, { 10, 10 }, { 10, 0 } };
        for (size_t v = 0; v < 4; ++v)
        {
            const float position[3] = { x + corners[v][0], y + corners[v][1], 0 };
            const float uv[2] = { corners[v][0] / 10, corners[v][1] / 10 };
            std::memcpy(&vertices[v * stride], position, 12);
            if (color != nullptr)
                std::memcpy(&vertices[v * stride + 12], color, 4);
            std::memcpy(&vertices[v * stride + uvOffset], uv, 8);
        }
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(&Mesh::s_TypeRecord, &Mesh::s_TypeRecord, 0, kMemGeometry, kCreateObjectDefault));
        mesh->SetVertexData(layout, vertices.data(), 4);
        const uint16_t indices[6] = { 0, 1, 2, 0, 2, 3 };
        SubMesh subMesh;
        subMesh.indexCount = 6;
        subMesh.vertexCount = 4;
        mesh->SetIndexData(kIndexFormat16, indices, 6, &subMesh, 1);
        mesh->SetBounds(AABB(Vector3f(x + 5, y + 5, 0), Vector3f(5, 5, 0)));
        meshes.push_back(mesh);
        return mesh;
    }

    // One record of the mesh, as a synced renderer leaves it.
    CanvasRenderData& AddRecord(Mesh* mesh, int32_t materialCount = 1)
    {
        CanvasRenderData record;
        record.meshData = mesh->AcquireSharedMeshData();
        record.subMeshes[0] = mesh->GetSubMesh(0);
        // A count of 0 leaves a record that has a mesh but no submesh to draw.
        record.subMeshCount = materialCount > 0 ? 1 : 0;
        record.materials[0] = material->GetInstanceID();
        const AABB& bounds = mesh->GetBounds();
        record.localBounds = MinMaxAABB(bounds.m_Center - bounds.m_Extent, bounds.m_Center + bounds.m_Extent);
        // Derives from the local bounds and the matrix, so a test that moves a record afterwards
        // must call it again before building.
        UpdateCanvasBounds(record);
        record.ownIndex = static_cast<int32_t>(records.size());
        records.push_back(record);
        // Counted even for records that end up drawing nothing, so the totals are an upper bound
        // for the buffer sizes.
        vertexTotal += 4;
        indexTotal += 6;
        // The reference points into the vector, and the next AddRecord may reallocate it; edit the
        // record before adding another.
        return records.back();
    }

    void Build(uint32_t channelFlags = 0)
    {
        CanvasBatchSettings settings;
        settings.channelFlags = channelFlags;
        BuildCanvasBatches(batchSet, static_cast<int32_t>(records.size()), records.data(), vertexTotal, indexTotal, settings, 1.0f);
        CompleteCanvasBatches(batchSet);
    }

    // Needs a build that made buffers; the pointer can go stale at the next build, which may
    // replace them.
    const uint8_t* VertexBytes() const { return GfxDeviceNull::GetBufferData(batchSet.buffers->vertexBuffer); }
    const uint16_t* Indices() const { return reinterpret_cast<const uint16_t*>(GfxDeviceNull::GetBufferData(batchSet.buffers->indexBuffer)); }

    MappingDevice* device = nullptr;
    Material* material = nullptr;
    std::vector<Mesh*> meshes;
    std::vector<CanvasRenderData> records;
    uint32_t vertexTotal = 0;
    uint32_t indexTotal = 0;
    CanvasBatchSet batchSet;
};

TEST_F(CanvasGeometryJobsTest, ZeroTotalsKeepEmptyBatchesAndCreateNoBuffers)
{
    AddRecord(MakeQuad(0, 0, nullptr));
    CanvasBatchSettings settings;
    // Called directly because the fixture's own totals are already 4 and 6 after one record.
    BuildCanvasBatches(batchSet, 1, records.data(), 0, 0, settings, 1.0f);
    CompleteCanvasBatches(batchSet);
    EXPECT_EQ(batchSet.buffers, nullptr);
    EXPECT_TRUE(batchSet.batches.empty());
    EXPECT_EQ(batchSet.channelMask, kCanvasBaseChannelMask);
}

TEST_F(CanvasGeometryJobsTest, ChannelFlagsSetStrideAndBuffersAreReplacedOnlyWhenTooSmallOrShared)
{
    struct Case
    {
        uint32_t flags;
        uint32_t stride;
        uint32_t mask;
    };
    // The stride adds up per flag: 24 is normal plus tangent, 24 + 12 + 16 = 52; 7 is three extra
    // uvs, 24 + 3 * 8 = 48. The mask gains 0x02 for the normal, 0x04 for the tangent and 0xe0 for
    // the three uvs.
    const Case cases[] = { { 0, 24, 0x19 }, { 8, 36, 0x1b }, { 16, 40, 0x1d }, { 24, 52, 0x1f }, { 7, 48, 0xf9 }, { 31, 76, 0xff } };
    for (const Case& entry : cases)
    {
        uint32_t stride = 0;
        EXPECT_EQ(GetCanvasVertexChannels(entry.flags, stride), entry.mask) << entry.flags;
        EXPECT_EQ(stride, entry.stride) << entry.flags;
    }

    EnsureCanvasBuffers(batchSet, 4, 6, 0);
    UI::CanvasBuffers* first = batchSet.buffers;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->vertexBuffer->desc.size, 96u);
    EXPECT_EQ(first->indexBuffer->desc.size, 12u);
    // Two vertices need 48 of the 96 bytes and the indices fit exactly, so the buffers stay.
    EnsureCanvasBuffers(batchSet, 2, 6, 0);
    EXPECT_EQ(batchSet.buffers, first);
    // The same four vertices now need 4 * 36 = 144 bytes, more than the 96 held, which forces new
    // buffers.
    EnsureCanvasBuffers(batchSet, 4, 6, 8);
    ASSERT_NE(batchSet.buffers, nullptr);
    EXPECT_EQ(batchSet.stride, 36u);
    EXPECT_EQ(batchSet.buffers->vertexBuffer->desc.size, 144u);

    // Buffers a draw still holds are left to it.
    UI::CanvasBuffers* held = batchSet.buffers;
    // One vertex would fit easily, so only this second reference can cause the replacement. It
    // also keeps the old object alive, so the address comparison is meaningful.
    held->Retain();
    EnsureCanvasBuffers(batchSet, 1, 1, 8);
    EXPECT_NE(batchSet.buffers, held);
    held->Release();
}

TEST_F(CanvasGeometryJobsTest, WriterTransformsVerticesTintsWithTheRecordAndRebasesIndices)
{
    AddRecord(MakeQuad(0, 0, nullptr));
    CanvasRenderData& moved = AddRecord(MakeQuad(0, 0, nullptr));
    moved.matrix.SetTranslate(Vector3f(100, 0, 0));
    moved.color = ColorRGBAf(1, 0.5f, 0, 1);
    UpdateCanvasBounds(moved);
    Build();

    ASSERT_EQ(batchSet.batches.size(), 1u);
    ASSERT_EQ(batchSet.drawCallCount, 1);
    // Both quads share material and texture, so their 6 + 6 indices merge into one draw call.
    EXPECT_EQ(batchSet.drawCalls[0].range.indexCount, 12);
    EXPECT_FLOAT_EQ(batchSet.bounds.m_Max.x, 110.0f);
    const uint8_t* bytes = VertexBytes();
    float position[3];
    // Vertex 6 is corner 2 of the second quad: (10, 10) moved by 100 in x gives (110, 10).
    std::memcpy(position, bytes + 6 * 24, 12);
    EXPECT_EQ(position[0], 110.0f);
    EXPECT_EQ(position[1], 10.0f);
    // No colour channel: white under the record colour.
    EXPECT_EQ(bytes[4 * 24 + 12], 255);
    // The colour follows the 12 position bytes; green is 0.5 * 255 = 127.5, stored as 128.
    EXPECT_EQ(bytes[4 * 24 + 13], 128);
    EXPECT_EQ(bytes[4 * 24 + 14], 0);
    float uv[2];
    std::memcpy(uv, bytes + 2 * 24 + 16, 8);
    EXPECT_EQ(uv[0], 1.0f);
    const uint16_t* indices = Indices();
    EXPECT_EQ(indices[5], 3);
    // The second quad starts at vertex 4, so its indices 0 to 3 become 4 to 7.
    EXPECT_EQ(indices[6], 4);
    EXPECT_EQ(indices[11], 7);
}

TEST_F(CanvasGeometryJobsTest, LinearColourSpaceConvertsVertexColoursBeforePacking)
{
    ScopedPlayerSettings settings;
    const uint8_t grey[4] = { 128, 128, 128, 255 };
    AddRecord(MakeQuad(0, 0, grey));
    settings.Get().m_ActiveColorSpace = 1;
    Build();
    // 128 / 255 in linear space is 0.2158: 55 once packed.
    EXPECT_EQ(VertexBytes()[12], 55);
    EXPECT_EQ(VertexBytes()[15], 255);
    settings.Get().m_ActiveColorSpace = 0;
    // The same mesh gives 128 again, so the conversion happens while writing and leaves the mesh's
    // own colours alone.
    Build();
    EXPECT_EQ(VertexBytes()[12], 128);
}

TEST_F(CanvasGeometryJobsTest, WithoutMappedMemoryNothingIsWrittenButEveryReferenceIsReleased)
{
    Mesh* mesh = MakeQuad(0, 0, nullptr);
    AddRecord(mesh);
    AddRecord(mesh);
    // Taken after both records hold the mesh; the references instructions add during a build must
    // be gone again once it completes.
    const int32_t references = mesh->GetSharedData().GetRefCount();
    device->refuseMapping = true;
    Build();
    EXPECT_EQ(mesh->GetSharedData().GetRefCount(), references);
    // Batches are built before the geometry is written, so a refused mapping does not change the
    // draw calls.
    EXPECT_EQ(batchSet.drawCallCount, 1);
    EXPECT_EQ(Indices()[3], 0);

    device->refuseMapping = false;
    Build();
    EXPECT_EQ(mesh->GetSharedData().GetRefCount(), references);
    EXPECT_EQ(Indices()[5], 3);
}

TEST_F(CanvasGeometryJobsTest, RecordsThatDrawNothingMakeNoInstruction)
{
    AddRecord(MakeQuad(0, 0, nullptr), 0);
    const uint8_t clear[4] = { 255, 255, 255, 0 };
    AddRecord(MakeQuad(20, 0, clear)).cullTransparent = 1;
    AddRecord(MakeQuad(40, 0, nullptr)).cull = 1;
    AddRecord(MakeQuad(60, 0, nullptr)).inheritedAlpha = 0.0f;
    AddRecord(MakeQuad(80, 0, nullptr)).materials[0] = 0;
    Build();
    // The totals still count 20 vertices and 30 indices, so buffers exist although no batch uses
    // them.
    EXPECT_NE(batchSet.buffers, nullptr);
    EXPECT_TRUE(batchSet.batches.empty());

    UIInstruction instruction;
    EXPECT_TRUE(IsMeshFullyTransparent(*records[1].meshData));
    EXPECT_FALSE(IsMeshFullyTransparent(*records[0].meshData));
    CanvasRenderData flatLine = records[2];
    // The copied record was culled, which alone would make BuildInstruction fail and hide the
    // effect of the empty rectangle.
    flatLine.cull = 0;
    flatLine.lanes[4] = flatLine.lanes[0];
    EXPECT_FALSE(BuildInstruction(instruction, flatLine, 0, true));
    EXPECT_TRUE(BuildInstruction(instruction, flatLine, 0, false));
    // A successful BuildInstruction took one more reference on the mesh data, which the caller has
    // to give back.
    instruction.meshData->Release();
}

// The main queue is rebuilt with 4 workers, so this runs in a process of its own: it prints a
// digest of the batches and bytes without workers and with them.
TEST_F(CanvasGeometryJobsTest, DISABLED_ChildDigestForWorkerCounts)
{
    ShutdownJobSystem();
    ShutdownJobQueues();
    std::vector<Mesh*> quads;
    for (int32_t i = 0; i < 8; ++i)
        quads.push_back(MakeQuad(float(i % 4) * 7, float(i / 4) * 7, nullptr));
    // With at least 1024 records per range, 3000 records give at most two generation ranges.
    for (int32_t i = 0; i < 3000; ++i)
    {
        CanvasRenderData& record = AddRecord(quads[static_cast<size_t>(i % 8)]);
        record.matrix.SetTranslate(Vector3f(float(i % 50) * 13, float(i / 50) * 13, 0));
        // Neighbours get different textures, and some overlap: record 3 covers x 60 to 70, y 0 to
        // 10, and record 4 covers x 52 to 62, y 7 to 17. The digest therefore depends on the depth
        // sort too.
        record.texture.m_ID = static_cast<uint32_t>(i % 3 + 1);
    }
    for (CanvasRenderData& record : records)
        UpdateCanvasBounds(record);
    for (int32_t workers : { 0, 4 })
    {
        // The queues were shut down above, so the first pass runs without workers; only the second
        // creates a queue, and destroys it after printing.
        if (workers > 0)
            CreateJobQueue("Vorel Job System", "Worker Thread", workers);
        Build();
        uint64_t digest = 1469598103934665603ull;
        auto mix = [&digest](const void* data, size_t size) {
            // Each byte is xored in before the multiplication, so the same bytes in another order
            // give another digest.
            for (size_t i = 0; i < size; ++i)
                digest = (digest ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211ull;
        };
        mix(batchSet.batches.data(), batchSet.batches.size() * sizeof(CanvasBatch));
        for (int32_t d = 0; d < batchSet.drawCallCount; ++d)
            mix(&batchSet.drawCalls[static_cast<size_t>(d)].range, sizeof(DrawBuffersRange));
        mix(VertexBytes(), vertexTotal * batchSet.stride);
        mix(Indices(), indexTotal * 2);
        printf("workers%d=%d:%llx\n", workers, batchSet.drawCallCount, static_cast<unsigned long long>(digest));
        if (workers > 0)
            DestroyJobQueue();
    }
    // Brings the job system back before TearDown, where releasing the batch set waits for jobs.
    InitializeJobSystem();
}

TEST(CanvasGeometryJobs, WorkerCountsGiveTheSameBatchesAndBytes)
{
    ChildProcessResult child = RunTestInChildProcess("CanvasGeometryJobsTest.DISABLED_ChildDigestForWorkerCounts");
    ASSERT_EQ(child.exitCode, 0) << child.output;
    const size_t none = child.output.find("workers0=");
    const size_t four = child.output.find("workers4=");
    ASSERT_NE(none, std::string::npos) << child.output;
    ASSERT_NE(four, std::string::npos) << child.output;
    // Skips the nine characters of the label and stops at the line end, leaving the draw call
    // count, a colon and the digest.
    const std::string first = child.output.substr(none + 9, child.output.find('\n', none) - none - 9);
    const std::string second = child.output.substr(four + 9, child.output.find('\n', four) - four - 9);
    EXPECT_EQ(first, second);
    // Matches only at the very start, so a count of 0 fails while 10 passes; otherwise two empty
    // builds would compare equal.
    EXPECT_NE(first.rfind("0:", 0), 0u) << "the scene draws";
}
}
