/*
 * Tests the rendering command buffer from recording to replay, on a device that records its draws
 * and calls. A test records commands through the buffer's methods, or appends raw records with bad
 * kinds, sizes or indices. It replays them through the fixture's Execute or with a state it
 * prepares and releases itself, then reads the device's draws and bindings, the properties in
 * m_Context and the logged messages. Replays within a test share context, queue and log, so
 * replaying twice shows which messages come only once. The device must exist before the buffer and
 * other objects are made, and it is destroyed after them.
 */
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/Programs/GpuProgram.h"
#include "Runtime/Graphics/CommandBuffer/CommandBufferExecutor.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBufferState.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Rendering/DrawRecordingDevice.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"
#include "Runtime/Testing/Rendering/ScopedGraphicsCaps.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"
#include "Runtime/Utilities/LogOnce.h"

namespace
{
// Records draws and makes a plain program of every kind, so test passes apply.
class CommandRecordingDevice : public DrawRecordingDevice
{
public:
    // Type, code and parameters are ignored, so a sub-program with no code at all still yields a
    // program. The device keeps no pointer to it.
    GpuProgram* CreateGpuProgram(int32_t, const dynamic_array<uint8_t>&, GpuProgramCreationParams&) override { return new GpuProgram(); }
};

// A pass with one empty sub-program in each of slots 1 and 2. The mask marks the same slots that
// are filled: (1 << 1) | (1 << 2) is 6.
SerializedPass PlainPass()
{
    SerializedPass pass;
    pass.m_ProgramMask = (1u << 1) | (1u << 2);
    pass.m_Programs[1].m_SubPrograms.push_back(SerializedSubProgram());
    pass.m_Programs[2].m_SubPrograms.push_back(SerializedSubProgram());
    return pass;
}

// The index under which a property name is recorded. The same text gives the same index again,
// which is how tests look up in m_Context what a replayed command has set.
int32_t PropertyName(const char* text)
{
    FastPropertyName name;
    name.Init(text);
    return name.index;
}

// Owns the device and everything made through the Make helpers. A test that prepares its own
// execution state has to release it before the body ends, because TearDown does not know of it.
class RenderingCommandBufferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test installs a device of its own and destroys it afterwards, which must not happen
        // to one already in use. The skip returns here with m_Device still null.
        if (IsGfxDevice())
            GTEST_SKIP() << "the engine runtime owns the device";
        m_Device = NewObjectWithLabel<CommandRecordingDevice>(kMemGfxDevice);
        InitializeGfxDevice(m_Device);
        AllowTestRenderTextures();
        // Messages that are logged once are remembered beyond a single test. Without this, a
        // message already logged by an earlier test would be counted 0 times instead of once.
        ClearLogOnceHistory();
        m_Buffer = NewObjectWithLabel<RenderingCommandBuffer>(kMemRenderer, kMemRenderer);
        m_Buffer->SetName("Test buffer");
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp. Nothing was created then, and the existing
        // device must be left alone.
        if (m_Device == nullptr)
            return;
        // Users go before what they use: first the buffer with its references and the queue with
        // its nodes, then the game objects whose components point at meshes, then the meshes,
        // materials, shaders and textures. Render textures held by the manager follow, while there
        // is still a device.
        m_Buffer->Release();
        m_Queue.Clear(false);
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectImmediate(gameObject);
        for (Object* object : m_Objects)
            Object::DestroySingleObject(object);
        GetRenderBufferManager().ReleaseAll();
        DestroyGfxDevice();
    }

    // Builds a shader in code with one sub-shader of passCount equal passes, so valid pass indices
    // run from 0 to passCount - 1. The parsed form has to be complete before CreateRuntimeShader
    // turns it into the runtime shader.
    Material* MakeMaterial(int32_t passCount)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
        SerializedShader& parsed = *shader->GetParsedForm();
        parsed.m_Name = "Test/Passes";
        SerializedSubShader subShader;
        for (int32_t index = 0; index < passCount; ++index)
            subShader.m_Passes.push_back(PlainPass());
        parsed.m_SubShaders.push_back(subShader);
        shader->CreateRuntimeShader();
        shader->PostLoadSetup();
        Material* material = Material::CreateMaterial(shader, 0);
        // TearDown destroys in this order, so the material goes before the shader it refers to.
        m_Objects.push_back(material);
        m_Objects.push_back(shader);
        return material;
    }

    // A mesh of 5 line parts, each a submesh of two vertices: submesh n starts at vertex 2n, which
    // lets a test tell from a recorded range which submesh was drawn.
    Mesh* MakeMesh()
    {
        Mesh* mesh = CreateLinePartsTestMesh(5);
        m_Objects.push_back(mesh);
        return mesh;
    }

    // A 16 x 16 render texture that is set up but not created on the device; a test that needs it
    // created calls Create itself. The size is set after Reset so that Reset cannot undo it.
    RenderTexture* MakeRenderTexture()
    {
        RenderTexture* texture = static_cast<RenderTexture*>(
            Object::Produce(&RenderTexture::s_TypeRecord, &RenderTexture::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
        texture->Reset();
        texture->SetWidth(16);
        texture->SetHeight(16);
        m_Objects.push_back(texture);
        return texture;
    }

    // Replays m_Buffer without a state in the test's hands. Properties set by the replay stay in
    // m_Context and nodes in m_Queue, so both can be examined afterwards.
    void Execute(int32_t executionQueue = RenderingCommandBuffer::kGraphicsQueue)
    {
        CommandBufferExecutor::ExecuteOnce(*m_Buffer, m_Context, &m_Queue, executionQueue);
    }

    // Counts by the beginning of the message, so a test may leave out a tail that does not matter
    // to it. The log keeps growing during a test unless the test clears its entries.
    size_t Logged(const char* prefix) const { return m_Log.WithPrefix(prefix).size(); }

    // Stays null when SetUp skips, which is what TearDown goes by.
    CommandRecordingDevice* m_Device = nullptr;
    RenderingCommandBuffer* m_Buffer = nullptr;
    ShaderPassContext m_Context;
    RenderNodeQueue m_Queue { kMemRenderer };
    ScopedCaps m_Caps;
    LogRecorder m_Log;
    // Destroyed from front to back after the game objects, so an object has to be added before
    // those it refers to.
    std::vector<Object*> m_Objects;
    std::vector<GameObject*> m_GameObjects;
};

// Reads the four-byte kind that precedes a record. The stream is plain bytes, hence the copy
// instead of a cast. The offset is not checked: four bytes must remain from there on.
uint32_t KindAt(const RenderingCommandBuffer& buffer, size_t offset)
{
    uint32_t kind = 0;
    std::memcpy(&kind, buffer.GetStream().data() + offset, sizeof(kind));
    return kind;
}
}

