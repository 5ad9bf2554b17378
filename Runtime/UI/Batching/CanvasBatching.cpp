/*
 * Reorders a canvas' instructions so that ones with equal state become neighbours, then cuts the
 * result into batches and draw calls. The sort places flat instructions in a DepthGrid one by one
 * in hierarchy order, derives each depth from the overlapping ones already placed, and sorts small
 * keys by it. The build then walks the sorted array once; it merges direct neighbours only, so it
 * depends on that order. Its running vertex and index totals fix where each record lies in the
 * shared buffers, and the geometry writer has to advance the same way.
 */
#include "Runtime/UI/Batching/CanvasBatching.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
const float kClipRectTolerance = 0.000001f;
// The largest float below 2 to the power of 31, so a side capped to it still converts to int32_t.
const float kLargestCellSize = 2147483520.0f;

// Compares component by component, so two rectangles count as equal while each component is within
// the tolerance: 0 and 0.0000005 match, 0 and 0.00001 do not.
bool ClipRectsDiffer(const UIInstruction& a, const UIInstruction& b)
{
    for (int32_t i = 0; i < 4; ++i)
    {
        if (std::fabs(a.clipRect[i] - b.clipRect[i]) > kClipRectTolerance)
            return true;
    }
    return false;
}

// Both rectangles as lanes: overlap when every lane of the placed one's second half exceeds the
// new one's first half, i.e. strictly; touching edges do not overlap.
bool LanesOverlap(const float placed[8], const float incoming[8])
{
    return placed[4] > incoming[0] && placed[5] > incoming[1] && placed[6] > incoming[2] && placed[7] > incoming[3];
}

struct SortKey
{
    // Position in the input array, which is also the hierarchy order.
    int32_t index;
    int32_t depth;
    InstanceID material;
    uint32_t texture;
};

// A strict total order, because no two keys share an index; the unstable std::sort therefore gives
// one definite result.
bool SortKeyLess(const SortKey& a, const SortKey& b)
{
    if (a.depth != b.depth)
        return a.depth < b.depth;
    if (a.material != b.material)
        return a.material < b.material;
    if (a.texture != b.texture)
        return a.texture < b.texture;
    return a.index < b.index;
}

// The cells of the grid in one open-addressing table, each cell a list of placed instructions
// threaded through one entry pool. All memory is temporary job memory of one sort.
class DepthGrid
{
public:
    // Picks a power of two of at least twice the expected count, which Find needs for its mask:
    // 100 instructions give 64, 128, then 256 slots. The entry pool starts with two cells per
    // instruction and grows when they cover more.
    explicit DepthGrid(int32_t expectedInstructions)
        : m_Slots(kMemTempJobAlloc), m_Entries(kMemTempJobAlloc)
    {
        size_t slots = 64;
        while (slots < static_cast<size_t>(expectedInstructions) * 2)
            slots *= 2;
        m_Slots.resize_initialized(slots, Slot());
        m_Entries.reserve(static_cast<size_t>(expectedInstructions) * 2);
    }

    // Keeps the table's size for the next run. Heads and entries must go together, since a head is
    // an index into the entry pool.
    void Clear()
    {
        std::fill(m_Slots.begin(), m_Slots.end(), Slot());
        m_Entries.clear();
        m_Used = 0;
    }

    // The list head of a cell, created empty when absent.
    int32_t& CellHead(int32_t x, int32_t y)
    {
        // Keeps the table at most half full, so that Find meets a free slot and ends. It has to
        // come before Find because growing moves the slots; for the same reason a returned head is
        // valid only until the next CellHead call.
        if ((m_Used + 1) * 2 > m_Slots.size())
            Grow();
        Slot* slot = Find(x, y);
        if (!slot->used)
        {
            *slot = Slot{ x, y, -1, true };
            ++m_Used;
        }
        return slot->head;
    }

    // Puts the new entry in front of the cell's list. The head lives in the slot table, so growing
    // the entry pool does not move it.
    void Append(int32_t& head, int32_t instruction, int32_t depth)
    {
        m_Entries.push_back(Entry{ instruction, depth, head });
        head = static_cast<int32_t>(m_Entries.size() - 1);
    }

    struct Entry
    {
        int32_t instruction;
        int32_t depth;      // without the grid offset
        int32_t next;       // -1 ends the cell's list
    };
    const Entry& GetEntry(int32_t index) const { return m_Entries[static_cast<size_t>(index)]; }

private:
    // The flag marks occupied slots because any pair of coordinates, including 0 and 0, can be a
    // real cell.
    struct Slot
    {
        int32_t x = 0;
        int32_t y = 0;
        int32_t head = -1;
        bool used = false;
    };

