/*
 * Checks the sort and the batch build directly on hand-made instructions, without a canvas or
 * jobs. SortedIndices turns a sort into a list of hierarchy indices, and BuiltBatches runs one
 * build and keeps its batch set and geometry records for inspection. The expected values follow
 * from rectangles, textures and vertex counts chosen so that one rule decides each result.
 */
#include "Runtime/UI/Batching/CanvasBatching.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/CanvasTestInstructions.h"

namespace
{
// Returns the hierarchy index found at each sorted place, so 0, 2, 1 means that the third element
// moved ahead of the second.
std::vector<int32_t> SortedIndices(const std::vector<UIInstruction>& instructions, int32_t cellSize = 120)
{
    std::vector<UIInstruction> sorted(instructions.size());
    SortInstructionsByDepth(instructions.data(), static_cast<int32_t>(instructions.size()), sorted.data(), cellSize);
    std::vector<int32_t> indices;
    for (const UIInstruction& instruction : sorted)
        indices.push_back(instruction.index);
    return indices;
}

// Builds batches from instructions already in sorted order.
struct BuiltBatches
{
    // The records are sized before the build, which writes one for each instruction and does not
    // grow the array.
    explicit BuiltBatches(const std::vector<UIInstruction>& sorted, bool linear = false, PackedColorRGBA tint = PackedColorRGBA(255, 255, 255, 255))
        : records(sorted.size())
    {
        BuildBatchesAndDrawCalls(batchSet, sorted.data(), static_cast<int32_t>(sorted.size()), records.data(), tint, linear);
    }

    // Reads a vector from a draw call's sheet; a name that the sheet lacks gives four zeros.
    Vector4f Vector(int32_t drawCall, const char* name) const
    {
        FastPropertyName property;
        property.Init(name);
        const ShaderPropertySheet& sheet = *batchSet.drawCalls[static_cast<size_t>(drawCall)].properties;
        const int32_t index = sheet.FindPropertyIndex(property.index, kShaderPropertyVector);
        float value[4] = {};
        if (index >= 0)
            sheet.GetVectorAt(index, value);
        return Vector4f(value[0], value[1], value[2], value[3]);
    }

