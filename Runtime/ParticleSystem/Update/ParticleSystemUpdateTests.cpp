/*
 * Exercises the particle system update through whole steps and through its separate helpers for
 * reserving, bounds and attribute sets. The fixture creates a game object with a particle system,
 * and its Update builds a job record, runs it at once and destroys it. Tests write module settings
 * and system state directly, step by a chosen delta and compare the resulting state with values
 * worked out by hand. State carries over between steps within a test, so the order of the calls
 * matters.
 */
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdate.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/ParticleSystem/IParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdateJobData.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

namespace
{
// Gives each test a fresh emitter, so settings changed by one test do not reach the next.
class ParticleSystemUpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Owner = CreateGameObject("Emitter", "Transform", nullptr);
        m_System = static_cast<ParticleSystem*>(AddComponentUnchecked(*m_Owner, &ParticleSystem::s_TypeRecord));
        // Emission over time is off by default here, so particles appear only where a test asks
        // for them or places them itself.
        m_System->GetModules().emission.rateOverTime.scalar = 0.0f;
    }
    void TearDown() override { DestroyObjectImmediate(m_Owner); }

    void Update(float delta)
    {
        ParticleSystemUpdateJobData* job = CreateUpdateJobData(*m_System, delta);
        // Replaces the record's default of 0.03, since the tests pass much longer steps, up to 2
        // seconds. It must be set between building the record and running it.
        job->maximumParticleTimestep = 1.0f;
        UpdateSystem(*job, 0, 0);
        DestroyUpdateJobData(job);
    }
    ParticleSystemState& State() { return m_System->GetState(); }
    ParticleSystemModules& Modules() { return m_System->GetModules(); }

    GameObject* m_Owner = nullptr;
    // A component of m_Owner, so it must not be used once TearDown has destroyed that object.
    ParticleSystem* m_System = nullptr;
};
}

TEST_F(ParticleSystemUpdateTest, ASimulationSpeedOfZeroRunsNothing)
{
    m_System->GetMainSettings().simulationSpeed = 0.0f;
    // A marker value that a recomputation would overwrite. At normal speed the rate below would
    // also yield 10 particles in 0.1 s, so both effects would show.
    State().boundsMax = Vector3f(7.0f, 7.0f, 7.0f);
    Modules().emission.rateOverTime.scalar = 100.0f;
    Update(0.1f);
    EXPECT_EQ(0.0f, State().accumulatedTime);
    EXPECT_EQ(0.0f, State().playbackTime);
    EXPECT_EQ(0u, m_System->GetParticleCount());
    EXPECT_EQ(7.0f, State().boundsMax.x);  // the bounds are not recomputed either
}

TEST_F(ParticleSystemUpdateTest, TheEmitterVelocityIsMeasuredUnlessTheFrameIsTooShort)
{
    Update(0.5f);  // first update: the previous position is the current one
    State().m_EmitterMatrix.SetTranslate(Vector3f(1.0f, 0.0f, 0.0f));
    // Moving 1 unit in 0.5 s gives 2 units a second.
    Update(0.5f);
    EXPECT_FLOAT_EQ(2.0f, State().emitterVelocity.x);
    State().m_EmitterMatrix.SetTranslate(Vector3f(5.0f, 0.0f, 0.0f));
    // Moving 4 units in 0.00005 s would measure as 80000 units a second; the earlier value of 2
    // has to stay instead.
    Update(0.00005f);
    EXPECT_FLOAT_EQ(2.0f, State().emitterVelocity.x);

    // On a rigid body the body's physical velocity replaces its positional motion.
    State().m_PreviousEmitterPosition = Vector3f(5.0f, 0.0f, 0.0f);
    State().m_EmitterMatrix.SetTranslate(Vector3f(6.0f, 0.0f, 0.0f));
    State().usesRigidbody = true;
    // Body and emitter both move 1 unit along x in 0.5 s, which by position alone would be 2 units
    // a second. The expected x of 0 and y of 3 show that only the body's own velocity counts.
    State().previousRigidbodyPosition = Vector3f(5.0f, 0.0f, 0.0f);
    State().rigidbodyPosition = Vector3f(6.0f, 0.0f, 0.0f);
    State().rigidbodyVelocity = Vector3f(0.0f, 3.0f, 0.0f);
    Update(0.5f);
    EXPECT_FLOAT_EQ(0.0f, State().emitterVelocity.x);
    EXPECT_FLOAT_EQ(3.0f, State().emitterVelocity.y);
}

