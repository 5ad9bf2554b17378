/*
 * Checks the trail module at three levels: its step on bare particle arrays, its stored and bound
 * settings, and a whole particle system's update. The step tests share a fixture whose clock,
 * positions and rings are driven by hand, so a point's time stamp and place can be predicted
 * exactly. A particle records a new point only after moving, so the tests call MoveAll before Step
 * when they want points and Step alone when they want time to pass. The later tests cover range
 * correction, the clearing of trails after a changed mode or space, and the stored layout.
 */
#include "Runtime/ParticleSystem/modules/Appearance/TrailModule.h"

#include <gtest/gtest.h>

#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdate.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdateJobData.h"
#include "Runtime/ParticleSystem/modules/ModuleTestParticles.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// The serialization helpers work on this wrapper, and the tests reach through `module` to inspect
// state that is not stored, such as pendingClear.
struct TrailNode
{
    TrailModule module { kMemParticles };
    static const char* GetTypeString() { return "TrailModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { module.Transfer(transfer); }
};

// Calls the module's Update directly, without a particle system. The default settings simulate in
// a space other than world, which the world-space test relies on.
class TrailUpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        particles.EnableTrailHistory();
        MakeTestParticles(particles, kCount);
        module.enabled = true;
    }
    // All lanes get the same time, although the module's clock reads lane 0 alone.
    void Step(float seconds) { module.Update(settings, state, particles, 0, SplatFloat4(seconds)); }
    void MoveAll(float dx)
    {
        for (size_t index = 0; index < kCount; ++index)
            particles.position[0][index] += dx;
    }
    uint64_t Points(size_t index) const { return particles.trailHistory.pointCount[index]; }
    // Point `n` from the oldest of particle `index`.
    ParticleTrailPoint& Point(size_t index, uint64_t n) { return particles.trailHistory.Point(index, n); }

    static constexpr size_t kCount = 16;
    ParticleSystemMainSettings settings { kMemParticles };
    ParticleSystemState state { kMemParticles };
    TrailModule module { kMemParticles };
    ParticleArrays particles { kMemParticles };
};
}

// Moves of 1 exceed the default minimum distance of 0.2, so a chosen particle gains one point in
// each of the three steps.
TEST_F(TrailUpdateTest, TheRatioChoosesTheSameParticlesEveryStepAndZeroRecordsNothing)
{
    module.ratio = 0.5f;
    for (int step = 0; step < 3; ++step)
    {
        MoveAll(1.0f);
        Step(0.1f);
    }
    size_t chosen = 0;
    for (size_t index = 0; index < kCount; ++index)
    {
        // Repeats the module's ratio salt and its rule that a draw equal to the ratio is chosen; a
        // change of either there has to be made here too.
        const bool picked = ParticleSeedRandom(particles.seed[index], 2327835488u) <= 0.5f;
        EXPECT_EQ(picked ? 3u : 0u, Points(index)) << index;
        chosen += picked;
    }
    // Guards the test itself: if the seeds put all particles on one side of 0.5, the loop above
    // would prove little.
    EXPECT_TRUE(chosen > 0 && chosen < kCount);

    // Ratio 0: nothing new, and the old points still expire (lifetime 1 s of a 1 s particle).
    module.ratio = 0.0f;
    MoveAll(1.0f);
    Step(0.1f);
    for (size_t index = 0; index < kCount; ++index)
        EXPECT_LE(Points(index), 3u);
    // The clock goes from about 0.4 to 5.4 while the newest stamp is about 0.3, so a single step
    // has to drop all the points, including the last.
    Step(5.0f);
    for (size_t index = 0; index < kCount; ++index)
        EXPECT_EQ(0u, Points(index)) << index;
}

// At distance 0 the squared offset of a still particle is 0, and 0 <= 0 still counts as not moved.
TEST_F(TrailUpdateTest, AStillParticleRecordsOnePointWhateverTheMinimumDistance)
{
    for (float distance : { 0.2f, 0.0f })
    {
        // Emptying the ring makes the second distance start from a first point again, which is
        // recorded without a distance check.
        particles.trailHistory.SetEmpty(0);
        module.minVertexDistance = distance;
        for (int step = 0; step < 4; ++step)
            Step(0.01f);
        EXPECT_EQ(1u, Points(0)) << distance;
    }
    // Moving exactly the minimum distance is not enough; more is.
    module.minVertexDistance = 0.5f;
    particles.position[0][0] += 0.5f;
    Step(0.01f);
    EXPECT_EQ(1u, Points(0));
    // The step at exactly 0.5 recorded nothing, so the offset is still measured from the first
    // point and is now 0.51.
    particles.position[0][0] += 0.01f;
    Step(0.01f);
    EXPECT_EQ(2u, Points(0));
}

