/*
 * Records rendering commands into one byte stream for a later replay. A call fills a record of
 * fixed layout and appends it behind a 4-byte kind, aligned as that kind requires. Materials,
 * textures, render textures, property sheets and draw entries sit in side tables that records name
 * by index, with -1 for none. Fences and managed callbacks have tables as well, which keep them
 * alive while the records carry the pointer or the handle value. The stream and the tables are
 * copied and cleared together, because an index means nothing without its table.
 */
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Graphics/AsyncGPUReadbackManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/BitUtility.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Id 0 stands for no object; IndexOfID turns it into -1.
int32_t InstanceIDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// The index of the id in the table, appended when missing; 0 (none) gives -1.
int32_t IndexOfID(dynamic_array<int32_t>& table, int32_t instanceID)
{
    if (instanceID == 0)
        return -1;
    // The search keeps ids unique. With the table { 12, 30 }, id 30 gives 1, while id 45 is
    // appended and gives 2.
    for (size_t index = 0; index < table.size(); ++index)
    {
        if (table[index] == instanceID)
            return static_cast<int32_t>(index);
    }
    table.push_back(instanceID);
    return static_cast<int32_t>(table.size() - 1);
}

void CopyMatrix(float out[16], const Matrix4x4f& matrix)
{
    // The size comes from the source because out is really a pointer here, so sizeof(out) would be
    // the size of a pointer. The destination must hold 16 floats.
    std::memcpy(out, matrix.m_Data, sizeof(matrix.m_Data));
}

// Clears the padding along with the fields, since records are copied to the stream byte for byte.
// Default member values are wiped too, so a caller must set each field whose neutral value is not
// 0, such as a table index of -1.
template<class Record>
Record ZeroRecord()
{
    Record record;
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    return record;
}
}

RenderCommandLayout GetRenderCommandLayout(uint32_t kind)
{
    // Indexed by kind, so the rows must stay in the order of the kRenderCommand values, and a new
    // kind needs its row at the same position. Records with pointers or 64-bit values take
    // alignment 8. Size 0 marks a command without a record. For compute parameters and global
    // arrays the size is that of the header alone; their data follows it.
    static const RenderCommandLayout kLayouts[kRenderCommandKindCount] = {
        { sizeof(DrawRendererRecord), 4 },
        { sizeof(DrawMeshRecord), 4 },
        { sizeof(DrawProceduralRecord), 4 },
        { sizeof(DrawProceduralIndirectRecord), 4 },
        { sizeof(DrawMeshInstancedRecord), 4 },
        { sizeof(DrawMeshInstancedIndirectRecord), 4 },
        { sizeof(SetComputeParamRecord), 4 },
        { sizeof(SetComputeTextureParamRecord), 4 },
        { sizeof(SetComputeBufferParamRecord), 4 },
        { sizeof(DispatchComputeRecord), 4 },
        { sizeof(CopyCounterValueRecord), 8 },
        { sizeof(SetRenderTargetRecord), 4 },
        { sizeof(SetRenderTargetMultiRecord), 4 },
        { sizeof(SetRandomWriteTargetTextureRecord), 4 },
        { sizeof(SetRandomWriteTargetBufferRecord), 8 },
        { 0, 4 },
        { sizeof(RectRecord), 4 },
        { sizeof(RectRecord), 4 },
        { 0, 4 },
        { sizeof(CopyTextureRecord), 4 },
        { sizeof(ConvertTextureRecord), 4 },
        { sizeof(BlitRecord), 4 },
        { sizeof(ClearRenderTargetRecord), 4 },
        { sizeof(GetTemporaryRTRecord), 4 },
        { sizeof(NameRecord), 4 },
        { sizeof(SetGlobalFloatRecord), 4 },
        { sizeof(SetGlobalVectorRecord), 4 },
        { sizeof(SetGlobalMatrixRecord), 4 },
        { sizeof(SetGlobalTextureRecord), 4 },
        { sizeof(SetGlobalBufferRecord), 4 },
        { sizeof(SetGlobalArrayRecord), 4 },
        { sizeof(SetGlobalArrayRecord), 4 },
        { sizeof(SetGlobalArrayRecord), 4 },
        { sizeof(SetShaderKeywordRecord), 4 },
        { sizeof(SetViewProjectionMatricesRecord), 4 },
        { sizeof(SetGlobalDepthBiasRecord), 4 },
        { sizeof(SetShadowSamplingModeRecord), 4 },
        { sizeof(PluginEventRecord), 8 },
        { sizeof(ReservedRecord), 8 },
        { sizeof(ReservedRecord), 8 },
        { sizeof(GPUFenceRecord), 8 },
        { sizeof(GPUFenceRecord), 8 },
        { sizeof(GenerateMipsRecord), 4 },
        { sizeof(PluginEventAndDataRecord), 8 },
        { sizeof(PluginCustomBlitRecord), 8 },
        { sizeof(PluginCustomTextureUpdateRecord), 8 },
        { sizeof(InvertCullingRecord), 4 },
        { sizeof(BufferReadbackRecord), 8 },
        { sizeof(TextureReadbackRecord), 8 },
    };
    // An unknown kind gets the same layout as a command without a record, so a reader has to check
    // the kind itself and cannot tell from the size.
    return kind < kRenderCommandKindCount ? kLayouts[kind] : RenderCommandLayout { 0, 4 };
}

