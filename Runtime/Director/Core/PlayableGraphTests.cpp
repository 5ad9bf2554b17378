/*
 * Exercises handles, ports, connections, time advance and destruction of playables through a real
 * graph, and the handle node and port pools on their own. The fixture makes a fresh graph for each
 * test and destroys it through the director. Tests that expect managed exceptions start the
 * managed test runtime first, and those that expect log messages record them with LogRecorder.
 * Several tests check the state both before and after FlushDestroyed, since destruction takes
 * effect in those two steps.
 */
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Director/Core/DirectorTestPlayables.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

namespace
{
// A graph destroyed through the director at the end of each test.
class PlayableGraphTest : public testing::Test
{
protected:
    void SetUp() override { graph = PlayableGraph::Create("test"); }
    void TearDown() override
    {
        // Destroy only posts the change; ProcessChanges makes the director apply it, so that no
        // graph is left over for the next test.
        graph->Destroy();
        GetDirectorManager().ProcessChanges();
    }

    RecordingPlayable* NewPlayable() { return graph->CreatePlayable<RecordingPlayable>(); }

    PlayableGraph* graph = nullptr;
};

// The fill prepares 128 nodes at version 2. Taking all of them empties the pool, so the 129th has
// to be created and shows the other starting version, 0.
TEST(HandleNodePoolTest, PreparedNodesWaitAtVersionTwoAndFreshOnesStartAtZero)
{
    HandleNodePool pool;
    pool.Fill(128, 2);
    std::vector<HandleNode*> nodes;
    for (int32_t index = 0; index < 128; ++index)
    {
        nodes.push_back(pool.Acquire(nullptr));
        EXPECT_EQ(nodes.back()->version, 2);
    }
    nodes.push_back(pool.Acquire(nullptr));
    EXPECT_EQ(nodes.back()->version, 0);
    for (HandleNode* node : nodes)
        pool.Release(node);
}

// A handle pairs a node with a version. Releasing the node at the flush raises its version by 2,
// so an old handle stops matching even though the same node now serves another playable.
TEST_F(PlayableGraphTest, HandleKeptAcrossDestroyAndReuseOfItsNodeFailsValidation)
{
    RecordingPlayable* first = NewPlayable();
    const HPlayable stale = first->GetHandle();
    graph->DestroyPlayable(stale);
    EXPECT_TRUE(stale.IsValid()) << "valid until the flush releases the node";
    EXPECT_TRUE(first->IsDestroyed());
    graph->FlushDestroyed();
    EXPECT_FALSE(stale.IsValid());

    RecordingPlayable* second = NewPlayable();
    const HPlayable fresh = second->GetHandle();
    // An assertion that ends the test, because comparing versions means something only when both
    // handles name the same node.
    ASSERT_EQ(fresh.node, stale.node) << "the pool hands the released node out again";
    EXPECT_EQ(fresh.version, stale.version + 2);
    EXPECT_FALSE(stale.IsValid());
    EXPECT_EQ(stale.Get(), nullptr);
    EXPECT_EQ(fresh.Get(), second);
    HPlayable oddVersion = fresh;
    // Setting the lowest bit must not invalidate the handle, which fits versions moving in steps
    // of 2.
    oddVersion.version |= 1;
    EXPECT_TRUE(oddVersion.IsValid()) << "bit 0 is never compared";
}

TEST_F(PlayableGraphTest, CheckPlayableHandleRaisesForNullAndStaleHandles)
{
    StartManagedTestRuntime();
    RecordingPlayable* playable = NewPlayable();
    const HPlayable stale = playable->GetHandle();
    graph->DestroyPlayable(stale);
    graph->FlushDestroyed();

    // Finding the text at position 0 makes this a prefix test, so whatever follows the message is
    // left open. The stale handle below is compared in full.
    EXPECT_EQ(DescribeRaised([] { CheckPlayableHandle(HPlayable(), false); }).rfind("System.ArgumentNullException: The Playable is null.", 0), 0u);
    EXPECT_EQ(DescribeRaised([&] { CheckPlayableHandle(stale, false); }),
        "System.ArgumentException: The Playable is invalid. It has either been Disposed or was never created.");
    // With the second argument true a null handle is accepted; an empty description means that
    // nothing was raised.
    EXPECT_EQ(DescribeRaised([] { CheckPlayableHandle(HPlayable(), true); }), "");
    EXPECT_EQ(DescribeRaised([&] { CheckPlayableHandle(NewPlayable()->GetHandle(), false); }), "");
}

// A new playable has room for 4 ports, no inputs and one unconnected output. Capacity is already 8
// when the fourth input is in place, so the move comes on reaching 4 and not on passing it. Inputs
// and outputs must survive it.
TEST_F(PlayableGraphTest, FourthAppendedInputMovesPortsToTheNextSizeClass)
{
    RecordingPlayable* destination = NewPlayable();
    EXPECT_EQ(destination->GetInputCount(), 0);
    ASSERT_EQ(destination->GetOutputCount(), 1);
    EXPECT_EQ(destination->GetOutput(0), nullptr);
    EXPECT_EQ(destination->GetPortCapacity(), 4);

    RecordingPlayable* sources[4];
    for (int32_t index = 0; index < 4; ++index)
    {
        sources[index] = NewPlayable();
        ASSERT_TRUE(PlayableGraph::Connect(sources[index], 0, destination, -1));
    }
    EXPECT_EQ(destination->GetPortCapacity(), 8);
    ASSERT_EQ(destination->GetInputCount(), 4);
    for (int32_t index = 0; index < 4; ++index)
    {
        EXPECT_EQ(destination->GetInput(index).source, sources[index]);
        // An input appended by Connect has weight 1, unlike one made by SetInputCount, which
        // starts at 0.
        EXPECT_EQ(destination->GetInput(index).weight, 1.0f);
        EXPECT_EQ(sources[index]->GetOutput(0), destination);
    }
    EXPECT_EQ(destination->GetOutputCount(), 1) << "outputs are copied with the inputs";
}

// A negative count raises an exception for inputs and outputs alike, while a large one is
// accepted: after asking for 40, the last port, 39, exists with weight 0 and no source.
TEST_F(PlayableGraphTest, NegativeCountsRaiseArgumentExceptions)
{
    StartManagedTestRuntime();
    RecordingPlayable* playable = NewPlayable();
    EXPECT_EQ(DescribeRaised([&] { playable->SetInputCount(-1); }), "System.ArgumentException: Playable Input Count cannot be a negative number.");
    EXPECT_EQ(DescribeRaised([&] { playable->SetOutputCount(-1); }), "System.ArgumentException: Playable Output Count cannot be a negative number.");
    playable->SetInputCount(40);
    EXPECT_EQ(playable->GetInputCount(), 40);
    EXPECT_EQ(playable->GetInput(39).weight, 0.0f);
    EXPECT_EQ(playable->GetInput(39).source, nullptr);
}

TEST_F(PlayableGraphTest, InvalidPortsLogAndChangeNothing)
{
    RecordingPlayable* source = NewPlayable();
    RecordingPlayable* first = NewPlayable();
    RecordingPlayable* second = NewPlayable();
    first->SetInputCount(2);
    second->SetInputCount(1);
    ASSERT_TRUE(PlayableGraph::Connect(source, 0, first, 0));

    LogRecorder log;
    // The source's only output already feeds the first playable, so the call fails on the source's
    // side and the second playable is never touched.
    EXPECT_FALSE(PlayableGraph::Connect(source, 0, second, 0));
    EXPECT_EQ(log.WithPrefix("Cannot connect output 0, it is already connected, the tree topology will be invalid. Disconnect it first").size(), 1u);
    EXPECT_EQ(source->GetOutput(0), first);
    EXPECT_EQ(second->GetInput(0).source, nullptr);

    PlayableGraph::Disconnect(first, 5);
    EXPECT_EQ(log.WithPrefix("Attempt to disconnect invalid input (5)").size(), 1u);
    EXPECT_EQ(first->GetInput(0).source, source);

    EXPECT_FALSE(source->SetOutput(second, 3));
    // Port -1 is the request to append, so -2 is the first negative value that is plainly invalid.
    // Port 3 fails because the source has a single output.
    EXPECT_FALSE(source->SetOutput(second, -2));
    EXPECT_EQ(log.WithPrefix("attempting to explicitely set an output connection to a non-existing port").size(), 2u);

    RecordingPlayable* loose = NewPlayable();
    // Here the source's side succeeds and the destination refuses, since it has one input and not
    // eight. Connect must then take the output back.
    EXPECT_FALSE(PlayableGraph::Connect(loose, 0, second, 7)) << "an input past the count is refused";
    EXPECT_EQ(loose->GetOutput(0), nullptr) << "and the source's output is disconnected again";

    first->SetInputWeight(1, -1.0f);
    EXPECT_EQ(first->GetInputWeight(1), 0.0f);
    // Reading the weight of a port that does not exist gives -1, whereas a negative weight set on
    // an existing port reads back as 0.
    EXPECT_EQ(first->GetInputWeight(9), -1.0f);
}

// Both ports remain after the disconnect, but empty: the input loses its source and port number,
// and the output its consumer.
TEST_F(PlayableGraphTest, DisconnectResetsBothSides)
{
    RecordingPlayable* source = NewPlayable();
    RecordingPlayable* destination = NewPlayable();
    ASSERT_TRUE(PlayableGraph::Connect(source, 0, destination, -1));
    PlayableGraph::Disconnect(destination, 0);
    EXPECT_EQ(destination->GetInput(0).source, nullptr);
    EXPECT_EQ(destination->GetInput(0).sourcePort, -1);
    EXPECT_EQ(source->GetOutput(0), nullptr);
}

// One row of the table below: the mode, duration and starting time, the step to take, and the time
// and end flags expected after it.
struct AdvanceCase
{
    int32_t wrapMode;
    double duration;
    double time;
    double delta;
    double expectedTime;
    uint32_t expectedFlags;  // among 0x20, 0x100, 0x200
};

TEST_F(PlayableGraphTest, AdvanceTimeWrapsHoldsOrStopsByMode)
{
    // With a duration of 2, a step from 1.5 by 1.0 reaches 2.5. Looping wraps that to 0.5, stop
    // and hold both clamp it to 2.0 under different flags, and the unknown mode 7 leaves it at
    // 2.5. The steps from 0.5 stay short of the end and raise no flag. A loop of 1e-7 ends at
    // exactly 0.
    const AdvanceCase cases[] = {
        { kPlayableLoop, 2.0, 1.5, 1.0, 0.5, kPlayableWrapped },
        { kPlayableLoop, 1e-7, 0.0, 1.0, 0.0, kPlayableWrapped },
        { kPlayableLoop, 2.0, 0.5, 1.0, 1.5, 0 },
        { kPlayableStopAtEnd, 2.0, 1.5, 1.0, 2.0, kPlayableReachedEnd },
        { kPlayableStopAtEnd, 2.0, 0.5, 1.0, 1.5, 0 },
        { kPlayableHoldAtEnd, 2.0, 1.5, 1.0, 2.0, kPlayableHeldAtEnd },
        { kPlayableHoldAtEnd, 2.0, 0.5, 1.0, 1.5, 0 },
        { 7, 2.0, 1.5, 1.0, 2.5, 0 },
    };
    // Limits the comparison to the three end flags, because other flags, such as the one for a
    // normal advance, are set as well.
    const uint32_t watched = kPlayableReachedEnd | kPlayableWrapped | kPlayableHeldAtEnd;
    for (const AdvanceCase& test : cases)
    {
        RecordingPlayable* playable = NewPlayable();
        playable->SetWrapMode(test.wrapMode);
        playable->SetDuration(test.duration);
        playable->SetTime(test.time);
        playable->AdvanceTime(0.0);  // consumes the explicit time
        playable->AdvanceTime(test.delta);
        EXPECT_DOUBLE_EQ(playable->GetTime(), test.expectedTime) << "mode " << test.wrapMode << " time " << test.time;
        EXPECT_EQ(playable->GetFlags() & watched, test.expectedFlags) << "mode " << test.wrapMode << " time " << test.time;
        EXPECT_TRUE(playable->HasFlag(kPlayableAdvancedNormally));
    }
}

// The time goes 0, 1, then 3 by SetTime. The next advance keeps 3, records 1 as the previous time
// and uses up the flag, so the one after it moves normally to 4.
TEST_F(PlayableGraphTest, ExplicitTimeIsNotAdvancedInTheSameFrame)
{
    RecordingPlayable* playable = NewPlayable();
    playable->SetWrapMode(kPlayableHoldAtEnd);
    playable->SetDuration(10.0);
    playable->AdvanceTime(1.0);
    playable->SetTime(3.0);
    playable->AdvanceTime(1.0);
    EXPECT_DOUBLE_EQ(playable->GetTime(), 3.0);
    EXPECT_DOUBLE_EQ(playable->GetPreviousTime(), 1.0);
    EXPECT_FALSE(playable->HasFlag(kPlayableTimeSet));
    EXPECT_FALSE(playable->HasFlag(kPlayableAdvancedNormally));
    playable->AdvanceTime(1.0);
    EXPECT_DOUBLE_EQ(playable->GetTime(), 4.0);
    EXPECT_TRUE(playable->HasFlag(kPlayableAdvancedNormally));
}

TEST_F(PlayableGraphTest, NegativeLeadTimeIsClampedWithAWarning)
{
    RecordingPlayable* playable = NewPlayable();
    LogRecorder log;
    playable->SetLeadTime(-0.5f);
    EXPECT_EQ(playable->GetLeadTime(), 0.0f);
    EXPECT_EQ(log.WithPrefix("Can't set a negative lead time (-0.50), value clamped to 0.0f.").size(), 1u);
}

// The chain is leaf to middle to root, with the output reading from the middle. Destroying the
// middle must cut both neighbours at once, while the count stays at 3 until the flush.
TEST_F(PlayableGraphTest, DestroyedPlayableIsDetachedAtOnceAndFreedAtTheFlush)
{
    RecordingPlayable* root = NewPlayable();
    RecordingPlayable* middle = NewPlayable();
    RecordingPlayable* leaf = NewPlayable();
    ASSERT_TRUE(PlayableGraph::Connect(middle, 0, root, -1));
    ASSERT_TRUE(PlayableGraph::Connect(leaf, 0, middle, -1));
    RecordingOutput* output = graph->CreateOutput<RecordingOutput>();
    ASSERT_TRUE(output->SetSourcePlayable(middle));

    graph->DestroyPlayable(middle->GetHandle());
    EXPECT_EQ(root->GetInput(0).source, nullptr);
    EXPECT_EQ(leaf->GetOutput(0), nullptr);
    // The output still holds its handle at this point; the lookup alone hides the destroyed
    // playable.
    EXPECT_EQ(output->GetSourcePlayable(), nullptr) << "a destroyed source is not reached";
    EXPECT_EQ(graph->GetPlayableCount(), 3);

    graph->FlushDestroyed();
    EXPECT_EQ(graph->GetPlayableCount(), 2);
    EXPECT_TRUE(output->GetSourceHandle().IsNull()) << "the flush clears an output whose source went away";
}

TEST_F(PlayableGraphTest, DestroySubgraphTakesTheInputsDepthFirst)
{
    RecordingPlayable* root = NewPlayable();
    RecordingPlayable* branch = NewPlayable();
    RecordingPlayable* leaf = NewPlayable();
    RecordingPlayable* keeper = NewPlayable();
    ASSERT_TRUE(PlayableGraph::Connect(branch, 0, root, -1));
    ASSERT_TRUE(PlayableGraph::Connect(leaf, 0, branch, -1));
    // The keeper consumes the root, so it lies outside the subgraph: it loses its input but must
    // survive as the one playable left of four.
    ASSERT_TRUE(PlayableGraph::Connect(root, 0, keeper, -1));
    graph->DestroySubgraph(root->GetHandle());
    EXPECT_TRUE(root->IsDestroyed());
    EXPECT_TRUE(branch->IsDestroyed());
    EXPECT_TRUE(leaf->IsDestroyed());
    EXPECT_FALSE(keeper->IsDestroyed());
    EXPECT_EQ(keeper->GetInput(0).source, nullptr);
    graph->FlushDestroyed();
    EXPECT_EQ(graph->GetPlayableCount(), 1);
}

TEST_F(PlayableGraphTest, OutputRefusesPlayablesOfAnotherKind)
{
    RecordingOutput* output = graph->CreateOutput<RecordingOutput>();
    // The constructor argument gives this playable a kind that the output does not take; the
    // default one is accepted.
    RecordingPlayable* other = graph->CreatePlayable<RecordingPlayable>(5);
    RecordingPlayable* any = NewPlayable();
    EXPECT_FALSE(output->SetSourcePlayable(other));
    EXPECT_TRUE(output->SetSourcePlayable(any));
    EXPECT_EQ(output->m_SourceChanged, 1);
    EXPECT_EQ(output->GetSourcePlayable(), any);
}
}

