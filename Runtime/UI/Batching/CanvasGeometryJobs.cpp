/*
 * Builds a canvas' batches and writes its vertex and index buffers on job threads.
 * BuildCanvasBatches waits for the previous build, prepares the buffers and chains the jobs:
 * instructions are generated in parallel ranges, packed, sorted, then cut into draw calls. The
 * device runs the geometry writer, which waits for that chain and fills the mapped buffers. All
 * steps share one CanvasGeometryJobState, which the writer frees at the end. The batch set may be
 * read only after CompleteCanvasBatches, and the caller's records must live until generation has
 * ended.
 */
#include "Runtime/UI/Batching/CanvasGeometryJobs.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/WorkRanges.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/UI/Batching/CanvasBatching.h"

namespace
{
const int32_t kMinRecordsPerGenerationJob = 1024;
// The channels a canvas vertex can have; ConvertSource drops the others a mesh may carry.
const uint32_t kWrittenChannels = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) | (1u << kVertexChannelTangent)
    | (1u << kVertexChannelColor) | (0xFu << kVertexChannelTexCoord0);

// What one generation range found: its valid instructions sit packed from its first entry.
struct GenerationRange
{
    // Also fixes where the range writes, as each record owns kMaxCanvasSubMeshes entries of the
    // instruction array.
    int32_t firstRecord;
    int32_t recordCount;
    // Counts instructions, not records: a record with three drawable submeshes adds three.
    int32_t validCount;
    uint32_t vertexSum;
    uint32_t indexSum;
    MinMaxAABB bounds;
};

}

// One build's state, in temporary job memory, from BuildCanvasBatches until the geometry writer
// ends. The device's job receives &output, which is why it comes first.
struct CanvasGeometryJobState
{
    GeometryJobOutput output;
    CanvasBatchSet* batchSet;
    // Borrowed from the caller and read by the generation jobs after BuildCanvasBatches has
    // returned.
    const CanvasRenderData* records;
    // Copy of the batch set's fence, for the writer to wait on.
    JobFence batchFence;
    GenerationRange ranges[kMaxJobsPerWorkload];
    int32_t rangeCount;
    UIInstruction* instructions;   // room for 8 per record; packed by the combine step
    int32_t instructionCount;
    uint32_t vertexTotal;
    uint32_t indexTotal;
    MinMaxAABB bounds;
    // Allocated by SortJob and freed by BatchJob.
    UIInstruction* sorted;
    // Allocated by BatchJob and freed by the writer, which also releases the mesh references in
    // it.
    UIGeometryRecord* geometry;
    bool screenSpace;
    float bucketSize;
    int32_t rectCellSize;
    PackedColorRGBA tint;
    bool linearColorSpace;
    uint32_t channelFlags;
    uint32_t stride;
};
// The writer casts the pointer to output back to the whole state, which works only at offset 0.
static_assert(offsetof(CanvasGeometryJobState, output) == 0, "the device job's data is the state's first member");

