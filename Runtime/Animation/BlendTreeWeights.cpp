/*
 * Turns a flat blend tree and its current float parameters into a list of weighted leaf clips and
 * a blended duration. EvaluateBlendTree walks the nodes once in array order: an inner node splits
 * its own weight among its children and stores the products under their node indices, and a leaf
 * with weight is appended to the output. The single pass relies on parents preceding children.
 * Each inner node overwrites the same child arrays of the workspace, so their contents must be
 * used before the next inner node is reached.
 */
#include "Runtime/Animation/BlendTreeWeights.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Animation/Blobs/ClipMuscleConstant.h"
#include "Runtime/Animation/Blobs/ControllerConstant.h"
#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"
#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
const float kInversePi = 0.31830987f;

// The float parameter id names, or 0 when it is missing or not a float.
float ReadFloatParameter(const BlendTreeMemory& memory, uint32_t id)
{
    uint32_t type = kLastType;
    float value = 0.0f;
    // ReadValue has to run first, as it fills in the type that the second test looks at; a
    // parameter of another type counts as missing.
    return ReadValue(memory.m_Parameters, memory.m_Values, id, type, value) && type == kFloatType ? value : 0.0f;
}

float Magnitude(Vector2f v)
{
    return std::sqrt(Dot(v, v));
}

// Divides by the sum, or gives every child the same share when nothing weighs anything.
void NormalizeWeights(float* weights, uint32_t n)
{
    // The sum is finished before the first division because the weights are replaced in place.
    // Weights 1 and 0.5 become 2/3 and 1/3; 0 and 0 become 0.5 each.
    float sum = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
        sum += weights[i];
    for (uint32_t i = 0; i < n; ++i)
        weights[i] = sum > 0.0f ? weights[i] / sum : 1.0f / float(n);
}

// Bound by the gradient band between children i and j in polar space; pairs hold (angle,
// magnitude difference) per child.
float DirectionalPairWeight(const Blend2dDataConstant& data, uint32_t n, const Vector2f* pairs, uint32_t i, uint32_t j, bool inputAtOrigin)
{
    // Pair tables hold n x n records, with the record for child i against neighbour j at i + j *
    // n. Swapping the two would read the opposite vector.
    const uint32_t pair = i + j * n;
    float angle = data.m_ChildPairVectorArray[pair].x;
    const float magnitude = data.m_ChildPairVectorArray[pair].y;
    float e = pairs[i].x;
    // A child at the origin has no direction, so the pair's stored angle is replaced by the other
    // child's angle to the input. With i at the origin its own angle is 0 and the angle term drops
    // out. With the input at the origin all input angles are 0, so the pair's full angle is used
    // instead.
    if (data.m_ChildPositionArray[i] == Vector2f::zero)
        angle = pairs[j].x;
    else if (data.m_ChildPositionArray[j] == Vector2f::zero)
        angle = pairs[i].x;
    else if (angle == 0.0f)
        e = 0.0f;
    else if (inputAtOrigin)
        e = angle;
    // Projects the input's offset from child i onto the step from i to j: 1 at child i, falling to
    // 0 at j. For a centre child and a neighbour at magnitude 1 on the same ray, an input of
    // length 0.5 gives 1 - (1 * 0.5 + 0) / 1 = 0.5.
    return 1.0f - (magnitude * (pairs[i].y * data.m_ChildPairAvgMagInvArray[pair]) + angle * e) / (magnitude * magnitude + angle * angle);
}

void DirectWeights(const BlendTreeNodeConstant& node, const BlendTreeMemory& memory, float* weights)
{
    const BlendDirectDataConstant& data = *node.m_BlendDirectData;
    float total = 0.0f;
    for (uint32_t k = 0; k < node.m_ChildCount; ++k)
    {
        const uint32_t id = data.m_ChildBlendEventIDArray[k];
        const float value = id == kControllerNoIndex ? 0.0f : ReadFloatParameter(memory, id);
        weights[k] = std::max(value, 0.0f);
        total += value;   // a negative parameter still lowers the total
    }
    // Values 0.8 and 0.6 total 1.4 and become about 0.571 and 0.429. A total of 1 or less is left
    // as it is, so direct weights may add up to less than 1.
    if (total > 1.0f && data.m_NormalizedBlendValues)
    {
        for (uint32_t k = 0; k < node.m_ChildCount; ++k)
            weights[k] /= total;
    }
}

