/*
 * Controls the playback of a particle system: starting, stopping, jumping to a time, and pausing
 * its updates while it is out of view. The methods work through flags in the shared state:
 * m_NeedRestart makes Play begin afresh, m_StopEmitting turns a clear into a full stop, and
 * m_Culled marks a system taken off the manager until it is seen again. Play and Simulate call
 * each other for prewarming, and BecameVisible uses both to catch up on missed time. The order in
 * which flags are set before these calls decides which path is taken.
 */
#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Dynamics/IPhysics.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleProcedural.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdate.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

namespace
{
// Simulate's flags.
constexpr uint32_t kSimulateFixedSteps = 1;
// Clears the system and plays it from the beginning up to the given time; without this flag the
// time is added to the present state.
constexpr uint32_t kSimulateRestart = 2;

double Now()
{
    const TimeManager* time = GetTimeManager();
    // Without a time manager the clock stands at 0, so time differences come out as 0 too.
    return time != nullptr ? time->GetTime() : 0.0;
}

float FixedTimestep()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
}

// The lifetime the culling tests allow a particle: the start lifetime's scalar.
float CullingLifetime(const ParticleSystemModules& modules)
{
    return modules.initial.startLifetime.scalar;
}

float LongestLifetime(const ParticleSystemModules& modules)
{
    // Takes the upper end of the curve's range, where CullingLifetime takes only the scalar.
    return modules.initial.startLifetime.GetRange().second;
}

ParticleSystemRenderer* OwnRenderer(const ParticleSystem& system)
{
    GameObject* gameObject = system.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<ParticleSystemRenderer*>(gameObject->QueryComponentByType(&ParticleSystemRenderer::s_TypeRecord)) : nullptr;
}

void ShowRenderer(ParticleSystem& system)
{
    ParticleSystemRenderer* renderer = OwnRenderer(system);
    if (renderer == nullptr)
        return;
    // The renderer is brought up to date before it is enabled.
    GetRendererUpdateManager().UpdateSingleRenderer(*renderer);
    renderer->SetRenderingEnabled(true);
}

// The first value of a generator seeded with `seed`, in [0, 1].
float FirstDraw(uint32_t seed)
{
    RandomState random;
    random.SetSeed(seed);
    return random.GetFloat();
}

// The sub-emitter systems of an enabled sub-emitter module, the system itself left out.
void CollectSubEmitters(ParticleSystem& system, dynamic_array<ParticleSystem*>& out)
{
    const SubModule& sub = system.GetModules().sub;
    if (!sub.enabled)
        return;
    for (const SubEmitterData& data : sub.subEmitters)
    {
        ParticleSystem* emitter = data.emitter;
        // Empty entries are skipped as well. Results are appended, so a caller may put systems of
        // its own into the list first.
        if (emitter != nullptr && emitter != &system)
            out.push_back(emitter);
    }
}

// A procedural system gets its bounds estimated from its settings; any other, or one with culling
// blocked, has them taken from its present particles.
void ComputeBounds(ParticleSystem& system)
{
    ParticleSystemModules& modules = system.GetModules();
    const ParticleSystemMainSettings& settings = system.GetMainSettings();
    ParticleSystemState& state = system.GetState();
    if (state.m_IsProcedural && !state.m_CullingBlocked)
        EstimateBounds(modules, settings, state, modules.initial.GetGravity(GetIPhysics()));
    else
        UpdateBounds(modules, settings.moveWithTransform == kSimulationSpaceWorld, state, system.GetParticles());
}
}

void ParticleSystem::AwakeFromLoad(int32_t mode)
{
    Component::AwakeFromLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    if (mode == 16 || mode == 0 || gameObject == nullptr || !gameObject->IsActive())
        return;
    m_Modules->shape.AwakeFromLoad(*m_MainSettings);
    m_State->maxScriptParticleSize = 0.0f;
    m_State->m_CullingBlocked = false;
    m_State->m_Rotation3DRequested = false;
    m_State->m_Size3DRequested = false;
    // The leading :: picks the global function; the member IsPlaying would otherwise hide it.
    if (::IsPlaying() && m_MainSettings->playOnAwake)
        Play(true);
    // Particles that are already there need updates even if the system does not play.
    if (GetParticleCount() > 0 || IsPlaying())
        AddToManager();
}

