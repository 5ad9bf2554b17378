// World values of transforms stored in their tree's flat hierarchy block, against the same math
// over heap node objects that chase parent pointers. Cases: the world position and local-to-world
// matrix of the leaf of a 64-deep chain, read through its Transform; and of all 10,000 transforms
// of a wide tree (a root with 99 children of 100 leaves each, plus one, the leaves attached to the
// branches in turn), read the way systems read many transforms: through a transform access array
// ordered by SortTransformAccessOrder. The heap nodes are visited in the order they were allocated,
// their most favourable order. The same 10,000 read one Transform object at a time, in creation
// order, are measured too. Nothing is cached on either side.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Float4.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformAccessArray.h"
#include "Runtime/Transform/TransformJobUtilities.h"

namespace
{
// The wide tree adds up as 1 root + 99 branches + 9,900 leaves = 10,000.
constexpr int kChainDepth = 64;
constexpr int kWideCount = 10000;
constexpr int kWideBranches = 99;

// The pointer-chasing baseline: one heap object per transform, holding the same three
// four-float vectors and running the same per-level math as the hierarchy.
struct HeapNode
{
    // Null marks the root and ends the upward walks. The pointer does not own the parent;
    // Trees::heapStorage does.
    HeapNode* parent = nullptr;
    TransformTRS local;
};

// A node's local position is already in its parent's space, so the walk starts at the parent, and
// the node's own rotation and scale play no part. For a root the loop is skipped and the local
// position is the result.
Vector3f HeapWorldPosition(const HeapNode* node)
{
    Float4 p = node->local.position;
    for (const HeapNode* a = node->parent; a != nullptr; a = a->parent)
        p = ApplyLocalTRS(a->local, p);
    return Vector3f(p[0], p[1], p[2]);
}

void HeapLocalToWorld(const HeapNode* node, Matrix4x4f& matrix)
{
    TransformAffineColumns columns = LevelColumns(node->local);
    // The ancestor goes on the left: the accumulated columns map into its child space, and its own
    // matrix carries them one level further up. Swapping the operands would give a different
    // matrix, since the product is not commutative.
    for (const HeapNode* a = node->parent; a != nullptr; a = a->parent)
        columns = MultiplyColumns(LevelColumns(a->local), columns);
    // A raw copy, so the four columns must lie one after another in the same layout as m_Data.
    memcpy(matrix.m_Data, columns.column, sizeof(matrix.m_Data));
}

// Deterministic, varied local poses.
void PoseOf(int i, Vector3f& position, Quaternionf& rotation, Vector3f& scale)
{
    // The remainders give short cycles of different length, so neighbouring nodes differ: i = 8
    // gives (0.01, 0.06, 0.06). The whole pose repeats after 420 values of i.
    position = Vector3f(0.01f * (i % 7), 0.02f * (i % 5), 0.03f * (i % 3));
    const float s = 0.05f * (i % 4);
    // Chosen so that s² + c² = 1, which keeps the quaternion at unit length. The largest s, 0.15,
    // pairs with c of about 0.9887, a turn of roughly 17 degrees about Y.
    const float c = std::sqrt(1.0f - s * s);
    rotation = Quaternionf(0.0f, s, 0.0f, c);
    // Stays close to 1 so that a deep chain does not grow out of range: 32 of the 64 chain levels
    // scale by 1.001, at most about 3% in total.
    scale = Vector3f(1.0f + 0.001f * (i % 2), 1.0f, 1.0f);
}

// Both versions of the two trees. The entries of wide and heapWide at the same position describe
// the same node, and the raw HeapNode pointers point into heapStorage, which owns the nodes.
// Holding each one through unique_ptr keeps its address valid when that vector grows.
struct Trees
{
    std::vector<GameObject*> roots;
    Transform* chainLeaf = nullptr;
    std::vector<Transform*> wide;
    TransformAccessArray wideArray;
    std::vector<TransformAccess> wideAccesses;  // wideArray's accesses in hierarchy and slot order

