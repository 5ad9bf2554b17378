/*
 * Checks which nodes the depth and replacement passes draw, and in what order, against a recorded
 * list of draws. Each test adds nodes, runs a pass over the whole scene or over an object list,
 * and compares strings such as "1/4", node index then sub-mesh. Nodes are numbered in the order
 * they are added, so moving an AddNode call changes the expected strings.
 */
#include "Runtime/Camera/RenderLoops/DepthPasses.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Runtime/Testing/Rendering/RenderPassTestScene.h"

namespace
{
class DepthPassesTest : public RenderPassTest
{
protected:
    void SetUp() override
    {
        RenderPassTest::SetUp();
        if (m_Device == nullptr)
            return;
        // One "SHADOWCASTER" pass means one depth draw per material; the "Opaque" tag value is
        // what the replacement shader is matched on.
        m_Caster = MakeShader({ "FORWARDBASE", "SHADOWCASTER" }, "Opaque");
        m_NoCaster = MakeShader({ "FORWARDBASE" }, "Transparent");
        // Two passes, so a matched material shows up twice in the draws of a replacement pass.
        m_Replacement = MakeShader({ nullptr, nullptr }, "Opaque");
    }

    ShaderReplaceData RenderTypeReplacement() const { return ShaderReplaceData { m_Replacement, Tag("RenderType").id }; }

    Shader* m_Caster = nullptr;
    Shader* m_NoCaster = nullptr;
    Shader* m_Replacement = nullptr;
};
}

TEST_F(DepthPassesTest, DepthPassDrawsOpaqueCastersOnlyWhileReplacementDrawsShadowOnlyNodesAndMatchingTags)
{
    // Queue 2500 is the last one the depth pass takes; the next node, at 2501, is left out.
    AddNode(-2, { { m_Caster, 2500 } });
    AddNode(-3, { { m_Caster, 2501 } });
    AddNode(-4, { { m_NoCaster, 2000 } });
    AddNode(-5, { { m_Caster, 2000 } }, 3);   // casts shadows only
    AddNode(-6, { { nullptr, 2000 } });

    RenderDepthPass(*m_Scene, ShaderReplaceData(), false, m_Context);
    EXPECT_EQ(Draws(), (std::vector<std::string> { "0/0" }));

    // Every pass of the matching sub-shader, whatever the queue; "Transparent" matches nothing.
    Draws().clear();
    RenderReplacementPass(*m_Scene, m_Replacement, Tag("RenderType").id, m_Context);
    EXPECT_EQ(Draws(), (std::vector<std::string> { "0/0", "0/0", "1/0", "1/0", "3/0", "3/0" }));

    // The scene stays with its other holders.
    EXPECT_EQ(m_Scene->GetRefCount(), 1);
}

TEST_F(DepthPassesTest, DepthItemsDrawStaticBatchesFirstThenNearToFarWithTheirSubMeshes)
{
    AddNode(-10, { { m_Caster, 2000 } });
    RenderNode& batched = AddNode(-20, { { m_Caster, 2000 }, { m_Caster, 2000 }, { m_Caster, 2000 } });
    // Three materials share sub-meshes 4 and 5: the third has none of its own and repeats the
    // last, giving 1/4, 1/5, 1/5.
    batched.firstSubMesh = 4;
    batched.subMeshCount = 2;
    AddNode(-5, { { m_Caster, 2000 } });

    RenderDepthPass(*m_Scene, ShaderReplaceData(), true, m_Context);
    // Node 1 is the farthest at -20 but leads as the static batch; after it, -5 comes before -10.
    EXPECT_EQ(Draws(), (std::vector<std::string> { "1/4", "1/5", "1/5", "2/0", "0/0" }));
}

// Replacement items alike in key and sort key draw in their canvas's order, lower first.
TEST_F(DepthPassesTest, ReplacementItemsThatTieDrawInTheirCanvasOrder)
{
    AddNode(-3, { { m_Caster, 2000 } }).canvasSortOrder = 2;
    AddNode(-3, { { m_Caster, 2000 } }).canvasSortOrder = 1;
    dynamic_array<ObjectListEntry> objects(kMemTempJobAlloc);
    for (uint32_t node = 0; node < 2; ++node)
    {
        ObjectListEntry entry {};
        entry.nodeIndex = node;
        // Equal distances leave the canvas order to decide, so node 1 (order 1) precedes node 0
        // (order 2).
        entry.sortDistance = -9.0f;
        objects.push_back(entry);
    }
    RenderReplacementPassForObjects(objects, *m_Scene, RenderTypeReplacement(), m_Context);
    EXPECT_EQ(Draws(), (std::vector<std::string> { "1/0", "1/0", "0/0", "0/0" }));
}

TEST_F(DepthPassesTest, ObjectListPassesSortByTheEntriesAndSplitLongListsIntoJobs)
{
    // Sorting keys compare unsigned: the negative key goes last.
    AddNode(-1, { { m_Caster, 2000 } }).sortingKey = 0xFFFFFFFFu;
    AddNode(-9, { { m_Caster, 2000 } }).sortingKey = 5;
    dynamic_array<ObjectListEntry> objects(kMemTempJobAlloc);
    for (uint32_t node = 0; node < 2; ++node)
    {
        ObjectListEntry entry {};
        entry.nodeIndex = node;
        // Node 1 is farther yet must draw first, because key 5 is below 0xFFFFFFFF; read as
        // signed, that key would be -1 and node 0 would win.
        entry.sortDistance = node == 0 ? -1.0f : -81.0f;
        objects.push_back(entry);
    }
    RenderReplacementPassForObjects(objects, *m_Scene, RenderTypeReplacement(), m_Context);
    EXPECT_EQ(Draws(), (std::vector<std::string> { "1/0", "1/0", "0/0", "0/0" }));

    // 600 entries run as three jobs of 200; each item is drawn once, the nearest first.
    for (uint32_t node = 2; node < 600; ++node)
    {
        AddNode(-1, { { m_Caster, 2000 } });
        ObjectListEntry entry {};
        entry.nodeIndex = node;
        entry.sortDistance = -static_cast<float>(node);
        objects.push_back(entry);
    }
    Draws().clear();
    m_Device->jobsRun = 0;
    RenderDepthPassForObjects(objects, *m_Scene, ShaderReplaceData(), false, m_Context);
    EXPECT_EQ(m_Device->jobsRun, 3);
    // An ASSERT, so that a short list ends the test before element 0 is read.
    ASSERT_EQ(Draws().size(), 600u);
    // Node 0 leads at distance -1 despite having the highest sorting key, so here the distance
    // decides and not the key.
    EXPECT_EQ(Draws()[0], "0/0");
    std::set<std::string> drawn(Draws().begin(), Draws().end());
    // 600 draws with 600 distinct strings rule out an entry repeated or dropped where the list is
    // split.
    EXPECT_EQ(drawn.size(), 600u);

    // Empty lists and queues draw nothing.
    Draws().clear();
    RenderDepthPassForObjects(dynamic_array<ObjectListEntry>(kMemTempJobAlloc), *m_Scene, ShaderReplaceData(), false, m_Context);
    SharedRendererScene* empty = NewObjectWithLabel<SharedRendererScene>(kMemTempJobAlloc, kMemTempJobAlloc);
    RenderDepthPass(*empty, ShaderReplaceData(), false, m_Context);
    empty->Release();
    EXPECT_TRUE(Draws().empty());
}