    // Linear probing from the hashed place: returns the cell's slot or the first free one. Single
    // cells are never removed, so no gap can cut a probe chain short.
    Slot* Find(int32_t x, int32_t y)
    {
        const size_t mask = m_Slots.size() - 1;
        size_t at = (static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u) & mask;
        while (m_Slots[at].used && (m_Slots[at].x != x || m_Slots[at].y != y))
            at = (at + 1) & mask;
        return &m_Slots[at];
    }

    void Grow()
    {
        dynamic_array<Slot> old(kMemTempJobAlloc);
        old.resize_initialized(m_Slots.size(), Slot());
        std::copy(m_Slots.begin(), m_Slots.end(), old.begin());
        m_Slots.resize_initialized(m_Slots.size() * 2, Slot());
        // Cells placed with the old mask must vanish before reinsertion, or the table would hold
        // them at places where Find does not look.
        std::fill(m_Slots.begin(), m_Slots.end(), Slot());
        for (const Slot& slot : old)
        {
            if (slot.used)
                *Find(slot.x, slot.y) = slot;
        }
    }

    dynamic_array<Slot> m_Slots;
    dynamic_array<Entry> m_Entries;
    size_t m_Used = 0;
};

// Divides in double and clamps before the cast, since converting a value outside int32_t is
// undefined. With cells of 10, the value 15 gives 1 rounded down and 2 rounded up.
int32_t CellCoordinate(float value, float cellSize, bool ceiling)
{
    const double cell = ceiling ? std::ceil(static_cast<double>(value) / cellSize) : std::floor(static_cast<double>(value) / cellSize);
    return static_cast<int32_t>(std::clamp(cell, -2147483648.0, 2147483647.0));
}

// The highest depth among the cell's entries overlapping the instruction, one more when some
// entry at that depth cannot batch with it; 0 when none overlaps.
int32_t ComputeCellDepth(const DepthGrid& grid, int32_t head, const UIInstruction* instructions, const UIInstruction& incoming)
{
    // Minus one means that nothing overlaps, which depth 0 could not express.
    int32_t highest = -1;
    bool breaks = false;
    // The list is in order of insertion, not of depth, so it is walked to its end.
    for (int32_t at = head; at >= 0; at = grid.GetEntry(at).next)
    {
        const DepthGrid::Entry& entry = grid.GetEntry(at);
        const UIInstruction& placed = instructions[entry.instruction];
        // Sharing a cell only makes two instructions candidates; this is the exact test.
        if (!LanesOverlap(placed.lanes, incoming.lanes))
            continue;
        const bool entryBreaks = CompareForBatching(placed, incoming) != 0;
        if (entry.depth > highest)
        {
            // A higher entry replaces the flag as well, because conflicts further down no longer
            // matter once the instruction lies above them.
            highest = entry.depth;
            breaks = entryBreaks;
        }
        else if (entry.depth == highest)
        {
            breaks = breaks || entryBreaks;
        }
    }
    if (highest < 0)
        return 0;
    // With overlapping entries at depths 1 and 2, a conflict at 2 gives 3, while a conflict at 1
    // alone gives 2.
    return breaks ? highest + 1 : highest;
}

// Places a flat instruction: its depth over the cells it covers, then it joins each of them.
int32_t ComputeInstructionDepth(DepthGrid& grid, const UIInstruction* instructions, int32_t index, float cellSize, int32_t offset)
{
    const UIInstruction& instruction = instructions[index];
    const float minX = instruction.lanes[0];
    const float minY = instruction.lanes[1];
    const float maxX = instruction.lanes[4];
    const float maxY = instruction.lanes[5];
    // An empty rectangle covers no cell and never raises a later depth.
    if (!(minX < maxX) || !(minY < maxY))
        return offset;
    const int32_t firstX = CellCoordinate(minX, cellSize, false);
    // The last cell is inclusive, so an edge on a cell border does not claim the next cell: with
    // cells of 10, 0 to 10 covers cell 0 only and 5 to 15 covers 0 and 1. Subtracting one also
    // keeps the loop counter from overflowing at the clamp limit.
    const int32_t lastX = CellCoordinate(maxX, cellSize, true) - 1;
    const int32_t firstY = CellCoordinate(minY, cellSize, false);
    const int32_t lastY = CellCoordinate(maxY, cellSize, true) - 1;
    int32_t depth = 0;
    for (int32_t x = firstX; x <= lastX; ++x)
    {
        for (int32_t y = firstY; y <= lastY; ++y)
            depth = std::max(depth, ComputeCellDepth(grid, grid.CellHead(x, y), instructions, instruction));
    }
    // A second pass, because every cell has to store the final depth, the maximum over all covered
    // cells, and that is known only after the first pass.
    for (int32_t x = firstX; x <= lastX; ++x)
    {
        for (int32_t y = firstY; y <= lastY; ++y)
            grid.Append(grid.CellHead(x, y), index, depth);
    }
    // Entries keep the depth without the offset and only the result is lifted, so depths inside
    // one grid start at 0.
    return depth + offset;
}