// Takes one of three paths: a sub-emitter is only marked as playing, a system with m_NeedRestart
// starts afresh, and any other resumes where it was. resetIfNeeded decides only whether a fresh
// start may prewarm. Simulate passes false, which ends the chain from Play through PrewarmIfNeeded
// and Simulate back to Play.
void ParticleSystem::Play(bool resetIfNeeded)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    SyncJobs(true);
    ParticleSystemState& state = *m_State;
    ParticleSystemMainSettings& settings = *m_MainSettings;
    ReserveForEstimate(*m_Particles, m_Modules->initial.maxNumParticles, GetMaxParticleEstimate());
    ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    if (state.m_IsSubEmitter)
    {
        // Returning here keeps a running sub-emitter from being restarted and given a new seed.
        if (state.m_PlayState == kPlaying)
            return;
        state.m_PlayState = kPlaying;
        state.m_NeedRestart = true;
        AddToManager();
        if (settings.autoRandomSeed && manager != nullptr)
            settings.randomSeed = manager->NextSeed();
        return;
    }
    if (state.m_NeedRestart)
    {
        // The new seed has to be chosen before the generators below are seeded from it.
        if (settings.autoRandomSeed && manager != nullptr)
            settings.randomSeed = manager->NextSeed();
        state.m_PlayState = kPlaying;
        // The fresh start's times and generators are set before a prewarm runs from them, so that
        // the prewarm's emission state is what the system plays on with.
        state.playbackTime = 0.0f;
        state.loopCount = 0;
        state.m_Rotation3DRequested = false;
        state.m_Size3DRequested = false;
        state.m_CullingBlocked = false;
        state.m_IsProcedural = IsProceduralCapable(*m_Modules, settings);
        state.accumulatedTime = 0.0f;
        state.emission.Reset(settings.randomSeed);
        state.m_Random.SetSeed(settings.randomSeed);
        ResetModuleSeeds();
        state.m_StartDelay = 0.0f;
        // The delay is drawn from a generator of its own, so m_Random is not advanced. A prewarmed
        // system has no delay.
        if (!settings.prewarm)
            state.m_StartDelay = EvaluateMinMaxCurve(settings.startDelay, 0.0f, FirstDraw(settings.randomSeed));
        else if (resetIfNeeded)
            PrewarmIfNeeded();
    }
    // Set again because a prewarm goes through Simulate, which leaves the system paused and off
    // the manager.
    state.m_PlayState = kPlaying;
    state.m_StopEmitting = false;
    state.m_FirstUpdate = true;
    UpdateEmitterTransform();
    SetTransformInterest(true);
    // After a prewarm m_NeedRestart is already false, so this estimate is for fresh starts without
    // one.
    if (state.m_NeedRestart && state.m_IsProcedural && !state.m_CullingBlocked)
        ComputeBounds(*this);
    if (state.m_Culled && state.m_IsProcedural && !state.m_CullingBlocked)
    {
        ShowRenderer(*this);
        // Restarts the cull time at this moment, so BecameVisible later catches up from here.
        Cull();
    }
    else
        AddToManager();
}

// Brings the system to a point in time at once and leaves it paused there. With a restart,
// ComputeFastForward skips most of the time and only the last stretch is really updated.
void ParticleSystem::Simulate(uint32_t flags, float time)
{
    SyncJobs(true);
    ParticleSystemState& state = *m_State;
    const uint32_t stepFlags = (flags & kSimulateFixedSteps) != 0 ? kParticleUpdateFixedSteps : 0u;
    if ((flags & kSimulateRestart) == 0)
    {
        state.m_PlayState = kPlaying;
        UpdateImmediate(stepFlags, 0, time);
    }
    else
    {
        // All of these must be set before the calls below: StopAndClear stops only with
        // m_StopEmitting, and Play starts afresh only with m_NeedRestart.
        state.m_NeedRestart = true;
        state.m_StopEmitting = true;
        state.m_StopTime = Now();
        StopAndClear();
        Play(false);
        // The requested time less what is still to wait of the start delay; a looping system is
        // fast-forwarded over it as well, so that only the last lifetime of it is simulated.
        float remaining = time;
        if (state.playbackTime == 0.0f)
        {
            // With a delay of 2 and a time of 5, 2 are waited and 3 remain. With a time of 1
            // nothing remains and 1 of the delay is left.
            const float waited = std::min(std::max(state.m_StartDelay, 0.0f), remaining);
            state.m_StartDelay -= waited;
            remaining -= waited;
        }
        // The start delay is settled here: the first update must not draw it again.
        state.m_PreviousEmitterPosition = state.EmitterPosition();
        state.m_FirstUpdate = false;
        float span = 0.0f;
        // On success this has also set the playback time and emission carry that the update starts
        // from. On failure the system ends up stopped and empty.
        if (ComputeFastForward(span, remaining))
        {
            const bool procedural = state.m_IsProcedural && !state.m_CullingBlocked;
            UpdateImmediate(stepFlags | (procedural ? kParticleUpdateProcedural : 0u), 0, span);
        }
        else
        {
            state.m_NeedRestart = true;
            state.m_StopEmitting = true;
            state.m_StopTime = Now();
            StopAndClear();
        }
    }
    // The system stays as it is until Play puts it back on the manager.
    state.m_PlayState = kPaused;
    state.m_NeedRestart = false;
    RemoveFromManager();
    dynamic_array<ParticleSystem*> subEmitters(kMemTempAlloc);
    // These are the direct sub-emitters; their bounds and renderers are refreshed because this
    // system's update can have changed their particles.
    CollectSubEmitters(*this, subEmitters);
    for (ParticleSystem* sub : subEmitters)
    {
        ComputeBounds(*sub);
        if (ParticleSystemRenderer* renderer = OwnRenderer(*sub))
            GetRendererUpdateManager().UpdateSingleRenderer(*renderer);
    }
}

