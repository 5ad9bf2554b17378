/*
 * Checks which sub-shader a replacement shader contributes to a draw, and that a node queue gives
 * back every reference its nodes hold exactly once. The first part builds small shaders in memory
 * and compares the chosen indices with a table. The second fills a queue with a repeatable mix of
 * nodes, clears or destroys it, and reads the reference counts of records the fixture also holds.
 * The same check runs once more with the job system shut down, in a child process because that
 * state is process-wide.
 */
#include "Runtime/Graphics/Mesh/RenderNode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/Rendering/ScopedGraphicsCaps.h"

namespace
{
ShaderTagID Tag(const char* text)
{
    return ShaderTagID::Intern(text);
}

// Grab passes need no programs; render textures without power-of-two sizes let them run.
class ReplacementSubShaderTest : public ::testing::Test
{
protected:
    void SetUp() override { GetGraphicsCaps().nonPowerOfTwoLevel[1] = 2; }
    void TearDown() override
    {
        // The shaders made by MakeShader live until here, so a test may keep plain pointers to
        // them and need not destroy them itself.
        for (Shader* shader : m_Shaders)
            Object::DestroySingleObject(shader);
    }

    // One sub-shader per value of "RenderType" (null: the tag is missing), each with two grab
    // passes (a lone one is dropped).
    Shader* MakeShader(std::vector<const char*> renderTypes)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
        m_Shaders.push_back(shader);
        SerializedShader& parsed = *shader->GetParsedForm();
        parsed.m_Name = "Test/Replacement";
        for (const char* renderType : renderTypes)
        {
            SerializedPass grab;
            grab.m_Type = kSerializedPassGrab;
            SerializedSubShader subShader;
            subShader.m_Passes.push_back(grab);
            subShader.m_Passes.push_back(grab);
            if (renderType != nullptr)
                subShader.m_Tags.Add(Tag("RenderType"), Tag(renderType));
            parsed.m_SubShaders.push_back(subShader);
        }
        // The parsed form is complete before this call, because the runtime sub-shaders are built
        // from it; a sub-shader added later would not be seen.
        shader->CreateRuntimeShader();
        shader->PostLoadSetup();
        return shader;
    }

    ScopedCaps m_Caps;
    std::vector<Shader*> m_Shaders;
};

// In the replacement shader, Opaque is sub-shader 0 and Transparent is 1, so the expected index
// tells which value won. The material's override is looked at before the tag of the material's own
// shader, and -1 means that the object is left out of the draw.
TEST_F(ReplacementSubShaderTest, TheMaterialsTagValuePicksTheReplacementSubShader)
{
    Shader* replacement = MakeShader({ "Opaque", "Transparent" });
    Shader* transparent = MakeShader({ "Transparent" });
    Shader* untagged = MakeShader({ nullptr });
    SharedMaterialData* overriding = NewObjectWithLabel<SharedMaterialData>(kMemMaterial, kMemMaterial);
    // Both the tag and its value are stored as interned ids, not as text.
    overriding->SetTagOverride(Tag("RenderType").id, Tag("Opaque").id);
    SharedMaterialData* plain = NewObjectWithLabel<SharedMaterialData>(kMemMaterial, kMemMaterial);
    const int32_t renderType = Tag("RenderType").id;

    struct Case
    {
        const char* what;
        const Shader* materialShader;
        ShaderReplaceData replace;
        const SharedMaterialData* material;
        int32_t expected;
    };
    // Tag id 0 in the second row stands for a replacement without a tag. In the fourth row the
    // shader says Transparent (1) but the material says Opaque (0), so the two sources cannot be
    // confused.
    const Case cases[] = {
        { "no replacement: the active sub-shader", transparent, {}, plain, transparent->GetActiveSubShaderIndex() },
        { "no tag: the first sub-shader", transparent, { replacement, 0 }, plain, 0 },
        { "the shader's tag", transparent, { replacement, renderType }, plain, 1 },
        { "the material's override wins", transparent, { replacement, renderType }, overriding, 0 },
        { "no value anywhere: not drawn", untagged, { replacement, renderType }, plain, -1 },
        { "a value no sub-shader has: not drawn", MakeShader({ "Cutout" }), { replacement, renderType }, plain, -1 },
    };
    for (const Case& test : cases)
        EXPECT_EQ(FindReplacementSubShader(test.materialShader, test.replace, test.material), test.expected) << test.what;
    // The materials are counted objects and go with their reference; the shaders are left to
    // TearDown.
    overriding->Release();
    plain->Release();
}

