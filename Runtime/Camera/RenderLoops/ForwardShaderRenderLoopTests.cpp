/*
 * Renders small hand-built scenes through the forward loop on a test device and compares the
 * passes, draws, batches, grabs and job counts with exact expectations. The draw callbacks and
 * ForwardTestDevice append to one shared log, so the order of its lines shows which pass was
 * applied before which draw. ForwardLoopTest builds the shaders, nodes and lights; its Render
 * method then takes them through per-node light lists, object lists and the loop itself. The plain
 * tests at the end call the sorting, LOD fade and shadow-mask helpers directly, without a scene or
 * a camera.
 */
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/LightProbeProxyVolumeManager.h"
#include "Runtime/Camera/RenderLoops/NodeLightingState.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Testing/Rendering/ProgramTestDevice.h"
#include "Runtime/Testing/Rendering/RenderNodeFixtures.h"
#include "Runtime/Testing/Rendering/ScopedGraphicsCaps.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"

namespace
{
// Program types that name the pass a program belongs to.
enum : int32_t
{
    // The values must be distinct and not zero: SetShadersMainThread below reads zero as a stage
    // that names no pass.
    kBaseProgram = 41,
    kAddProgram = 42,
    kVertexProgram = 43,
    kVertexLMProgram = 44,
    kAlwaysProgram = 45,
};

// Turns a program type into the word the log uses; a type outside the enum, zero included, gives
// "?", so an unexpected program shows up as a failed comparison rather than a missing line.
const char* ProgramName(int32_t type)
{
    switch (type)
    {
        case kBaseProgram: return "FORWARDBASE";
        case kAddProgram: return "FORWARDADD";
        case kVertexProgram: return "VERTEX";
        case kVertexLMProgram: return "VERTEXLM";
        case kAlwaysProgram: return "ALWAYS";
        default: return "?";
    }
}

// Shared by the draw callbacks, which are plain functions without a user pointer, and by the
// device. SetUp clears it; a test that renders more than once and compares the whole log has to
// clear it between renders.
std::vector<std::string> s_Log;

// Reads the value the current device holds at the moment of the call, so a draw callback sees what
// the loop has set for that very draw.
float BuiltinVectorX(const char* name)
{
    return GetGfxDevice().GetBuiltinParamValues().vectors[GetBuiltinVectorIndex(name)].x;
}

// The fade is written with the six decimals of std::to_string, so a fade of 0.5 must be expected
// as "0.500000".
bool DrawNode(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t, int32_t)
{
    s_Log.push_back("draw " + std::to_string(nodeIndex) + " fade " + std::to_string(BuiltinVectorX("vorel_LODFade")));
    return true;
}

// Logs the proxy-volume values a node draws with: "vorel_ProbeVolumeParams".x and the bound
// coefficient texture.
bool DrawNodeWithVolume(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t, int32_t)
{
    int32_t texture = -1;
    FindBuiltinTexture("vorel_ProbeVolumeSH", &texture);
    // The x component is cut to an integer, which turns 1.0 into "1" and 0.0 into "0".
    s_Log.push_back("draw " + std::to_string(nodeIndex) + " volume " + std::to_string(static_cast<int>(BuiltinVectorX("vorel_ProbeVolumeParams")))
        + " texture " + std::to_string(GetGfxDevice().GetBuiltinParamValues().textures[texture].words[0]));
    return true;
}

// The SH constants the watched node draws with: its probe's ("own"), the neutral ones, or others.
Vector4f s_ProbeSH[SphericalHarmonicsL2::kShaderConstantCount];

// Compares raw bytes of a run of vectors that starts at "vorel_SHAr", so it relies on the SH
// constants lying next to each other in the device's vector array. The probe is tested first: its
// constants must differ from the neutral ones, or "own" would be logged for both.
bool DrawNodeWithSH(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t, int32_t)
{
    Vector4f neutral[SphericalHarmonicsL2::kShaderConstantCount];
    GetSHConstantsFromPropertySheet(neutral, nullptr);
    const Vector4f* drawn = &GetGfxDevice().GetBuiltinParamValues().vectors[GetBuiltinVectorIndex("vorel_SHAr")];
    const size_t size = sizeof(neutral);
    const char* kind = std::memcmp(drawn, s_ProbeSH, size) == 0 ? "own" : std::memcmp(drawn, neutral, size) == 0 ? "neutral" : "other";
    s_Log.push_back("draw " + std::to_string(nodeIndex) + " sh " + kind);
    return true;
}

// The logged draws alone, without the passes.
std::vector<std::string> LoggedDraws()
{
    std::vector<std::string> draws;
    // rfind with position 0 can match at the start of the line alone, so this is a prefix test. It
    // also drops "batch" lines, so nodes that are to be counted here have to be drawn one by one.
    std::copy_if(s_Log.begin(), s_Log.end(), std::back_inserter(draws), [](const std::string& line) { return line.rfind("draw", 0) == 0; });
    return draws;
}

// Logs the red of "_LightColor0" a node draws with, in hundredths.
bool DrawNodeWithLightColor(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t, int32_t)
{
    // Adding 0.5 before the cast rounds to the nearest hundredth: 0.5 and 0.5000005 both log as
    // 50, and 0.6 logs as 60 even if the float lies slightly below it.
    s_Log.push_back("draw " + std::to_string(nodeIndex) + " light " + std::to_string(static_cast<int>(BuiltinVectorX("_LightColor0") * 100.0f + 0.5f)));
    return true;
}

// Writes one line per batch with the node indices in entry order, for example "batch 0 1". A node
// drawn alone goes through the draw callback instead, so the first word of a line tells whether
// batching took place.
void DrawBatch(const RenderNodeQueue&, const RenderNodeBatch& batch, uint32_t)
{
    std::string text = "batch";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
    for (uint32_t i = 0; i < batch.entryCount; ++i)
        text += " " + std::to_string(batch.entries[i].nodeIndex);
#pragma GCC diagnostic pop
    s_Log.push_back(text);
}

// Logs each applied pass by its programs' type with the "_LightColor0" red it is given (and
// whether it sees the watched texture), counts grabs, and reports as many render jobs as asked.
class ForwardTestDevice : public ProgramTestDevice
{
public:
    ForwardTestDevice() : ProgramTestDevice(kGfxRendererNull) {}

