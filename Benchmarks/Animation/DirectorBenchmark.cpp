// The director's per-frame cost: RunPhase over 1,000 playing graphs of 8 playables each, beside a
// plain recursive walk of the same trees, over the very same playables held as std::vector
// children, that calls the same time advance on each playable. Two contenders, each with its own
// walk: graphs that may be prepared in a parallel job, and graphs kept on the main thread (a
// playable that refuses jobs), each frame starting with the step that samples time and moves the
// graphs' frame ids on.
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableOutput.h"

namespace
{
constexpr int kGraphCount = 1000;
constexpr double kFrameDelta = 1.0 / 60.0;

class BenchmarkOutput : public PlayableOutput
{
public:
    BenchmarkOutput() : PlayableOutput(0) {}
    int32_t GetKind() const override { return 0; }
    void CollectPhaseCallbacks(dynamic_array<OutputPhaseCallbackEntry>&) override {}
    void OnSourceChanged() override {}
};

class NativePlayable : public Playable
{
public:
    NativePlayable() : Playable(kPlayableOutputKindAny) {}
};

class MainThreadPlayable : public Playable
{
public:
    MainThreadPlayable() : Playable(kPlayableOutputKindAny) {}
    bool CanRunInJob() const override { return false; }
};

// The baseline: the very playables of one kind of contender graph, children in a std::vector.
struct WalkNode
{
    Playable* playable;
    double speed;
    std::vector<WalkNode*> children;
};

struct WalkTrees
{
    std::vector<WalkNode> nodes;
    std::vector<WalkNode*> roots;
};

std::vector<PlayableGraph*> s_JobGraphs;
std::vector<PlayableGraph*> s_MainGraphs;
WalkTrees s_JobGraphTrees;
WalkTrees s_MainGraphTrees;

// Root with three children, the first two with two leaves each: 8 playables.
template<class RootType>
Playable* BuildTree(PlayableGraph& graph)
{
    Playable* root = graph.CreatePlayable<RootType>();
    for (int32_t child = 0; child < 3; ++child)
    {
        Playable* middle = graph.CreatePlayable<NativePlayable>();
        PlayableGraph::Connect(middle, 0, root, -1);
        for (int32_t leaf = 0; child < 2 && leaf < 2; ++leaf)
            PlayableGraph::Connect(graph.CreatePlayable<NativePlayable>(), 0, middle, -1);
    }
    return root;
}

template<class RootType>
PlayableGraph* BuildPlayingGraph()
{
    PlayableGraph* graph = PlayableGraph::Create("benchmark");
    graph->SetTimeSource(kGraphTimeGameTime);
    BenchmarkOutput* output = graph->CreateOutput<BenchmarkOutput>();
    output->SetSourcePlayable(BuildTree<RootType>(*graph));
    return graph;
}

WalkNode* MirrorTree(WalkTrees& trees, Playable& playable)
{
    trees.nodes.push_back({ &playable, playable.GetSpeed(), {} });
    const size_t index = trees.nodes.size() - 1;
    for (int32_t input = 0; input < playable.GetInputCount(); ++input)
        if (Playable* source = playable.GetInput(input).source)
        {
            WalkNode* child = MirrorTree(trees, *source);
            trees.nodes[index].children.push_back(child);
        }
    return &trees.nodes[index];
}

// The walk goes over the same playable objects as the contender, so that both read the same
// memory: where an allocation happens to fall on the cache lines weighs on both alike.
void MirrorTrees(WalkTrees& trees, const std::vector<PlayableGraph*>& graphs)
{
    trees.nodes.reserve(graphs.size() * 8);
    for (PlayableGraph* graph : graphs)
        trees.roots.push_back(MirrorTree(trees, *graph->GetOutput(0)->GetSourcePlayable()));
}

void BuildGraphs()
{
    // Each contender's graphs are built one after the other, so that neither side's playables
    // lie spread among the other's.
    for (int32_t index = 0; index < kGraphCount; ++index)
        s_JobGraphs.push_back(BuildPlayingGraph<NativePlayable>());
    for (int32_t index = 0; index < kGraphCount; ++index)
        s_MainGraphs.push_back(BuildPlayingGraph<MainThreadPlayable>());
    for (PlayableGraph* graph : s_JobGraphs)
        graph->SetPhase(kDirectorAnimationBegin);
    for (PlayableGraph* graph : s_JobGraphs)
        graph->Play();
    for (PlayableGraph* graph : s_MainGraphs)
        graph->Play();
    GetDirectorManager().ProcessChanges();
    MirrorTrees(s_JobGraphTrees, s_JobGraphs);
    MirrorTrees(s_MainGraphTrees, s_MainGraphs);
}

void DestroyGraphs()
{
    for (PlayableGraph* graph : s_JobGraphs)
        graph->Destroy();
    for (PlayableGraph* graph : s_MainGraphs)
        graph->Destroy();
    GetDirectorManager().ProcessChanges();
}

void Walk(WalkNode& node, double delta)
{
    node.playable->AdvanceTime(delta * node.speed);
    for (WalkNode* child : node.children)
        Walk(*child, delta);
}

void RecursiveWalk(benchmark::State& state, const WalkTrees& trees)
{
    for (auto _ : state)
    {
        for (WalkNode* root : trees.roots)
            Walk(*root, kFrameDelta);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kGraphCount);
}

void RecursiveWalk_JobGraphTrees(benchmark::State& state)
{
    RecursiveWalk(state, s_JobGraphTrees);
}

void RecursiveWalk_MainThreadGraphTrees(benchmark::State& state)
{
    RecursiveWalk(state, s_MainGraphTrees);
}

// One frame: the time sample that moves the frame ids on, then the phase.
void RunPhaseFrames(benchmark::State& state, int32_t phase, const char* name)
{
    DirectorManager& director = GetDirectorManager();
    AllocatorCounterWatch watch(name);
    for (auto _ : state)
    {
        director.SampleTime();
        director.RunPhase(phase);
    }
    state.SetItemsProcessed(state.iterations() * kGraphCount);
}

void RunPhase_JobGraphs(benchmark::State& state)
{
    RunPhaseFrames(state, kDirectorAnimationBegin, "RunPhase_JobGraphs");
}

void RunPhase_MainThreadGraphs(benchmark::State& state)
{
    RunPhaseFrames(state, kDirectorUpdate, "RunPhase_MainThreadGraphs");
}

BENCHMARK(RecursiveWalk_JobGraphTrees);
BENCHMARK(RunPhase_JobGraphs);
BENCHMARK(RecursiveWalk_MainThreadGraphTrees);
BENCHMARK(RunPhase_MainThreadGraphs);

void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("RunPhase, job graphs vs recursive walk", "RecursiveWalk_JobGraphTrees", "RunPhase_JobGraphs", 2.0);
    times.PrintRatioWithinLimit("RunPhase, main-thread graphs vs recursive walk", "RecursiveWalk_MainThreadGraphTrees", "RunPhase_MainThreadGraphs", 2.0);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.afterStart = BuildGraphs;
    program.limits = PrintLimits;
    program.beforeStop = DestroyGraphs;
    return RunBenchmarks(argc, argv, program);
}