void ParticleSystem::PrewarmIfNeeded()
{
    // A time of 0 is enough: with prewarm on, ComputeFastForward reaches back before 0 by a whole
    // lifetime and simulates that.
    if (m_MainSettings->prewarm && m_MainSettings->looping)
        Simulate(kSimulateRestart | kSimulateFixedSteps, 0.0f);
}

void ParticleSystem::StopAndFinish(bool onlyWhenEmpty)
{
    m_State->m_NeedRestart = true;
    m_State->m_StopEmitting = true;
    m_State->m_StopTime = Now();
    // Emission is already stopped at this point; remaining particles or pending steps may still
    // live out their time.
    if (onlyWhenEmpty && (GetParticleCount() > 0 || !m_State->steps.empty()))
        return;
    StopAndClear();
}

void ParticleSystem::ClearParticles()
{
    m_Particles->Clear();
    m_State->steps.clear();
    // A stop time set before StopAndClear is therefore lost, and a caller that needs it has to set
    // it again, as BecameVisible does at its end.
    m_State->m_CullTime = 0.0;
    m_State->m_StopTime = 0.0;
}

void ParticleSystem::StopAndClear()
{
    ClearParticles();
    // Without m_StopEmitting this only empties the system, which keeps its play state and its
    // lights.
    if (m_State->m_StopEmitting)
    {
        m_State->m_PlayState = kStopped;
        m_Modules->lights.ReleaseLights();
    }
    // Done last, so the bounds reflect the emptied particle arrays.
    UpdateBounds(*m_Modules, m_MainSettings->moveWithTransform == kSimulationSpaceWorld, *m_State, *m_Particles);
}

// Tells by the clock alone whether a culled system could still show particles. With a length of 5,
// a lifetime of 3, and culled at time 10 with playback at 1, it lasts up to time 17, as 17 - 10 +
// 1 = 8. A looping system ends only through a stop, one lifetime after it.
bool ParticleSystem::WouldBeAliveAt(double time) const
{
    const float lifetime = CullingLifetime(*m_Modules);
    if (!m_MainSettings->looping && time - m_State->m_CullTime + m_State->playbackTime > double(m_MainSettings->lengthInSec + lifetime))
        return false;
    if (m_State->m_StopEmitting && time - m_State->m_StopTime > double(lifetime))
        return false;
    return true;
}

bool ParticleSystem::IsPlaying() const
{
    // A culled system gets no updates that could end it, so its stored play state may be out of
    // date and the clock is asked first.
    if (m_State->m_Culled && !WouldBeAliveAt(Now()))
        return false;
    return m_State->m_PlayState == kPlaying;
}

void ParticleSystem::Cull()
{
    // Outside play mode nothing is culled, and Play's culled path then leaves the system off the
    // manager too.
    if (!::IsPlaying())
        return;
    m_State->m_Culled = true;
    m_State->m_CullTime = Now();
    RemoveFromManager();
}

void ParticleSystem::BecameInvisible()
{
    const ParticleSystemRenderer* renderer = OwnRenderer(*this);
    if (renderer == nullptr || !renderer->IsInScene())
        return;
    // Only procedural systems with culling not blocked are taken off the manager.
    if (!m_State->m_Culled && m_State->m_IsProcedural && !m_State->m_CullingBlocked)
        Cull();
}