    GpuProgram* CreateGpuProgram(int32_t type, const dynamic_array<uint8_t>& source, GpuProgramCreationParams& params) override
    {
        GpuProgram* program = ProgramTestDevice::CreateGpuProgram(type, source, params);
        // Remembers the type by program pointer, because SetShadersMainThread is handed bare
        // programs and has to find out which pass they came from.
        types[program] = type;
        return program;
    }
    void SetShadersMainThread(GpuProgram* const programs[kShaderStageCount], const ShaderPropertySheet* properties, const ShaderPropertySheet* globals) override
    {
        // The base class applies the programs first; the rest of the method only reads its
        // arguments to build the log line.
        ProgramTestDevice::SetShadersMainThread(programs, properties, globals);
        int32_t type = 0;
        // The first bound stage with a known type names the pass, and the loop stops there.
        // MakeShader gives both stages of a pass the same type, so it does not matter which of
        // them is found.
        for (int32_t stage = 0; stage < kShaderStageCount && type == 0; ++stage)
            type = programs[stage] != nullptr ? types[programs[stage]] : 0;
        std::string text = std::string("pass ") + ProgramName(type);
        FastPropertyName color;
        color.Init("_LightColor0");
        // An offset of -1 means there are no globals or they hold no such vector. The line then
        // has no light part, which is why vertex-lit passes are expected as plain "pass VERTEX".
        const int32_t offset = globals != nullptr ? globals->FindVectorProperty(color.index) : -1;
        if (offset >= 0)
        {
            float value[4];
            // The offset counts bytes into the sheet's value buffer, so the vector is copied out
            // with memcpy instead of being read through a cast pointer.
            std::memcpy(value, globals->GetValueBuffer() + offset, sizeof(value));
            text += " light " + std::to_string(static_cast<int>(value[0] * 100.0f + 0.5f));
        }
        // Turned off by -1, so tests that do not watch a texture get shorter lines. A property
        // that is present but has texture ID 0 counts as "no grab", because nothing has been
        // published under the name.
        if (watchedTexture != -1)
        {
            const int32_t index = globals != nullptr ? globals->FindPropertyIndex(watchedTexture, kShaderPropertyTexture) : -1;
            text += index >= 0 && globals->GetTextureRecordAt(index).textureID != 0 ? " sees grab" : " no grab";
        }
        s_Log.push_back(text);
    }
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y, int32_t width, int32_t height) override
    {
        (void)color;
        (void)depth;
        // Records the rectangle and copies nothing; the tests check how many grabs were made and
        // how large they were, not their pixels.
        grabs.push_back(RectInt(x, y, width, height));
    }
    void ExecuteRenderJobs(int32_t count, GfxRenderJobCallback callback, GfxRenderJob* jobs, void* userData, JobFence& dependency) override
    {
        // Notes how many jobs the loop cut its entries into, one element per call, and then lets
        // the base class run them, so the draws still reach the log.
        executedJobCounts.push_back(count);
        ProgramTestDevice::ExecuteRenderJobs(count, callback, jobs, userData, dependency);
    }
    // Sets an upper limit, not the count that will be used: with 4 allowed, a loop of 300 entries
    // still makes 3 jobs.
    void SetRenderJobs(int32_t count) { m_MaxRenderJobCount = count; }

    std::map<GpuProgram*, int32_t> types;
    std::vector<int32_t> executedJobCounts;
    std::vector<RectInt> grabs;
    int32_t watchedTexture = -1;
};

// One pass of a shader that MakeShader builds. The light mode is both the tag the loop selects
// passes by and, through the "GRAB" prefix, the switch to a grab pass, for which the program type
// is ignored.
struct PassRecord
{
    const char* lightMode;   // null: untagged; "GRAB": an unnamed grab pass, "GRAB NAME" a named one
    int32_t programType;
};

