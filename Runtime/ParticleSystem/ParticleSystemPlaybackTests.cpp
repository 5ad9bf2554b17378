/*
 * Checks how a particle system restarts, pauses, is culled, fast-forwards and estimates its
 * particle count, by calling it directly and reading its state back. The fixture builds systems
 * with a known seed, rate, lifetime and duration, so the expected numbers can be worked out by
 * hand. Elapsed time is passed as an argument or imitated by shifting the stored cull time, not
 * waited for. Several tests carry state from one step into the next, so their steps cannot be
 * reordered freely.
 */
#include "Runtime/ParticleSystem/ParticleSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"

namespace
{
// Compared as a prefix of the logged text, so a change to the wording of the message has to be
// made here as well.
const char kPrecisionMessage[] = "Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too large value.";

class ParticlePlaybackTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The fixture destroys every owner it made, so a test must not destroy one itself; the
        // list would still hold the pointer.
        for (GameObject* owner : m_Owners)
            DestroyObjectImmediate(owner);
    }

    // A system with a fixed seed, emission at `rate`, lifetime `lifetime` and duration `duration`.
    ParticleSystem* MakeSystem(float rate = 0.0f, float lifetime = 5.0f, float duration = 5.0f)
    {
        GameObject* owner = MakeGameObject("Particles");
        // Listed before the component is added, so TearDown finds the object however far the rest
        // of the set-up gets.
        m_Owners.push_back(owner);
        ParticleSystem* system = static_cast<ParticleSystem*>(AddComponentUnchecked(*owner, &ParticleSystem::s_TypeRecord));
        ParticleSystemMainSettings& settings = system->GetMainSettings();
        // With automatic seeding on, Play would replace the seed set on the next line.
        settings.autoRandomSeed = false;
        settings.randomSeed = 7;
        settings.lengthInSec = duration;
        ParticleSystemModules& modules = system->GetModules();
        // A rate of 0 switches the whole emission module off, not just its rate; tests that pass 0
        // start with a system that emits nothing by itself.
        modules.emission.enabled = rate > 0.0f;
        modules.emission.rateOverTime.scalar = rate;
        modules.initial.startLifetime.scalar = lifetime;
        return system;
    }

    // Appends, so a second call on the same parent gives it two sub-emitters. Only the child's
    // address is kept, and both systems live until TearDown.
    static void AddSubEmitter(ParticleSystem& parent, ParticleSystem& child)
    {
        SubModule& sub = parent.GetModules().sub;
        sub.enabled = true;
        sub.subEmitters.push_back({ &child, kSubEmitterDeath, 0 });
    }

    std::vector<GameObject*> m_Owners;
};
}

TEST_F(ParticlePlaybackTest, ARestartDrawsTheSeedAndStartDelayAgainAndSimulateLeavesItPaused)
{
    ParticleSystem* system = MakeSystem();
    ParticleSystemMainSettings& settings = system->GetMainSettings();
    ParticleSystemState& state = system->GetState();
    // The second argument is the upper constant and minScalar the lower one, so the delay is drawn
    // from 1 to 4 s.
    settings.startDelay.Reset(kMinMaxCurveTwoScalars, 4.0f);
    settings.startDelay.minScalar = 1.0f;

    // A fixed seed gives the same delay on every restart, within the two constants.
    system->Play(true);
    const float delay = state.m_StartDelay;
    EXPECT_GE(delay, 1.0f);
    EXPECT_LE(delay, 4.0f);
    // Overwritten so that the next check can pass only if Play draws the delay again; a value left
    // from the first Play would read 0.
    state.m_StartDelay = 0.0f;
    system->Play(true);
    EXPECT_EQ(delay, state.m_StartDelay);

    // An automatic seed takes a new one on each restart.
    settings.autoRandomSeed = true;
    system->Play(true);
    // The newly taken seed is written back into the settings, which is why two restarts can be
    // compared through them.
    const uint32_t first = settings.randomSeed;
    system->Play(true);
    EXPECT_NE(first, settings.randomSeed);

    // A prewarmed system skips the delay.
    settings.autoRandomSeed = false;
    settings.prewarm = true;
    state.m_StartDelay = 3.0f;
    system->Play(false);
    EXPECT_EQ(0.0f, state.m_StartDelay);
    settings.prewarm = false;

    // Simulate leaves it paused and unlisted; Play then resumes where it was.
    settings.startDelay.Reset(kMinMaxCurveScalar, 0.0f);
    // The delay was set to 0 just before, so all of the 1.5 s shows up as playback time.
    system->Simulate(2, 1.5f);
    EXPECT_EQ(kPaused, state.m_PlayState);
    EXPECT_EQ(-1, system->m_ManagerIndex);
    EXPECT_FALSE(state.m_NeedRestart);
    EXPECT_NEAR(1.5f, state.playbackTime, 1e-4f);
    system->Play(true);
    EXPECT_EQ(kPlaying, state.m_PlayState);
    EXPECT_NE(-1, system->m_ManagerIndex);
    // Still 1.5 and not 0: Play continued from the pause and did not restart.
    EXPECT_NEAR(1.5f, state.playbackTime, 1e-4f);
}