RenderingCommandBuffer::RenderingCommandBuffer(MemLabelId label)
    : ThreadSharedObject<RenderingCommandBuffer>(label)
    , m_Stream(label)
    , m_PropertySheets(label)
    , m_DrawEntries(label)
    , m_Textures(label)
    , m_Materials(label)
    , m_RenderTextures(label)
    , m_Name(label)
    , m_Fences(label)
    , m_ManagedCallbacks(label)
{
}

// Copies the stream with its tables, so the indices in the records stay valid, then takes
// references of its own on sheets and fences. The managed callbacks are not copied: ReleaseTables
// frees each handle, and two owners would free it twice. FindManagedCallback therefore returns
// null on the copy.
RenderingCommandBuffer::RenderingCommandBuffer(MemLabelId label, const RenderingCommandBuffer& source)
    : RenderingCommandBuffer(label)
{
    m_Stream = source.m_Stream;
    m_DrawEntries = source.m_DrawEntries;
    m_Textures = source.m_Textures;
    m_Materials = source.m_Materials;
    m_RenderTextures = source.m_RenderTextures;
    m_Cleared = source.m_Cleared;
    m_Name = source.m_Name;
    m_PropertySheets = source.m_PropertySheets;
    // The assignment copied pointers only. Without a Retain for each, the first of the two buffers
    // to be cleared would drop references that the other still counts on.
    for (ShaderPropertySheet* sheet : m_PropertySheets)
    {
        if (sheet != nullptr)
            sheet->Retain();
    }
    m_Fences = source.m_Fences;
    // Relaxed order is enough to take a reference, because the source already holds one and the
    // count cannot reach 0 meanwhile.
    for (AsyncGPUReadbackRequest* fence : m_Fences)
        fence->refCount.fetch_add(1, std::memory_order_relaxed);
}

RenderingCommandBuffer::~RenderingCommandBuffer()
{
    Clear();
}

void RenderingCommandBuffer::ReleaseTables()
{
    for (ShaderPropertySheet*& sheet : m_PropertySheets)
    {
        // The slot is emptied before the release, so code reached from a sheet's destruction finds
        // null in the table and not a dangling pointer.
        ShaderPropertySheet* dropped = sheet;
        sheet = nullptr;
        if (dropped != nullptr)
            dropped->Release();
    }
    for (AsyncGPUReadbackRequest* fence : m_Fences)
        AsyncGPUReadbackRequest::Release(fence);
    for (ScriptingGCHandle& callback : m_ManagedCallbacks)
        GCHandle::Release(callback);
    m_PropertySheets.clear_dealloc();
    m_Fences.clear_dealloc();
    m_ManagedCallbacks.clear_dealloc();
}

// Gives the storage back as well, so a buffer that is refilled starts growing from nothing. The
// stream goes before the references its records depend on. Indices handed out earlier are void
// afterwards.
void RenderingCommandBuffer::Clear()
{
    m_Stream.clear_dealloc();
    m_DrawEntries.clear_dealloc();
    m_Textures.clear_dealloc();
    m_Materials.clear_dealloc();
    m_RenderTextures.clear_dealloc();
    ReleaseTables();
    m_Cleared = 1;
}

// Recording

uint8_t* RenderingCommandBuffer::AppendCommand(uint32_t kind, uint32_t size, uint32_t alignment)
{
    // Places the kind on a multiple of 4 and the record on a multiple of its alignment, both
    // counted from the start of the stream. With 53 bytes in the stream and a 24-byte record of
    // alignment 8, the kind goes to 56, the record to 64 (60 rounded up) and the stream ends at
    // 88. A reader must repeat the same rounding to find the record.
    const uint32_t kindAt = static_cast<uint32_t>(AlignUp(static_cast<uint32_t>(m_Stream.size()), 4));
    const uint32_t recordAt = static_cast<uint32_t>(AlignUp(kindAt + 4, alignment));
    const size_t end = size_t(recordAt) + size;
    // Doubling keeps recording linear in the number of commands.
    if (end > m_Stream.capacity())
        m_Stream.reserve(std::max(end, m_Stream.capacity() * 2));
    // The new bytes start as 0, so the gaps before the kind and the record have a defined content.
    m_Stream.resize_initialized(end, 0);
    std::memcpy(m_Stream.data() + kindAt, &kind, sizeof(kind));
    // Valid only until the next append, which may move the stream to new storage.
    return m_Stream.data() + recordAt;
}

