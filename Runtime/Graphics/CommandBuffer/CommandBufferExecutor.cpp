/*
 * Replays a recorded command buffer on the graphics device. A replay saves device state, walks the
 * byte stream and, unless told to keep the changes, puts the saved state back. In the stream a
 * 4-byte kind is followed by an aligned fixed record and, for some kinds, a counted array; the
 * walk checks these bounds before a command runs. Records name textures, materials, sheets and
 * draws by table index, which the execution state and the buffer resolve. Bad indices are logged
 * and their command is skipped, while a broken stream ends the replay.
 */
#include "Runtime/Graphics/CommandBuffer/CommandBufferExecutor.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DeviceMatricesState.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureCopy.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBufferState.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/BitUtility.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Utilities/LogOnce.h"

namespace
{
// One past the last valid kind, so it cannot be mistaken for a real command. Messages print it as
// the previous command when the first one fails.
const uint32_t kNoPreviousCommand = kRenderCommandKindCount;
// Compared with a texture's colour format by SetShadowSamplingMode, which ignores textures of
// other formats.
const int32_t kShadowMapFormat = 3;
// Keyword indices that the instanced draws switch in the pass context. They are fixed numbers, not
// looked up by name, so they have to agree with the numbering of the keyword set.
const int32_t kInstancingOnKeyword = 25;
const int32_t kProceduralInstancingOnKeyword = 26;
// Null until one is registered; while it is null, readback commands notify nobody.
CommandBufferReadbackInvoker s_ReadbackInvoker = nullptr;

// Tells which kinds may run outside the graphics queue without a complaint. Run executes the
// others as well and logs them afterwards, so a new kind that suits async compute needs a case
// here to stay out of the log.
bool RunsOnAsyncQueue(uint32_t kind)
{
    switch (kind)
    {
    case kRenderCommandSetComputeParam:
    case kRenderCommandSetComputeTextureParam:
    case kRenderCommandSetComputeBufferParam:
    case kRenderCommandDispatchCompute:
    case kRenderCommandCopyCounterValue:
    case kRenderCommandCopyTexture:
    case kRenderCommandIssuePluginEvent:
    case kRenderCommandReservedA:
    case kRenderCommandReservedB:
    case kRenderCommandCreateGPUFence:
    case kRenderCommandWaitOnGPUFence:
        return true;
    default:
        return false;
    }
}

// Bytes after the fixed record of the kinds that carry a counted array; false when the count
// does not fit in what is left of the stream.
bool TrailingBytes(uint32_t kind, const uint8_t* record, uint32_t available, uint32_t& bytes)
{
    // Set before the switch, so kinds without an array report zero bytes.
    bytes = 0;
    uint32_t elementSize = 0;
    int32_t count = 0;
    switch (kind)
    {
    case kRenderCommandSetComputeParam:
        // Reads just the count field by its offset. The caller has already made sure that the
        // fixed record lies inside the stream.
        std::memcpy(&count, record + offsetof(SetComputeParamRecord, byteCount), sizeof(count));
        elementSize = 1;
        break;
    case kRenderCommandSetGlobalFloatArray:
    case kRenderCommandSetGlobalVectorArray:
    case kRenderCommandSetGlobalMatrixArray:
        std::memcpy(&count, record + offsetof(SetGlobalArrayRecord, count), sizeof(count));
        // Bytes per element: a float is 4, a vector 4 floats or 16, a matrix 16 floats or 64.
        // Three vectors therefore take 48 bytes.
        elementSize = kind == kRenderCommandSetGlobalFloatArray ? 4 : kind == kRenderCommandSetGlobalVectorArray ? 16 : 64;
        break;
    default:
        return true;
    }
    // The product is formed in 64 bits, because a large count times 64 would wrap in 32 bits and
    // pass the test. A negative count is refused first, as the cast would turn it into a huge one.
    if (count < 0 || static_cast<uint64_t>(count) * elementSize > available)
        return false;
    // Cannot overflow: the product was just found to be no larger than a 32-bit value.
    bytes = static_cast<uint32_t>(count) * elementSize;
    return true;
}

// Copies a record out of the byte stream instead of casting the pointer, so the stream's address
// need not suit the record's alignment. The bytes must already be known to hold a whole record,
// which Run checks before it calls RunCommand.
template<class Record>
Record ReadRecord(const uint8_t* bytes)
{
    Record record;
    std::memcpy(static_cast<void*>(&record), bytes, sizeof(Record));
    return record;
}

int32_t MainTexName()
{
    // The name is resolved on the first call and its index reused for later blits.
    static const int32_t s_Name = [] {
        FastPropertyName name;
        name.Init("_MainTex");
        return name.index;
    }();
    return s_Name;
}

Matrix4x4f MatrixFrom(const float values[16])
{
    Matrix4x4f matrix;
    matrix.SetFromArray(values);
    return matrix;
}

// What the replay changes and puts back.
struct SavedDeviceState
{
    float depthBias = 0.0f;
    float slopeDepthBias = 0.0f;
    bool scissorEnabled = false;
    // Saved together with the enabled flag: Restore applies the rectangle if the scissor was on
    // and disables the scissor otherwise.
    RectInt scissor;
    Matrix4x4f world;
    Matrix4x4f view;
    Matrix4x4f projection;
    // How many entries of the colour array the device filled.
    int32_t colorCount = 0;
    // Plain pointers with no reference taken; the surfaces must outlive the replay for Restore to
    // bind them again.
    RenderSurfaceBase* colors[kMaxColorRenderTargets] = {};
    RenderSurfaceBase* depth = nullptr;
    RenderTexture* activeTexture = nullptr;
    int32_t cubeFace = -1;
    // The earlier value is kept, not assumed to be 0, so a replay inside another one leaves the
    // outer one's flag set.
    uint8_t contextFlag = 0;
};

// One replay of one buffer.
class Replay
{
public:
    // Fetches the device at construction, so a device must exist by then; Execute checks for one
    // first. The buffer, context and state are held by reference and have to outlive the object.
    Replay(RenderingCommandBuffer& buffer, ShaderPassContext& context, RenderNodeQueue* queue, RenderingCommandBufferState& state)
        : m_Buffer(buffer), m_Context(context), m_Queue(queue), m_State(state), m_Device(GetGfxDevice())
    {
    }

    // Called in the order Save, Run, Restore. Restore writes back what Save stored, so without
    // Save it would push default values to the device.
    void Save();
    void Run(int32_t executionQueue);
    void Restore();

private:
    void RunCommand(uint32_t kind, const uint8_t* record);
    // Logs once that the record's table index is not in the buffer's tables.
    void ReportBadIndex(uint32_t kind, int32_t index);
    // The render texture a target record names, created if asked; false to skip the command.
    bool ResolveRenderTexture(uint32_t kind, const CommandTargetRecord& target, const char* operation, RenderTexture*& texture);
    bool ResolveTexture(uint32_t kind, const CommandTargetRecord& target, const char* operation, Texture*& texture);
    bool ResolveSheet(uint32_t kind, int32_t index, ShaderPropertySheet*& sheet);
    // Applies the material's passes (all for -1) and calls draw for each that applies; false
    // when the pass index is invalid. kindName goes into the invalid-pass message.
    template<class DrawPass>
    void ForEachPass(int32_t material, int32_t pass, const char* kindName, DrawPass draw);