// Owns the device, the scene, the shaders, the materials and, on request, a camera. A test adds
// shaders, lights and nodes, calls Render and reads the log or the device's records; TearDown
// takes it all apart in a fixed order.
class ForwardLoopTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Log.clear();
        AllowTestRenderTextures();   // grab passes are supported and take render textures
        m_Device = NewObjectWithLabel<ForwardTestDevice>(kMemGfxDevice);
        InitializeGfxDevice(m_Device);
        m_Scene = NewObjectWithLabel<SharedRendererScene>(kMemTempJobAlloc, kMemTempJobAlloc);
        // The cull results hold the reference that creating the scene gave; m_Scene is a plain
        // pointer beside it. TearDown therefore releases the scene through the results and not
        // through m_Scene.
        m_Results.sharedScene = m_Scene;
        // Path 1 is the forward path; the vertex-lit test switches to 0.
        m_Results.parameters.renderingPath = 1;
    }
    void TearDown() override
    {
        // Gives back the test's own references. The nodes hold theirs separately, taken in
        // AddNode, so a material shared by two nodes still appears once in this list.
        for (SharedMaterialData* material : m_Materials)
            material->Release();
        m_Results.ReleaseSharedRendererScene();
        // The camera exists only after UseCamera, and grab textures need one, so this clean-up is
        // skipped for the other tests. It has to come before DestroyGfxDevice, while the device
        // that made the surfaces is still there.
        if (m_Camera != nullptr)
        {
            Tintrix::ReleaseGrabPassTextures();
            // The grab textures' surfaces belong to this test's device.
            GetRenderBufferManager().ReleaseAll();
            Object::DestroySingleObject(m_Camera);
        }
        // A context that was there before the test is left in place for whoever made it.
        if (m_OwnsGlobalContext)
            CleanupGlobalShaderPassContext();
        DestroyGfxDevice();
        for (Shader* shader : m_Shaders)
            Object::DestroySingleObject(shader);
    }

    // One sub-shader per list of passes, in order.
    Shader* MakeShader(std::vector<std::vector<PassRecord>> subShaders)
    {
        // The shader is listed in m_Shaders at once, so TearDown destroys it even if the test
        // stops early.
        Shader* shader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
        m_Shaders.push_back(shader);
        SerializedShader& parsed = *shader->GetParsedForm();
        parsed.m_Name = "Test/Forward";
        for (const std::vector<PassRecord>& passes : subShaders)
        {
            SerializedSubShader subShader;
            for (const PassRecord& record : passes)
            {
                SerializedPass pass;
                // Matches the first four characters, so both "GRAB" and "GRAB _Refraction" arrive
                // here. Index 4 is then either the space or the terminator, and the name starts at
                // index 5; without a name m_TextureName keeps its default and the grab counts as
                // unnamed.
                if (record.lightMode != nullptr && std::strncmp(record.lightMode, "GRAB", 4) == 0)
                {
                    pass.m_Type = kSerializedPassGrab;
                    if (record.lightMode[4] == ' ')
                        pass.m_TextureName = record.lightMode + 5;
                    subShader.m_Passes.push_back(pass);
                    // A grab pass gets no tag, mask or programs, so the rest of the loop body is
                    // left out.
                    continue;
                }
                pass.m_State.m_Name = "MAIN";
                if (record.lightMode != nullptr)
                    pass.m_State.m_Tags.Add(ShaderTagID::Intern("LightMode"), ShaderTagID::Intern(record.lightMode));
                // Bits 1 and 2 stand for the two program slots filled below; the mask and the
                // filled slots have to agree.
                pass.m_ProgramMask = (1u << 1) | (1u << 2);
                SerializedSubProgram program;
                program.m_GpuProgramType = record.programType;
                // push_back copies the program, so the order matters: slot 2 gets it before the
                // channel is added and slot 1 gets it with the position channel.
                pass.m_Programs[2].m_SubPrograms.push_back(program);
                program.m_Channels.AddChannel(0, 1);   // positions: the pass may batch
                pass.m_Programs[1].m_SubPrograms.push_back(program);
                subShader.m_Passes.push_back(pass);
            }
            parsed.m_SubShaders.push_back(subShader);
        }
        // The runtime shader is built from the parsed form, so all sub-shaders have to be in place
        // before this call.
        shader->CreateRuntimeShader();
        shader->PostLoadSetup();
        return shader;
    }

    // A drawable node at the centre with one material of the shader (a new one, or shared).
    RenderNode& AddNode(Shader* shader, const Vector3f& center, uint16_t lightmapIndex = 0xFFFF, SharedMaterialData* shared = nullptr)
    {
        RenderNodeQueue& queue = m_Scene->nodes;
        RenderNode& node = AddBoxNode(queue, center, lightmapIndex);
        // AddBoxNode appends, so the new node is the last one. Its index is also the number the
        // draw callbacks log, which lets tests expect "draw 0", "draw 1" and so on in the order of
        // their AddNode calls.
        const uint32_t index = queue.nodeCount - 1;
        node.rendererFlags = kRendererMesh | (1u << 6);
        node.drawCallback = DrawNode;
        node.drawBatchedCallback = DrawBatch;
        // Lets equal nodes join a batch. Tests that need one callback per node set the flags back
        // to 0 afterwards.
        node.capabilityFlags = kRenderNodeDynamicBatching;
        SharedMaterialData* material = shared;
        // A shared material is already in m_Materials from the node that made it. Adding it again
        // would make TearDown release it once too often.
        if (material == nullptr)
        {
            material = NewObjectWithLabel<SharedMaterialData>(kMemMaterial, kMemMaterial);
            material->shader = shader;
            m_Materials.push_back(material);   // the test's reference
        }
        material->Retain();   // the node's
        node.materialCount = 1;
        // The material array comes from the queue's own allocator, so the test does not free it.
        node.materials = static_cast<RenderNodeMaterial*>(AllocateRenderNodeData(queue.GetAllocator(), sizeof(RenderNodeMaterial)));
        // The material ID follows the node index: node 0 gets 100 and node 1 gets 101, even when
        // both use the same material. A test that wants the two to batch therefore sets node 1's
        // ID back to 100.
        node.materials[0] = RenderNodeMaterial { material, -1, 100 + static_cast<int32_t>(index) };
        return node;
    }

    // A culled light of the scene; the first directional one becomes the main light. Returns
    // the red of its shader colour in hundredths, as the device log shows it.
    std::string AddLight(int32_t type, const Vector3f& position, float red, int32_t renderMode)
    {
        SharedLightData* data = NewObjectWithLabel<SharedLightData>(kMemTempAlloc, kMemTempAlloc);
        data->Reset();
        data->type = type;
        data->range = 10.0f;
        data->color = ColorRGBAf(red, 0.0f, 0.0f, 1.0f);
        data->renderMode = renderMode;
        data->localToWorld.SetTranslate(position);
        // Runs after the type, range, colour and transform have been set, because the shader
        // constants read at the end of this method have to reflect them.
        data->Precalc();
        CulledLightRecord record;
        record.light = data;
        record.type = type;
        record.position = position;
        record.range = data->range;
        // The brightness doubles as the importance, so a test controls the ranking of its pixel
        // lights through the red value alone.
        record.importance = red;
        record.renderMode = renderMode;
        record.cullingMask = 0xFFFFFFFFu;
        record.visible = 1;
        record.screenRects[0][2] = record.screenRects[0][3] = 1.0f;
        record.bounds = AABB(position, Vector3f(10, 10, 10));
        CulledLights& lights = m_Scene->lights;
        lights.records.push_back(record);
        // Keeps the counters in step with the records. Whatever is not directional is counted as a
        // visible point light, which suits the point lights used here.
        if (type == kLightDirectional)
        {
            lights.hasMainLight = 1;
            ++lights.directionalCount;
        }
        else
        {
            ++lights.visiblePointCount;
        }
        // Uses the same rounding as the device log, so tests can join the result into their
        // expected lines without repeating how a light's colour becomes its shader constant.
        return std::to_string(static_cast<int>(data->shaderConstants.color.x * 100.0f + 0.5f));
    }

    // The loops render for a camera drawing into a 64 x 32 target, with the engine's global pass
    // context, which grab passes publish their textures in.
    void UseCamera()
    {
        // Remembers whether the test itself made the global context, so TearDown removes it in
        // that case alone.
        m_OwnsGlobalContext = GetGlobalShaderPassContext() == nullptr;
        if (m_OwnsGlobalContext)
            InitializeGlobalShaderPassContext();
        m_Target.width = 64;
        m_Target.height = 32;
        m_Target.colorSurface = true;
        m_Camera = static_cast<Camera*>(Object::Produce(&Camera::s_TypeRecord, &Camera::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        m_Camera->Reset();
        // The camera is given a pointer to a fixture member. That stays valid for the camera's
        // whole life, because TearDown destroys the camera before the fixture's members go away.
        m_Camera->SetTargetBuffers(&m_Target, nullptr);
    }

    void Render(bool opaque = true)
    {
        // The light lists are rebuilt on each call, so nodes and lights added since the last
        // Render are taken into account. They have to be ready before the loop, which reads each
        // node's lights from them.
        SchedulePerNodeLightLists(m_Results.parameters.renderingPath, m_Scene->nodes, m_Scene->lights, m_Scene->perNodeLists);
        RenderLoopContext* context = NewObjectWithLabel<RenderLoopContext>(kMemTempJobAlloc, kMemTempJobAlloc);
        context->m_NodeQueue = &m_Scene->nodes;
        // Null unless UseCamera was called; the loop then still draws, but grab passes get no
        // texture.
        context->m_Camera = m_Camera;
        context->BuildObjectLists(context->m_NoReplacement);
        // The flag picks the object list and is also passed on, so the list and the sorting order
        // always match. The last three arguments mean no deferred leftovers, no clear and no
        // re-binding of the target.
        DoForwardShaderRenderLoop(*context, opaque ? context->m_OpaqueObjects : context->m_TransparentObjects, m_Results, opaque, false, false, 0);
        // The loop's shared argument holds a reference to the context while its jobs run. A count
        // of 1 shows that it was dropped by the time the loop returned and that the release below
        // frees the context.
        EXPECT_EQ(context->GetRefCount(), 1);
        context->Release();
    }

    ScopedCaps m_Caps;
    ForwardTestDevice* m_Device = nullptr;
    SharedRendererScene* m_Scene = nullptr;
    CullResults m_Results;
    std::vector<Shader*> m_Shaders;
    std::vector<SharedMaterialData*> m_Materials;
    RenderSurfaceBase m_Target;
    Camera* m_Camera = nullptr;
    bool m_OwnsGlobalContext = false;
};

// Gives the index that property sheets use as a key, so a test can set or watch a property by
// name.
int32_t PropertyId(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// Logged passes of the kind, and how many of them saw the watched texture.
size_t CountPasses(const char* kind, bool sawGrab)
{
    const std::string prefix = std::string("pass ") + kind;
    const char* suffix = sawGrab ? " sees grab" : " no grab";
    // The texture remark is the last thing put on a pass line, so testing the start and the end
    // works whether or not a light part stands between them. The length check keeps the start
    // position of the compare from wrapping below zero. As the kind is a prefix, "VERTEX" would
    // count "VERTEXLM" lines as well.
    return static_cast<size_t>(std::count_if(s_Log.begin(), s_Log.end(), [&](const std::string& line) {
        return line.rfind(prefix, 0) == 0 && line.size() >= std::strlen(suffix) && line.compare(line.size() - std::strlen(suffix), std::string::npos, suffix) == 0;
    }));
}
}

// One object lit by a directional light and three important point lights gives four draws: the
// base pass with the main light, then the additive pass three times with one point light each.
TEST_F(ForwardLoopTest, ThreeExtraPixelLightsDrawTheBasePassOnceAndTheAdditivePassOncePerLightAlone)
{
    Shader* shader = MakeShader({ { { "ForwardBase", kBaseProgram }, { "ForwardAdd", kAddProgram } } });
    const std::string main = AddLight(kLightDirectional, Vector3f(0, 0, 0), 0.1f, kLightRenderModeAuto);
    // Pixel lights rank by importance: the brightest first.
    const std::string first = AddLight(kLightPoint, Vector3f(1, 0, 0), 0.5f, kLightRenderModeImportant);
    const std::string second = AddLight(kLightPoint, Vector3f(0, 1, 0), 0.4f, kLightRenderModeImportant);
    const std::string third = AddLight(kLightPoint, Vector3f(0, 0, 1), 0.3f, kLightRenderModeImportant);
    // A fade other than zero shows that the additive draws get the LOD fade too, not just the base
    // draw.
    AddNode(shader, Vector3f(0, 0, 0)).lodFade = 0.5f;
    Render();
    const std::vector<std::string> expected = {
        "pass FORWARDBASE light " + main, "draw 0 fade 0.500000",
        "pass FORWARDADD light " + first, "draw 0 fade 0.500000",
        "pass FORWARDADD light " + second, "draw 0 fade 0.500000",
        "pass FORWARDADD light " + third, "draw 0 fade 0.500000",
    };
    EXPECT_EQ(s_Log, expected);
    // Four entries need no splitting, so the device is asked once for a single job.
    EXPECT_EQ(m_Device->executedJobCounts, (std::vector<int32_t> { 1 }));
}

TEST_F(ForwardLoopTest, NodesWithEqualLightSetupsShareTheAppliedPassAndOneBatch)
{
    Shader* shader = MakeShader({ { { "ForwardBase", kBaseProgram }, { "ForwardAdd", kAddProgram } } });
    const std::string main = AddLight(kLightDirectional, Vector3f(0, 0, 0), 0.1f, kLightRenderModeAuto);
    AddNode(shader, Vector3f(0, 0, 1));
    AddNode(shader, Vector3f(0, 0, 2), 0xFFFF, m_Materials[0]);
    // The nodes share a material object, but AddNode gave the second one ID 101. With equal IDs
    // nothing separates the two nodes, and they come out as a single "batch 0 1" line.
    m_Scene->nodes.nodes[1].materials[0].materialID = 100;
    Render();
    EXPECT_EQ(s_Log, (std::vector<std::string> { "pass FORWARDBASE light " + main, "batch 0 1" }));
}

// Nodes that differ only in their main light's occlusion weight keep the applied pass: a weight
// within 1e-6 of the last stays in the batch, a larger move draws the batch and changes the light
// colour alone.
TEST_F(ForwardLoopTest, NodesDifferingInTheMainLightWeightKeepThePassAndChangeOnlyTheColour)
{
    struct Case
    {
        float secondWeight;
        std::vector<std::string> log;
    };
    // The first node's weight stays at 0.5. A second weight of 0.5000005 differs by 5e-7, inside
    // the tolerance, so both nodes batch. With 0.6 the nodes are drawn apart with colours 50 and
    // 60, yet the pass line appears once, because the pass is not applied again.
    const Case cases[] = {
        { 0.5000005f, { "pass FORWARDBASE light 50", "batch 0 1" } },
        { 0.6f, { "pass FORWARDBASE light 50", "draw 0 light 50", "draw 1 light 60" } },
    };
    Shader* shader = MakeShader({ { { "ForwardBase", kBaseProgram } } });
    // Full red gives 100, so the colour in the log reads directly as the weight in hundredths.
    ASSERT_EQ(AddLight(kLightDirectional, Vector3f(0, 0, 0), 1.0f, kLightRenderModeAuto), "100");
    // Channel 0 selects the x component of the probe occlusion. The sheets set the other
    // components to 1, so reading a wrong channel would log 100.
    m_Scene->lights.records[0].occlusionMaskChannel = 0;
    ShaderPropertySheet* sheets[2];
    for (int32_t i = 0; i < 2; ++i)
    {
        // Custom probes: the weight is the sheet's probe occlusion at the light's channel.
        RenderNode& node = AddNode(shader, Vector3f(0, 0, float(1 + i)), 0xFFFF, i == 0 ? nullptr : m_Materials[0]);
        node.rendererFlags |= 4u << kLightProbeUsageShift;
        node.drawCallback = DrawNodeWithLightColor;
        sheets[i] = NewObjectWithLabel<ShaderPropertySheet>(kMemTempAlloc, kMemTempAlloc);   // the node's reference
        node.sheet = sheets[i];
        node.sheetCount = 1;
    }
    m_Scene->nodes.nodes[1].materials[0].materialID = 100;
    // Both cases render the same two nodes; just the sheets are rewritten in place, so the weight
    // is the one thing that changes between the runs.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.secondWeight);
        s_Log.clear();
        sheets[0]->SetVector(PropertyId("vorel_ProbesOcclusion"), Vector4f(0.5f, 1, 1, 1), 0);
        sheets[1]->SetVector(PropertyId("vorel_ProbesOcclusion"), Vector4f(c.secondWeight, 1, 1, 1), 0);
        Render();
        EXPECT_EQ(s_Log, c.log);
    }
}

