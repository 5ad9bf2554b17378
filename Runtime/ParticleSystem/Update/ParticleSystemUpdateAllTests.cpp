/*
 * Drives the frame update of particle systems through the real manager and checks what it leaves
 * behind. The fixture builds game objects with a playing system each, links them as sub-emitters
 * and runs frames by scheduling the jobs and then ending the update. Playback time serves as the
 * run counter: after one frame of 0.1 it reads 0.1 for a system that ran once and 0.2 for one that
 * ran twice. Other tests set particle counts or state directly and call a single step. The systems
 * share one manager, so those made earlier in a test stay listed and run along.
 */
#include "Runtime/ParticleSystem/ParticleSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const char kNotChildError[] = "Sub-emitters must be children of the system that spawns them";

class ParticleUpdateDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RecordingComponent::EnsureRegistered();
        ASSERT_NE(nullptr, GetParticleSystemManagerPtr());
        m_Manager = GetParticleSystemManagerPtr();
    }
    void TearDown() override
    {
        // Finishes jobs a test may have left pending before the systems they work on are
        // destroyed.
        ParticleSystem::EndUpdateAll();
        for (GameObject* owner : m_Owners)
            DestroyObjectImmediate(owner);
    }

    // A playing system; listed unless said otherwise. Emission is off so that only time passes.
    ParticleSystem* MakeSystem(bool listed = true)
    {
        GameObject* owner = MakeGameObject("Particles");
        m_Owners.push_back(owner);
        ParticleSystem* system = static_cast<ParticleSystem*>(AddComponentUnchecked(*owner, &ParticleSystem::s_TypeRecord));
        system->GetState().m_PlayState = kPlaying;
        system->GetModules().emission.enabled = false;
        // It played on awake; one driven only as a sub-emitter leaves the list.
        if (listed)
            system->AddToManager();
        else
            system->RemoveFromManager();
        return system;
    }

    // Entries are appended in call order, which the tests on chain order rely on. Nothing stops a
    // caller from building a cycle.
    static void AddSubEmitter(ParticleSystem& parent, ParticleSystem& child, int32_t type = kSubEmitterBirth)
    {
        SubModule& sub = parent.GetModules().sub;
        sub.enabled = true;
        sub.subEmitters.push_back({ &child, type, 0 });
    }

    // Leaves out BeginUpdateAll and the collider forces, so emitter transforms are not refreshed
    // here. The delta is passed for both clocks, which makes the result independent of
    // useUnscaledTime.
    void RunFrame(float delta)
    {
        ParticleSystem::ScheduleUpdateJobs(*m_Manager, delta, delta);
        ParticleSystem::EndUpdateAll();
    }

    ParticleSystemManager* m_Manager = nullptr;
    std::vector<GameObject*> m_Owners;
};
}

TEST_F(ParticleUpdateDriverTest, BothStepsAreInstalledInTheStepTable)
{
    const PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    EXPECT_EQ(&ParticleSystem::BeginUpdateAllStep, table.nativeSteps[kPlayerLoopStepParticleSystemBeginUpdateAll]);
    EXPECT_EQ(&ParticleSystem::EndUpdateAllStep, table.nativeSteps[kPlayerLoopStepParticleSystemEndUpdateAll]);
}

TEST_F(ParticleUpdateDriverTest, ListingKeepsIndicesWhenTheLastMovesIntoAFreedPlace)
{
    ParticleSystem* first = MakeSystem();
    ParticleSystem* second = MakeSystem();
    ParticleSystem* third = MakeSystem();
    // Moves third from the end into place 0, so its stored index must change while second keeps
    // its own.
    first->RemoveFromManager();
    EXPECT_EQ(-1, first->m_ManagerIndex);
    EXPECT_EQ(third, m_Manager->m_ActiveSystems[size_t(third->m_ManagerIndex)]);
    EXPECT_EQ(second, m_Manager->m_ActiveSystems[size_t(second->m_ManagerIndex)]);
    first->RemoveFromManager();  // not listed: nothing happens
    // Now second is the last one and moves in turn. That works only if third's index was rewritten
    // by the first removal.
    third->RemoveFromManager();
    EXPECT_EQ(second, m_Manager->m_ActiveSystems[size_t(second->m_ManagerIndex)]);
}

