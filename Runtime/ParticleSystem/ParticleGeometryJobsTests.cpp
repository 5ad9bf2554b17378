/*
 * Particle renderers are driven through the whole drawing path against a device that records what
 * it is asked to draw. The fixture's helpers add renderers to one list; Schedule runs their
 * geometry jobs and waits for them, MakeNodes turns the list into render nodes, and DrawBatch
 * calls a node's batch callback, after which the recorded draws are compared with the render data.
 * The steps have to run in that order, since nodes and draws use what the jobs produced. A derived
 * fixture repeats some cases with a render thread in between, and the plain tests call the range,
 * sorting and index functions without a device.
 */
#include "Runtime/ParticleSystem/ParticleGeometryJobs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/ComputeBuffer.h"
#include "Runtime/GfxDevice/Drawing/DynamicBatching.h"
#include "Runtime/GfxDevice/Drawing/Instancing.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/ParticleSystem/ParticleMeshGeometry.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/ModuleTestParticles.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/DrawRecordingDevice.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"
#include "Runtime/Testing/Rendering/ThreadedGfxDevice.h"

namespace
{
// Keeps the stencil states the draws set, with their reference values.
class ParticleTestDevice : public DrawRecordingDevice
{
public:
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override
    {
        // A null state is passed over, so an empty list after a draw means that no real stencil
        // state was set.
        if (state != nullptr)
            stencils.push_back({ state->sourceState, stencilRef });
    }
    // The buffer fills scheduled, and the first instance each applied sheet names.
    void ScheduleBufferFillJobs(GfxGeometryJobFunc job, GfxBufferFillCompletion completion, const BufferFillJobInstruction* instructions, int32_t count) override
    {
        // The instructions are copied before the base class takes over, so a test can check size,
        // handle and target after the caller's array has gone.
        fills.insert(fills.end(), instructions, instructions + count);
        DrawRecordingDevice::ScheduleBufferFillJobs(job, completion, instructions, count);
    }
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override
    {
        // A sheet without the property gives a negative index and adds nothing. Draws that are not
        // instanced therefore leave the list empty, which one test relies on.
        const int32_t index = properties.FindPropertyIndex(Instancing::GetBaseInstanceIDName(), kShaderPropertyFloat);
        if (index >= 0)
            baseInstances.push_back(properties.GetFloatAt(index));
    }
    std::vector<std::pair<StencilStateDesc, int32_t>> stencils;
    std::vector<BufferFillJobInstruction> fills;
    std::vector<float> baseInstances;
};

// Tests change the global graphics caps, so the fixture saves them in SetUp and puts them back in
// TearDown; otherwise one test's limits would leak into the next.
class ParticleGeometryJobsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Device = NewObjectWithLabel<ParticleTestDevice>(kMemGfxDevice);
        if (Threaded())
        {
            // The recording device now sits behind the client, so what it records may only be read
            // after the client has finished rendering; DrawBatch sees to that.
            m_Client = PublishThreadedGfxDevice(m_Device);
        }
        else
        {
            InitializeGfxDevice(m_Device);
        }
        // Read after the device is set up and before any test body can change the values.
        m_Wide = GetGraphicsCaps().Supports32BitIndices();
        m_ShaderCapabilities = GetGraphicsCaps().shaderCapabilities;
    }
    void TearDown() override
    {
        // The queue goes first, because its nodes were built from the renderers destroyed below.
        // The device goes last, since meshes may still hold buffers made on it.
        m_Queue.reset();
        GetGraphicsCaps().SetSupports32BitIndices(m_Wide);
        GetGraphicsCaps().shaderCapabilities = m_ShaderCapabilities;
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object);
        for (Object* object : m_Assets)
            DestroyObjectImmediate(object);
        for (Mesh* mesh : m_Meshes)
            Object::DestroySingleObject(mesh);
        DestroyGfxDevice();
    }
    // Called from SetUp and not from a constructor, so the derived fixture's override is the one
    // that answers.
    virtual bool Threaded() const { return false; }

    // A renderer with `count` unit particles along x at `spacing`, in front of the camera at z = 5;
    // with `withSystem` false the renderer stands alone.
    ParticleSystemRenderer* AddRenderer(size_t count, uint16_t mode = kParticleRenderBillboard, bool withSystem = true, float spacing = 2.0f)
    {
        GameObject* object = CreateGameObject("Emitter", "Transform", nullptr);
        m_Objects.push_back(object);
        if (withSystem)
        {
            // System and renderer sit on the same game object, which is how SystemOf finds the one
            // from the other.
            auto* system = static_cast<ParticleSystem*>(AddComponentUnchecked(*object, &ParticleSystem::s_TypeRecord));
            ParticleArrays& particles = system->GetParticles();
            MakeTestParticles(particles, count);
            for (size_t i = 0; i < count; ++i)
            {
                // With the default spacing of 2 the tenth particle (i = 9) lies at x = 18, the
                // value several tests look for; a spacing of 0 stacks the particles on one spot.
                particles.position[0][i] = float(i) * spacing;
                particles.position[2][i] = 5.0f;
            }
            m_Systems.push_back(system);
        }
        auto* renderer = static_cast<ParticleSystemRenderer*>(AddComponentUnchecked(*object, &ParticleSystemRenderer::s_TypeRecord));
        renderer->m_RenderMode = mode;
        // The position in this list becomes the node index in MakeNodes, so the order of the Add
        // calls decides which entry {n, material} means which renderer.
        m_Renderers.push_back(renderer);
        return renderer;
    }

    // A mesh-mode renderer drawing `meshes` copies of a triangle with a material whose pass
    // has a procedural-instancing variant; the device supports instancing.
    ParticleSystemRenderer* AddInstancedRenderer(size_t count, int32_t meshes)
    {
        // Set in the global caps; a test that wants the other path clears the bit again after this
        // call, and TearDown restores the saved bits.
        GetGraphicsCaps().shaderCapabilities |= kShaderCapabilityInstancing;
        ParticleSystemRenderer* renderer = AddRenderer(count, kParticleRenderMesh);
        for (int32_t slot = 0; slot < meshes; ++slot)
        {
            Mesh* mesh = CreateBoundedTestMesh(MakeTestVertices(3), { 0, 1, 2 });
            mesh->UploadMeshData(GetGfxDevice());
            m_Meshes.push_back(mesh);
            renderer->m_Meshes[slot] = PPtr<Mesh>(mesh);
        }
        // The slots were written directly, so the renderer's cached meshes have to be refreshed
        // before anything is scheduled.
        renderer->UpdateCachedMeshes();
        Shader* shader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
        // A shader built in memory: one subshader with one pass, which is enough for the renderer
        // to find the instancing variant.
        SerializedShader& parsed = *shader->GetParsedForm();
        parsed.m_Name = "Test/InstancedParticles";
        parsed.m_SubShaders.push_back(SerializedSubShader());
        SerializedPass pass;
        // Bits 1 and 2 match the two program slots filled just below; mask and slots must be
        // changed together.
        pass.m_ProgramMask = (1u << 1) | (1u << 2);
        pass.m_Programs[1].m_SubPrograms.push_back(SerializedSubProgram());
        pass.m_Programs[2].m_SubPrograms.push_back(SerializedSubProgram());
        pass.m_HasProceduralInstancingVariant = true;
        parsed.m_SubShaders.back().m_Passes.push_back(pass);
        {
            // The null device makes no programs of the empty stages; the pass is all that counts.
            LogRecorder quiet;
            shader->CreateRuntimeShader();
            shader->PostLoadSetup();
        }
        Material* material = Material::CreateMaterial(shader, 0);
        // TearDown destroys assets in list order, so the material goes before the shader it uses.
        m_Assets.push_back(material);
        m_Assets.push_back(shader);
        renderer->SetMaterialCount(1);
        // Slot 0 is the material that particle entries {node, 0} draw with; trail entries use
        // index 1.
        renderer->SetMaterialIDRaw(material->GetInstanceID(), 0);
        return renderer;
    }

    // The lookup result is dereferenced unchecked, so this must not be called for a renderer made
    // with withSystem false.
    ParticleSystem& SystemOf(ParticleSystemRenderer& renderer)
    {
        return *static_cast<ParticleSystem*>(renderer.GetGameObject().QueryComponentByType(&ParticleSystem::s_TypeRecord));
    }

    // A renderer of `count` particles in mode None whose trail module joins them in ribbons.
    ParticleSystemRenderer* AddRibbonRenderer(size_t count, int32_t ribbonCount)
    {
        ParticleSystemRenderer* renderer = AddRenderer(count, kParticleRenderNone);
        TrailModule& trail = SystemOf(*renderer).GetModules().trail;
        // With render mode None the trail is the only geometry such a renderer has. The ribbon
        // count goes in as given, even 0, so a test can see how the renderer treats it.
        trail.enabled = true;
        trail.mode = 1;
        trail.ribbonCount = ribbonCount;
        return renderer;
    }

    // The renderers go through one call together, so their geometry can share chunks. A test may
    // call this again after changing particles, caps or modules; the render data then describes
    // the latest call.
    void Schedule()
    {
        // The scheduler wants an array of base class pointers. An array of derived pointers cannot
        // stand in for one, so the pointers are converted one by one into a copy.
        std::vector<BaseRenderer*> renderers(m_Renderers.begin(), m_Renderers.end());
        ParticleSystemRenderer::ScheduleGeometryJobs(renderers.data(), uint32_t(renderers.size()), m_View);
        // The test reads what the jobs write (and changes the particles and caps they read) only
        // after their fences, as the frame does before it draws.
        ParticleSystem::SyncRendererJobs();
    }

    // One node per renderer, in order.
    void MakeNodes()
    {
        // A fresh queue each time starts the node indices at 0 again, so they match positions in
        // m_Renderers; nodes of an earlier call are gone afterwards.
        m_Queue = std::make_unique<RenderNodeQueue>(kMemTempAlloc);
        for (ParticleSystemRenderer* renderer : m_Renderers)
        {
            RenderNodeContext context;
            context.nodeIndex = int32_t(m_Queue->AddNode());
            // Node data comes from the queue's own allocator and so must not be used once the
            // queue is replaced or reset.
            context.allocator = &m_Queue->GetAllocator();
            renderer->AddAsRenderNode(*m_Queue, context);
        }
    }

    // The batch of `entries` {node, material index} through the first node's batch callback.
    void DrawBatch(std::vector<BatchDrawEntry> entries, uint32_t channels = 0x19)
    {
        RenderNodeBatch batch;
        batch.entries = entries.data();
        batch.entryCount = uint32_t(entries.size());
        // The first entry's callback draws the whole batch, as it would in the render loop. The
        // entries must therefore not be empty, and their nodes should be ones that callback can
        // draw.
        m_Queue->nodes[entries[0].nodeIndex].drawBatchedCallback(*m_Queue, batch, channels);
        // With a render thread the commands may still be pending here. Without this wait the test
        // would read the recorded draws while they are being written.
        if (m_Client != nullptr)
            m_Client->FinishRendering();
    }

    // A default quad system and one with a texture set more, whose stride is not the chunk's, in
    // one chunk; plain and lit trails in one trail chunk. The render loop batches them together:
    // each layout draws in a chunk draw of its own, with its own stride, from its own place.
    void ExpectSystemsOfAnotherStrideDrawWithTheirOwn()
    {
        // Node order: 0 is the default quad system, 1 the one with custom streams, 2 the plain
        // ribbon, 3 the lit ribbon.
        AddRenderer(5);
        ParticleSystemRenderer* custom = AddRenderer(10);
        // The second UV set adds two floats, 8 bytes, to the default 36, which gives the stride of
        // 44 checked below.
        const uint8_t streams[] = { kParticleStreamPosition, kParticleStreamNormal, kParticleStreamColor, kParticleStreamUV, kParticleStreamUV2 };
        custom->SetVertexStreams(streams, uint32_t(sizeof(streams)));
        custom->m_UseCustomVertexStreams = true;
        AddRibbonRenderer(4, 1);
        ParticleSystemRenderer* lit = AddRibbonRenderer(6, 1);
        SystemOf(*lit).GetModules().trail.generateLightingData = true;
        Schedule();
        const ParticleRenderData& data = custom->GetRenderData();
        ASSERT_EQ(44u, data.vertexStride);
        // Sharing a chunk is the condition under test. In separate chunks the systems would draw
        // apart anyway and the stride checks would prove little.
        EXPECT_EQ(m_Renderers[0]->GetRenderData().particleChunk.chunkId, data.particleChunk.chunkId);
        EXPECT_EQ(m_Renderers[2]->GetRenderData().trailChunk.chunkId, lit->GetRenderData().trailChunk.chunkId);

        MakeNodes();
        DrawBatch({ { 0, 0 }, { 1, 0 } });
        ASSERT_EQ(2u, m_Device->draws.size());
        EXPECT_EQ(36u, m_Device->draws[0].stride);
        const DrawRecordingDevice::Draw& quads = m_Device->draws[1];
        EXPECT_EQ(44u, quads.stride);
        ASSERT_EQ(1u, quads.ranges.size());
        // A base vertex counts whole vertices of the draw's own stride, so the byte offset must be
        // a multiple of 44. The first system's room of 8 x 4 x 36 = 1152 bytes is not one, so the
        // second cannot simply follow on; 27 x 44 = 1188 would be a possible start.
        EXPECT_EQ(int32_t(data.vertexOffset / 44), quads.ranges[0].baseVertex);
        // The tenth particle sits at x = 18, z = 5.
        const int32_t corner = quads.ranges[0].baseVertex + 9 * 4;
        // Stops the test before it reads past the recorded vertices if the offset or the stride is
        // wrong.
        ASSERT_GE(quads.vertices.size(), size_t(corner + 4) * quads.stride);
        // Corners 0 and 2 of a quad are opposite each other, so their mean is the particle's
        // centre whatever its size.
        EXPECT_NEAR(18.0f, (quads.Vertex(corner)[0] + quads.Vertex(corner + 2)[0]) / 2, 1e-4f);
        EXPECT_NEAR(5.0f, quads.Vertex(corner)[2], 1e-4f);

        // Material index 1 selects the trail of each node. The device keeps adding to its list, so
        // the two trail draws come after the two quad draws, at 2 and 3.
        DrawBatch({ { 2, 1 }, { 3, 1 } });
        ASSERT_EQ(4u, m_Device->draws.size());
        EXPECT_EQ(24u, m_Device->draws[2].stride);
        const DrawRecordingDevice::Draw& trails = m_Device->draws[3];
        EXPECT_EQ(52u, trails.stride);
        ASSERT_EQ(1u, trails.ranges.size());
        // The strips have no indices, so the place in the chunk shows up as a first vertex and not
        // as a base vertex: byte offset over 52.
        EXPECT_EQ(int32_t(lit->GetRenderData().trailVertexOffset / 52), trails.ranges[0].firstVertex);
        EXPECT_EQ(int32_t(lit->GetRenderData().trailVertexCount), trails.ranges[0].vertexCount);
        // The ribbon's first two vertices lie either side of the first particle, at z = 5.
        const int32_t first = trails.ranges[0].firstVertex;
        ASSERT_GE(trails.vertices.size(), size_t(first + 2) * trails.stride);
        EXPECT_NEAR(5.0f, trails.Vertex(first)[2], 1e-3f);
        EXPECT_NEAR(0.0f, (trails.Vertex(first)[0] + trails.Vertex(first + 1)[0]) / 2, 1e-3f);
    }

    ParticleTestDevice* m_Device = nullptr;
    GfxDeviceClient* m_Client = nullptr;   // owns m_Device when there is one
    // Left at its defaults and handed to each Schedule call, so the particles' positions come out
    // unrotated in the checks.
    ParticleCameraView m_View;
    // Destroying these objects takes their components along, so the renderer and system lists hold
    // plain references. A test may clear m_Renderers without losing anything that TearDown has to
    // free.
    std::vector<GameObject*> m_Objects;
    std::vector<ParticleSystem*> m_Systems;
    std::vector<ParticleSystemRenderer*> m_Renderers;
    std::vector<Mesh*> m_Meshes;
    std::vector<Object*> m_Assets;
    std::unique_ptr<RenderNodeQueue> m_Queue;
    bool m_Wide = true;
    uint32_t m_ShaderCapabilities = 0;
};