TEST_F(TrailUpdateTest, PointsLiveTheirShareOfTheStartLifetimeAndTheOldestGoesOnceTheNextIsOlder)
{
    module.lifetime.Reset(kMinMaxCurveScalar, 0.5f);
    // The start lifetime is 1 / 0.25 = 4 seconds, and the curve's 0.5 leaves the points 2 seconds.
    particles.invStartLifetime[0] = 0.25f;  // 4 s
    const float* const sizes[3] = { particles.startSize[0].data(), particles.startSize[0].data(), particles.startSize[0].data() };
    EXPECT_EQ(2.0f, module.ParticleTrailLifetime(particles, 0, sizes));
    for (int step = 0; step < 3; ++step)
    {
        MoveAll(1.0f);
        Step(1.0f);  // points at 1, 2 and 3 s
    }
    struct Case { float step; uint64_t points; float oldest; };
    const Case cases[] = {
        { 1.0f, 3, 1.0f },  // clock 4: the point after the oldest is exactly 2 s old
        { 0.5f, 2, 2.0f },  // 4.5: the point at 2 s is older than 2 s, so the one at 1 s goes
        { 0.4f, 2, 2.0f },
    };
    // Nothing moves in this loop, so no point is added and the counts show expiry alone. After the
    // third case the clock is 4.9, just short of the 3 + 2 at which the newest point expires.
    for (const Case& test : cases)
    {
        Step(test.step);
        ASSERT_EQ(test.points, Points(0)) << module.clock;
        EXPECT_EQ(test.oldest, Point(0, 0).time);
    }
    // 5.1: the point at 3 s has expired and the last one with it; the empty trail starts anew.
    Step(0.2f);
    // The ring empties and refills within the same step: an empty ring takes a point from a
    // particle that has not moved, stamped with the current clock.
    ASSERT_EQ(1u, Points(0));
    EXPECT_EQ(module.clock, Point(0, 0).time);
}

TEST_F(TrailUpdateTest, SizeScalesTheLifetimeByItsLargestAxis)
{
    particles.EnableSize3D();
    MakeTestParticles(particles, kCount);
    // The largest size sits on y, so reading x alone, or just the last axis, would give 1 or 2
    // instead of 3.
    particles.startSize[0][2] = 1.0f;
    particles.startSize[1][2] = 3.0f;
    particles.startSize[2][2] = 2.0f;
    const float* const sizes[3] = { particles.startSize[0].data(), particles.startSize[1].data(), particles.startSize[2].data() };
    EXPECT_EQ(1.0f, module.ParticleTrailLifetime(particles, 2, sizes));
    module.sizeAffectsLifetime = true;
    EXPECT_EQ(3.0f, module.ParticleTrailLifetime(particles, 2, sizes));
}

// The fifth step finds four points in rings of four and doubles them to eight. Particle 0 triggers
// this in the middle of the loop, so the last particle shows that those handled later carry on
// with the new capacity.
TEST_F(TrailUpdateTest, AFullRingDoublesEveryRingAndKeepsThePointsInOrder)
{
    ASSERT_EQ(4u, particles.trailHistory.maxPointsPerParticle);
    module.lifetime.Reset(kMinMaxCurveScalar, 1.0f);
    for (size_t index = 0; index < kCount; ++index)
        particles.invStartLifetime[index] = 0.01f;  // 100 s: nothing expires
    for (int step = 1; step <= 5; ++step)
    {
        MoveAll(1.0f);
        Step(1.0f);
    }
    EXPECT_EQ(8u, particles.trailHistory.maxPointsPerParticle);
    for (size_t index : { size_t(0), kCount - 1 })
    {
        ASSERT_EQ(5u, Points(index));
        for (uint64_t n = 0; n < 5; ++n)
        {
            // Each step lasts 1 second and moves the particles by 1, so the n-th point from the
            // oldest has n + 1 as both its stamp and its x position.
            EXPECT_EQ(float(n + 1), Point(index, n).time);
            EXPECT_EQ(float(n + 1), Point(index, n).position[0]);
        }
    }
}