    void DrawRenderer(const DrawRendererRecord& record);
    void DrawMesh(const DrawMeshRecord& record);
    void DrawProcedural(const DrawProceduralRecord& record);
    void DrawProceduralIndirect(const DrawProceduralIndirectRecord& record);
    void DrawMeshInstanced(const DrawMeshInstancedRecord& record);
    void DrawMeshInstancedIndirect(const DrawMeshInstancedIndirectRecord& record);
    void SetRenderTarget(const SetRenderTargetRecord& record);
    void SetRenderTargetMulti(const SetRenderTargetMultiRecord& record);
    void SetRandomWriteTexture(const SetRandomWriteTargetTextureRecord& record);
    void CopyTexture(const CopyTextureRecord& record);
    void ConvertTexture(const ConvertTextureRecord& record);
    void Blit(const BlitRecord& record);
    void GetTemporaryRT(const GetTemporaryRTRecord& record);
    void ReleaseTemporaryRT(int32_t nameID);
    void SetGlobalVector(const SetGlobalVectorRecord& record);
    void SetGlobalMatrix(const SetGlobalMatrixRecord& record);
    void SetGlobalTexture(const SetGlobalTextureRecord& record);
    void SetGlobalArray(uint32_t kind, const uint8_t* record);
    void SetViewProjectionMatrices(const SetViewProjectionMatricesRecord& record);
    void SetShadowSamplingMode(const SetShadowSamplingModeRecord& record);
    void PluginCustomBlit(const PluginCustomBlitRecord& record);
    void PluginCustomTextureUpdate(const PluginCustomTextureUpdateRecord& record);
    void CallReadbackBack(uint64_t callback);
    void ReportCut(uint32_t kind, uint32_t previous);

