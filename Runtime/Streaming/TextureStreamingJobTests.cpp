/*
 * Runs the streaming job directly over small hand-built scenes and compares levels, byte figures,
 * order and load list with values worked out by hand. A test adds textures and renderers through
 * the fixture, adjusts the job's limits and calls Run, which prepares the results and executes the
 * whole job. The job does not alter the streaming data, so a second Run starts from the same
 * loaded levels but finds the slices as the first one left them.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Streaming/TextureStreamingData.h"
#include "Runtime/Streaming/TextureStreamingJob.h"
#include "Runtime/Streaming/TextureStreamingResults.h"

namespace
{
// 256 x 256 RGBA: bytes of levels k..8.
constexpr int32_t kSize0 = 349524;
// Level 0 alone is 256 * 256 * 4 = 262144 bytes, the difference between this sum and the one
// above.
constexpr int32_t kSize1 = 87380;
constexpr int32_t kSize2 = 21844;

TextureStreamingCamera MakeCamera(const Vector3f& position, int32_t bias = 0)
{
    return { false, position, 60.0f, 5.0f, 1080, bias };
}

// Streaming data, results and one job over them; cameras sit at the origin unless a test moves
// them, renderers are boxes of no size along +z.
class TextureStreamingJobTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Data = NewObjectWithLabel<TextureStreamingData>(kMemTextureStreaming, kMemTextureStreaming);
        m_Results = NewObjectWithLabel<TextureStreamingResults>(kMemTextureStreaming, kMemTextureStreaming);
        m_Job.data = m_Data;
        m_Job.results = m_Results;
        m_Job.maxLevelReduction = 8;
        // Large enough that the budget does not bind in these small scenes unless a test lowers
        // it.
        m_Job.budget = UINT32_MAX;
        m_Job.cameras.push_back(MakeCamera(Vector3f(0.0f, 0.0f, 0.0f)));
    }

    // Gives back the fixture's own references; the job merely borrows both pointers. Tests that
    // loop over cases call TearDown and SetUp themselves to get fresh objects. m_Job stays, so a
    // field SetUp does not write, such as textureQuality, keeps its value until a case sets it.
    void TearDown() override
    {
        m_Data->Release();
        m_Results->Release();
    }

    // Priority comes before the forced level here, the reverse of
    // TextureStreamingData::AddTexture. By default the texture is already settled at level 0, so a
    // test that wants a load passes a coarser loadedLevel.
    int32_t AddTexture(int32_t size = 256, int32_t priority = 0, uint8_t forcedLevel = kStreamingAutomaticLevel, uint8_t loadedLevel = 0)
    {
        return m_Data->AddTexture(size, size, kTexFormatRGBA32, forcedLevel, priority, loadedLevel);
    }

    // Centres the bounds on the z axis. Distance 0 with extent 1 puts the camera inside the box,
    // which asks for level 0 whatever the metric is.
    int32_t AddRenderer(float distance, std::vector<int32_t> textures, float metric = 1.0f, float extent = 0.0f)
    {
        const int32_t index = m_Data->AddRenderer();
        TextureStreamingRenderer& renderer = m_Data->GetRenderers()[index];
        renderer.bounds = AABB(Vector3f(0.0f, 0.0f, distance), Vector3f(extent, extent, extent));
        renderer.countAndFlags |= TextureStreamingRenderer::kActiveBit;
        TextureStreamingEntry* entries = m_Data->AllocateEntries(index, static_cast<uint32_t>(textures.size()));
        for (size_t entry = 0; entry < textures.size(); ++entry)
        {
            entries[entry] = { textures[entry], metric };
            m_Data->GetTextures()[textures[entry]].SetReferenced();
        }
        return index;
    }

    // The order matters: the live flags must match the current records before the job reads them,
    // and Setup is given the final texture and renderer counts. Textures and renderers are
    // therefore added before Run.
    void Run(int32_t loadListSize = 4)
    {
        m_Data->RefreshLive();
        m_Results->maxLevelReduction = m_Job.maxLevelReduction;
        m_Results->textureQuality = m_Job.textureQuality;
        m_Results->Setup(static_cast<int32_t>(m_Data->GetTextures().size()), static_cast<int32_t>(m_Data->GetRenderers().size()));
        m_Results->SetLoadListSize(loadListSize);
        RunTextureStreamingJob(m_Job);
    }

    int32_t Target(int32_t texture) const { return m_Results->textureResults[texture].targetLevel; }
    int32_t Computed(int32_t texture) const { return m_Results->textureResults[texture].computedLevel; }
    std::vector<int32_t> LoadList() const { return std::vector<int32_t>(m_Results->loadList.begin(), m_Results->loadList.begin() + m_Results->loadListLength); }

    TextureStreamingData* m_Data = nullptr;
    TextureStreamingResults* m_Results = nullptr;
    TextureStreamingJobData m_Job { kMemTextureStreaming };
};
}

TEST(TextureStreamingMipLevelTest, CameraFactorAndLevelFollowTheScreenSize)
{
    const TextureStreamingCamera camera = MakeCamera(Vector3f(0.0f, 0.0f, 0.0f));
    // The tangent of 30 degrees squared is 1/3, so the factor is 540 * 540 * 3 = 874800.
    EXPECT_NEAR(CalculateStreamingCameraFactor(camera), 874800.0f, 1.0f);
    const AABB tenAway(Vector3f(0.0f, 0.0f, 10.0f), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(CalculateStreamingMipLevel(camera, tenAway, 1024.0f * 1024.0f, 1.0f), 3.45f, 0.01f);
    EXPECT_NEAR(CalculateStreamingMipLevel(MakeCamera(Vector3f(0.0f, 0.0f, 0.0f), 2), tenAway, 1024.0f * 1024.0f, 1.0f), 5.45f, 0.01f);
    // Distance is to the box, not its centre.
    const AABB boxTenAway(Vector3f(0.0f, 0.0f, 12.0f), Vector3f(2.0f, 2.0f, 2.0f));
    EXPECT_NEAR(CalculateStreamingMipLevel(camera, boxTenAway, 1024.0f * 1024.0f, 1.0f), 3.45f, 0.01f);
    EXPECT_EQ(CalculateStreamingMipLevel(camera, AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)), 1024.0f * 1024.0f, 1.0f), 0.0f);
}

TEST_F(TextureStreamingJobTest, LevelsAreFlooredAndClampedIntoTheAllowedRange)
{
    struct Case
    {
        const char* name;
        float distance;
        float extent;
        uint8_t maxLevelReduction;
        uint8_t textureQuality;
        int32_t expected;
    };
    // With 1024x1024 texels, distance 0.1 gives about -3.19, floored to -4, and distance 1000
    // gives about 10.1. Both lie outside the allowed range and so exercise the clamps.
    const Case cases[] = {
        { "3.45 floors to 3", 10.0f, 0.0f, 8, 0, 3 },
        { "inside the bounds", 0.0f, 1.0f, 8, 0, 0 },
        { "inside, raised to the texture quality", 0.0f, 1.0f, 8, 2, 2 },
        { "near: a negative level floors below 0, then clamps", 0.1f, 0.0f, 8, 0, 0 },
        { "far, held at the maximum reduction", 1000.0f, 0.0f, 2, 0, 2 },
        { "texture quality wins over the maximum reduction", 1000.0f, 0.0f, 2, 3, 3 },
    };
    for (const Case& test : cases)
    {
        TearDown();
        SetUp();
        m_Job.maxLevelReduction = test.maxLevelReduction;
        m_Job.textureQuality = test.textureQuality;
        const int32_t texture = AddTexture(1024);
        AddRenderer(test.distance, { texture }, 1.0f, test.extent);
        Run();
        EXPECT_EQ(Computed(texture), test.expected) << test.name;
        EXPECT_EQ(m_Results->slices[0][texture].level, test.expected) << test.name;
    }
}

TEST_F(TextureStreamingJobTest, ForcedAndUnreferencedTexturesIgnoreTheCameras)
{
    m_Job.maxLevelReduction = 2;
    const int32_t forced = AddTexture(1024, 0, 5);
    const int32_t forcedAlone = AddTexture(1024, 0, 5);
    const int32_t unreferenced = AddTexture(1024);
    const int32_t removed = AddTexture(1024);
    // The camera is inside this box, so without the forced level and the removal both textures
    // would get level 0.
    AddRenderer(0.0f, { forced, removed }, 1.0f, 1.0f);
    m_Data->RemoveTexture(removed);
    Run();
    EXPECT_EQ(Computed(forced), 5);
    EXPECT_EQ(m_Results->textureResults[forced].distanceSquared, FLT_MAX);
    EXPECT_EQ(Computed(forcedAlone), 5);
    EXPECT_EQ(Computed(unreferenced), 2);
    EXPECT_EQ(Computed(removed), 2);
}

TEST_F(TextureStreamingJobTest, InactiveRenderersAskForNothing)
{
    const int32_t texture = AddTexture(1024);
    const int32_t renderer = AddRenderer(0.0f, { texture }, 1.0f, 1.0f);
    m_Data->GetRenderers()[renderer].countAndFlags &= ~TextureStreamingRenderer::kActiveBit;
    Run();
    // An active renderer around the camera would give 0; the unseen level 127 is clamped to 8
    // instead.
    EXPECT_EQ(Computed(texture), 8);
}

TEST_F(TextureStreamingJobTest, EachRunEvaluatesOneSliceAndMergesAllOfThem)
{
    const int32_t texture = AddTexture(1024);
    AddRenderer(40.0f, { texture });
    AddRenderer(10.0f, { texture });
    // Puts one renderer in each slice: slice 0 covers the one at distance 40, which needs 5.45,
    // and slice 1 the one at 10, which needs 3.45.
    m_Results->SetRenderersPerFrame(1);
    Run();
    EXPECT_EQ(m_Results->sliceCount, 2);
    EXPECT_EQ(Computed(texture), 5);

    // Slice 1 sees the nearer renderer; slice 0's result is kept from its last run, through the
    // set-up every run gets.
    m_Job.slice = 1;
    Run();
    EXPECT_EQ(Computed(texture), 3);
    m_Job.slice = 0;
    Run();
    EXPECT_EQ(m_Results->slices[0][texture].level, 5);
    EXPECT_EQ(m_Results->slices[1][texture].level, 3);
    EXPECT_EQ(Computed(texture), 3);
    EXPECT_FLOAT_EQ(m_Results->textureResults[texture].distanceSquared, 100.0f);
}

TEST_F(TextureStreamingJobTest, FiguresAddTheNonStreamedBytes)
{
    m_Job.nonStreamedBytes = 1000;
    const int32_t near = AddTexture(256, 0, kStreamingAutomaticLevel, 2);
    AddTexture(256, 0, kStreamingAutomaticLevel, 1);
    AddRenderer(0.0f, { near }, 1.0f, 1.0f);
    Run();
    const TextureStreamingFigures& figures = m_Results->figures;
    EXPECT_EQ(figures.fullResolutionBytes, 1000u + 2 * kSize0);
    EXPECT_EQ(figures.currentBytes, 1000u + kSize2 + kSize1);
    // The second texture has no renderer and falls to level 8, which is 4 bytes.
    EXPECT_EQ(figures.desiredBytes, 1000u + kSize0 + 4);
    EXPECT_EQ(figures.nonStreamedBytes, 1000u);
}

TEST_F(TextureStreamingJobTest, OverBudgetTheLowestPriorityFarthestIsCoarsenedFirst)
{
    // Holds the target levels expected for a budget that the reduction meets exactly. In the
    // second case the first pass takes both priority 0 textures to level 1; the next takes them to
    // 2 and then the important one to 1, landing on 2 * 21844 + 87380 = 131068.
    struct Case
    {
        uint64_t budget;
        int32_t near, far, important;
    };
    // Everything wants level 0: 3 x kSize0 in all.
    const Case cases[] = {
        // One step of the farthest texture is enough.
        { 3 * uint64_t(kSize0) - (kSize0 - kSize1), 0, 1, 0 },
        // Priority 0 reaches the maximum reduction before priority 1 is touched.
        { 2 * uint64_t(kSize2) + kSize1, 2, 2, 1 },
    };
    for (const Case& test : cases)
    {
        TearDown();
        SetUp();
        m_Job.maxLevelReduction = 2;
        m_Job.budget = test.budget;
        const int32_t near = AddTexture(256, 0);
        const int32_t far = AddTexture(256, 0);
        const int32_t important = AddTexture(256, 1);
        AddRenderer(10.0f, { near }, 100.0f);
        AddRenderer(20.0f, { far }, 100.0f);
        AddRenderer(30.0f, { important }, 100.0f);
        Run();
        // Priority outranks distance: at 30 this is the farthest texture, yet it sorts first.
        EXPECT_EQ(m_Results->order[0], important);
        EXPECT_EQ(m_Results->order[2], far);
        EXPECT_EQ(Target(near), test.near) << test.budget;
        EXPECT_EQ(Target(far), test.far) << test.budget;
        EXPECT_EQ(Target(important), test.important) << test.budget;
        EXPECT_EQ(m_Results->figures.targetBytes, test.budget);
        // The budget step moves the target and leaves the computed level alone.
        EXPECT_EQ(Computed(far), 0);
    }
}

TEST_F(TextureStreamingJobTest, UnderBudgetTexturesKeepTheirRequestedLevelsWhileTheyFit)
{
    // Both are loaded at level 0 and seen at level 2; room for one to stay.
    m_Job.budget = 2 * kSize2 + kSize0;
    // The two levels come out at about 2.45 and 2.52, both floored to 2. The total starts at 3 *
    // 21844 = 65532; keeping the nearer texture at level 0 brings it to 393212, exactly the
    // budget, so the farther one does not fit.
    const int32_t nearer = AddTexture(256);
    const int32_t farther = AddTexture(256);
    // Requested level 127 means there is no finer level to keep, so this texture is passed over
    // although it comes first in the order.
    const int32_t neverAsked = AddTexture(256, 0, kStreamingAutomaticLevel, 127);
    AddRenderer(20.0f, { nearer });
    AddRenderer(21.0f, { farther });
    AddRenderer(19.5f, { neverAsked });
    Run();
    EXPECT_EQ(Computed(nearer), 2);
    EXPECT_EQ(Target(nearer), 0);
    EXPECT_EQ(Target(farther), 2);
    EXPECT_EQ(Target(neverAsked), 2);
    EXPECT_EQ(m_Results->order[0], neverAsked);
    EXPECT_EQ(m_Results->figures.targetBytes, m_Job.budget);
}

TEST_F(TextureStreamingJobTest, UnderBudgetTheLoadListHoldsOnlyLoadsBestFirst)
{
    const int32_t far = AddTexture(256, 0, kStreamingAutomaticLevel, 4);
    const int32_t near = AddTexture(256, 0, kStreamingAutomaticLevel, 4);
    const int32_t important = AddTexture(256, 5, kStreamingAutomaticLevel, 4);
    // Has the highest priority, so it would head the list if its request were finished.
    const int32_t waiting = AddTexture(256, 9, kStreamingAutomaticLevel, 4);
    const int32_t settledAtItsLevel = AddTexture(256, 0, kStreamingAutomaticLevel, 0);
    m_Data->GetTextures()[waiting].requestedLevel = 3;  // a request in flight: not settled
    AddRenderer(0.0f, { far, near, important, waiting, settledAtItsLevel }, 100.0f);
    m_Data->GetRenderers()[0].bounds = AABB(Vector3f(0.0f, 0.0f, 30.0f), Vector3f(0.0f, 0.0f, 0.0f));
    AddRenderer(10.0f, { near }, 100.0f);
    AddRenderer(5.0f, { important }, 100.0f);
    Run(2);
    // Two slots cut the list after the best two. With eight slots below, three loads are still the
    // whole list, as settledAtItsLevel already holds its target.
    EXPECT_EQ(LoadList(), (std::vector<int32_t> { important, near }));
    Run(8);
    EXPECT_EQ(LoadList(), (std::vector<int32_t> { important, near, far }));
}

TEST_F(TextureStreamingJobTest, OverBudgetUnloadsFreeRoomForLoads)
{
    // The far texture holds level 0 and is wanted at 2; the near one holds 2 and wants 0.
    const int32_t far = AddTexture(256, 0, kStreamingAutomaticLevel, 0);
    const int32_t near = AddTexture(256, 0, kStreamingAutomaticLevel, 2);
    AddRenderer(20.0f, { far });
    AddRenderer(0.0f, { near }, 1.0f, 1.0f);
    // Equals what is loaded now, so the room is 0 and the load of 349524 - 21844 = 327680 bytes
    // has to wait until the unload has freed as much.
    m_Job.budget = kSize0 + kSize2;
    Run();
    EXPECT_EQ(Target(far), 2);
    EXPECT_EQ(Target(near), 0);
    EXPECT_EQ(LoadList(), (std::vector<int32_t> { far, near }));

    // With room for both the load goes first.
    m_Job.budget = 2 * kSize0;
    Run();
    // This budget lets the far texture keep level 0, so there is nothing to unload, and the 327680
    // bytes of room just cover the load.
    EXPECT_EQ(Target(far), 0);
    EXPECT_EQ(LoadList(), (std::vector<int32_t> { near }));
}