// Grabs depend on what has been drawn before them, so a loop that really grabs has to run as one
// job. The test renders three times: without a grab, with a grab that has no texture, and with a
// working grab.
TEST_F(ForwardLoopTest, AGrabPassThatTakesItsTextureForcesOneRenderJob)
{
    Shader* plain = MakeShader({ { { "ForwardBase", kBaseProgram } } });
    Shader* grabbing = MakeShader({ { { "GRAB", 0 }, { "ForwardBase", kBaseProgram } } });
    m_Device->SetRenderJobs(4);
    for (int i = 0; i < 300; ++i)
        AddNode(plain, Vector3f(0, 0, static_cast<float>(i)));
    Render();
    // 300 entries over 4 jobs of at least 128: three jobs.
    EXPECT_EQ(m_Device->executedJobCounts, (std::vector<int32_t> { 3 }));
    // The extra object alone would not change the job count: three jobs of 128 hold 384 entries. A
    // drop to one job can therefore come only from the grab.
    AddNode(grabbing, Vector3f(0, 0, -1));

    // Without a rendering camera the grab has no texture: it copies nothing and keeps no order.
    m_Device->executedJobCounts.clear();
    Render();
    EXPECT_EQ(m_Device->executedJobCounts, (std::vector<int32_t> { 3 }));
    EXPECT_TRUE(m_Device->grabs.empty());

    // The grab now has a target to copy from, so the same scene that made three jobs has to make
    // one, with one grab the size of the 64 x 32 target.
    UseCamera();
    m_Device->executedJobCounts.clear();
    Render();
    EXPECT_EQ(m_Device->executedJobCounts, (std::vector<int32_t> { 1 }));
    ASSERT_EQ(m_Device->grabs.size(), 1u);
    EXPECT_EQ(m_Device->grabs[0].width, 64);
    EXPECT_EQ(m_Device->grabs[0].height, 32);
}