template<class Record>
void RenderingCommandBuffer::Append(uint32_t kind, const Record& record)
{
    // Record has to be the type that the layout table lists for this kind. Nothing compares the
    // two here, and a reader that relies on the table would step by the wrong size.
    const RenderCommandLayout layout = GetRenderCommandLayout(kind);
    std::memcpy(AppendCommand(kind, sizeof(Record), layout.alignment), &record, sizeof(Record));
}

void RenderingCommandBuffer::AppendRaw(uint32_t kind, const void* record, uint32_t size, uint32_t alignment)
{
    uint8_t* destination = AppendCommand(kind, size, alignment);
    // A command without a record may pass null, which memcpy must not be given even for 0 bytes.
    if (size > 0)
        std::memcpy(destination, record, size);
}

int32_t RenderingCommandBuffer::AddMaterial(Material* material)
{
    return IndexOfID(m_Materials, InstanceIDOf(material));
}

// Textures and render textures have separate tables. One id used in both roles gets an index in
// each, so an index can be looked up only in the table its record field belongs to.
int32_t RenderingCommandBuffer::AddTexture(int32_t instanceID)
{
    return IndexOfID(m_Textures, instanceID);
}

int32_t RenderingCommandBuffer::AddRenderTexture(int32_t instanceID)
{
    return IndexOfID(m_RenderTextures, instanceID);
}

// Sheets are not merged as ids are: one sheet given to two draws takes two slots and two
// references, and ReleaseTables drops both. The sheet itself is kept and not a copy of its values,
// so a change made after recording still reaches the draw.
int32_t RenderingCommandBuffer::AddSheet(ShaderPropertySheet* sheet)
{
    if (sheet == nullptr)
        return -1;
    sheet->Retain();
    m_PropertySheets.push_back(sheet);
    return static_cast<int32_t>(m_PropertySheets.size() - 1);
}

int32_t RenderingCommandBuffer::AddDrawEntry(int32_t rendererID, int32_t meshID, int32_t material, uint8_t flags)
{
    // Draws of one renderer or mesh in a row share its entry, and so one render node when the
    // buffer runs: the node holds only what the draws have in common.
    if (!m_DrawEntries.empty())
    {
        // Only the last entry is compared. Draws of A, A, B, A get the entries 0, 0, 1, 2, so the
        // order of the draws is kept and the first entry of A is not used again.
        const CommandDrawEntry& last = m_DrawEntries.back();
        if (last.rendererID == rendererID && last.meshID == meshID && last.material == material && last.flags == flags)
            return static_cast<int32_t>(m_DrawEntries.size() - 1);
    }
    // One of rendererID and meshID is 0, depending on the kind of draw. The material is an index
    // into m_Materials, or -1.
    m_DrawEntries.push_back(CommandDrawEntry { rendererID, meshID, material, flags });
    return static_cast<int32_t>(m_DrawEntries.size() - 1);
}

// For targets that a command handles as plain textures. An identifier with instance id 0 gets
// index -1, and its type and name are then what identifies the target.
CommandTargetRecord RenderingCommandBuffer::TextureTarget(const RenderTargetIdentifier& identifier)
{
    return CommandTargetRecord { AddTexture(identifier.instanceID), identifier.builtinType, identifier.nameID };
}

// The counterpart of TextureTarget for targets that are rendered to; the index refers to
// m_RenderTextures.
CommandTargetRecord RenderingCommandBuffer::RenderTextureTarget(const RenderTargetIdentifier& identifier)
{
    return CommandTargetRecord { AddRenderTexture(identifier.instanceID), identifier.builtinType, identifier.nameID };
}

void RenderingCommandBuffer::DrawRenderer(Renderer* renderer, Material* material, int32_t subMesh, int32_t pass)
{
    // Looked up first because the record and the draw entry both carry this index.
    const int32_t materialIndex = AddMaterial(material);
    // Sub-mesh and pass are stored in 16 bits, so they must lie between -32768 and 32767: -1
    // survives the cast, but 40000 would come back as -25536.
    DrawRendererRecord record { materialIndex, static_cast<int16_t>(subMesh), static_cast<int16_t>(pass),
        AddDrawEntry(InstanceIDOf(renderer), 0, materialIndex, 0) };
    Append(kRenderCommandDrawRenderer, record);
}