namespace
{
// Raw memory: no constructor runs, so each user has to fill what it reads. A count of 0 still
// allocates one element.
template<class T>
T* AllocateJobArray(size_t count)
{
    return static_cast<T*>(AllocateWithLabel(sizeof(T) * std::max<size_t>(count, 1), alignof(T) < 16 ? 16 : alignof(T), kMemTempJobAlloc, 0, __FILE__, __LINE__));
}

// Runs once for each range, possibly at the same time as others. A range writes only its own entry
// and its own slice of the instructions, so no lock is needed.
void GenerateRange(void* userData, uint32_t rangeIndex)
{
    CanvasGeometryJobState& state = *static_cast<CanvasGeometryJobState*>(userData);
    GenerationRange& range = state.ranges[rangeIndex];
    range.validCount = 0;
    range.vertexSum = 0;
    range.indexSum = 0;
    range.bounds = EmptyMinMaxAABB();
    UIInstruction* out = state.instructions + static_cast<size_t>(range.firstRecord) * kMaxCanvasSubMeshes;
    for (int32_t r = range.firstRecord; r < range.firstRecord + range.recordCount; ++r)
    {
        const CanvasRenderData& record = state.records[r];
        // A nested canvas needs one instruction even without submeshes. Another record without
        // submeshes is refused by BuildInstruction on this one attempt.
        const int32_t attempts = std::max(record.subMeshCount, 1);
        for (int32_t k = 0; k < attempts; ++k)
        {
            // The count moves only on success, so a refused submesh leaves no gap and the next
            // attempt overwrites its slot.
            UIInstruction& instruction = out[range.validCount];
            if (!BuildInstruction(instruction, record, k, state.screenSpace))
                continue;
            instruction.index = range.validCount;
            ++range.validCount;
            range.vertexSum += instruction.subMesh.vertexCount;
            range.indexSum += instruction.subMesh.indexCount;
            EncapsulateMinMaxAABB(range.bounds, instruction.bounds);
        }
    }
}

// Runs after all ranges and closes the gaps between their slices, so the sort sees one array in
// hierarchy order.
void CombineRanges(void* userData)
{
    CanvasGeometryJobState& state = *static_cast<CanvasGeometryJobState*>(userData);
    state.instructionCount = 0;
    state.vertexTotal = 0;
    state.indexTotal = 0;
    state.bounds = EmptyMinMaxAABB();
    for (int32_t r = 0; r < state.rangeCount; ++r)
    {
        const GenerationRange& range = state.ranges[r];
        UIInstruction* from = state.instructions + static_cast<size_t>(range.firstRecord) * kMaxCanvasSubMeshes;
        UIInstruction* to = state.instructions + state.instructionCount;
        // Source and target can overlap, hence memmove. Going in range order is essential: the
        // target never lies past the source, so no later range is overwritten before it has moved.
        if (from != to && range.validCount > 0)
            std::memmove(static_cast<void*>(to), from, sizeof(UIInstruction) * static_cast<size_t>(range.validCount));
        state.instructionCount += range.validCount;
        state.vertexTotal += range.vertexSum;
        state.indexTotal += range.indexSum;
        // A range without vertices, such as one with only nested canvases, has no say in the
        // bounds that set the sort's cell size.
        if (range.vertexSum != 0)
            EncapsulateMinMaxAABB(state.bounds, range.bounds);
    }
    // The indices counted from 0 within each range and become unique across the canvas here.
    for (int32_t i = 0; i < state.instructionCount; ++i)
        state.instructions[i].index = i;
}

// The mesh references travel with the copies, here and in BatchJob, without a change of count.
void SortJob(void* userData)
{
    CanvasGeometryJobState& state = *static_cast<CanvasGeometryJobState*>(userData);
    state.sorted = AllocateJobArray<UIInstruction>(static_cast<size_t>(state.instructionCount));
    const int32_t cellSize = ComputeSortCellSize(state.bounds, state.bucketSize, state.rectCellSize);
    SortInstructionsByDepth(state.instructions, state.instructionCount, state.sorted, cellSize);
    // The pointer is cleared because the writer frees all arrays at the end and must not free this
    // one twice.
    FreeWithLabel(state.instructions, kMemTempJobAlloc);
    state.instructions = nullptr;
}

// Fills the caller's batch set, which is why nobody may touch that set before the fence is
// complete.
void BatchJob(void* userData)
{
    CanvasGeometryJobState& state = *static_cast<CanvasGeometryJobState*>(userData);
    state.geometry = AllocateJobArray<UIGeometryRecord>(static_cast<size_t>(state.instructionCount));
    BuildBatchesAndDrawCalls(*state.batchSet, state.sorted, state.instructionCount, state.geometry, state.tint, state.linearColorSpace);
    FreeWithLabel(state.sorted, kMemTempJobAlloc);
    state.sorted = nullptr;
}

// Meant for red, green and blue; alpha is used without conversion.
float ColorComponentToSpace(uint8_t value, bool linear)
{
    const float component = value / 255.0f;
    return linear ? GammaToLinearSpace(component) : component;
}

// NaN is replaced first, since clamp would pass it through and converting it to an integer is
// undefined. Adding a half rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
uint8_t PackColorComponent(float value)
{
    const float clamped = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}

// The source vertices of one record, converted into the canvas' own formats (float positions,
// normals, tangents and uvs, 8-bit colours) so the writer reads one layout.
struct SourceVertices
{
    VertexChannelsInfo layout;
    uint32_t stride;
    uint32_t channels;
    const uint8_t* data;
};

// The result points into scratch, which the next call reuses, so it must be consumed before then.
bool ConvertSource(const SharedMeshData& mesh, uint32_t firstVertex, uint32_t vertexCount, dynamic_array<uint8_t>& scratch, SourceVertices& out)
{
    const VertexData& vertexData = mesh.vertexData;
    // The sum is taken in 64 bits so that a large first vertex cannot wrap round and pass the
    // test.
    if (vertexData.GetDataPtr() == nullptr || uint64_t(firstVertex) + vertexCount > vertexData.vertexCount)
        return false;
    // Only channels the mesh really has; ChannelAt reports the rest as absent and the writer takes
    // defaults.
    out.channels = vertexData.channelMask & kWrittenChannels;
    out.stride = BuildVertexChannelsLayout(out.layout, out.channels, 0);
    scratch.resize_uninitialized(static_cast<size_t>(out.stride) * vertexCount);
    StreamInfo sourceStreams[kMaxVertexStreams];
    for (int32_t s = 0; s < kMaxVertexStreams; ++s)
    {
        sourceStreams[s] = vertexData.streams[s];
        // Moves each stream to the first wanted vertex, so vertex 0 of the converted data is the
        // record's first.
        sourceStreams[s].offset += firstVertex * vertexData.streams[s].stride;
    }
    StreamInfo destinationStreams[kMaxVertexStreams] = {};
    destinationStreams[0] = StreamInfo{ out.channels, 0, static_cast<uint8_t>(out.stride) };
    ConvertVertexChannels(vertexCount, out.channels, sourceStreams, vertexData.channels, vertexData.GetDataPtr(), destinationStreams, out.layout, scratch.data());
    out.data = scratch.data();
    return true;
}

// Null for a channel the mesh lacks, which leaves the caller's default in place.
const uint8_t* ChannelAt(const SourceVertices& source, int32_t channel, uint32_t vertex)
{
    if (((source.channels >> channel) & 1u) == 0)
        return nullptr;
    return source.data + static_cast<size_t>(vertex) * source.stride + source.layout.channels[channel].offset;
}

// Writes each vertex in the canvas layout. The channels written depend on the same flags that
// built the layout; an offset is read only for a channel that is in it.
void WriteVertices(const CanvasGeometryJobState& state, const UIGeometryRecord& record, const SourceVertices& source, const VertexChannelsInfo& layout, uint8_t* out)
{
    const Matrix4x4f& m = record.matrix;
    const uint32_t flags = state.channelFlags;
    for (uint32_t v = 0; v < record.vertexCount; ++v, out += state.stride)
    {
        float position[3] = { 0, 0, 0 };
        if (const uint8_t* at = ChannelAt(source, kVertexChannelPosition, v))
            std::memcpy(position, at, sizeof(position));
        float written[4];
        // A position takes the matrix' translation in column 3; normals and tangents below leave
        // it out because they are directions.
        for (int32_t row = 0; row < 3; ++row)
            written[row] = m.Get(row, 0) * position[0] + m.Get(row, 1) * position[1] + m.Get(row, 2) * position[2] + m.Get(row, 3);
        std::memcpy(out + layout.channels[kVertexChannelPosition].offset, written, 12);
        if (flags & 8)
        {
            // Used when the canvas has normals but the mesh does not.
            float normal[3] = { 0, 0, -1 };
            if (const uint8_t* at = ChannelAt(source, kVertexChannelNormal, v))
                std::memcpy(normal, at, sizeof(normal));
            for (int32_t row = 0; row < 3; ++row)
                written[row] = m.Get(row, 0) * normal[0] + m.Get(row, 1) * normal[1] + m.Get(row, 2) * normal[2];
            std::memcpy(out + layout.channels[kVertexChannelNormal].offset, written, 12);
        }
        if (flags & 16)
        {
            float tangent[4] = { 1, 0, 0, -1 };
            if (const uint8_t* at = ChannelAt(source, kVertexChannelTangent, v))
                std::memcpy(tangent, at, sizeof(tangent));
            for (int32_t row = 0; row < 3; ++row)
                written[row] = m.Get(row, 0) * tangent[0] + m.Get(row, 1) * tangent[1] + m.Get(row, 2) * tangent[2];
            // The fourth component is no direction and is passed on unchanged.
            written[3] = tangent[3];
            std::memcpy(out + layout.channels[kVertexChannelTangent].offset, written, 16);
        }
        uint8_t color[4] = { 255, 255, 255, 255 };
        if (const uint8_t* at = ChannelAt(source, kVertexChannelColor, v))
            std::memcpy(color, at, sizeof(color));
        // The vertex colour is converted here and the record's colour already was in
        // GeometryColor, so both factors are in the same space.
        const uint8_t packed[4] = {
            PackColorComponent(ColorComponentToSpace(color[0], state.linearColorSpace) * record.color.r),
            PackColorComponent(ColorComponentToSpace(color[1], state.linearColorSpace) * record.color.g),
            PackColorComponent(ColorComponentToSpace(color[2], state.linearColorSpace) * record.color.b),
            PackColorComponent(color[3] / 255.0f * record.color.a),
        };
        std::memcpy(out + layout.channels[kVertexChannelColor].offset, packed, 4);
        for (int32_t uv = 0; uv < 4; ++uv)
        {
            // The first uv set is always written; bits 0, 1 and 2 of the flags switch on sets 1, 2
            // and 3.
            if (uv > 0 && (flags & (1u << (uv - 1))) == 0)
                continue;
            float value[2] = { 0, 0 };
            if (const uint8_t* at = ChannelAt(source, kVertexChannelTexCoord0 + uv, v))
                std::memcpy(value, at, sizeof(value));
            std::memcpy(out + layout.channels[kVertexChannelTexCoord0 + uv].offset, value, 8);
        }
    }
}

// Indices of the record rebased onto its place in the shared buffers; false when the mesh does
// not hold the range.
bool WriteIndices(const UIGeometryRecord& record, uint32_t vertexPosition, uint16_t* out)
{
    const SharedMeshData& mesh = *record.meshData;
    const uint32_t indexSize = mesh.indexFormat == kIndexFormat32 ? 4 : 2;
    // Checked in 64 bits before any index is written, so a refused record leaves the output as it
    // was.
    if (uint64_t(record.firstIndexByte) + uint64_t(record.indexCount) * indexSize > mesh.indexBuffer.size())
        return false;
    const uint8_t* from = mesh.indexBuffer.data() + record.firstIndexByte;
    // Takes an index from the mesh's numbering to the draw call's. With a first vertex of 100, a
    // place of 8 in the buffer and a base of 0, the shift is -92 and index 103 becomes 11.
    const int64_t shift = int64_t(vertexPosition) - int64_t(record.firstVertex) - int64_t(record.baseVertex);
    for (uint32_t i = 0; i < record.indexCount; ++i)
    {
        uint32_t index;
        // Copied bytewise because the start offset need not be aligned.
        if (indexSize == 4)
            std::memcpy(&index, from + i * 4, 4);
        else
        {
            uint16_t small;
            std::memcpy(&small, from + i * 2, 2);
            index = small;
        }
        // An index into the record's own vertices fits in 16 bits here, since a draw call holds at
        // most 65535 vertices.
        out[i] = static_cast<uint16_t>(int64_t(index) + shift);
    }
    return true;
}

void WriteGeometry(const CanvasGeometryJobState& state)
{
    uint8_t* vertexOut = static_cast<uint8_t*>(state.output.vertexData);
    uint16_t* indexOut = static_cast<uint16_t*>(state.output.indexData);
    VertexChannelsInfo layout;
    uint32_t stride = 0;
    GetCanvasVertexChannels(state.channelFlags, stride, &layout);
    const uint64_t vertexCapacity = state.stride > 0 ? state.output.vertexSize / state.stride : 0;
    const uint64_t indexCapacity = state.output.indexSize / 2;
    dynamic_array<uint8_t> scratch(kMemTempJobAlloc);
    // Vertices and indices written so far. They must advance exactly like the totals in
    // BuildBatchesAndDrawCalls, or draw ranges and data would drift apart.
    uint64_t c = 0;
    uint64_t t = 0;
    for (int32_t i = 0; i < state.instructionCount; ++i)
    {
        const UIGeometryRecord& record = state.geometry[i];
        if (!record.valid)
            continue;
        // Never past the mapped memory, whatever the totals claimed.
        if (c + record.vertexCount > vertexCapacity || t + record.indexCount > indexCapacity)
            break;
        uint8_t* vertices = vertexOut + c * state.stride;
        SourceVertices source;
        // Both checks come before WriteVertices, so a record is written whole or zeroed whole.
        if (!ConvertSource(*record.meshData, record.firstVertex, record.vertexCount, scratch, source)
            || !WriteIndices(record, static_cast<uint32_t>(c), indexOut + t))
        {
            // A mesh that does not hold its range draws degenerate triangles.
            std::memset(vertices, 0, static_cast<size_t>(record.vertexCount) * state.stride);
            std::memset(indexOut + t, 0, static_cast<size_t>(record.indexCount) * 2);
        }
        else
        {
            WriteVertices(state, record, source, layout, vertices);
        }
        // Advances for a zeroed record too, because the draw calls have already counted it.
        c += record.vertexCount;
        t += record.indexCount;
    }
}

// The device's geometry job: waits for the batch job, writes into the mapped buffers when both
// were mapped, and in every case releases the mesh references and frees the build's memory.
void CanvasGeometryWriter(void* data)
{
    CanvasGeometryJobState* state = static_cast<CanvasGeometryJobState*>(data);
    // Must come first: until the batch job is done, the arrays and the instruction count are still
    // changing.
    CompleteJobFence(state->batchFence);
    if (state->output.vertexData != nullptr && state->output.indexData != nullptr && state->geometry != nullptr)
        WriteGeometry(*state);
    for (int32_t i = 0; state->geometry != nullptr && i < state->instructionCount; ++i)
    {
        // Gives back the reference BuildInstruction took. Elements too large to draw kept their
        // mesh pointer for this.
        if (state->geometry[i].meshData != nullptr)
            state->geometry[i].meshData->Release();
    }
    FreeWithLabel(state->geometry, kMemTempJobAlloc);
    FreeWithLabel(state->instructions, kMemTempJobAlloc);
    FreeWithLabel(state->sorted, kMemTempJobAlloc);
    // The state goes last, and nothing may use it once the writer has run.
    FreeWithLabel(state, kMemTempJobAlloc);
}

// Waits for the batch job, then for the device's geometry job. Afterwards no job of an earlier
// build writes to the batch set or its buffers.
void WaitForGeometryJob(CanvasBatchSet& batchSet)
{
    if (batchSet.batchFence.group != nullptr)
        CompleteJobFence(batchSet.batchFence);
    if (batchSet.geometryJobID != 0 && IsGfxDevice())
        GetGfxDevice().EndGeometryJob(batchSet.geometryJobID);
    batchSet.geometryJobID = 0;
}

// Null when the device gives no buffer. A size of 0 is raised to 1, as one of the two buffers may
// have nothing to hold.
GfxBuffer* CreateCanvasBuffer(GfxDevice& device, uint32_t size, int32_t target, uint32_t stride)
{
    GfxBufferDesc desc;
    desc.size = std::max(size, 1u);
    desc.stride = stride;
    desc.target = target;
    desc.mode = 1;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    if (buffer != nullptr)
        device.InitializeBuffer(buffer, nullptr, 0);
    return buffer;
}
}

