/*
 * Checks how visible renderers become render nodes: which are made by jobs and which on the main
 * thread, the order they end up in, how long scratch data lives and how gaps between chunks are
 * closed. Test drawables write their tag into their node as the instance id, so reading the ids in
 * order shows where each drawable went. One renderer type has a job callback and another mostly
 * has none, which covers both paths. The gap test runs its body in a child process and compares
 * the text it prints.
 */
#include "Runtime/Camera/RenderNodePreparation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/Rendering/VisibleRendererLists.h"

namespace
{
// A drawable whose node carries its tag as the instance id. Ones marked busy cannot be prepared
// by a job.
class TaggedDrawable : public BaseRenderer
{
public:
    TaggedDrawable(RendererType type, int32_t drawableTag, bool busyInJobs = false) : BaseRenderer(type), tag(drawableTag), busy(busyInJobs) {}

    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeContext& context) override
    {
        // A negative tag makes a drawable that draws nothing: the caller drops the node it had
        // added for it.
        if (tag < 0)
            return -1;
        queue.nodes[context.nodeIndex].instanceID = tag;
        queue.nodes[context.nodeIndex].lodFade = 1.0f;   // marks a main-thread node
        return context.nodeIndex;
    }
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 0; }
    int32_t GetMaterialID(int32_t) const override { return 0; }

    int32_t tag;
    bool busy;
};

// The job form of the test type: tags its node, defers busy drawables.
void PrepareTaggedInJob(RenderNodeJobRow& row)
{
    for (; row.position < row.end; ++row.position)
    {
        // The cast may come before the type check, because these tests put only TaggedDrawable
        // objects in the lists.
        TaggedDrawable& drawable = static_cast<TaggedDrawable&>(*row.GetRenderer());
        if (drawable.GetRendererType() != kRendererBillboard)
            return;
        if (drawable.busy)
        {
            // Deferring records the row's current position, so it has to happen before the loop
            // moves on.
            row.DeferRendererToMainThread();
            continue;
        }
        const uint32_t index = row.AddNode();
        row.GetQueue().nodes[index].instanceID = drawable.tag;
    }
}

class RenderNodePreparationTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterRendererTypeCallbacks(kRendererBillboard, nullptr, PrepareTaggedInJob); }
    // The callback table is shared by the whole process, so the type goes back to having no
    // callbacks for the tests that follow.
    void TearDown() override { RegisterRendererTypeCallbacks(kRendererBillboard, nullptr, nullptr); }

    TaggedDrawable* Make(RendererType type, int32_t tag, bool busy = false)
    {
        // Each drawable has its own allocation, so the pointers handed out stay valid while the
        // vector grows.
        m_Drawables.push_back(std::make_unique<TaggedDrawable>(type, tag, busy));
        return m_Drawables.back().get();
    }

    static std::vector<int32_t> Tags(const RenderNodeQueue& queue)
    {
        std::vector<int32_t> tags;
        for (uint32_t i = 0; i < queue.m_PreparedCount; ++i)
            tags.push_back(queue.nodes[i].instanceID);
        return tags;
    }

    std::vector<std::unique_ptr<TaggedDrawable>> m_Drawables;
};

TEST_F(RenderNodePreparationTest, NothingVisibleSchedulesNothing)
{
    VisibleRendererLists visible;
    RenderNodeQueue queue(kMemRenderer);
    EXPECT_EQ(ScheduleRenderNodePreparation(queue, visible.Get(), 0), nullptr);
    EXPECT_EQ(queue.nodeCount, 0u);
    EXPECT_EQ(queue.m_PreparedCount, 0u);
}