    CanvasBatchSet batchSet;
    std::vector<UIGeometryRecord> records;
};

// Most cases change two things at once, so they show which reason wins as well as that one is
// found. The last case changes the rectangle of an unclipped element, which must not count.
TEST(CanvasBatching, BreakReasonsComeInTheirOrder)
{
    const UIInstruction base = MakeTestInstruction(0, 0, 0, 10, 10, 1, 1);
    struct Case
    {
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(UIInstruction&);
        int32_t reason;
    };
    const Case cases[] = {
        { [](UIInstruction&) {}, 0 },
        { [](UIInstruction& i) { i.flat = 0; i.material = 2; }, kBreakNotFlat },
        { [](UIInstruction& i) { i.nested = 1; i.material = 2; }, kBreakNestedCanvas },
        { [](UIInstruction& i) { i.material = 2; i.texture.m_ID = 5; }, kBreakMaterial },
        { [](UIInstruction& i) { i.clipping = 1; i.texture.m_ID = 5; }, kBreakClipToggle },
        { [](UIInstruction& i) { i.texture.m_ID = 5; i.alpha8 = 1; }, kBreakTexture },
        { [](UIInstruction& i) { i.alpha8 = 1; }, kBreakAlphaTexture },
        { [](UIInstruction& i) { i.clipRect[2] = 1; }, 0 },
    };
    for (const Case& entry : cases)
    {
        UIInstruction later = base;
        entry.change(later);
        EXPECT_EQ(CompareForBatching(base, later), entry.reason);
    }
    UIInstruction clippedA = base, clippedB = base;
    clippedA.clipping = clippedB.clipping = 1;
    // Half the tolerance of 0.000001 still counts as the same rectangle; ten times the tolerance,
    // below, does not.
    clippedB.clipRect[0] = 0.0000005f;
    EXPECT_EQ(CompareForBatching(clippedA, clippedB), 0);
    clippedB.clipRect[0] = 0.00001f;
    EXPECT_EQ(CompareForBatching(clippedA, clippedB), kBreakClipRect);
}

// With the default cell of 120 these elements share one cell, so the exact overlap test has to
// tell them apart. The touching case uses cells of 5, where they lie in different ones. In the
// last case all three have depth 0, and texture 1 sorts before texture 2.
TEST(CanvasBatching, OverlappingElementsKeepHierarchyOrderAndOthersRegroup)
{
    // Texture 2 over texture 1 where they overlap: the later one sorts after although its texture is lower.
    EXPECT_EQ(SortedIndices({ MakeTestInstruction(0, 0, 0, 10, 10, 1, 2), MakeTestInstruction(1, 5, 5, 15, 15, 1, 1) }), (std::vector<int32_t>{ 0, 1 }));
    // Apart, the two texture-1 elements gather around the texture-2 element between them.
    EXPECT_EQ(SortedIndices({ MakeTestInstruction(0, 0, 0, 10, 10, 1, 1), MakeTestInstruction(1, 20, 0, 30, 10, 1, 2), MakeTestInstruction(2, 40, 0, 50, 10, 1, 1) }),
        (std::vector<int32_t>{ 0, 2, 1 }));
    // Touching edges are apart too.
    EXPECT_EQ(SortedIndices({ MakeTestInstruction(0, 0, 0, 10, 10, 1, 1), MakeTestInstruction(1, 10, 0, 20, 10, 1, 2), MakeTestInstruction(2, 20, 0, 30, 10, 1, 1) }, 5),
        (std::vector<int32_t>{ 0, 2, 1 }));
    // Elements that can batch share a depth even when they overlap.
    EXPECT_EQ(SortedIndices({ MakeTestInstruction(0, 0, 0, 10, 10, 1, 2), MakeTestInstruction(1, 5, 5, 15, 15, 1, 2), MakeTestInstruction(2, 40, 0, 50, 10, 1, 1) }),
        (std::vector<int32_t>{ 2, 0, 1 }));
}

// In the first case the depths are 0, 1 and 2. In the second both elements have depth 0, because
// the empty one never entered the grid.
TEST(CanvasBatching, NonFlatAndEmptyElementsTakeTheirPlaces)
{
    // The rotated element rises above what came before; what follows starts above it, so the
    // texture-1 element after it no longer joins the first one.
    UIInstruction rotated = MakeTestInstruction(1, 100, 100, 110, 110, 1, 3);
    // Only the flag makes it count as rotated; its rectangle overlaps neither of the others.
    rotated.flat = 0;
    EXPECT_EQ(SortedIndices({ MakeTestInstruction(0, 0, 0, 10, 10, 1, 2), rotated, MakeTestInstruction(2, 200, 0, 210, 10, 1, 1) }),
        (std::vector<int32_t>{ 0, 1, 2 }));
    // A zero-width element covers no cell: the element over it sorts by texture alone.
    EXPECT_EQ(SortedIndices({ MakeTestInstruction(0, 5, 0, 5, 10, 1, 2), MakeTestInstruction(1, 0, 0, 10, 10, 1, 1) }), (std::vector<int32_t>{ 1, 0 }));
}

// Seven elements with equal state make 70000 vertices, so only the vertex limit can split them:
// six fill the first draw call with 60000 and the seventh goes to the second.
TEST(CanvasBatching, DrawCallsSplitBeforeTheInstructionCrossingTheVertexLimit)
{
    std::vector<UIInstruction> sorted;
    for (int32_t i = 0; i < 7; ++i)
        sorted.push_back(MakeTestInstruction(i, float(i * 20), 0, float(i * 20 + 10), 10, 1, 1, 10000));
    BuiltBatches built(sorted);
    ASSERT_EQ(built.batchSet.batches.size(), 1u);
    // The split cuts the draw call but not the batch, since the material stays the same.
    EXPECT_EQ(built.batchSet.batches[0].drawCallCount, 2);
    ASSERT_EQ(built.batchSet.drawCallCount, 2);
    const DrawBuffersRange& first = built.batchSet.drawCalls[0].range;
    const DrawBuffersRange& second = built.batchSet.drawCalls[1].range;
    EXPECT_EQ(first.vertexCount, 60000);
    EXPECT_EQ(second.baseVertex, 60000);
    EXPECT_EQ(second.vertexCount, 10000);
    // Six elements of 15000 indices come first, at two bytes an index.
    EXPECT_EQ(second.firstIndexByte, 2 * 6 * 15000);
    EXPECT_EQ(built.records[6].baseVertex, 60000);
    // The seventh element starts at 6 * 20 = 120 and is 10 wide.
    EXPECT_FLOAT_EQ(built.batchSet.bounds.m_Max.x, 130.0f);
}

TEST(CanvasBatching, AnElementBeyondTheVertexLimitIsSkippedWithOneError)
{
    // Created before the build so that it sees the error logged there.
    LogRecorder log;
    std::vector<UIInstruction> sorted = {
        MakeTestInstruction(0, 0, 0, 10, 10, 1, 1, 70000),
        MakeTestInstruction(1, 20, 0, 30, 10, 1, 1, 4),
        MakeTestInstruction(2, 40, 0, 50, 10, 1, 1, 70000),
    };
    BuiltBatches built(sorted);
    // Two elements are too large, yet one build reports only the first.
    EXPECT_EQ(log.OfType(kLogTypeError).size(), 1u);
    // The element between them still draws, and the skipped ones leave no draw call behind.
    ASSERT_EQ(built.batchSet.drawCallCount, 1);
    EXPECT_EQ(built.batchSet.drawCalls[0].range.vertexCount, 4);
    EXPECT_EQ(built.records[0].valid, 0);
    EXPECT_EQ(built.records[1].valid, 1);
    EXPECT_EQ(built.records[2].valid, 0);
}

// Elements 0 and 2 share material and texture and would form one batch if the nested canvas did
// not stand between them.
TEST(CanvasBatching, NestedCanvasMakesABatchOfItsOwnBetweenMaterials)
{
    UIInstruction nested = MakeTestInstruction(1, 0, 0, 10, 10, 0, 0);
    nested.nested = 1;
    BuiltBatches built({ MakeTestInstruction(0, 0, 0, 10, 10, 1, 1), nested, MakeTestInstruction(2, 0, 0, 10, 10, 1, 1) });
    ASSERT_EQ(built.batchSet.batches.size(), 3u);
    EXPECT_EQ(built.batchSet.batches[0].kind, kCanvasBatchDraw);
    EXPECT_EQ(built.batchSet.batches[1].kind, kCanvasBatchNestedCanvas);
    // The nested batch uses no draw call, so the batch after it starts at 1.
    EXPECT_EQ(built.batchSet.batches[2].firstDrawCall, 1);
    EXPECT_EQ(built.records[1].valid, 0);
}

// The two elements differ in clipping and texture, which gives each its own draw call and sheet.
TEST(CanvasBatching, DrawCallSheetsCarryClipRectAndAlphaTexture)
{
    UIInstruction clipped = MakeTestInstruction(0, 0, 0, 10, 10, 1, 1);
    clipped.clipping = 1;
    const float rect[4] = { 2, 3, 40, 50 };
    std::copy(rect, rect + 4, clipped.clipRect);
    UIInstruction alpha = MakeTestInstruction(1, 0, 0, 10, 10, 1, 2);
    alpha.alpha8 = 1;
    BuiltBatches built({ clipped, alpha });
    ASSERT_EQ(built.batchSet.drawCallCount, 2);
    const Vector4f clip = built.Vector(0, "_ClipRect");
    EXPECT_EQ(clip.x, 2.0f);
    // The sheet holds the far corner, not the size: 2 + 40 = 42, and below 3 + 50 = 53.
    EXPECT_EQ(clip.z, 42.0f);
    EXPECT_EQ(clip.w, 53.0f);
    // The second element does not clip, so its rectangle is open on every side.
    const Vector4f open = built.Vector(1, "_ClipRect");
    EXPECT_EQ(open.x, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(open.w, std::numeric_limits<float>::infinity());
    EXPECT_EQ(built.Vector(1, "_TextureSampleAdd").x, 1.0f);
    EXPECT_EQ(built.Vector(0, "_TextureSampleAdd").x, 0.0f);
}

TEST(CanvasBatching, GeometryColourTakesTintAlphaAndColourSpace)
{
    UIInstruction instruction = MakeTestInstruction(0, 0, 0, 10, 10, 1, 1);
    instruction.color = ColorRGBAf(0.5f, 1, 0, 0.5f);
    instruction.inheritedAlpha = 0.5f;
    // A tint alpha of 51 is 51 / 255 = 0.2; the element's own alpha and the inherited one multiply
    // to 0.25.
    BuiltBatches gamma({ instruction }, false, PackedColorRGBA(255, 255, 255, 51));
    EXPECT_FLOAT_EQ(gamma.records[0].color.r, 0.5f);
    EXPECT_FLOAT_EQ(gamma.records[0].color.a, 0.2f * 0.25f);
    BuiltBatches linear({ instruction }, true);
    // A gamma value of 0.5 is about 0.214 in linear space, while 1 stays 1.
    EXPECT_NEAR(linear.records[0].color.r, 0.214f, 0.001f);
    EXPECT_FLOAT_EQ(linear.records[0].color.g, 1.0f);
}

// The larger side of 1000 times 0.1 gives 100, unless the canvas rectangle asks for 300. A side of
// 1 gives 0.1, which truncates to 0 and is raised to 1.
TEST(CanvasBatching, CellSizeFollowsTheBoundsAndTheCanvasRect)
{
    EXPECT_EQ(ComputeSortCellSize(EmptyMinMaxAABB(), 0.1f, 1), 120);
    EXPECT_EQ(ComputeSortCellSize(MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1000, 500, 0)), 0.1f, 1), 100);
    EXPECT_EQ(ComputeSortCellSize(MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1000, 500, 0)), 0.1f, 300), 300);
    EXPECT_EQ(ComputeSortCellSize(MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0)), 0.1f, 0), 1);
}
}
