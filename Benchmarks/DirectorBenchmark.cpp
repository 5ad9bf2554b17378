// The director's per-frame cost: RunPhase over 1,000 playing graphs of 8 playables each, beside a
// plain recursive walk of the same trees held as std::vector children that calls the same time
// advance on each playable. Two contenders: graphs that may be prepared in a parallel job, and
// graphs kept on the main thread (a playable that refuses jobs), each frame starting with the
// step that samples time and moves the graphs' frame ids on.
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

// The baseline's tree: the same playables, children in a std::vector.
struct WalkNode
{
    Playable* playable;
    double speed;
    std::vector<WalkNode*> children;
};

std::vector<PlayableGraph*> s_JobGraphs;
std::vector<PlayableGraph*> s_MainGraphs;
PlayableGraph* s_WalkGraph = nullptr;
std::vector<WalkNode> s_WalkNodes;
std::vector<WalkNode*> s_WalkRoots;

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

WalkNode* MirrorTree(Playable& playable)
{
    s_WalkNodes.push_back({ &playable, playable.GetSpeed(), {} });
    const size_t index = s_WalkNodes.size() - 1;
    for (int32_t input = 0; input < playable.GetInputCount(); ++input)
        if (Playable* source = playable.GetInput(input).source)
        {
            WalkNode* child = MirrorTree(*source);
            s_WalkNodes[index].children.push_back(child);
        }
    return &s_WalkNodes[index];
}

void BuildGraphs()
{
    // Each contender's graphs are built one after the other, as the walk's trees are, so that
    // neither side's playables lie spread among the other's.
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

    s_WalkGraph = PlayableGraph::Create("walk");
    s_WalkNodes.reserve(size_t(kGraphCount) * 8);
    for (int32_t index = 0; index < kGraphCount; ++index)
        s_WalkRoots.push_back(MirrorTree(*BuildTree<NativePlayable>(*s_WalkGraph)));
}

void DestroyGraphs()
{
    for (PlayableGraph* graph : s_JobGraphs)
        graph->Destroy();
    for (PlayableGraph* graph : s_MainGraphs)
        graph->Destroy();
    s_WalkGraph->Destroy();
    GetDirectorManager().ProcessChanges();
}

void Walk(WalkNode& node, double delta)
{
    node.playable->AdvanceTime(delta * node.speed);
    for (WalkNode* child : node.children)
        Walk(*child, delta);
}

void RecursiveWalk(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (WalkNode* root : s_WalkRoots)
            Walk(*root, kFrameDelta);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kGraphCount);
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

BENCHMARK(RecursiveWalk);
BENCHMARK(RunPhase_JobGraphs);
BENCHMARK(RunPhase_MainThreadGraphs);

void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("RunPhase, job graphs vs recursive walk", "RecursiveWalk", "RunPhase_JobGraphs", 2.0);
    times.PrintRatioWithinLimit("RunPhase, main-thread graphs vs recursive walk", "RecursiveWalk", "RunPhase_MainThreadGraphs", 2.0);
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