void ParticleSystem::BecameVisible()
{
    ParticleSystemState& state = *m_State;
    if (!state.m_Culled)
        return;
    // Cleared before IsPlaying is asked, so that it reports the stored play state; a system that
    // died while culled is then handled below and cleared properly.
    state.m_Culled = false;
    if (!IsPlaying() || !::IsPlaying())
        return;
    const double now = Now();
    if (!WouldBeAliveAt(now))
    {
        state.m_NeedRestart = true;
        state.m_StopEmitting = true;
        state.m_StopTime = now;
        StopAndClear();
        return;
    }
    const double culledAt = state.m_CullTime;
    const double stoppedAt = state.m_StopTime;
    // Saved because Simulate and Play overwrite these flags; they are put back at the end.
    const bool needRestart = state.m_NeedRestart;
    const bool stopEmitting = state.m_StopEmitting;
    const bool looping = m_MainSettings->looping;
    const double duration = m_MainSettings->lengthInSec;
    // Whole cycles of a looping system are left out: with a duration of 5, 12 seconds away become
    // 2 simulated.
    auto inCycle = [&](double seconds) { return looping ? std::fmod(seconds, duration) : seconds; };
    double culled = now - culledAt;
    // Culled at 10, stopped at 12 and seen at 13, a system emits for 2 seconds and then runs 1
    // second without emission.
    if (culledAt < stoppedAt)
    {
        // Emission stopped while culled: emitting up to the stop, then dying out.
        state.m_StopEmitting = false;
        const double emitting = inCycle(stoppedAt - culledAt);
        Simulate(kSimulateFixedSteps, float(emitting));
        state.m_StopEmitting = true;
        Simulate(kSimulateFixedSteps, float(inCycle(culled - emitting)));
    }
    else if (culled > 0.0)
        Simulate(kSimulateFixedSteps, float(inCycle(culled)));
    // Play must resume from the simulated state here, not start afresh; it also undoes the pause
    // and the removal from the manager that Simulate left.
    state.m_NeedRestart = false;
    Play(true);
    state.m_NeedRestart = needRestart;
    state.m_StopEmitting = stopEmitting;
    state.m_StopTime = stoppedAt;
}

// Adds the particles alive from the steady rates to the largest sum of bursts within one lifetime.
// With a lifetime of 2, a rate of 10 and bursts of 30, 5 and 40 at times 0, 1 and 3, that is 20 +
// 45 = 65. The distance rate counts as if the emitter moved one unit per second.
size_t ParticleSystem::GetMaxParticleEstimate() const
{
    ParticleSystemModules& modules = *m_Modules;
    const float lifetime = modules.initial.startLifetime.GetRange().second;
    const float rate = modules.emission.rateOverTime.GetRange().second + modules.emission.rateOverDistance.GetRange().second;
    const double ratePart = std::ceil(double(lifetime) * double(rate));
    const EmissionModule& emission = modules.emission;
    int64_t burstPart = 0;
    for (int32_t first = 0; first < emission.m_BurstCount; ++first)
    {
        int64_t sum = 0;
        for (int32_t next = first; next < emission.m_BurstCount; ++next)
        {
            // Ending at the first burst beyond the window relies on bursts being ordered by time.
            if (next > first && emission.bursts[next].time > emission.bursts[first].time + lifetime)
                break;
            sum += EmissionModule::TruncateCount(emission.bursts[next].countCurve.scalar);
        }
        burstPart = std::max(burstPart, sum);
    }
    // No system holds more than an int32 of particles; a rate part that is not finite counts as 0.
    const double rateCount = std::isfinite(ratePart) ? std::clamp(ratePart, 0.0, double(INT32_MAX)) : 0.0;
    return size_t(std::min<int64_t>(int64_t(rateCount) + std::max<int64_t>(burstPart, 0), INT32_MAX));
}

float ParticleSystem::GetLongestSubEmitterLifetime(float base)
{
    dynamic_array<ParticleSystem*> walk(kMemTempAlloc);
    // The walk begins with this system, so a chain leading back to it stops there.
    walk.push_back(this);
    return GetLongestSubEmitterLifetime(base, walk);
}

// base is the lifetime summed up along the chain so far. With a base of 2, a sub-emitter of 3 and
// below it one of 4, the result is 9; without sub-emitters it is 0.
float ParticleSystem::GetLongestSubEmitterLifetime(float base, dynamic_array<ParticleSystem*>& walk)
{
    dynamic_array<ParticleSystem*> subEmitters(kMemTempAlloc);
    CollectSubEmitters(*this, subEmitters);
    float longest = 0.0f;
    for (ParticleSystem* sub : subEmitters)
    {
        // A cycle of sub-emitters would never end the walk.
        if (std::find(walk.begin(), walk.end(), sub) != walk.end())
            continue;
        const float chain = base + LongestLifetime(sub->GetModules());
        walk.push_back(sub);
        longest = std::max(longest, std::max(chain, sub->GetLongestSubEmitterLifetime(chain, walk)));
        // Only the current path is kept, so a system may still be counted again on another branch.
        walk.pop_back();
    }
    return longest;
}