// Adds channels to the base mask by flag: bits 0 to 2 for uv sets 1 to 3, 8 for normals, 16 for
// tangents. Flags of 9 therefore add normals and uv set 1. The buffers and the writer both take
// their stride from here, so they agree.
uint32_t GetCanvasVertexChannels(uint32_t channelFlags, uint32_t& stride, VertexChannelsInfo* layout)
{
    uint32_t mask = kCanvasBaseChannelMask;
    if (channelFlags & 8)
        mask |= 1u << kVertexChannelNormal;
    if (channelFlags & 16)
        mask |= 1u << kVertexChannelTangent;
    for (uint32_t uv = 0; uv < 3; ++uv)
    {
        if (channelFlags & (1u << uv))
            mask |= 1u << (kVertexChannelTexCoord0 + 1 + uv);
    }
    VertexChannelsInfo built;
    stride = BuildVertexChannelsLayout(layout != nullptr ? *layout : built, mask, 0);
    return mask;
}

bool IsMeshFullyTransparent(const SharedMeshData& mesh)
{
    const VertexData& vertexData = mesh.vertexData;
    uint32_t stride = 0;
    const uint8_t* colors = vertexData.GetChannelPointer(kVertexChannelColor, 0, stride);
    // Without colours the vertices count as white, hence visible.
    if (colors == nullptr)
        return false;
    const bool isFloat = vertexData.channels.channels[kVertexChannelColor].format == kChannelFormatFloat32;
    for (uint32_t v = 0; v < vertexData.vertexCount; ++v, colors += stride)
    {
        if (isFloat)
        {
            float alpha;
            // Alpha is the fourth float, 12 bytes in; in the 8-bit format it is the fourth byte.
            std::memcpy(&alpha, colors + 12, 4);
            if (alpha > 0.001f)
                return false;
        }
        else if (colors[3] != 0)
        {
            return false;
        }
    }
    return true;
}