TEST_F(RenderNodePreparationTest, TypesWithoutCallbacksArePreparedOnTheMainThreadInListOrder)
{
    VisibleRendererLists visible;
    // Seven drawables give five nodes. A job makes only 10; the tilemaps have no job callback and
    // are deferred, apart from 2, whose removal is pending. The busy 11 is deferred by its own
    // callback and, having no main-thread callback, also ends in AddAsRenderNode.
    visible.Add(Make(kRendererTilemap, 1), kRendererListDynamic);
    visible.Add(Make(kRendererTilemap, 2), kRendererListDynamic, kSceneNodeRemovalPending);
    visible.Add(Make(kRendererTilemap, -1), kRendererListDynamic);   // draws nothing
    visible.Add(Make(kRendererBillboard, 10), kRendererListDynamic);
    visible.Add(Make(kRendererTilemap, 3), kRendererListCameraIntermediate);
    visible.Add(Make(kRendererBillboard, 11, true), kRendererListCameraIntermediate);
    visible.Add(Make(kRendererTilemap, 4), kRendererListTerrain);

    RenderNodeQueue queue(kMemRenderer);
    PrepareRenderNodes(visible.Get(), 0, queue);
    // The job-made node first, then the deferred ones in list order; removal-pending skipped.
    EXPECT_EQ(Tags(queue), (std::vector<int32_t> { 10, 1, 3, 11, 4 }));
    EXPECT_EQ(queue.nodeCount, 5u);
    // A job-made node keeps the default fade of 0, while the 1 was written by AddAsRenderNode;
    // this tells the two paths apart.
    EXPECT_EQ(queue.nodes[0].lodFade, 0.0f);
    EXPECT_EQ(queue.nodes[1].lodFade, 1.0f);

    // Clearing with the keep-memory flag keeps the node array; preparing again starts afresh.
    queue.Clear(true);
    EXPECT_EQ(queue.nodeCount, 0u);
    EXPECT_EQ(queue.m_PreparedCount, 0u);
    EXPECT_NE(queue.nodes, nullptr);
    PrepareRenderNodes(visible.Get(), 0, queue);
    // The second call meets a queue that already holds nodes and must empty it first, or the tags
    // would not come out the same.
    PrepareRenderNodes(visible.Get(), 0, queue);
    EXPECT_EQ(Tags(queue), (std::vector<int32_t> { 10, 1, 3, 11, 4 }));
}

struct ScratchRecord
{
    int created = 0;
    int destroyed = 0;
    int seenByJobs = 0;
};
ScratchRecord s_Scratch;

void* CreateScratch(RenderNodeJobContext&)
{
    ++s_Scratch.created;
    return &s_Scratch;
}

void DestroyScratch(void* scratch)
{
    ++static_cast<ScratchRecord*>(scratch)->destroyed;
}

// Counts the renderers it sees through its scratch; prepares nothing itself.
void CountInScratch(RenderNodeJobRow& row)
{
    ScratchRecord& scratch = *static_cast<ScratchRecord*>(row.context->typeScratch[kRendererTilemap]);
    for (; row.position < row.end && row.GetRenderer()->GetRendererType() == kRendererTilemap; ++row.position)
    {
        // A plain increment is enough: two renderers are far below the chunk minimum of 128, so a
        // single job sees both.
        ++scratch.seenByJobs;
        row.DeferRendererToMainThread();
    }
}

TEST_F(RenderNodePreparationTest, ATypesScratchLivesFromSchedulingToTheEndOfThePreparation)
{
    s_Scratch = ScratchRecord();
    RegisterRendererTypeCallbacks(kRendererTilemap, nullptr, CountInScratch, CreateScratch, DestroyScratch);
    VisibleRendererLists visible;
    visible.Add(Make(kRendererTilemap, 1));
    visible.Add(Make(kRendererTilemap, 2));
    RenderNodeQueue queue(kMemRenderer);
    RenderNodeJobContext* context = ScheduleRenderNodePreparation(queue, visible.Get(), 0);
    // Waiting here exposes the state between the jobs and the main-thread pass: the scratch has
    // been used but must not be destroyed yet. FinishRenderNodePreparation then waits on a fence
    // that is already complete.
    CompleteJobFence(context->fence);
    EXPECT_EQ(s_Scratch.created, 1);
    EXPECT_EQ(s_Scratch.seenByJobs, 2);
    EXPECT_EQ(s_Scratch.destroyed, 0);
    FinishRenderNodePreparation(context);
    EXPECT_EQ(s_Scratch.destroyed, 1);
    EXPECT_EQ(Tags(queue), (std::vector<int32_t> { 1, 2 }));
    // The fixture's TearDown resets only the billboard type, so this one is reset here.
    RegisterRendererTypeCallbacks(kRendererTilemap, nullptr, nullptr);
}