TEST_F(ForwardLoopTest, NamedGrabsCopyOncePerCamera)
{
    UseCamera();
    Shader* named = MakeShader({ { { "GRAB _Refraction", 0 }, { "ForwardBase", kBaseProgram } } });
    AddNode(named, Vector3f(0, 0, 1));
    AddNode(named, Vector3f(0, 0, 2));
    // From here on each pass line says whether the grabbed texture was published when the pass was
    // applied.
    m_Device->watchedTexture = PropertyId("_Refraction");
    Render();
    Render();   // a second loop of the same camera
    // Two objects in two loops ask for "_Refraction" four times in all, yet it is copied once.
    EXPECT_EQ(m_Device->grabs.size(), 1u);
    EXPECT_EQ(CountPasses("FORWARDBASE", false), 0u);
    // Each of the two loops has to apply the base pass at least once. The exact number is left
    // open, since objects may share an applied pass.
    EXPECT_GE(CountPasses("FORWARDBASE", true), 2u);

    // The next camera grabs the name again.
    Tintrix::ReleaseGrabPassTextures();
    // The log is not cleared here, because the check that follows looks at the grab count alone.
    m_Device->grabs.clear();
    Render();
    EXPECT_EQ(m_Device->grabs.size(), 1u);
}

// The counterpart of the named case: an unnamed grab is not reused, so two objects in one loop
// make two copies.
TEST_F(ForwardLoopTest, UnnamedGrabsCopyAtEveryApplication)
{
    UseCamera();
    Shader* unnamed = MakeShader({ { { "GRAB", 0 }, { "ForwardBase", kBaseProgram } } });
    AddNode(unnamed, Vector3f(0, 0, 1));
    AddNode(unnamed, Vector3f(0, 0, 2));
    // An unnamed grab publishes its texture under this name.
    m_Device->watchedTexture = PropertyId("_GrabTexture");
    Render();
    EXPECT_EQ(m_Device->grabs.size(), 2u);
    EXPECT_EQ(CountPasses("FORWARDBASE", false), 0u);
    EXPECT_GE(CountPasses("FORWARDBASE", true), 1u);
}

// On path 0 the loop has to pass over the first, forward sub-shader and take the one with
// vertex-lit passes. There the lightmap decides: node 0 has none and draws "Vertex", node 1 has
// lightmap 0 and draws "VertexLM". Node 2's shader has no vertex-lit pass, so it leaves no line.
TEST_F(ForwardLoopTest, VertexLitPathDrawsTheVertexLitSubShaderByLightmapAndSkipsShadersWithoutOne)
{
    Shader* vertexLit = MakeShader({ { { "ForwardBase", kBaseProgram } }, { { "Vertex", kVertexProgram }, { "VertexLM", kVertexLMProgram } } });
    Shader* forwardOnly = MakeShader({ { { "ForwardBase", kBaseProgram } } });
    Shader* lightmappedOnly = MakeShader({ { { "VertexLM", kVertexLMProgram } } });
    m_Results.parameters.renderingPath = 0;
    AddNode(vertexLit, Vector3f(0, 0, 1));
    AddNode(vertexLit, Vector3f(0, 0, 2), 0);   // lightmapped
    AddNode(forwardOnly, Vector3f(0, 0, 3));
    Render();
    EXPECT_EQ(s_Log, (std::vector<std::string> { "pass VERTEX", "draw 0 fade 0.000000", "pass VERTEXLM", "draw 1 fade 0.000000" }));

    // On the forward path a shader with only vertex-lit sub-shaders draws them as well.
    s_Log.clear();
    // Emptying the queue makes node numbering start at 0 again, so the lightmapped node added next
    // logs as "draw 0". The second node has no lightmap and its shader has no "Vertex" pass, so
    // nothing is logged for it.
    m_Scene->nodes.Clear(false);
    m_Results.parameters.renderingPath = 1;
    AddNode(lightmappedOnly, Vector3f(0, 0, 1), 0);
    AddNode(lightmappedOnly, Vector3f(0, 0, 2));
    Render();
    EXPECT_EQ(s_Log, (std::vector<std::string> { "pass VERTEXLM", "draw 0 fade 0.000000" }));
}