// Pins the stream layout: a four-byte kind, then the record. An alignment or size change shows up
// here as a different stream end or as a kind read from the wrong offset.
TEST_F(RenderingCommandBufferTest, RecordsKeepTheirSizesAndSixtyFourBitRecordsStartEightAligned)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    struct Case
    {
        const char* name;
        std::function<void(RenderingCommandBuffer&)> record;
        uint32_t kind;
        // Where the kind of the last recorded command is expected; the end offset is that of the
        // whole stream.
        size_t kindAt;
        size_t endAt;
    };
    const Case cases[] = {
        { "DrawMesh", [&](RenderingCommandBuffer& b) { b.DrawMesh(nullptr, identity, nullptr, 0, 0, nullptr); }, 1, 0, 4 + 80 },
        { "SetRenderTargetMulti", [](RenderingCommandBuffer& b) {
              RenderTargetIdentifier colors[2] = { RenderTargetIdentifier::Builtin(2), RenderTargetIdentifier::Temporary(7) };
              b.SetRenderTargetMulti(2, colors, RenderTargetIdentifier::Builtin(2), 0, -1, 0); }, 12, 0, 4 + 144 },
        { "SetViewProjectionMatrices", [&](RenderingCommandBuffer& b) { b.SetViewProjectionMatrices(&identity, nullptr); }, 34, 0, 4 + 132 },
        { "GetTemporaryRT", [](RenderingCommandBuffer& b) { b.GetTemporaryRT(1, RenderTextureDescriptor(), 1, false); }, 23, 0, 4 + 56 },
        // A one-byte record, then a record with a pointer: the kind at 8, its record at 16.
        { "IssuePluginEvent after SetInvertCulling", [](RenderingCommandBuffer& b) { b.SetInvertCulling(true); b.IssuePluginEvent(nullptr, 3); }, 37, 8, 32 },
        { "SetComputeParam of 5 bytes, then a float", [](RenderingCommandBuffer& b) {
              // The 5 bytes are padded to 8 so that the next kind is aligned again: 4 for the
              // kind, 12 for the header and 8 for the bytes put it at 24. The float's kind and
              // 8-byte record then end at 36.
              const uint8_t bytes[5] = {}; b.SetComputeParam(1, 2, bytes, 5); b.SetGlobalFloat(3, 1.0f); }, 25, 4 + 12 + 8, 4 + 12 + 8 + 4 + 8 },
    };
    for (const Case& c : cases)
    {
        RenderingCommandBuffer buffer(kMemRenderer);
        c.record(buffer);
        // An assertion rather than an expectation: each kind offset lies before its expected end,
        // so once the size is right KindAt stays inside the stream.
        ASSERT_EQ(buffer.GetStream().size(), c.endAt) << c.name;
        EXPECT_EQ(KindAt(buffer, c.kindAt), c.kind) << c.name;
    }
}