void RenderingCommandBuffer::DrawMesh(Mesh* mesh, const Matrix4x4f& matrix, Material* material, int32_t subMesh, int32_t pass,
    ShaderPropertySheet* properties)
{
    DrawMeshRecord record = ZeroRecord<DrawMeshRecord>();
    // The matrix goes into the record and not into the draw entry, so one mesh drawn in a row with
    // different matrices still shares a single entry.
    CopyMatrix(record.matrix, matrix);
    record.material = AddMaterial(material);
    record.subMesh = static_cast<int16_t>(subMesh);
    record.pass = static_cast<int16_t>(pass);
    record.sheet = AddSheet(properties);
    record.drawEntry = AddDrawEntry(0, InstanceIDOf(mesh), record.material, 0);
    Append(kRenderCommandDrawMesh, record);
}

// There is no mesh or renderer to share, so no draw entry is made. The pass is stored in full
// width here, unlike in the mesh draws.
void RenderingCommandBuffer::DrawProcedural(const Matrix4x4f& matrix, Material* material, int32_t pass, int32_t topology, int32_t vertexCount,
    int32_t instanceCount, ShaderPropertySheet* properties)
{
    DrawProceduralRecord record = ZeroRecord<DrawProceduralRecord>();
    CopyMatrix(record.matrix, matrix);
    record.material = AddMaterial(material);
    record.pass = pass;
    record.topology = topology;
    record.vertexCount = vertexCount;
    record.instanceCount = instanceCount;
    record.sheet = AddSheet(properties);
    Append(kRenderCommandDrawProcedural, record);
}

void RenderingCommandBuffer::DrawProceduralIndirect(const Matrix4x4f& matrix, Material* material, int32_t pass, int32_t topology,
    uint32_t argumentsBuffer, uint32_t argumentsOffset, ShaderPropertySheet* properties)
{
    DrawProceduralIndirectRecord record = ZeroRecord<DrawProceduralIndirectRecord>();
    CopyMatrix(record.matrix, matrix);
    record.material = AddMaterial(material);
    record.pass = pass;
    record.topology = topology;
    // The record has no vertex or instance count: an indirect draw takes them from this buffer,
    // starting at the offset, when it runs.
    record.argumentsBuffer = argumentsBuffer;
    record.argumentsOffset = argumentsOffset;
    record.sheet = AddSheet(properties);
    Append(kRenderCommandDrawProceduralIndirect, record);
}

void RenderingCommandBuffer::DrawMeshInstanced(Mesh* mesh, Material* material, int32_t subMesh, int32_t pass, ShaderPropertySheet* properties)
{
    const int32_t materialIndex = AddMaterial(material);
    // The instanced flag is part of what AddDrawEntry compares, so this draw does not share an
    // entry with a plain draw of the same mesh and material.
    DrawMeshInstancedRecord record { materialIndex, static_cast<int16_t>(subMesh), static_cast<int16_t>(pass), AddSheet(properties),
        AddDrawEntry(0, InstanceIDOf(mesh), materialIndex, kDrawEntryInstanced) };
    Append(kRenderCommandDrawMeshInstanced, record);
}

void RenderingCommandBuffer::DrawMeshInstancedIndirect(Mesh* mesh, Material* material, int32_t subMesh, int32_t pass, uint32_t argumentsBuffer,
    uint32_t argumentsOffset, ShaderPropertySheet* properties)
{
    const int32_t materialIndex = AddMaterial(material);
    DrawMeshInstancedIndirectRecord record { materialIndex, static_cast<int16_t>(subMesh), static_cast<int16_t>(pass), argumentsBuffer,
        argumentsOffset, AddSheet(properties), AddDrawEntry(0, InstanceIDOf(mesh), materialIndex, kDrawEntryInstanced) };
    Append(kRenderCommandDrawMeshInstancedIndirect, record);
}

void RenderingCommandBuffer::SetComputeParam(int32_t computeShaderID, int32_t nameID, const void* bytes, int32_t byteCount)
{
    // Zero bytes are accepted, even with a null pointer, and give a record that is only a header.
    // Bad input is logged and appends nothing, so the stream stays well formed.
    if (byteCount < 0 || (byteCount > 0 && bytes == nullptr))
    {
        LogFormatted(kLogModeError, 0, __LINE__, "CommandBuffer.SetComputeParam: invalid data of %d bytes in %s", byteCount, GetName());
        return;
    }
    const SetComputeParamRecord header { computeShaderID, nameID, byteCount };
    // Header and data are reserved as one record: 16 bytes of data make it sizeof(header) + 16
    // long. The stored byteCount is what tells a reader where the next command begins.
    uint8_t* destination = AppendCommand(kRenderCommandSetComputeParam, sizeof(header) + static_cast<uint32_t>(byteCount), 4);
    std::memcpy(destination, &header, sizeof(header));
    if (byteCount > 0)
        std::memcpy(destination + sizeof(header), bytes, static_cast<size_t>(byteCount));
}