// Nodes as preparation leaves them: runs of mesh nodes on a few meshes' blocks, broken by nodes
// of another type; zero to five materials and single or per-submesh sheets, shared by
// neighbours. The fixture holds one reference on every record, so each count ends at 1 when
// the queue has dropped all of its own.
class NodeReferences
{
public:
    NodeReferences()
    {
        for (int32_t i = 0; i < kKinds; ++i)
        {
            m_MeshData[i] = NewObjectWithLabel<SharedMeshData>(kMemGeometry);
            m_RenderingData[i] = NewObjectWithLabel<SharedMeshRenderingData>(kMemGeometry);
            m_Materials[i] = NewObjectWithLabel<SharedMaterialData>(kMemMaterial, kMemMaterial);
            m_Sheets[i] = NewObjectWithLabel<ShaderPropertySheet>(kMemShader, kMemShader);
        }
    }

    ~NodeReferences()
    {
        for (int32_t i = 0; i < kKinds; ++i)
        {
            m_MeshData[i]->Release();
            m_RenderingData[i]->Release();
            m_Materials[i]->Release();
            m_Sheets[i]->Release();
        }
    }

    // Builds the mix from the node index alone, so a failing count can be reproduced. The divisors
    // 3, 4, 5, 7, 11, 13 and 17 share no factor, so the choices drift against each other and give
    // many combinations.
    void Fill(RenderNodeQueue& queue, uint32_t count)
    {
        // The nodes keep pointers into this array, so a second Fill is allowed only after the
        // queue has released the nodes of the first.
        m_OtherReleases.reset(new std::atomic<int32_t>[count]);
        for (uint32_t i = 0; i < count; ++i)
        {
            m_OtherReleases[i] = 0;
            const uint32_t index = queue.AddNode();
            RenderNode& node = queue.nodes[index];
            if (i % 13 == 5)
            {
                node.releaseCallback = CountRelease;
                node.customData = &m_OtherReleases[i];
            }
            else if (i % 17 != 3)
            {
                // Neighbours share a mesh in runs of 90: nodes 0 to 89 use mesh 0, 90 to 179 mesh
                // 1, 180 to 269 mesh 2, and node 270 starts again at 0. The fourth record is kept
                // for additionalSharedData.
                const int32_t mesh = (i / 90) % 3;
                MeshRenderingData* record = new (AllocateRenderNodeData(queue.GetAllocator(), sizeof(MeshRenderingData))) MeshRenderingData();
                record->sharedData = Hold(m_MeshData[mesh]);
                record->renderingData = Hold(m_RenderingData[mesh]);
                if (i % 7 == 0)
                    record->additionalSharedData = Hold(m_MeshData[kKinds - 1]);
                node.meshData = record;
                node.releaseCallback = MeshRenderer::ReleaseNodeData;
            }
            // Node 22 gets five materials, node 23 two and node 24 none.
            node.materialCount = i % 11 == 0 ? 5 : static_cast<int32_t>(i % 3);
            if (node.materialCount != 0)
            {
                node.materials = static_cast<RenderNodeMaterial*>(AllocateRenderNodeData(queue.GetAllocator(), sizeof(RenderNodeMaterial) * node.materialCount));
                // Slot 1 is left null to cover an empty material slot. With five slots over four
                // materials, slots 0 and 4 name the same one: node 0 holds materials 0, none, 2, 3
                // and 0, so material 0 must be released twice for a single node.
                for (int32_t m = 0; m < node.materialCount; ++m)
                    node.materials[m] = RenderNodeMaterial { m == 1 ? nullptr : Hold(m_Materials[(i / 50 + m) % kKinds]), -1, m + 1 };
            }
            // Node 5 gets an array of two sheets with a null second entry, node 6 a single sheet,
            // and node 4 none at all.
            if (i % 5 == 0)
            {
                ShaderPropertySheet** sheets = static_cast<ShaderPropertySheet**>(AllocateRenderNodeData(queue.GetAllocator(), sizeof(ShaderPropertySheet*) * 2));
                sheets[0] = Hold(m_Sheets[0]);
                sheets[1] = nullptr;
                node.sheets = sheets;
                node.sheetCount = 2;
                node.sheetFlags = RenderNode::kSheetPerSubMesh;
            }
            else if (i % 4 != 0)
            {
                node.sheet = Hold(m_Sheets[(i / 40) % kKinds]);
                node.sheetCount = 1;
            }
        }
        m_Count = count;
    }