    std::vector<std::unique_ptr<HeapNode>> heapStorage;
    HeapNode* heapChainLeaf = nullptr;
    std::vector<HeapNode*> heapWide;
};

// Set by BuildTrees and cleared by DestroyTrees. The benchmarks dereference it without a check, so
// they can run only between the two.
Trees* s_Trees = nullptr;

// The pose is written after parenting and as local values, so the node ends up with exactly what
// PoseOf returned, whatever SetParent did to it before.
Transform* NewTransform(Transform* parent, int i)
{
    GameObject* gameObject = CreateGameObject("Node", "Transform", nullptr);
    Transform* transform = gameObject->QueryTransform();
    if (parent != nullptr)
        transform->SetParent(parent, false);
    Vector3f position, scale;
    Quaternionf rotation;
    PoseOf(i, position, rotation, scale);
    transform->SetLocalPosition(position);
    transform->SetLocalRotation(rotation);
    transform->SetLocalScale(scale);
    return transform;
}

// Takes its pose from the same PoseOf(i) as NewTransform, so calling both with equal i and
// matching parents gives equal nodes. The fourth lane of position and scale is zero padding; the
// rotation uses all four.
HeapNode* NewHeapNode(Trees& trees, HeapNode* parent, int i)
{
    trees.heapStorage.push_back(std::make_unique<HeapNode>());
    HeapNode* node = trees.heapStorage.back().get();
    node->parent = parent;
    Vector3f position, scale;
    Quaternionf rotation;
    PoseOf(i, position, rotation, scale);
    node->local.position = Float4{position.x, position.y, position.z, 0.0f};
    node->local.rotation = Float4{rotation.x, rotation.y, rotation.z, rotation.w};
    node->local.scale = Float4{scale.x, scale.y, scale.z, 0.0f};
    return node;
}

// What a system does before scheduling work over many transforms: its accesses, ordered by
// hierarchy and slot.
void BuildAccessArray(Trees& trees)
{
    // An access names a hierarchy and an index inside it, so these are gathered after the tree is
    // complete. Adding or moving nodes later would call for gathering them again.
    for (Transform* transform : trees.wide)
        trees.wideArray.AddTransform(transform->GetTransformAccess());
    const uint32_t count = trees.wideArray.GetLength();
    // Sorting works on a copy, which leaves wideArray's own list in the order of insertion.
    trees.wideAccesses.assign(trees.wideArray.GetAccesses(), trees.wideArray.GetAccesses() + count);
    std::vector<uint32_t> order(count);
    // Both functions take raw pointers and a count, so order must already have its full size. The
    // first works out the order and the second applies it to the accesses.
    SortTransformAccessOrder(trees.wideAccesses.data(), order.data(), count);
    ApplyTransformAccessOrder(order.data(), trees.wideAccesses.data(), count);
}

// Builds each engine node and its heap twin side by side, with the same index and the
// corresponding parent, so both sides compute over the same shape and poses.
void BuildTrees()
{
    Trees& trees = *(s_Trees = new Trees());
    Transform* chain = NewTransform(nullptr, 0);
    trees.roots.push_back(chain->GetGameObjectPtr());
    HeapNode* heapChain = NewHeapNode(trees, nullptr, 0);
    // Starts at 1 because the root above is the first level, which makes the leaf the 64th.
    for (int i = 1; i < kChainDepth; ++i)
    {
        chain = NewTransform(chain, i);
        heapChain = NewHeapNode(trees, heapChain, i);
    }
    trees.chainLeaf = chain;
    trees.heapChainLeaf = heapChain;

    Transform* root = NewTransform(nullptr, 0);
    trees.roots.push_back(root->GetGameObjectPtr());
    trees.wide.push_back(root);
    HeapNode* heapRoot = NewHeapNode(trees, nullptr, 0);
    trees.heapWide.push_back(heapRoot);
    std::vector<Transform*> branches;
    std::vector<HeapNode*> heapBranches;
    for (int b = 0; b < kWideBranches; ++b)
    {
        branches.push_back(NewTransform(root, b));
        heapBranches.push_back(NewHeapNode(trees, heapRoot, b));
        trees.wide.push_back(branches.back());
        trees.heapWide.push_back(heapBranches.back());
    }
    // The list already holds the root and 99 branches, so this adds 9,900 leaves.
    for (int i = 0; static_cast<int>(trees.wide.size()) < kWideCount; ++i)
    {
        // 37 and 99 share no factor, so each run of 99 leaves visits every branch once, and each
        // branch ends up with 100. The first parents are 0, 37, 74, 12, so leaves created in
        // succession belong to distant branches.
        const int b = (i * 37) % kWideBranches;
        trees.wide.push_back(NewTransform(branches[b], i));
        trees.heapWide.push_back(NewHeapNode(trees, heapBranches[b], i));
    }
    BuildAccessArray(trees);
}

void DestroyTrees()
{
    // Destroying a root takes its descendants along, so two entries cover both trees. This must
    // precede the delete, which frees the list being walked.
    for (GameObject* root : s_Trees->roots)
        DestroyObjectImmediate(root);
    delete s_Trees;
    s_Trees = nullptr;
}

void ChainPosition_Hierarchy(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(s_Trees->chainLeaf->GetPosition());
}

void ChainPosition_HeapNodes(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(HeapWorldPosition(s_Trees->heapChainLeaf));
}

void ChainMatrix_Hierarchy(benchmark::State& state)
{
    Matrix4x4f matrix;
    for (auto _ : state)
    {
        s_Trees->chainLeaf->WriteLocalToWorldMatrix(matrix);
        benchmark::DoNotOptimize(matrix);
    }
}

void ChainMatrix_HeapNodes(benchmark::State& state)
{
    Matrix4x4f matrix;
    for (auto _ : state)
    {
        HeapLocalToWorld(s_Trees->heapChainLeaf, matrix);
        benchmark::DoNotOptimize(matrix);
    }
}

// One iteration reads the whole tree, so the reported time is for 10,000 positions. Creation order
// makes consecutive leaves jump between branches.
void WidePositions_TransformObjects(benchmark::State& state)
{
    for (auto _ : state)
        for (Transform* transform : s_Trees->wide)
            benchmark::DoNotOptimize(transform->GetPosition());
}

void WidePositions_HeapNodes(benchmark::State& state)
{
    for (auto _ : state)
        for (HeapNode* node : s_Trees->heapWide)
            benchmark::DoNotOptimize(HeapWorldPosition(node));
}

void WideMatrices_TransformObjects(benchmark::State& state)
{
    Matrix4x4f matrix;
    for (auto _ : state)
        for (Transform* transform : s_Trees->wide)
        {
            transform->WriteLocalToWorldMatrix(matrix);
            benchmark::DoNotOptimize(matrix);
        }
}

// Goes straight to the hierarchy and index, without touching a Transform object, and in the sorted
// order that BuildAccessArray prepared.
void WidePositions_Hierarchy(benchmark::State& state)
{
    for (auto _ : state)
        for (const TransformAccess& access : s_Trees->wideAccesses)
            benchmark::DoNotOptimize(ComputeWorldPosition(*access.hierarchy, access.index));
}

void WideMatrices_Hierarchy(benchmark::State& state)
{
    Matrix4x4f matrix;
    for (auto _ : state)
        for (const TransformAccess& access : s_Trees->wideAccesses)
        {
            ComputeWorldMatrix(*access.hierarchy, access.index, matrix);
            benchmark::DoNotOptimize(matrix);
        }
}

void WideMatrices_HeapNodes(benchmark::State& state)
{
    Matrix4x4f matrix;
    for (auto _ : state)
        for (HeapNode* node : s_Trees->heapWide)
        {
            HeapLocalToWorld(node, matrix);
            benchmark::DoNotOptimize(matrix);
        }
}

// PrintSummary puts these names together from a kind and a suffix, so renaming a benchmark
// function means changing the strings there too.
BENCHMARK(ChainPosition_Hierarchy);
BENCHMARK(ChainPosition_HeapNodes);
BENCHMARK(ChainMatrix_Hierarchy);
BENCHMARK(ChainMatrix_HeapNodes);
BENCHMARK(WidePositions_Hierarchy);
BENCHMARK(WidePositions_HeapNodes);
BENCHMARK(WideMatrices_Hierarchy);
BENCHMARK(WideMatrices_HeapNodes);
BENCHMARK(WidePositions_TransformObjects);
BENCHMARK(WideMatrices_TransformObjects);

void PrintSummary(const MedianCollector& times)
{
    for (const char* kind : { "ChainPosition", "ChainMatrix", "WidePositions", "WideMatrices" })
        times.PrintSpeedUp((std::string(kind) + ", hierarchy vs heap nodes").c_str(),
            std::string(kind) + "_HeapNodes", std::string(kind) + "_Hierarchy");
    // Only the wide cases have a _TransformObjects variant; the chain cases already read through a
    // Transform in their _Hierarchy version.
    for (const char* kind : { "WidePositions", "WideMatrices" })
        times.PrintSpeedUp((std::string(kind) + ", one Transform at a time vs heap nodes").c_str(),
            std::string(kind) + "_HeapNodes", std::string(kind) + "_TransformObjects");
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    // The trees consist of engine objects, so they are built and destroyed through the program's
    // hooks instead of directly in main.
    program.afterStart = BuildTrees;
    program.summary = PrintSummary;
    program.beforeStop = DestroyTrees;
    return RunBenchmarks(argc, argv, program);
}