// Fills one instruction or refuses the submesh. Success for anything but a nested canvas takes one
// mesh reference; a refusal takes none and may leave the slot partly written.
bool BuildInstruction(UIInstruction& instruction, const CanvasRenderData& record, int32_t subMeshIndex, bool screenSpace)
{
    instruction.nested = record.nestedCanvas;
    // Handled before the culling tests, so a nested canvas keeps its place even if it is hidden or
    // has no mesh.
    if (record.nestedCanvas)
    {
        instruction.material = 0;
        instruction.texture = TextureID();
        instruction.alphaTexture = TextureID();
        // Null, so the writer has nothing to release for it.
        instruction.meshData = nullptr;
        instruction.subMesh = SubMesh();
        instruction.matrix = record.matrix;
        instruction.bounds = record.canvasBounds;
        std::memcpy(instruction.lanes, record.lanes, sizeof(instruction.lanes));
        instruction.color = record.color;
        instruction.inheritedAlpha = record.inheritedAlpha;
        instruction.clipping = 0;
        instruction.alpha8 = 0;
        instruction.flat = 0;
        instruction.valid = 1;
        return true;
    }
    instruction.valid = 0;
    if (record.cull || record.meshData == nullptr || subMeshIndex >= record.subMeshCount)
        return false;
    // An empty rectangle removes an element only on a screen-space canvas.
    if (screenSpace && (record.lanes[0] >= record.lanes[4] || record.lanes[1] >= record.lanes[5]))
        return false;
    // Written as negated comparisons so that NaN is refused as well.
    if (!(record.inheritedAlpha > 0.0f) || !(record.color.a > 0.0f))
        return false;
    const SubMesh& subMesh = record.subMeshes[subMeshIndex];
    if (subMesh.vertexCount == 0 || subMesh.indexCount == 0)
        return false;
    // Job threads: only objects already live count, nothing is loaded from here.
    if (Object::IDToPointerThreadSafe(record.materials[subMeshIndex], kIDToPointerNoLoad) == nullptr)
        return false;
    // Comes after the cheap tests because it may read every vertex of the mesh.
    if (record.cullTransparent && IsMeshFullyTransparent(*record.meshData))
        return false;
    instruction.material = record.materials[subMeshIndex];
    instruction.texture = record.texture;
    instruction.alphaTexture = record.alphaTexture;
    instruction.texelSize = record.texelSize;
    instruction.meshData = record.meshData;
    instruction.subMesh = subMesh;
    instruction.matrix = record.matrix;
    std::memcpy(instruction.lanes, record.lanes, sizeof(instruction.lanes));
    instruction.bounds = record.canvasBounds;
    instruction.color = record.color;
    instruction.inheritedAlpha = record.inheritedAlpha;
    std::memcpy(instruction.clipRect, record.clipRect, sizeof(instruction.clipRect));
    instruction.alpha8 = record.alpha8;
    instruction.clipping = record.clipping;
    instruction.flat = record.flat;
    instruction.valid = 1;
    // Taken after the last refusal, so none leaks. Each submesh holds its own reference, which
    // keeps the mesh alive until the writer has read it.
    record.meshData->AddRef();
    return true;
}