// With nothing recorded, the replay must not even save and restore state, since that would appear
// among the device's calls.
TEST_F(RenderingCommandBufferTest, AnEmptyStreamTouchesNoDeviceStateEvenOnAnotherQueue)
{
    for (int32_t queue : { int32_t(RenderingCommandBuffer::kGraphicsQueue), 5 })
    {
        m_Device->ClearCalls();
        Execute(queue);
        EXPECT_TRUE(m_Device->GetCalls().empty()) << "queue " << queue;
    }
}

// The size of an unknown record cannot be known, so the replay cannot step over it and has to
// stop: the float recorded behind it is never set. Scissor and depth bias changed before that
// point are still put back.
TEST_F(RenderingCommandBufferTest, AnUnknownKindIsReportedOnceNamingThePreviousCommandAndTheStateIsStillRestored)
{
    m_Device->DisableScissor();
    m_Buffer->EnableScissorRect(Rectf(1, 2, 3, 4));
    m_Buffer->SetGlobalDepthBias(2.0f, 3.0f);
    // A kind with no record bytes. The message names 35 as the previous command, the depth bias
    // recorded just before.
    m_Buffer->AppendRaw(49, nullptr, 0, 4);
    m_Buffer->SetGlobalFloat(PropertyName("_AfterUnknown"), 1.0f);
    Execute();
    Execute();

    EXPECT_EQ(Logged("Unknown RenderingCommandBuffer command: 49 (previous command: 35) in Test buffer"), 1u);
    EXPECT_FALSE(m_Device->IsScissorEnabled());
    float bias = -1.0f, slope = -1.0f;
    m_Device->GetGlobalDepthBias(&bias, &slope);
    EXPECT_EQ(bias, 0.0f);
    EXPECT_EQ(m_Context.properties.FindFloatProperty(PropertyName("_AfterUnknown")), -1);
}

// Each case appends a record that claims more bytes than the stream holds, or a negative number.
// The command in front of it still takes effect, and the bad one is reported once.
TEST_F(RenderingCommandBufferTest, ARecordThatRunsPastTheStreamEndStopsTheReplayWithoutReadingIt)
{
    struct Case
    {
        const char* name;
        std::function<void(RenderingCommandBuffer&)> record;
    };
    // The first case gives DrawMesh 8 of its 80 bytes. In the last, 0x7FFFFFFF matrices of 64
    // bytes come to far more than 32 bits can hold; a wrapped product would be -64 and could slip
    // past a plain comparison with the end.
    const Case cases[] = {
        { "cut fixed record", [](RenderingCommandBuffer& b) { const uint8_t bytes[8] = {}; b.AppendRaw(kRenderCommandDrawMesh, bytes, sizeof(bytes), 4); } },
        { "compute bytes beyond the end", [](RenderingCommandBuffer& b) {
              const SetComputeParamRecord header { 1, 2, 1000 }; b.AppendRaw(kRenderCommandSetComputeParam, &header, sizeof(header), 4); } },
        { "negative compute byte count", [](RenderingCommandBuffer& b) {
              const SetComputeParamRecord header { 1, 2, -8 }; b.AppendRaw(kRenderCommandSetComputeParam, &header, sizeof(header), 4); } },
        { "matrix array beyond the end", [](RenderingCommandBuffer& b) {
              const SetGlobalArrayRecord header { 5, 0x7FFFFFFF }; b.AppendRaw(kRenderCommandSetGlobalMatrixArray, &header, sizeof(header), 4); } },
    };
    const int32_t before = PropertyName("_BeforeCut");
    for (const Case& c : cases)
    {
        m_Buffer->Clear();
        // The cases share a buffer name and partly a command, so a message reported in one case
        // could otherwise be held back in the next.
        ClearLogOnceHistory();
        m_Buffer->SetGlobalFloat(before, 1.0f);
        c.record(*m_Buffer);
        m_Log.entries.clear();
        Execute();
        EXPECT_NE(m_Context.properties.FindFloatProperty(before), -1) << c.name;
        EXPECT_EQ(Logged("RenderingCommandBuffer: command "), 1u) << c.name;
    }
}