TEST_F(ParticlePlaybackTest, InactiveGameObjectsNeitherPlayNorAwake)
{
    ParticleSystem* system = MakeSystem();
    ParticleSystemState& state = system->GetState();
    system->RemoveFromManager();
    system->GetGameObjectPtr()->Deactivate(0);
    // Both fields are set by hand to values that a working Play or AwakeFromLoad would change, so
    // finding them untouched shows that the inactive object turned both calls away.
    state.m_PlayState = kStopped;
    state.m_CullingBlocked = true;

    system->Play(true);
    system->AwakeFromLoad(1);
    EXPECT_EQ(kStopped, state.m_PlayState);
    EXPECT_TRUE(state.m_CullingBlocked);
    EXPECT_EQ(-1, system->m_ManagerIndex);
}

TEST_F(ParticlePlaybackTest, DeactivationStopsAndClears)
{
    ParticleSystem* system = MakeSystem(10.0f);
    system->Play(true);
    // Puts eight particles in without simulating, so the count of 0 below has to come from the
    // deactivation.
    system->GetParticles().Resize(8);
    system->GetGameObjectPtr()->Deactivate(0);
    EXPECT_EQ(0u, system->GetParticleCount());
    EXPECT_EQ(kStopped, system->GetState().m_PlayState);
    EXPECT_EQ(-1, system->m_ManagerIndex);
}

TEST_F(ParticlePlaybackTest, CullingUnlistsAndTheCatchUpSimulatesOrClears)
{
    ParticleSystem* system = MakeSystem(0.0f, 5.0f, 5.0f);
    ParticleSystemState& state = system->GetState();
    system->Play(true);
    state.m_IsProcedural = true;

    // Without its renderer in the scene nothing is culled.
    ParticleSystemRenderer* renderer = static_cast<ParticleSystemRenderer*>(
        system->GetGameObjectPtr()->QueryComponentByType(&ParticleSystemRenderer::s_TypeRecord));
    // MakeSystem adds no renderer itself; the test relies on one having come with the particle
    // system component.
    ASSERT_NE(nullptr, renderer);
    const int32_t sceneHandle = renderer->GetSceneHandle();
    renderer->SetSceneHandle(-1);
    system->BecameInvisible();
    EXPECT_FALSE(state.m_Culled);
    // Any handle other than -1 counts as being in the scene here, so 0 serves when the renderer
    // had none.
    renderer->SetSceneHandle(sceneHandle == -1 ? 0 : sceneHandle);
    system->BecameInvisible();
    EXPECT_TRUE(state.m_Culled);
    EXPECT_EQ(-1, system->m_ManagerIndex);

    // Looping: culled 12.5 s with a duration of 5 is 2.5 s of simulation; the renderer's slot
    // hands its becoming visible to the system.
    state.m_CullTime -= 12.5;
    renderer->BecameVisible();
    EXPECT_FALSE(state.m_Culled);
    // Whole cycles drop out of the looping catch-up: 12.5 - 2 x 5 = 2.5.
    EXPECT_NEAR(2.5f, state.playbackTime, 1e-3f);
    EXPECT_EQ(kPlaying, state.m_PlayState);
    EXPECT_NE(-1, system->m_ManagerIndex);

    // Not looping and culled longer than duration plus lifetime: cleared, nothing simulated.
    system->GetMainSettings().looping = false;
    state.playbackTime = 0.0f;
    renderer->BecameInvisible();
    ASSERT_TRUE(state.m_Culled);
    system->GetParticles().Resize(4);
    state.m_CullTime -= 10.5;
    // The cull time now lies 10.5 s back, past 5 s of duration plus 5 s of lifetime, so the system
    // already reports that it is not playing before it becomes visible.
    EXPECT_FALSE(system->IsPlaying());
    system->BecameVisible();
    EXPECT_EQ(0u, system->GetParticleCount());
    EXPECT_EQ(kStopped, state.m_PlayState);
    EXPECT_EQ(0.0f, state.playbackTime);
    // Puts back the handle found at the start, since the 0 used above may not belong to a real
    // scene entry.
    renderer->SetSceneHandle(sceneHandle);
}