TEST_F(ParticleUpdateDriverTest, ASubEmitterReachedTwiceRunsOnceAtTheDeeperPlace)
{
    // The root lists B directly and through A, in either order.
    for (bool directFirst : { true, false })
    {
        ParticleSystem* root = MakeSystem();
        ParticleSystem* a = MakeSystem(false);
        ParticleSystem* b = MakeSystem(false);
        if (directFirst)
            AddSubEmitter(*root, *b);
        AddSubEmitter(*root, *a);
        if (!directFirst)
            AddSubEmitter(*root, *b);
        AddSubEmitter(*a, *b);

        ParticleSystem::ScheduleUpdateJobs(*m_Manager, 0.1f, 0.1f);
        // Has to be checked between the two steps: B has no particles and is marked as no longer
        // emitting, so EndUpdateAll takes it off the list again.
        EXPECT_NE(-1, b->m_ManagerIndex);  // driven by its parent, it joins the list
        ParticleSystem::EndUpdateAll();
        // A second run of B in the same frame would show as 0.2.
        EXPECT_FLOAT_EQ(0.1f, root->GetState().playbackTime) << directFirst;
        EXPECT_FLOAT_EQ(0.1f, a->GetState().playbackTime) << directFirst;
        EXPECT_FLOAT_EQ(0.1f, b->GetState().playbackTime) << directFirst;
        EXPECT_TRUE(b->GetState().m_IsSubEmitter && b->GetState().m_StopEmitting && b->GetState().m_CullingBlocked);
        EXPECT_FALSE(b->m_UpdateJobPending);
    }
}

// The child is listed by itself, yet being marked as a sub-emitter keeps it out of the roots. Run
// both as a root and in the chain, it would reach 0.2.
TEST_F(ParticleUpdateDriverTest, ARootAlsoListedAsASubEmitterRunsOnlyInItsParentsChain)
{
    ParticleSystem* parent = MakeSystem();
    ParticleSystem* child = MakeSystem();
    AddSubEmitter(*parent, *child);
    RunFrame(0.1f);
    EXPECT_FLOAT_EQ(0.1f, child->GetState().playbackTime);
    EXPECT_TRUE(child->GetState().m_IsSubEmitter);
}

TEST_F(ParticleUpdateDriverTest, SubEmitterCyclesAreCutAndEverySystemRunsOnce)
{
    // 0: a system its own sub-emitter; 1: A -> B -> A; 2: A -> B -> C -> B.
    for (int shape = 0; shape < 3; ++shape)
    {
        ParticleSystem* a = MakeSystem();
        ParticleSystem* b = MakeSystem(false);
        ParticleSystem* c = MakeSystem(false);
        if (shape == 0)
            AddSubEmitter(*a, *a);
        else
        {
            AddSubEmitter(*a, *b);
            if (shape == 1)
                AddSubEmitter(*b, *a);
            else
            {
                AddSubEmitter(*b, *c);
                AddSubEmitter(*c, *b);
            }
        }
        RunFrame(0.1f);
        // A is on the walk from the start, so a link back to it does not mark it. If it were
        // marked there would be no root, and nothing would run.
        EXPECT_FALSE(a->GetState().m_IsSubEmitter) << shape;
        EXPECT_FLOAT_EQ(0.1f, a->GetState().playbackTime) << shape;
        EXPECT_FLOAT_EQ(shape >= 1 ? 0.1f : 0.0f, b->GetState().playbackTime) << shape;
        EXPECT_FLOAT_EQ(shape == 2 ? 0.1f : 0.0f, c->GetState().playbackTime) << shape;
    }
}