void RenderingCommandBuffer::SetComputeTextureParam(int32_t computeShaderID, int32_t kernel, int32_t nameID, const RenderTargetIdentifier& texture)
{
    // Carries the instance id itself and not a table index, so this texture does not show up in
    // m_Textures.
    Append(kRenderCommandSetComputeTextureParam,
        SetComputeTextureParamRecord { computeShaderID, kernel, nameID, texture.instanceID, texture.builtinType, texture.nameID });
}

void RenderingCommandBuffer::SetComputeBufferParam(int32_t computeShaderID, int32_t kernel, int32_t nameID, uint32_t buffer)
{
    Append(kRenderCommandSetComputeBufferParam, SetComputeBufferParamRecord { computeShaderID, kernel, nameID, buffer });
}

void RenderingCommandBuffer::DispatchCompute(int32_t computeShaderID, int32_t kernel, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ,
    uint32_t indirectBuffer, uint32_t indirectOffset)
{
    // Direct and indirect dispatches share this record. Both the group counts and the indirect
    // buffer are stored, and the choice between them is left to the replay.
    Append(kRenderCommandDispatchCompute, DispatchComputeRecord { computeShaderID, kernel, groupsX, groupsY, groupsZ, indirectBuffer, indirectOffset });
}

void RenderingCommandBuffer::CopyCounterValue(GfxBuffer* source, GfxBuffer* destination, uint32_t destinationOffset)
{
    // The two pointers are stored without a reference, so the buffers must live until the last
    // replay of this stream.
    Append(kRenderCommandCopyCounterValue, CopyCounterValueRecord { source, destination, destinationOffset, 0 });
}

void RenderingCommandBuffer::SetRenderTarget(const RenderTargetIdentifier& target, int32_t mipLevel, int32_t cubeFace, int32_t depthSlice,
    uint8_t colorLoad, uint8_t colorStore, uint8_t depthLoad, uint8_t depthStore)
{
    // Only the identifier is stored. A temporary target may thus be named here although it does
    // not exist until the replay reaches its GetTemporaryRT.
    Append(kRenderCommandSetRenderTarget,
        SetRenderTargetRecord { RenderTextureTarget(target), mipLevel, cubeFace, depthSlice, colorLoad, colorStore, depthLoad, depthStore });
}

void RenderingCommandBuffer::SetRenderTargetMulti(int32_t colorCount, const RenderTargetIdentifier* colors, const RenderTargetIdentifier& depth,
    int32_t mipLevel, int32_t cubeFace, int32_t depthSlice)
{
    // Refusing appends nothing, so the commands that follow will run with whatever target was set
    // before.
    if (colorCount < 1 || colorCount > 8 || colors == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "CommandBuffer.SetRenderTarget: %d colour buffers given, 1 to 8 are allowed", colorCount);
        return;
    }
    SetRenderTargetMultiRecord record = ZeroRecord<SetRenderTargetMultiRecord>();
    record.colorCount = colorCount;
    for (int32_t i = 0; i < 8; ++i)
    {
        // All eight slots are written. An unused one needs the explicit -1, because the 0 left by
        // ZeroRecord would name the first entry of m_RenderTextures.
        const CommandTargetRecord color = i < colorCount ? RenderTextureTarget(colors[i]) : CommandTargetRecord { -1, kBuiltinRTNone, -1 };
        record.colorObjects[i] = color.objectIndex;
        record.colorTypes[i] = color.builtinType;
        record.colorNames[i] = color.nameID;
    }
    record.depth = RenderTextureTarget(depth);
    record.mipLevel = mipLevel;
    record.cubeFace = cubeFace;
    record.depthSlice = depthSlice;
    Append(kRenderCommandSetRenderTargetMulti, record);
}

void RenderingCommandBuffer::SetRandomWriteTarget(uint32_t slot, const RenderTargetIdentifier& texture)
{
    Append(kRenderCommandSetRandomWriteTargetTexture, SetRandomWriteTargetTextureRecord { slot, RenderTextureTarget(texture) });
}

void RenderingCommandBuffer::SetRandomWriteTarget(uint32_t slot, GfxBuffer* buffer, bool preserveCounter)
{
    // The three zero bytes fill the space between the flag and the pointer, so no undefined
    // padding reaches the stream. The pointer is stored without a reference.
    Append(kRenderCommandSetRandomWriteTargetBuffer, SetRandomWriteTargetBufferRecord { slot, uint8_t(preserveCounter ? 1 : 0), { 0, 0, 0 }, buffer });
}

void RenderingCommandBuffer::ClearRandomWriteTargets()
{
    // The kind is the whole command; the layout table lists it with size 0.
    AppendCommand(kRenderCommandClearRandomWriteTargets, 0, 4);
}

void RenderingCommandBuffer::SetViewport(const Rectf& rect)
{
    Append(kRenderCommandSetViewport, RectRecord { rect.x, rect.y, rect.width, rect.height });
}