TEST_F(ParticlePlaybackTest, FastForwardSpansAndStartTimes)
{
    struct Case
    {
        bool looping, prewarm;
        float lifetime, duration, time;
        bool simulates;
        float span, playbackTime;
    };
    // In the first row 3 is the number of 2 s cycles needed to cover a 5 s lifetime, which puts
    // the start at 1 s. In the last row emission ends at 5 s and the final particle dies at 7 s,
    // so nothing is left at 10 s.
    const Case cases[] = {
        // Prewarm: the last lifetime before 0, from (2 x 3 - 5) mod 2.
        { true, true, 5.0f, 2.0f, 0.0f, true, 5.0f, 1.0f },
        // 100 s without prewarm: only the last lifetime, from 95 s.
        { true, false, 5.0f, 2.0f, 100.0f, true, 5.0f, std::fmod(95.0f, 2.0f) },
        // Shorter than a lifetime: all of it, from the start.
        { true, false, 5.0f, 2.0f, 3.0f, true, 3.0f, 0.0f },
        // Everything would be dead already.
        { false, false, 2.0f, 5.0f, 10.0f, false, 0.0f, 0.0f },
    };
    for (const Case& c : cases)
    {
        ParticleSystem* system = MakeSystem(10.0f, c.lifetime, c.duration);
        ParticleSystemMainSettings& settings = system->GetMainSettings();
        settings.looping = c.looping;
        settings.prewarm = c.prewarm;
        LogRecorder log;
        float span = 0.0f;
        EXPECT_EQ(c.simulates, system->ComputeFastForward(span, c.time)) << c.time;
        // Ordinary values must not set off the precision error that the next test provokes.
        EXPECT_TRUE(log.entries.empty());
        // The span and playback time of a row that does not simulate are fillers and are not
        // compared.
        if (!c.simulates)
            continue;
        EXPECT_NEAR(c.span, span, 0.021f) << c.time;
        EXPECT_NEAR(c.playbackTime, system->GetState().playbackTime, 0.021f) << c.time;
    }
}

TEST_F(ParticlePlaybackTest, AHugeLifetimeReportsThePrecisionIssue)
{
    // Near 1e7 neighbouring floats are 1 s apart, far too coarse to place a time within a 2 s
    // cycle.
    ParticleSystem* system = MakeSystem(10.0f, 1e7f, 2.0f);
    system->GetMainSettings().prewarm = true;
    LogRecorder log;
    float span = 0.0f;
    EXPECT_FALSE(system->ComputeFastForward(span, 0.0f));
    // An ASSERT, because the next line indexes the first match and needs it to exist.
    ASSERT_EQ(1u, log.WithPrefix(kPrecisionMessage).size());
    // The mode is a set of flags, so it is masked before the comparison and other bits may be set
    // too.
    EXPECT_EQ(kLogModeError, log.WithPrefix(kPrecisionMessage)[0].mode & kLogModeError);
}

TEST_F(ParticlePlaybackTest, SubEmitterLifetimesChainAndCyclesEnd)
{
    ParticleSystem* parent = MakeSystem(10.0f, 5.0f);
    ParticleSystem* child = MakeSystem(0.0f, 3.0f);
    ParticleSystem* grandchild = MakeSystem(0.0f, 1.0f);
    AddSubEmitter(*parent, *child);
    // Lifetimes add up along the chain: 5 + 3 = 8, and the grandchild's 1 makes it 9 below.
    EXPECT_FLOAT_EQ(8.0f, parent->GetLongestSubEmitterLifetime(5.0f));
    AddSubEmitter(*child, *grandchild);
    EXPECT_FLOAT_EQ(9.0f, parent->GetLongestSubEmitterLifetime(5.0f));
    // A cycle back to the parent and a system its own sub-emitter end the walk.
    AddSubEmitter(*grandchild, *parent);
    // The child now has two sub-emitters, the grandchild and itself. Neither loop may add its
    // lifetime again, so the result stays 9.
    AddSubEmitter(*child, *child);
    EXPECT_FLOAT_EQ(9.0f, parent->GetLongestSubEmitterLifetime(5.0f));
    float span = 0.0f;
    parent->GetMainSettings().prewarm = true;
    ASSERT_TRUE(parent->ComputeFastForward(span, 0.0f));
    // Prewarming has to cover the whole chain of 9 s, not only the parent's own 5 s, or the last
    // sub-emitter particles would be missing.
    EXPECT_FLOAT_EQ(9.0f, span);
}