TEST(ParticleReserve, TheEstimateIsCappedAt50000)
{
    struct Case { int32_t maximum; size_t estimate, expected; };
    // The expected capacities are multiples of 32. An estimate of 70 gives 96, and one of 5000 is
    // held to the maximum of 100 and gives 128. At the 50000 cap the result is 49984, as the next
    // multiple, 50016, would exceed it.
    const Case cases[] = { { 1000, 70, 96 }, { 100, 5000, 128 }, { 1000000, 900000, 49984 } };
    for (const Case& test : cases)
    {
        ParticleArrays particles(kMemParticles);
        ReserveForEstimate(particles, test.maximum, test.estimate);
        EXPECT_EQ(test.expected, particles.Capacity()) << test.maximum;
    }
}

TEST_F(ParticleSystemUpdateTest, RateOverDistanceEmitsOnlyWhileTheEmitterMoves)
{
    m_System->GetMainSettings().moveWithTransform = kSimulationSpaceWorld;
    Modules().emission.rateOverDistance.scalar = 10.0f;
    Update(0.1f);
    EXPECT_EQ(0u, m_System->GetParticleCount());
    // Both ends of the move are written by hand, so the distance is exactly 2 units whatever the
    // first update stored.
    State().m_PreviousEmitterPosition = Vector3f::zero;
    State().m_EmitterMatrix.SetTranslate(Vector3f(2.0f, 0.0f, 0.0f));
    Update(0.1f);  // 20 units per second for 0.1 s at 10 per unit
    EXPECT_EQ(20u, m_System->GetParticleCount());
}

TEST_F(ParticleSystemUpdateTest, BurstsFireAtTheirTimeAndRepeat)
{
    EmissionModule& emission = Modules().emission;
    emission.m_BurstCount = 1;
    emission.bursts[0].time = 0.0f;
    emission.bursts[0].countCurve.scalar = 30.0f;
    // Two cycles mean one burst at 0 and one at 0.5, 60 particles in total.
    emission.bursts[0].cycleCount = 2;
    emission.bursts[0].repeatInterval = 0.5f;
    Update(0.25f);
    EXPECT_EQ(30u, m_System->GetParticleCount());
    Update(0.25f);  // the repeat at 0.5 falls due in the step that ends on it
    EXPECT_EQ(60u, m_System->GetParticleCount());
    // This step starts at 0.5, where the previous one ended, so it checks that a burst on the
    // boundary is not fired twice.
    Update(0.25f);
    EXPECT_EQ(60u, m_System->GetParticleCount());
    // The total can still be 60 after 2.75 s only if no particle has expired, so the test also
    // relies on the default start lifetime.
    Update(2.0f);
    EXPECT_EQ(60u, m_System->GetParticleCount());  // two cycles only
}

TEST_F(ParticleSystemUpdateTest, TheStartDelayIsDrawnAtTheFirstUpdate)
{
    m_System->GetMainSettings().startDelay.scalar = 1.5f;
    Modules().emission.rateOverTime.scalar = 10.0f;
    Update(1.0f);
    // The first second uses up 1 of the 1.5 seconds of delay, and playback does not advance
    // meanwhile.
    EXPECT_FLOAT_EQ(0.5f, State().m_StartDelay);
    EXPECT_EQ(0.0f, State().playbackTime);
    EXPECT_EQ(0u, m_System->GetParticleCount());
    // Half of this step finishes the delay and the other half plays, so 0.5 s at 10 per second
    // emits 5 particles.
    Update(1.0f);
    EXPECT_FLOAT_EQ(0.5f, State().playbackTime);
    EXPECT_EQ(5u, m_System->GetParticleCount());
}

