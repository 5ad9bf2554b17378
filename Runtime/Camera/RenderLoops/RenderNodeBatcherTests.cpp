/*
 * Drives the batcher on a null device with nodes whose callbacks write strings into s_Draws, then
 * compares those strings with the expected calls. Most tests build nodes through AddNode and
 * either let Run open a pass, queue every node and flush, or make these calls themselves where
 * their order matters. s_Draws is shared by the whole file and grows until it is cleared, which
 * SetUp does before each fixture test. The last test stands outside the fixture: it applies a pass
 * on its own test device and checks keywords and the property layout instead of draws.
 */
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/GfxDevice/Drawing/Instancing.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"
#include "Runtime/Testing/Rendering/ProgramTestDevice.h"

namespace
{
// What the draw callbacks were asked to draw, as "single 2", "alt 2" or "batch A 0 1 dyn".
std::vector<std::string> s_Draws;

bool DrawSingle(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t, int32_t)
{
    s_Draws.push_back("single " + std::to_string(nodeIndex));
    return true;
}

bool DrawAlternative(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t, int32_t)
{
    s_Draws.push_back("alt " + std::to_string(nodeIndex));
    return true;
}

// Entries are joined in batch order, so an expected string also checks that nodes are handed over
// in the order they were added.
void RecordBatch(const char* type, const RenderNodeBatch& batch)
{
    std::string text = std::string("batch ") + type;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
    for (uint32_t i = 0; i < batch.entryCount; ++i)
        text += " " + std::to_string(batch.entries[i].nodeIndex);
#pragma GCC diagnostic pop
    s_Draws.push_back(text + (batch.dynamicBatching ? " dyn" : ""));
}

// Two functions rather than one, because the batched callback is part of what tells renderer types
// apart; the letter shows which one was called.
void DrawBatchA(const RenderNodeQueue&, const RenderNodeBatch& batch, uint32_t) { RecordBatch("A", batch); }
void DrawBatchB(const RenderNodeQueue&, const RenderNodeBatch& batch, uint32_t) { RecordBatch("B", batch); }

class RenderNodeBatcherTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Draws.clear();
        // The batcher's constructor is given no device although the class holds a reference to
        // one, so a device has to be in place before a test builds a batcher.
        InitializeGfxDevice(NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice));
    }
    void TearDown() override { DestroyGfxDevice(); }

    // A node of renderer type A (mesh) or B (sprite) that may batch dynamically.
    RenderNode& AddNode(bool typeB = false, float lodFade = 0.0f)
    {
        // The reference points into a vector and dies when a later AddNode makes it grow, so tests
        // use it at once or go through m_Nodes afterwards.
        RenderNode& node = m_Nodes.emplace_back();
        node.rendererFlags = typeB ? kRendererSprite : kRendererMesh;
        // Both types share this single draw; they differ in renderer flags and batched callback.
        node.drawCallback = DrawSingle;
        node.drawBatchedCallback = typeB ? DrawBatchB : DrawBatchA;
        node.capabilityFlags = kRenderNodeDynamicBatching;
        node.lodFade = lodFade;
        return node;
    }

    // Adds every node with the batcher over them, then flushes.
    std::vector<std::string> Run(bool noBatching, ShaderBatchingMode mode = kShaderBatchingAllowed, int32_t channels = 1)
    {
        // The queue is given the vector's storage and size, so it is built only after the test has
        // added its nodes.
        RenderNodeQueue queue(m_Nodes.data(), static_cast<uint32_t>(m_Nodes.size()));
        RenderNodeBatcher batcher(nullptr, queue, true, false, noBatching);
        batcher.BeginPass(channels, false, mode);
        for (uint32_t i = 0; i < m_Nodes.size(); ++i)
            batcher.Add(BatchDrawEntry { i, 0 });
        // The destructor draws nothing, so without this call the last open batch would be missing
        // from the record.
        batcher.Flush();
        // Returns a copy of the whole record. A second Run in one test appends to it, so such
        // tests clear s_Draws in between.
        return s_Draws;
    }

    std::vector<RenderNode> m_Nodes;
};
}

TEST_F(RenderNodeBatcherTest, ConsecutiveNodesOfOneTypeShareOneBatchedDraw)
{
    for (int i = 0; i < 3; ++i)
        AddNode();
    EXPECT_EQ(Run(false), (std::vector<std::string> { "batch A 0 1 2 dyn" }));
}

TEST_F(RenderNodeBatcherTest, NoBatchingDrawsEveryItemAloneWithTheAlternativeDrawWhenGiven)
{
    AddNode();
    AddNode().drawAlternativeCallback = DrawAlternative;
    AddNode();
    EXPECT_EQ(Run(true), (std::vector<std::string> { "single 0", "alt 1", "single 2" }));
}