// In a scene with light probes a node of a proxy volume draws with the volume's values and a node
// without one with the record of no volume; without light probes the values are left alone.
TEST_F(ForwardLoopTest, NodesOfAProxyVolumeDrawWithItsValuesInScenesWithLightProbes)
{
    Shader* shader = MakeShader({ { { "ForwardBase", kBaseProgram } } });
    LightProbeProxyVolumeFrameData volume;
    // The two IDs differ so that the log can tell which texture was bound; 70, the combined one,
    // is expected.
    volume.combinedTexture.m_ID = 70;
    volume.realtimeTexture.m_ID = 71;
    volume.boxExtents = Vector3f(1, 1, 1);
    m_Scene->proxyVolumes.push_back(volume);
    // Taken from the default record instead of being written out, so the test holds whatever
    // texture that record names.
    const std::string none = std::to_string(MakeDefaultProxyVolumeFrameData().combinedTexture.m_ID);
    for (int32_t i = 0; i < 2; ++i)
    {
        RenderNode& node = AddNode(shader, Vector3f(0, 0, 1.0f + float(i)));
        node.capabilityFlags = 0;   // each node draws alone, through the callback below
        node.drawCallback = DrawNodeWithVolume;
        node.lightProbeProxyVolumeIndex = i == 0 ? 0 : 0xFFFF;
    }
    struct Case
    {
        uint8_t probeFlags;
        std::vector<std::string> draws;
    };
    // With probes, node 0 gets its volume's values and node 1 the default record. Without probes
    // both nodes keep texture 5, set before the render. The volume number is 0 in that case as
    // well as for node 1 in the first, so it is the texture that tells "left alone" from "no
    // volume".
    const Case cases[] = {
        { kLightProbesExist, { "draw 0 volume 1 texture 70", "draw 1 volume 0 texture " + none } },
        { 0, { "draw 0 volume 0 texture 5", "draw 1 volume 0 texture 5" } },
    };
    for (const Case& c : cases)
    {
        m_Scene->lighting.probeFlags = c.probeFlags;
        // What a loop that leaves the values alone keeps.
        GetGfxDevice().SetBuiltinVector(GetBuiltinVectorIndex("vorel_ProbeVolumeParams"), Vector4f(0, 0, 0, 0));
        int32_t texture = -1;
        FindBuiltinTexture("vorel_ProbeVolumeSH", &texture);
        SetBuiltinTextureProperty(GetGfxDevice(), texture, 5, 3);
        s_Log.clear();
        Render();
        EXPECT_EQ(LoggedDraws(), c.draws) << int(c.probeFlags);
    }
}

// A probe-lit node draws with the probes blended at its position, unless its proxy volume's record
// has the quality flag clear: then the volume lights it alone and its SH constants are neutral. The
// record of no volume (no index, or one past the records) keeps the node's own SH, and so does a
// node that blends probes itself whatever volume index it carries.
TEST_F(ForwardLoopTest, OnlyAQualityProxyVolumeLeavesItsNodesTheirOwnProbeSH)
{
    Shader* shader = MakeShader({ { { "ForwardBase", kBaseProgram } } });
    SphericalHarmonicsL2 probe;
    probe.SetZero();
    // The coefficients keep the probe's constants apart from the neutral ones, which
    // DrawNodeWithSH needs to tell "own" from "neutral".
    probe.GetCoefficient(0, 0) = 0.75f;
    probe.GetCoefficient(1, 3) = 0.25f;
    probe.GetShaderConstants(s_ProbeSH);
    // The scene is given the address of a local variable, so Render has to run while the probe is
    // still in scope.
    m_Scene->lighting.bakedCoefficients = &probe;
    m_Scene->lighting.bakedCoefficientCount = 1;
    m_Scene->lighting.probeFlags = kLightProbesExist | kLightProbesTetrahedralized;
    LightProbeProxyVolumeFrameData volume;
    volume.boxExtents = Vector3f(1, 1, 1);
    // push_back copies the record, so clearing the quality flag afterwards changes the second
    // record alone.
    m_Scene->proxyVolumes.push_back(volume);   // 0: quality
    volume.quality = false;
    m_Scene->proxyVolumes.push_back(volume);   // 1: the volume alone

    struct Case
    {
        uint32_t probeUsage;
        uint16_t volumeIndex;
        const char* sh;
    };
    // Usage 2 asks for a proxy volume and usage 1 blends probes. Index 1 names the record without
    // quality, so it gives neutral constants for usage 2 but not for usage 1. Two records exist,
    // so index 2 is one past the end and is treated like 0xFFFF.
    const Case cases[] = {
        { 2, 0, "own" },
        { 2, 1, "neutral" },
        { 2, 0xFFFF, "own" },
        { 2, 2, "own" },
        { 1, 1, "own" },
    };
    std::vector<std::string> expected;
    for (const Case& c : cases)
    {
        // One expectation is added per node, so the size of the list is also the index of the node
        // being made, and it spreads the nodes along z.
        RenderNode& node = AddNode(shader, Vector3f(0, 0, 1.0f + float(expected.size())));
        node.rendererFlags |= c.probeUsage << kLightProbeUsageShift;
        node.capabilityFlags = 0;   // each node draws alone, through the callback below
        node.drawCallback = DrawNodeWithSH;
        node.lightProbeProxyVolumeIndex = c.volumeIndex;
        node.lightProbeSample.cell = 0;   // the one probe, unblended
        expected.push_back("draw " + std::to_string(expected.size()) + " sh " + c.sh);
    }
    Render();
    EXPECT_EQ(LoggedDraws(), expected);
}

// Sorts the same three entries again and again in place, changing one input at a time. Distances
// are negative, so the node nearest the camera has the largest value: -100 for node 0, -400 for
// node 1 and -900 for node 2.
TEST(ForwardLoopSort, TransparentFarFirstAndOpaqueNearBucketsFirst)
{
    RenderNode nodes[3];
    RenderNodeQueue queue(nodes, 3);
    dynamic_array<ObjectListEntry> objects(kMemTempAlloc);
    // Object i: node i, material key 3 - i, distance -(i + 1)^2 x 100 (node 0 nearest).
    for (uint32_t i = 0; i < 3; ++i)
    {
        ObjectListEntry entry {};
        entry.nodeIndex = i;
        entry.materialKey = 3 - i;
        entry.renderQueue = 3000;
        entry.sortDistance = -static_cast<float>((i + 1) * (i + 1)) * 100.0f;
        objects.push_back(entry);
    }
    dynamic_array<ForwardDrawEntry> entries(kMemTempAlloc);
    for (uint32_t i = 0; i < 3; ++i)
        entries.push_back(ForwardDrawEntry { nullptr, i, kForwardFirstPass });
    const auto order = [&entries] {
        std::vector<uint32_t> indices;
        for (const ForwardDrawEntry& entry : entries)
            indices.push_back(entry.objectIndex);
        return indices;
    };

    SortForwardDrawEntries(entries, objects, queue, false, false);
    EXPECT_EQ(order(), (std::vector<uint32_t> { 2, 1, 0 }));
    SortForwardDrawEntries(entries, objects, queue, true, true);
    // The material keys are 3, 2 and 1, which alone would give the order 2, 1, 0. The result 0, 1,
    // 2 shows that the distance buckets are compared before the keys.
    EXPECT_EQ(order(), (std::vector<uint32_t> { 0, 1, 2 }));
    // Without distance buckets the material key decides.
    SortForwardDrawEntries(entries, objects, queue, true, false);
    EXPECT_EQ(order(), (std::vector<uint32_t> { 2, 1, 0 }));
    // Equal distances fall back to the opaque tie-breaks.
    for (ObjectListEntry& object : objects)
        object.sortDistance = -5.0f;
    SortForwardDrawEntries(entries, objects, queue, false, false);
    EXPECT_EQ(order(), (std::vector<uint32_t> { 2, 1, 0 }));
    // Before those, the batches of a canvas draw in their canvas's order.
    const uint16_t canvasOrders[3] = { 1, 2, 0 };
    for (uint32_t i = 0; i < 3; ++i)
        nodes[i].canvasSortOrder = canvasOrders[i];
    SortForwardDrawEntries(entries, objects, queue, false, false);
    EXPECT_EQ(order(), (std::vector<uint32_t> { 2, 0, 1 }));
}