// Runs the fixture's steps with a client device in front of the recording one, so jobs and draws
// reach the recorder by way of the render thread.
class ThreadedParticleGeometryJobsTest : public ParticleGeometryJobsTest
{
protected:
    bool Threaded() const override { return true; }
};

// A handle that still has the invalid id means that no geometry was requested from the dynamic
// buffer.
bool ChunkSet(const DynamicVBOChunkHandle& chunk)
{
    return chunk.chunkId != DynamicVBOChunkHandle::kInvalidChunk;
}
}

// Room is reserved in steps larger than a particle, while the draws count live particles. The test
// keeps the two apart: offsets follow the room, range sizes follow the particles.
TEST_F(ParticleGeometryJobsTest, QuadSystemsLieOneAfterTheOtherAndShareTheQuadIndices)
{
    ParticleSystemRenderer* five = AddRenderer(5);
    ParticleSystemRenderer* ten = AddRenderer(10);
    Schedule();

    const ParticleRenderData& a = five->GetRenderData();
    const ParticleRenderData& b = ten->GetRenderData();
    ASSERT_EQ(36u, a.vertexStride);
    EXPECT_EQ(5u, a.particleCount);
    // 8 and 12 quads of four 36-byte vertices; no mesh indices before the shared block.
    EXPECT_EQ(0u, a.vertexOffset);
    EXPECT_EQ(8u * 4 * 36, b.vertexOffset);
    EXPECT_EQ(0u, a.indexOffset);
    EXPECT_EQ(0u, b.indexOffset);
    ASSERT_TRUE(ChunkSet(a.particleChunk));
    EXPECT_EQ(a.particleChunk.chunkId, b.particleChunk.chunkId);

    // Equal callbacks, flags and keys: one chunk draw with a range per system, all of it on the
    // shared block of 12 quads, each quad 4k + (0, 1, 2, 0, 2, 3).
    MakeNodes();
    // The render loop can join nodes only when these agree; DrawBatch itself does not check, so
    // the test does.
    EXPECT_EQ(m_Queue->nodes[0].drawBatchedCallback, m_Queue->nodes[1].drawBatchedCallback);
    EXPECT_EQ(m_Queue->nodes[0].batchingKey, m_Queue->nodes[1].batchingKey);
    DrawBatch({ { 0, 0 }, { 1, 0 } });
    ASSERT_EQ(1u, m_Device->draws.size());
    const DrawRecordingDevice::Draw& draw = m_Device->draws[0];
    ASSERT_EQ(2u, draw.ranges.size());
    // Five live particles give 5 x 4 vertices and 5 x 6 indices, although the room holds 8 quads.
    EXPECT_EQ(20, draw.ranges[0].vertexCount);
    EXPECT_EQ(30, draw.ranges[0].indexCount);
    EXPECT_EQ(60, draw.ranges[1].indexCount);
    // Both ranges start at the same index byte. The indices count from 0 for each system, and the
    // base vertex alone moves a range to its own vertices.
    EXPECT_EQ(draw.ranges[0].firstIndexByte, draw.ranges[1].firstIndexByte);
    // 32 is the first system's room, 8 quads of 4 vertices, and not the 20 vertices it uses.
    EXPECT_EQ(draw.ranges[0].baseVertex + 32, draw.ranges[1].baseVertex);
    // The block is sized for the largest system: 12 quads x 6 indices.
    ASSERT_EQ(72u, draw.indices.size());
    const uint32_t pattern[6] = { 0, 1, 2, 0, 2, 3 };
    // For i = 7 the quad is 7 / 6 = 1 and the place in the pattern is 1, so the index is 1 x 4 + 1
    // = 5.
    for (uint32_t i = 0; i < 72; ++i)
        ASSERT_EQ(i / 6 * 4 + pattern[i % 6], draw.indices[i]) << i;
    // The tenth particle of the second system sits at x = 18, z = 5.
    const float* corner = draw.Vertex(draw.ranges[1].baseVertex + 9 * 4);
    EXPECT_NEAR(18.0f, (corner[0] + draw.Vertex(draw.ranges[1].baseVertex + 9 * 4 + 2)[0]) / 2, 1e-4f);
    EXPECT_NEAR(5.0f, corner[2], 1e-4f);
}