TEST_F(ParticleSystemUpdateTest, ANonLoopingSystemStopsAndFinishesAtTheEndOfItsDuration)
{
    struct Case { float rate; int32_t playStateAtEnd; };
    // With a rate of 10, live particles keep the system playing at the end of its duration; with a
    // rate of 0 nothing is left and it stops in the same step.
    for (const Case& test : { Case { 10.0f, kPlaying }, Case { 0.0f, kStopped } })
    {
        SCOPED_TRACE(test.rate);
        m_System->Play(true);
        ParticleSystemMainSettings& settings = m_System->GetMainSettings();
        settings.looping = false;
        settings.lengthInSec = 2.0f;
        Modules().emission.rateOverTime.scalar = test.rate;
        Update(1.0f);
        EXPECT_FALSE(State().m_StopEmitting);
        Update(1.0f);
        EXPECT_TRUE(State().m_StopEmitting);
        EXPECT_TRUE(State().m_NeedRestart);
        EXPECT_EQ(test.playStateAtEnd, State().m_PlayState);
        // Particles emitted live on; nothing new comes.
        const size_t count = m_System->GetParticleCount();
        EXPECT_EQ(test.rate > 0.0f, count > 0u);
        // An equal count means that nothing was emitted and also that nothing has died yet.
        Update(1.0f);
        EXPECT_EQ(count, m_System->GetParticleCount());
        // Playing again starts over.
        m_System->Play(true);
        EXPECT_EQ(0.0f, State().playbackTime);
        EXPECT_FALSE(State().m_StopEmitting);
        // Ends this case so that Play at the top of the loop starts the next one from a stopped
        // system.
        m_System->StopAndFinish(false);
    }
}

TEST_F(ParticleSystemUpdateTest, GravityPullsParticlesInTheSimulationSpace)
{
    Modules().emission.rateOverTime.scalar = 10.0f;
    Modules().initial.startSpeed.scalar = 0.0f;
    Modules().initial.gravityModifier.scalar = 1.0f;
    // A quarter turn about z: world down is the simulation space's -x.
    State().m_EmitterMatrix.SetRotationTranslation(Vector3f::zero, Quaternionf(0.0f, 0.0f, 0.70710678f, 0.70710678f));
    // The test sets the emitter matrix directly, so it has to bring the inverse in line itself;
    // gravity is turned into the simulation space through it.
    State().m_EmitterMatrix.InvertAffine(&State().m_WorldToSimulation);
    for (int frame = 0; frame < 2; ++frame)
    {
        // The record is built here rather than through Update because gravity has to be set on it
        // before it runs.
        ParticleSystemUpdateJobData* job = CreateUpdateJobData(*m_System, 0.5f);
        job->gravity = Vector3f(0.0f, -10.0f, 0.0f);
        job->maximumParticleTimestep = 1.0f;
        UpdateSystem(*job, 0, 0);
        DestroyUpdateJobData(job);
    }
    ASSERT_GT(m_System->GetParticleCount(), 0u);
    // World gravity of -10 along y becomes -10 along the local x, and 0.5 s of it gives a velocity
    // of -5.
    EXPECT_NEAR(-5.0f, m_System->GetParticles().velocity[0][0], 1e-4f);
    EXPECT_NEAR(0.0f, m_System->GetParticles().velocity[1][0], 1e-4f);
}

TEST_F(ParticleSystemUpdateTest, EstimatedBoundsReachThroughTheShapeAndGravity)
{
    ParticleSystemModules& modules = Modules();
    ParticleSystemMainSettings& settings = m_System->GetMainSettings();
    settings.moveWithTransform = kSimulationSpaceLocal;
    modules.initial.startLifetime.Reset(kMinMaxCurveScalar, 2.0f);
    modules.initial.startSpeed.Reset(kMinMaxCurveScalar, 3.0f);
    modules.initial.startSize.Reset(kMinMaxCurveScalar, 1.0f);
    modules.initial.gravityModifier.Reset(kMinMaxCurveScalar, 1.0f);
    modules.shape.type = kShapeBox;
    // A unit box moving along +z for 6 units, falling 0.5 g t^2 = 4 along -y, padded by 0.71.
    EstimateBounds(modules, settings, State(), Vector3f(0.0f, -2.0f, 0.0f));
    // The padding is 0.71 times the start size of 1, slightly more than half the diagonal of a
    // unit square.
    EXPECT_FLOAT_EQ(-0.5f - 0.71f, State().boundsMin.x);
    EXPECT_FLOAT_EQ(-0.5f - 4.0f - 0.71f, State().boundsMin.y);
    // The fall extends only the lower side, so the upper y bound is the box and its padding alone.
    EXPECT_FLOAT_EQ(0.5f + 0.71f, State().boundsMax.y);
    EXPECT_FLOAT_EQ(0.5f + 6.0f + 0.71f, State().boundsMax.z);

    // Without the shape only the straight travel remains.
    modules.shape.enabled = false;
    EstimateBounds(modules, settings, State(), Vector3f::zero);
    EXPECT_FLOAT_EQ(-0.71f, State().boundsMin.x);
    EXPECT_FLOAT_EQ(6.71f, State().boundsMax.z);
}

