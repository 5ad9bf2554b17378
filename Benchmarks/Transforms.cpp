// World values of transforms stored in their tree's flat hierarchy block, against the same math
// over heap node objects that chase parent pointers: the world position and local-to-world
// matrix of the leaf of a 64-deep chain, and of all 10,000 transforms of a wide tree (a root
// with 99 children of 100 leaves each, plus one). Nothing is cached on either side.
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

namespace
{
// The chain has 64 levels counting its root. The wide total includes the root and the branches,
// which leaves 10,000 - 1 - 99 = 9,900 leaves.
constexpr int kChainDepth = 64;
constexpr int kWideCount = 10000;
constexpr int kWideBranches = 99;

// The pointer-chasing baseline: one heap object per transform, with the same four-float
// vectors and the same math as the hierarchy's (RotateFloat4 and the same matrix columns).
struct HeapNode
{
    HeapNode* parent = nullptr;
    Float4 position;
    Float4 rotation;
    Float4 scale;
};

// Carries the point up one level at a time: scale, then rotate, then translate, in each ancestor's
// terms. With a parent at x = 1 scaled by 2 and a child at x = 3, the result is 1 + 2 * 3 = 7. The
// node's own rotation and scale do not affect its position.
Vector3f HeapWorldPosition(const HeapNode* node)
{
    Float4 p = node->position;
    for (const HeapNode* a = node->parent; a != nullptr; a = a->parent)
        p = a->position + RotateFloat4(a->rotation, a->scale * p);
    return Vector3f(p[0], p[1], p[2]);
}

// An affine matrix held by columns: three scaled axes with a last component of 0, then the
// translation with a last component of 1.
struct Columns
{
    Float4 column[4];
};

// Expands the quaternion into rotation columns and scales each axis by its own factor. The formula
// holds for unit quaternions, which PoseOf supplies. For i = 2 the rotation is (0, 0.1, 0, 0.995)
// and the x scale is 1, so column 0 becomes about (0.98, 0, -0.199, 0).
Columns NodeColumns(const HeapNode& node)
{
    const Float4 q = node.rotation;
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    Columns m;
    m.column[0] = Float4{1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y), 0.0f} * node.scale[0];
    m.column[1] = Float4{2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x), 0.0f} * node.scale[1];
    m.column[2] = Float4{2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y), 0.0f} * node.scale[2];
    // The 1 is written explicitly because the stored position has 0 in its fourth lane; without
    // it, Multiply would drop the parent's translation.
    m.column[3] = Float4{node.position[0], node.position[1], node.position[2], 1.0f};
    return m;
}

// Each result column is the parent matrix applied to that child column. Axis columns end in 0 and
// so ignore the parent's translation, while the last column ends in 1 and picks it up. For a
// parent at x = 1 scaled by 2 and a child at x = 3, column 3 is 2 * 3 + 1 = 7 in x, which agrees
// with HeapWorldPosition.
Columns Multiply(const Columns& parent, const Columns& child)
{
    Columns result;
    for (int c = 0; c < 4; ++c)
    {
        const Float4 v = child.column[c];
        result.column[c] = parent.column[0] * v[0] + parent.column[1] * v[1] + parent.column[2] * v[2] + parent.column[3] * v[3];
    }
    return result;
}

void HeapLocalToWorld(const HeapNode* node, Matrix4x4f& matrix)
{
    Columns columns = NodeColumns(*node);
    // Works from the node towards the root, so each new ancestor is the left operand. Multiply
    // builds its result in a local, which makes it fine to assign back to the columns passed in.
    for (const HeapNode* a = node->parent; a != nullptr; a = a->parent)
        columns = Multiply(NodeColumns(*a), columns);
    // Copies column after column, so m_Data has to be stored in column order too.
    memcpy(matrix.m_Data, columns.column, sizeof(matrix.m_Data));
}

// Deterministic, varied local poses.
void PoseOf(int i, Vector3f& position, Quaternionf& rotation, Vector3f& scale)
{
    position = Vector3f(0.01f * (i % 7), 0.02f * (i % 5), 0.03f * (i % 3));
    // Half-angle sine of a turn about Y, cycling through 0, 0.05, 0.1 and 0.15. The cosine below
    // is derived from it so that the quaternion has unit length, as NodeColumns needs.
    const float s = 0.05f * (i % 4);
    const float c = std::sqrt(1.0f - s * s);
    rotation = Quaternionf(0.0f, s, 0.0f, c);
    scale = Vector3f(1.0f + 0.001f * (i % 2), 1.0f, 1.0f);
}

// Holds the engine trees and their heap copies. heapStorage owns the nodes, while the other
// HeapNode pointers only refer to them and become invalid when this object is deleted. wide and
// heapWide must stay in step, since the wide benchmarks compare them as the same set of nodes.
struct Trees
{
    std::vector<GameObject*> roots;
    Transform* chainLeaf = nullptr;
    std::vector<Transform*> wide;

