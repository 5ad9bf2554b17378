/*
 * Checks how the parallel particle arrays stay in step when particles are copied, resized,
 * compacted or cleared and when sets are enabled late. A typical test enables sets, gives each
 * element its own index through Fill, runs one operation and reads the indices back, so a value
 * tells which particle it came from. Fill reaches only arrays enabled at that moment; sets enabled
 * later show the values of their own enable rule.
 */
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"

#include <gtest/gtest.h>

namespace
{
// `count` particles whose every attribute holds its index, so moves are visible.
void Fill(ParticleArrays& particles, size_t count)
{
    particles.Reserve(32);
    particles.Resize(count);
    particles.ForEachEnabledArray([](auto& array) {
        for (size_t index = 0; index < array.size(); ++index)
            array[index] = static_cast<typename std::decay_t<decltype(array)>::value_type>(index);
    });
}

// Starts at slot 1 so that a full ring wraps: 4 points in a ring of 4 use slots 1, 2, 3, 0 and
// head is (1 + 4 - 1) % 4 = 0. Particle 5 gets the times 50, 51, 52.
void AddTrailPoints(ParticleArrays& particles, size_t particle, uint64_t count)
{
    ParticleTrailHistory& trail = particles.trailHistory;
    trail.start[particle] = 1;
    trail.pointCount[particle] = count;
    trail.head[particle] = (1 + count - 1) % trail.maxPointsPerParticle;
    for (uint64_t index = 0; index < count; ++index)
        trail.Point(particle, index).time = float(particle * 10 + index);
}
}

TEST(ParticleArrays, RemovalMovesTheLastParticleWithEveryEnabledSet)
{
    ParticleArrays particles(kMemParticles);
    particles.EnableAngularVelocity();
    particles.EnableRotation3D();
    particles.EnableSize3D();
    particles.EnableCustomData(1);
    particles.EnableLightBits();
    particles.SetTriggerBits(true);
    particles.EnableTrailHistory();
    Fill(particles, 6);
    particles.lightBits.Set(5, true);
    particles.triggerInsideBits.Set(5, true);
    AddTrailPoints(particles, 5, 3);

    particles.CopyParticle(2, 5);

    EXPECT_EQ(5.0f, particles.position[1][2]);
    EXPECT_EQ(5.0f, particles.rotation[0][2]);
    EXPECT_EQ(5.0f, particles.angularVelocity[1][2]);
    EXPECT_EQ(5.0f, particles.startSize[2][2]);
    EXPECT_EQ(5.0f, particles.customData2[3][2]);
    EXPECT_EQ(5u, particles.seed[2]);
    EXPECT_TRUE(particles.lightBits.Get(2));
    EXPECT_TRUE(particles.triggerInsideBits.Get(2));
    ASSERT_EQ(3u, particles.trailHistory.pointCount[2]);
    for (uint64_t index = 0; index < 3; ++index)
        EXPECT_EQ(float(50 + index), particles.trailHistory.Point(2, index).time);

    particles.CopyParticle(5, 5);  // the last particle onto itself
    EXPECT_EQ(5.0f, particles.position[0][5]);
}

TEST(ParticleArrays, EnablingSetsFillsExistingParticlesByTheirRule)
{
    ParticleArrays particles(kMemParticles);
    particles.EnableAnimatedSize();
    Fill(particles, 5);
    // Enabled after Fill, so y and z have to be copied from the x sizes of the five live
    // particles, in startSize and animatedSize alike.
    particles.EnableSize3D();
    particles.EnableRotationAxis();
    particles.EnableSpeedModifier();
    particles.EnableRotation3D();
    for (size_t index = 0; index < 5; ++index)
    {
        EXPECT_EQ(float(index), particles.startSize[1][index]);
        EXPECT_EQ(float(index), particles.startSize[2][index]);
        EXPECT_EQ(float(index), particles.animatedSize[2][index]);
        EXPECT_EQ(1.0f, particles.rotationAxis[1][index]);
        EXPECT_EQ(0.0f, particles.rotationAxis[0][index]);
        EXPECT_EQ(1.0f, particles.speedModifier[index]);
        EXPECT_EQ(0.0f, particles.rotation[0][index]);
    }
    // An array enabled late needs the capacity of the others too, or a four-lane group past the
    // count would leave its allocation.
    EXPECT_GE(particles.startSize[1].capacity(), particles.Capacity());
}