    // What differs from the fixture's own references and one release of each other-type node.
    std::string Leftovers() const
    {
        std::string text;
        for (int32_t i = 0; i < kKinds; ++i)
        {
            // The four counts are read together, so a message names the record's index but not its
            // kind.
            const int32_t counts[] = { m_MeshData[i]->GetRefCount(), m_RenderingData[i]->GetRefCount(), m_Materials[i]->GetRefCount(), m_Sheets[i]->GetRefCount() };
            for (int32_t count : counts)
            {
                if (count != 1)
                    text += "record " + std::to_string(i) + " at " + std::to_string(count) + "; ";
            }
        }
        uint32_t wrong = 0;
        // A node released twice is counted as wrong just like one that was not released.
        for (uint32_t i = 0; i < m_Count; ++i)
            wrong += i % 13 == 5 && m_OtherReleases[i].load() != 1 ? 1 : 0;
        if (wrong != 0)
            text += std::to_string(wrong) + " other-type nodes not released once; ";
        return text;
    }

private:
    enum { kKinds = 4 };

    // Takes the reference that a node will own. Sheets and materials count through Retain instead
    // of AddRef; their plain overloads below are preferred to the template when the argument type
    // matches exactly.
    template<class T>
    static T* Hold(T* object)
    {
        object->AddRef();
        return object;
    }

    static ShaderPropertySheet* Hold(ShaderPropertySheet* sheet)
    {
        sheet->Retain();
        return sheet;
    }

    static SharedMaterialData* Hold(SharedMaterialData* material)
    {
        material->Retain();
        return material;
    }

    // The counter is atomic because releases may run on several workers at the same time.
    static void CountRelease(const RenderNodeQueue& queue, uint32_t nodeIndex)
    {
        static_cast<std::atomic<int32_t>*>(queue.nodes[nodeIndex].customData)->fetch_add(1);
    }

    SharedMeshData* m_MeshData[kKinds] = {};
    SharedMeshRenderingData* m_RenderingData[kKinds] = {};
    SharedMaterialData* m_Materials[kKinds] = {};
    ShaderPropertySheet* m_Sheets[kKinds] = {};
    // An array on the heap, since atomics cannot be moved and so a growing vector could not hold
    // them.
    std::unique_ptr<std::atomic<int32_t>[]> m_OtherReleases;
    uint32_t m_Count = 0;
};

TEST(RenderNodeQueue, ClearDropsEveryReferenceOnceWhetherReleasedHereOrOnTheWorkers)
{
    // Without workers the large counts would not exercise the release on other threads.
    ASSERT_GT(GetJobWorkerCount(), 0);
    // A few nodes are released here; thousands in ranges on the workers.
    for (uint32_t count : { 1u, 40u, 511u, 2000u, 9000u })
    {
        // Declared outside the queue's block, so the queue is destroyed first and the counts can
        // still be read afterwards.
        NodeReferences references;
        {
            RenderNodeQueue queue(kMemRenderer);
            references.Fill(queue, count);
            // Guards the test itself: if Fill took no references, the checks below would pass
            // without proving anything. Even the single node 0 raises counts, for example material
            // 0 to 3.
            EXPECT_NE(references.Leftovers(), "") << count;
            queue.Clear(true);
            // No wait comes between Clear and this check, so releases handed to workers must be
            // finished when Clear returns.
            EXPECT_EQ(references.Leftovers(), "") << count << " nodes cleared";
            EXPECT_EQ(queue.nodeCount, 0u);
            // Fills the same queue again, which shows that it can be reused after Clear and leaves
            // work for its destructor.
            references.Fill(queue, count);
        }
        EXPECT_EQ(references.Leftovers(), "") << count << " nodes destroyed";
    }
}

// The DISABLED_ prefix keeps this out of a normal run, where stopping the job system would disturb
// the other tests; the test below starts it by name.
TEST(RenderNodeQueue, DISABLED_ChildStoppedJobQueueLeavesTheReleaseToTheCaller)
{
    ShutdownJobSystem();
    {
        NodeReferences references;
        RenderNodeQueue queue(kMemRenderer);
        references.Fill(queue, 6000);
        queue.Clear(false);
        // Printed before the queue is destroyed, so the text shows what Clear alone achieved. The
        // parent searches for this exact format.
        std::printf("leftovers: [%s]\n", references.Leftovers().c_str());
    }
    ShutdownJobQueues();
    InitializeJobSystem();
}

// A stopping queue retires the release jobs unrun: their nodes must still drop what they hold.
TEST(RenderNodeQueue, ClearOnAStoppedJobQueueStillReleasesEveryNode)
{
    ChildProcessResult child = RunTestInChildProcess("RenderNodeQueue.DISABLED_ChildStoppedJobQueueLeavesTheReleaseToTheCaller");
    // The exit code catches a crash or failed check, the text below a leaked or doubly dropped
    // reference.
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_NE(child.output.find("leftovers: []\n"), std::string::npos) << child.output;
}
}