// Works out where to start so that only the last lifetime has to be simulated. Prewarming to time
// 0 with a duration of 5 and a lifetime of 3 gives a start of -3, moved into the cycle at 2. The
// span of 3 then runs from 2 to 5, the point where a cycle begins.
bool ParticleSystem::ComputeFastForward(float& span, float time)
{
    ParticleSystemMainSettings& settings = *m_MainSettings;
    ParticleSystemState& state = *m_State;
    const float duration = settings.lengthInSec;
    const float step = FixedTimestep();
    const float longestLifetime = LongestLifetime(*m_Modules);
    // A system that does not loop has lost its last particle by then, so there is nothing to
    // simulate.
    if (!settings.looping && longestLifetime + duration < time)
        return false;
    const float subLifetime = m_Modules->sub.enabled ? GetLongestSubEmitterLifetime(longestLifetime) : 0.0f;
    const float lifetime = std::max(subLifetime, longestLifetime);
    const float partStep = step > 0.0f ? std::fmod(time, step) : 0.0f;
    float start = time - lifetime - partStep;
    span = partStep + lifetime;
    // Without prewarming there is no time before 0, so neither start nor span may reach past it.
    if (!settings.prewarm)
    {
        start = std::max(start, 0.0f);
        span = std::min(span, time);
    }
    // At speed 2 a lifetime of 3 passes in 1.5 seconds. The floor of 0.001 keeps a speed of 0 from
    // dividing by zero.
    span /= std::max(settings.simulationSpeed, 0.001f);
    const float moved = start < 0.0f ? start + duration * std::ceil(-start / duration) : start;
    const float skippedEnd = std::fabs(start) + moved;
    state.playbackTime = std::fmod(moved, duration);
    // The loop below advances by step, which a large float can swallow: 1000000 + 0.02 is still
    // 1000000, and the loop would never end. The negated form also rejects NaN.
    if (!(moved + step > moved) || !(skippedEnd + step > skippedEnd))
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__,
            "Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too large value.");
        return false;
    }
    // The emission counting state over the skipped interval, without making particles.
    EmissionAccumulator warmUp;
    warmUp.Reset(settings.randomSeed);
    float carry = 0.0f;
    if (moved + 0.0001f < skippedEnd)
    {
        // Only the last lifetime and duration of a long skip are counted: older counting leaves
        // no particle behind, and whole durations keep the cycle's phase.
        const float window = lifetime + duration;
        const float skipped = skippedEnd - moved;
        // With a duration of 5, a lifetime of 2 and a skip from 100 to 200, the window is 7 and
        // counting begins at 100 + 5 * 18 = 190.
        const float first = skipped > window ? moved + duration * std::floor((skipped - window) / duration) : moved;
        for (float at = first;;)
        {
            const float next = at + step;
            if (m_Modules->emission.enabled)
            {
                // The count is thrown away; only the fraction left in warmUp.carry is wanted.
                uint64_t rateCount = 0;
                const float from = std::fmod(at, duration);
                m_Modules->emission.AccumulateOverDistance(warmUp, Vector3f::zero, from, step, duration);
                m_Modules->emission.AccumulateOverTime(warmUp, rateCount, from, std::fmod(next, duration), duration);
            }
            at = next;
            if (next + 0.0001f >= skippedEnd)
                break;
        }
        carry = warmUp.carry;
    }
    // For a start before 0 the carry is turned round so that a whole particle falls due at the end
    // of the interval: if it gathers 0.3, emission starts at 0.7. The small addition keeps
    // rounding from falling just short.
    state.emission.carry = (start >= 0.0f ? carry : 1.0f - carry) + 0.0001f;
    return true;
}

void ParticleSystem::ResetModuleSeeds()
{
    dynamic_array<ParticleSystem*> systems(kMemTempAlloc);
    systems.push_back(this);
    CollectSubEmitters(*this, systems);
    for (ParticleSystem* system : systems)
    {
        ParticleSystemModules& modules = system->GetModules();
        const ParticleSystemMainSettings& settings = system->GetMainSettings();
        // Each sub-emitter is reseeded from its own settings, not from the seed of the system that
        // owns it.
        const uint32_t seed = settings.randomSeed;
        modules.initial.random.SetSeed(seed);
        modules.shape.ResetSeed(settings);
        modules.collision.SeedRandom(seed);
        modules.lights.SeedRandom(seed);
        modules.force.SeedRandom(settings);
    }
}