TEST_F(ParticleSystemUpdateTest, TheUpdateEstimatesAProceduralSystemsBoundsUnlessCullingIsBlocked)
{
    ParticleSystemModules& modules = Modules();
    modules.shape.enabled = false;
    modules.initial.startLifetime.Reset(kMinMaxCurveScalar, 2.0f);
    modules.initial.startSpeed.Reset(kMinMaxCurveScalar, 3.0f);
    ParticleArrays& particles = m_System->GetParticles();
    particles.Reserve(32);
    particles.Resize(1);
    // Position tells the two methods apart: an estimate from the settings ignores this particle,
    // while bounds measured from the particles must reach past 40.
    particles.position[0][0] = 40.0f;  // far outside anything the settings can reach
    particles.position[1][0] = 0.0f;
    particles.position[2][0] = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
        particles.velocity[axis][0] = 0.0f;  // the storage leaves new slots unset
    particles.agePercent[0] = 0.0f;
    // Stands for a lifetime of 1000 s, so the particle outlives the three short steps.
    particles.invStartLifetime[0] = 0.001f;

    State().m_IsProcedural = true;
    State().m_CullingBlocked = false;
    Update(0.01f);
    EXPECT_FLOAT_EQ(6.71f, State().boundsMax.z);  // 3 units a second for 2 s, padded
    EXPECT_FLOAT_EQ(0.71f, State().boundsMax.x);

    // Blocked culling alone is enough to return to measured bounds, and so is a system that is not
    // procedural, which the last step checks.
    State().m_CullingBlocked = true;
    Update(0.01f);
    EXPECT_GT(State().boundsMax.x, 40.0f);
    State().m_CullingBlocked = false;
    State().m_IsProcedural = false;
    Update(0.01f);
    EXPECT_GT(State().boundsMax.x, 40.0f);
}

TEST_F(ParticleSystemUpdateTest, BoundsCoverTheParticlesPaddedByTheirSize)
{
    ParticleArrays& particles = m_System->GetParticles();
    // With no particles the bounds shrink to a tiny box around the origin, or around the emitter's
    // position when the flag is true, as in the second call.
    UpdateBounds(Modules(), false, State(), particles);
    EXPECT_FLOAT_EQ(-0.00001f, State().boundsMin.x);
    EXPECT_FLOAT_EQ(0.00001f, State().boundsMax.y);
    State().m_EmitterMatrix.SetTranslate(Vector3f(4.0f, 0.0f, 0.0f));
    UpdateBounds(Modules(), true, State(), particles);
    EXPECT_FLOAT_EQ(4.00001f, State().boundsMax.x);

    // Room for 32 also makes index 7, read at the end of the test, part of the storage although
    // only 5 particles exist.
    particles.Reserve(32);
    particles.Resize(5);
    // The extremes are -2 and 6, the latter in the fifth slot, so a pass over whole groups of four
    // alone would stop at 3.
    const float xs[] = { -2.0f, 1.0f, 3.0f, 0.5f, 6.0f };
    for (size_t index = 0; index < 5; ++index)
    {
        particles.position[0][index] = xs[index];
        particles.position[1][index] = float(index);
        particles.position[2][index] = 0.0f;
    }
    Modules().initial.startSize.scalar = 1.0f;
    UpdateBounds(Modules(), false, State(), particles);
    EXPECT_FLOAT_EQ(-2.71f, State().boundsMin.x);
    EXPECT_FLOAT_EQ(6.71f, State().boundsMax.x);  // the last particle, past the full groups
    EXPECT_FLOAT_EQ(4.71f, State().boundsMax.y);
    EXPECT_EQ(6.0f, particles.position[0][7]);  // padding lanes copy the last particle
}