TEST_F(ParticleGeometryJobsTest, SystemsOfAnotherStrideInTheChunkDrawWithTheirOwn)
{
    ExpectSystemsOfAnotherStrideDrawWithTheirOwn();
}

// Three ways to have nothing to draw: no particle system on the object, a system without
// particles, and particles whose render mode is None with no trail.
TEST_F(ParticleGeometryJobsTest, NothingToDrawRequestsNoChunk)
{
    ParticleSystemRenderer* alone = AddRenderer(4, kParticleRenderBillboard, false);
    ParticleSystemRenderer* empty = AddRenderer(0);
    ParticleSystemRenderer* none = AddRenderer(6, kParticleRenderNone);
    Schedule();
    for (ParticleSystemRenderer* renderer : { alone, empty, none })
    {
        EXPECT_FALSE(ChunkSet(renderer->GetRenderData().particleChunk));
        EXPECT_FALSE(ChunkSet(renderer->GetRenderData().trailChunk));
        EXPECT_EQ(0u, renderer->GetRenderData().trailVertexCount);
    }
    EXPECT_EQ(0u, alone->GetRenderData().particleCount);
    EXPECT_EQ(0u, empty->GetRenderData().particleCount);
    MakeNodes();
    // The entries are drawn all the same, including a trail entry for a renderer without a trail.
    // The callback has to cope with unset chunks and issue no draw.
    DrawBatch({ { 0, 0 }, { 1, 0 }, { 2, 0 }, { 2, 1 } });
    EXPECT_TRUE(m_Device->draws.empty());
}