float ClipLength(const BlendTreeClipTable& clips, uint32_t clipID)
{
    // Unknown ids and null entries count as length 0, so such a leaf still takes part with its
    // weight but adds nothing to the duration.
    if (clipID >= clips.m_Count || clips.m_Clips[clipID] == nullptr)
        return 0.0f;
    return clips.m_Clips[clipID]->m_StopTime - clips.m_Clips[clipID]->m_StartTime;
}
}

BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t nodeCount, RuntimeBaseAllocator& allocator)
{
    const size_t header = AlignUpRuntime(sizeof(BlendTreeWorkspace), 16);
    // One block holds the header, then the pairs, then the node weights and the child weights: one
    // Vector2f and two floats per node.
    const size_t size = header + size_t(nodeCount) * (2 * sizeof(float) + sizeof(Vector2f));
    uint8_t* block = static_cast<uint8_t*>(allocator.Allocate(size, 16));
    if (block == nullptr)
        return nullptr;
    BlendTreeWorkspace* workspace = new (block) BlendTreeWorkspace();
    workspace->m_Capacity = nodeCount;
    workspace->m_ChildPairs = reinterpret_cast<Vector2f*>(block + header);
    workspace->m_NodeWeights = reinterpret_cast<float*>(workspace->m_ChildPairs + nodeCount);
    workspace->m_ChildWeights = workspace->m_NodeWeights + nodeCount;
    // Starts past the header, otherwise it would wipe the capacity and pointers that were just
    // set.
    memset(block + header, 0, size - header);
    return workspace;
}

void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, RuntimeBaseAllocator& allocator)
{
    // The workspace sits at the start of its block, so freeing it frees the three arrays too.
    allocator.Deallocate(workspace);
}

BlendTreeOutput* CreateBlendTreeOutput(uint32_t nodeCount, RuntimeBaseAllocator& allocator)
{
    const size_t header = AlignUpRuntime(sizeof(BlendTreeOutput), alignof(BlendTreeLeafEntry));
    uint8_t* block = static_cast<uint8_t*>(allocator.Allocate(header + size_t(nodeCount) * sizeof(BlendTreeLeafEntry), 16));
    if (block == nullptr)
        return nullptr;
    BlendTreeOutput* output = new (block) BlendTreeOutput();
    output->m_Capacity = nodeCount;
    output->m_Leaves = reinterpret_cast<BlendTreeLeafEntry*>(block + header);
    // A default entry has clip id 0, which is not the unused mark, so the list says nothing until
    // EvaluateBlendTree has run.
    for (uint32_t i = 0; i < nodeCount; ++i)
        new (&output->m_Leaves[i]) BlendTreeLeafEntry();
    return output;
}

void DestroyBlendTreeOutput(BlendTreeOutput* output, RuntimeBaseAllocator& allocator)
{
    allocator.Deallocate(output);
}

void Blend1dWeights(const float* thresholds, uint32_t n, float x, float* weights)
{
    if (n == 0)
        return;
    // Thresholds must ascend. Clamping gives an input outside the range the full weight of the
    // nearest end child: 7 over thresholds 0, 1, 2 becomes 2.
    x = std::max(thresholds[0], std::min(x, thresholds[n - 1]));
    for (uint32_t i = 0; i < n; ++i)
    {
        const float b = thresholds[i];
        const bool above = x >= b;
        if (above ? i == n - 1 : i == 0)
        {
            weights[i] = 1.0f;
            continue;
        }
        // The neighbouring threshold on the side where x lies; the end children were handled
        // above, so the index stays in range.
        const float d = above ? thresholds[i + 1] : thresholds[i - 1];
        // A child whose neighbour is already passed weighs 0, otherwise its weight falls linearly
        // towards that neighbour. For x = 1.5 over 0, 1, 2: child 0 gets 0, child 1 gets (1.5 - 2)
        // / (1 - 2) = 0.5 and child 2 gets (1.5 - 1) / (2 - 1) = 0.5. Children sharing the
        // threshold that x hits get 1 each, so the weights can add up to more than 1.
        if (above ? d < x : x < d)
            weights[i] = 0.0f;
        else
            weights[i] = b == d ? 1.0f : (x - d) / (b - d);
    }
}