TEST_F(ParticleUpdateDriverTest, ASubEmitterOfTwoRootsLogsAndIsWaitedFor)
{
    ParticleSystem* first = MakeSystem();
    ParticleSystem* second = MakeSystem();
    ParticleSystem* shared = MakeSystem(false);
    AddSubEmitter(*first, *shared);
    AddSubEmitter(*second, *shared);
    LogRecorder log;
    RunFrame(0.1f);
    const std::vector<RecordedLogEntry> errors = log.WithPrefix(kNotChildError);
    ASSERT_EQ(1u, errors.size());
    // The message names the second root: when its job is about to be scheduled, the shared system
    // still has the pending job from the first root's chain.
    EXPECT_EQ(second->GetInstanceID(), errors[0].instanceID);
    EXPECT_FALSE(shared->m_UpdateJobPending);
    EXPECT_FLOAT_EQ(0.2f, shared->GetState().playbackTime);  // once in each chain, one after the other
}

// The 250 roots and their 250 sub-emitters make 500 jobs, well over one batch of 100, so chains
// must keep their order across batches.
TEST_F(ParticleUpdateDriverTest, ManyRootsWithChainsAllRunInBatches)
{
    std::vector<ParticleSystem*> roots, children;
    for (int index = 0; index < 250; ++index)
    {
        roots.push_back(MakeSystem());
        children.push_back(MakeSystem(false));
        AddSubEmitter(*roots.back(), *children.back());
        roots.back()->GetModules().emission.enabled = true;
    }
    RunFrame(0.1f);
    for (ParticleSystem* child : children)
        EXPECT_FLOAT_EQ(0.1f, child->GetState().playbackTime);
    RunFrame(0.1f);
    RunFrame(0.1f);
    for (ParticleSystem* root : roots)
    {
        // Three additions of 0.1 do not give exactly 0.3 in floats, hence the tolerance.
        EXPECT_NEAR(0.3f, root->GetState().playbackTime, 1e-5f);
        EXPECT_EQ(3u, root->GetParticleCount());  // 10 per second
    }
}

TEST_F(ParticleUpdateDriverTest, CollisionBudgetsAreSharedInTwoPasses)
{
    ParticleSystem* large = MakeSystem();
    ParticleSystem* small = MakeSystem();
    ParticleSystem* everyFrame = MakeSystem();
    const struct { ParticleSystem* system; size_t particles; int32_t quality; } setups[] = {
        { large, 100, 1 }, { small, 10, 1 }, { everyFrame, 7, 0 } };
    for (const auto& setup : setups)
    {
        CollisionModule& collision = setup.system->GetModules().collision;
        collision.enabled = true;
        collision.type = kCollisionTypeWorld;
        collision.quality = setup.quality;
        setup.system->GetParticles().Resize(setup.particles);
    }
    ParticleSystem::UpdateCollisionBudgets(*m_Manager, 50);
    // The budget of 50 gives a share of 25 to each of the two systems of quality 1. The small one
    // uses 10, and the 15 left over raise the large one from 25 to 40. The system of quality 0
    // gets its 7 on top of the budget.
    EXPECT_EQ(40, large->m_RaycastBudget);
    EXPECT_EQ(10, small->m_RaycastBudget);
    EXPECT_EQ(7, everyFrame->m_RaycastBudget);

    // Quality 2 queries every fifth frame.
    large->GetModules().collision.quality = 2;
    std::vector<int> queryFrames;
    for (int frame = 1; frame <= 10; ++frame)
    {
        ParticleSystem::UpdateCollisionBudgets(*m_Manager, 50);
        if (large->m_RaycastBudget > 0)
            queryFrames.push_back(frame);
    }
    // The change to quality 2 sets the countdown to 4 in frame 1. It reaches 0 for frame 5, is set
    // to 4 again there, and reaches 0 next in frame 10.
    EXPECT_EQ((std::vector<int> { 5, 10 }), queryFrames);
    for (const auto& setup : setups)
        setup.system->GetParticles().Resize(0);
}