void RenderingCommandBuffer::EnableScissorRect(const Rectf& rect)
{
    Append(kRenderCommandEnableScissorRect, RectRecord { rect.x, rect.y, rect.width, rect.height });
}

void RenderingCommandBuffer::DisableScissorRect()
{
    AppendCommand(kRenderCommandDisableScissorRect, 0, 4);
}

void RenderingCommandBuffer::CopyTexture(const RenderTargetIdentifier& source, int32_t sourceElement, int32_t sourceMip, const RectInt& sourceRect,
    const RenderTargetIdentifier& destination, int32_t destinationElement, int32_t destinationMip, int32_t destinationX, int32_t destinationY,
    int32_t mode)
{
    CopyTextureRecord record = ZeroRecord<CopyTextureRecord>();
    record.source = TextureTarget(source);
    record.sourceElement = sourceElement;
    record.sourceMip = sourceMip;
    record.sourceX = sourceRect.x;
    record.sourceY = sourceRect.y;
    record.sourceWidth = sourceRect.width;
    record.sourceHeight = sourceRect.height;
    // The destination goes into the texture table like the source, since a copy does not need a
    // render target. Its size is not recorded: the source rectangle gives it.
    record.destination = TextureTarget(destination);
    record.destinationElement = destinationElement;
    record.destinationMip = destinationMip;
    record.destinationX = destinationX;
    record.destinationY = destinationY;
    record.mode = mode;
    Append(kRenderCommandCopyTexture, record);
}

void RenderingCommandBuffer::ConvertTexture(Texture* source, int32_t sourceElement, Texture* destination, int32_t destinationElement)
{
    Append(kRenderCommandConvertTexture,
        ConvertTextureRecord { AddTexture(InstanceIDOf(source)), sourceElement, AddTexture(InstanceIDOf(destination)), destinationElement });
}

void RenderingCommandBuffer::Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination, Material* material, int32_t pass,
    const Vector2f& scale, const Vector2f& offset)
{
    BlitRecord record = ZeroRecord<BlitRecord>();
    // Source and destination land in different tables, as one is read and the other rendered to. A
    // null material becomes index -1.
    record.source = TextureTarget(source);
    record.destination = RenderTextureTarget(destination);
    record.material = AddMaterial(material);
    record.pass = static_cast<int16_t>(pass);
    record.scale[0] = scale.x;
    record.scale[1] = scale.y;
    record.offset[0] = offset.x;
    record.offset[1] = offset.y;
    Append(kRenderCommandBlit, record);
}

void RenderingCommandBuffer::ClearRenderTarget(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    // All the values are recorded whatever the flags say; the flags decide which of them the clear
    // applies.
    Append(kRenderCommandClearRenderTarget, ClearRenderTargetRecord { { color.r, color.g, color.b, color.a }, clearFlags, depth, stencil });
}

// Nothing is allocated while recording. The name is the key by which later commands refer to the
// target and by which ReleaseTemporaryRT gives it back.
void RenderingCommandBuffer::GetTemporaryRT(int32_t nameID, const RenderTextureDescriptor& descriptor, int32_t filterMode, bool useDeviceStereo)
{
    GetTemporaryRTRecord record = ZeroRecord<GetTemporaryRTRecord>();
    record.nameID = nameID;
    // Copied by value, so the caller may change or drop its descriptor right after the call.
    record.descriptor = descriptor;
    record.filterMode = filterMode;
    record.useDeviceStereo = useDeviceStereo ? 1 : 0;
    Append(kRenderCommandGetTemporaryRT, record);
}

void RenderingCommandBuffer::ReleaseTemporaryRT(int32_t nameID)
{
    Append(kRenderCommandReleaseTemporaryRT, NameRecord { nameID });
}

void RenderingCommandBuffer::SetGlobalFloat(int32_t nameID, float value)
{
    Append(kRenderCommandSetGlobalFloat, SetGlobalFloatRecord { nameID, value });
}

void RenderingCommandBuffer::SetGlobalVector(int32_t nameID, const Vector4f& value)
{
    Append(kRenderCommandSetGlobalVector, SetGlobalVectorRecord { static_cast<uint32_t>(nameID), { value.x, value.y, value.z, value.w } });
}

void RenderingCommandBuffer::SetGlobalMatrix(int32_t nameID, const Matrix4x4f& value)
{
    SetGlobalMatrixRecord record = ZeroRecord<SetGlobalMatrixRecord>();
    record.nameID = static_cast<uint32_t>(nameID);
    CopyMatrix(record.value, value);
    Append(kRenderCommandSetGlobalMatrix, record);
}

void RenderingCommandBuffer::SetGlobalTexture(int32_t nameID, const RenderTargetIdentifier& texture)
{
    Append(kRenderCommandSetGlobalTexture, SetGlobalTextureRecord { nameID, TextureTarget(texture) });
}