void Blend2dSimpleDirectionalWeights(const Vector2f* positions, uint32_t n, Vector2f input, float* weights)
{
    if (n == 0)
        return;
    // Cleared first because the code below writes only the chosen children and adds to existing
    // values when there is no centre.
    std::fill(weights, weights + n, 0.0f);
    if (n == 1)
    {
        weights[0] = 1.0f;
        return;
    }
    if (input == Vector2f::zero)
    {
        // The origin has no direction to pick sides by, so a child placed there takes everything;
        // without one all children share equally.
        const Vector2f* centre = std::find(positions, positions + n, Vector2f::zero);
        if (centre != positions + n)
            weights[centre - positions] = 1.0f;
        else
            std::fill(weights, weights + n, 1.0f / float(n));
        return;
    }

    int32_t centre = -1;
    int32_t sideA = -1;
    int32_t sideB = -1;
    float bestA = -100000.0f;
    float bestB = -100000.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        if (positions[i] == Vector2f::zero)
        {
            if (centre != -1)
                return;   // two centres: no blend
            centre = int32_t(i);
            continue;
        }
        const Vector2f direction = positions[i] * (1.0f / Magnitude(positions[i]));
        // Only the child's direction is normalised. The input's length scales all the dot products
        // alike, so the largest still marks the smallest angle.
        const float dot = Dot(direction, input);
        const float cross = direction.x * input.y - direction.y * input.x;
        // The sign of the cross product tells on which side of the input the child lies, and the
        // closest child of each side is kept. A child exactly in line with the input has cross 0
        // and goes to side B.
        float& best = cross > 0.0f ? bestA : bestB;
        if (dot > best)
        {
            best = dot;
            (cross > 0.0f ? sideA : sideB) = int32_t(i);
        }
    }

    float c = 1.0f;
    // Stays 0 when one side has no child, so that case skips the triangle just as opposite
    // children do and c remains 1.
    const float det = sideA != -1 && sideB != -1 ? positions[sideA].x * positions[sideB].y - positions[sideA].y * positions[sideB].x : 0.0f;
    // Two opposite children span no triangle with the input: the pair is left out.
    if (det != 0.0f)
    {
        const Vector2f pa = positions[sideA];
        const Vector2f pb = positions[sideB];
        // Solves input = wa * pa + wb * pb; what is missing to 1 goes to the centre. With pa (0,
        // -1), pb (1, 0) and input (0.5, 0), wa is 0, wb is 0.5 and c is 0.5.
        float wa = (pb.y * input.x - pb.x * input.y) / det;
        float wb = (pa.x * input.y - pa.y * input.x) / det;
        c = 1.0f - wa - wb;
        if (c < 0.0f)
        {
            // The input lies beyond the line between the two children, so they are scaled to add
            // up to 1. For (1, 0), (0, 1) and input (2, 2) both start at 2, c at -3, and each ends
            // at 0.5.
            c = 0.0f;
            const float sum = wa + wb;
            wa /= sum;
            wb /= sum;
        }
        else if (c > 1.0f)
        {
            c = 1.0f;
            wa = wb = 0.0f;
        }
        weights[sideA] = wa;
        weights[sideB] = wb;
    }
    if (centre != -1)
        weights[centre] = c;
    else
    {
        // Without a centre child its share is spread over all children, the two sides included. On
        // a ring of four unit axes, input (0.25, 0.25) gives the sides 0.25 + 0.125 and the other
        // two 0.125 each.
        for (uint32_t i = 0; i < n; ++i)
            weights[i] += c / float(n);
    }
}