// Node 2 brings other flags and another batched callback, so 0 and 1 go out before it is queued; 2
// and 3 wait for the Flush in Run.
TEST_F(RenderNodeBatcherTest, RendererTypeChangeFlushesTheOpenBatch)
{
    AddNode();
    AddNode();
    AddNode(true);
    AddNode(true);
    EXPECT_EQ(Run(false), (std::vector<std::string> { "batch A 0 1 dyn", "batch B 2 3 dyn" }));
}

TEST_F(RenderNodeBatcherTest, ShaderBatchingModeDecidesWhichNodesDrawAlone)
{
    AddNode();
    AddNode();
    // The faded node sits in the middle, so drawing it alone must also split its neighbours into 0
    // 1 and 3 4.
    AddNode(false, 0.5f);
    AddNode();
    AddNode();
    // Mode 2 sends only the faded node alone; mode 1 never batches; a lone pending item draws
    // through the single draw.
    EXPECT_EQ(Run(false, kShaderBatchingNotWithLODFade), (std::vector<std::string> { "batch A 0 1 dyn", "single 2", "batch A 3 4 dyn" }));
    s_Draws.clear();
    EXPECT_EQ(Run(false, kShaderBatchingNever), (std::vector<std::string> { "single 0", "single 1", "single 2", "single 3", "single 4" }));
    s_Draws.clear();
    // Without its dynamic batching flag node 1 draws alone. That leaves node 0 as the only pending
    // item, so it goes through the single draw, while node 2 batches despite its fade because the
    // default mode ignores it.
    m_Nodes[1].capabilityFlags = 0;
    EXPECT_EQ(Run(false), (std::vector<std::string> { "single 0", "single 1", "batch A 2 3 4 dyn" }));
}

TEST_F(RenderNodeBatcherTest, PassWithoutPositionChannelOrFailedPass)
{
    AddNode();
    AddNode();
    // A pass whose channel mask lacks bit 0 still draws, one node at a time.
    EXPECT_EQ(Run(false, kShaderBatchingAllowed, 2), (std::vector<std::string> { "single 0", "single 1" }));
    s_Draws.clear();
    EXPECT_TRUE(Run(false, kShaderBatchingAllowed, -1).empty());
}

TEST_F(RenderNodeBatcherTest, ForbiddenDynamicBatchingIsHandedToTheBatchedDraw)
{
    AddNode();
    AddNode();
    RenderNodeQueue queue(m_Nodes.data(), 2);
    RenderNodeBatcher batcher(nullptr, queue, true, false, false);
    batcher.BeginPass(1, true, kShaderBatchingAllowed);
    batcher.Add(BatchDrawEntry { 0, 0 });
    batcher.Add(BatchDrawEntry { 1, 0 });
    // A new pass ends the batch of the last one; an index outside the queue is ignored.
    batcher.BeginPass(1, false, kShaderBatchingAllowed);
    batcher.Add(BatchDrawEntry { 7, 0 });
    batcher.Flush();
    // The second pass allows dynamic batching, yet " dyn" is absent: the pending items are drawn
    // under the flags of the pass they were queued in.
    EXPECT_EQ(s_Draws, (std::vector<std::string> { "batch A 0 1" }));
}

TEST_F(RenderNodeBatcherTest, PushedBuiltinsEndTheBatchAndReachTheDevice)
{
    AddNode();
    AddNode();
    int32_t index = -1;
    // Stops the test on failure, since index is used below to read the device's vectors and -1
    // would be out of range.
    ASSERT_TRUE(FindBuiltinVector("vorel_LightmapST", &index));
    RenderNodeQueue queue(m_Nodes.data(), 2);
    RenderNodeBatcher batcher(nullptr, queue, true, false, false);
    batcher.BeginPass(1, false, kShaderBatchingAllowed);
    batcher.Add(BatchDrawEntry { 0, 0 });
    const Vector4f value(2, 3, 4, 5);
    batcher.PushBuiltinVectors(index, &value, 1);
    // Node 0 was queued under the old values, so it is drawn before the new ones are written.
    EXPECT_EQ(s_Draws, (std::vector<std::string> { "single 0" }));
    EXPECT_EQ(GetGfxDevice().GetBuiltinParamValues().vectors[index], value);
    // The vector is written to the device and also kept in the sheet, which makes the count 1
    // until the next Add takes it.
    EXPECT_EQ(batcher.GetBatchProperties().GetPropertyCount(), 1);
    // The next item takes the values with it.
    batcher.Add(BatchDrawEntry { 1, 0 });
    EXPECT_EQ(batcher.GetBatchProperties().GetPropertyCount(), 0);
    batcher.Flush();
    EXPECT_EQ(s_Draws.back(), "single 1");
}

TEST_F(RenderNodeBatcherTest, WorldTransformSignFollowsTheWinding)
{
    int32_t index = -1;
    ASSERT_TRUE(FindBuiltinVector("vorel_WorldTransformParams", &index));
    GfxDevice& device = GetGfxDevice();
    SetWorldTransformSign(device, true);
    EXPECT_EQ(device.GetBuiltinParamValues().vectors[index].w, -1.0f);
    // The mirrored case ran first, so this check passes only if the call overwrites the -1 left
    // behind.
    SetWorldTransformSign(device, false);
    EXPECT_EQ(device.GetBuiltinParamValues().vectors[index].w, 1.0f);
}