// Unlike a cut record, a bad index leaves the record's size known, so only that command is skipped
// and the replay goes on to the float at the end.
TEST_F(RenderingCommandBufferTest, TableIndicesOutsideTheTablesSkipTheirCommand)
{
    Material* material = MakeMaterial(1);
    RenderTexture* texture = MakeRenderTexture();
    m_Buffer->Blit(RenderTargetIdentifier::Object(texture->GetInstanceID()), RenderTargetIdentifier::Builtin(2), material, -1, Vector2f(1, 1), Vector2f(0, 0));
    BlitRecord blit {};
    // The first field is the table index, and the texture table has only the one entry from the
    // blit above, so 9 is out of range. The material index -1 is valid and means none.
    blit.source = CommandTargetRecord { 9, 0, -1 };
    blit.destination = CommandTargetRecord { -1, kBuiltinRTCameraTarget, -1 };
    blit.material = -1;
    m_Buffer->AppendRaw(kRenderCommandBlit, &blit, sizeof(blit), 4);
    SetRenderTargetRecord target {};
    target.target = CommandTargetRecord { 7, 0, -1 };
    m_Buffer->AppendRaw(kRenderCommandSetRenderTarget, &target, sizeof(target), 4);
    DrawMeshRecord draw {};
    draw.material = 12;
    draw.drawEntry = 40;
    m_Buffer->AppendRaw(kRenderCommandDrawMesh, &draw, sizeof(draw), 4);
    m_Buffer->SetGlobalFloat(PropertyName("_AfterBadIndices"), 1.0f);

    m_Device->draws.clear();
    m_Device->ClearCalls();
    Execute();
    EXPECT_EQ(m_Device->draws.size(), 1u) << "only the first, well-formed blit draws";
    EXPECT_EQ(Logged("RenderingCommandBuffer: command 21 in Test buffer names table entry 9"), 1u);
    EXPECT_EQ(Logged("RenderingCommandBuffer: command 11 in Test buffer names table entry 7"), 1u);
    EXPECT_NE(m_Context.properties.FindFloatProperty(PropertyName("_AfterBadIndices")), -1);
}

// PrepareExecution gets no camera target here. For the camera target that is a valid case and
// binds the back buffer, while another built-in type without a texture skips its command with a
// warning. Replaying twice shows that the warning comes once.
TEST_F(RenderingCommandBufferTest, TheCameraTargetWithoutACameraIsTheBackBufferAndAMissingDepthTextureSkipsTheCommand)
{
    m_Buffer->SetRenderTarget(RenderTargetIdentifier::Builtin(kBuiltinRTCameraTarget), 0, -1, 0);
    m_Buffer->SetRenderTarget(RenderTargetIdentifier::Builtin(kBuiltinRTDepth), 0, -1, 0);
    m_Device->ClearCalls();
    const size_t bound = m_Device->GetBoundRenderTargets().size();
    Execute();
    Execute();

    // The camera target binds the back buffer; the restore binds the saved targets again.
    ASSERT_GE(m_Device->GetBoundRenderTargets().size(), bound + 1);
    EXPECT_EQ(m_Device->GetBoundRenderTargets()[bound].color[0], m_Device->GetBackBufferColorSurface());
    EXPECT_EQ(Logged("CommandBuffer: built-in render texture type 3 not found while executing Test buffer (SetRenderTarget)"), 1u);
}