struct CanvasPropertyNames
{
    int32_t mainTex, mainTexTexelSize, alphaTex, textureSampleAdd, useClipRect, clipRect;

    CanvasPropertyNames()
    {
        const char* names[6] = { "_MainTex", "_MainTex_TexelSize", "_AlphaTex", "_TextureSampleAdd", "_UseClipRect", "_ClipRect" };
        // Runs parallel to the names above; the two lists must keep the same order.
        int32_t* ids[6] = { &mainTex, &mainTexTexelSize, &alphaTex, &textureSampleAdd, &useClipRect, &clipRect };
        for (int32_t i = 0; i < 6; ++i)
        {
            FastPropertyName name;
            name.Init(names[i]);
            *ids[i] = name.index;
        }
    }
};

// The names are resolved on the first call. Initialisation of a local static is thread-safe, so
// this works from job threads.
const CanvasPropertyNames& GetCanvasPropertyNames()
{
    static const CanvasPropertyNames names;
    return names;
}

// The draw call's sheet: this record's own when no one else holds it, else a new one.
ShaderPropertySheet& PrepareDrawCallSheet(CanvasDrawCall& drawCall)
{
    // A queued renderer may still hold this sheet for drawing. Rewriting it would change that
    // draw, so the shared sheet is let go and a fresh one filled.
    if (drawCall.properties != nullptr && drawCall.properties->GetRefCount() != 1)
    {
        drawCall.properties->Release();
        drawCall.properties = nullptr;
    }
    if (drawCall.properties == nullptr)
        drawCall.properties = NewObjectWithLabel<ShaderPropertySheet>(kMemShader, kMemShader);
    drawCall.properties->Clear(true);
    drawCall.properties->ReserveProperties(6);
    return *drawCall.properties;
}

// Reads the first instruction only; StaysInDrawCall has made sure that the others agree on
// texture, alpha8 and clipping.
void FillDrawCallProperties(ShaderPropertySheet& sheet, const UIInstruction& first)
{
    const CanvasPropertyNames& names = GetCanvasPropertyNames();
    const float infinity = std::numeric_limits<float>::infinity();
    sheet.SetTextureHandle(names.mainTex, first.texture, 2, 0);
    sheet.SetVector(names.mainTexTexelSize, first.texelSize, 0);
    sheet.SetTextureHandle(names.alphaTex, first.alphaTexture, 2, 0);
    sheet.SetVector(names.textureSampleAdd, first.alpha8 ? Vector4f(1, 1, 1, 0) : Vector4f(0, 0, 0, 0), 0);
    sheet.SetFloat(names.useClipRect, first.clipping ? 1.0f : 0.0f, 0);
    // The instruction holds position and size while the sheet takes two corners: 2, 3, 40, 50
    // becomes 2, 3, 42, 53. Without clipping the rectangle is infinite, so it excludes nothing.
    if (first.clipping)
        sheet.SetVector(names.clipRect, Vector4f(first.clipRect[0], first.clipRect[1], first.clipRect[0] + first.clipRect[2], first.clipRect[1] + first.clipRect[3]), 0);
    else
        sheet.SetVector(names.clipRect, Vector4f(-infinity, -infinity, infinity, infinity), 0);
}

// Unlike CompareForBatching this does not ask for flatness. Neighbours in sorted order can share a
// draw call even when rotated, because their indices keep that order.
bool StaysInDrawCall(const UIInstruction& first, const UIInstruction& next)
{
    if (next.nested || next.material != first.material || next.clipping != first.clipping || next.texture != first.texture || next.alpha8 != first.alpha8)
        return false;
    return !first.clipping || !ClipRectsDiffer(first, next);
}

