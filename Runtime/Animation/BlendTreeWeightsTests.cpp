/*
 * Checks blend weights at two levels: the rules for single nodes, called directly with small
 * hand-computed layouts, and whole trees run through EvaluateBlendTree. TreeBuilder creates nodes,
 * parameters, workspace and output in one allocator, so what it hands out is usable only while the
 * builder lives. Nodes refer to their children by index, which is the position in the list later
 * given to Tree, and parents must come first there. ExpectWeights and UsedLeaves turn the raw
 * arrays into something comparable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "Runtime/Animation/BlendTreeWeights.h"
#include "Runtime/Animation/Blobs/ChainedAllocator.h"
#include "Runtime/Animation/Blobs/ClipMuscleConstant.h"
#include "Runtime/Animation/Blobs/ControllerConstant.h"
#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Testing/LogRecorder.h"

using anvora::memory::ChainedAllocator;

namespace
{
// Builds blend trees, parameters and the evaluation records in one allocator.
class TreeBuilder
{
public:
    template<class T>
    T* Values(std::initializer_list<T> values)
    {
        // One element more than needed, so an empty list still asks for a block of non-zero size.
        T* stored = static_cast<T*>(m_Allocator.Allocate(sizeof(T) * (values.size() + 1), 16));
        std::copy(values.begin(), values.end(), stored);
        return stored;
    }

    // A set clip id is what makes the evaluation treat the node as a leaf; its children are then
    // not looked at.
    BlendTreeNodeConstant* Leaf(uint32_t clipID, float duration = 1.0f)
    {
        BlendTreeNodeConstant* node = NewRuntimeRecord<BlendTreeNodeConstant>(m_Allocator, 8);
        node->m_ClipID = clipID;
        node->m_Duration = duration;
        return node;
    }
    // Give one threshold per child, in ascending order, as the weighting reads as many thresholds
    // as there are children.
    BlendTreeNodeConstant* Blend1d(uint32_t parameter, std::initializer_list<uint32_t> children, std::initializer_list<float> thresholds)
    {
        BlendTreeNodeConstant* node = Inner(kBlendTree1d, children);
        node->m_BlendEventID = parameter;
        node->m_Blend1dData.Set(NewRuntimeRecord<Blend1dDataConstant>(m_Allocator, 8));
        node->m_Blend1dData->m_ChildCount = uint32_t(thresholds.size());
        node->m_Blend1dData->m_ChildThresholdArray.Set(Values(thresholds));
        return node;
    }
    // Parameters pair up with children by position, and kControllerNoIndex leaves a child without
    // one.
    BlendTreeNodeConstant* Direct(std::initializer_list<uint32_t> children, std::initializer_list<uint32_t> parameters, bool normalized)
    {
        BlendTreeNodeConstant* node = Inner(kBlendTreeDirect, children);
        node->m_BlendDirectData.Set(NewRuntimeRecord<BlendDirectDataConstant>(m_Allocator, 8));
        node->m_BlendDirectData->m_ChildCount = uint32_t(parameters.size());
        node->m_BlendDirectData->m_ChildBlendEventIDArray.Set(Values(parameters));
        node->m_BlendDirectData->m_NormalizedBlendValues = normalized;
        return node;
    }
    // Two-dimensional data over the positions; pair records and neighbour lists added by Pair.
    BlendTreeNodeConstant* Blend2d(uint32_t type, std::vector<Vector2f> positions, std::vector<float> magnitudes = {})
    {
        const uint32_t n = uint32_t(positions.size());
        BlendTreeNodeConstant* node = Inner(type, {});
        // Inner got no child indices, so the count is set by hand. Such a node suits the direct
        // calls to the 2D rules but not an evaluation inside a tree, which needs the indices.
        node->m_ChildCount = n;
        Blend2dDataConstant* data = NewRuntimeRecord<Blend2dDataConstant>(m_Allocator, 8);
        node->m_Blend2dData.Set(data);
        data->m_ChildPositionCount = n;
        data->m_ChildPositionArray.Set(Copy(positions));
        data->m_ChildMagnitudeCount = uint32_t(magnitudes.size());
        // Only the directional rule reads magnitudes, so cartesian nodes may leave them empty.
        data->m_ChildMagnitudeArray.Set(Copy(magnitudes));
        data->m_ChildPairVectorCount = data->m_ChildPairAvgMagInvCount = n * n;
        data->m_ChildPairVectorArray.Set(Copy(std::vector<Vector2f>(n * n, Vector2f::zero)));
        data->m_ChildPairAvgMagInvArray.Set(Copy(std::vector<float>(n * n, 0.0f)));
        data->m_ChildNeighborListCount = n;
        MotionNeighborList* lists = NewArray<MotionNeighborList>(n);
        data->m_ChildNeighborListArray.Set(lists);
        // Each list has room for n neighbours and is filled by Pair, so a child can be given at
        // most n of them.
        for (uint32_t i = 0; i < n; ++i)
            lists[i].m_NeighborArray.Set(static_cast<uint32_t*>(m_Allocator.Allocate(sizeof(uint32_t) * n, 4)));
        return node;
    }
    // Makes j a neighbour of i with the pair record (vector, inverse magnitude).
    static void Pair(BlendTreeNodeConstant& node, uint32_t i, uint32_t j, Vector2f vector, float inverse)
    {
        Blend2dDataConstant& data = *node.m_Blend2dData;
        // Uses the same i + j * n layout as the weighting code. With two children, pair (0, 1) is
        // record 2 and pair (1, 0) is record 1.
        data.m_ChildPairVectorArray[i + j * node.m_ChildCount] = vector;
        data.m_ChildPairAvgMagInvArray[i + j * node.m_ChildCount] = inverse;
        MotionNeighborList& list = data.m_ChildNeighborListArray[i];
        list.m_NeighborArray[list.m_Count++] = j;
    }

    BlendTreeConstant& Tree(std::initializer_list<BlendTreeNodeConstant*> nodes)
    {
        BlendTreeConstant* tree = NewRuntimeRecord<BlendTreeConstant>(m_Allocator, 8);
        OffsetPtr<BlendTreeNodeConstant>* slots = NewArray<OffsetPtr<BlendTreeNodeConstant> >(uint32_t(nodes.size()));
        uint32_t i = 0;
        // The position in the list becomes the node index that the parents' child lists refer to.
        for (BlendTreeNodeConstant* node : nodes)
            slots[i++].Set(node);
        tree->m_NodeCount = uint32_t(nodes.size());
        tree->m_NodeArray.Set(slots);
        return *tree;
    }

    // Float parameters with ids 1, 2, ... and the given values.
    BlendTreeMemory Parameters(std::initializer_list<float> values)
    {
        ValueArrayConstant* constant = CreateValueArrayConstant(kFloatType, uint32_t(values.size()), m_Allocator);
        ValueArray* array = CreateValueArray(constant, m_Allocator);
        uint32_t i = 0;
        for (float value : values)
        {
            // Ids are the position plus one, so the first value is read through parameter 1.
            constant->m_ValueArray[i].m_ID = i + 1;
            array->m_FloatValues[i++] = value;
        }
        return BlendTreeMemory { constant, array };
    }

    BlendTreeWorkspace& Workspace(uint32_t capacity) { return *CreateBlendTreeWorkspace(capacity, m_Allocator); }
    BlendTreeOutput& Output(uint32_t capacity) { return *CreateBlendTreeOutput(capacity, m_Allocator); }

private:
    BlendTreeNodeConstant* Inner(uint32_t type, std::initializer_list<uint32_t> children)
    {
        BlendTreeNodeConstant* node = NewRuntimeRecord<BlendTreeNodeConstant>(m_Allocator, 8);
        node->m_BlendType = type;
        node->m_ChildCount = uint32_t(children.size());
        node->m_ChildIndices.Set(Values(children));
        return node;
    }
    // Default records; offset pointers cannot be copied in.
    template<class T>
    T* NewArray(uint32_t n)
    {
        T* stored = static_cast<T*>(m_Allocator.Allocate(sizeof(T) * (n + 1), 16));
        // Each record is constructed in its final place and its pointers are set afterwards; the
        // spare element is left unconstructed.
        for (uint32_t i = 0; i < n; ++i)
            new (&stored[i]) T();
        return stored;
    }
    template<class T>
    T* Copy(const std::vector<T>& values)
    {
        T* stored = static_cast<T*>(m_Allocator.Allocate(sizeof(T) * (values.size() + 1), 16));
        std::copy(values.begin(), values.end(), stored);
        return stored;
    }

    // Nothing is released one by one; the records are meant to last as long as this member.
    ChainedAllocator m_Allocator { 8192, kMemAnimation };
};

void ExpectWeights(const std::vector<float>& expected, const float* weights)
{
    // Compares only as many weights as are expected, so the array behind the pointer may be
    // longer.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(expected[i], weights[i], 1e-5f) << "child " << i;
}

struct LeafSeen
{
    uint32_t clip;
    float weight;
    uint32_t ordinal;
};

std::vector<LeafSeen> UsedLeaves(const BlendTreeOutput& output)
{
    std::vector<LeafSeen> leaves;
    // Stops at the first unused entry, which is enough because the evaluation packs the used ones
    // at the front.
    for (uint32_t i = 0; i < output.m_Capacity && output.m_Leaves[i].m_ClipID != kControllerNoIndex; ++i)
        leaves.push_back({ output.m_Leaves[i].m_ClipID, output.m_Leaves[i].m_Weight, output.m_Leaves[i].m_LeafOrdinal });
    return leaves;
}
}

TEST(BlendTreeWeights, OneDimensionalWeightsTheTwoThresholdsAroundTheClampedParameter)
{
    const float thresholds[] = { 0.0f, 1.0f, 2.0f };
    const struct { float x; std::vector<float> weights; } cases[] = {
        { 1.5f, { 0.0f, 0.5f, 0.5f } },
        { -3.0f, { 1.0f, 0.0f, 0.0f } },
        { 1.0f, { 0.0f, 1.0f, 0.0f } },
        { 7.0f, { 0.0f, 0.0f, 1.0f } },
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.x);
        // Preset to a value that is no valid weight, so a child the function fails to write shows
        // up.
        float weights[3] = { -1.0f, -1.0f, -1.0f };
        Blend1dWeights(thresholds, 3, test.x, weights);
        ExpectWeights(test.weights, weights);
    }
    // Children 1 and 2 share threshold 1 and both get the full weight, so this result adds up to 2
    // and is not normalised.
    const float equal[] = { 0.0f, 1.0f, 1.0f };
    float weights[3];
    Blend1dWeights(equal, 3, 1.0f, weights);
    ExpectWeights({ 0.0f, 1.0f, 1.0f }, weights);
}

TEST(BlendTreeWeights, SimpleDirectionalBlendsTheTwoNearestSidesAndTheCentre)
{
    // The cases with n = 3 leave out the last position. With all four, input (0.5, 0) picks (1, 0)
    // on one side and (0, -1) on the other; the latter ends at weight 0 and the centre keeps the
    // other half.
    const Vector2f axes[] = { Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), Vector2f(0.0f, 1.0f), Vector2f(0.0f, -1.0f) };
    const Vector2f ring[] = { Vector2f(1.0f, 0.0f), Vector2f(0.0f, 1.0f), Vector2f(-1.0f, 0.0f), Vector2f(0.0f, -1.0f) };
    const Vector2f twoCentres[] = { Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f) };
    // The two directions are parallel, so their determinant is 0; the whole weight counts as the
    // centre's and, with no centre child, is split in two.
    const Vector2f opposite[] = { Vector2f(1.0f, 0.0f), Vector2f(-1.0f, 0.0f) };
    const struct { const char* name; const Vector2f* positions; uint32_t n; Vector2f input; std::vector<float> weights; } cases[] = {
        { "between two sides", axes, 3, Vector2f(0.5f, 0.5f), { 0.0f, 0.5f, 0.5f } },
        { "halfway to one side", axes, 4, Vector2f(0.5f, 0.0f), { 0.5f, 0.5f, 0.0f, 0.0f } },
        { "beyond the sides", axes, 3, Vector2f(2.0f, 2.0f), { 0.0f, 0.5f, 0.5f } },
        { "at the centre", axes, 3, Vector2f(0.0f, 0.0f), { 1.0f, 0.0f, 0.0f } },
        { "at the centre of a ring", ring, 4, Vector2f(0.0f, 0.0f), { 0.25f, 0.25f, 0.25f, 0.25f } },
        { "two centres", twoCentres, 3, Vector2f(1.0f, 0.0f), { 0.0f, 0.0f, 0.0f } },
        { "opposite sides", opposite, 2, Vector2f(0.0f, 1.0f), { 0.5f, 0.5f } },
        { "one child", ring, 1, Vector2f(3.0f, 1.0f), { 1.0f } },
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        float weights[4] = { -1.0f, -1.0f, -1.0f, -1.0f };
        Blend2dSimpleDirectionalWeights(test.positions, test.n, test.input, weights);
        ExpectWeights(test.weights, weights);
    }
}

TEST(BlendTreeWeights, FreeformDirectionalWeighsAnglesAndMagnitudeBands)
{
    TreeBuilder b;
    Vector2f pairs[2];
    float weights[2];
    // A centre and one child of magnitude 1 on the x axis: the magnitude band alone decides.
    BlendTreeNodeConstant* radial = b.Blend2d(kBlendTreeFreeformDirectional2d, { Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f) }, { 0.0f, 1.0f });
    // The vector's y is the magnitude step from the first child to the second, so the reverse pair
    // has the opposite sign.
    TreeBuilder::Pair(*radial, 0, 1, Vector2f(0.0f, 1.0f), 1.0f);
    TreeBuilder::Pair(*radial, 1, 0, Vector2f(0.0f, -1.0f), 1.0f);
    Blend2dFreeformDirectionalWeights(*radial, pairs, Vector2f(0.0f, 0.0f), weights);
    ExpectWeights({ 1.0f, 0.0f }, weights);
    // Child 0 is 0.5 longer than its own magnitude and gets 1 - 0.5; child 1 is 0.5 short and gets
    // 1 - (-1 * -0.5), also 0.5.
    Blend2dFreeformDirectionalWeights(*radial, pairs, Vector2f(0.5f, 0.0f), weights);
    ExpectWeights({ 0.5f, 0.5f }, weights);
    Blend2dFreeformDirectionalWeights(*radial, pairs, Vector2f(1.0f, 0.0f), weights);
    ExpectWeights({ 0.0f, 1.0f }, weights);

    // Two children a quarter turn apart, without neighbours: the angle alone decides.
    BlendTreeNodeConstant* angular = b.Blend2d(kBlendTreeFreeformDirectional2d, { Vector2f(1.0f, 0.0f), Vector2f(0.0f, 1.0f) }, { 1.0f, 1.0f });
    // The input is 45 degrees from both children, so each starts at 1 - 0.25 = 0.75 and
    // normalising makes that 0.5.
    Blend2dFreeformDirectionalWeights(*angular, pairs, Vector2f(1.0f, 1.0f), weights);
    ExpectWeights({ 0.5f, 0.5f }, weights);
    // Angles of 0 and 90 degrees give 1 and 0.5, which normalise to 2/3 and 1/3. The input's
    // length of 2 has no effect without neighbours.
    Blend2dFreeformDirectionalWeights(*angular, pairs, Vector2f(2.0f, 0.0f), weights);
    ExpectWeights({ 2.0f / 3.0f, 1.0f / 3.0f }, weights);
    EXPECT_NEAR(-1.5707964f, pairs[1].x, 1e-5f);   // the second child lies clockwise of the input
    // Input length 2 minus the child's magnitude 1.
    EXPECT_NEAR(1.0f, pairs[1].y, 1e-5f);
}

TEST(BlendTreeWeights, FreeformCartesianSharesEquallyWhenEveryChildWeighsNothing)
{
    TreeBuilder b;
    float weights[2];
    BlendTreeNodeConstant* node = b.Blend2d(kBlendTreeFreeformCartesian2d, { Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f) });
    TreeBuilder::Pair(*node, 0, 1, Vector2f(1.0f, 0.0f), 1.0f);
    TreeBuilder::Pair(*node, 1, 0, Vector2f(-1.0f, 0.0f), 1.0f);
    // If this record were used, the input at 3 would give child 1 a band of 1 - 2 * 5 = -9 and
    // take away its weight, and the second expectation below would fail.
    TreeBuilder::Pair(*node, 1, 1, Vector2f(5.0f, 0.0f), 1.0f);   // a child is never its own band
    Blend2dFreeformCartesianWeights(*node, Vector2f(0.25f, 0.0f), weights);
    ExpectWeights({ 0.75f, 0.25f }, weights);
    // Child 0 gets 1 - 3 = -2 and drops out. Child 1's band is 1 + 2 = 3, but its weight starts at
    // 1 and can only be lowered.
    Blend2dFreeformCartesianWeights(*node, Vector2f(3.0f, 0.0f), weights);
    ExpectWeights({ 0.0f, 1.0f }, weights);

    // Bands that leave no child any weight.
    node->m_Blend2dData->m_ChildPairVectorArray[1] = Vector2f(1.0f, 0.0f);
    // Record 1 is child 1 against child 0, now pointing the wrong way. At input 2 child 0 gets 1 -
    // 2 = -1 and child 1 gets 1 - 1 = 0, so nothing weighs anything.
    Blend2dFreeformCartesianWeights(*node, Vector2f(2.0f, 0.0f), weights);
    ExpectWeights({ 0.5f, 0.5f }, weights);
}

TEST(BlendTreeWeights, DirectWeightsNormaliseOnlyATotalAboveOne)
{
    // The first two cases total 1.4 and differ only in the flag. In the third, -0.5 brings the
    // total down to 0.9, so nothing is divided, and the negative child itself is held at 0.
    const struct { const char* name; std::initializer_list<float> values; bool normalized; std::vector<float> weights; } cases[] = {
        { "normalised", { 0.8f, 0.6f, 0.0f }, true, { 0.8f / 1.4f, 0.6f / 1.4f, 0.0f } },
        { "not normalised", { 0.8f, 0.6f, 0.0f }, false, { 0.8f, 0.6f, 0.0f } },
        { "a negative value lowers the total", { 0.8f, 0.6f, -0.5f }, true, { 0.8f, 0.6f, 0.0f } },
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        TreeBuilder b;
        BlendTreeMemory parameters = b.Parameters(test.values);
        // The fourth child names no parameter.
        BlendTreeConstant& tree = b.Tree({ b.Direct({ 1, 2, 3, 4 }, { 1, 2, 3, kControllerNoIndex }, test.normalized), b.Leaf(0), b.Leaf(1), b.Leaf(2), b.Leaf(3) });
        // Kept in a variable because the weights are read from it afterwards. The root is the only
        // inner node, so m_ChildWeights still holds its result.
        BlendTreeWorkspace& workspace = b.Workspace(5);
        EvaluateBlendTree(tree, parameters, b.Output(5), workspace, {});
        ExpectWeights(test.weights, workspace.m_ChildWeights);
        EXPECT_EQ(0.0f, workspace.m_ChildWeights[3]);
    }
}

TEST(BlendTreeWeights, TreeListsWeightedLeavesWithOrdinalsAndTheBlendedDuration)
{
    TreeBuilder b;
    ClipMuscleConstant shortClip;
    shortClip.m_StopTime = 2.0f;
    ClipMuscleConstant longClip;
    longClip.m_StartTime = 1.0f;
    longClip.m_StopTime = 5.0f;
    // Clip 0 has no constant. Clip 1 is 2 long and clip 2 is 5 - 1 = 4 long.
    const ClipMuscleConstant* table[] = { nullptr, &shortClip, &longClip };
    BlendTreeNodeConstant* mirrored = b.Leaf(2, 2.0f);
    mirrored->m_Mirror = true;
    mirrored->m_CycleOffset = 0.25f;
    // At parameter 1.5 the first leaf weighs 0 and the other two 0.5 each. The first is not listed
    // but still counts, so the listed leaves have ordinals 1 and 2.
    BlendTreeConstant& tree = b.Tree({ b.Blend1d(1, { 1, 2, 3 }, { 0.0f, 1.0f, 2.0f }), b.Leaf(0), b.Leaf(1, 0.0f), mirrored });
    BlendTreeOutput& output = b.Output(4);
    EvaluateBlendTree(tree, b.Parameters({ 1.5f }), output, b.Workspace(4), { table, 3 });

    const std::vector<LeafSeen> leaves = UsedLeaves(output);
    ASSERT_EQ(2u, leaves.size());
    EXPECT_EQ(1u, leaves[0].clip);
    EXPECT_EQ(1u, leaves[0].ordinal);
    EXPECT_FLOAT_EQ(0.5f, leaves[0].weight);
    EXPECT_EQ(1.0f, output.m_Leaves[0].m_ReciprocalDuration);   // a leaf duration of 0
    EXPECT_EQ(2u, leaves[1].clip);
    EXPECT_EQ(2u, leaves[1].ordinal);
    EXPECT_EQ(0.5f, output.m_Leaves[1].m_ReciprocalDuration);
    EXPECT_TRUE(output.m_Leaves[1].m_Mirror);
    EXPECT_EQ(0.25f, output.m_Leaves[1].m_CycleOffset);
    // |2 x 0| x 0.5 + |4 x 2| x 0.5
    EXPECT_FLOAT_EQ(4.0f, output.m_Duration);

    // Clip ids past the table weigh in with length 0.
    EvaluateBlendTree(tree, b.Parameters({ 1.5f }), output, b.Workspace(4), { table, 2 });
    EXPECT_FLOAT_EQ(0.0f, output.m_Duration);
}

TEST(BlendTreeWeights, DurationIsDividedByALeafWeightBelowOneAndIsOneWithoutWeightedLeaves)
{
    TreeBuilder b;
    ClipMuscleConstant clip;
    clip.m_StopTime = 3.0f;
    const ClipMuscleConstant* table[] = { &clip };
    // Normalising is on but acts only above a total of 1, so the single leaf keeps its weight of
    // 0.5.
    BlendTreeConstant& tree = b.Tree({ b.Direct({ 1 }, { 1 }, true), b.Leaf(0) });
    BlendTreeOutput& output = b.Output(2);
    BlendTreeWorkspace& workspace = b.Workspace(2);
    EvaluateBlendTree(tree, b.Parameters({ 0.5f }), output, workspace, { table, 1 });
    EXPECT_FLOAT_EQ(3.0f, output.m_Duration);   // 1.5 weighted, over a sum of 0.5
    // A parameter of 0 leaves the leaf without weight, so it is not listed and the duration falls
    // back to 1.
    EvaluateBlendTree(tree, b.Parameters({ 0.0f }), output, workspace, { table, 1 });
    EXPECT_EQ(1.0f, output.m_Duration);
    EXPECT_TRUE(UsedLeaves(output).empty());
    // A tree without nodes returns early, after the output has been reset.
    EvaluateBlendTree(b.Tree({}), b.Parameters({}), output, workspace, {});
    EXPECT_EQ(1.0f, output.m_Duration);
}

TEST(BlendTreeWeights, NodeWithoutItsParameterWeighsAsForZeroInsteadOfReusingTheLastWeights)
{
    TreeBuilder b;
    // The root gives 0.75 and 0.25; the inner node's parameter 7 does not exist.
    BlendTreeConstant& tree = b.Tree({ b.Blend1d(1, { 1, 2 }, { 0.0f, 1.0f }), b.Blend1d(7, { 3, 4 }, { 0.0f, 1.0f }), b.Leaf(9), b.Leaf(0), b.Leaf(1) });
    BlendTreeOutput& output = b.Output(5);
    // The missing parameter reads as 0, which gives the inner node's first child everything: 0.75
    // * 1 for clip 0 and nothing for clip 1. Reusing the root's 0.75 and 0.25 would have listed a
    // third leaf.
    EvaluateBlendTree(tree, b.Parameters({ 0.25f }), output, b.Workspace(5), {});
    const std::vector<LeafSeen> leaves = UsedLeaves(output);
    ASSERT_EQ(2u, leaves.size());
    // Clip 9 comes first because leaves are listed in node order, and it sits at node 2, ahead of
    // the inner node's children.
    EXPECT_EQ(9u, leaves[0].clip);
    EXPECT_FLOAT_EQ(0.25f, leaves[0].weight);
    EXPECT_EQ(0u, leaves[1].clip);
    EXPECT_FLOAT_EQ(0.75f, leaves[1].weight);
}

TEST(BlendTreeWeights, TreeLargerThanItsRecordsIsAnErrorWithNoLeaves)
{
    TreeBuilder b;
    BlendTreeConstant& tree = b.Tree({ b.Direct({ 1, 2 }, { 1, 1 }, false), b.Leaf(0), b.Leaf(1) });
    // Room for two against three nodes. The workspace below is large enough, so the output alone
    // triggers the error.
    BlendTreeOutput& output = b.Output(2);
    // Must exist before the evaluation to catch the error it logs.
    LogRecorder log;
    EvaluateBlendTree(tree, b.Parameters({ 1.0f }), output, b.Workspace(3), {});
    EXPECT_EQ(1u, log.OfType(kLogTypeError).size());
    EXPECT_TRUE(UsedLeaves(output).empty());
    EXPECT_EQ(1.0f, output.m_Duration);
}
