/*
 * Checks the module block's defaults and its shared release with the particle storage. The release
 * tests build both blocks with CreateParticleBlock, add a reference where a second owner is
 * needed, and give that owner its own pair of pointers. Each owner then releases once, and the
 * tests look at the cleared pointers and, while one reference is left, at the contents still
 * readable through it.
 */
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

#include <gtest/gtest.h>

#include <thread>

#include "Runtime/ParticleSystem/Update/ParticleArrays.h"

TEST(ParticleSystemModules, ModulesStartWithTheirDefaultsUnderTheBlockLabel)
{
    ParticleSystemModules modules(kMemParticles);
    EXPECT_TRUE(modules.initial.enabled);
    EXPECT_TRUE(modules.emission.enabled);
    EXPECT_TRUE(modules.shape.enabled);
    EXPECT_FALSE(modules.size.enabled);
    EXPECT_FALSE(modules.customData.enabled);
    EXPECT_EQ(1000, modules.initial.maxNumParticles);
    EXPECT_EQ(kMinMaxCurveScalar, modules.initial.startLifetime.GetMode());
    EXPECT_EQ(5.0f, modules.initial.startLifetime.scalar);
    EXPECT_EQ(10.0f, modules.emission.rateOverTime.scalar);
    EXPECT_EQ(0, modules.emission.m_BurstCount);
    EXPECT_EQ(0, modules.sub.GetSubEmitterCount());
    EXPECT_EQ(int32_t(kMemParticles), modules.emission.bursts[7].countCurve.label.identifier);
    EXPECT_EQ(int32_t(kMemParticles), modules.trail.colorOverTrail.label.identifier);
    // The block keeps the update's order: trails before triggers, sub-emitters and lights.
    EXPECT_LT(reinterpret_cast<char*>(&modules.trail), reinterpret_cast<char*>(&modules.trigger));
    // Members declared later have higher addresses, so comparing addresses checks the declaration
    // order.
    EXPECT_LT(reinterpret_cast<char*>(&modules.lights), reinterpret_cast<char*>(&modules.customData));
}

TEST(ParticleSystemModules, CurveModeParametersFreeTheirRecordsWithTheBlock)
{
    ParticleSystemModules* modules = CreateParticleBlock<ParticleSystemModules>(kMemParticles);
    modules->initial.startSize.Reset(kMinMaxCurveTwoCurves, 2.0f);
    modules->noise.sizeAmount.GetMaxCurve();
    modules->customData.color[1].Reset(kMinMaxGradientSingleGradient);
    ParticleArrays* particles = CreateParticleBlock<ParticleArrays>(kMemParticles);
    // The curves and the gradient changed above are not reset first, so whatever they hold is left
    // to the destructors that run in this call.
    ReleaseSharedParticleBlocks(particles, modules, kMemParticles);
    EXPECT_EQ(nullptr, particles);
    EXPECT_EQ(nullptr, modules);
}

TEST(ParticleSystemModules, AGeometryJobReferenceKeepsTheBlocksUntilItsRelease)
{
    ParticleSystemModules* modules = CreateParticleBlock<ParticleSystemModules>(kMemParticles);
    ParticleArrays* particles = CreateParticleBlock<ParticleArrays>(kMemParticles);
    particles->Resize(3);
    // Raises the count from 1 to 2, so the first release below leaves 1 and frees nothing.
    particles->refCount.fetch_add(1);  // the job's reference
    // The job needs its own copies because a release clears the very pointers passed to it.
    ParticleArrays* jobParticles = particles;
    ParticleSystemModules* jobModules = modules;

    ReleaseSharedParticleBlocks(particles, modules, kMemParticles);
    EXPECT_EQ(nullptr, particles);
    EXPECT_EQ(1, jobParticles->refCount.load());
    EXPECT_EQ(3u, jobParticles->Count());
    // Reading through the job's pointers is valid only because its reference still holds both
    // blocks.
    EXPECT_EQ(1000, jobModules->initial.maxNumParticles);

    ReleaseSharedParticleBlocks(jobParticles, jobModules, kMemParticles);
    EXPECT_EQ(nullptr, jobParticles);
    EXPECT_EQ(nullptr, jobModules);
}

TEST(ParticleSystemModules, OwnersReleasingOnTwoThreadsFreeTheBlocksOnce)
{
    // Which thread drops the last reference can differ from run to run, so the race is repeated.
    for (int round = 0; round < 50; ++round)
    {
        ParticleSystemModules* modules = CreateParticleBlock<ParticleSystemModules>(kMemParticles);
        ParticleArrays* particles = CreateParticleBlock<ParticleArrays>(kMemParticles);
        particles->refCount.fetch_add(1);
        ParticleArrays* jobParticles = particles;
        ParticleSystemModules* jobModules = modules;
        // The lambda captures by reference, so the job's pointers must stay in scope, and be left
        // alone here, until the join.
        std::thread job([&] { ReleaseSharedParticleBlocks(jobParticles, jobModules, kMemParticles); });
        ReleaseSharedParticleBlocks(particles, modules, kMemParticles);
        // The join must come before the check, since the other thread writes jobParticles, and
        // before the thread object is destroyed, since destroying a joinable thread terminates the
        // program.
        job.join();
        EXPECT_EQ(nullptr, jobParticles);
    }
}