TEST_F(ParticleGeometryJobsTest, RenderModeNoneWithATrailSchedulesOnlyTheTrail)
{
    ParticleSystemRenderer* renderer = AddRibbonRenderer(6, 2);
    Schedule();
    const ParticleRenderData& data = renderer->GetRenderData();
    EXPECT_FALSE(ChunkSet(data.particleChunk));
    ASSERT_TRUE(ChunkSet(data.trailChunk));
    // Ribbons: 2 x (6 + min(6, 2)) vertices.
    EXPECT_EQ(16u, data.trailVertexCount);
    EXPECT_EQ(0u, data.trailVertexOffset);

    // The trail entry (material index 1) draws the strip and no particles.
    MakeNodes();
    DrawBatch({ { 0, 1 } });
    ASSERT_EQ(1u, m_Device->draws.size());
    ASSERT_EQ(1u, m_Device->draws[0].ranges.size());
    EXPECT_EQ(kPrimitiveTriangleStrip, m_Device->draws[0].ranges[0].topology);
    // Both ribbons lie in one range: 2 x 6 vertices for the particles and 2 more for each of the
    // two ribbons make 16.
    EXPECT_EQ(16, m_Device->draws[0].ranges[0].vertexCount);
    EXPECT_EQ(24u, m_Device->draws[0].stride);
}

TEST_F(ParticleGeometryJobsTest, ARibbonCountBelowOneReservesOneRibbon)
{
    // The strips draw at least one ribbon; the room must hold it: 2 x (6 + 1).
    ParticleSystemRenderer* renderer = AddRibbonRenderer(6, 0);
    Schedule();
    EXPECT_EQ(14u, renderer->GetRenderData().trailVertexCount);
}

TEST_F(ParticleGeometryJobsTest, ATrailOnlyBatchOfAQuadSystemDrawsTrailsOnly)
{
    // Plain and lit trails, each kind in a chunk of its own stride.
    for (bool lit : { false, true })
    {
        SCOPED_TRACE(lit);
        // Both rounds run in one fixture. Clearing the lists makes the new renderer node 0 and its
        // draw the first recorded; the old object stays alive until TearDown.
        m_Device->draws.clear();
        m_Renderers.clear();
        ParticleSystemRenderer* renderer = AddRenderer(3);
        TrailModule& trail = SystemOf(*renderer).GetModules().trail;
        trail.enabled = true;
        // The ribbon count keeps its default here, and the 2 x (3 + 1) = 8 vertices expected below
        // correspond to a single ribbon.
        trail.mode = 1;
        trail.generateLightingData = lit;
        Schedule();
        EXPECT_EQ(lit, renderer->GetRenderData().trailLightingData);
        MakeNodes();
        // The system has quads as well, under entry {0, 0}. Leaving that entry out must leave the
        // quads undrawn.
        DrawBatch({ { 0, 1 } });
        ASSERT_EQ(1u, m_Device->draws.size());
        EXPECT_EQ(kPrimitiveTriangleStrip, m_Device->draws[0].ranges[0].topology);
        EXPECT_EQ(2 * (3 + 1), m_Device->draws[0].ranges[0].vertexCount);
        EXPECT_EQ(lit ? 52u : 24u, m_Device->draws[0].stride);
    }
}