// Colours are converted before they are multiplied; alpha is never converted. A tint alpha of 51
// with a colour alpha of 0.5 and an inherited alpha of 0.5 gives 0.2 * 0.5 * 0.5 = 0.05.
ColorRGBAf GeometryColor(const UIInstruction& instruction, PackedColorRGBA tint, bool linear)
{
    float tintRGB[3] = { tint.r / 255.0f, tint.g / 255.0f, tint.b / 255.0f };
    float colorRGB[3] = { instruction.color.r, instruction.color.g, instruction.color.b };
    if (linear)
    {
        for (int32_t i = 0; i < 3; ++i)
        {
            tintRGB[i] = GammaToLinearSpace(tintRGB[i]);
            colorRGB[i] = GammaToLinearSpace(colorRGB[i]);
        }
    }
    return ColorRGBAf(tintRGB[0] * colorRGB[0], tintRGB[1] * colorRGB[1], tintRGB[2] * colorRGB[2],
        tint.a / 255.0f * instruction.color.a * instruction.inheritedAlpha);
}

// Zeroed, so valid is 0 and the mesh pointer null: the writer neither draws nor releases anything
// for it.
UIGeometryRecord InvalidGeometryRecord()
{
    UIGeometryRecord record = {};
    record.matrix = Matrix4x4f::identity;
    return record;
}
}

// The order of the tests decides which reason is reported when several apply. Flatness and nesting
// are asked of the later instruction only, so swapping the arguments can change the result.
int32_t CompareForBatching(const UIInstruction& earlier, const UIInstruction& later)
{
    if (&earlier == &later)
        return 0;
    if (!later.flat)
        return kBreakNotFlat;
    if (later.nested)
        return kBreakNestedCanvas;
    if (earlier.material != later.material)
        return kBreakMaterial;
    if (earlier.clipping != later.clipping)
        return kBreakClipToggle;
    if (earlier.texture != later.texture)
        return kBreakTexture;
    if (earlier.alpha8 != later.alpha8)
        return kBreakAlphaTexture;
    // Both have the same clipping state here, and without clipping their rectangles have no
    // effect.
    if (!later.clipping)
        return 0;
    return ClipRectsDiffer(earlier, later) ? kBreakClipRect : 0;
}

int32_t ComputeSortCellSize(const MinMaxAABB& bounds, float bucketSize, int32_t rectCellSize)
{
    int32_t size = 120;
    if (!IsEmptyMinMaxAABB(bounds))
    {
        const float side = std::fabs(std::max(bounds.m_Max.x - bounds.m_Min.x, bounds.m_Max.y - bounds.m_Min.y)) * bucketSize;
        size = static_cast<int32_t>(std::min(side, kLargestCellSize));
    }
    // A size of at least 1 also keeps CellCoordinate from dividing by zero.
    return std::max({ size, rectCellSize, 1 });
}

// The output needs room for count instructions and must not overlap the input, which is still read
// while it is written.
void SortInstructionsByDepth(const UIInstruction* instructions, int32_t count, UIInstruction* output, int32_t cellSize)
{
    if (count <= 0)
        return;
    const float cell = static_cast<float>(std::max(cellSize, 1));
    dynamic_array<SortKey> keys(kMemTempJobAlloc);
    keys.resize_uninitialized(static_cast<size_t>(count));
    DepthGrid grid(count);
    int32_t offset = 0;
    int32_t runningMax = 0;
    bool inRun = false;
    for (int32_t i = 0; i < count; ++i)
    {
        const UIInstruction& instruction = instructions[i];
        SortKey& key = keys[static_cast<size_t>(i)];
        // The grid compares axis-aligned rectangles, so these get a depth of their own instead of
        // an overlap test.
        if (!instruction.flat || instruction.nested)
        {
            // Above everything so far, in hierarchy order; what follows starts a fresh grid above it.
            runningMax += 1;
            // No other key gets this depth, so material and texture need no value.
            key = SortKey{ i, runningMax, 0, 0 };
            inRun = true;
            continue;
        }
        // Flat elements at depth 0 followed by a rotated one at 1 make the next flat element start
        // at 2. The old grid can go, since all it holds lies below the new offset.
        if (inRun)
        {
            grid.Clear();
            offset = runningMax + 1;
            runningMax = offset;
            inRun = false;
        }
        const int32_t depth = ComputeInstructionDepth(grid, instructions, i, cell, offset);
        key = SortKey{ i, depth, instruction.material, instruction.texture.m_ID };
        runningMax = std::max(runningMax, depth);
    }
    std::sort(keys.begin(), keys.end(), SortKeyLess);
    for (int32_t i = 0; i < count; ++i)
        output[i] = instructions[keys[static_cast<size_t>(i)].index];
}