    std::vector<std::unique_ptr<HeapNode>> heapStorage;
    HeapNode* heapChainLeaf = nullptr;
    std::vector<HeapNode*> heapWide;
};

Trees* s_Trees = nullptr;

Transform* NewTransform(Transform* parent, int i)
{
    GameObject* gameObject = CreateGameObject("Node", "Transform", nullptr);
    Transform* transform = gameObject->QueryTransform();
    // A null parent leaves the transform as a root, which the caller must add to Trees::roots for
    // DestroyTrees to find it.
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

HeapNode* NewHeapNode(Trees& trees, HeapNode* parent, int i)
{
    // Each node is a separate allocation, which gives the baseline its scattered memory. The raw
    // pointer taken next survives growth of the vector, because only the unique_ptr moves.
    trees.heapStorage.push_back(std::make_unique<HeapNode>());
    HeapNode* node = trees.heapStorage.back().get();
    node->parent = parent;
    Vector3f position, scale;
    Quaternionf rotation;
    PoseOf(i, position, rotation, scale);
    node->position = Float4{position.x, position.y, position.z, 0.0f};
    node->rotation = Float4{rotation.x, rotation.y, rotation.z, rotation.w};
    node->scale = Float4{scale.x, scale.y, scale.z, 0.0f};
    return node;
}

// Every NewTransform call is matched by a NewHeapNode call with the same index and the
// corresponding parent. A change to one side needs the same change on the other, or the timings no
// longer cover equal work.
void BuildTrees()
{
    Trees& trees = *(s_Trees = new Trees());
    Transform* chain = NewTransform(nullptr, 0);
    trees.roots.push_back(chain->GetGameObjectPtr());
    HeapNode* heapChain = NewHeapNode(trees, nullptr, 0);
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
    // Stops on the size of the list and not on i, since the root and branches are already counted
    // in it.
    for (int i = 0; static_cast<int>(trees.wide.size()) < kWideCount; ++i)
    {
        // Steps through the branches in a scattered but even order: 0, 37, 74, 12 and so on. As 37
        // and 99 have no common factor, 9,900 leaves give exactly 100 to each branch.
        const int b = (i * 37) % kWideBranches;
        trees.wide.push_back(NewTransform(branches[b], i));
        trees.heapWide.push_back(NewHeapNode(trees, heapBranches[b], i));
    }
}

// The engine objects go first, while the list of roots still exists; deleting Trees then frees the
// heap nodes. It needs a preceding BuildTrees, as the pointer is not checked.
void DestroyTrees()
{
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
    // One matrix is reused by all iterations. Passing it to DoNotOptimize makes the compiler treat
    // it as used, so the writes cannot be dropped.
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

// Reads through the Transform objects in creation order: root, branches, then leaves. One
// iteration covers all 10,000 positions, so its time is for the tree and not for one transform.
void WidePositions_Hierarchy(benchmark::State& state)
{
    for (auto _ : state)
        for (Transform* transform : s_Trees->wide)
            benchmark::DoNotOptimize(transform->GetPosition());
}

// Visits the nodes in the same sequence as the hierarchy version. Each leaf walks two parent
// pointers, its branch and the root.
void WidePositions_HeapNodes(benchmark::State& state)
{
    for (auto _ : state)
        for (HeapNode* node : s_Trees->heapWide)
            benchmark::DoNotOptimize(HeapWorldPosition(node));
}

void WideMatrices_Hierarchy(benchmark::State& state)
{
    Matrix4x4f matrix;
    for (auto _ : state)
        for (Transform* transform : s_Trees->wide)
        {
            transform->WriteLocalToWorldMatrix(matrix);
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

BENCHMARK(ChainPosition_Hierarchy);
BENCHMARK(ChainPosition_HeapNodes);
BENCHMARK(ChainMatrix_Hierarchy);
BENCHMARK(ChainMatrix_HeapNodes);
BENCHMARK(WidePositions_Hierarchy);
BENCHMARK(WidePositions_HeapNodes);
BENCHMARK(WideMatrices_Hierarchy);
BENCHMARK(WideMatrices_HeapNodes);

void PrintSummary(const MedianCollector& times)
{
    // Every kind listed needs both a _HeapNodes and a _Hierarchy benchmark registered above,
    // because the names are assembled from these strings.
    for (const char* kind : { "ChainPosition", "ChainMatrix", "WidePositions", "WideMatrices" })
        times.PrintSpeedUp((std::string(kind) + ", hierarchy vs heap nodes").c_str(),
            std::string(kind) + "_HeapNodes", std::string(kind) + "_Hierarchy");
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    // BuildTrees must have run before a benchmark starts, since they all read s_Trees; the hooks
    // place it and DestroyTrees around the runs.
    program.afterStart = BuildTrees;
    program.summary = PrintSummary;
    program.beforeStop = DestroyTrees;
    return RunBenchmarks(argc, argv, program);
}