TEST_F(ParticleGeometryJobsTest, MeshParticlesPastTheSixteenBitBudgetAreCutWithAWarning)
{
    // The caps are read while scheduling, so the limit has to be in place before Schedule.
    GetGraphicsCaps().SetSupports32BitIndices(false);
    ParticleSystemRenderer* renderer = AddRenderer(70000, kParticleRenderMesh, true, 0.0f);
    // One vertex per mesh makes the vertex total equal the particle count, so the cut can be read
    // off directly; the three equal indices form a triangle without area.
    Mesh* mesh = CreateBoundedTestMesh(MakeTestVertices(1), { 0, 0, 0 });
    m_Meshes.push_back(mesh);
    renderer->m_Meshes[0] = PPtr<Mesh>(mesh);
    renderer->UpdateCachedMeshes();
    ASSERT_EQ(mesh, renderer->GetCachedMesh(0));
    // Has to exist before Schedule, which is where the warning is logged.
    LogRecorder log;
    Schedule();
    const ParticleMeshSection& section = renderer->GetRenderData().meshSection;
    EXPECT_EQ(1, section.meshCount);
    // The 65535th vertex would reach the limit.
    EXPECT_EQ(65534u, section.vertexTotal);
    // Indices are cut along with the vertices: 65534 x 3 = 196602. That many indices is fine with
    // a 16-bit format, since the format limits their values and not their number.
    EXPECT_EQ(65534u * 3, section.indexTotal);
    EXPECT_EQ(0, section.outputIndexFormat);
    const auto warnings = log.WithPrefix("Mesh particle system has too many vertices");
    ASSERT_EQ(1u, warnings.size());
    // The message gives the wanted total of 70000, not the number left after the cut.
    EXPECT_NE(std::string::npos, warnings[0].message.find("(70000 exceeds limit of 65535)"));
    EXPECT_TRUE(ChunkSet(renderer->GetRenderData().particleChunk));
}

TEST_F(ParticleGeometryJobsTest, MaskInteractionPicksTheCallbacksAndStencil)
{
    // A compare of 0 in the table marks a case in which the draw should set no stencil state at
    // all.
    struct Case { int32_t mask; uint16_t mode; RenderNodeBatchedDrawCallback batch; uint8_t compare; };
    const Case cases[] = {
        { 0, kParticleRenderBillboard, ParticleSystemRenderer::DrawQuadParticles, 0 },
        { 1, kParticleRenderBillboard, ParticleSystemRenderer::DrawQuadParticlesInsideMask, 4 },
        { 2, kParticleRenderBillboard, ParticleSystemRenderer::DrawQuadParticlesOutsideMask, 5 },
        { 2, kParticleRenderMesh, ParticleSystemRenderer::DrawMeshParticlesOutsideMask, 5 },
    };
    // One renderer per case, in table order, so that case i is node i in the loop below.
    for (const Case& c : cases)
        AddRenderer(2, c.mode)->m_MaskInteraction = c.mask;
    Schedule();
    MakeNodes();
    for (uint32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].batch, m_Queue->nodes[i].drawBatchedCallback);
        m_Device->stencils.clear();
        DrawBatch({ { i, 0 } });
        // Ends the round here, because there is no recorded state for the checks below to look at.
        if (cases[i].compare == 0)
        {
            EXPECT_TRUE(m_Device->stencils.empty());
            continue;
        }
        ASSERT_EQ(1u, m_Device->stencils.size());
        const StencilStateDesc& state = m_Device->stencils[0].first;
        EXPECT_EQ(1, state.stencilEnable);
        // A write mask of 0 means the particles are tested against the stencil buffer but leave
        // its contents alone.
        EXPECT_EQ(0, state.writeMask);
        // Front and back carry the same comparison, so the winding of a quad or mesh does not
        // change the result.
        EXPECT_EQ(cases[i].compare, state.front.func);
        EXPECT_EQ(cases[i].compare, state.back.func);
        EXPECT_EQ(1, m_Device->stencils[0].second);
    }
}

// 16384 quads use 65536 vertices, as many as a 16-bit index can tell apart. Larger systems are
// split into runs of that size, each starting on the same indices with a base vertex of its own.
TEST(ParticleQuadDrawRanges, LargeSystemsDrawInRunsOnTheSharedIndexBlock)
{
    ParticleRenderData data;
    data.particleCount = 40000;
    data.vertexStride = 36;
    // 288 bytes at a stride of 36 put the system at vertex 8.
    data.vertexOffset = 36 * 8;
    data.indexOffset = 64;
    DrawBuffersRange ranges[3];
    ASSERT_EQ(3, BuildQuadDrawRanges(data, ranges));
    // 16384 + 16384 + 7232 = 40000. The runs begin at vertices 8, 65544 and 131080.
    const int32_t runs[3] = { 16384, 16384, 7232 };
    int32_t firstVertex = 8;
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(runs[i] * 6, ranges[i].indexCount);
        EXPECT_EQ(runs[i] * 4, ranges[i].vertexCount);
        EXPECT_EQ(64, ranges[i].firstIndexByte);
        EXPECT_EQ(firstVertex, ranges[i].baseVertex);
        firstVertex += runs[i] * 4;
    }
}