void BuildBatchesAndDrawCalls(CanvasBatchSet& batchSet, const UIInstruction* sorted, int32_t count, UIGeometryRecord* records, PackedColorRGBA tint,
    bool linearColorSpace)
{
    batchSet.batches.clear();
    batchSet.drawCallCount = 0;
    batchSet.bounds = EmptyMinMaxAABB();
    // Totals over the whole canvas; they give each draw call its start in the shared vertex and
    // index buffers.
    int32_t vertexTotal = 0;
    int32_t indexTotal = 0;
    bool reportedOversize = false;
    int32_t i = 0;
    while (i < count)
    {
        CanvasBatch batch;
        // A nested canvas has no geometry here. Its batch marks the place between the others and
        // ends the batch before it.
        if (sorted[i].nested)
        {
            batch.kind = kCanvasBatchNestedCanvas;
            records[i] = InvalidGeometryRecord();
            batchSet.batches.push_back(batch);
            ++i;
            continue;
        }
        batch.material = sorted[i].material;
        batch.firstDrawCall = batchSet.drawCallCount;
        while (i < count && !sorted[i].nested && sorted[i].material == batch.material)
        {
            // Entries past the count stay in the array with their sheets, so a later build can
            // reuse them.
            if (static_cast<size_t>(batchSet.drawCallCount) == batchSet.drawCalls.size())
                batchSet.drawCalls.push_back(CanvasDrawCall());
            CanvasDrawCall& drawCall = batchSet.drawCalls[static_cast<size_t>(batchSet.drawCallCount)];
            const UIInstruction& first = sorted[i];
            drawCall.range = DrawBuffersRange();
            drawCall.range.topology = 0;
            // Indices take 16 bits, hence two bytes each.
            drawCall.range.firstIndexByte = indexTotal * 2;
            drawCall.range.baseVertex = vertexTotal;
            int32_t drawCallVertices = 0;
            int32_t k = i;
            for (; k < count; ++k)
            {
                const UIInstruction& instruction = sorted[k];
                // The first instruction is taken without a test, so each round moves forward by at
                // least one.
                if (k > i && !StaysInDrawCall(first, instruction))
                    break;
                const int32_t vertices = static_cast<int32_t>(instruction.subMesh.vertexCount);
                if (instruction.valid && vertices > kMaxCanvasDrawCallVertices)
                {
                    // No draw call can hold it: leaving it in place would stop the build forever.
                    if (!reportedOversize)
                        LogFormatted(kLogModeError, 0, __LINE__, "A canvas element with %d vertices is not drawn: a draw call takes at most %d vertices.",
                            vertices, static_cast<int32_t>(kMaxCanvasDrawCallVertices));
                    reportedOversize = true;
                    records[k] = InvalidGeometryRecord();
                    records[k].meshData = instruction.meshData;  // still released by the writer
                    continue;
                }
                // Seven elements of 10000 vertices split after the sixth: 60000 fits, 70000 does
                // not, and the seventh opens the next draw call.
                if (instruction.valid && drawCallVertices + vertices > kMaxCanvasDrawCallVertices)
                    break;
                if (!instruction.valid)
                {
                    records[k] = InvalidGeometryRecord();
                    continue;
                }
                UIGeometryRecord& record = records[k];
                record.meshData = instruction.meshData;
                record.firstVertex = instruction.subMesh.firstVertex;
                record.vertexCount = instruction.subMesh.vertexCount;
                record.firstIndexByte = instruction.subMesh.firstByte;
                record.indexCount = instruction.subMesh.indexCount;
                record.matrix = instruction.matrix;
                record.color = GeometryColor(instruction, tint, linearColorSpace);
                // Indices are written relative to this base, which keeps them within 16 bits
                // however large the canvas grows.
                record.baseVertex = drawCall.range.baseVertex;
                record.valid = 1;
                drawCallVertices += vertices;
                vertexTotal += vertices;
                indexTotal += static_cast<int32_t>(instruction.subMesh.indexCount);
                EncapsulateMinMaxAABB(batchSet.bounds, instruction.bounds);
            }
            i = k;
            drawCall.range.indexCount = indexTotal - drawCall.range.firstIndexByte / 2;
            drawCall.range.vertexCount = vertexTotal - drawCall.range.baseVertex;
            // A draw call left empty (only elements that are not drawn) is not kept.
            if (drawCall.range.vertexCount == 0 && drawCall.range.indexCount == 0)
                continue;
            // Reached only by a kept draw call. A dropped one leaves the count as it was, and the
            // next draw call takes over its entry.
            FillDrawCallProperties(PrepareDrawCallSheet(drawCall), first);
            ++batchSet.drawCallCount;
        }
        batch.drawCallCount = batchSet.drawCallCount - batch.firstDrawCall;
        if (batch.drawCallCount > 0)
            batchSet.batches.push_back(batch);
    }
}