// The table object is bound under its property name. The property fed by the unknown temporary
// must stay absent, not be set to null, because the whole command is skipped.
TEST_F(RenderingCommandBufferTest, ANameOfMinusOneKeepsTheTableObjectAndAMissingTemporaryIsReportedOnce)
{
    RenderTexture* texture = MakeRenderTexture();
    ASSERT_TRUE(texture->Create());
    const int32_t global = PropertyName("_TableTexture");
    const int32_t missing = PropertyName("_NeverAcquired");
    m_Buffer->SetGlobalTexture(global, RenderTargetIdentifier::Object(texture->GetInstanceID()));
    m_Buffer->SetGlobalTexture(PropertyName("_FromTemporary"), RenderTargetIdentifier::Temporary(missing));
    Execute();
    Execute();

    const int32_t offset = m_Context.properties.FindTextureProperty(global);
    ASSERT_NE(offset, -1);
    EXPECT_EQ(m_Context.properties.FindTextureProperty(PropertyName("_FromTemporary")), -1);
    EXPECT_EQ(Logged("CommandBuffer: temporary render texture _NeverAcquired not found while executing Test buffer (SetGlobalTexture)"), 1u);
}

TEST_F(RenderingCommandBufferTest, LookUpsOutsideAnExecutionAreRefusedEveryTime)
{
    // Built directly instead of through PrepareExecution, so m_SetUp stays 0 and each look-up is
    // refused before it searches.
    RenderingCommandBufferState idle(*m_Buffer);
    Texture* texture = nullptr;
    // The same look-up twice must log twice: this error is not limited to once, unlike the
    // warnings about missing textures during an execution.
    EXPECT_FALSE(idle.GetAndCheckRT(kBuiltinRTDepth, -1, "SetRenderTarget", texture));
    EXPECT_FALSE(idle.GetAndCheckRT(kBuiltinRTDepth, -1, "SetRenderTarget", texture));
    EXPECT_EQ(idle.FindTempRTPair(3), nullptr);
    EXPECT_EQ(Logged("CommandBufferState Test buffer GetAndCheckRT called while command buffer is not setup for execution"), 2u);
    EXPECT_EQ(Logged("CommandBufferState Test buffer FindTempRTPair"), 1u);
}

// Pass -1 stands for all passes, so a material with three passes draws three times. Pass 1 draws
// once, and 3 is one past the last index, 2, and draws nothing.
TEST_F(RenderingCommandBufferTest, DrawRendererDrawsEachAppliedPassOnceAndRefusesAPassPastTheLast)
{
    Material* material = MakeMaterial(3);
    Mesh* mesh = MakeMesh();
    GameObject* gameObject = MakeGameObject("Drawn");
    m_GameObjects.push_back(gameObject);
    static_cast<MeshFilter*>(AddComponentByType(*gameObject, &MeshFilter::s_TypeRecord, nullptr, nullptr))->SetMesh(mesh);
    MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponentByType(*gameObject, &MeshRenderer::s_TypeRecord, nullptr, nullptr));

    struct Case { int32_t pass; size_t draws; bool refused; };
    for (const Case& c : { Case{ -1, 3, false }, Case{ 1, 1, false }, Case{ 3, 0, true } })
    {
        // Without this the commands of earlier cases would be replayed too, and pass 1 would show
        // 3 + 1 = 4 draws.
        m_Buffer->Clear();
        m_Buffer->DrawRenderer(renderer, material, 0, c.pass);
        m_Device->draws.clear();
        Execute();
        EXPECT_EQ(m_Device->draws.size(), c.draws) << "pass " << c.pass;
        // The log is not cleared between the cases. The counts still hold because the only refused
        // case comes last.
        EXPECT_EQ(Logged("RenderingCommandBuffer: invalid pass index 3 in DrawRenderer"), c.refused ? 1u : 0u) << "pass " << c.pass;
    }
}