void Blend2dFreeformDirectionalWeights(const BlendTreeNodeConstant& node, Vector2f* childPairs, Vector2f input, float* weights)
{
    const Blend2dDataConstant& data = *node.m_Blend2dData;
    const uint32_t n = node.m_ChildCount;
    if (n == 0)
        return;
    const float inputMagnitude = Magnitude(input);
    const bool inputAtOrigin = input == Vector2f::zero;
    // All children's pairs are filled before any weight is computed, because a band reads the
    // records of both child and neighbour.
    for (uint32_t i = 0; i < n; ++i)
    {
        const Vector2f position = data.m_ChildPositionArray[i];
        float angle = 0.0f;
        if (!inputAtOrigin && position != Vector2f::zero)
        {
            const float cosine = Dot(position, input) / (Magnitude(position) * inputMagnitude);
            // Rounding can push the cosine slightly past 1 or -1, where acos yields NaN.
            angle = std::acos(std::max(-1.0f, std::min(cosine, 1.0f)));
            if (position.x * input.y - position.y * input.x < 0.0f)
                angle = -angle;
        }
        childPairs[i] = Vector2f(angle, inputMagnitude - data.m_ChildMagnitudeArray[i]);
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        // Starts from the angle alone: 1 in the child's direction, 0.5 at a quarter turn, 0 when
        // opposite. Neighbours can only lower it, so a child with an empty neighbour list keeps
        // this value.
        float weight = 1.0f - std::fabs(childPairs[i].x) * kInversePi;
        const MotionNeighborList& neighbours = data.m_ChildNeighborListArray[i];
        for (uint32_t k = 0; k < neighbours.m_Count; ++k)
        {
            const float h = DirectionalPairWeight(data, n, childPairs, i, neighbours.m_NeighborArray[k], inputAtOrigin);
            if (h <= 0.0f)
            {
                weight = 0.0f;
                break;
            }
            weight = std::min(weight, h);
        }
        weights[i] = weight;
    }
    NormalizeWeights(weights, n);
}

void Blend2dFreeformCartesianWeights(const BlendTreeNodeConstant& node, Vector2f input, float* weights)
{
    const Blend2dDataConstant& data = *node.m_Blend2dData;
    const uint32_t n = node.m_ChildCount;
    if (n == 0)
        return;
    for (uint32_t i = 0; i < n; ++i)
    {
        const Vector2f offset = input - data.m_ChildPositionArray[i];
        float weight = 1.0f;
        const MotionNeighborList& neighbours = data.m_ChildNeighborListArray[i];
        for (uint32_t k = 0; k < neighbours.m_Count; ++k)
        {
            const uint32_t j = neighbours.m_NeighborArray[k];
            if (j == i)
                continue;
            const uint32_t pair = i + j * n;
            // Falls from 1 at the child to 0 at the neighbour. For children at 0 and 1 on the x
            // axis and input 0.25, child 0 gets 1 - 0.25 = 0.75 and child 1 gets 1 - 0.75 = 0.25.
            const float h = 1.0f - Dot(offset, data.m_ChildPairVectorArray[pair]) * data.m_ChildPairAvgMagInvArray[pair];
            if (h < 0.0f)
            {
                weight = 0.0f;
                break;
            }
            weight = std::min(weight, h);
        }
        weights[i] = weight;
    }
    // Every child outside its bands sums to 0: equal shares then, as in the directional variant.
    NormalizeWeights(weights, n);
}

void ComputeBlendNodeWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* childWeights, float x, float y)
{
    const uint32_t n = node.m_ChildCount;
    switch (node.m_BlendType)
    {
    case kBlendTree1d:
        Blend1dWeights(node.m_Blend1dData->m_ChildThresholdArray.Get(), n, x, childWeights);
        break;
    case kBlendTreeSimpleDirectional2d:
        Blend2dSimpleDirectionalWeights(node.m_Blend2dData->m_ChildPositionArray.Get(), n, Vector2f(x, y), childWeights);
        break;
    case kBlendTreeFreeformDirectional2d:
        Blend2dFreeformDirectionalWeights(node, workspace.m_ChildPairs, Vector2f(x, y), childWeights);
        break;
    case kBlendTreeFreeformCartesian2d:
        Blend2dFreeformCartesianWeights(node, Vector2f(x, y), childWeights);
        break;
    default:
        // EvaluateBlendTree sends direct nodes to DirectWeights, so there this branch is reached
        // only for unknown types.
        std::fill(childWeights, childWeights + n, 0.0f);
        break;
    }
}

