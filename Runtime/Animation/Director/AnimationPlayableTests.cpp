/*
 * Checks the base behaviour of animation nodes on small hand-wired graphs: how an input is found
 * through pass-through nodes, how a pass is forwarded, and how the flags for stale memory and
 * changed wiring travel between nodes. Probe nodes append themselves to a list held by the fixture
 * and count their allocations, so a test can tell which nodes a walk reached and in what order. No
 * clips are bound here: the contexts handed to the nodes are default constructed, and the flags
 * are often set or cleared by hand to isolate one step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/Animation/Director/AnimationPlayableTestFixture.h"
#include "Runtime/Director/Core/DirectorTestPlayables.h"

namespace
{
// An animation node that records which passes reached it.
class ProbePlayable : public AnimationPlayable
{
public:
    void EvaluateMotionPass(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target) override
    {
        // The list pointer is null until Probe() sets it, so a probe created directly on the graph
        // still forwards the pass without recording.
        if (visits != nullptr)
            visits->push_back(this);
        // Recording comes before forwarding, so a parent stands ahead of its inputs in the list.
        AnimationPlayable::EvaluateMotionPass(context, params, target);
    }
    void AllocateMemory(const EvaluationContext& context) override
    {
        // Counts calls rather than successful allocations, so a walk that needlessly calls a node
        // that already has its memory shows up in the totals.
        ++allocations;
        AnimationPlayable::AllocateMemory(context);
    }

    // Borrowed from the fixture, which owns the vector.
    std::vector<ProbePlayable*>* visits = nullptr;
    int32_t allocations = 0;
};

class AnimationPlayableTest : public AnimationPlayableGraphTest
{
protected:
    ProbePlayable* Probe()
    {
        ProbePlayable* probe = graph->CreatePlayable<ProbePlayable>();
        probe->visits = &visits;
        return probe;
    }
    // A playable of the core's any-output kind, which animation passes walk through.
    RecordingPlayable* PassThrough() { return graph->CreatePlayable<RecordingPlayable>(kPlayableOutputKindAny); }

    void Evaluate(AnimationPlayable& root)
    {
        // This local hides the fixture's member of the same name. An empty context is enough
        // because the nodes here just record and forward.
        EvaluationContext context;
        EvaluationParams params;
        EvaluationTarget target;
        root.EvaluateMotionPass(context, params, target);
    }

    std::vector<ProbePlayable*> visits;
};
}

TEST_F(AnimationPlayableTest, PassThroughNodesLeadToTheirInputAtTheArrivalPort)
{
    ProbePlayable* root = Probe();
    RecordingPlayable* pass = PassThrough();
    ProbePlayable* first = Probe();
    ProbePlayable* second = Probe();
    // Two outputs paired with two inputs let the test tell the arrival port apart from a plain
    // fallback to input 0.
    pass->SetOutputCount(2);
    pass->SetInputCount(2);
    ASSERT_TRUE(PlayableGraph::Connect(first, 0, pass, 0));
    ASSERT_TRUE(PlayableGraph::Connect(second, 0, pass, 1));
    // The root feeds from the pass-through's output 1, so it reaches the pass-through's input 1.
    root->SetInputCount(2);
    ASSERT_TRUE(PlayableGraph::Connect(pass, 1, root, 0));
    EXPECT_EQ(second, ResolveAnimationInput(root, 0));

    // An empty port at the end of a pass-through chain, an empty port and an index out of range
    // give no input.
    PlayableGraph::Disconnect(pass, 1);
    EXPECT_EQ(nullptr, ResolveAnimationInput(root, 0));
    EXPECT_EQ(nullptr, ResolveAnimationInput(root, 1));
    // The root has two inputs, so 2 is the first index past the end.
    EXPECT_EQ(nullptr, ResolveAnimationInput(root, 2));
    EXPECT_EQ(nullptr, ResolveAnimationInput(nullptr, 0));
}

TEST_F(AnimationPlayableTest, ForwardingSkipsEmptyPortsAndVisitsTheRestInPortOrder)
{
    // The root is a plain node rather than a probe, so the list holds nothing but its inputs.
    AnimationPlayable* root = graph->CreatePlayable<AnimationPlayable>();
    ProbePlayable* first = Probe();
    ProbePlayable* third = Probe();
    root->SetInputCount(3);
    ASSERT_TRUE(PlayableGraph::Connect(first, 0, root, 0));
    // Port 1 stays empty between two connected ports, which shows that the walk steps over a gap
    // and does not stop there.
    ASSERT_TRUE(PlayableGraph::Connect(third, 0, root, 2));
    root->SetInputWeight(0, 0.0f);  // zero weight is not skipped by the base

    Evaluate(*root);
    EXPECT_EQ((std::vector<ProbePlayable*>{ first, third }), visits);
}

TEST_F(AnimationPlayableTest, MemoryStaleMarksTheMixChainRootOnlyFromBelowIt)
{
    ProbePlayable* root = Probe();
    ProbePlayable* child = Probe();
    root->SetInputCount(1);
    ASSERT_TRUE(PlayableGraph::Connect(child, 0, root, 0));

    MarkMemoryStale(*child);
    EXPECT_TRUE(child->m_MemoryStale);
    EXPECT_FALSE(child->m_SubtreeNeedsReallocation);
    EXPECT_TRUE(root->m_SubtreeNeedsReallocation);

    // Cleared by hand, since the previous step raised it and the next check must see just the
    // effect of marking the root itself.
    root->m_SubtreeNeedsReallocation = false;
    MarkMemoryStale(*root);
    EXPECT_TRUE(root->m_MemoryStale);
    EXPECT_FALSE(root->m_SubtreeNeedsReallocation) << "a chain root never flags itself";

    // A node that feeds two parents has no single chain root.
    ProbePlayable* shared = Probe();
    ProbePlayable* other = Probe();
    shared->SetOutputCount(2);
    root->SetInputCount(2);
    other->SetInputCount(1);
    ASSERT_TRUE(PlayableGraph::Connect(shared, 0, root, 1));
    ASSERT_TRUE(PlayableGraph::Connect(shared, 1, other, 0));
    // The root's subtree flag is still false from the step above, so the checks below show that
    // neither parent was told.
    MarkMemoryStale(*shared);
    EXPECT_TRUE(shared->m_MemoryStale);
    EXPECT_FALSE(root->m_SubtreeNeedsReallocation);
    EXPECT_FALSE(other->m_SubtreeNeedsReallocation);
}

TEST_F(AnimationPlayableTest, TopologyChangesAreSeenThroughDescendantsAndInternalWiringHidesThem)
{
    ProbePlayable* root = Probe();
    ProbePlayable* middle = Probe();
    ProbePlayable* leaf = Probe();
    root->SetInputCount(1);
    middle->SetInputCount(1);
    // ConnectInternal takes both nodes first and then the two ports, unlike
    // PlayableGraph::Connect, which pairs every node with its port.
    ASSERT_TRUE(ConnectInternal(middle, root, 0, 0));
    ASSERT_TRUE(ConnectInternal(leaf, middle, 0, 0));
    EXPECT_FALSE(root->HasTopologyChanged());

    // The same link is cut and remade through the public calls, which do raise the flag on the
    // node whose input changed.
    PlayableGraph::Disconnect(middle, 0);
    ASSERT_TRUE(PlayableGraph::Connect(leaf, 0, middle, 0));
    EXPECT_TRUE(middle->m_TopologyChanged);
    EXPECT_FALSE(root->m_TopologyChanged);
    // The root's own flag is still false, so this answer comes from looking at its descendants.
    EXPECT_TRUE(root->HasTopologyChanged());

    root->RefreshBindings(EvaluationContext(), nullptr);
    EXPECT_FALSE(root->HasTopologyChanged()) << "refreshing clears the flag down the graph";
    EXPECT_FALSE(leaf->QueryInputFlag());
    EXPECT_FALSE(root->QueryInputFlag());
}

TEST_F(AnimationPlayableTest, SettingUpMemoryClearsStalenessAndFreeingClearsTheAllocation)
{
    ProbePlayable* probe = Probe();
    probe->m_MemoryStale = true;
    probe->SetupMemory(EvaluationContext());
    EXPECT_TRUE(probe->m_MemoryAllocated);
    EXPECT_FALSE(probe->m_MemoryStale);
    probe->FreeMemory();
    EXPECT_FALSE(probe->m_MemoryAllocated);
}

TEST_F(AnimationPlayableTest, TheUpdateWalkReallocatesOnlyStaleNodesAndClearsTheSubtreeFlags)
{
    ProbePlayable* root = Probe();
    ProbePlayable* stale = Probe();
    ProbePlayable* fresh = Probe();
    root->SetInputCount(2);
    ASSERT_TRUE(PlayableGraph::Connect(stale, 0, root, 0));
    ASSERT_TRUE(PlayableGraph::Connect(fresh, 0, root, 1));
    const EvaluationContext context;
    // Nothing has been allocated yet, which counts as needing an update just as staleness does.
    EXPECT_TRUE(NeedsMemoryUpdate(*root));
    TraverseAnimationMemory(*root, context, kAllocateAnimationMemory);
    EXPECT_FALSE(NeedsMemoryUpdate(*root));

    // Every node stands at one allocation now, so the update walk should bring this one to 2 and
    // leave the other two at 1.
    MarkMemoryStale(*stale);
    EXPECT_TRUE(NeedsMemoryUpdate(*root)) << "through the subtree flag";
    TraverseAnimationMemory(*root, context, kUpdateAnimationMemory);
    EXPECT_EQ(1, root->allocations);
    EXPECT_EQ(2, stale->allocations);
    EXPECT_EQ(1, fresh->allocations);
    EXPECT_FALSE(NeedsMemoryUpdate(*root));
    EXPECT_FALSE(stale->m_MemoryStale);

    TraverseAnimationMemory(*root, context, kFreeAnimationMemory);
    EXPECT_FALSE(fresh->m_MemoryAllocated);
    // Reallocation does not depend on staleness: the fresh node was never marked, yet its count
    // goes from 1 to 2.
    TraverseAnimationMemory(*root, context, kReallocateAnimationMemory);
    EXPECT_EQ(2, fresh->allocations);
    EXPECT_TRUE(fresh->m_MemoryAllocated);
}
