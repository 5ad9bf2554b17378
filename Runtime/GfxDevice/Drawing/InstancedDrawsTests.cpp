/*
 * Drives the instanced drawing paths against a recording device and checks what reaches it. The
 * fixture installs an InstancedDrawDevice, sets the global instancing flags and describes one
 * buffer of object-to-world matrices by hand. Tests of render loop batches then build nodes with
 * MakeBatch, call Draw and compare the recorded uploads, remaps, draws and base instance IDs. Each
 * node's x translation equals its index, so an upload's bytes show which instances it holds and in
 * what order. The flags are process-wide state, which is why the fixture saves them before a test
 * and puts instancing back on or off afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/Drawing/InstancedDraws.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/Rendering/DrawRecordingDevice.h"
#include "Runtime/Utilities/FixedBlockPool.h"

namespace
{
using namespace Instancing;

// The high 32 bits of a buffer key hold its size, here 4096 bytes, and the low bits tell buffers
// apart. The remap checks read the size back with a shift by 32.
const uint64_t kBufferKey = (uint64_t(4096) << 32) | 0x1234u;

// Keeps what the instanced paths hand the device: staging sizes and keys, the filled bytes, the
// size remaps and the first instance each draw's per-draw sheet names.
class InstancedDrawDevice : public DrawRecordingDevice
{
public:
    struct Upload
    {
        uint64_t key;
        std::vector<uint8_t> bytes;
    };

    void RemapConstantBuffers(const uint64_t*, const uint64_t* toKeys, size_t count, int32_t instanceCount) override
    {
        // The count is stored on every call but the size only when there is a key to read, so the
        // two vectors line up only while count is above zero. Only the first key matters here,
        // since the fixture's layout has a single buffer.
        remapCounts.push_back(instanceCount);
        if (count > 0)
            remapSizes.push_back(uint32_t(toKeys[0] >> 32));
    }
    void AllocateConstantBufferUpdates(void** out, const uint64_t* keys, const size_t* sizes, size_t count) override
    {
        for (size_t i = 0; i < count; ++i)
            stagingSizes.push_back(sizes[i]);
        (void)keys;
        // The base class still has to run, because the caller fills the memory returned through
        // out.
        DrawRecordingDevice::AllocateConstantBufferUpdates(out, keys, sizes, count);
    }
    void SetConstantBufferData(uint64_t key, const void* data, size_t size) override
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        // The bytes are copied because the expectations run after the draw call, when the staging
        // memory may already be freed.
        uploads.push_back(Upload { key, std::vector<uint8_t>(bytes, bytes + size) });
    }
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override
    {
        const int32_t offset = properties.FindFloatProperty(GetBaseInstanceIDName());
        // A sheet without the base instance property records -1, which no expected value can
        // equal, since those are an instance index plus 0.5.
        float value = -1.0f;
        if (offset >= 0)
            std::memcpy(&value, properties.GetValueBuffer() + offset, sizeof(value));
        baseInstanceIDs.push_back(value);
        DrawRecordingDevice::SetShaderPropertiesCopied(properties);
    }
    void SetTransformWindingFlip(bool flip) override { windingFlips.push_back(flip); }

    std::vector<int32_t> remapCounts;
    std::vector<uint32_t> remapSizes;
    std::vector<size_t> stagingSizes;
    std::vector<Upload> uploads;
    std::vector<float> baseInstanceIDs;
    std::vector<bool> windingFlips;
};

GraphicsCaps MakeCaps()
{
    GraphicsCaps caps;
    caps.shaderCapabilities = kShaderCapabilityInstancing;
    caps.maxUniformBlockSize = 65536;
    return caps;
}

uint32_t s_SetupCalls = 0;

MeshRenderingData s_MeshData;

bool SetupQuad(const MeshRenderingData&, int32_t, int32_t subMesh, MeshBuffers&, DrawBuffersRange& range)
{
    ++s_SetupCalls;
    range.indexCount = 6;
    // Sub-mesh 1 starts at byte 12 and sub-mesh 0 at byte 0, so the range of a recorded draw shows
    // which sub-mesh it was set up for.
    range.firstIndexByte = subMesh * 12;
    return true;
}

// Stands for a mesh that can't be drawn: the range stays untouched and the result is false, but
// the call is still counted.
bool SetupNothing(const MeshRenderingData&, int32_t, int32_t, MeshBuffers&, DrawBuffersRange&)
{
    ++s_SetupCalls;
    return false;
}

class InstancedDrawTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Read before InitFlagsFor overwrites the global flags, so that TearDown knows whether
        // instancing was on.
        m_Flags = GetFlags();
        device = new InstancedDrawDevice();
        InitializeGfxDevice(device);
        InitFlagsFor(MakeCaps(), kGfxRendererMetal);
        s_SetupCalls = 0;
        // One buffer holding each instance's object-to-world matrix.
        InitPropsLayout(layout);
        layout.maxInstances = 500;
        layout.runtimeSized = 1;
        layout.builtinMask = 1u << kBuiltinObjectToWorld;
        const BuiltinProperty& objectToWorld = GetBuiltinProperty(kBuiltinObjectToWorld);
        // One 4x4 float matrix at offset 0: 16 components of 4 bytes give 64 bytes, equal to the
        // stride, so instances lie back to back. The format byte has the data type in its low four
        // bits and the kind above them, as MakeFormat builds it.
        layout.properties.push_back(InstancedProperty { objectToWorld.nameId, 0, kBuiltinObjectToWorld, uint8_t(kDataFloat32 | (kKindMatrix << 4)), 16, 0, 64 });
        layout.cbKeys.push_back(kBufferKey);
        // Buffer 0 ends with property 0. This is the entry FindLastProperties would compute, and
        // it has to be set by hand because the layout isn't built from programs.
        layout.cbLastProperty.push_back(0);
    }
    void TearDown() override
    {
        // The queue goes before the device, so nothing it still holds outlives the device it was
        // used with.
        nodeQueue.reset();
        DestroyGfxDevice();
        if (m_Flags == 0)
            SetEnabled(false);
        else
            InitFlagsFor(MakeCaps(), kGfxRendererMetal);
    }

    // count nodes translated by their index along x, with sub-mesh subMeshOf(i).
    template<class SubMeshOf>
    void MakeBatch(uint32_t count, SubMeshOf subMeshOf)
    {
        // Every node shares s_MeshData and differs only in translation, so the sub-mesh is the
        // only thing here that can split a batch.
        nodes.assign(count, RenderNode());
        entries.assign(count, InstanceEntry {});
        for (uint32_t i = 0; i < count; ++i)
        {
            nodes[i].worldMatrix.Get(0, 3) = float(i);
            nodes[i].meshData = &s_MeshData;
            entries[i].node.nodeIndex = i;
            entries[i].node.subMeshIndex = subMeshOf(i);
        }
        // The queue is constructed on the vector's storage, which the assign above may have moved,
        // so each batch needs a new one.
        nodeQueue.reset(new RenderNodeQueue(nodes.data(), count));
    }
    void Draw(DrawSetupCallback setup = SetupQuad)
    {
        DrawRenderLoopBatch(layout, *nodeQueue, entries.data(), uint32_t(entries.size()), 0, setup);
        nodeQueue->SyncDependencies();
    }
    // x translation of instance k in an upload.
    static float Translation(const InstancedDrawDevice::Upload& upload, uint32_t k)
    {
        // Matrices are stored column by column, so row 0 of column 3 is float 12, at byte 48. For
        // k = 2 the read starts at 2 * 64 + 48 = 176.
        float value;
        std::memcpy(&value, upload.bytes.data() + k * 64 + 12 * 4, sizeof(value));
        return value;
    }

    InstancedDrawDevice* device = nullptr;
    PropsLayout layout;
    std::vector<RenderNode> nodes;
    std::vector<InstanceEntry> entries;
    std::unique_ptr<RenderNodeQueue> nodeQueue;
    uint32_t m_Flags = 0;
};

// With room for 500 instances, 700 equal nodes need two fills and two draws, of 500 and 200. The
// second upload starts again at element 0 but holds node 500 there and node 699 at element 199.
TEST_F(InstancedDrawTest, EqualNodesFillAndDrawInBlocksOfTheMaximum)
{
    const struct { uint32_t nodes; std::vector<uint32_t> fills; } cases[] = {
        { 3, { 3 } },
        { 700, { 500, 200 } },
    };
    for (const auto& c : cases)
    {
        device->draws.clear();
        device->uploads.clear();
        device->baseInstanceIDs.clear();
        device->stagingSizes.clear();
        MakeBatch(c.nodes, [](uint32_t) { return 0u; });
        Draw();
        ASSERT_EQ(device->uploads.size(), c.fills.size()) << c.nodes;
        ASSERT_EQ(device->draws.size(), c.fills.size()) << c.nodes;
        uint32_t first = 0;
        for (size_t f = 0; f < c.fills.size(); ++f)
        {
            const uint32_t n = c.fills[f];
            EXPECT_EQ(device->uploads[f].bytes.size(), size_t(n) * 64) << c.nodes;
            EXPECT_EQ(device->stagingSizes[f], size_t(n) * 64) << c.nodes;
            // Each block holds its own instances from element 0.
            EXPECT_FLOAT_EQ(Translation(device->uploads[f], 0), float(first)) << c.nodes;
            EXPECT_FLOAT_EQ(Translation(device->uploads[f], n - 1), float(first + n - 1)) << c.nodes;
            EXPECT_EQ(device->draws[f].ranges[0].instanceCount, int32_t(n)) << c.nodes;
            EXPECT_EQ(device->draws[f].ranges[0].firstInstance, 0) << c.nodes;
            EXPECT_EQ(device->draws[f].ranges[0].indexCount, 6) << c.nodes;
            // The base instance ID is the first instance plus a half. Both blocks start at 0, so
            // both sheets hold 0.5.
            EXPECT_FLOAT_EQ(device->baseInstanceIDs[f], 0.5f) << c.nodes;
            first += n;
        }
    }
    // One set-up for the first group; the second block keeps its state.
    EXPECT_EQ(s_SetupCalls, 2u);
}

// Sub-meshes 0, 1, 0, 1, 0 force a new set-up and a separate draw for each node, yet all five
// matrices go up in one buffer of 320 bytes. Each draw finds its matrix through firstInstance and
// the base instance ID, so draw 3 uses instance 3 and the ID 3.5.
TEST_F(InstancedDrawTest, AlternatingSubMeshesShareOneFill)
{
    MakeBatch(5, [](uint32_t i) { return i % 2; });
    Draw();
    ASSERT_EQ(device->uploads.size(), 1u);
    EXPECT_EQ(device->uploads[0].bytes.size(), 5u * 64);
    ASSERT_EQ(device->draws.size(), 5u);
    for (uint32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(device->draws[i].ranges[0].instanceCount, 1) << i;
        EXPECT_EQ(device->draws[i].ranges[0].firstInstance, int32_t(i)) << i;
        EXPECT_EQ(device->draws[i].ranges[0].firstIndexByte, int32_t(i % 2) * 12) << i;
        EXPECT_FLOAT_EQ(device->baseInstanceIDs[i], float(i) + 0.5f) << i;
    }
    EXPECT_EQ(s_SetupCalls, 5u);
}

TEST_F(InstancedDrawTest, GroupsStartANewFillWhenTheBlockIsFull)
{
    // The block size is cut to 4 so that the boundary falls inside the run of sub-mesh 1, which
    // covers nodes 3 to 5. That run is split into 3 and 4-5, and the second part has stateChanged
    // 0 because its sub-mesh is the one already set up.
    layout.maxInstances = 4;
    MakeBatch(6, [](uint32_t i) { return i < 3 ? 0u : 1u; });
    dynamic_array<DrawGroup> groups(kMemTempAlloc);
    BuildDrawGroups(layout, *nodeQueue, entries.data(), 1, 6, groups);
    // Instances 0-2 then 3 fill the block of 4; 4-5 open the next.
    const DrawGroup expected[] = { { 0, 3, 0, 1 }, { 3, 1, 3, 1 }, { 4, 2, 0, 0 } };
    ASSERT_EQ(groups.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(groups[i].start, expected[i].start) << i;
        EXPECT_EQ(groups[i].count, expected[i].count) << i;
        EXPECT_EQ(groups[i].fillOffset, expected[i].fillOffset) << i;
        EXPECT_EQ(groups[i].stateChanged, expected[i].stateChanged) << i;
    }
    Draw();
    ASSERT_EQ(device->uploads.size(), 2u);
    EXPECT_FLOAT_EQ(Translation(device->uploads[1], 0), 4.0f);
    EXPECT_EQ(device->draws.size(), 3u);
}

TEST_F(InstancedDrawTest, FailedSetUpSkipsGroupsUntilTheNextSetUp)
{
    MakeBatch(3, [](uint32_t) { return 0u; });
    Draw(SetupNothing);
    EXPECT_TRUE(device->draws.empty());
    // The buffers are still filled and handed over, so the staging memory is freed.
    EXPECT_EQ(device->uploads.size(), 1u);
}

// A draw remaps the buffer twice: first to a size that fits the instances, then back to the
// program's own. Metal gets the exact 33 * 64 = 2112 bytes, while the OpenGL ES case raises 33
// instances to 64. The staging memory covers just the 33 real instances in both cases.
TEST_F(InstancedDrawTest, RuntimeSizedBuffersAreSizedPerRenderer)
{
    const struct { int32_t renderer; uint32_t keySize; int32_t remapCount; } cases[] = {
        { kGfxRendererMetal, 33 * 64, 33 },
        // 64 instances of 64 bytes is 4096, already a multiple of 2 KB.
        { kGfxRendererOpenGLES3x, 4096, 64 },
    };
    for (const auto& c : cases)
    {
        // The flags are set again in each round because the renderer number decides between exact
        // sizes and buckets.
        InitFlagsFor(MakeCaps(), c.renderer);
        device->remapCounts.clear();
        device->remapSizes.clear();
        device->stagingSizes.clear();
        MakeBatch(33, [](uint32_t) { return 0u; });
        Draw();
        ASSERT_EQ(device->remapCounts.size(), 2u) << c.renderer;
        EXPECT_EQ(device->remapCounts[0], c.remapCount) << c.renderer;
        EXPECT_EQ(device->remapSizes[0], c.keySize) << c.renderer;
        // Afterwards the programs' own sizes are back.
        EXPECT_EQ(device->remapCounts[1], 0) << c.renderer;
        EXPECT_EQ(device->remapSizes[1], uint32_t(kBufferKey >> 32)) << c.renderer;
        EXPECT_EQ(device->stagingSizes[0], 33u * 64) << c.renderer;
    }
}

TEST_F(InstancedDrawTest, BucketSizesRoundUpToTwoKilobytes)
{
    InitFlagsFor(MakeCaps(), kGfxRendererOpenGLES3x);
    // The last instance takes only its 64 used bytes rather than a whole stride: 63 * 80 + 64 =
    // 5104, and the next multiple of 2048 is 6144. Staging for the 33 real instances follows the
    // same rule: 32 * 80 + 64 = 2624.
    layout.properties[0].stride = 80;   // 64 instances of 80 bytes: 5104 bytes, 6144 rounded
    MakeBatch(33, [](uint32_t) { return 0u; });
    Draw();
    ASSERT_FALSE(device->remapSizes.empty());
    EXPECT_EQ(device->remapSizes[0], 6144u);
    EXPECT_EQ(device->stagingSizes[0], size_t(32) * 80 + 64);
}

// Here the matrices come from a property sheet instead of render nodes, and the length of the
// array gives the number of instances. Three matrices with a maximum of 2 make draws of 2 and 1.
TEST_F(InstancedDrawTest, DrawAPIDrawsTheSheetsMatrixArray)
{
    static FastPropertyName s_Matrices;
    if (s_Matrices.index < 0)
        s_Matrices.Init("vorel_ObjectToWorldArray");
    layout.maxInstances = 2;
    MeshBuffers buffers;
    DrawBuffersRange range;
    range.indexCount = 6;

    // Without the matrix array: the per-draw values and nothing drawn.
    ShaderPropertySheet* empty = NewObjectWithLabel<ShaderPropertySheet>(kMemShader, kMemShader);
    DrawAPIInstanced(layout, empty, DrawAPILighting(), buffers, range);
    EXPECT_EQ(device->boundSheets.size(), 1u);
    EXPECT_TRUE(device->draws.empty());
    EXPECT_TRUE(device->uploads.empty());
    empty->Release();

    ShaderPropertySheet* sheet = NewObjectWithLabel<ShaderPropertySheet>(kMemShader, kMemShader);
    std::vector<Matrix4x4f> matrices(3);
    for (int32_t i = 0; i < 3; ++i)
    {
        matrices[i].SetIdentity();
        matrices[i].Get(0, 3) = float(10 + i);
    }
    sheet->SetArray(s_Matrices.index, kShaderPropertyMatrix, matrices.data(), 3);
    layout.properties[0].nameId = s_Matrices.index;
    // Without the built-in mark the property is looked up in the sheet by nameId, where SetArray
    // has just stored the matrices.
    layout.properties[0].builtin = kNotBuiltin;
    DrawAPIInstanced(layout, sheet, DrawAPILighting(), buffers, range);
    sheet->Release();
    ASSERT_EQ(device->draws.size(), 2u);
    EXPECT_EQ(device->draws[0].ranges[0].instanceCount, 2);
    EXPECT_EQ(device->draws[1].ranges[0].instanceCount, 1);
    ASSERT_EQ(device->uploads.size(), 2u);
    // Element 1 of the first block is matrix 1, translated by 11. The second block starts with
    // matrix 2, translated by 12.
    EXPECT_FLOAT_EQ(Translation(device->uploads[0], 1), 11.0f);
    EXPECT_FLOAT_EQ(Translation(device->uploads[1], 0), 12.0f);
    // The matrices only translate and so mirror nothing, which leaves both recorded flips false.
    EXPECT_EQ(device->windingFlips, std::vector<bool>({ false, false }));
}

// A runtime-sized layout gets one upload for its full maximum, 100 * 64 = 6400 bytes. With
// runtimeSized cleared the call returns false, and the upload count stays at 1.
TEST_F(InstancedDrawTest, WarmUpBuffersNeedRuntimeSizing)
{
    layout.maxInstances = 100;
    EXPECT_TRUE(PrepareWarmupBuffers(layout));
    ASSERT_EQ(device->uploads.size(), 1u);
    EXPECT_EQ(device->uploads[0].bytes.size(), 100u * 64);
    layout.runtimeSized = 0;
    EXPECT_FALSE(PrepareWarmupBuffers(layout));
    EXPECT_EQ(device->uploads.size(), 1u);
}
}

TEST(InstancedRendererPools, EachInstancedKindHasItsOwnPoolOf320ByteAlignedBlocks)
{
    FixedBlockPool* pools[2] = { GetIntermediateRendererPool(kInstancedMeshRendererPool), GetIntermediateRendererPool(kIndirectMeshRendererPool) };
    ASSERT_NE(pools[0], nullptr);
    ASSERT_NE(pools[1], nullptr);
    EXPECT_NE(pools[0], pools[1]);
    for (FixedBlockPool* pool : pools)
    {
        EXPECT_EQ(pool->GetBlockSize(), 320u);
        // A chunk of 20480 bytes holds exactly 64 blocks of 320.
        EXPECT_EQ(pool->GetChunkSize(), 20480u);
        void* first = pool->AllocateBlock();
        void* second = pool->AllocateBlock();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first, second);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(second) % 16, 0u);
        // Blocks go back to their pool and are reused.
        pool->Free(second);
        EXPECT_EQ(pool->AllocateBlock(), second);
        pool->Free(second);
        pool->Free(first);
    }
    // Both ends just outside the valid range must give null rather than index past the pools.
    for (int32_t kind : { -1, int32_t(kIntermediateRendererPoolCount) })
        EXPECT_EQ(GetIntermediateRendererPool(kind), nullptr) << kind;
}