TEST_F(ParticleUpdateDriverTest, AnEmptySystemThatStoppedEmittingStopsWithItsAction)
{
    // Gives the test a call manager of its own to hold the delayed destroy. It goes out of scope
    // before TearDown runs.
    ScopedManager<DelayedCallManager, kDelayedCallManagerSlot> calls;
    struct Case { int32_t action; const char* journal; size_t delayedCalls; size_t errors; };
    const Case cases[] = {
        { kStopActionNone, "", 0, 0 },
        { kStopActionDisable, "watch:deactivate ", 0, 0 },
        { kStopActionDestroy, "", 1, 0 },
        { kStopActionCallback, "watch:OnParticleSystemStopped ", 0, 0 },
        { 7, "", 0, 1 },
    };
    for (const Case& test : cases)
    {
        ParticleSystem* system = MakeSystem();
        RecordingComponent* watch = static_cast<RecordingComponent*>(AddComponentUnchecked(system->GetGameObject(), &RecordingComponent::s_TypeRecord));
        watch->m_Label = "watch";
        watch->m_SupportedMessages = ~0u;
        // The component was told to accept all messages after it was added, so the game object has
        // to gather its supported messages again for the callback to arrive.
        system->GetGameObject().RecomputeSupportedMessages();
        system->GetMainSettings().stopAction = test.action;
        system->GetState().m_StopEmitting = true;
        RecordingComponent::Journal().clear();
        // Counted as a difference because the call queued by the destroy case is still there when
        // later cases run.
        const size_t callsBefore = calls.Get().GetScheduledCount();
        LogRecorder log;

        // No job was scheduled for this system; having no particles and no longer emitting is
        // enough for the end step to stop it.
        ParticleSystem::EndUpdateAll();
        EXPECT_EQ(kStopped, system->GetState().m_PlayState) << test.action;
        EXPECT_EQ(-1, system->m_ManagerIndex) << test.action;
        EXPECT_EQ(test.journal, RecordingComponent::Journal()) << test.action;
        EXPECT_EQ(test.delayedCalls, calls.Get().GetScheduledCount() - callsBefore) << test.action;
        EXPECT_EQ(test.errors, log.WithPrefix("Unexpected ParticleSystemStopAction").size()) << test.action;
        ParticleSystem::EndUpdateAll();  // stopped once: the message is not sent again
        EXPECT_EQ(test.journal, RecordingComponent::Journal()) << test.action;
        // The delayed destroy owns its game object: the call manager's clear runs it.
        if (test.action == kStopActionDestroy)
            m_Owners.erase(std::find(m_Owners.begin(), m_Owners.end(), &system->GetGameObject()));
    }
}

// The child is empty and marked, so it stops in its first frame. Its action would deactivate the
// game object, which must still be active because sub-emitters run no stop action.
TEST_F(ParticleUpdateDriverTest, AMarkedSubEmitterStopsWithoutItsAction)
{
    ParticleSystem* parent = MakeSystem();
    ParticleSystem* child = MakeSystem();
    AddSubEmitter(*parent, *child);
    child->GetMainSettings().stopAction = kStopActionDisable;
    RunFrame(0.1f);
    EXPECT_EQ(kStopped, child->GetState().m_PlayState);
    EXPECT_TRUE(child->GetGameObject().IsActive());
}

TEST_F(ParticleUpdateDriverTest, RemovalDuringTheEndStepProcessesTheSystemMovedIn)
{
    ParticleSystem* staying = MakeSystem();
    staying->GetParticles().Resize(1);
    std::vector<ParticleSystem*> stopping;
    for (int index = 0; index < 3; ++index)
    {
        stopping.push_back(MakeSystem());
        stopping.back()->GetState().m_StopEmitting = true;
    }
    // Puts the staying system last, so that the first removal moves it to the front. The stored
    // indices are then rewritten, since RemoveFromManager goes by them.
    std::swap(m_Manager->m_ActiveSystems[0], m_Manager->m_ActiveSystems[m_Manager->m_ActiveSystems.size() - 1]);
    for (size_t index = 0; index < m_Manager->m_ActiveSystems.size(); ++index)
        m_Manager->m_ActiveSystems[index]->m_ManagerIndex = int32_t(index);

    // From [s3, s1, s2, staying], stopping s3 gives [staying, s1, s2], and stopping s1 gives
    // [staying, s2]. If the loop moved on after a removal, it would pass over s2 and leave it
    // listed.
    ParticleSystem::EndUpdateAll();
    for (ParticleSystem* system : stopping)
        EXPECT_EQ(-1, system->m_ManagerIndex);
    EXPECT_NE(-1, staying->m_ManagerIndex);
    staying->GetParticles().Resize(0);
}

