#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/GfxDevice/Programs/GpuProgram.h"
#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Testing/Rendering/RenderNodeFixtures.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"

// A texture test device that makes a plain program of every kind (so test passes apply), runs up
// to eight render jobs at once, counts the jobs it ran and writes down the vertex ranges that
// buffer draws ask for.
class RenderPassTestDevice : public TextureTestDevice
{
public:
    struct BufferDraw
    {
        uint32_t stride;        // of the first stream
        int32_t firstVertex;
        int32_t vertexCount;
    };

    RenderPassTestDevice() { m_MaxRenderJobCount = 8; }
    GpuProgram* CreateGpuProgram(int32_t, const dynamic_array<uint8_t>&, GpuProgramCreationParams&) override { return new GpuProgram(); }
    void DrawBuffers(GfxBuffer*, int32_t, const VertexStreamSource* streams, int32_t streamCount, const DrawBuffersRange* ranges, int32_t rangeCount,
        VertexDeclaration*) override
    {
        for (int32_t i = 0; i < rangeCount; ++i)
            bufferDraws.push_back(BufferDraw { streamCount > 0 ? streams[0].stride : 0u, ranges[i].firstVertex, ranges[i].vertexCount });
    }

    std::vector<BufferDraw> bufferDraws;
    void ExecuteRenderJobs(int32_t count, GfxRenderJobCallback callback, GfxRenderJob* jobs, void* userData, JobFence& dependency) override
    {
        jobsRun += count;
        TextureTestDevice::ExecuteRenderJobs(count, callback, jobs, userData, dependency);
    }

    int32_t jobsRun = 0;

    // The flags of every clear, in order.
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override
    {
        clears.push_back(clearFlags);
        TextureTestDevice::Clear(clearFlags, color, depth, stencil);
    }

    std::vector<uint32_t> clears;
};

// One material slot of a test node: its shader (null: a material that did not load) and render
// queue (-1: the shader's).
struct RenderPassTestSlot
{
    Shader* shader;
    int32_t queue;
};

// Tests of render passes over a shared renderer scene of hand-made nodes, on a
// RenderPassTestDevice that can make render textures. Every node draw is written down as "node/sub-mesh". Skipped where the
// engine runtime owns the device.
class RenderPassTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (IsGfxDevice())
            GTEST_SKIP() << "the engine runtime owns the device";
        Draws().clear();
        m_SavedCaps = GetGraphicsCaps();
        AllowTestRenderTextures();
        m_Device = NewObjectWithLabel<RenderPassTestDevice>(kMemGfxDevice);
        InitializeGfxDevice(m_Device);
        m_Device->SetViewMatrix(Matrix4x4f::identity);
        m_Scene = NewObjectWithLabel<SharedRendererScene>(kMemTempJobAlloc, kMemTempJobAlloc);
    }
    void TearDown() override
    {
        if (m_Device == nullptr)
            return;
        m_Scene->Release();
        for (Shader* shader : m_Shaders)
            Object::DestroySingleObject(shader);
        // Pooled temporaries (shadow maps, depth textures) hold surfaces of this device.
        GetRenderBufferManager().ReleaseAll();
        DestroyGfxDevice();
        GetGraphicsCaps() = m_SavedCaps;
    }

    static std::vector<std::string>& Draws()
    {
        static std::vector<std::string> s_Draws;
        return s_Draws;
    }
    static bool RecordDraw(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t, int32_t subMesh)
    {
        Draws().push_back(FormatString("%u/%d", nodeIndex, subMesh).c_str());
        return true;
    }
    static ShaderTagID Tag(const char* text) { return ShaderTagID::Intern(text); }

    // One sub-shader tagged "RenderType" = renderType, with a pass per light mode (null: a pass
    // without one); disableNoSubshadersMessage sets the parsed form's flag of that name.
    Shader* MakeShader(std::vector<const char*> lightModes, const char* renderType, bool disableNoSubshadersMessage = false)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
        m_Shaders.push_back(shader);
        SerializedShader& parsed = *shader->GetParsedForm();
        parsed.m_Name = "Test/RenderPass";
        parsed.m_DisableNoSubshadersMessage = disableNoSubshadersMessage;
        SerializedSubShader subShader;
        for (const char* lightMode : lightModes)
        {
            SerializedPass pass;
            pass.m_State.m_Name = lightMode != nullptr ? lightMode : "Untagged";
            if (lightMode != nullptr)
                pass.m_State.m_Tags.Add(ShaderTag::LIGHTMODE, Tag(lightMode));
            pass.m_ProgramMask = (1u << 1) | (1u << 2);
            pass.m_Programs[1].m_SubPrograms.push_back(SerializedSubProgram());
            pass.m_Programs[2].m_SubPrograms.push_back(SerializedSubProgram());
            subShader.m_Passes.push_back(pass);
        }
        subShader.m_Tags.Add(Tag("RenderType"), Tag(renderType));
        parsed.m_SubShaders.push_back(subShader);
        shader->CreateRuntimeShader();
        shader->PostLoadSetup();
        return shader;
    }

    // A prepared mesh node at depth z (the view is the identity: the camera looks down -z) with
    // one material per slot.
    RenderNode& AddNode(float z, std::initializer_list<RenderPassTestSlot> slots, uint32_t castShadows = 1)
    {
        return AddNode(m_Scene->nodes, z, slots, castShadows);
    }
    // The same in another queue.
    RenderNode& AddNode(RenderNodeQueue& queue, float z, std::initializer_list<RenderPassTestSlot> slots, uint32_t castShadows = 1)
    {
        RenderNode& node = AddBoxNode(queue, Vector3f(0, 0, z));
        node.rendererFlags = kRendererMesh | (castShadows << 6);
        node.drawCallback = RecordDraw;
        node.materialCount = static_cast<int32_t>(slots.size());
        node.materials = static_cast<RenderNodeMaterial*>(AllocateRenderNodeData(queue.GetAllocator(), sizeof(RenderNodeMaterial) * slots.size()));
        int32_t slotIndex = 0;
        for (const RenderPassTestSlot& slot : slots)
        {
            SharedMaterialData* data = nullptr;
            if (slot.shader != nullptr)
            {
                data = NewObjectWithLabel<SharedMaterialData>(kMemMaterial, kMemMaterial);
                data->shader = slot.shader;
            }
            node.materials[slotIndex] = RenderNodeMaterial { data, slot.queue, 100 + slotIndex };
            ++slotIndex;
        }
        return node;
    }

    RenderPassTestDevice* m_Device = nullptr;
    SharedRendererScene* m_Scene = nullptr;
    std::vector<Shader*> m_Shaders;
    ShaderPassContext m_Context;

private:
    GraphicsCaps m_SavedCaps;
};
