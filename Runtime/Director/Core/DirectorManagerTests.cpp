/*
 * Tests the director by building small graphs of recording playables, stepping them, and checking
 * the counts, times, states and frame records they leave behind. Some tests go through the
 * manager, where Play, Stop and Destroy only post changes, so ProcessChanges has to run before the
 * job and main lists or a phase reflect them. Others call PrepareFrame on a graph directly and
 * raise m_FrameId first, so that the playables take the call as a new frame. Free functions used
 * as hooks report through statics that outlive a test, so a test resets the ones it reads before
 * the step it measures.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Modules/Audio/Public/IAudio.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Director/Core/DirectorTestPlayables.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
// Graphs made by a test, destroyed through the director when it ends.
class DirectorTest : public testing::Test
{
protected:
    // Destroy only posts the destruction, so the closing ProcessChanges is what applies it and
    // keeps it from running inside the next test. A test that destroys a graph itself must take it
    // out of the list first, or it would be destroyed twice.
    void TearDown() override
    {
        for (PlayableGraph* graph : graphs)
            graph->Destroy();
        Director().ProcessChanges();
    }

    static DirectorManager& Director() { return GetDirectorManager(); }

    // Registers the graph for TearDown in creation order, so graphs.back() is the newest one.
    // Graphs made by calling PlayableGraph::Create directly would not be cleaned up.
    PlayableGraph* NewGraph(int32_t timeSource = kGraphTimeGameTime)
    {
        PlayableGraph* graph = PlayableGraph::Create("test");
        graph->SetTimeSource(timeSource);
        graphs.push_back(graph);
        return graph;
    }

    // A graph with one output whose source is a fresh playable of type T.
    template<class T = RecordingPlayable>
    T* NewRootedGraph(PlayableGraph*& graph, RecordingOutput*& output)
    {
        // The graph and output go back through the reference parameters and the root through the
        // return value. The graph is not played here, so a test can still set phase, time source
        // or callbacks before it posts Play.
        graph = NewGraph();
        T* root = graph->CreatePlayable<T>();
        output = graph->CreateOutput<RecordingOutput>();
        output->SetSourcePlayable(root);
        return root;
    }

    // Runs one manager frame for a single phase; other phases are left alone. Posted changes are
    // applied before the phase so that a graph just played is already in its list, and callbacks
    // come after RunPhase because they expect the phase's graphs to be prepared.
    void Frame(int32_t phase)
    {
        Director().SampleTime();
        Director().ProcessChanges();
        Director().RunPhase(phase);
        Director().RunPhaseCallbacks(phase);
        Director().LateFlush();
    }

    std::vector<PlayableGraph*> graphs;
};

// One list shared by the tests that record states, so each of them clears it before posting its
// first change.
std::vector<int32_t>& RecordedStates()
{
    static std::vector<int32_t> states;
    return states;
}

void RecordState(RecordingPlayable&, int32_t state)
{
    RecordedStates().push_back(state);
}

TEST_F(DirectorTest, TenStepsFillTheirSlotsOfTheDefaultLoop)
{
    const uint32_t steps[] = { 34, 40, 43, 48, 62, 64, 66, 67, 74, 91 };
    // Each number is an index into nativeSteps. It is added to the message because a failure
    // inside the loop would otherwise not tell which slot was null.
    for (uint32_t step : steps)
        EXPECT_NE(GetPlayerLoopStepTable().nativeSteps[step], nullptr) << "step " << step;
}

std::vector<dynamic_array<PlayableOutput*>>& CallbackCalls()
{
    static std::vector<dynamic_array<PlayableOutput*>> calls;
    return calls;
}

// Stores a copy of the outputs for each call. The number of entries is then the number of calls,
// and the size of an entry is how many outputs were batched into that call.
void RecordCallback(const dynamic_array<PlayableOutput*>& outputs)
{
    CallbackCalls().push_back(outputs);
}

TEST_F(DirectorTest, RenderImageRunsOnlyWithGraphicsActiveAndTheDeviceReady)
{
    // Creates a null device only when none exists, and destroys it at the end only in that case,
    // so a device set up before the test survives it.
    const bool ownDevice = !IsGfxDevice();
    if (ownDevice)
        InitializeGfxDevice(NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice));
    ASSERT_TRUE(GetGfxDevice().IsReadyForFrame()) << "the null device is always ready";
    PlayableGraph* graph = nullptr;
    RecordingOutput* output = nullptr;
    NewRootedGraph(graph, output);
    output->registered.push_back({ RecordCallback, kDirectorRenderImage });
    graph->Play();
    Director().ProcessChanges();
    CallbackCalls().clear();
    // The active flag is global, so its old value is kept and put back at the end for the tests
    // that follow.
    const bool wasActive = IsGraphicsActive();
    // Taken from the loop table instead of calling RunPhaseCallbacks, so the test runs exactly
    // what the player loop would run for this step.
    PlayerLoopNativeFunction renderImage = GetPlayerLoopStepTable().nativeSteps[kDirectorStepRenderImage];
    SetGraphicsActive(false);
    renderImage();
    EXPECT_TRUE(CallbackCalls().empty());
    SetGraphicsActive(true);
    // The first call left the list empty, so a count of one here comes from this call alone.
    renderImage();
    EXPECT_EQ(CallbackCalls().size(), 1u);
    SetGraphicsActive(wasActive);
    if (ownDevice)
        DestroyGfxDevice();
}

TEST_F(DirectorTest, ChangesPostedInOneFrameApplyInPostingOrder)
{
    PlayableGraph* graph = nullptr;
    RecordingOutput* output = nullptr;
    RecordingPlayable* root = NewRootedGraph(graph, output);
    root->onStateChanged = RecordState;
    RecordedStates().clear();
    // Taken while the graph is still alive, because the pointer must not be used after Destroy;
    // the handle can still be asked whether it is valid.
    const HPlayableGraph handle = graph->GetHandle();
    graph->Play();
    graph->Stop();
    graph->Destroy();
    // The test has already destroyed its graph, so the list is emptied to keep TearDown from
    // destroying it again.
    graphs.clear();
    EXPECT_FALSE(handle.IsValid()) << "a destroyed graph's handle is invalid at once";
    EXPECT_TRUE(RecordedStates().empty()) << "nothing applies before the next step";
    Director().ProcessChanges();
    // Play and Stop each reach the playable although Destroy was posted before either was applied.
    // The destruction itself adds no third state.
    EXPECT_EQ(RecordedStates(), (std::vector<int32_t>{ kPlayablePlaying, kPlayablePaused }));
    EXPECT_TRUE(Director().GetJobList(kDirectorUpdate).empty());
}

// Each applied start posts a stop and each stop a start, so changes keep arriving while applied.
void PingPong(RecordingPlayable& playable, int32_t state)
{
    RecordedStates().push_back(state);
    if (state == kPlayablePlaying)
        playable.GetGraph()->Stop();
    else
        playable.GetGraph()->Play();
}

TEST_F(DirectorTest, ChangesPostedDuringTheLastDrainWaitForTheNextStep)
{
    PlayableGraph* graph = nullptr;
    RecordingOutput* output = nullptr;
    RecordingPlayable* root = NewRootedGraph(graph, output);
    root->onStateChanged = PingPong;
    RecordedStates().clear();
    // Seeds the chain with one change. The first drain applies it, records playing and posts a
    // stop; the second records paused and posts a start; after ten drains there are ten records
    // and one more change waiting.
    graph->Play();
    Director().ProcessChanges();
    EXPECT_EQ(RecordedStates().size(), 10u) << "ten drains per step";
    Director().ProcessChanges();
    EXPECT_EQ(RecordedStates().size(), 20u) << "the change posted in the tenth drain was kept";
    // Swaps in a hook that posts nothing, so the next ProcessChanges applies the one change still
    // waiting and the chain ends there instead of running on into TearDown.
    root->onStateChanged = RecordState;
    Director().ProcessChanges();
}

TEST_F(DirectorTest, DelayedChildStartsWithTheRestOfTheFrame)
{
    PlayableGraph* graph = nullptr;
    RecordingOutput* output = nullptr;
    RecordingPlayable* root = NewRootedGraph(graph, output);
    root->SetSpeed(2.0);
    RecordingPlayable* child = graph->CreatePlayable<RecordingPlayable>();
    child->SetDelay(0.5);
    // Output port 0 of the child goes to a new input of the root: passing -1 lets the parent add a
    // port, so repeated calls on one parent do not collide.
    ASSERT_TRUE(PlayableGraph::Connect(child, 0, root, -1));
    ++graph->m_FrameId;
    // The last two arguments are whether the call runs in a job and the frame's delta. Root moves
    // 0.4 * 2 = 0.8, the delay uses up 0.5 of that, and the child starts with the remaining 0.3.
    graph->PrepareFrame(kFrameUpdate, 0, 0, false, 0.4);
    EXPECT_EQ(child->GetPlayState(), kPlayablePlaying);
    EXPECT_DOUBLE_EQ(child->GetDelay(), 0.0);
    // The 0.3 left over is in the root's scaled time. The delta handed to the child is in unscaled
    // frame time, 0.3 / 2 = 0.15, which the root's speed of 2 turns back into the 0.3 checked
    // below.
    EXPECT_NEAR(child->lastDelta, 0.15, 1e-9);
    EXPECT_NEAR(child->GetTime(), 0.3, 1e-9);
    EXPECT_NEAR(root->GetTime(), 0.8, 1e-9);
}

TEST_F(DirectorTest, DelayedPlayableWithinItsLeadTimeGetsPrepareDataOnly)
{
    PlayableGraph* graph = nullptr;
    RecordingOutput* output = nullptr;
    RecordingPlayable* root = NewRootedGraph(graph, output);
    RecordingPlayable* early = graph->CreatePlayable<RecordingPlayable>();
    RecordingPlayable* late = graph->CreatePlayable<RecordingPlayable>();
    // Both wait 0.8. A lead time of 1.0 covers that wait, so this one is asked for its data early,
    // while the other's 0.5 does not reach it yet.
    early->SetDelay(0.8);
    early->SetLeadTime(1.0f);
    late->SetDelay(0.8);
    late->SetLeadTime(0.5f);
    ASSERT_TRUE(PlayableGraph::Connect(early, 0, root, -1));
    ASSERT_TRUE(PlayableGraph::Connect(late, 0, root, -1));
    ++graph->m_FrameId;
    // A delta of zero keeps both delays at 0.8, so neither playable can start during this frame
    // and the lead time alone decides the result.
    graph->PrepareFrame(kFrameUpdate, 0, 0, false, 0.0);
    EXPECT_EQ(early->prepareDataCalls, 1);
    EXPECT_EQ(early->prepareFrameCalls, 0);
    EXPECT_EQ(late->prepareDataCalls, 0);
    EXPECT_EQ(late->prepareFrameCalls, 0);
    EXPECT_EQ(early->states, std::vector<int32_t>{ kPlayableDelayed });
}

TEST_F(DirectorTest, PlayableWithTwoParentsIsPreparedOncePerFrame)
{
    PlayableGraph* graph = nullptr;
    RecordingOutput* output = nullptr;
    RecordingPlayable* root = NewRootedGraph(graph, output);
    RecordingPlayable* left = graph->CreatePlayable<RecordingPlayable>();
    RecordingPlayable* right = graph->CreatePlayable<RecordingPlayable>();
    RecordingPlayable* shared = graph->CreatePlayable<RecordingPlayable>();
    // Each parent takes up its own output port, so a playable with two parents needs two ports
    // before the second Connect below can use port 1.
    shared->SetOutputCount(2);
    ASSERT_TRUE(PlayableGraph::Connect(left, 0, root, -1));
    ASSERT_TRUE(PlayableGraph::Connect(right, 0, root, -1));
    ASSERT_TRUE(PlayableGraph::Connect(shared, 0, left, -1));
    ASSERT_TRUE(PlayableGraph::Connect(shared, 1, right, -1));
    // A visit through each parent would already give two calls and a time of 0.2 after the first
    // frame. The second frame shows that the visit mark holds for one frame and does not block the
    // next.
    for (int32_t frame = 1; frame <= 2; ++frame)
    {
        ++graph->m_FrameId;
        graph->PrepareFrame(kFrameUpdate, 0, 0, false, 0.1);
        EXPECT_EQ(shared->prepareFrameCalls, frame);
        EXPECT_NEAR(shared->GetTime(), 0.1 * frame, 1e-9);
    }
}

PlayableGraph* s_ReenteredGraph = nullptr;

// Evaluates the graph again from inside its own PrepareFrame. s_ReenteredGraph has to be set
// before the outer evaluation starts.
void Reenter(RecordingPlayable&)
{
    s_ReenteredGraph->PrepareFrame(kFrameUpdate, 0, 0, false, 0.0);
}

TEST_F(DirectorTest, RecursiveEvaluationAndMissingOutputsAreReported)
{
    PlayableGraph* graph = nullptr;
    RecordingOutput* output = nullptr;
    RecordingPlayable* root = NewRootedGraph(graph, output);
    root->onPrepareFrame = Reenter;
    s_ReenteredGraph = graph;
    // Created before either evaluation so that it captures both messages; the checks tell them
    // apart by prefix.
    LogRecorder log;
    ++graph->m_FrameId;
    graph->PrepareFrame(kFrameUpdate, 0, 0, false, 0.1);
    EXPECT_EQ(log.WithPrefix("A PlayableGraph is being directly or indirectly evaluated recursively.").size(), 1u);
    // The inner call is turned away before it reaches the root, so the hook runs once and the
    // recursion stops at one level.
    EXPECT_EQ(root->prepareFrameCalls, 1);

    PlayableGraph* empty = NewGraph();
    empty->PrepareFrame(kFrameUpdate, 0, 0, false, 0.1);
    EXPECT_EQ(log.WithPrefix("PlayableGraph being evaluated with no outputs. Playables will not be updated").size(), 1u);
}

int32_t s_PreparedWhenCalled = 0;
std::vector<RecordingPlayable*> s_WatchedRoots;

// Adds up how often the watched roots had been prepared at the moment of the call. With two roots,
// 2 means both came first, while 1 would mean the callback ran between the two graphs.
void CountPrepared(const dynamic_array<PlayableOutput*>& outputs)
{
    for (RecordingPlayable* root : s_WatchedRoots)
        s_PreparedWhenCalled += root->prepareFrameCalls;
    RecordCallback(outputs);
}

TEST_F(DirectorTest, JobGraphsAndMainThreadGraphsArePreparedBeforeOneBatchedCallback)
{
    PlayableGraph* jobGraph = nullptr;
    PlayableGraph* mainGraph = nullptr;
    RecordingOutput* jobOutput = nullptr;
    RecordingOutput* mainOutput = nullptr;
    RecordingPlayable* jobRoot = NewRootedGraph(jobGraph, jobOutput);
    RecordingPlayable* mainRoot = NewRootedGraph<MainThreadPlayable>(mainGraph, mainOutput);
    // Both graphs move to the same phase because outputs are batched per callback function and
    // phase; different phases would give two calls.
    jobGraph->SetPhase(kDirectorAnimationBegin);
    mainGraph->SetPhase(kDirectorAnimationBegin);
    jobOutput->registered.push_back({ CountPrepared, kDirectorAnimationBegin });
    mainOutput->registered.push_back({ CountPrepared, kDirectorAnimationBegin });
    jobGraph->Play();
    mainGraph->Play();
    Director().ProcessChanges();
    // A fatal check, since the next line indexes the list and must not run when it is empty. The
    // recording root may run in a job, and the main-thread root keeps its graph on the other list.
    ASSERT_EQ(Director().GetJobList(kDirectorAnimationBegin).size(), 1u);
    EXPECT_EQ(Director().GetJobList(kDirectorAnimationBegin)[0].graph, jobGraph);
    ASSERT_EQ(Director().GetMainList(kDirectorAnimationBegin).size(), 1u);
    EXPECT_EQ(Director().GetMainList(kDirectorAnimationBegin)[0].graph, mainGraph);

    s_WatchedRoots = { jobRoot, mainRoot };
    s_PreparedWhenCalled = 0;
    CallbackCalls().clear();
    Frame(kDirectorAnimationBegin);
    ASSERT_EQ(CallbackCalls().size(), 1u) << "one call per callback function and phase";
    EXPECT_EQ(CallbackCalls()[0].size(), 2u);
    EXPECT_EQ(s_PreparedWhenCalled, 2) << "both graphs were prepared before the callback";
    EXPECT_EQ(jobRoot->prepareFrameCalls, 1);
    EXPECT_EQ(mainRoot->prepareFrameCalls, 1);
}

TEST_F(DirectorTest, EveryJobGraphIsPreparedOncePerFrameAndOnlyChangedSourcesAreNotified)
{
    // Enough graphs for the job list to be shared out in many chunks.
    const int32_t kGraphs = 203;
    std::vector<RecordingPlayable*> roots;
    std::vector<RecordingOutput*> outputs;
    for (int32_t index = 0; index < kGraphs; ++index)
    {
        PlayableGraph* graph = nullptr;
        RecordingOutput* output = nullptr;
        roots.push_back(NewRootedGraph(graph, output));
        outputs.push_back(output);
        graph->Play();
    }
    // One call applies the starts of the whole set, so the job list is complete before the first
    // frame.
    Director().ProcessChanges();
    ASSERT_EQ(Director().GetJobList(kDirectorUpdate).size(), size_t(kGraphs));

    for (int32_t frame = 1; frame <= 3; ++frame)
    {
        // The last graph gets a new input each frame, so only its source changes again.
        if (frame > 1)
        {
            // graphs.back() and roots.back() belong to the same graph, the last one made.
            // Connecting an input changes the ports under its source, which is enough to have the
            // output notified again.
            ASSERT_TRUE(PlayableGraph::Connect(graphs.back()->CreatePlayable<RecordingPlayable>(), 0, roots.back(), -1));
        }
        Frame(kDirectorUpdate);
        for (int32_t index = 0; index < kGraphs; ++index)
        {
            EXPECT_EQ(roots[index]->prepareFrameCalls, frame) << "graph " << index;
            // The first frame notifies each output once about its new source. After that the count
            // stays at 1 for the first 202 graphs, while the last one reaches 2 and then 3.
            EXPECT_EQ(outputs[index]->sourceChanges, index == kGraphs - 1 ? frame : 1) << "graph " << index;
            // The mark is taken back once the output has been notified; if it stayed set,
            // unchanged outputs would be notified again in the next frame.
            EXPECT_EQ(outputs[index]->m_SourceChanged, 0) << "graph " << index;
        }
    }
}

TEST_F(DirectorTest, PlayableThatCannotRunInAJobMovesItsGraphToTheMainList)
{
    PlayableGraph* graph = nullptr;
    RecordingOutput* output = nullptr;
    RecordingPlayable* root = NewRootedGraph(graph, output);
    graph->Play();
    Director().ProcessChanges();
    ASSERT_EQ(Director().GetJobList(kDirectorUpdate).size(), 1u);
    // The graph is already playing in the job list. Once the new playable is connected, the next
    // ProcessChanges moves the graph, without a new Play.
    MainThreadPlayable* scripted = graph->CreatePlayable<MainThreadPlayable>();
    ASSERT_TRUE(PlayableGraph::Connect(scripted, 0, root, -1));
    Director().ProcessChanges();
    EXPECT_TRUE(Director().GetJobList(kDirectorUpdate).empty());
    ASSERT_EQ(Director().GetMainList(kDirectorUpdate).size(), 1u);
    Frame(kDirectorUpdate);
    EXPECT_EQ(scripted->prepareFrameCalls, 1);
}

// The output and playable that a main-thread root's PrepareFrame makes that output's source.
RecordingOutput* s_ReplacedOutput = nullptr;
Playable* s_ReplacementSource = nullptr;

// Works once per arming: it clears s_ReplacedOutput after use and does nothing while that is null,
// so the test's first frame passes through here without a change.
void ReplaceWatchedSource(RecordingPlayable&)
{
    if (s_ReplacedOutput != nullptr)
        s_ReplacedOutput->SetSourcePlayable(s_ReplacementSource);
    s_ReplacedOutput = nullptr;
}

TEST_F(DirectorTest, SourceReplacedByALaterMainThreadGraphIsNotifiedInTheSamePhase)
{
    PlayableGraph* first = nullptr;
    RecordingOutput* firstOutput = nullptr;
    NewRootedGraph<MainThreadPlayable>(first, firstOutput);
    PlayableGraph* second = nullptr;
    RecordingOutput* secondOutput = nullptr;
    MainThreadPlayable* replacer = NewRootedGraph<MainThreadPlayable>(second, secondOutput);
    replacer->onPrepareFrame = ReplaceWatchedSource;
    first->Play();
    second->Play();
    Director().ProcessChanges();
    ASSERT_EQ(Director().GetMainList(kDirectorUpdate).size(), 2u);
    // The test depends on this order: the first graph must have been prepared already when the
    // second graph's root replaces its source.
    ASSERT_EQ(Director().GetMainList(kDirectorUpdate)[0].graph, first);
    Frame(kDirectorUpdate);
    ASSERT_EQ(firstOutput->sourceChanges, 1);

    // The first graph is already prepared, with nothing to notify, when the second one's playable
    // gives it a new source.
    s_ReplacementSource = first->CreatePlayable<MainThreadPlayable>();
    s_ReplacedOutput = firstOutput;
    // The steps are written out instead of calling Frame so that nothing runs after RunPhase. A
    // second notification must then have come from the phase itself, not from the callbacks or the
    // late flush.
    Director().SampleTime();
    Director().ProcessChanges();
    Director().RunPhase(kDirectorUpdate);
    EXPECT_EQ(s_ReplacedOutput, nullptr);
    EXPECT_EQ(firstOutput->sourceChanges, 2);
    EXPECT_EQ(firstOutput->m_SourceChanged, 0);
    EXPECT_EQ(secondOutput->sourceChanges, 1);
}

// Overrides just the time advance and doubles the delta, so a traversal that skipped the override
// would show as a time half as large as expected.
class ScaledClockPlayable : public Playable
{
public:
    ScaledClockPlayable() : Playable(kPlayableOutputKindAny) {}
    void AdvanceTime(double delta) override { Playable::AdvanceTime(delta * 2.0); }
};

TEST_F(DirectorTest, TraversalCallsOverridesAndTakesPlayablesOwnOperationsDirectly)
{
    struct Case
    {
        uint8_t operations;
        uint8_t expected;
    };
    // A set bit means the type keeps Playable's own version of that operation, and a missing bit
    // means it overrides it. The recording type overrides prepare, the main-thread type the job
    // check as well, and the scaled clock only the time advance.
    const Case cases[] = {
        { Playable::BaseOperationsOf<Playable>(), kPlayableBaseCanRunInJob | kPlayableBasePrepare | kPlayableBaseAdvanceTime },
        { Playable::BaseOperationsOf<RecordingPlayable>(), kPlayableBaseCanRunInJob | kPlayableBaseAdvanceTime },
        { Playable::BaseOperationsOf<MainThreadPlayable>(), kPlayableBaseAdvanceTime },
        { Playable::BaseOperationsOf<ScaledClockPlayable>(), kPlayableBaseCanRunInJob | kPlayableBasePrepare },
    };
    for (const Case& entry : cases)
        EXPECT_EQ(entry.operations, entry.expected);

    PlayableGraph* graph = nullptr;
    RecordingOutput* output = nullptr;
    RecordingPlayable* root = NewRootedGraph(graph, output);
    ScaledClockPlayable* scaled = graph->CreatePlayable<ScaledClockPlayable>();
    MainThreadPlayable* scripted = graph->CreatePlayable<MainThreadPlayable>();
    ASSERT_TRUE(PlayableGraph::Connect(scaled, 0, root, -1));
    ASSERT_TRUE(PlayableGraph::Connect(scripted, 0, scaled, -1));
    // A manual graph stays off the phase lists and moves only through Evaluate, so the times below
    // come from exactly one step of 0.25.
    graph->SetTimeSource(kGraphTimeManual);
    graph->Play();
    Director().ProcessChanges();
    graph->Evaluate(0, 0, 0.25);
    EXPECT_DOUBLE_EQ(root->GetTime(), 0.25);
    EXPECT_DOUBLE_EQ(scaled->GetTime(), 0.5);
    // The doubling happens inside the parent's own advance and is not a speed, so it does not
    // reach the playables below: the parent is at 0.5 and this one at 0.25.
    EXPECT_DOUBLE_EQ(scripted->GetTime(), 0.25);
    EXPECT_EQ(scripted->prepareFrameCalls, 1);
    EXPECT_TRUE(Director().GetJobList(kDirectorUpdate).empty());
}

TEST_F(DirectorTest, ManualTimeGraphUpdatesOnlyThroughEvaluate)
{
    PlayableGraph* graph = nullptr;
    RecordingOutput* output = nullptr;
    RecordingPlayable* root = NewRootedGraph(graph, output);
    output->registered.push_back({ RecordCallback, kDirectorAnimationEnd });
    graph->SetTimeSource(kGraphTimeManual);
    graph->Play();
    // The graph is playing, yet this frame must leave it alone because its time source is manual.
    Frame(kDirectorUpdate);
    EXPECT_EQ(root->prepareFrameCalls, 0);
    EXPECT_TRUE(Director().GetJobList(kDirectorUpdate).empty());
    // Emptied right before Evaluate, so the count below covers that call alone. The callback is
    // registered for the animation end phase, and Evaluate runs it without that phase being run.
    CallbackCalls().clear();
    graph->Evaluate(0, 0, 0.25);
    EXPECT_EQ(root->prepareFrameCalls, 1);
    EXPECT_DOUBLE_EQ(root->GetTime(), 0.25);
    EXPECT_EQ(CallbackCalls().size(), 1u) << "Evaluate runs the callbacks of every phase";
}

// Stands in for the audio system with a clock the test moves by hand. The rate and block length
// are fixed, and the remaining methods do nothing or return empty results.
class FakeAudio : public IAudio
{
public:
    void SetPause(bool) override {}
    void SetPlayerPause(bool) override {}
    void FixedUpdate() override {}
    void Update() override {}
    uint64_t GetDSPClock() override { return clock; }
    int32_t GetOutputSampleRate() override { return 48000; }
    int32_t GetMixerBlockLength() override { return 4096; }
    void UpdateVideoTextures() override {}
    AudioClip* CreateWebStreamClip(IWWWStream*, const char*, bool, bool, int32_t) override { return nullptr; }
    bool IsURLTypeSupported(const char*) override { return false; }
    AudioKit::DSP* GetScriptFilterDSP(AudioCustomFilter*) override { return nullptr; }
    AudioCustomFilter* CreateScriptFilter(MonoBehaviour*) override { return nullptr; }
    void DestroyScriptFilter(AudioCustomFilter*) override {}
    AudioKit::DSP* GetScriptFilterDSPNoCreate(AudioCustomFilter*) override { return nullptr; }
    void SetBypass(AudioKit::DSP*, bool) override {}
    void AwakeManager(int32_t) override {}
    bool SetOutputDeviceByGUID(const uint8_t*) override { return false; }
    void SetRequestedDeviceGUID(const uint8_t*) override {}
    int32_t GetNumDrivers() override { return 0; }
    bool IsAudioDisabled() override { return false; }

    uint64_t clock = 48000;
};

TEST_F(DirectorTest, DspDeltaFollowsTheSmoothedAudioClock)
{
    // The audio interface is global and the fake lives on this test's stack, so the old one must
    // be put back before returning. Keep the checks below as EXPECT: a fatal one would return
    // early and leave the global pointing at a dead object.
    IAudio* previous = GetIAudio();
    FakeAudio audio;
    SetIAudio(&audio);
    // The same sample goes through each update, since every step builds on the clock and position
    // left by the one before.
    DirectorTimeSample sample;
    sample.unscaledDeltaTime = 0.03125f;  // 1500 samples at 48 kHz, exact in binary
    Director().UpdateDspClock(sample);
    EXPECT_EQ(sample.sampleRate, 48000u);
    EXPECT_EQ(sample.dspBufferSize, 4096u);
    EXPECT_EQ(sample.dspPosition, 48000u);
    EXPECT_EQ(sample.dspDeltaTime, 0.0f) << "the first sample only takes the clock";

    // Clock and real time agree here: 1500 / 48000 = 0.03125 s, and the position moves from 48000
    // to 49500.
    audio.clock += 1500;
    Director().UpdateDspClock(sample);
    EXPECT_EQ(sample.dspDeltaTime, 0.03125f);
    EXPECT_EQ(sample.dspPosition, 49500u);

    // The position still moves by 0.03125 * 48000 = 1500 samples, to 51000, although the clock
    // stands at 49500. This keeps the delta smooth when the mixer moves in larger blocks than a
    // frame.
    Director().UpdateDspClock(sample);  // the mixer has not moved; real time has
    EXPECT_EQ(sample.dspDeltaTime, 0.03125f);
    EXPECT_EQ(sample.dspPosition, 51000u);

    // The clock is now at 69500, while one more real-time step would bring the position only to
    // 52500. Just the direction of the correction is checked, not its size.
    audio.clock += 20000;  // far ahead: the ideal position jumps to the clock
    Director().UpdateDspClock(sample);
    EXPECT_EQ(sample.idealPosition, audio.clock);
    EXPECT_GT(sample.dspDeltaTime, 0.03125f) << "the drift correction catches up";

    SetIAudio(nullptr);
    Director().UpdateDspClock(sample);
    EXPECT_EQ(sample.dspDeltaTime, 0.0f);
    EXPECT_EQ(sample.dspPosition, 0u);
    SetIAudio(previous);
}

TEST_F(DirectorTest, PauseNotifiesPlayingGraphsAndResumeRestartsDspTracking)
{
    PlayableGraph* graph = nullptr;
    RecordingOutput* output = nullptr;
    RecordingPlayable* root = NewRootedGraph(graph, output);
    graph->Play();
    // The start has to be applied first, because pausing notifies graphs that are playing, not
    // ones whose Play is still waiting.
    Director().ProcessChanges();
    Director().SetPaused(true);
    EXPECT_TRUE(Director().IsPaused());
    EXPECT_EQ(root->pauseCalls, 1);
    Director().SetPaused(false);
    // The same hook is called for pausing and for resuming, and at once, without another
    // ProcessChanges.
    EXPECT_EQ(root->pauseCalls, 2);
    // Resuming sets the tracked clock and position back to zero, so the values from before the
    // pause are not carried over.
    EXPECT_EQ(Director().GetFrameSample().lastDspClock, 0u);
    EXPECT_EQ(Director().GetFrameSample().dspPosition, 0u);
}

int32_t s_SteadyCallbacks = 0;

// Only counts. RecordCallback would copy the outputs into a vector, and that allocation would
// spoil the measurement.
void CountSteadyCallback(const dynamic_array<PlayableOutput*>&)
{
    ++s_SteadyCallbacks;
}

// Main-thread graphs only: how often the job system's pools refill while the main thread waits
// for a parallel job depends on the workers' timing, which this test does not own.
TEST_F(DirectorTest, SteadyFrameAllocatesNothing)
{
    for (int32_t index = 0; index < 3; ++index)
    {
        PlayableGraph* graph = nullptr;
        RecordingOutput* output = nullptr;
        RecordingPlayable* root = NewRootedGraph<MainThreadPlayable>(graph, output);
        output->registered.push_back({ CountSteadyCallback, kDirectorUpdate });
        for (int32_t child = 0; child < 6; ++child)
            PlayableGraph::Connect(graph->CreatePlayable<RecordingPlayable>(), 0, root, -1);
        graph->Play();
    }
    // Warm-up frames: the first one also handles the new sources, and buffers can grow to their
    // working size before anything is measured.
    for (int32_t frame = 0; frame < 3; ++frame)
        Frame(kDirectorUpdate);
    s_SteadyCallbacks = 0;
    // Nothing but the measured frame may stand between this reading and the check after it, since
    // any allocation on this thread would be counted.
    const uint64_t before = GetThreadAllocationRequestCount();
    Frame(kDirectorUpdate);
    EXPECT_EQ(GetThreadAllocationRequestCount(), before);
    // Shows that the measured frame did real work: three outputs share one function and phase, so
    // they are served by a single call.
    EXPECT_EQ(s_SteadyCallbacks, 1);
}

// A native playable that keeps everything from Playable: the traversal steps it without a call.
class PlainPlayable : public Playable
{
public:
    PlainPlayable() : Playable(kPlayableOutputKindAny) {}
};

// Keeps the record its last PrepareFrame saw.
class FrameRecordingPlayable : public RecordingPlayable
{
public:
    // Keeps a copy of the record rather than the pointer, so a test can look at it after the
    // traversal has ended. The base call keeps the counters of RecordingPlayable working.
    void PrepareFrame(PlayableVisitContext& context) override
    {
        lastFrame = *context.frame;
        lastParent = context.parent;
        RecordingPlayable::PrepareFrame(context);
    }

    FrameData lastFrame;
    Playable* lastParent = nullptr;
};

// Plain playables in the middle of a tree: from the second frame on they are stepped without the
// full visit, yet what they pass on to the playables below them, their time and the visit-once,
// ports-changed and job rules must not differ from the first frame.
TEST_F(DirectorTest, PlainPlayablesPassTheFrameOnUnchanged)
{
    PlayableGraph* graph = nullptr;
    RecordingOutput* output = nullptr;
    RecordingPlayable* root = NewRootedGraph(graph, output);
    root->SetSpeed(2.0);
    PlainPlayable* upper = graph->CreatePlayable<PlainPlayable>();
    PlainPlayable* lower = graph->CreatePlayable<PlainPlayable>();
    PlainPlayable* shared = graph->CreatePlayable<PlainPlayable>();
    FrameRecordingPlayable* leaf = graph->CreatePlayable<FrameRecordingPlayable>();
    upper->SetSpeed(0.5);
    lower->SetSpeed(3.0);
    shared->SetOutputCount(2);
    // The tree is root over upper over lower over leaf, with shared under both root and upper. The
    // order of the calls decides the ports: upper is input 0 of root and lower is input 0 of
    // upper, which the weights below rely on.
    ASSERT_TRUE(PlayableGraph::Connect(upper, 0, root, -1));
    ASSERT_TRUE(PlayableGraph::Connect(lower, 0, upper, -1));
    ASSERT_TRUE(PlayableGraph::Connect(leaf, 0, lower, -1));
    ASSERT_TRUE(PlayableGraph::Connect(shared, 0, root, -1));
    ASSERT_TRUE(PlayableGraph::Connect(shared, 1, upper, -1));
    root->SetInputWeight(0, 0.5f);
    upper->SetInputWeight(0, 0.25f);
    lower->SetInputWeight(0, 0.75f);
    for (int32_t frame = 1; frame <= 3; ++frame)
    {
        ++graph->m_FrameId;
        // No manager phase runs in this test, so nothing else takes the mark back between frames.
        output->m_SourceChanged = 0;
        graph->PrepareFrame(kFrameUpdate, 0, 0, false, 0.1);
        // Speeds multiply on the way down: 0.1 * 2 * 0.5 = 0.1 for upper, and times 3 = 0.3 for
        // lower and for leaf, whose own speed is 1.
        EXPECT_NEAR(upper->GetTime(), 0.1 * frame, 1e-9);
        EXPECT_NEAR(lower->GetTime(), 0.3 * frame, 1e-6);
        // Reached through upper it moves 0.1, through root it would move 0.2. The expected value
        // therefore also fixes the order: upper's inputs are visited before root's second input.
        EXPECT_NEAR(shared->GetTime(), 0.1 * frame, 1e-9) << "advanced once, through the first parent reached";
        EXPECT_NEAR(leaf->GetTime(), 0.3 * frame, 1e-6);
        EXPECT_EQ(leaf->prepareFrameCalls, frame);
        EXPECT_EQ(leaf->lastParent, lower);
        EXPECT_FLOAT_EQ(leaf->lastFrame.weight, 0.5f * 0.25f * 0.75f);
        EXPECT_FLOAT_EQ(leaf->lastFrame.inputWeight, 0.75f);
        EXPECT_FLOAT_EQ(leaf->lastFrame.parentSpeed, 3.0f);
        EXPECT_FLOAT_EQ(leaf->lastFrame.effectiveSpeed, 3.0f);
        EXPECT_EQ(leaf->lastFrame.parentPlayState, kPlayablePlaying);
        // The connections made above mark the source in the first frame. Later frames change no
        // ports, so the mark has to stay clear.
        EXPECT_EQ(output->m_SourceChanged, frame == 1 ? 1 : 0);
    }

    // A new input under a plain playable still marks the output's source as changed.
    RecordingPlayable* added = graph->CreatePlayable<RecordingPlayable>();
    // By now lower is stepped without the full visit, so this checks that the shorter path still
    // notices changed ports and reaches the new input.
    ASSERT_TRUE(PlayableGraph::Connect(added, 0, lower, -1));
    ++graph->m_FrameId;
    output->m_SourceChanged = 0;
    graph->PrepareFrame(kFrameUpdate, 0, 0, false, 0.1);
    EXPECT_EQ(output->m_SourceChanged, 1);
    EXPECT_EQ(added->prepareFrameCalls, 1);

    // In a job, a playable that cannot run there stops the rest of the output, plain ones too.
    PlayableGraph* jobGraph = nullptr;
    RecordingOutput* jobOutput = nullptr;
    RecordingPlayable* jobRoot = NewRootedGraph(jobGraph, jobOutput);
    MainThreadPlayable* scripted = jobGraph->CreatePlayable<MainThreadPlayable>();
    PlainPlayable* after = jobGraph->CreatePlayable<PlainPlayable>();
    // The order matters: the playable that cannot run in a job must come before the plain one for
    // its stop to be visible there.
    ASSERT_TRUE(PlayableGraph::Connect(scripted, 0, jobRoot, -1));
    ASSERT_TRUE(PlayableGraph::Connect(after, 0, jobRoot, -1));
    // Two main-thread frames first, so the plain playable is already on the direct path when the
    // job frame comes. They bring it to 2 * 0.1 = 0.2.
    for (int32_t frame = 1; frame <= 2; ++frame)
    {
        ++jobGraph->m_FrameId;
        jobGraph->PrepareFrame(kFrameUpdate, 0, 0, false, 0.1);
    }
    ++jobGraph->m_FrameId;
    // The same step with the job flag set. Had the plain playable been stepped, it would stand at
    // 0.3 instead of 0.2.
    jobGraph->PrepareFrame(kFrameUpdate, 0, 0, true, 0.1);
    EXPECT_NEAR(after->GetTime(), 0.2, 1e-9);
    EXPECT_EQ(scripted->prepareFrameCalls, 2) << "prepared on the main thread only";
}

// A plain playable that keeps its graph on the main thread.
class MainThreadPlainPlayable : public PlainPlayable
{
public:
    bool CanRunInJob() const override { return false; }
};

// A plain output source is stepped directly too; the playables below it still see its time, its
// speed and the output's weight.
template<class RootType>
void CheckPlainRoot(PlayableGraph& graph, RecordingOutput& output)
{
    // Replaces the output's source with a root of the given type at speed 2, so root and leaf both
    // move 0.1 * 2 = 0.2 a frame.
    RootType* root = graph.CreatePlayable<RootType>();
    FrameRecordingPlayable* leaf = graph.CreatePlayable<FrameRecordingPlayable>();
    output.SetSourcePlayable(root);
    root->SetSpeed(2.0);
    // A failed ASSERT here leaves only this helper; the calling test goes on with its next root
    // type.
    ASSERT_TRUE(PlayableGraph::Connect(leaf, 0, root, -1));
    root->SetInputWeight(0, 0.5f);
    for (int32_t frame = 1; frame <= 3; ++frame)
    {
        ++graph.m_FrameId;
        graph.PrepareFrame(kFrameUpdate, 0, 0, false, 0.1);
        EXPECT_NEAR(root->GetTime(), 0.2 * frame, 1e-9);
        EXPECT_NEAR(leaf->GetTime(), 0.2 * frame, 1e-9);
        // The leaf's copy was taken during the traversal, so equality means the root had already
        // advanced when the leaf was prepared.
        EXPECT_DOUBLE_EQ(leaf->lastFrame.rootTime, root->GetTime());
        EXPECT_FLOAT_EQ(leaf->lastFrame.weight, 0.5f);
        EXPECT_FLOAT_EQ(leaf->lastFrame.parentSpeed, 2.0f);
        EXPECT_EQ(leaf->lastParent, root);
    }
}

TEST_F(DirectorTest, PlainSourceIsSteppedWithTheRestOfItsOutput)
{
    PlayableGraph* graph = NewGraph();
    CheckPlainRoot<PlainPlayable>(*graph, *graph->CreateOutput<RecordingOutput>());
    // The second graph repeats the check with a root that refuses jobs, which must not change what
    // the leaf sees.
    PlayableGraph* mainGraph = NewGraph();
    CheckPlainRoot<MainThreadPlainPlayable>(*mainGraph, *mainGraph->CreateOutput<RecordingOutput>());
}

// A playable whose own time advance records each call and may connect a new input from inside it.
class AdvanceRecordingPlayable : public Playable
{
public:
    AdvanceRecordingPlayable() : Playable(kPlayableOutputKindAny) {}
    // Connects the waiting input in the middle of the traversal, then forgets it so that later
    // frames do not connect it again. The base call is still needed, since it moves the playable's
    // time.
    void AdvanceTime(double delta) override
    {
        deltas.push_back(delta);
        if (pendingInput != nullptr)
        {
            PlayableGraph::Connect(pendingInput, 0, this, -1);
            pendingInput = nullptr;
        }
        Playable::AdvanceTime(delta);
    }

    // One entry for each advance, so the size shows how often the playable was stepped.
    std::vector<double> deltas;
    Playable* pendingInput = nullptr;
};

// A playable that only overrides its time advance is stepped like a plain one from the second
// frame on: its override still gets every frame's scaled delta, the playables below see the same
// record, and an input it connects while advancing is reported and prepared in that same frame.
TEST_F(DirectorTest, OverriddenTimeAdvanceUnderPlainParentsKeepsWhatTheFullVisitGives)
{
    PlayableGraph* graph = nullptr;
    RecordingOutput* output = nullptr;
    RecordingPlayable* root = NewRootedGraph(graph, output);
    PlainPlayable* mixer = graph->CreatePlayable<PlainPlayable>();
    AdvanceRecordingPlayable* clip = graph->CreatePlayable<AdvanceRecordingPlayable>();
    FrameRecordingPlayable* leaf = graph->CreatePlayable<FrameRecordingPlayable>();
    // Each entry becomes an input of the one before it, giving root over mixer over clip over
    // leaf.
    Playable* const chain[] = { root, mixer, clip, leaf };
    for (int32_t link = 1; link < 4; ++link)
        ASSERT_TRUE(PlayableGraph::Connect(chain[link], 0, chain[link - 1], -1));
    mixer->SetSpeed(2.0);
    clip->SetSpeed(1.5);
    mixer->SetInputWeight(0, 0.5f);
    clip->SetInputWeight(0, 0.25f);
    // One update frame with the output's change mark cleared first.
    const auto update = [&] {
        ++graph->m_FrameId;
        output->m_SourceChanged = 0;
        graph->PrepareFrame(kFrameUpdate, 0, 0, false, 0.1);
    };
    for (int32_t frame = 1; frame <= 3; ++frame)
    {
        update();
        // Fatal because back() below must not be called on an empty vector. It also proves that
        // the override ran exactly once in each frame.
        ASSERT_EQ(int32_t(clip->deltas.size()), frame);
        // The delta arrives already scaled by the speeds: 0.1 * 2 * 1.5 = 0.3.
        EXPECT_NEAR(clip->deltas.back(), 0.3, 1e-6);
        EXPECT_NEAR(clip->GetTime(), 0.3 * frame, 1e-6);
        EXPECT_TRUE(clip->HasFlag(kPlayableAdvancedNormally));
        EXPECT_NEAR(leaf->GetTime(), 0.3 * frame, 1e-6);
        EXPECT_EQ(leaf->lastParent, clip);
        EXPECT_FLOAT_EQ(leaf->lastFrame.weight, 0.5f * 0.25f);
        EXPECT_FLOAT_EQ(leaf->lastFrame.parentSpeed, 3.0f);
        EXPECT_EQ(output->m_SourceChanged, frame == 1 ? 1 : 0);
    }

    RecordingPlayable* added = graph->CreatePlayable<RecordingPlayable>();
    // Armed after three frames, when clip is already stepped without the full visit. The next
    // update connects the input from inside AdvanceTime, after that frame's step has begun.
    clip->pendingInput = added;
    update();
    EXPECT_EQ(output->m_SourceChanged, 1);
    EXPECT_EQ(added->prepareFrameCalls, 1);
    // The flag is consumed in the frame that reported the change. If it stayed set, the next
    // update would mark the output a second time.
    EXPECT_FALSE(clip->HasFlag(kPlayablePortsChanged));
    update();
    EXPECT_EQ(output->m_SourceChanged, 0);
    // Three frames in the loop and two updates after it, so connecting an input while advancing
    // did not cause a second advance.
    EXPECT_EQ(int32_t(clip->deltas.size()), 5);
}
}