void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeMemory& memory, BlendTreeOutput& output, BlendTreeWorkspace& workspace, const BlendTreeClipTable& clips)
{
    // Marks the full capacity before any early return, so a refused or empty tree does not leave
    // the leaves of an earlier evaluation behind.
    for (uint32_t i = 0; i < output.m_Capacity; ++i)
        output.m_Leaves[i].m_ClipID = kControllerNoIndex;
    output.m_Duration = 1.0f;
    if (tree.m_NodeCount == 0)
        return;
    if (tree.m_NodeCount > workspace.m_Capacity || tree.m_NodeCount > output.m_Capacity)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Cannot weigh a blend tree of %u nodes with room for %u.", tree.m_NodeCount, std::min(workspace.m_Capacity, output.m_Capacity));
        return;
    }

    // Cleared first, so that a node no parent reached weighs nothing.
    std::fill(workspace.m_NodeWeights, workspace.m_NodeWeights + tree.m_NodeCount, 0.0f);
    // Node 0 is the root, and all other weights derive from it.
    workspace.m_NodeWeights[0] = 1.0f;
    float duration = 0.0f;
    float sum = 0.0f;
    uint32_t used = 0;
    uint32_t leafOrdinal = 0;
    for (uint32_t i = 0; i < tree.m_NodeCount; ++i)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[i];
        const float weight = workspace.m_NodeWeights[i];
        if (node.m_ClipID != kControllerNoIndex)
        {
            if (weight > 0.0f)
            {
                // Each node takes at most one entry, and the capacity check above covers the node
                // count, so this index stays in range.
                BlendTreeLeafEntry& leaf = output.m_Leaves[used++];
                leaf.m_Weight = weight;
                leaf.m_ClipID = node.m_ClipID;
                leaf.m_ReciprocalDuration = node.m_Duration == 0.0f ? 1.0f : 1.0f / node.m_Duration;
                leaf.m_Mirror = node.m_Mirror;
                leaf.m_CycleOffset = node.m_CycleOffset;
                leaf.m_LeafOrdinal = leafOrdinal;
                duration += std::fabs(ClipLength(clips, node.m_ClipID) * node.m_Duration) * weight;
                sum += weight;
            }
            // Counts weightless leaves too, so a leaf keeps its ordinal when parameters change
            // which leaves are listed.
            ++leafOrdinal;
            continue;
        }
        if (node.m_ChildCount == 0)
            continue;
        if (node.m_ChildCount > workspace.m_Capacity)
            continue;   // more children than nodes: a malformed tree, its children weigh nothing
        float* childWeights = workspace.m_ChildWeights;
        if (node.m_BlendType == kBlendTreeDirect)
            DirectWeights(node, memory, childWeights);
        else
        {
            const float x = ReadFloatParameter(memory, node.m_BlendEventID);
            const bool twoDimensional = node.m_BlendType >= kBlendTreeSimpleDirectional2d && node.m_BlendType <= kBlendTreeFreeformCartesian2d;
            const float y = twoDimensional ? ReadFloatParameter(memory, node.m_BlendEventYID) : 0.0f;
            ComputeBlendNodeWeights(node, workspace, childWeights, x, y);
        }
        // Child indices refer to the tree's node array. The weight is assigned, not added, and
        // must land on a later node, as earlier ones have already been visited.
        for (uint32_t k = 0; k < node.m_ChildCount; ++k)
            workspace.m_NodeWeights[node.m_ChildIndices[k]] = childWeights[k] * weight;
    }

    // Leaf weights below 1 are divided out: a weighted duration of 1.5 over a sum of 0.5 gives 3.
    // A sum above 1 is not, so the duration then grows with it.
    if (sum == 0.0f)
        output.m_Duration = 1.0f;
    else
        output.m_Duration = sum < 1.0f ? duration / sum : duration;
}