TEST(RenderNodeBatcher, ApplyPassPicksTheInstancingVariantWhenMaterialPassAndNodeAllowIt)
{
    ScopedProgramTestDevice device(kGfxRendererNull);
    SerializedPass record;
    record.m_State.m_Name = "MAIN";
    // Bits 1 and 2, a mask of 6, match the two m_Programs slots filled below.
    record.m_ProgramMask = (1u << 1) | (1u << 2);
    record.m_Programs[1].m_SubPrograms.push_back(SerializedSubProgram());
    record.m_Programs[2].m_SubPrograms.push_back(SerializedSubProgram());
    SerializedSubShader subShader;
    subShader.m_Passes.push_back(record);
    SerializedShader parsed;
    parsed.m_Name = "Test/BatcherPass";
    parsed.m_SubShaders.push_back(subShader);
    dynamic_array<PPtr<Shader> > dependencies(kMemTempAlloc);
    Tintrix::RuntimeShader* runtime = Tintrix::RuntimeShader::CreateFromSerialized(parsed, dependencies, true, nullptr);
    ASSERT_EQ(runtime->GetSubShaderCount(), 1);
    Tintrix::Pass& pass = *runtime->GetSubShader(0).GetPass(0);

    struct Case
    {
        bool deviceInstances, materialInstances, passInstances, passProcedural, noBatching;
        uint32_t nodeCapabilities;
        int32_t keyword;   // -1 none
    };
    const uint32_t kBoth = kRenderNodeInstancing | kRenderNodeProceduralInstancing;
    // Rows two and three reach the procedural variant in different ways: in one the material flag
    // is off, in the other the node lacks kRenderNodeInstancing. The last four each fail one
    // condition, in order pass variants, batching, device support and node capability, and expect
    // no keyword.
    const Case cases[] = {
        { true, true, true, false, false, kBoth, kShaderKeywordInstancingOn },
        { true, false, true, true, false, kBoth, kShaderKeywordProceduralInstancingOn },
        { true, true, true, true, false, kRenderNodeProceduralInstancing, kShaderKeywordProceduralInstancingOn },
        { true, true, false, false, false, kBoth, -1 },
        { true, true, true, false, true, kBoth, -1 },    // batching off turns instancing off
        { false, true, true, true, false, kBoth, -1 },
        { true, true, true, false, false, kRenderNodeDynamicBatching, -1 },
    };
    // The switch is global, so its value is kept and put back after the loop for the tests that
    // follow.
    const bool wasEnabled = Instancing::IsEnabled();
    RenderNode node;
    RenderNodeQueue queue(&node, 1);
    for (const Case& c : cases)
    {
        // Set before the batcher is built, because m_Instancing takes the device's support into
        // account.
        Instancing::SetEnabled(c.deviceInstances);
        SharedMaterialData material(kMemMaterial);
        material.flags = c.materialInstances ? SharedMaterialData::kInstancingVariants : 0;
        pass.m_HasInstancingVariant = c.passInstances;
        pass.m_HasProceduralInstancingVariant = c.passProcedural;
        ShaderPassContext context;
        // Rows that expect another keyword or none thereby check that ApplyPass also turns this
        // one off.
        context.keywords.Enable(kShaderKeywordInstancingOn);   // left over from an earlier pass
        RenderNodeBatcher batcher(nullptr, queue, true, true, c.noBatching);
        const int32_t channels = batcher.ApplyPass(context, material, nullptr, pass, c.nodeCapabilities, false, nullptr);
        EXPECT_NE(channels, -1);
        EXPECT_EQ(batcher.GetPassChannels(), channels);
        // c refers into the array, so &c - cases is the row's index and names the failing case.
        EXPECT_EQ(context.keywords.IsEnabled(kShaderKeywordInstancingOn), c.keyword == kShaderKeywordInstancingOn) << &c - cases;
        EXPECT_EQ(context.keywords.IsEnabled(kShaderKeywordProceduralInstancingOn), c.keyword == kShaderKeywordProceduralInstancingOn) << &c - cases;
        // An instancing pass keeps a layout over the material's values; its programs read no arrays.
        const Instancing::PropsLayout& layout = batcher.GetPropsLayout();
        EXPECT_EQ(layout.sharedSheet, c.keyword == kShaderKeywordInstancingOn ? &material.properties : nullptr) << &c - cases;
        EXPECT_EQ(layout.maxInstances, Instancing::kNoInstancing);
    }
    Instancing::SetEnabled(wasEnabled);
    // pass points into runtime, so this comes after the loop's last use of it.
    DeleteObjectWithLabel(runtime, kMemShader);
}