void RenderingCommandBuffer::SetGlobalBuffer(int32_t nameID, uint32_t buffer)
{
    Append(kRenderCommandSetGlobalBuffer, SetGlobalBufferRecord { nameID, buffer });
}

// Writes a header with the element count and then the values in one block. The element size is not
// stored; it follows from the kind, so each array kind must be used with one size only.
void RenderingCommandBuffer::AppendGlobalArray(uint32_t kind, int32_t nameID, const void* values, int32_t count, uint32_t elementSize)
{
    // An empty array is accepted, with or without a pointer, and records just the header with
    // count 0.
    if (count < 0 || (count > 0 && values == nullptr))
    {
        LogFormatted(kLogModeError, 0, __LINE__, "CommandBuffer: invalid array of %d elements in %s", count, GetName());
        return;
    }
    const SetGlobalArrayRecord header { nameID, count };
    // Three vectors of 16 bytes each put 48 bytes behind the header.
    const uint32_t bytes = static_cast<uint32_t>(count) * elementSize;
    uint8_t* destination = AppendCommand(kind, sizeof(header) + bytes, 4);
    std::memcpy(destination, &header, sizeof(header));
    if (bytes > 0)
        std::memcpy(destination + sizeof(header), values, bytes);
}

void RenderingCommandBuffer::SetGlobalFloatArray(int32_t nameID, const float* values, int32_t count)
{
    AppendGlobalArray(kRenderCommandSetGlobalFloatArray, nameID, values, count, sizeof(float));
}

void RenderingCommandBuffer::SetGlobalVectorArray(int32_t nameID, const Vector4f* values, int32_t count)
{
    // The caller's array is copied as one block, which relies on Vector4f being four floats
    // without padding.
    AppendGlobalArray(kRenderCommandSetGlobalVectorArray, nameID, values, count, sizeof(float) * 4);
}

void RenderingCommandBuffer::SetGlobalMatrixArray(int32_t nameID, const Matrix4x4f* values, int32_t count)
{
    // This makes 64 bytes per matrix, and Matrix4x4f must hold nothing but its 16 floats, or the
    // elements after the first would be read from the wrong place.
    AppendGlobalArray(kRenderCommandSetGlobalMatrixArray, nameID, values, count, sizeof(float) * 16);
}

void RenderingCommandBuffer::SetShaderKeyword(int32_t keyword, bool enable)
{
    Append(kRenderCommandSetShaderKeyword, SetShaderKeywordRecord { keyword, uint8_t(enable ? 1 : 0), { 0, 0, 0 } });
}

// The projection comes first, then the view; both have the same type, so the compiler does not
// notice a swap. Either may be null. Its matrix then stays all zero, and the flag is what tells
// "not given" from a matrix of zeroes.
void RenderingCommandBuffer::SetViewProjectionMatrices(const Matrix4x4f* projection, const Matrix4x4f* view)
{
    SetViewProjectionMatricesRecord record = ZeroRecord<SetViewProjectionMatricesRecord>();
    if (projection != nullptr)
        CopyMatrix(record.projection, *projection);
    if (view != nullptr)
        CopyMatrix(record.view, *view);
    record.hasProjection = projection != nullptr ? 1 : 0;
    record.hasView = view != nullptr ? 1 : 0;
    Append(kRenderCommandSetViewProjectionMatrices, record);
}

void RenderingCommandBuffer::SetGlobalDepthBias(float bias, float slopeBias)
{
    Append(kRenderCommandSetGlobalDepthBias, SetGlobalDepthBiasRecord { bias, slopeBias });
}

void RenderingCommandBuffer::SetShadowSamplingMode(const RenderTargetIdentifier& shadowMap, int32_t mode)
{
    // The shadow map is looked up in the render texture table, unlike a texture bound by
    // SetGlobalTexture.
    Append(kRenderCommandSetShadowSamplingMode, SetShadowSamplingModeRecord { RenderTextureTarget(shadowMap), mode });
}

void RenderingCommandBuffer::IssuePluginEvent(void (*callback)(int32_t), int32_t eventID)
{
    // The function is called at each replay and not now, so the plug-in that contains it must
    // still be loaded then.
    Append(kRenderCommandIssuePluginEvent, PluginEventRecord { callback, eventID, 0 });
}

void RenderingCommandBuffer::IssuePluginEventAndData(void (*callback)(int32_t, void*), int32_t eventID, void* data)
{
    // The data is passed on by pointer and never copied, so it must stay valid, and hold the
    // wanted contents, until the last replay.
    Append(kRenderCommandIssuePluginEventAndData, PluginEventAndDataRecord { callback, eventID, 0, data });
}