// Each case changes one field of object 1 (and its node or pass) so that it must draw before
// object 0 although it comes later in the list; the other fields tie, so every step of the
// opaque order is seen deciding alone, from both input orders.
TEST(ForwardLoopSort, OpaqueOrderDecidesStepByStep)
{
    // All that the opaque order may read about one entry, so a case can change any part of it in
    // one place.
    struct Side
    {
        ObjectListEntry object;
        RenderNode node;
        uint32_t passFlags = 0;
    };
    struct Case
    {
        const char* name;
        bool distanceSort;
        void (*setUp)(Side& first, Side& second);   // first must sort before second
    };
    // Where a key's signedness matters, the values are chosen so that the wrong reading would
    // reverse the result. As a sorting key, -1 is read as the largest unsigned value and comes
    // after 1; as a render queue, -1 is read as signed and comes before 5.
    const Case cases[] = {
        { "sorting key, unsigned", false, [](Side& a, Side& b) { a.object.sortingKey = 1; b.object.sortingKey = -1; } },
        { "render queue, signed", false, [](Side& a, Side& b) { a.object.renderQueue = -1; b.object.renderQueue = 5; } },
        { "first pass", false, [](Side& a, Side& b) { a.passFlags = kForwardFirstPass; b.passFlags = 0; } },
        { "nearer distance bucket", true, [](Side& a, Side& b) {
             a.object.sortDistance = -1.0f;
             b.object.sortDistance = -1000.0f;
             a.object.materialKey = 9;   // the bucket decides before the material
         } },
        { "static batch first", false, [](Side& a, Side& b) { a.node.subMeshCount = 1; b.node.subMeshCount = 0; } },
        { "batched: material key", false, [](Side& a, Side& b) {
             // Both nodes have a sub-mesh count above 0, which brings in the steps for batched
             // nodes. The key 0xFFFFFFFF would be -1 if read as signed and would then sort before
             // 1, so this also shows that the key is unsigned.
             a.node.subMeshCount = b.node.subMeshCount = 2;
             a.object.materialKey = 1;
             b.object.materialKey = 0xFFFFFFFFu;
         } },
        { "batched: mesh, signed", false, [](Side& a, Side& b) {
             // Read as unsigned, -3 would be a huge value and sort after 2.
             a.node.subMeshCount = b.node.subMeshCount = 2;
             a.node.meshID = -3;
             b.node.meshID = 2;
         } },
        { "batched: first sub-mesh", false, [](Side& a, Side& b) {
             a.node.subMeshCount = b.node.subMeshCount = 2;
             a.node.firstSubMesh = 1;
             b.node.firstSubMesh = 4;
             // Object 1 is moved farther away than the common -4. If distance were compared here,
             // object 0 would win.
             a.object.sortDistance = -9.0f;   // distance is not a batched step
         } },
        { "lightmap word", false, [](Side& a, Side& b) {
             a.node.lightmapIndexDynamic = 0;
             b.node.lightmapIndexDynamic = 1;
             a.node.lightmapIndex = 7;
         } },
        { "material key, unsigned", false, [](Side& a, Side& b) { a.object.materialKey = 1; b.object.materialKey = 0x80000000u; } },
        { "pass index", false, [](Side& a, Side& b) { a.passFlags = 0; b.passFlags = 1; } },
        { "instancing key, larger first", false, [](Side& a, Side& b) { a.object.instancingKey = 5; b.object.instancingKey = 1; } },
        { "distance, nearer first", false, [](Side& a, Side& b) { a.object.sortDistance = -1.0f; b.object.sortDistance = -2.0f; } },
        { "canvas sort order, higher first", false, [](Side& a, Side& b) { a.node.canvasSortOrder = 3; b.node.canvasSortOrder = 1; } },
    };
    for (const Case& c : cases)
    {
        Side sides[2];
        for (Side& side : sides)
        {
            // Both sides start out the same, so whatever setUp changes is the sole difference
            // between them.
            side.object = ObjectListEntry {};
            side.object.renderQueue = 2000;
            side.object.sortDistance = -4.0f;
        }
        // Side 1 is passed as the one to sort first, so the expected winner has the higher index
        // and cannot win by its place in the object list.
        c.setUp(sides[1], sides[0]);
        // The nodes are copies, so they have to be made after setUp has changed the sides.
        RenderNode nodes[2] = { sides[0].node, sides[1].node };
        RenderNodeQueue queue(nodes, 2);
        dynamic_array<ObjectListEntry> objects(kMemTempAlloc);
        for (uint32_t i = 0; i < 2; ++i)
        {
            sides[i].object.nodeIndex = i;
            objects.push_back(sides[i].object);
        }
        // Runs the entries as 0, 1 and then as 1, 0. With the second order alone, a sort that
        // ignored the field and kept its input order would pass too.
        for (uint32_t firstInList = 0; firstInList < 2; ++firstInList)
        {
            dynamic_array<ForwardDrawEntry> entries(kMemTempAlloc);
            for (uint32_t i : { firstInList, 1 - firstInList })
                entries.push_back(ForwardDrawEntry { nullptr, i, sides[i].passFlags });
            SortForwardDrawEntries(entries, objects, queue, true, c.distanceSort);
            EXPECT_EQ(entries[0].objectIndex, 1u) << c.name << ", listed first: " << firstInList;
        }
    }

    // Full ties, -0 against +0 included, keep list order.
    RenderNode nodes[2];
    RenderNodeQueue queue(nodes, 2);
    dynamic_array<ObjectListEntry> objects(kMemTempAlloc);
    for (uint32_t i = 0; i < 2; ++i)
    {
        ObjectListEntry entry {};
        entry.nodeIndex = i;
        // -0.0 and +0.0 compare equal as floats but differ in their sign bit, so a comparison of
        // raw bits would tell them apart and could swap the entries.
        entry.sortDistance = i == 0 ? -0.0f : 0.0f;
        objects.push_back(entry);
    }
    dynamic_array<ForwardDrawEntry> entries(kMemTempAlloc);
    entries.push_back(ForwardDrawEntry { nullptr, 0, 0 });
    entries.push_back(ForwardDrawEntry { nullptr, 1, 0 });
    SortForwardDrawEntries(entries, objects, queue, true, false);
    EXPECT_EQ(entries[0].objectIndex, 0u);
    EXPECT_EQ(entries[1].objectIndex, 1u);
}