TEST_F(RenderingCommandBufferTest, ASubmeshPastAStaticBatchDrawsItsLastSubmesh)
{
    Material* material = MakeMaterial(1);
    Mesh* mesh = MakeMesh();
    GameObject* gameObject = MakeGameObject("Batched");
    m_GameObjects.push_back(gameObject);
    static_cast<MeshFilter*>(AddComponentByType(*gameObject, &MeshFilter::s_TypeRecord, nullptr, nullptr))->SetMesh(mesh);
    MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponentByType(*gameObject, &MeshRenderer::s_TypeRecord, nullptr, nullptr));
    // The batch covers submeshes 1 to 3 of the mesh's five.
    renderer->m_StaticBatchFirstSubMesh = 1;
    renderer->m_StaticBatchSubMeshCount = 3;

    // Submesh 5 counts from the batch's first and is limited to the last one, 3 - 1 = 2. In the
    // mesh that is submesh 1 + 2 = 3, starting at vertex 6.
    m_Buffer->DrawRenderer(renderer, material, 5, 0);
    m_Device->draws.clear();
    Execute();
    ASSERT_EQ(m_Device->draws.size(), 1u);
    ASSERT_EQ(m_Device->draws[0].ranges.size(), 1u);
    EXPECT_EQ(m_Device->draws[0].ranges[0].firstVertex, 2u * (1 + 2)) << "submesh 2 of the batch, after its first";
}

TEST_F(RenderingCommandBufferTest, AnInstancedDrawWithAMaterialWithoutInstancingIsReportedOnce)
{
    Material* material = MakeMaterial(1);
    material->SetName("Plain");
    ShaderPropertySheet* sheet = NewObjectWithLabel<ShaderPropertySheet>(kMemShader, kMemShader);
    m_Buffer->DrawMeshInstanced(MakeMesh(), material, 0, 0, sheet);
    sheet->Release();
    Execute();
    Execute();
    EXPECT_EQ(Logged("CommandBuffer: material 'Plain' cannot be used with DrawMeshInstanced because it doesn't enable instancing."), 1u);
}

// Two requests under one name give two pairs, not a replacement, and a release takes the first
// match. Releasing a name that was never acquired changes nothing.
TEST_F(RenderingCommandBufferTest, TemporariesPairByNameAndGoBackWhenTheExecutionEnds)
{
    RenderTextureDescriptor descriptor;
    descriptor.width = descriptor.height = 8;
    const int32_t name = PropertyName("_Scratch");
    RenderingCommandBufferState* state = nullptr;
    m_Buffer->GetTemporaryRT(name, descriptor, 0, false);
    m_Buffer->GetTemporaryRT(name, descriptor, 0, false);
    m_Buffer->ReleaseTemporaryRT(name);
    m_Buffer->ReleaseTemporaryRT(PropertyName("_NeverAcquiredEither"));

    // The state is prepared by hand so that its list of temporaries can be examined between
    // Execute and ReleaseExecution.
    state = RenderingCommandBufferState::PrepareExecution(*m_Buffer, &m_Queue, nullptr, nullptr);
    CommandBufferExecutor::Execute(*m_Buffer, m_Context, &m_Queue, *state, 0, RenderingCommandBuffer::kGraphicsQueue);
    ASSERT_EQ(state->GetTemporaries().size(), 1u);
    TemporaryRTPair* left = state->FindTempRTPair(name);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(GetRenderBufferManager().GetLentCount(), 1u);
    // The release dropped the first pair: the one left is the second texture, the sheet's too.
    const int32_t offset = m_Context.properties.FindTextureProperty(name);
    ASSERT_NE(offset, -1);
    // Hands the remaining texture back, taking the lent count from 1 to 0. The state is freed, so
    // neither it nor the pair may be used after this.
    RenderingCommandBufferState::ReleaseExecution(state);
    EXPECT_EQ(GetRenderBufferManager().GetLentCount(), 0u);
}