TEST_F(ParticleSystemUpdateTest, BoundsArePaddedByTheSizeTheEnabledSizeModulesAllow)
{
    ParticleSystemModules& modules = Modules();
    modules.shape.enabled = false;
    modules.initial.startSize.Reset(kMinMaxCurveScalar, 1.0f);
    modules.initial.startSpeed.Reset(kMinMaxCurveScalar, 0.0f);
    modules.size.enabled = true;
    modules.size.x.Reset(kMinMaxCurveScalar, 3.0f);
    modules.sizeBySpeed.enabled = true;
    modules.sizeBySpeed.x.Reset(kMinMaxCurveTwoScalars, 2.0f);
    // Of the two scalars the larger one counts: 1 times 3 times 2 gives a size of 6, where the
    // minimum would give 1.5.
    modules.sizeBySpeed.x.minScalar = 0.5f;
    EstimateBounds(modules, m_System->GetMainSettings(), State(), Vector3f::zero);
    EXPECT_FLOAT_EQ(6.0f * 0.71f, State().boundsMax.x);

    ParticleArrays& particles = m_System->GetParticles();
    particles.Reserve(32);
    particles.Resize(1);
    for (int axis = 0; axis < 3; ++axis)
        particles.position[axis][0] = 0.0f;
    // Without the speed factor the size is 1 times 3, and the bounds measured from particles must
    // use the same module factors as the estimate.
    modules.sizeBySpeed.enabled = false;
    UpdateBounds(modules, false, State(), particles);
    EXPECT_FLOAT_EQ(3.0f * 0.71f, State().boundsMax.y);
}

TEST_F(ParticleSystemUpdateTest, AttributeSetsFollowTheModuleSettings)
{
    ParticleArrays& particles = m_System->GetParticles();
    ParticleSystemModules& modules = Modules();
    modules.size.enabled = true;
    // Separate axes are what calls for the 3D size set on top of the animated size.
    modules.size.separateAxes = true;
    modules.rotation.enabled = true;
    modules.lights.enabled = true;
    modules.trail.enabled = true;
    UpdateParticleAttributes(modules, State(), particles, ParticleRendererNeeds());
    EXPECT_TRUE(particles.usesSize3D && particles.usesAnimatedSize && particles.usesAngularVelocity);
    EXPECT_TRUE(particles.usesLightBits && particles.usesTrailHistory);
    EXPECT_FALSE(particles.usesRotation3D || particles.usesSpeedModifier || particles.usesEmitterVelocity);

    // Sets nothing wants any more lose their flag only; a script's 3D request keeps its set.
    modules.size.enabled = false;
    modules.trail.mode = 1;
    UpdateParticleAttributes(modules, State(), particles, ParticleRendererNeeds());
    EXPECT_FALSE(particles.usesSize3D || particles.usesTrailHistory);
    EXPECT_TRUE(particles.usesAnimatedSize);
    // The history storage keeps its size although its flag has just been cleared.
    EXPECT_GT(particles.trailHistory.maxPointsPerParticle, 0u);
    particles.EnableSize3D();
    // The size module is off by now, so without this request the next update would clear the flag
    // again, as the previous one did.
    State().m_Size3DRequested = true;
    UpdateParticleAttributes(modules, State(), particles, ParticleRendererNeeds());
    EXPECT_TRUE(particles.usesSize3D);

    // Mesh particles call for a rotation axis, a need that comes from the renderer and not from a
    // module.
    ParticleRendererNeeds meshes;
    meshes.meshParticles = true;
    modules.velocity.enabled = true;
    // Speed modifiers were unused while the velocity module was off; turning it on with a factor
    // of 2 calls for their set.
    modules.velocity.speedModifier.scalar = 2.0f;
    UpdateParticleAttributes(modules, State(), particles, meshes);
    EXPECT_TRUE(particles.usesRotationAxis && particles.usesSpeedModifier);
}

TEST(ParticlesModule, PrepareForRenderingTakesEveryJobBack)
{
    IParticleSystem* module = GetIParticleSystem();
    // The module is reached through its interface, which may be absent in a run that does not
    // initialise it; the test is then skipped and not failed.
    if (module == nullptr)
        GTEST_SKIP() << "the particle module is not initialised in this run";
    module->PrepareForRendering();
}