TEST_F(ParticleUpdateDriverTest, SyncJobsTakesResultsBackOnlyWhenTimePassed)
{
    for (float delta : { 0.0f, 0.1f })
    {
        ParticleSystem* system = MakeSystem();
        ParticleSystemState& state = system->GetState();
        state.m_FirstUpdate = false;
        // Puts the emitter at x = 3 while the stored previous position is still 0, so the copy
        // made by FinishUpdate can be seen.
        state.m_EmitterMatrix.SetTranslate(Vector3f(3.0f, 0.0f, 0.0f));
        ParticleSystem::ScheduleUpdateJobs(*m_Manager, delta, delta);
        EXPECT_TRUE(system->m_UpdateJobPending);
        system->SyncJobs(false);
        EXPECT_FALSE(system->m_UpdateJobPending);
        // The job is waited for in both cases, but with a delta of 0 FinishUpdate is skipped and
        // the previous position stays at 0.
        EXPECT_EQ(delta != 0.0f ? 3.0f : 0.0f, state.m_PreviousEmitterPosition.x) << delta;
    }
}

TEST_F(ParticleUpdateDriverTest, ColliderForcesAreEmptiedAnd2DOnesDropped)
{
    for (int32_t mode : { kCollisionMode3D, kCollisionMode2D })
    {
        ParticleSystem* system = MakeSystem();
        system->GetModules().collision.collisionMode = mode;
        // The force names no collider, as the test looks only at whether the list is emptied and
        // not at an effect on a body.
        system->GetState().m_ColliderForces.push_back({ Vector3f(0.0f, 1.0f, 0.0f), Vector3f::zero, nullptr });
        ParticleSystem::ApplyColliderForces();
        EXPECT_TRUE(system->GetState().m_ColliderForces.empty()) << mode;
    }
}

TEST_F(ParticleUpdateDriverTest, AnImmediateUpdateRunsOnTheCallingThreadOnlyWhilePlaying)
{
    ParticleSystem* system = MakeSystem(false);
    system->GetModules().emission.enabled = true;
    system->GetModules().emission.rateOverTime.scalar = 10.0f;
    system->UpdateImmediate(0, 0, 0.5f);
    EXPECT_FLOAT_EQ(0.5f, system->GetState().playbackTime);
    EXPECT_NEAR(5.0, double(system->GetParticleCount()), 1.0);  // 10 per second, over steps the time manager cuts
    // A paused system gets a step of 0, so the second call must leave the playback time at 0.5.
    system->GetState().m_PlayState = kPaused;
    system->UpdateImmediate(0, 0, 0.5f);
    EXPECT_FLOAT_EQ(0.5f, system->GetState().playbackTime);
}

TEST_F(ParticleUpdateDriverTest, LiveParticlesEmitIntoTheirBirthSubEmittersDuringTheUpdate)
{
    ParticleSystem* parent = MakeSystem();
    ParticleSystem* child = MakeSystem(false);
    parent->GetModules().emission.enabled = true;
    parent->GetModules().emission.rateOverTime.Reset(kMinMaxCurveScalar, 20.0f);
    AddSubEmitter(*parent, *child);
    // The child's own emission module stays off, as MakeSystem left it. Its rate is still used,
    // because the parent's particles drive the emission.
    child->GetModules().emission.rateOverTime.Reset(kMinMaxCurveScalar, 10.0f);
    for (int frame = 0; frame < 10; ++frame)
        RunFrame(0.05f);
    ASSERT_GT(parent->GetParticleCount(), 0u);
    EXPECT_GT(child->GetParticleCount(), 0u);
    // One accumulator set for the one birth sub-emitter: each live parent particle keeps its own
    // fraction of the next particle to emit.
    EXPECT_EQ(1u, parent->GetParticles().emitAccumulatorCount);
}