TEST_F(RenderingCommandBufferTest, TheStateIsRestoredUnlessTheCallerKeepsIt)
{
    Matrix4x4f view;
    view.SetTranslate(Vector3f(1, 2, 3));
    m_Buffer->EnableScissorRect(Rectf(1, 2, 3, 4));
    m_Buffer->SetGlobalDepthBias(2.0f, 3.0f);
    m_Buffer->SetViewProjectionMatrices(nullptr, &view);
    m_Buffer->SetRenderTarget(RenderTargetIdentifier::Builtin(kBuiltinRTCameraTarget), 0, -1, 0);

    // The same buffer is replayed with and without the keep option. The values reset at the top of
    // each round give both the same starting point, so a kept value cannot be mistaken for one
    // left by an earlier round.
    for (uint32_t options : { 0u, uint32_t(CommandBufferExecutor::kExecuteKeepState) })
    {
        const bool kept = options != 0;
        m_Device->DisableScissor();
        m_Device->SetGlobalDepthBias(0.0f, 0.0f);
        m_Device->SetViewMatrix(Matrix4x4f::identity);
        m_Context.inCommandBuffer = 0;
        const size_t bound = m_Device->GetBoundRenderTargets().size();
        RenderingCommandBufferState* state = RenderingCommandBufferState::PrepareExecution(*m_Buffer, &m_Queue, nullptr, nullptr);
        CommandBufferExecutor::Execute(*m_Buffer, m_Context, &m_Queue, *state, options, RenderingCommandBuffer::kGraphicsQueue);
        RenderingCommandBufferState::ReleaseExecution(state);

        float bias = 0.0f, slope = 0.0f;
        m_Device->GetGlobalDepthBias(&bias, &slope);
        EXPECT_EQ(m_Device->IsScissorEnabled(), kept) << "options " << options;
        EXPECT_EQ(bias, kept ? 2.0f : 0.0f) << "options " << options;
        // The view is a translation by (1, 2, 3), whose x offset sits in row 0, column 3: 1 when
        // kept, 0 from the identity when restored.
        EXPECT_EQ(m_Device->GetViewMatrix().Get(0, 3), kept ? 1.0f : 0.0f) << "options " << options;
        EXPECT_EQ(m_Context.inCommandBuffer, kept ? 1 : 0) << "options " << options;
        // The recorded SetRenderTarget binds once; restoring the saved targets is the second
        // binding.
        EXPECT_EQ(m_Device->GetBoundRenderTargets().size() - bound, kept ? 1u : 2u) << "options " << options;
    }
}

// Unsuitable commands are reported but not dropped, so two replays make two draws. Reports are
// once per command kind, and a plugin event is accepted without one.
TEST_F(RenderingCommandBufferTest, AGraphicsCommandOnAnAsyncQueueStillRunsAndIsReportedOnce)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    m_Buffer->SetGlobalFloat(PropertyName("_First"), 1.0f);
    m_Buffer->DrawMesh(MakeMesh(), identity, MakeMaterial(1), 0, 0, nullptr);
    m_Buffer->IssuePluginEvent(nullptr, 1);
    m_Device->draws.clear();
    Execute(5);
    Execute(5);
    EXPECT_EQ(m_Device->draws.size(), 2u);
    // The float is the first command, so there is none before it; 49 is what the message shows in
    // that case.
    EXPECT_EQ(Logged("Command buffer Test buffer contains at least one command (command type: 25) that is not suitable to be executed in async compute: "
                     "(previous command: 49)"), 1u);
    EXPECT_EQ(Logged("Command buffer Test buffer contains at least one command (command type: 1) that is not suitable to be executed in async compute: "
                     "(previous command: 25)"), 1u);
    EXPECT_EQ(Logged("Command buffer Test buffer contains at least one command (command type: 37)"), 0u);
}

TEST_F(RenderingCommandBufferTest, ACopyHoldsItsOwnReferencesAndClearingItLeavesTheSource)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    ShaderPropertySheet* sheet = NewObjectWithLabel<ShaderPropertySheet>(kMemShader, kMemShader);
    m_Buffer->DrawMesh(MakeMesh(), identity, MakeMaterial(1), 0, 0, sheet);
    m_Buffer->SetExecutionQueue(5);
    // One reference is the test's own, the other the buffer's.
    EXPECT_EQ(sheet->GetRefCount(), 2);

    // The copy takes over stream, name and draw entries and adds its own reference to the sheet,
    // making 3. The execution queue is not carried over: the source is set to 5, the copy is back
    // on the graphics queue.
    RenderingCommandBuffer* copy = NewObjectWithLabel<RenderingCommandBuffer>(kMemRenderer, kMemRenderer, *m_Buffer);
    EXPECT_EQ(sheet->GetRefCount(), 3);
    EXPECT_EQ(copy->GetExecutionQueue(), RenderingCommandBuffer::kGraphicsQueue);
    EXPECT_EQ(copy->GetStream().size(), m_Buffer->GetStream().size());
    EXPECT_STREQ(copy->GetName(), "Test buffer");

    copy->Clear();
    EXPECT_TRUE(copy->GetStream().empty());
    EXPECT_FALSE(m_Buffer->GetStream().empty());
    EXPECT_EQ(m_Buffer->GetDrawEntries().size(), 1u);
    // Clearing the copy gives up just its own reference. The source still holds one, which goes
    // when TearDown releases the buffer.
    EXPECT_EQ(sheet->GetRefCount(), 2);
    copy->Release();
    sheet->Release();
}