TEST_F(TrailUpdateTest, ATailAtTheLastSlotWrapsToTheFirst)
{
    ParticleTrailHistory& rings = particles.trailHistory;
    ParticleTrailPoint* ring = rings.points.data();
    // Builds a ring that already wraps: oldest to newest lie in slots 3, 0 and 1, stamped 0, 0.5
    // and 1.
    ring[3] = { { 0, 0, 0 }, 0.0f };
    ring[0] = { { 1, 0, 0 }, 0.5f };
    ring[1] = { { 2, 0, 0 }, 1.0f };
    rings.start[0] = 3;
    rings.head[0] = 1;
    rings.pointCount[0] = 3;
    // Ratio 0 keeps the step from recording, so start and count change through expiry alone. At
    // 1.6 slot 0 is past 0.5 + 1 and slot 3 goes, while slot 1 lasts until 2 and so keeps slot 0
    // in place.
    module.ratio = 0.0f;
    module.clock = 1.5f;
    Step(0.1f);  // 1.6 s: the point after the oldest (slot 0) is past its 1 s lifetime
    EXPECT_EQ(0u, rings.start[0]);
    EXPECT_EQ(2u, rings.pointCount[0]);
    EXPECT_EQ(0.5f, Point(0, 0).time);
}

TEST_F(TrailUpdateTest, WorldSpacePointsGoThroughTheEmitterMatrixAndDeadParticlesRecordNothing)
{
    module.worldSpace = true;
    state.m_EmitterMatrix.SetTranslate(Vector3f(10.0f, 0.0f, 0.0f));
    // An age of 100 percent marks particle 1 as dead; its ring has to stay empty although an empty
    // ring needs no movement to record.
    particles.agePercent[1] = 100.0f;
    Step(0.1f);
    EXPECT_EQ(10.0f, Point(0, 0).position[0]);
    EXPECT_EQ(0u, Points(1));
    settings.moveWithTransform = kSimulationSpaceWorld;  // already in world space: no conversion
    // Without this the oldest point would still be the converted one at x = 10.
    particles.trailHistory.SetEmpty(0);
    Step(0.1f);
    EXPECT_EQ(0.0f, Point(0, 0).position[0]);
}

TEST(TrailModule, StoredValuesAreCorrectedAndAChangedModeOrSpaceClearsTheTrails)
{
    TrailNode written;
    written.module.mode = 7;
    written.module.ribbonCount = -3;
    written.module.textureMode = 9;
    written.module.ratio = 2.0f;
    written.module.minVertexDistance = -1.0f;
    written.module.lifetime.Reset(kMinMaxCurveScalar, 1.5f);
    written.module.widthOverTrail.Reset(kMinMaxCurveTwoScalars, 2.0f);
    written.module.widthOverTrail.minScalar = -2.0f;
    written.module.worldSpace = true;
    // Each value is written before it is clamped, so the bytes still hold 7, -3 and the other raw
    // numbers, and the reader has to correct them by itself.
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(written);
    EXPECT_TRUE(written.module.pendingClear);  // the writer's own mode was corrected

    TrailNode read;
    ASSERT_TRUE(ReadBinaryBytes(read, bytes));
    EXPECT_EQ(1, read.module.mode);
    EXPECT_EQ(1, read.module.ribbonCount);
    EXPECT_EQ(3, read.module.textureMode);
    EXPECT_EQ(1.0f, read.module.ratio);
    EXPECT_EQ(0.0f, read.module.minVertexDistance);
    EXPECT_EQ(1.0f, read.module.lifetime.scalar);
    EXPECT_EQ(0.0f, read.module.widthOverTrail.minScalar);
    EXPECT_TRUE(read.module.worldSpace);
    EXPECT_TRUE(read.module.pendingClear);

    // A read clears the trails when it changes the mode or the space the reader held.
    struct Case { int32_t heldMode, storedMode; bool heldWorldSpace, storedWorldSpace, clears; };
    // In the first case the stored 7 becomes 1 and differs from the held 0. The third case changes
    // neither setting, so the read must leave the flag down.
    const Case cases[] = {
        { 0, 7, false, false, true },
        { 0, 0, false, true, true },
        { 1, 1, true, true, false },
        { 1, 0, true, true, true },
    };
    for (const Case& test : cases)
    {
        TrailNode stored;
        stored.module.mode = test.storedMode;
        stored.module.worldSpace = test.storedWorldSpace;
        TrailNode reader;
        reader.module.mode = test.heldMode;
        reader.module.worldSpace = test.heldWorldSpace;
        ASSERT_TRUE(ReadBinaryBytes(reader, WriteBinaryBytes(stored)));
        EXPECT_EQ(test.clears, reader.module.pendingClear) << test.storedMode << " " << test.storedWorldSpace;
    }

    // A pending clear empties every ring at the next step, before anything is recorded.
    ParticleArrays particles(kMemParticles);
    particles.EnableTrailHistory();
    MakeTestParticles(particles, 6);
    // The count is set by hand in the last of the six slots, so the clear has to reach the whole
    // range; ratio 0 keeps the same step from adding a point afterwards.
    particles.trailHistory.pointCount[5] = 2;
    read.module.pendingClear = true;
    read.module.ratio = 0.0f;
    read.module.Update(ParticleSystemMainSettings(kMemParticles), ParticleSystemState(kMemParticles), particles, 0, SplatFloat4(0.1f));
    EXPECT_EQ(0u, particles.trailHistory.pointCount[5]);
    EXPECT_FALSE(read.module.pendingClear);
}