TEST_F(ParticleUpdateDriverTest, ADyingParticleEmitsItsDeathSubEmittersFirstBurstCount)
{
    ParticleSystem* parent = MakeSystem();
    ParticleSystem* child = MakeSystem(false);
    EmissionModule& emission = parent->GetModules().emission;
    emission.enabled = true;
    // With a rate of 0 the single burst of 3 is the parent's only source, so the number of deaths
    // is known.
    emission.rateOverTime.Reset(kMinMaxCurveScalar, 0.0f);
    emission.m_BurstCount = 1;
    emission.bursts[0].countCurve.Reset(kMinMaxCurveScalar, 3.0f);
    parent->GetModules().initial.startLifetime.Reset(kMinMaxCurveScalar, 0.1f);
    AddSubEmitter(*parent, *child, kSubEmitterDeath);
    EmissionModule& childEmission = child->GetModules().emission;
    childEmission.m_BurstCount = 3;
    // Three different counts show which bursts were used: 3 deaths give 15 with the first burst
    // alone, but 105 if all three were added up.
    const float counts[] = { 5.0f, 10.0f, 20.0f };
    for (int slot = 0; slot < 3; ++slot)
        childEmission.bursts[slot].countCurve.Reset(kMinMaxCurveScalar, counts[slot]);

    // After 0.05 the particles, which live for 0.1, are still alive and the child must be empty.
    // The four frames that follow bring the time to 0.25, past the end of all three.
    RunFrame(0.05f);
    EXPECT_EQ(3u, parent->GetParticleCount());
    EXPECT_EQ(0u, child->GetParticleCount());
    for (int frame = 0; frame < 4; ++frame)
        RunFrame(0.05f);
    EXPECT_EQ(0u, parent->GetParticleCount());
    EXPECT_EQ(15u, child->GetParticleCount());  // the first burst's 5 for each of the three
}

// The particles of an update move the renderer's bounds even while its transform stays put: a
// world-space system whose particles the script emits is not culled at a box it had before.
TEST_F(ParticleUpdateDriverTest, AnUpdateQueuesTheRendererSoItsBoundsFollowTheParticles)
{
    ParticleSystem* system = MakeSystem();
    system->GetMainSettings().moveWithTransform = kSimulationSpaceWorld;
    system->GetState().m_IsProcedural = false;  // as a stored world-space system reads
    auto* renderer = static_cast<ParticleSystemRenderer*>(system->GetGameObject().QueryComponentByType(&ParticleSystemRenderer::s_TypeRecord));
    if (renderer == nullptr)
        renderer = static_cast<ParticleSystemRenderer*>(AddComponentUnchecked(system->GetGameObject(), &ParticleSystemRenderer::s_TypeRecord));
    ASSERT_NE(nullptr, renderer);
    ASSERT_TRUE(renderer->IsInScene());
    system->GetGameObject().QueryTransform()->SetLocalPosition(Vector3f(-60.0f, -11.0f, 0.0f));
    RunFrame(0.1f);
    // Takes up the move made above while there are no particles. From here on the transform stays
    // put, so a later refresh of the bounds must come from the update itself.
    GetRendererUpdateManager().UpdateSingleRenderer(*renderer);

    system->EmitCount(20);
    RunFrame(0.1f);
    GetRendererUpdateManager().UpdateSingleRenderer(*renderer);
    // Each particle must lie within the box on all three axes, with a small tolerance for
    // rounding. A box left over from the empty system would not reach them.
    const ParticleArrays& particles = system->GetParticles();
    ASSERT_EQ(20u, particles.Count());
    const AABB& bounds = renderer->m_WorldAABB;
    for (size_t index = 0; index < particles.Count(); ++index)
    {
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_LE(std::fabs(particles.position[axis][index] - bounds.m_Center[axis]), bounds.m_Extent[axis] + 1e-4f) << index << " " << axis;
    }
}