// Leaves the batch set with buffers large enough for the totals, or with none when there is
// nothing to hold, no device, or a size beyond 32 bits.
void EnsureCanvasBuffers(CanvasBatchSet& batchSet, uint32_t vertices, uint32_t indices, uint32_t channelFlags)
{
    uint32_t stride = 0;
    batchSet.channelMask = GetCanvasVertexChannels(channelFlags, stride);
    batchSet.stride = stride;
    const uint64_t vertexBytes = uint64_t(stride) * vertices;
    const uint64_t indexBytes = uint64_t(2) * indices;
    UI::CanvasBuffers* buffers = batchSet.buffers;
    // Reuse needs a count of 1: a renderer still holding the buffers would otherwise draw the new
    // contents with its old ranges.
    if (buffers != nullptr && buffers->GetRefCount() == 1 && buffers->vertexBuffer != nullptr && buffers->indexBuffer != nullptr
        && buffers->vertexBuffer->desc.size >= vertexBytes && buffers->indexBuffer->desc.size >= indexBytes)
        return;
    if (buffers != nullptr)
        buffers->Release();
    batchSet.buffers = nullptr;
    if ((vertexBytes == 0 && indexBytes == 0) || !IsGfxDevice() || vertexBytes > UINT32_MAX || indexBytes > UINT32_MAX)
        return;
    GfxDevice& device = GetGfxDevice();
    buffers = NewObjectWithLabel<UI::CanvasBuffers>(kMemGfxDevice, kMemGfxDevice);
    buffers->vertexBuffer = CreateCanvasBuffer(device, static_cast<uint32_t>(vertexBytes), GfxBufferDesc::kTargetVertex, stride);
    buffers->indexBuffer = CreateCanvasBuffer(device, static_cast<uint32_t>(indexBytes), GfxBufferDesc::kTargetIndex, 2);
    batchSet.buffers = buffers;
}