    RenderingCommandBuffer& m_Buffer;
    ShaderPassContext& m_Context;
    RenderNodeQueue* m_Queue;
    RenderingCommandBufferState& m_State;
    GfxDevice& m_Device;
    SavedDeviceState m_Saved;
    // Set by commands that bind targets or may do so. Restore rebinds the saved targets only if it
    // is set.
    bool m_TargetsChanged = false;
    bool m_ScissorChanged = false;
    RenderTexture* m_ShadowMap = nullptr;   // the last one whose sampling mode changed
    int32_t m_ShadowMapFilter = 0;
    // Kept by RunCommand so that ForEachPass can name the command in a bad-index message without a
    // further parameter.
    uint32_t m_CurrentKind = kNoPreviousCommand;
};

void Replay::Save()
{
    m_Device.GetGlobalDepthBias(&m_Saved.depthBias, &m_Saved.slopeDepthBias);
    m_Saved.scissorEnabled = m_Device.IsScissorEnabled();
    m_Saved.scissor = m_Device.GetScissorRect();
    m_Saved.world = m_Device.GetWorldMatrix();
    m_Saved.view = m_Device.GetViewMatrix();
    m_Saved.projection = m_Device.GetProjectionMatrix();
    // Fills both the colour array and the depth surface, and returns the colour count.
    m_Saved.colorCount = m_Device.GetActiveRenderTargets(m_Saved.colors, &m_Saved.depth);
    m_Saved.activeTexture = RenderTexture::GetActive(0);
    m_Saved.cubeFace = m_Device.GetActiveCubeFace();
    // The old flag must be read before the next line overwrites it.
    m_Saved.contextFlag = m_Context.inCommandBuffer;
    m_Context.inCommandBuffer = 1;
}

// Walks the stream from command to command. Each command's length comes from its kind's layout
// plus its counted array, so the position of the next one is known only if the current one is
// intact. That is why an unknown or cut command ends the replay instead of being skipped.
void Replay::Run(int32_t executionQueue)
{
    const dynamic_array<uint8_t>& stream = m_Buffer.GetStream();
    const uint8_t* bytes = stream.data();
    const uint32_t used = static_cast<uint32_t>(stream.size());
    uint32_t position = 0;
    uint32_t previous = kNoPreviousCommand;
    // The kind is aligned to 4 bytes, and padding at the end is not a command: with position 13
    // and 15 bytes used, the aligned position 16 lies past the end and the loop stops normally.
    while (AlignUp(position, 4) < used)
    {
        const uint32_t kindAt = static_cast<uint32_t>(AlignUp(position, 4));
        uint32_t kind = kNoPreviousCommand;
        // Between one and three bytes are left, too few for a kind. The report then shows the
        // placeholder kind, as none could be read.
        if (kindAt + 4 > used)
        {
            ReportCut(kind, previous);
            return;
        }
        std::memcpy(&kind, bytes + kindAt, sizeof(kind));
        // Must come before the layout look-up, which is asked about valid kinds only. Without a
        // known size there is no way to find the next command.
        if (kind >= kRenderCommandKindCount)
        {
            const core::string message = FormatString("Unknown RenderingCommandBuffer command: %d (previous command: %d) in %s", int32_t(kind),
                int32_t(previous), m_Buffer.GetName());
            LogOnce(message.c_str(), kLogModeError, 0);
            return;
        }
        const RenderCommandLayout layout = GetRenderCommandLayout(kind);
        // The record begins at its own alignment after the kind. With the kind at 16 and an
        // alignment of 8, the record starts at 24, with 4 bytes of padding in between.
        const uint32_t recordAt = static_cast<uint32_t>(AlignUp(kindAt + 4, layout.alignment));
        uint32_t trailing = 0;
        // The order of the two tests matters. The first, summed in 64 bits, proves that the fixed
        // record fits; only then can the remaining size be subtracted without wrapping below zero
        // and the count be read from the record.
        if (uint64_t(recordAt) + layout.size > used || !TrailingBytes(kind, bytes + recordAt, used - recordAt - layout.size, trailing))
        {
            ReportCut(kind, previous);
            return;
        }
        RunCommand(kind, bytes + recordAt);
        // Checked after the command has run: an unsuitable kind is reported but neither skipped
        // nor a reason to stop.
        if (executionQueue != RenderingCommandBuffer::kGraphicsQueue && !RunsOnAsyncQueue(kind))
        {
            const core::string message = FormatString(
                "Command buffer %s contains at least one command (command type: %d) that is not suitable to be executed in async compute: (previous command: %d)",
                m_Buffer.GetName(), int32_t(kind), int32_t(previous));
            LogOnce(message.c_str(), kLogModeError, 0);
        }
        // Left unaligned, since the loop aligns it. A record at 24 of 12 bytes with 5 array bytes
        // ends at 41, and the next kind is read at 44.
        position = recordAt + layout.size + trailing;
        previous = kind;
    }
}

// The caller returns right after this, so commands behind the cut one are not run.
void Replay::ReportCut(uint32_t kind, uint32_t previous)
{
    const core::string message = FormatString("RenderingCommandBuffer: command %d runs past the end of %s (previous command: %d)", int32_t(kind),
        m_Buffer.GetName(), int32_t(previous));
    LogOnce(message.c_str(), kLogModeError, 0);
}

// Undoes the changes to the device and the shadow map, but not what commands wrote to the
// context's global properties and keywords; those stay for later rendering.
void Replay::Restore()
{
    if (m_ShadowMap != nullptr)
    {
        m_ShadowMap->SetShadowCompareMode(0);
        m_ShadowMap->SetFilterMode(m_ShadowMapFilter);
    }
    // Skipped when no command touched the targets, which saves a needless rebind.
    if (m_TargetsChanged)
        RenderTexture::SetActiveMRT(m_Saved.colorCount, m_Saved.colors, m_Saved.depth, m_Saved.activeTexture, 0, m_Saved.cubeFace, 0, 0);
    // Back to the value found by Save, not simply to 0.
    m_Context.inCommandBuffer = m_Saved.contextFlag;
    m_Device.SetGlobalDepthBias(m_Saved.depthBias, m_Saved.slopeDepthBias);
    if (m_ScissorChanged)
    {
        if (m_Saved.scissorEnabled)
            m_Device.SetScissorRect(m_Saved.scissor);
        else
            m_Device.DisableScissor();
    }
    // The view resets the world matrix, so it goes first.
    m_Device.SetProjectionMatrix(m_Saved.projection);
    m_Device.SetViewMatrix(m_Saved.view);
    // Follows the view matrix, which would otherwise reset it.
    m_Device.SetWorldMatrix(m_Saved.world);
    m_Device.UpdateViewProjectionMatrix();
    // The planes come from the matrices, so they are set up after all of those are back in place.
    SetupDeviceFrustumPlanes(m_Device);
}

void Replay::ReportBadIndex(uint32_t kind, int32_t index)
{
    const core::string message = FormatString("RenderingCommandBuffer: command %d in %s names table entry %d, which the buffer does not have; it is skipped",
        int32_t(kind), m_Buffer.GetName(), index);
    LogOnce(message.c_str(), kLogModeError, 0);
}

// Takes the table entry as a starting point and lets the execution state check or replace it by
// built-in type and name. The output is written only on success, and success may still give null,
// so callers have to handle a null texture.
bool Replay::ResolveRenderTexture(uint32_t kind, const CommandTargetRecord& target, const char* operation, RenderTexture*& texture)
{
    if (!m_State.IsRenderTextureIndexValid(target.objectIndex))
    {
        ReportBadIndex(kind, target.objectIndex);
        return false;
    }
    Texture* resolved = m_State.RenderTextureAt(target.objectIndex);
    if (!m_State.GetAndCheckRT(target.builtinType, target.nameID, operation, resolved))
        return false;
    // Every render-target source (table, temporaries, built-in slots) holds render textures.
    texture = static_cast<RenderTexture*>(resolved);
    return true;
}

// Accepts textures of other kinds too, not just render textures. A texture found in the table is
// used as it is, unless the record asks for the current active target; otherwise the built-in type
// and name decide.
bool Replay::ResolveTexture(uint32_t kind, const CommandTargetRecord& target, const char* operation, Texture*& texture)
{
    if (!m_State.IsTextureIndexValid(target.objectIndex))
    {
        ReportBadIndex(kind, target.objectIndex);
        return false;
    }
    texture = m_State.TextureAt(target.objectIndex);
    if (texture != nullptr && target.builtinType != kBuiltinRTCurrentActive)
        return true;
    return m_State.GetAndCheckRT(target.builtinType, target.nameID, operation, texture);
}

// An index of -1 means that the draw has no property sheet: that succeeds with a null sheet. Other
// indices outside the table are reported, and the draw is skipped.
bool Replay::ResolveSheet(uint32_t kind, int32_t index, ShaderPropertySheet*& sheet)
{
    const dynamic_array<ShaderPropertySheet*>& sheets = m_Buffer.GetPropertySheets();
    sheet = nullptr;
    if (index == -1)
        return true;
    // The negative test comes first, because the cast would turn a negative index into a very
    // large one.
    if (index < 0 || static_cast<size_t>(index) >= sheets.size())
    {
        ReportBadIndex(kind, index);
        return false;
    }
    sheet = sheets[index];
    return true;
}

template<class DrawPass>
void Replay::ForEachPass(int32_t material, int32_t pass, const char* kindName, DrawPass draw)
{
    // The index is checked before the three table look-ups below use it.
    if (!m_State.IsMaterialIndexValid(material))
    {
        ReportBadIndex(m_CurrentKind, material);
        return;
    }
    SharedMaterialData* data = m_State.MaterialDataAt(material);
    Shader* shader = m_State.ShaderAt(material);
    Tintrix::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntime() : nullptr;
    // A material or shader that is no longer there, or has no sub-shader, drops the draw without a
    // message.
    if (data == nullptr || runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return;
    const Tintrix::SubShader& subShader = runtime->GetActiveSubShader();
    const int32_t passCount = subShader.GetPassCount();
    if (pass != -1 && (pass < 0 || pass >= passCount))
    {
        const core::string message = FormatString("RenderingCommandBuffer: invalid pass index %i in %s", pass, kindName);
        LogOnce(message.c_str(), kLogModeError, data->materialID);
        return;
    }
    // A half-open range: with 4 passes, -1 runs 0 to 4 and pass 2 runs 2 to 3, which is that
    // single pass.
    const int32_t first = pass == -1 ? 0 : pass;
    const int32_t last = pass == -1 ? passCount : pass + 1;
    for (int32_t index = first; index < last; ++index)
    {
        // A negative result means that the pass does not apply, so nothing is drawn for it and the
        // loop goes on. Otherwise the result is the channel mask that the draw uses to choose its
        // vertex data.
        const int32_t channels = data->ApplyPass(m_Context, shader, *subShader.GetPass(index), nullptr, nullptr, nullptr);
        if (channels >= 0)
            draw(static_cast<uint32_t>(channels));
    }
}

// Draws through the callback of a node in the queue. A draw entry without a node, a missing queue
// or a node without a callback makes the command do nothing.
void Replay::DrawRenderer(const DrawRendererRecord& record)
{
    const int32_t nodeIndex = m_State.NodeOfDrawEntry(record.drawEntry);
    if (nodeIndex < 0 || m_Queue == nullptr)
        return;
    const RenderNode& node = m_Queue->nodes[nodeIndex];
    if (node.drawCallback == nullptr)
        return;
    // Set once before the passes, since all of them share the object's matrix.
    SetupObjectMatrix(node.worldMatrix, node.transformFlags);
    int32_t subMesh = record.subMesh;
    // A sub-mesh beyond the node's count falls back to its last one, then the node's first
    // sub-mesh is added. With a count of 2 and a first of 3, a recorded 5 becomes 1 and then 4. A
    // count of 0 means no clamping.
    if (node.subMeshCount != 0 && subMesh >= node.subMeshCount)
        subMesh = node.subMeshCount - 1;
    subMesh += node.firstSubMesh;
    const RenderNodeQueue& queue = *m_Queue;
    ForEachPass(record.material, record.pass, "DrawRenderer",
        [&](uint32_t channels) { node.drawCallback(queue, static_cast<uint32_t>(nodeIndex), channels, subMesh); });
}

// Draws a mesh with a matrix from the record. The node index serves only as a check that the entry
// was prepared; the geometry comes from the mesh data that the state holds for the entry.
void Replay::DrawMesh(const DrawMeshRecord& record)
{
    const int32_t nodeIndex = m_State.NodeOfDrawEntry(record.drawEntry);
    ShaderPropertySheet* sheet = nullptr;
    if (nodeIndex < 0 || m_Queue == nullptr || !ResolveSheet(kRenderCommandDrawMesh, record.sheet, sheet))
        return;
    const MeshRenderingData* meshData = m_State.MeshDataOfDrawEntry(record.drawEntry);
    if (meshData == nullptr)
        return;
    const Matrix4x4f matrix = MatrixFrom(record.matrix);
    // The record has no transform flags, so they are worked out from the matrix, with a small
    // tolerance against rounding error.
    SetupObjectMatrix(matrix, static_cast<uint32_t>(ClassifyMatrixScale(matrix, 0.00001f)));
    ForEachPass(record.material, record.pass, "DrawMesh", [&](uint32_t channels) {
        // Set inside the callback, so it follows ApplyPass and is repeated for each pass that
        // applies.
        if (sheet != nullptr)
            m_Device.SetShaderPropertiesShared(sheet);
        MeshBuffers buffers;
        DrawBuffersRange range;
        // Prepared per pass, as the channels differ between passes. If it fails, this pass draws
        // nothing and the next one is still tried.
        if (MeshBuffers::PrepareSubMeshDraw(buffers, range, m_Device, *meshData, channels, record.subMesh))
            m_Device.DrawBuffersWithIndexStride(buffers.indexBuffer, buffers.streams, static_cast<int32_t>(buffers.streamCount), &range, 1, buffers.declaration);
    });
}

// Draws without a mesh: the device gets a topology, a vertex count and an instance count, and no
// vertex or index buffers.
void Replay::DrawProcedural(const DrawProceduralRecord& record)
{
    ShaderPropertySheet* sheet = nullptr;
    if (m_State.MaterialDataAt(record.material) == nullptr || !ResolveSheet(kRenderCommandDrawProcedural, record.sheet, sheet))
        return;
    m_Device.SetWorldMatrixAndTransformFlags(MatrixFrom(record.matrix), 1);
    ForEachPass(record.material, record.pass, "DrawProcedural", [&](uint32_t) {
        // Same order as in DrawMesh: the pass is applied first, then the sheet, then the draw.
        if (sheet != nullptr)
            m_Device.SetShaderPropertiesShared(sheet);
        m_Device.DrawNullGeometry(record.topology, record.vertexCount, record.instanceCount);
    });
}

// Like DrawProcedural, but the counts are not in the record: the device takes them from the
// arguments buffer at the recorded offset.
void Replay::DrawProceduralIndirect(const DrawProceduralIndirectRecord& record)
{
    ShaderPropertySheet* sheet = nullptr;
    if (m_State.MaterialDataAt(record.material) == nullptr || !ResolveSheet(kRenderCommandDrawProceduralIndirect, record.sheet, sheet))
        return;
    m_Device.SetWorldMatrixAndTransformFlags(MatrixFrom(record.matrix), 1);
    ForEachPass(record.material, record.pass, "DrawProceduralIndirect", [&](uint32_t) {
        if (sheet != nullptr)
            m_Device.SetShaderPropertiesShared(sheet);
        m_Device.DrawNullGeometryIndirect(record.topology, record.argumentsBuffer, record.argumentsOffset);
    });
}

void Replay::DrawMeshInstanced(const DrawMeshInstancedRecord& record)
{
    const int32_t nodeIndex = m_State.NodeOfDrawEntry(record.drawEntry);
    ShaderPropertySheet* sheet = nullptr;
    if (nodeIndex < 0 || m_Queue == nullptr || !ResolveSheet(kRenderCommandDrawMeshInstanced, record.sheet, sheet))
        return;
    // A full copy of the keywords, written back after the passes, so that the instancing switches
    // do not leak into later commands.
    const ShaderKeywordSet saved = m_Context.keywords;
    m_Context.keywords.Enable(kInstancingOnKeyword);
    // The two instancing keywords exclude each other here, so a state left by earlier commands
    // cannot enable both.
    m_Context.keywords.Disable(kProceduralInstancingOnKeyword);
    // The device's per-instance property layout would come from the pass's programs; without
    // one there is no instancing buffer to draw from, so the passes apply and nothing is drawn.
    ForEachPass(record.material, record.pass, "DrawMeshInstanced", [](uint32_t) {});
    m_Context.keywords = saved;
}

// Draws the mesh of the entry's queue node, with the draw's counts taken from an arguments buffer
// on the device.
void Replay::DrawMeshInstancedIndirect(const DrawMeshInstancedIndirectRecord& record)
{
    const int32_t nodeIndex = m_State.NodeOfDrawEntry(record.drawEntry);
    ShaderPropertySheet* sheet = nullptr;
    if (nodeIndex < 0 || m_Queue == nullptr || !ResolveSheet(kRenderCommandDrawMeshInstancedIndirect, record.sheet, sheet))
        return;
    const RenderNode& node = m_Queue->nodes[nodeIndex];
    if (node.meshData == nullptr)
        return;
    // Saved after the early returns, so no path leaves the function with the keywords changed.
    const ShaderKeywordSet saved = m_Context.keywords;
    m_Context.keywords.Enable(kProceduralInstancingOnKeyword);
    ForEachPass(record.material, record.pass, "DrawMeshInstancedIndirect", [&](uint32_t channels) {
        MeshBuffers buffers;
        DrawBuffersRange range;
        // Leaves the callback for this pass only; the remaining passes still run and the keywords
        // are still put back.
        if (!MeshBuffers::PrepareSubMeshDraw(buffers, range, m_Device, *node.meshData, channels, record.subMesh))
            return;
        if (sheet != nullptr)
            m_Device.SetShaderPropertiesShared(sheet);
        // The topology comes from the prepared range, whereas the range's own counts are not
        // passed on.
        m_Device.DrawBuffersIndirect(buffers.indexBuffer, buffers.streams, static_cast<int32_t>(buffers.streamCount), buffers.declaration, range.topology,
            record.argumentsBuffer, record.argumentsOffset);
    });
    // Must run after the last pass, because ApplyPass reads the context that holds these keywords.
    m_Context.keywords = saved;
}

// Load action 2 and store action 3 replace the set-up's own.
void ApplyActions(uint8_t load, uint8_t store, uint8_t& setupLoad, uint8_t& setupStore)
{
    if (load == kGfxLoadActionDontCare)
        setupLoad = load;
    if (store == 3)
        setupStore = store;
}

// Binds one render texture in three steps: build the default set-up for the texture, overlay the
// recorded load and store actions, then apply it. If the target cannot be resolved, the current
// targets stay bound.
void Replay::SetRenderTarget(const SetRenderTargetRecord& record)
{
    RenderTexture* texture = nullptr;
    if (!ResolveRenderTexture(kRenderCommandSetRenderTarget, record.target, "SetRenderTarget", texture))
        return;
    // Done before the set-up is built, so that the set-up describes a created texture.
    texture = RenderTexture::CreateIfNeeded(texture);
    GfxRenderTargetSetup setup = RenderTexture::BuildRenderTargetSetup(texture, record.mipLevel, record.cubeFace, record.depthSlice, 0);
    ApplyActions(record.colorLoad, record.colorStore, setup.colorLoadAction[0], setup.colorStoreAction[0]);
    ApplyActions(record.depthLoad, record.depthStore, setup.depthLoadAction, setup.depthStoreAction);
    RenderTexture::ApplyRenderTargetSetup(setup, texture, 0);
    m_TargetsChanged = true;
}

// Binds several colour targets and one depth target. All of them are resolved before anything is
// applied, so one that fails leaves the current targets as they were.
void Replay::SetRenderTargetMulti(const SetRenderTargetMultiRecord& record)
{
    // The local and recorded arrays hold kMaxColorRenderTargets entries, so a count outside 1 to
    // that maximum must not reach the loops.
    if (record.colorCount < 1 || record.colorCount > kMaxColorRenderTargets)
        return;
    RenderSurfaceBase* colors[kMaxColorRenderTargets] = {};
    RenderTexture* first = nullptr;
    for (int32_t i = 0; i < record.colorCount; ++i)
    {
        RenderTexture* texture = nullptr;
        // The record stores the colour targets as parallel arrays; they are gathered into the
        // single form that the resolver takes.
        const CommandTargetRecord target { record.colorObjects[i], record.colorTypes[i], record.colorNames[i] };
        if (!ResolveRenderTexture(kRenderCommandSetRenderTargetMulti, target, "SetRenderTarget color buffer", texture))
            return;
        texture = RenderTexture::CreateIfNeeded(texture);
        // A null texture stands for the back buffer, here and for the depth surface below.
        colors[i] = texture != nullptr ? texture->GetColorSurface() : m_Device.GetBackBufferColorSurface();
        // The first colour target's texture is passed on with the set-up. It stays null when that
        // target is the back buffer.
        if (i == 0)
            first = texture;
    }
    RenderTexture* depthTexture = nullptr;
    if (!ResolveRenderTexture(kRenderCommandSetRenderTargetMulti, record.depth, "SetRenderTarget depth buffer", depthTexture))
        return;
    depthTexture = RenderTexture::CreateIfNeeded(depthTexture);
    RenderSurfaceBase* depth = depthTexture != nullptr ? depthTexture->GetDepthSurface() : m_Device.GetBackBufferDepthSurface();
    GfxRenderTargetSetup setup = RenderTexture::BuildRenderTargetSetup(record.colorCount, colors, depth, record.mipLevel, record.cubeFace, record.depthSlice, 0);
    // Must follow the building of the set-up, whose default actions it selectively replaces.
    for (int32_t i = 0; i < record.colorCount; ++i)
        ApplyActions(record.colorLoad[i], record.colorStore[i], setup.colorLoadAction[i], setup.colorStoreAction[i]);
    ApplyActions(record.depthLoad, record.depthStore, setup.depthLoadAction, setup.depthStoreAction);
    RenderTexture::ApplyRenderTargetSetup(setup, first, 0);
    m_TargetsChanged = true;
}

void Replay::SetRandomWriteTexture(const SetRandomWriteTargetTextureRecord& record)
{
    RenderTexture* texture = nullptr;
    if (!ResolveRenderTexture(kRenderCommandSetRandomWriteTargetTexture, record.target, "SetRWTexture target", texture))
        return;
    // Stays at its default when the texture is null, lacks random write or cannot be created; the
    // slot is then still set, with that default id.
    TextureID id;
    if (texture != nullptr && !texture->IsRandomWriteEnabled())
    {
        const core::string message = FormatString(
            "CommandBuffer: RenderTexture '%s' cannot be used with SetRandomWriteTarget because it does not have random write enabled", texture->GetName());
        LogOnce(message.c_str(), kLogModeError, texture->GetInstanceID());
    }
    else if (RenderTexture* created = RenderTexture::CreateIfNeeded(texture))
    {
        id = created->GetTextureID();
    }
    m_Device.SetRandomWriteTargetTexture(static_cast<int32_t>(record.slot), id);
}

// Both ends must resolve to a texture; otherwise nothing is copied. The source is resolved first,
// so if it fails the destination is not looked at.
void Replay::CopyTexture(const CopyTextureRecord& record)
{
    Texture* source = nullptr;
    Texture* destination = nullptr;
    if (!ResolveTexture(kRenderCommandCopyTexture, record.source, "Copy source", source)
        || !ResolveTexture(kRenderCommandCopyTexture, record.destination, "Copy destination", destination) || source == nullptr || destination == nullptr)
        return;
    // The mode sets how much is copied: 1 the whole texture, 2 one element, 3 one mip level of an
    // element, 4 a rectangle within a mip level. Other values copy nothing.
    switch (record.mode)
    {
    case 1:
        Graphics::CopyTexture(source, destination);
        break;
    case 2:
        Graphics::CopyTextureElement(source, record.sourceElement, destination, record.destinationElement);
        break;
    case 3:
        Graphics::CopyTextureMip(source, record.sourceElement, record.sourceMip, destination, record.destinationElement, record.destinationMip);
        break;
    case 4:
        Graphics::CopyTextureRegion(source, record.sourceElement, record.sourceMip, record.sourceX, record.sourceY, record.sourceWidth, record.sourceHeight,
            destination, record.destinationElement, record.destinationMip, record.destinationX, record.destinationY);
        break;
    default:
        break;
    }
}

// Both textures are given as plain table indices, so temporaries and built-in targets cannot be
// named here as they can in CopyTexture.
void Replay::ConvertTexture(const ConvertTextureRecord& record)
{
    if (!m_State.IsTextureIndexValid(record.source) || !m_State.IsTextureIndexValid(record.destination))
    {
        ReportBadIndex(kRenderCommandConvertTexture, std::max(record.source, record.destination));
        return;
    }
    // The conversion draws through a temporary target of its own.
    if (Graphics::ConvertTexture(m_State.TextureAt(record.source), record.sourceElement, m_State.TextureAt(record.destination), record.destinationElement))
        m_TargetsChanged = true;
}

// Copies a source to a destination, through a material's passes if one is there. Source and
// destination failures differ: an unresolved destination skips the command, while the source may
// stay null and the steps below allow for that.
void Replay::Blit(const BlitRecord& record)
{
    if (!m_State.IsTextureIndexValid(record.source.objectIndex) || !m_State.IsMaterialIndexValid(record.material))
    {
        ReportBadIndex(kRenderCommandBlit, m_State.IsMaterialIndexValid(record.material) ? record.source.objectIndex : record.material);
        return;
    }
    Texture* source = m_State.TextureAt(record.source.objectIndex);
    // A texture from the table is kept unless the current active target is asked for, the same
    // rule as in ResolveTexture.
    if (source == nullptr || record.source.builtinType == kBuiltinRTCurrentActive)
        m_State.GetAndCheckRT(record.source.builtinType, record.source.nameID, "Blit source", source);
    RenderTexture* destination = nullptr;
    if (!ResolveRenderTexture(kRenderCommandBlit, record.destination, "Blit destination", destination))
        return;
    Material* material = m_State.MaterialAt(record.material);
    SharedMaterialData* data = m_State.MaterialDataAt(record.material);
    // When drawing to the target already bound, the flag is left out so that the blit does not
    // bind another one.
    uint32_t flags = record.destination.builtinType != kBuiltinRTCurrentActive ? uint32_t(ImageFilters::kBlitSetTarget) : 0u;
    // The source is bound as the main texture only if the material has such a property.
    if (source != nullptr && material != nullptr && material->HasProperty(MainTexName()))
        flags |= ImageFilters::kBlitSetMainTex;
    int32_t slice = 0;
    // Slice choice: the slice being drawn to for the current target, -1 when source and
    // destination share the tested dimension and both have two images, and 0 in the remaining
    // cases.
    if (record.destination.builtinType == kBuiltinRTCurrentActive)
        slice = m_Device.GetActiveDepthSlice();
    else if (source != nullptr && destination != nullptr && source->GetDimension() == 5 && destination->GetDimension() == 5
        && source->GetImageCount() == 2 && destination->GetImageCount() == 2)
        slice = -1;
    // Keeps the low 16 bits as a signed number: a recorded -1 or 0xFFFF gives -1, and 2 stays 2.
    const int16_t pass = static_cast<int16_t>(record.pass & 0xFFFF);
    // Only the path without a material uses the recorded scale and offset; the material path
    // passes a scale of 1 and an offset of 0.
    if (material == nullptr || data == nullptr)
        ImageFilters::Blit(m_Context, source, destination, slice, Vector2f(record.scale[0], record.scale[1]), Vector2f(record.offset[0], record.offset[1]), flags);
    else
        ImageFilters::BlitPasses(m_Context, source, destination, slice, *data, "(Unknown material)", m_State.ShaderAt(record.material), pass, flags, -1,
            Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    // Set for all destinations, even the current one, so Restore rebinds the saved targets after a
    // blit.
    m_TargetsChanged = true;
}

// Takes a texture from the buffer manager and makes it known in two places: the state's
// temporaries, where later commands find it by name, and the global properties, where shaders do.
void Replay::GetTemporaryRT(const GetTemporaryRTRecord& record)
{
    RenderTextureDescriptor descriptor = record.descriptor;
    // The stereo setting is decided at replay, from the device's current mode, and written to a
    // copy of the recorded descriptor.
    if (record.useDeviceStereo != 0)
        descriptor.stereoUsage = m_Device.GetSinglePassStereoMode() != 0 ? 2 : 0;
    RenderTexture* texture = GetRenderBufferManager().CreateOrReuseTempBuffer(descriptor);
    if (texture == nullptr)
        return;
    RenderTexture::CreateIfNeeded(texture);
    texture->SetFilterMode(record.filterMode);
    // ReleaseTemporaryRT looks for this entry, so without it the texture could not be returned by
    // name.
    m_State.GetTemporaries().push_back(TemporaryRTPair { record.nameID, texture });
    m_Context.properties.SetTexture(ShaderTexturePropertyName(record.nameID), texture);
}

void Replay::ReleaseTemporaryRT(int32_t nameID)
{
    // A name with no temporary, for example one already released, is ignored.
    TemporaryRTPair* pair = m_State.FindTempRTPair(nameID);
    if (pair == nullptr)
        return;
    // Must come before the removal below, which overwrites the entry that the texture pointer is
    // read from.
    GetRenderBufferManager().ReleaseTempBuffer(pair->texture);
    TemporaryRTList& list = m_State.GetTemporaries();
    *pair = list.back();
    // The last entry has been moved into the gap, so removal needs no shifting but changes the
    // order of the list. If the entry was itself the last, it is simply dropped.
    list.pop_back();
}

// Property ids whose two top bits are 01 name built-in vectors, 10 built-in matrices.
bool IsBuiltinOfKind(uint32_t nameID, uint32_t kindBits)
{
    // The id 0x40000005 has top bits 01 and so names a built-in vector; 0x80000003 has 10 and
    // names a matrix. An id of all ones counts as neither.
    return nameID != 0xFFFFFFFFu && (nameID >> 30) == kindBits;
}

void Replay::SetGlobalVector(const SetGlobalVectorRecord& record)
{
    const Vector4f value(record.value[0], record.value[1], record.value[2], record.value[3]);
    // Built-in vectors live in the device and others in the context's property sheet. The mask
    // strips the kind bits, so 0x40000005 sets built-in vector 5.
    if (IsBuiltinOfKind(record.nameID, 1))
        m_Device.SetBuiltinVector(static_cast<int32_t>(record.nameID & 0x3FFFFFFFu), value);
    else
        m_Context.properties.SetVector(static_cast<int32_t>(record.nameID), value, 0);
}

void Replay::SetGlobalMatrix(const SetGlobalMatrixRecord& record)
{
    // The same split for matrices: 0x80000003 sets built-in matrix 3, and an ordinary id goes to
    // the property sheet.
    if (IsBuiltinOfKind(record.nameID, 2))
        m_Device.SetBuiltinMatrix(static_cast<int32_t>(record.nameID & 0x3FFFFFFFu), MatrixFrom(record.value));
    else
        m_Context.properties.SetMatrix(static_cast<int32_t>(record.nameID), record.value, 0);
}

void Replay::SetGlobalTexture(const SetGlobalTextureRecord& record)
{
    if (!m_State.IsTextureIndexValid(record.texture.objectIndex))
    {
        ReportBadIndex(kRenderCommandSetGlobalTexture, record.texture.objectIndex);
        return;
    }
    Texture* texture = m_State.TextureAt(record.texture.objectIndex);
    // A built-in type of -1 takes the table entry as it is, even if null. Other types have to
    // resolve, and if that fails the global keeps its earlier texture.
    if (record.texture.builtinType != -1 && !m_State.GetAndCheckRT(record.texture.builtinType, record.texture.nameID, "SetGlobalTexture", texture))
        return;
    m_Context.properties.SetTexture(ShaderTexturePropertyName(record.nameID), texture);
}

void Replay::SetGlobalArray(uint32_t kind, const uint8_t* record)
{
    const SetGlobalArrayRecord header = ReadRecord<SetGlobalArrayRecord>(record);
    // RunCommand calls this for three kinds only, so what is neither float nor vector is a matrix.
    const ShaderPropertyKind propertyKind = kind == kRenderCommandSetGlobalFloatArray ? kShaderPropertyFloat
        : kind == kRenderCommandSetGlobalVectorArray ? kShaderPropertyVector : kShaderPropertyMatrix;
    // The values follow the header directly in the stream and are passed as a pointer into it. Run
    // has already checked that the counted values fit. The header's size must match the kind's
    // layout size, or this would read from the wrong place.
    m_Context.properties.SetArray(header.nameID, propertyKind, record + sizeof(header), header.count);
}

void Replay::SetViewProjectionMatrices(const SetViewProjectionMatricesRecord& record)
{
    // Either matrix may be missing from the record, and a missing one keeps its current value.
    if (record.hasProjection != 0)
    {
        m_Device.SetProjectionMatrix(MatrixFrom(record.projection));
        // With no view matrix to set after the projection, the combined matrix has to be refreshed
        // explicitly.
        if (record.hasView != 0)
            m_Device.SetViewMatrix(MatrixFrom(record.view));
        else
            m_Device.UpdateViewProjectionMatrix();
    }
    else if (record.hasView != 0)
    {
        m_Device.SetViewMatrix(MatrixFrom(record.view));
    }
    // Recomputed last, from whichever matrices are now in force.
    SetupDeviceFrustumPlanes(m_Device);
}

// Acts only on a render texture in the shadow map format; a null texture or another format is
// passed over without a message. The texture is remembered so that Restore can reach it.
void Replay::SetShadowSamplingMode(const SetShadowSamplingModeRecord& record)
{
    RenderTexture* texture = nullptr;
    if (!ResolveRenderTexture(kRenderCommandSetShadowSamplingMode, record.target, "Shadowmap", texture) || texture == nullptr
        || texture->GetDescriptor().colorFormat != kShadowMapFormat)
        return;
    m_ShadowMapFilter = texture->GetSettings().m_FilterMode;
    texture->SetShadowCompareMode(record.mode);
    if (record.mode == 1)
        texture->SetFilterMode(0);
    m_ShadowMap = texture;
}

// What a plug-in's custom blit receives.
struct PluginCustomBlitParams
{
    // The numeric texture id, 0 without a source. Plug-ins receive this struct as raw bytes, so
    // the order and types of its fields are a contract with them.
    uint32_t sourceTexture;
    // Null when the destination is missing, is not a render texture or cannot be created.
    RenderSurfaceBase* destinationColor;
    uint32_t command;
    uint32_t userData1;
    uint32_t userData2;
};

void Replay::PluginCustomBlit(const PluginCustomBlitRecord& record)
{
    Texture* source = m_State.ResolveInlineTarget(record.source, "Plugin Custom Blit Source");
    Texture* destination = m_State.ResolveInlineTarget(record.destination, "Plugin Custom Blit Destination");
    // The type is tested before the cast, because an inline target can resolve to a texture of
    // another type.
    RenderTexture* target = destination != nullptr && destination->IsDerivedFrom(&RenderTexture::s_TypeRecord)
        ? RenderTexture::CreateIfNeeded(static_cast<RenderTexture*>(destination)) : nullptr;
    PluginCustomBlitParams params { source != nullptr ? source->GetTextureID().m_ID : 0u, target != nullptr ? target->GetColorSurface() : nullptr,
        record.command, record.userData1, record.userData2 };
    // The struct is a local variable and goes out together with its size.
    m_Device.ExecutePluginEventAndData(record.callback, static_cast<int32_t>(record.command), &params, sizeof(params));
}

void Replay::PluginCustomTextureUpdate(const PluginCustomTextureUpdateRecord& record)
{
    GfxTextureUpdateRecord update;
    // Clears the whole record, so the fields not filled in here reach the plug-in as zero.
    std::memset(&update, 0, sizeof(update));
    update.reserved = record.wordB;
    update.textureID = record.wordA;
    m_Device.UpdateTextureFromPluginEvent(record.callback, &update);
}

// The devices here make no asynchronous readbacks: a request cannot be made, so its callback
// hears at once, with no request.
void Replay::CallReadbackBack(uint64_t callback)
{
    // The record carries just a key, and the buffer holds the matching handle. A key without a
    // handle is ignored.
    const ScriptingGCHandle* handle = m_Buffer.FindManagedCallback(callback);
    if (handle != nullptr && s_ReadbackInvoker != nullptr)
        s_ReadbackInvoker(*handle, nullptr);
}

// Turns a kind into its record type and runs it. The type read in a case must match the layout
// that Run used to check the bounds, or the copy could reach past the record.
void Replay::RunCommand(uint32_t kind, const uint8_t* record)
{
    // Stored before the dispatch, since ForEachPass reports bad material indices under this kind.
    m_CurrentKind = kind;
    switch (kind)
    {
    case kRenderCommandDrawRenderer: DrawRenderer(ReadRecord<DrawRendererRecord>(record)); break;
    case kRenderCommandDrawMesh: DrawMesh(ReadRecord<DrawMeshRecord>(record)); break;
    case kRenderCommandDrawProcedural: DrawProcedural(ReadRecord<DrawProceduralRecord>(record)); break;
    case kRenderCommandDrawProceduralIndirect: DrawProceduralIndirect(ReadRecord<DrawProceduralIndirectRecord>(record)); break;
    case kRenderCommandDrawMeshInstanced: DrawMeshInstanced(ReadRecord<DrawMeshInstancedRecord>(record)); break;
    case kRenderCommandDrawMeshInstancedIndirect: DrawMeshInstancedIndirect(ReadRecord<DrawMeshInstancedIndirectRecord>(record)); break;
    case kRenderCommandSetComputeParam:
    case kRenderCommandSetComputeTextureParam:
    case kRenderCommandSetComputeBufferParam:
    case kRenderCommandDispatchCompute:
        // No compute shader objects exist here: the shader ids resolve to nothing.
        break;
    case kRenderCommandCopyCounterValue:
    {
        const CopyCounterValueRecord copy = ReadRecord<CopyCounterValueRecord>(record);
        // Nothing is copied if either buffer is missing.
        if (copy.source != nullptr && copy.destination != nullptr)
            m_Device.CopyComputeBufferCount(copy.source, copy.destination, copy.destinationOffset);
        break;
    }
    case kRenderCommandSetRenderTarget: SetRenderTarget(ReadRecord<SetRenderTargetRecord>(record)); break;
    case kRenderCommandSetRenderTargetMulti: SetRenderTargetMulti(ReadRecord<SetRenderTargetMultiRecord>(record)); break;
    case kRenderCommandSetRandomWriteTargetTexture: SetRandomWriteTexture(ReadRecord<SetRandomWriteTargetTextureRecord>(record)); break;
    case kRenderCommandSetRandomWriteTargetBuffer:
    {
        const SetRandomWriteTargetBufferRecord target = ReadRecord<SetRandomWriteTargetBufferRecord>(record);
        // The counter is reset to 0 before the buffer is bound, unless the record asks to preserve
        // it. A null buffer skips this step and binds id 0.
        if (target.buffer != nullptr && target.preserveCounter == 0)
            m_Device.SetComputeBufferCounterValue(target.buffer, 0);
        m_Device.SetRandomWriteTargetBuffer(static_cast<int32_t>(target.slot), target.buffer != nullptr ? target.buffer->desc.bufferID : 0u);
        break;
    }
    case kRenderCommandClearRandomWriteTargets: m_Device.ClearRandomWriteTargets(); break;
    case kRenderCommandSetViewport:
    {
        const RectRecord rect = ReadRecord<RectRecord>(record);
        SetDeviceViewportRect(m_Device, Rectf(rect.x, rect.y, rect.width, rect.height));
        break;
    }
    case kRenderCommandEnableScissorRect:
    {
        const RectRecord rect = ReadRecord<RectRecord>(record);
        m_Device.SetScissorRect(RectfToRectInt(Rectf(rect.x, rect.y, rect.width, rect.height)));
        // Tells Restore that the scissor has to be put back; disabling it below counts as a change
        // too.
        m_ScissorChanged = true;
        break;
    }
    case kRenderCommandDisableScissorRect:
        m_Device.DisableScissor();
        m_ScissorChanged = true;
        break;
    case kRenderCommandCopyTexture: CopyTexture(ReadRecord<CopyTextureRecord>(record)); break;
    case kRenderCommandConvertTexture: ConvertTexture(ReadRecord<ConvertTextureRecord>(record)); break;
    case kRenderCommandBlit: Blit(ReadRecord<BlitRecord>(record)); break;
    case kRenderCommandClearRenderTarget:
    {
        const ClearRenderTargetRecord clear = ReadRecord<ClearRenderTargetRecord>(record);
        GraphicsHelper::Clear(clear.clearFlags, ColorRGBAf(clear.color[0], clear.color[1], clear.color[2], clear.color[3]), clear.depth, clear.stencil, m_Context);
        break;
    }
    case kRenderCommandGetTemporaryRT: GetTemporaryRT(ReadRecord<GetTemporaryRTRecord>(record)); break;
    case kRenderCommandReleaseTemporaryRT: ReleaseTemporaryRT(ReadRecord<NameRecord>(record).nameID); break;
    case kRenderCommandSetGlobalFloat:
    {
        const SetGlobalFloatRecord value = ReadRecord<SetGlobalFloatRecord>(record);
        m_Context.properties.SetFloat(value.nameID, value.value, 0);
        break;
    }
    case kRenderCommandSetGlobalVector: SetGlobalVector(ReadRecord<SetGlobalVectorRecord>(record)); break;
    case kRenderCommandSetGlobalMatrix: SetGlobalMatrix(ReadRecord<SetGlobalMatrixRecord>(record)); break;
    case kRenderCommandSetGlobalTexture: SetGlobalTexture(ReadRecord<SetGlobalTextureRecord>(record)); break;
    case kRenderCommandSetGlobalBuffer:
    {
        const SetGlobalBufferRecord value = ReadRecord<SetGlobalBufferRecord>(record);
        m_Context.properties.SetBuffer(value.nameID, value.buffer, 0);
        break;
    }
    case kRenderCommandSetGlobalFloatArray:
    case kRenderCommandSetGlobalVectorArray:
    case kRenderCommandSetGlobalMatrixArray:
        // Gets the raw pointer rather than a copied record, because the array values lie behind
        // the record in the stream.
        SetGlobalArray(kind, record);
        break;
    case kRenderCommandSetShaderKeyword:
    {
        const SetShaderKeywordRecord keyword = ReadRecord<SetShaderKeywordRecord>(record);
        m_Context.keywords.Set(keyword.keyword, keyword.enable != 0);
        break;
    }
    case kRenderCommandSetViewProjectionMatrices: SetViewProjectionMatrices(ReadRecord<SetViewProjectionMatricesRecord>(record)); break;
    case kRenderCommandSetGlobalDepthBias:
    {
        const SetGlobalDepthBiasRecord bias = ReadRecord<SetGlobalDepthBiasRecord>(record);
        m_Device.SetGlobalDepthBias(bias.bias, bias.slopeBias);
        break;
    }
    case kRenderCommandSetShadowSamplingMode: SetShadowSamplingMode(ReadRecord<SetShadowSamplingModeRecord>(record)); break;
    case kRenderCommandIssuePluginEvent:
    {
        const PluginEventRecord event = ReadRecord<PluginEventRecord>(record);
        m_Device.ExecutePluginEvent(event.callback, event.eventID);
        break;
    }
    case kRenderCommandIssuePluginEventAndData:
    {
        const PluginEventAndDataRecord event = ReadRecord<PluginEventAndDataRecord>(record);
        // The data pointer is passed on as recorded, with a size of 0, unlike the custom blit,
        // which passes its struct's size.
        m_Device.ExecutePluginEventAndData(event.callback, event.eventID, event.data, 0);
        break;
    }
    case kRenderCommandIssuePluginCustomBlit: PluginCustomBlit(ReadRecord<PluginCustomBlitRecord>(record)); break;
    case kRenderCommandIssuePluginCustomTextureUpdate: PluginCustomTextureUpdate(ReadRecord<PluginCustomTextureUpdateRecord>(record)); break;
    case kRenderCommandGenerateMips:
    {
        // Looked up by instance id at replay, so a texture destroyed since recording is skipped.
        // The type test guards the cast in case the id names some other object.
        Object* object = Object::IDToPointer(ReadRecord<GenerateMipsRecord>(record).renderTextureID);
        if (object != nullptr && object->IsDerivedFrom(&RenderTexture::s_TypeRecord))
            static_cast<RenderTexture*>(object)->GenerateMips();
        break;
    }
    case kRenderCommandSetInvertCulling: m_Device.SetUserWindingFlip(ReadRecord<InvertCullingRecord>(record).invert != 0); break;
    case kRenderCommandReservedA:
    case kRenderCommandReservedB:
    case kRenderCommandCreateGPUFence:
    case kRenderCommandWaitOnGPUFence:
        // Devices here have one queue: fences are met by the order of the commands.
        break;
    case kRenderCommandRequestBufferReadback:
        CallReadbackBack(ReadRecord<BufferReadbackRecord>(record).callback);
        break;
    case kRenderCommandRequestTextureReadback:
        CallReadbackBack(ReadRecord<TextureReadbackRecord>(record).callback);
        break;
    // Run has already rejected kinds outside the valid range, so only a valid kind without a case
    // of its own would land here, and it does nothing.
    default:
        break;
    }
}
}

// Replaces the one invoker shared by all replays; passing null stops the notifications.
void SetCommandBufferReadbackInvoker(CommandBufferReadbackInvoker invoker)
{
    s_ReadbackInvoker = invoker;
}

// Replays the buffer against a state that the caller has prepared and will release. The caller
// also supplies the queue, which may be null, in which case commands that need nodes draw nothing.
void CommandBufferExecutor::Execute(RenderingCommandBuffer& buffer, ShaderPassContext& context, RenderNodeQueue* queue,
    RenderingCommandBufferState& state, uint32_t options, int32_t executionQueue)
{
    // Returns before anything is saved or changed. The device test has to come first because the
    // Replay constructor fetches the device.
    if (buffer.GetStream().empty() || !IsGfxDevice())
        return;
    Replay replay(buffer, context, queue, state);
    replay.Save();
    replay.Run(executionQueue);
    // With kExecuteKeepState nothing is put back: matrices, targets, scissor and depth bias stay
    // as the last command left them.
    if ((options & kExecuteKeepState) == 0)
        replay.Restore();
}

// Wraps one replay with the preparation and release of its execution state, for callers that do
// not keep such a state themselves.
void CommandBufferExecutor::ExecuteOnce(RenderingCommandBuffer& buffer, ShaderPassContext& context, RenderNodeQueue* queue, int32_t executionQueue)
{
    if (buffer.GetStream().empty())
        return;
    RenderNodeQueue* ownQueue = nullptr;
    // A temporary queue is made only if the buffer has draws and the caller gave none, since those
    // draws need nodes to refer to.
    if (queue == nullptr && !buffer.GetDrawEntries().empty())
        queue = ownQueue = NewObjectWithLabel<RenderNodeQueue>(kMemTempAlloc, kMemTempAlloc);
    RenderingCommandBufferState* state = RenderingCommandBufferState::PrepareExecution(buffer, queue, nullptr, nullptr);
    // Options of 0, so the saved device state is restored after the replay.
    Execute(buffer, context, queue, *state, 0, executionQueue);
    RenderingCommandBufferState::ReleaseExecution(state);
    // Deleted after the state is released, as the state was prepared against this queue. A queue
    // passed in by the caller is left alone, because ownQueue is then null.
    DeleteObjectWithLabel(ownQueue, kMemTempAlloc);
}