namespace
{
// At namespace scope because the invoker is a plain function and cannot carry state of its own.
int32_t s_ReadbackCalls = 0;
// A call with a request adds 100, so a total of 2 can only mean two calls without one; one of each
// would give 101.
void CountNullReadback(const ScriptingGCHandle&, AsyncGPUReadbackRequest* request)
{
    s_ReadbackCalls += request == nullptr ? 1 : 100;
}
}

// A null buffer and a null texture cannot be read back, yet whoever waits for the result must
// still hear of it, so the callback runs during the replay with a null request.
TEST_F(RenderingCommandBufferTest, ReadbacksThatCannotBeMadeCallBackAtOnceWithoutARequest)
{
    SetCommandBufferReadbackInvoker(CountNullReadback);
    s_ReadbackCalls = 0;
    const uint32_t region[8] = {};
    m_Buffer->RequestBufferReadback(nullptr, 16, 0, ScriptingGCHandle {});
    m_Buffer->RequestTextureReadback(nullptr, region, ScriptingGCHandle {});
    Execute();
    // The invoker is global and must not stay in place for later tests.
    SetCommandBufferReadbackInvoker(nullptr);
    EXPECT_EQ(s_ReadbackCalls, 2);
}

// A draw entry is reused while the mesh stays the same, even with another kind of command in
// between; the second mesh starts a new one. The matrix belongs to each draw, not to the shared
// node, so three draws with their own positions come from two nodes.
TEST_F(RenderingCommandBufferTest, DrawsOfOneMeshInARowShareARenderNodeAndStillDrawEach)
{
    Matrix4x4f left, right;
    left.SetTranslate(Vector3f(-1, 0, 0));
    right.SetTranslate(Vector3f(1, 0, 0));
    Mesh* mesh = MakeMesh();
    Material* material = MakeMaterial(1);
    m_Buffer->DrawMesh(mesh, left, material, 0, 0, nullptr);
    m_Buffer->SetGlobalFloat(PropertyName("_Between"), 1.0f);
    m_Buffer->DrawMesh(mesh, right, material, 0, 0, nullptr);
    m_Buffer->DrawMesh(MakeMesh(), right, material, 0, 0, nullptr);
    EXPECT_EQ(m_Buffer->GetDrawEntries().size(), 2u);

    m_Device->draws.clear();
    Execute();
    ASSERT_EQ(m_Device->draws.size(), 3u);
    EXPECT_EQ(m_Device->draws[0].world.Get(0, 3), -1.0f);
    EXPECT_EQ(m_Device->draws[1].world.Get(0, 3), 1.0f);
    EXPECT_EQ(m_Queue.nodeCount, 2u);
}

// Copies and conversions that break the rules are reported at replay: a texture copied onto
// itself, a region outside its source and a conversion into a render texture.
TEST_F(RenderingCommandBufferTest, CopiesAndConversionsGoThroughTheScriptChecks)
{
    RenderTexture* texture = MakeRenderTexture();
    const RenderTargetIdentifier self = RenderTargetIdentifier::Object(texture->GetInstanceID());
    const RenderTargetIdentifier other = RenderTargetIdentifier::Object(MakeRenderTexture()->GetInstanceID());
    m_Buffer->CopyTexture(self, 0, 0, RectInt(0, 0, 16, 16), self, 0, 0, 0, 0, 1);
    // Starting at x 12 with a width of 10, the region ends at 22, past the 16 pixels of the
    // source.
    m_Buffer->CopyTexture(self, 0, 0, RectInt(12, 0, 10, 1), other, 0, 0, 0, 0, 4);
    m_Buffer->ConvertTexture(texture, 0, texture, 0);
    // Set between recording and replay, so it is the replay that sees this mask, with bits 0 to 4
    // on.
    GetGraphicsCaps().textureCopyMask = 31;
    Execute();

    EXPECT_EQ(Logged("Graphics.CopyTexture(Texture, Texture) called with identical source and destination texture."), 1u);
    EXPECT_EQ(Logged("Graphics.CopyTexture called with region not fitting in source element (srcX 12"), 1u);
    EXPECT_EQ(Logged("Graphics.ConvertTexture called with a RenderTexture destination."), 1u);
}