TEST_F(ParticlePlaybackTest, TheParticleEstimateCountsRateAndTheLargestBurstWindow)
{
    ParticleSystem* system = MakeSystem(10.0f, 5.0f, 20.0f);
    EmissionModule& emission = system->GetModules().emission;
    EXPECT_EQ(50u, system->GetMaxParticleEstimate());
    const float times[] = { 0.0f, 1.0f, 10.0f };
    const float counts[] = { 5.0f, 10.0f, 20.0f };
    for (int index = 0; index < 3; ++index)
    {
        emission.bursts[index].time = times[index];
        emission.bursts[index].countCurve.Reset(kMinMaxCurveScalar, counts[index]);
    }
    emission.m_BurstCount = 3;
    // The rate gives 10 x 5 = 50. Within one 5 s lifetime the bursts at 0 and 1 s make 15
    // together, while the one at 10 s makes 20 alone. The larger window counts, so 50 + 20 = 70;
    // adding all bursts would give 85.
    EXPECT_EQ(70u, system->GetMaxParticleEstimate());
}

TEST_F(ParticlePlaybackTest, TheParticleEstimateOfValuesPastAnyCountStaysDefined)
{
    struct Case { const char* name; float rate, lifetime, firstBurst, secondBurst; size_t estimate; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // Infinity times 0 is not a number and counts as 0, and an infinite product adds nothing
    // beside the burst of 20. Finite results past the range are held at INT32_MAX, such as 5e30 or
    // 3e9 + 3e9. A burst that is not a number is skipped, leaving 50 + 7 = 57.
    const Case cases[] = {
        { "no lifetime times an infinite rate", infinity, 0.0f, 0.0f, 0.0f, 0 },
        { "infinite lifetime", 10.0f, infinity, 20.0f, 0.0f, 20 },
        { "rate past every count", 1.0e30f, 5.0f, 0.0f, 0.0f, INT32_MAX },
        { "bursts past the int32 range", 0.0f, 5.0f, 3.0e9f, 3.0e9f, INT32_MAX },
        { "burst count not a number", 10.0f, 5.0f, nan, 7.0f, 57 },
    };
    for (const Case& test : cases)
    {
        ParticleSystem* system = MakeSystem(test.rate, test.lifetime);
        EmissionModule& emission = system->GetModules().emission;
        emission.bursts[0].countCurve.Reset(kMinMaxCurveScalar, test.firstBurst);
        emission.bursts[1].countCurve.Reset(kMinMaxCurveScalar, test.secondBurst);
        // Both bursts are always in use; rows that need fewer give them a count of 0.
        emission.m_BurstCount = 2;
        EXPECT_EQ(test.estimate, system->GetMaxParticleEstimate()) << test.name;
    }
}

TEST_F(ParticlePlaybackTest, ARestartedSimulateOfALongTimeRunsOnlyTheLastLifetime)
{
    ParticleSystem* system = MakeSystem(10.0f, 5.0f, 2.0f);
    ParticleSystemState& state = system->GetState();
    system->GetModules().initial.startSpeed.scalar = 0.0f;
    // 100 s is exactly 50 cycles of 2 s, so playback should end on a cycle boundary.
    system->Simulate(3, 100.0f);
    EXPECT_EQ(kPaused, state.m_PlayState);
    // About the particles of one lifetime at rate 10; none older than it.
    EXPECT_NEAR(50.0, double(system->GetParticleCount()), 2.0);
    // Back at the cycle's start (or a rounding short of its end).
    EXPECT_LT(std::min(state.playbackTime, 2.0f - state.playbackTime), 0.021f);
}