TEST(ParticleArrays, ASetSwitchedOffKeepsItsArraysAndIsRecreatedByItsRule)
{
    ParticleArrays particles(kMemParticles);
    particles.EnableSize3D();
    Fill(particles, 4);
    // Only the flag goes down; the arrays keep their 4 elements. Enabling again copies x over
    // them, so particle 1's z turns from 1 into 7.
    particles.usesSize3D = false;
    particles.startSize[0][1] = 7.0f;
    EXPECT_EQ(4u, particles.startSize[2].size());
    particles.EnableSize3D();
    EXPECT_EQ(7.0f, particles.startSize[2][1]);
}

TEST(ParticleArrays, ResizeToTheCurrentCountChangesNothing)
{
    ParticleArrays particles(kMemParticles);
    particles.EnableTrailHistory();
    Fill(particles, 3);
    AddTrailPoints(particles, 1, 2);
    particles.Resize(3);
    EXPECT_EQ(2u, particles.trailHistory.pointCount[1]);

    // Shrinking to 1 and growing back makes particle 1 a new one, whose two old points must not
    // reappear.
    particles.Resize(1);
    particles.Resize(3);
    EXPECT_EQ(0u, particles.trailHistory.pointCount[1]);
    EXPECT_EQ(particles.trailHistory.maxPointsPerParticle - 1, particles.trailHistory.head[1]);
}

TEST(ParticleArrays, GrowingTheTrailRingKeepsPointsOldestFirst)
{
    ParticleArrays particles(kMemParticles);
    particles.EnableTrailHistory();
    Fill(particles, 2);
    AddTrailPoints(particles, 1, 4);  // wraps: starts at slot 1 of a ring of 4
    particles.ResizeTrailHistory(40, 8);
    const ParticleTrailHistory& trail = particles.trailHistory;
    EXPECT_EQ(8u, trail.maxPointsPerParticle);
    EXPECT_EQ(0u, trail.start[1]);
    EXPECT_EQ(3u, trail.head[1]);
    // Particle 1's ring now begins at 1 * 8 and its points lie unwrapped from there, times 10 to
    // 13 in elements 8 to 11.
    for (uint64_t index = 0; index < 4; ++index)
        EXPECT_EQ(float(10 + index), trail.points[8 + index].time);
    EXPECT_EQ(7u, trail.head[39]);
}

TEST(ParticleArrays, CompactionMovesTheLastNewParticlesIntoTheGap)
{
    struct Case { size_t start, emitted; std::vector<float> expected; };
    // Start 5 aligns to 8 and leaves a gap of 3. Of six new particles the last three, 11 to 13,
    // fill it; two new ones both move and leave a count of 7; start 8 has no gap, so nothing
    // moves.
    const Case cases[] = {
        {5, 6, {0, 1, 2, 3, 4, 11, 12, 13, 8, 9, 10}},
        {5, 2, {0, 1, 2, 3, 4, 8, 9}},
        {8, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& test : cases)
    {
        ParticleArrays particles(kMemParticles);
        const size_t alignedStart = (test.start + 3) & ~size_t(3);
        Fill(particles, alignedStart + test.emitted);
        particles.CompactAfterEmit(alignedStart, test.start, test.emitted);
        ASSERT_EQ(test.expected.size(), particles.Count());
        for (size_t index = 0; index < test.expected.size(); ++index)
            EXPECT_EQ(test.expected[index], particles.position[0][index]) << test.start << " " << index;
    }
}

TEST(ParticleArrays, TriggerBitsOffFreeTheirWordsAndClearZeroesThem)
{
    ParticleArrays particles(kMemParticles);
    particles.SetTriggerBits(true);
    Fill(particles, 40);
    // Bit 33 is bit 1 of the second word, so the check reaches past the first 32 particles.
    particles.triggerInsideBits.Set(33, true);
    particles.Clear();
    EXPECT_EQ(0u, particles.Count());
    // Still readable because Clear zeroes the words but keeps them allocated.
    EXPECT_FALSE(particles.triggerInsideBits.Get(33));
    particles.SetTriggerBits(false);
    EXPECT_TRUE(particles.triggerInsideBits.words.empty());
}