// A camera that sees nothing, or one object, sorts a list with nothing to move; both orders leave
// it as it is.
TEST(ForwardLoopSort, EmptyAndSingleEntryListsStayAsTheyAre)
{
    RenderNode nodes[1];
    RenderNodeQueue queue(nodes, 1);
    dynamic_array<ObjectListEntry> objects(kMemTempAlloc);
    objects.push_back(ObjectListEntry {});
    // A fresh list is used for each order: first empty, then with one entry, which must neither be
    // lost nor doubled.
    for (const bool opaque : { true, false })
    {
        dynamic_array<ForwardDrawEntry> entries(kMemTempAlloc);
        SortForwardDrawEntries(entries, objects, queue, opaque, true);
        EXPECT_TRUE(entries.empty()) << opaque;
        entries.push_back(ForwardDrawEntry { nullptr, 0, kForwardFirstPass });
        SortForwardDrawEntries(entries, objects, queue, opaque, true);
        ASSERT_EQ(entries.size(), 1u) << opaque;
        EXPECT_EQ(entries[0].objectIndex, 0u) << opaque;
    }
}

// First checks the values the device gets for one positive and one negative fade, then runs a
// series of fades through the tracker and notes which of them are pushed.
TEST(ForwardLoopLODFade, CrossFadeValuesAndTrackerPushesOnlyNewSteps)
{
    ScopedProgramTestDevice device(kGfxRendererNull);
    ShaderPassContext context;
    SetLODCrossFade(*device, context, 0.5f);
    // 0.5 is exactly 8/16, so the step in y equals the fade in x; in the same way 0.25 below is
    // 4/16.
    EXPECT_EQ(device->GetBuiltinParamValues().vectors[GetBuiltinVectorIndex("vorel_LODFade")], Vector4f(0.5f, 0.5f, 0.0f, 0.0f));
    EXPECT_TRUE(context.keywords.IsEnabled(kShaderKeywordLODFadeCrossfade));
    // Reuses the context in which the first call switched the keyword on, so the check below shows
    // that a negative fade switches it off again. The vector carries the fade without its sign.
    SetLODCrossFade(*device, context, -0.25f);
    EXPECT_EQ(device->GetBuiltinParamValues().vectors[GetBuiltinVectorIndex("vorel_LODFade")], Vector4f(0.25f, 0.25f, 0.0f, 0.0f));
    EXPECT_FALSE(context.keywords.IsEnabled(kShaderKeywordLODFadeCrossfade));

    RenderNode node;
    RenderNodeQueue queue(&node, 1);
    RenderNodeBatcher batcher(nullptr, queue, true, false, false);
    LODFadeTracker tracker(batcher, context);
    // Reports whether the batcher has received a property since the last call and then clears it,
    // so each step sees its own push and not an earlier one.
    const auto pushed = [&batcher] {
        const bool any = batcher.GetBatchProperties().GetPropertyCount() != 0;
        batcher.GetBatchProperties().Clear(true);
        return any;
    };
    struct Step
    {
        float fade;
        bool pushed;
    };
    // 0.52 x 16 is 8.32, still in step 8, so it is not pushed after 0.5; 0.6 x 16 is 9.6 and is.
    // Going to -0.3 changes the sign. Then -0.31 is pushed although it lies within a sixteenth of
    // -0.3, because negative fades are compared by value. The first 0.0 matches the tracker's
    // starting value.
    const Step steps[] = { { 0.0f, false }, { 0.5f, true }, { 0.52f, false }, { 0.6f, true }, { -0.3f, true }, { -0.3f, false }, { -0.31f, true }, { 0.0f, true } };
    for (const Step& step : steps)
    {
        tracker.Update(step.fade);
        EXPECT_EQ(pushed(), step.pushed) << step.fade;
    }
}

TEST(ForwardLoopShadowMask, KeywordsFollowTheLightsBakeTypeAndTheNodesLightmap)
{
    ScopedProgramTestDevice device(kGfxRendererNull);
    struct Case
    {
        int32_t bakeType, mixedMode;
        uint32_t lightmapIndex;
        bool mixing;
        bool shadowmask, shadowMixing;
    };
    // The shadow-mask keyword needs a mixed light in mode 2 and a node with a lightmap. The mixing
    // keyword comes on with the quality flag, without a lightmap, in mode 1 or for a baked light.
    // A realtime light gets neither, even with the flag set.
    const Case cases[] = {
        { kLightBakeMixed, 2, 0, true, true, true },
        { kLightBakeMixed, 2, 0, false, true, false },
        { kLightBakeMixed, 2, 0xFFFF, true, false, true },   // no lightmap: no shadow mask to read
        { kLightBakeMixed, 1, 0, false, false, true },
        { kLightBakeBaked, 2, 0, false, false, true },
        { kLightBakeRealtime, 2, 0, true, false, false },
    };
    for (const Case& c : cases)
    {
        CulledLightRecord light;
        light.lightmapBakeType = c.bakeType;
        light.mixedLightingMode = c.mixedMode;
        light.occlusionMaskChannel = 2;
        // Starts empty in each case, so a keyword found on afterwards was switched on by this
        // call.
        ShaderKeywordSet keywords;
        SetShadowMaskKeywords(c.mixing, &light, nullptr, c.lightmapIndex, keywords);
        EXPECT_EQ(keywords.IsEnabled(kShaderKeywordShadowsShadowmask), c.shadowmask) << &c - cases;
        EXPECT_EQ(keywords.IsEnabled(kShaderKeywordLightmapShadowMixing), c.shadowMixing) << &c - cases;
    }
    // Each case used occlusion channel 2, so the selector left on the device has its 1 in the
    // third component.
    EXPECT_EQ(device->GetBuiltinParamValues().vectors[GetBuiltinVectorIndex("vorel_OcclusionMaskSelector")], Vector4f(0, 0, 1, 0));
    // Without a light the shadow mask is off.
    ShaderKeywordSet keywords;
    // The keyword is switched on beforehand so that the check shows the call turning it off, not
    // merely leaving it off.
    keywords.Enable(kShaderKeywordShadowsShadowmask);
    SetShadowMaskKeywords(true, nullptr, nullptr, 0, keywords);
    EXPECT_FALSE(keywords.IsEnabled(kShaderKeywordShadowsShadowmask));
}