namespace
{
// Taking two blocks of class 1 leaves none spare. PreGrow then brings the created count from 2 to
// 4, so the next two requests are met from stock.
TEST(PlayablePortPoolTest, PreGrowRefillsADryClassSoTheNextFrameAllocatesNothing)
{
    PlayablePortPool pool;
    PlayablePorts* first = pool.Acquire(1);
    PlayablePorts* second = pool.Acquire(1);
    EXPECT_EQ(first->inputs.capacity(), 8u);
    EXPECT_EQ(pool.GetCreatedCount(1), 2);
    EXPECT_EQ(pool.GetInUseCount(1), 2);
    pool.PreGrow();
    EXPECT_EQ(pool.GetCreatedCount(1), 4);
    EXPECT_EQ(pool.GetCreatedCount(0), 0) << "classes never used stay empty";

    // Counts the allocation requests of this thread, so an unchanged value proves that the two
    // calls below took no new memory.
    const uint64_t before = GetThreadAllocationRequestCount();
    PlayablePorts* third = pool.Acquire(1);
    PlayablePorts* fourth = pool.Acquire(1);
    EXPECT_EQ(GetThreadAllocationRequestCount(), before);
    for (PlayablePorts* ports : { first, second, third, fourth })
        pool.Release(ports);
    EXPECT_EQ(pool.GetInUseCount(1), 0);
}
}
