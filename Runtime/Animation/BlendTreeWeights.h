#pragma once

#include <cstdint>

#include "Runtime/Math/Vector2f.h"

struct BlendTreeConstant;
struct BlendTreeNodeConstant;
struct ClipMuscleConstant;
struct ValueArray;
struct ValueArrayConstant;
class RuntimeBaseAllocator;

// Blend trees turned into weighted leaf motions. A tree is a flat node array in which every parent
// precedes its children; inner nodes weigh their children by one or two float parameters, leaves
// name a clip of the controller's clip table. Evaluation allocates nothing: the workspace and the
// output are made once per motion set, sized by the largest node count they serve.

enum BlendTreeType : uint32_t
{
    kBlendTree1d = 0,
    kBlendTreeSimpleDirectional2d = 1,
    kBlendTreeFreeformDirectional2d = 2,
    kBlendTreeFreeformCartesian2d = 3,
    kBlendTreeDirect = 4,
};

// Where the blend parameters are read: the parameter layout and its current values.
struct BlendTreeMemory
{
    const ValueArrayConstant* m_Parameters = nullptr;
    const ValueArray* m_Values = nullptr;
};

// The controller's clips by clip id; an entry may be null (a clip without a compiled constant).
struct BlendTreeClipTable
{
    const ClipMuscleConstant* const* m_Clips = nullptr;
    uint32_t m_Count = 0;
};

// Scratch of one evaluation, m_Capacity entries each.
struct BlendTreeWorkspace
{
    uint32_t m_Capacity = 0;
    float* m_NodeWeights = nullptr;
    float* m_ChildWeights = nullptr;
    Vector2f* m_ChildPairs = nullptr;   // per child: angle and magnitude difference
};

struct BlendTreeLeafEntry
{
    float m_Weight = 0.0f;
    uint32_t m_ClipID = 0;              // 0xFFFFFFFF: unused entry (the used ones come first)
    float m_ReciprocalDuration = 1.0f;  // 1 / the leaf's m_Duration, 1 when that is 0
    bool m_Mirror = false;
    float m_CycleOffset = 0.0f;
    uint32_t m_LeafOrdinal = 0;         // position among all leaves of the tree, in node order
};

struct BlendTreeOutput
{
    uint32_t m_Capacity = 0;
    float m_Duration = 0.0f;            // the weighted duration of the blend
    BlendTreeLeafEntry* m_Leaves = nullptr;
};

// One block each; null when the allocator has no room. Destroy accepts null.
BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t nodeCount, RuntimeBaseAllocator& allocator);
void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, RuntimeBaseAllocator& allocator);
BlendTreeOutput* CreateBlendTreeOutput(uint32_t nodeCount, RuntimeBaseAllocator& allocator);
void DestroyBlendTreeOutput(BlendTreeOutput* output, RuntimeBaseAllocator& allocator);

// Fills output with the leaves of positive weight and the blended duration (1 when no leaf
// weighs anything). A tree larger than the workspace or the output is an error and yields no
// leaves and duration 1. A missing blend parameter reads as 0.
void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeMemory& memory, BlendTreeOutput& output, BlendTreeWorkspace& workspace, const BlendTreeClipTable& clips);

// The weights of node's children at (x, y) into childWeights (one per child). Direct nodes, and
// types this code does not know, get 0 for every child: their weights come from parameters.
void ComputeBlendNodeWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* childWeights, float x, float y);

// The per-kind rules; children count n, weights written to weights[0..n-1].
void Blend1dWeights(const float* thresholds, uint32_t n, float x, float* weights);
void Blend2dSimpleDirectionalWeights(const Vector2f* positions, uint32_t n, Vector2f input, float* weights);
void Blend2dFreeformDirectionalWeights(const BlendTreeNodeConstant& node, Vector2f* childPairs, Vector2f input, float* weights);
void Blend2dFreeformCartesianWeights(const BlendTreeNodeConstant& node, Vector2f input, float* weights);
