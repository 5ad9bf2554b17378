/*
 * Tests tree winds from single curve samples up to the manager's update. The first tests drive a
 * TreeWind of their own, directly or through ApplyWindToTree, with curves filled so that expected
 * values can be worked out by hand. The last two use the pool and manager made at engine start-up,
 * so they need the started runtime. The manager is shared by the whole process, and whatever a
 * test adds to its lists or to the zone list must be taken out before the test returns.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Modules/Wind/WindZones.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Terrain/TerrainStatics.h"
#include "Runtime/Terrain/TreeWind.h"
#include "Runtime/Terrain/TreeWindManager.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/FixedBlockPool.h"

namespace
{
// Every curve sample i of every curve holds 10 * i, so a sample tells where it was taken.
void FillCurves(TreeWind& wind)
{
    // Each entry is the first of ten consecutive parameters; the last curve covers 304 to 313, so
    // the separate write to 320 touches no curve.
    const int32_t firsts[] = { 4, 14, 24, 34, 44, 54, 64, 74, 84, 94, 106, 116, 126, 136, 146, 159, 169, 179, 192, 202, 212, 222, 232, 248, 258, 268, 278, 288, 304 };
    for (int32_t first : firsts)
        for (int32_t sample = 0; sample < TreeWind::kCurveSamples; ++sample)
            wind.parameters[first + sample] = 10.0f * static_cast<float>(sample);
    wind.parameters[320] = 1.0f;
}

TEST(TreeWind, FirstAdvanceUsesATimeStepOfZero)
{
    TreeWind wind;
    FillCurves(wind);
    wind.SetDirectionAndStrength(Vector3f(1.0f, 0.0f, 0.0f), 1.0f);
    // The last time is -1 before the first update, so a plain difference would give a step of 6
    // here; phases and drift staying at 0 show that it is not used. The second call then steps by
    // 0.5.
    wind.Advance(true, 5.0);
    for (int32_t k = 0; k < TreeWind::kPhaseCount; ++k)
        EXPECT_EQ(wind.GetPhase(k), 0.0f) << k;
    EXPECT_EQ(wind.GetDriftX(), 0.0f);
    EXPECT_EQ(wind.GetLastTime(), 5.0);

    wind.Advance(true, 5.5);
    EXPECT_GT(wind.GetPhase(0), 0.0f);
    EXPECT_GT(wind.GetDriftX(), 0.0f);
}

TEST(TreeWind, HalfStrengthSamplesEveryCurveHalfwayBetweenItsFifthAndSixthSamples)
{
    TreeWind wind;
    FillCurves(wind);
    // Ten samples span nine intervals: 0.5 * 9 = 4.5, halfway between sample 4 (40) and sample 5
    // (50), which gives 45.
    EXPECT_FLOAT_EQ(wind.SampleCurve(106, 0.5f), 45.0f);
    EXPECT_FLOAT_EQ(wind.SampleCurve(106, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(wind.SampleCurve(106, 1.0f), 90.0f);
    // A strength above 1 stays on the last sample, 9 * 10 = 90.
    EXPECT_FLOAT_EQ(wind.SampleCurve(106, 2.0f), 90.0f);

    // Strength transitions without length reach their target at once.
    wind.parameters[0] = 0.0f;
    wind.SetDirectionAndStrength(Vector3f(0.0f, 0.0f, 1.0f), 0.5f);
    wind.Advance(true, 1.0);
    // The fourth component of the wind vector carries the current strength.
    EXPECT_FLOAT_EQ(wind.outputs[TreeWind::kWindVector][3], 0.5f);
    const TreeWind::Output sampled[] = { TreeWind::kWindGlobal, TreeWind::kWindBranch, TreeWind::kWindLeaf1Ripple, TreeWind::kWindFrondRipple };
    // All curves hold the same values, so 45 is expected whichever curve feeds the second
    // component.
    for (TreeWind::Output output : sampled)
        EXPECT_FLOAT_EQ(wind.outputs[output][1], 45.0f) << output;
}

TEST(TreeWind, NearlyCalmWindKeepsTheTargetDirectionWithStrengthZero)
{
    TreeWind wind;
    ApplyWindToTree(wind, Vector3f(0.0f, 0.0f, 2.0f), 1.0f);
    EXPECT_EQ(wind.GetTargetDirection(), Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(wind.GetTargetStrength(), 2.0f);
    // The magnitude 1e-7 is below the 1e-6 limit. Normalising it would turn the target to the x
    // axis, so an unchanged z axis shows that the calm branch was taken.
    ApplyWindToTree(wind, Vector3f(1e-7f, 0.0f, 0.0f), 2.0f);
    EXPECT_EQ(wind.GetTargetDirection(), Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(wind.GetTargetStrength(), 0.0f);
}

TEST(TreeWind, DisabledWindWritesExactlyTheNeutralBlock)
{
    TreeWind wind;
    FillCurves(wind);
    // Filling every component with 7 first makes those that Advance leaves alone visible.
    for (auto& output : wind.outputs)
        for (float& component : output)
            component = 7.0f;
    wind.Advance(false, 1.0);
    const float u = 7.0f;  // components the outputs never write
    // Rows follow the order of the Output enum. Nine of the sixty components keep their old value,
    // for example the last two of kWindBranchWhip in row 4.
    const float expected[TreeWind::kOutputCount][4] = {
        { 1, 0, 0, 0 }, { 0, 0, 1, 1 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, u, u },
        { 0, 0, 0, 0 }, { 0, 0, 0, u }, { 0, 0, u, u }, { 0, 0, 1, u }, { 0, 0, 0, 0 },
        { 0, 0, 0, u }, { 0, 0, 1, u }, { 0, 0, 0, 0 }, { 0, 0, 0, u }, { 0, 0, 0, 1 },
    };
    for (int32_t output = 0; output < TreeWind::kOutputCount; ++output)
        for (int component = 0; component < 4; ++component)
            EXPECT_EQ(wind.outputs[output][component], expected[output][component]) << output << "," << component;
}

TEST(TreeWindStatics, PoolsNamesAndManagerExistFromStartUp)
{
    struct PoolCase
    {
        FixedBlockPool* pool;
        uint32_t blockSize;
        uint32_t chunkSize;
    };
    const PoolCase pools[] = {
        { GetQuadTreeNodeRendererPool(), 288, 3600 },
        { GetTreeWindPool(), 1904, 38080 },
        { GetMemPoolAllocPool(), 64, 32768 },
    };
    for (const PoolCase& row : pools)
    {
        // A fatal check, because the next lines dereference the pool.
        ASSERT_NE(row.pool, nullptr) << row.blockSize;
        EXPECT_EQ(row.pool->GetBlockSize(), row.blockSize);
        // The chunk size is checked as a lower bound, unlike the exact block size.
        EXPECT_GE(row.pool->GetChunkSize(), row.chunkSize);
    }
    // Creating this pool again returns the existing one.
    EXPECT_EQ(CreateMemPoolAllocPool(), GetMemPoolAllocPool());
    EXPECT_TRUE(IsFixedBlockPoolRegistered(GetMemPoolAllocPool()));

    const FastPropertyName* names = GetTreeWindPropertyNames();
    EXPECT_STREQ(FastPropertyName::GetName(names[TreeWind::kWindVector].index), "_ST_WindVector");
    EXPECT_STREQ(FastPropertyName::GetName(names[kTreeWindEnabledName].index), "_WindEnabled");

    TreeWindManager* manager = GetTreeWindManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_NE(manager->GetFullLayoutHash(), 0u);
    EXPECT_NE(manager->GetLightLayoutHash(), 0u);
    EXPECT_NE(manager->GetFullLayoutHash(), manager->GetLightLayoutHash());
}

TEST(TreeWindManager, ChangedWindsFollowTheDirectionalZonesAndOthersOnlyRecordTheTime)
{
    RecordingComponent::EnsureRegistered();
    GameObject* zoneObject = MakeGameObject("WindZone");
    // A quarter turn about y: forward (0, 0, 1) becomes (1, 0, 0).
    zoneObject->QueryTransform()->SetRotation(Quaternionf(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)));
    WindZoneDescription zone;
    zone.transform = zoneObject->QueryTransform();
    zone.strength = 3.0f;
    ActiveWindZoneNode node;
    node.zone = &zone;
    ActiveWindZoneNode& list = GetActiveWindZones();
    // Inserts the node right behind the list head. The old first node is reached through
    // list.next, so that pointer is overwritten last.
    node.next = list.next;
    node.previous = &list;
    list.next->previous = &node;
    list.next = &node;

    TreeWind moving, resting;
    TreeWindManager& manager = *GetTreeWindManager();
    manager.winds.push_back({ &moving, true });
    manager.winds.push_back({ &resting, false });
    // The manager caches the global wind per time, so this time must differ from the one it last
    // computed for, or the new zone would be missed.
    manager.Update(123.0f);

    EXPECT_NEAR(moving.GetTargetDirection().x, 1.0f, 1e-5f);
    EXPECT_NEAR(moving.GetTargetDirection().z, 0.0f, 1e-5f);
    EXPECT_NEAR(moving.GetTargetStrength(), 3.0f, 1e-5f);
    EXPECT_FALSE(manager.winds[0].changed);
    EXPECT_EQ(resting.GetTargetStrength(), 0.0f);
    EXPECT_EQ(resting.GetLastTime(), 123.0);

    // The winds, the zone and the node live on this test's stack, so both shared lists must let go
    // of them here. The checks above are non-fatal, so a failed one still reaches this cleanup.
    manager.winds.clear();
    node.previous->next = node.next;
    node.next->previous = node.previous;
    DestroyObjectImmediate(zoneObject);
}
}