// The main queue is rebuilt with two workers, so this runs in a process of its own.
TEST_F(RenderNodePreparationTest, DISABLED_ChildThreeHundredOnTwoWorkers)
{
    ShutdownJobSystem();
    ShutdownJobQueues();
    // A fixed worker count makes the split independent of the machine's processor count; the
    // parent expects three chunks of 100.
    CreateJobQueue("Vorel Job System", "Worker Thread", 2);

    VisibleRendererLists visible;
    // Tags 0 to 9 are busy and will be deferred. The list changes at tag 150, in the middle of the
    // second chunk, so that chunk has to continue from one list into the next.
    for (int32_t tag = 0; tag < 300; ++tag)
        visible.Add(Make(kRendererBillboard, tag, tag < 10), tag < 150 ? kRendererListDynamic : kRendererListTerrain);
    RenderNodeQueue queue(kMemRenderer);
    RenderNodeJobContext* context = ScheduleRenderNodePreparation(queue, visible.Get(), 0);
    CompleteJobFence(context->fence);
    std::string ranges;
    for (int32_t chunk = 0; chunk < context->chunks.GetChunkCount(); ++chunk)
        ranges += std::to_string(context->chunks.GetChunk(chunk).startIndex) + ":" + std::to_string(context->chunks.GetChunk(chunk).itemCount) + " ";
    // Copied now, because finishing overwrites the count with one that includes the main-thread
    // nodes.
    const uint32_t jobPrepared = queue.m_PreparedCount;
    std::string filled;
    // The first chunk holds tags 10 to 99 in positions 0 to 89, so these ten positions are the gap
    // its busy drawables left.
    for (uint32_t i = 90; i < 100; ++i)
        filled += std::to_string(queue.nodes[i].instanceID) + " ";
    const bool fewer = FinishRenderNodePreparation(context);
    std::string appended;
    for (uint32_t i = 290; i < queue.m_PreparedCount; ++i)
        appended += std::to_string(queue.nodes[i].instanceID) + " ";
    printf("ranges=%s\njobPrepared=%u\nfilled=%s\nappended=%s\nprepared=%u fewer=%d\n", ranges.c_str(), jobPrepared, filled.c_str(), appended.c_str(),
        queue.m_PreparedCount, fewer ? 1 : 0);
    queue.Clear(false);

    DestroyJobQueue();
    InitializeJobSystem();
}

TEST_F(RenderNodePreparationTest, DeferredNodesLeaveAGapThatTheLastJobFills)
{
    // The DISABLED_ prefix keeps the child test out of ordinary runs, so it has to be started by
    // name here.
    ChildProcessResult child = RunTestInChildProcess("RenderNodePreparationTest.DISABLED_ChildThreeHundredOnTwoWorkers");
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_NE(child.output.find("ranges=0:100 100:100 200:100 \n"), std::string::npos) << child.output;
    EXPECT_NE(child.output.find("jobPrepared=290\n"), std::string::npos) << child.output;
    // The gap is filled from the back of the array, so the tags fall: 299 lands in position 90 and
    // 290 in position 99.
    EXPECT_NE(child.output.find("filled=299 298 297 296 295 294 293 292 291 290 \n"), std::string::npos) << child.output;
    // The ten deferred drawables take positions 290 to 299, which brings the count back to 300, so
    // no node is missing and fewer is 0.
    EXPECT_NE(child.output.find("appended=0 1 2 3 4 5 6 7 8 9 \n"), std::string::npos) << child.output;
    EXPECT_NE(child.output.find("prepared=300 fewer=0\n"), std::string::npos) << child.output;
}
}