void RenderingCommandBuffer::IssuePluginCustomBlit(void (*callback)(int32_t, void*), uint32_t command, const RenderTargetIdentifier& source,
    const RenderTargetIdentifier& destination, uint32_t userData1, uint32_t userData2)
{
    PluginCustomBlitRecord record = ZeroRecord<PluginCustomBlitRecord>();
    record.callback = callback;
    record.command = command;
    // Inline targets hold the instance id itself, so they add nothing to the tables. The field
    // order is type, name, id, whereas CommandTargetRecord starts with the index.
    record.source = CommandInlineTargetRecord { source.builtinType, source.nameID, source.instanceID };
    record.destination = CommandInlineTargetRecord { destination.builtinType, destination.nameID, destination.instanceID };
    record.userData1 = userData1;
    record.userData2 = userData2;
    Append(kRenderCommandIssuePluginCustomBlit, record);
}

void RenderingCommandBuffer::IssuePluginCustomTextureUpdate(void (*callback)(int32_t, void*), uint32_t wordA, uint32_t wordB)
{
    Append(kRenderCommandIssuePluginCustomTextureUpdate, PluginCustomTextureUpdateRecord { callback, wordA, wordB });
}

AsyncGPUReadbackRequest* RenderingCommandBuffer::CreateGPUFence(int32_t stage)
{
    AsyncGPUReadbackManager* pool = GetAsyncGPUReadbackManager();
    // Without a pool nothing is recorded either, so a caller that gets null has no fence to wait
    // on.
    if (pool == nullptr)
        return nullptr;
    AsyncGPUReadbackRequest* fence = pool->CreateRequest();
    // This reference belongs to m_Fences and is dropped in ReleaseTables. It keeps the fence alive
    // for as long as the record that points to it.
    fence->refCount.fetch_add(1, std::memory_order_relaxed);
    m_Fences.push_back(fence);
    Append(kRenderCommandCreateGPUFence, GPUFenceRecord { fence, stage, 0 });
    return fence;
}

void RenderingCommandBuffer::WaitOnGPUFence(AsyncGPUReadbackRequest* fence, int32_t stage)
{
    // A null fence, as CreateGPUFence returns without a pool, simply records no wait.
    if (fence == nullptr)
        return;
    // The fence may come from another buffer, so this one takes a reference of its own; clearing
    // the other then does not invalidate the record. Waiting twice on one fence takes two
    // references.
    fence->refCount.fetch_add(1, std::memory_order_relaxed);
    m_Fences.push_back(fence);
    Append(kRenderCommandWaitOnGPUFence, GPUFenceRecord { fence, stage, 0 });
}

void RenderingCommandBuffer::GenerateMips(RenderTexture* texture)
{
    // Stores the id directly, with 0 for a null texture, and adds no table entry.
    Append(kRenderCommandGenerateMips, GenerateMipsRecord { InstanceIDOf(texture) });
}

void RenderingCommandBuffer::SetInvertCulling(bool invert)
{
    Append(kRenderCommandSetInvertCulling, InvertCullingRecord { uint8_t(invert ? 1 : 0) });
}

void RenderingCommandBuffer::RequestBufferReadback(GfxBuffer* buffer, uint32_t size, uint32_t offset, const ScriptingGCHandle& callback)
{
    // The buffer takes over the handle, and ReleaseTables frees it, so the caller must not. The
    // record keeps only the handle's value, which FindManagedCallback turns back into the entry.
    m_ManagedCallbacks.push_back(callback);
    Append(kRenderCommandRequestBufferReadback, BufferReadbackRecord { buffer, size, offset, static_cast<uint64_t>(callback.handle) });
}

void RenderingCommandBuffer::RequestTextureReadback(Texture* texture, const uint32_t region[8], const ScriptingGCHandle& callback)
{
    TextureReadbackRecord record = ZeroRecord<TextureReadbackRecord>();
    // Kept as a bare pointer and not as an instance id, so the texture must still exist at the
    // replay.
    record.texture = texture;
    // region is a pointer despite its written size; the caller must supply as many values as the
    // record's array holds.
    std::memcpy(record.region, region, sizeof(record.region));
    record.callback = static_cast<uint64_t>(callback.handle);
    m_ManagedCallbacks.push_back(callback);
    Append(kRenderCommandRequestTextureReadback, record);
}

// Matches on the handle's value and gives null if this buffer does not hold it. The result points
// into m_ManagedCallbacks, so it is good only until another read-back is recorded or the buffer is
// cleared.
const ScriptingGCHandle* RenderingCommandBuffer::FindManagedCallback(uint64_t handle) const
{
    for (const ScriptingGCHandle& callback : m_ManagedCallbacks)
    {
        if (static_cast<uint64_t>(callback.handle) == handle)
            return &callback;
    }
    return nullptr;
}