// mode and worldSpace stay at their defaults on both sides, so loading these settings must not ask
// for a clear.
TEST(TrailModule, EverySerializerKeepsTheSettings)
{
    TrailNode node;
    node.module.enabled = true;
    node.module.ratio = 0.25f;
    node.module.textureMode = 2;
    node.module.ribbonCount = 5;
    node.module.splitSubEmitterRibbons = true;
    node.module.dieWithParticles = false;
    node.module.colorOverTrail.Reset(kMinMaxGradientTwoColors);
    CheckThroughEverySerializer(node, [](const TrailNode& expected, const TrailNode& actual) {
        EXPECT_EQ(expected.module.ratio, actual.module.ratio);
        EXPECT_EQ(expected.module.textureMode, actual.module.textureMode);
        EXPECT_EQ(expected.module.ribbonCount, actual.module.ribbonCount);
        EXPECT_EQ(expected.module.splitSubEmitterRibbons, actual.module.splitSubEmitterRibbons);
        EXPECT_EQ(expected.module.dieWithParticles, actual.module.dieWithParticles);
        EXPECT_EQ(expected.module.colorOverTrail.minMaxState, actual.module.colorOverTrail.minMaxState);
        EXPECT_FALSE(actual.module.pendingClear);
    });
}

namespace
{
typedef ParticleModuleBindingTest TrailBindingTest;
}

TEST_F(TrailBindingTest, WritesKeepTheRangesAndNeverClearTheTrails)
{
    struct Case { const char* name; float value, stored; };
    // Width has no upper limit and keeps 7, while the lifetime fraction is cut at 1. Colour
    // channels are not limited at all, so 2.5 and -1 come back unchanged.
    const Case cases[] = {
        { "TrailModule.minVertexDistance", -1.0f, 0.0f },
        { "TrailModule.widthOverTrail.minScalar", -2.0f, 0.0f },
        { "TrailModule.widthOverTrail.scalar", 7.0f, 7.0f },
        { "TrailModule.lifetime.scalar", 1.5f, 1.0f },
        { "TrailModule.lifetime.minScalar", -0.5f, 0.0f },
        { "TrailModule.ratio", 3.0f, 1.0f },
        { "TrailModule.colorOverTrail.maxColor.a", 2.5f, 2.5f },
        { "TrailModule.colorOverLifetime.minColor.g", -1.0f, -1.0f },
        { "TrailModule.sizeAffectsLifetime", 1.0f, 1.0f },
    };
    for (const Case& test : cases)
    {
        m_Binding.SetFloat(*m_System, test.name, test.value);
        EXPECT_EQ(test.stored, m_Binding.GetFloat(*m_System, test.name)) << test.name;
    }
    // Looks past the binding at the module itself: the write by name must have reached alpha of
    // maxColor, which is row 26 and channel 26 - 19 = 7.
    const TrailModule& module = m_System->GetModules().trail;
    EXPECT_EQ(2.5f, module.colorOverTrail.maxColor.a);
    EXPECT_FALSE(module.pendingClear);
    TrailModulePropertyBindings bindings;
    // Row indices run from 0 to 26, so 27 is the first one outside the table and reads as 0.
    EXPECT_EQ(0.0f, bindings.GetFloat(*m_System, 27));
}