TEST(ParticleSorting, KeysOrderAndPadding)
{
    ParticleArrays particles(kMemParticles);
    MakeTestParticles(particles, 5);
    // In front of the camera at distances 3, 0 (on the camera plane), 7, 1, 5; ages 50, 110
    // (past its end), 20, 90, 0.
    const float depths[5] = { -3, 0, -7, -1, -5 };
    const float ages[5] = { 50, 110, 20, 90, 0 };
    for (int i = 0; i < 5; ++i)
    {
        particles.position[2][i] = depths[i];
        particles.agePercent[i] = ages[i];
    }
    Matrix4x4f identity = Matrix4x4f::identity;
    struct Case { uint16_t mode; uint32_t order[5]; };
    // By distance the farthest comes first: 7, 5, 3, 1, 0. By remaining lifetime the particle at
    // 110 does not rank with the oldest but beyond the youngest: first in descending order, ahead
    // of age 0, and last in ascending order.
    const Case cases[] = {
        { kParticleSortByDistance, { 2, 4, 0, 3, 1 } },
        { kParticleSortByRemainingLifetimeDescending, { 1, 4, 2, 0, 3 } },
        { kParticleSortByRemainingLifetimeAscending, { 3, 0, 2, 4, 1 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // Five particles are padded to 8 entries, so the array must have room for more than the
        // particle count. The 0xFF fill lets an entry that was never written show up in the
        // checks.
        ParticleSortEntry entries[8];
        std::memset(entries, 0xFF, sizeof(entries));
        SortParticles(c.mode, particles, identity, entries);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(c.order[i], entries[i].index) << i;
        // The padding repeats the last sorted entry, key and index, so it keeps the order intact
        // and names an existing particle.
        for (int i = 5; i < 8; ++i)
        {
            EXPECT_EQ(entries[4].index, entries[i].index);
            EXPECT_EQ(entries[4].key, entries[i].key);
        }
        if (c.mode == kParticleSortByDistance)
        {
            // Keys ascend, with the farthest particle the most negative, so each key has to stay
            // below zero.
            for (const ParticleSortEntry& entry : entries)
                EXPECT_LT(entry.key, 0.0f);
            // The particle on the camera plane would get a key of 0; it is held just below zero
            // instead.
            EXPECT_EQ(-0.000001f, entries[4].key);
        }
    }
}

TEST(ParticleQuadIndices, QuadsAreTwoTrianglesEach)
{
    std::vector<uint16_t> indices(60, 0xFFFF);
    WriteQuadIndices(indices.data(), 10);
    const uint16_t start[12] = { 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7 };
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(start[i], indices[i]);
    // The last index belongs to quad 9 and its corner 3: 9 x 4 + 3 = 39. It also shows that the
    // writer filled the array to its end.
    EXPECT_EQ(39, indices[59]);
}

TEST_F(ThreadedParticleGeometryJobsTest, ParticlesDrawThroughARenderThreadThatRunsTheJobsLater)
{
    AddRenderer(5);
    // A spacing of 3 puts this system's third particle at x = 6, where the first system's third is
    // at x = 4, so reading the wrong vertices would be noticed.
    AddRenderer(3, kParticleRenderBillboard, true, 3.0f);
    Schedule();
    MakeNodes();
    DrawBatch({ { 0, 0 }, { 1, 0 } });
    ASSERT_EQ(1u, m_Device->draws.size());
    const DrawRecordingDevice::Draw& draw = m_Device->draws[0];
    ASSERT_EQ(2u, draw.ranges.size());
    EXPECT_EQ(12, draw.ranges[1].vertexCount);
    // The larger system has five particles and room for 8 quads, which sets the size of the shared
    // index block.
    ASSERT_EQ(6u * 8, draw.indices.size());
    // Index 47 is the last of quad 7: 7 x 4 + 3 = 31.
    EXPECT_EQ(31u, draw.indices[47]);
    // The third particle of the second system, at x = 6: its left-top and right-bottom corners
    // straddle it.
    const int32_t first = draw.ranges[1].baseVertex + 2 * 4;
    ASSERT_GE(draw.vertices.size(), size_t(first + 4) * draw.stride);
    EXPECT_NEAR(6.0f, (draw.Vertex(first)[0] + draw.Vertex(first + 2)[0]) / 2, 1e-4f);
    EXPECT_NEAR(5.0f, draw.Vertex(first)[2], 1e-4f);
}

TEST_F(ThreadedParticleGeometryJobsTest, SystemsOfAnotherStrideInTheChunkDrawWithTheirOwnThroughARenderThread)
{
    ExpectSystemsOfAnotherStrideDrawWithTheirOwn();
}

// One mesh is scheduled twice, first with the caps denying 32-bit indices and then allowing them,
// so the device's ability is the only difference.
TEST_F(ParticleGeometryJobsTest, ThirtyTwoBitMeshIndicesDrawOnlyWhereTheDeviceHasThem)
{
    ParticleSystemRenderer* renderer = AddRenderer(4, kParticleRenderMesh);
    Mesh* mesh = CreateBoundedTestMesh(MakeTestVertices(3), { 0, 1, 2 });
    m_Meshes.push_back(mesh);
    const uint32_t wideIndices[3] = { 0, 1, 2 };
    // The submeshes are copied so they can be changed and handed back with the new index data, in
    // which the first one starts at byte 0.
    std::vector<SubMesh> subMeshes(mesh->GetSharedData().subMeshes.begin(), mesh->GetSharedData().subMeshes.end());
    subMeshes[0].firstByte = 0;
    mesh->SetIndexData(kIndexFormat32, wideIndices, 3, subMeshes.data(), int32_t(subMeshes.size()));
    renderer->m_Meshes[0] = PPtr<Mesh>(mesh);
    renderer->UpdateCachedMeshes();
    ASSERT_EQ(mesh, renderer->GetCachedMesh(0));

    // Without 32-bit indices: warned, nothing requested, and its node draws nothing.
    GetGraphicsCaps().SetSupports32BitIndices(false);
    {
        LogRecorder log;
        Schedule();
        EXPECT_EQ(1u, log.WithPrefix("Trying to render a mesh with 32 bit indices, but only 16 bit indices are supported on this platform.").size());
    }
    EXPECT_FALSE(ChunkSet(renderer->GetRenderData().particleChunk));
    EXPECT_EQ(0u, renderer->GetRenderData().meshSection.indexTotal);
    MakeNodes();
    // The node still gets its usual callback although nothing was requested, so it is the callback
    // that has to notice the empty section.
    EXPECT_EQ(ParticleSystemRenderer::DrawMeshParticles, m_Queue->nodes[0].drawBatchedCallback);
    DrawBatch({ { 0, 0 } });
    EXPECT_TRUE(m_Device->draws.empty());

    // With them: the four particles' 12 vertices and indices in one range of 32-bit indices, and the
    // node no longer batches with 16-bit neighbours.
    GetGraphicsCaps().SetSupports32BitIndices(true);
    Schedule();
    const ParticleRenderData& data = renderer->GetRenderData();
    ASSERT_TRUE(ChunkSet(data.particleChunk));
    EXPECT_EQ(1, data.meshSection.outputIndexFormat);
    // The nodes are made anew because their flags follow the index format chosen by the second
    // Schedule.
    MakeNodes();
    EXPECT_EQ(0u, m_Queue->nodes[0].capabilityFlags & kRenderNodeDynamicBatching);
    DrawBatch({ { 0, 0 } });
    ASSERT_EQ(1u, m_Device->draws.size());
    ASSERT_EQ(1u, m_Device->draws[0].ranges.size());
    // Four bytes per index, the size that goes with the output format of 1 checked above.
    EXPECT_EQ(4, m_Device->draws[0].indexSize);
    EXPECT_EQ(12, m_Device->draws[0].ranges[0].indexCount);
    EXPECT_EQ(12, m_Device->draws[0].ranges[0].vertexCount);
}

TEST_F(ParticleGeometryJobsTest, SizeLimitsFollowTheCameraProjection)
{
    ParticleSystemRenderer* renderer = AddRenderer(1);
    renderer->m_MinParticleSize = 0.1f;
    renderer->m_MaxParticleSize = 0.5f;
    // A limit is described as a slope, which grows with depth, plus an offset, which is the same
    // at each depth.
    struct Case { bool orthographic; float a, b; float minSlope, maxSlope, minOffset, maxOffset; };
    const float inf = std::numeric_limits<float>::infinity();
    // With perspective the limits scale by 2 / 4: 0.1 x 0.5 = 0.05 and 0.5 x 0.5 = 0.25. The
    // slopes are negative because view depth is negative in front of the camera; at z = -5 the
    // minimum is 0.25. The orthographic limits do not depend on depth, so they are offsets: 0.1 x
    // 2 = 0.2 and 0.5 x 2 = 1.0.
    const Case cases[] = {
        { false, 2.0f, 4.0f, -0.05f, -0.25f, 0.0f, 0.0f },
        { true, 2.0f, 4.0f, 0.0f, 0.0f, 0.2f, 1.0f },
        // A far plane of 0: no lower bound and no upper clamp at any depth.
        { false, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f },
        { true, inf, 1.0f, 0.0f, 0.0f, 0.0f, -1.0f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(&c - cases);
        ParticleCameraView view;
        view.orthographic = c.orthographic;
        view.sizeTermA = c.a;
        view.sizeTermB = c.b;
        ParticleGeometryJob job;
        // Fills the job's context directly; no job is scheduled, so the numbers can be compared
        // before any geometry is made.
        ParticleSystemRenderer::FillGeometryContext(*renderer, SystemOf(*renderer), view, job);
        EXPECT_FLOAT_EQ(c.minSlope, job.context.minSizeSlope);
        EXPECT_FLOAT_EQ(c.maxSlope, job.context.maxSizeSlope);
        EXPECT_FLOAT_EQ(c.minOffset, job.context.minSizeOffset);
        EXPECT_FLOAT_EQ(c.maxOffset, job.context.maxSizeOffset);
    }
}

TEST_F(ParticleGeometryJobsTest, InstancedMeshesFillTheInstanceBufferAndDrawEachMeshOnce)
{
    ParticleSystemRenderer* renderer = AddInstancedRenderer(6, 2);
    ASSERT_TRUE(renderer->CanUseGPUInstancing());
    Schedule();
    const ParticleRenderData& data = renderer->GetRenderData();
    ASSERT_TRUE(data.meshSection.instanced);
    ComputeBuffer* buffer = renderer->GetInstanceBuffer();
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(buffer, data.instanceBuffer);
    // One record per particle, whichever of the two meshes it shows; both meshes share this
    // buffer.
    EXPECT_EQ(6u, buffer->GetCount());
    const uint32_t stride = data.meshSection.instanceStride;
    EXPECT_GT(stride, 0u);
    EXPECT_EQ(stride, buffer->GetStride());
    // One fill of the whole instance records, and no dynamic-chunk geometry for the particles.
    ASSERT_EQ(1u, m_Device->fills.size());
    EXPECT_EQ(6u * stride, m_Device->fills[0].size);
    // The handle ties the fill to the render data, so the draw can tell which job's output it
    // depends on.
    EXPECT_EQ(data.asyncJobIndex, m_Device->fills[0].handle);
    EXPECT_EQ(buffer->GetBuffer(), m_Device->fills[0].target);
    EXPECT_FALSE(ChunkSet(data.particleChunk));

    MakeNodes();
    EXPECT_NE(0u, m_Queue->nodes[0].capabilityFlags & kRenderNodeProceduralInstancing);
    DrawBatch({ { 0, 0 } });
    // Each mesh once with its share, numbered on from the instances drawn before it.
    ASSERT_EQ(2u, m_Device->draws.size());
    const uint32_t first = data.meshSection.meshes[0].instanceCount;
    // How the six particles are split is left open here; the test only requires that each one is
    // counted once.
    EXPECT_EQ(6u, first + data.meshSection.meshes[1].instanceCount);
    for (int32_t mesh = 0; mesh < 2; ++mesh)
    {
        ASSERT_EQ(1u, m_Device->draws[mesh].ranges.size());
        EXPECT_EQ(int32_t(data.meshSection.meshes[mesh].instanceCount), m_Device->draws[mesh].ranges[0].instanceCount);
        EXPECT_EQ(3, m_Device->draws[mesh].ranges[0].indexCount);
    }
    ASSERT_EQ(2u, m_Device->baseInstances.size());
    // The first instance number travels as a float with a half added, so cutting it to an integer
    // gives the right number even after a small rounding error. If the first mesh has 4 instances,
    // the second starts at 4.5.
    EXPECT_FLOAT_EQ(0.5f, m_Device->baseInstances[0]);
    EXPECT_FLOAT_EQ(float(first) + 0.5f, m_Device->baseInstances[1]);
}

TEST_F(ParticleGeometryJobsTest, TheInstanceBufferIsKeptWhileItHoldsTheParticles)
{
    ParticleSystemRenderer* renderer = AddInstancedRenderer(6, 1);
    Schedule();
    ASSERT_NE(nullptr, renderer->GetInstanceBuffer());
    const uint32_t stride = renderer->GetRenderData().meshSection.instanceStride;
    ParticleArrays& particles = SystemOf(*renderer).GetParticles();
    struct Case { size_t particles; uint64_t bufferCount; };
    // Fewer fit the buffer; more make a new one of exactly the new count.
    const Case cases[] = { { 4, 6 }, { 9, 9 }, { 9, 9 } };
    for (const Case& c : cases)
    {
        // Cleared first, so that the system holds exactly the case's number of particles.
        particles.Clear();
        MakeTestParticles(particles, c.particles);
        m_Device->fills.clear();
        Schedule();
        ComputeBuffer* buffer = renderer->GetInstanceBuffer();
        ASSERT_NE(nullptr, buffer) << c.particles;
        EXPECT_EQ(c.bufferCount, buffer->GetCount()) << c.particles;
        EXPECT_EQ(stride, buffer->GetStride());
        ASSERT_EQ(1u, m_Device->fills.size());
        // The fill covers the live particles and not the whole buffer: with 4 particles in a
        // buffer for 6 it is 4 records long.
        EXPECT_EQ(c.particles * stride, m_Device->fills[0].size) << c.particles;
    }
}

TEST_F(ParticleGeometryJobsTest, WithoutInstancingSupportMeshesKeepTheDynamicChunk)
{
    ParticleSystemRenderer* renderer = AddInstancedRenderer(4, 1);
    // Cleared after the renderer was set up, because the helper switches it on. Mesh and material
    // still allow instancing, so the device is the only reason against it.
    GetGraphicsCaps().shaderCapabilities &= ~uint32_t(kShaderCapabilityInstancing);
    ASSERT_FALSE(renderer->CanUseGPUInstancing());
    Schedule();
    const ParticleRenderData& data = renderer->GetRenderData();
    EXPECT_FALSE(data.meshSection.instanced);
    EXPECT_EQ(nullptr, renderer->GetInstanceBuffer());
    EXPECT_TRUE(m_Device->fills.empty());
    ASSERT_TRUE(ChunkSet(data.particleChunk));
    // Every particle gets its own copy of the triangle in the chunk: 4 x 3 = 12 vertices, and as
    // many indices in the draw below.
    EXPECT_EQ(12u, data.meshSection.vertexTotal);
    MakeNodes();
    DrawBatch({ { 0, 0 } });
    ASSERT_EQ(1u, m_Device->draws.size());
    EXPECT_EQ(12, m_Device->draws[0].ranges[0].indexCount);
    EXPECT_TRUE(m_Device->baseInstances.empty());
}

TEST_F(ThreadedParticleGeometryJobsTest, InstancedMeshesDrawThroughARenderThreadThatRunsTheJobsLater)
{
    AddInstancedRenderer(5, 1);
    AddInstancedRenderer(3, 1);
    Schedule();
    MakeNodes();
    DrawBatch({ { 0, 0 }, { 1, 0 } });
    ASSERT_EQ(2u, m_Device->fills.size());
    // Each system has an instance buffer of its own, so a batch of two gives two draws and not one
    // draw with two ranges.
    ASSERT_EQ(2u, m_Device->draws.size());
    EXPECT_EQ(5, m_Device->draws[0].ranges[0].instanceCount);
    EXPECT_EQ(3, m_Device->draws[1].ranges[0].instanceCount);
    // Each system numbers its own instances from the start of its buffer.
    EXPECT_EQ((std::vector<float> { 0.5f, 0.5f }), m_Device->baseInstances);
}

TEST_F(ParticleGeometryJobsTest, InstancedMeshesCarryTheSheetShift)
{
    ParticleSystemRenderer* renderer = AddInstancedRenderer(2, 1);
    UVModule& uv = SystemOf(*renderer).GetModules().uv;
    // With the sheet on, the expected shift holds a 1, the 4 columns, and a tile's share of the
    // texture: 1 / 4 = 0.25 across and 1 / 2 = 0.5 down.
    struct Case { bool sheet; float shift[4]; };
    // A 4 x 2 sheet feeding the first UV set shifts by a tile; without the sheet nothing moves.
    const Case cases[] = { { false, { 0.0f, 1.0f, 1.0f, 1.0f } }, { true, { 1.0f, 4.0f, 0.25f, 0.5f } } };
    for (const Case& c : cases)
    {
        // The tile counts are set in both rounds, so the neutral shift of the first comes from the
        // module being off and not from a sheet of one tile.
        uv.enabled = c.sheet;
        uv.tilesX = 4;
        uv.tilesY = 2;
        Schedule();
        const ParticleMeshSection& section = renderer->GetRenderData().meshSection;
        ASSERT_TRUE(section.instanced);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(c.shift[i], section.uvShift[i]) << c.sheet << " " << i;
        // The test triangle has no vertex colours for the shader to take.
        EXPECT_FALSE(section.useMeshColors);
    }
}

TEST_F(ParticleGeometryJobsTest, MeshTotalsAndInstanceSharesFollowEachParticlesMesh)
{
    ParticleSystemRenderer* renderer = AddInstancedRenderer(10, 1);
    // A second mesh of 4 vertices whose 7 indices make two whole triangles.
    Mesh* quad = CreateBoundedTestMesh(MakeTestVertices(4), { 0, 1, 2, 0, 2, 3, 1 });
    quad->UploadMeshData(GetGfxDevice());
    m_Meshes.push_back(quad);
    renderer->m_Meshes[1] = PPtr<Mesh>(quad);
    renderer->UpdateCachedMeshes();
    ASSERT_EQ(quad, renderer->GetCachedMesh(1));
    // Only the mesh count is filled in. The test repeats the choice for each particle and derives
    // the totals from it, so it does not depend on how the choice is made.
    ParticleMeshSection two;
    two.meshCount = 2;
    const ParticleArrays& particles = SystemOf(*renderer).GetParticles();
    uint32_t vertices = 0;
    uint32_t indices = 0;
    uint32_t shares[2] = {};
    for (uint32_t i = 0; i < 10; ++i)
    {
        const int32_t mesh = ChooseParticleMesh(two, particles, i);
        vertices += mesh == 0 ? 3 : 4;
        // The quad's seventh index completes no triangle and is dropped, so 6 count. Shares of 6
        // and 4, for example, would give 6 x 3 + 4 x 4 = 34 vertices and 6 x 3 + 4 x 6 = 42
        // indices.
        indices += mesh == 0 ? 3 : 6;
        ++shares[mesh];
    }
    // If one mesh were never chosen, the sums would say nothing about mixing two meshes.
    ASSERT_GT(shares[0], 0u);
    ASSERT_GT(shares[1], 0u);

    GetGraphicsCaps().shaderCapabilities &= ~uint32_t(kShaderCapabilityInstancing);
    Schedule();
    const ParticleRenderData& data = renderer->GetRenderData();
    ASSERT_FALSE(data.meshSection.instanced);
    EXPECT_EQ(vertices, data.meshSection.vertexTotal);
    EXPECT_EQ(indices, data.meshSection.indexTotal);
    MakeNodes();
    DrawBatch({ { 0, 0 } });
    ASSERT_EQ(1u, m_Device->draws.size());
    EXPECT_EQ(int32_t(indices), m_Device->draws[0].ranges[0].indexCount);

    // The same particles are now scheduled with instancing, so the shares counted above must come
    // back as instance counts.
    GetGraphicsCaps().shaderCapabilities |= kShaderCapabilityInstancing;
    Schedule();
    // data refers to the renderer's own record, so it already shows the second Schedule.
    ASSERT_TRUE(data.meshSection.instanced);
    EXPECT_EQ(shares[0], data.meshSection.meshes[0].instanceCount);
    EXPECT_EQ(shares[1], data.meshSection.meshes[1].instanceCount);
}