void BuildCanvasBatches(CanvasBatchSet& batchSet, int32_t recordCount, const CanvasRenderData* records, uint32_t vertexTotal, uint32_t indexTotal,
    const CanvasBatchSettings& settings, float canvasAlpha)
{
    // Has to come before anything is cleared, as the previous build's jobs write to the same batch
    // set.
    WaitForGeometryJob(batchSet);
    batchSet.batches.clear();
    batchSet.drawCallCount = 0;
    batchSet.bounds = EmptyMinMaxAABB();
    EnsureCanvasBuffers(batchSet, vertexTotal, indexTotal, settings.channelFlags);
    if (recordCount <= 0 || records == nullptr || vertexTotal == 0 || indexTotal == 0)
        return;

    CanvasGeometryJobState* state = AllocateJobArray<CanvasGeometryJobState>(1);
    // Zeroed so that arrays not yet allocated and buffers never mapped read as null, which the
    // writer relies on.
    std::memset(static_cast<void*>(state), 0, sizeof(*state));
    state->batchSet = &batchSet;
    state->records = records;
    state->instructions = AllocateJobArray<UIInstruction>(static_cast<size_t>(recordCount) * kMaxCanvasSubMeshes);
    state->screenSpace = settings.screenSpace;
    state->bucketSize = settings.bucketSize;
    state->rectCellSize = settings.rectCellSize;
    // NaN counts as transparent, and the range is limited so that the rounded result fits a byte.
    const float alpha = std::isnan(canvasAlpha) ? 0.0f : std::clamp(canvasAlpha, 0.0f, 1.0f);
    state->tint = PackedColorRGBA(255, 255, 255, static_cast<uint8_t>(std::floor(alpha * 255.0f + 0.5f)));
    state->linearColorSpace = GetActiveColorSpace() == 1;
    state->channelFlags = settings.channelFlags;
    state->stride = batchSet.stride;

    WorkRange workRanges[kMaxJobsPerWorkload];
    state->rangeCount = SplitWorkIntoRanges(workRanges, recordCount, kMinRecordsPerGenerationJob);
    for (int32_t r = 0; r < state->rangeCount; ++r)
        state->ranges[r] = GenerationRange{ static_cast<int32_t>(workRanges[r].startIndex), static_cast<int32_t>(workRanges[r].itemCount), 0, 0, 0, EmptyMinMaxAABB() };

    JobFence generation;
    // The chain runs in strict order, each job starting after the one before it; CombineRanges
    // belongs to the first fence.
    ScheduleParallelJob(generation, GenerateRange, state, state->rangeCount, CombineRanges);
    JobFence sort;
    ScheduleJobAfter(sort, SortJob, state, generation);
    ScheduleJobAfter(batchSet.batchFence, BatchJob, state, sort);
    // Copied before the writer can start, since the writer waits on the state's fence.
    state->batchFence = batchSet.batchFence;

    UI::CanvasBuffers* buffers = batchSet.buffers;
    if (!IsGfxDevice() || buffers == nullptr)
    {
        // Called directly with no mapped memory, the writer only waits for the jobs, releases the
        // meshes and frees the state. The batches are built all the same.
        CanvasGeometryWriter(&state->output);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    GeometryJobInstruction instruction;
    instruction.handle = device.AllocateGeometryJobHandle();
    instruction.output = &state->output;
    instruction.vertexBuffer = buffers->vertexBuffer;
    // Cannot overflow, because EnsureCanvasBuffers keeps buffers only for sizes that fit 32 bits.
    instruction.vertexSize = batchSet.stride * vertexTotal;
    instruction.indexBuffer = buffers->indexBuffer;
    instruction.indexSize = 2 * indexTotal;
    if (instruction.handle == 0)
    {
        // No job slot is left this frame: write nothing, release what the build holds.
        CanvasGeometryWriter(&state->output);
        return;
    }
    batchSet.geometryJobID = instruction.handle;
    // From here on the state belongs to the writer, which may already have freed it.
    device.ScheduleGeometryJobs(CanvasGeometryWriter, &instruction, 1);
}

void CompleteCanvasBatches(CanvasBatchSet& batchSet)
{
    WaitForGeometryJob(batchSet);
}

// Waits first, since running jobs still use what is released here. Pointers are cleared, so a
// second call, such as the destructor's after an explicit one, releases nothing twice.
void ReleaseBatchSet(CanvasBatchSet& batchSet)
{
    WaitForGeometryJob(batchSet);
    // Goes over the whole array and not just the counted draw calls, because spare entries keep
    // their sheets too.
    for (CanvasDrawCall& drawCall : batchSet.drawCalls)
    {
        if (drawCall.properties != nullptr)
            drawCall.properties->Release();
        drawCall.properties = nullptr;
    }
    // Drops this set's reference only; a renderer holding its own keeps the buffers alive.
    if (batchSet.buffers != nullptr)
        batchSet.buffers->Release();
    batchSet.buffers = nullptr;
    batchSet.batches.clear_dealloc();
    batchSet.drawCalls.clear_dealloc();
    batchSet.drawCallCount = 0;
    batchSet.channelMask = 0;
    batchSet.stride = 0;
    batchSet.bounds = EmptyMinMaxAABB();
}

CanvasBatchSet::~CanvasBatchSet()
{
    ReleaseBatchSet(*this);
}