namespace
{
// A system on a game object of its own, updated as its job does.
class TrailSystemTest : public ParticleModuleBindingTest
{
protected:
    // The job data lives for one call: it is created for this delta, run and destroyed here. The
    // time step limit of 1 lies above the 0.25 second deltas the test uses.
    void Update(float delta)
    {
        ParticleSystemUpdateJobData* job = CreateUpdateJobData(*m_System, delta);
        job->maximumParticleTimestep = 1.0f;
        UpdateSystem(*job, 0, 0);
        DestroyUpdateJobData(job);
    }
};
}

TEST_F(TrailSystemTest, TheSystemsStepRecordsTrailsAndRunsTheNoiseAndCustomData)
{
    ParticleSystemModules& modules = m_System->GetModules();
    // Four particles a second over four frames of 0.25 seconds is about one per frame. At speed 2
    // a particle moves 0.5 in a frame, more than the minimum distance of 0 set below.
    modules.emission.rateOverTime.scalar = 4.0f;
    modules.initial.startSpeed.scalar = 2.0f;
    modules.trail.enabled = true;
    modules.trail.minVertexDistance = 0.0f;
    modules.noise.enabled = true;
    modules.noise.sizeAmount.Reset(kMinMaxCurveScalar, 1.0f);  // asks the core for the current noise
    modules.noise.scrollSpeed.Reset(kMinMaxCurveScalar, 1.0f);
    modules.customData.enabled = true;
    modules.customData.mode[0] = 1;
    modules.customData.vector[0][0].Reset(kMinMaxCurveScalar, 6.0f);
    for (int frame = 0; frame < 4; ++frame)
        Update(0.25f);
    const ParticleArrays& particles = m_System->GetParticles();
    ASSERT_GT(particles.Count(), 1u);
    // The test enables modules, not arrays: the system has to switch on the trail, noise and
    // custom data arrays from the modules' settings.
    ASSERT_TRUE(particles.usesTrailHistory && particles.usesCurrentNoise && particles.usesCustomData1);
    EXPECT_GT(particles.trailHistory.pointCount[0], 1u);
    EXPECT_NE(0.0f, particles.currentNoise[0][0]);
    EXPECT_NE(particles.startSize[0][0], particles.animatedSize[0][0]);  // the noise size channel ran
    EXPECT_EQ(6.0f, particles.customData1[0][0]);
    EXPECT_GT(modules.noise.scrollOffset, 0.0f);
    EXPECT_GT(modules.trail.clock, 0.0f);
}

TEST(TrailModule, TheTypeTreeStoresTheSettingsButNotTheRunTimeState)
{
    TrailNode node;
    TypeTree tree;
    BuildTypeTree(node, tree);
    struct Field { const char* name; const char* type; const char* next; };
    // The `next` names pin the stored order, so moving a field in Transfer fails here. The entry
    // after a curve is the following setting, not a field inside the curve.
    const Field fields[] = {
        { "mode", "int", "ratio" },
        { "lifetime", "MinMaxCurve", "minVertexDistance" },
        { "ribbonCount", "int", "worldSpace" },
        { "splitSubEmitterRibbons", "bool", "colorOverLifetime" },
        { "widthOverTrail", "MinMaxCurve", "colorOverTrail" },
    };
    for (const Field& field : fields)
    {
        const TypeTreeIterator found = FindTypeTreeNode(tree, field.name);
        ASSERT_FALSE(found.IsNull()) << field.name;
        EXPECT_STREQ(field.type, found.Type()) << field.name;
        EXPECT_STREQ(field.next, found.Next().Name()) << field.name;
    }
    // The clock and a waiting clear are not part of the stored data, so a loaded module keeps its
    // own clock.
    EXPECT_TRUE(FindTypeTreeNode(tree, "pendingClear").IsNull());
    EXPECT_TRUE(FindTypeTreeNode(tree, "clock").IsNull());
}
