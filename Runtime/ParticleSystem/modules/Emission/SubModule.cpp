/*
 * Manages the child systems that a particle system triggers on events in its particles' lives, and
 * stores that list. CollectSubEmitters turns the entries into a flat array grouped by type,
 * without unusable ones or duplicates. UpdateBirthEmission works on the birth group held in the
 * job data: for each live particle it finds the stretch of the child's time that this step covers
 * and hands it to TriggerSubEmitter. The fraction of a particle left over is kept per particle for
 * the first two birth children and derived from the elapsed time for later ones. Transfer also
 * converts the older form with six named fields.
 */
#include "Runtime/ParticleSystem/modules/Emission/SubModule.h"

#include <algorithm>

#include <cfloat>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"
#include "Runtime/ParticleSystem/ParticleSubEmitterEmission.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdateJobData.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

namespace
{
constexpr size_t kStackSubEmitters = 249;
// Combined with the particle's seed, it gives the same start delay in every step. The time windows
// of successive steps join up only because of that.
constexpr uint32_t kStartDelaySalt = 884974490u;
constexpr size_t kStoredCarries = 2;  // birth sub-emitters whose carry the particles keep

bool IsUsable(const SubEmitterData& entry)
{
    // Entries that pass are later used to index the per-type counts, so a type outside the range
    // must be dropped here.
    if (entry.type < 0 || entry.type >= kSubEmitterTypeCount)
        return false;
    const ParticleSystem* system = entry.emitter;
    const GameObject* gameObject = system != nullptr ? system->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr && gameObject->IsSelfActive();
}

bool CollectsBefore(const SubEmitterData* a, const SubEmitterData* b)
{
    // Type comes first so each type forms one run in the output; the instance ID then puts entries
    // for the same system side by side, as the duplicate check needs.
    if (a->type != b->type)
        return a->type < b->type;
    return int32_t(a->emitter.GetInstanceID()) < int32_t(b->emitter.GetInstanceID());
}
}

template<class TransferFunction>
void SubEmitterData::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(emitter, "emitter");
    transfer.Transfer(type, "type");
    transfer.Transfer(properties, "properties");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Data of version 1 never inherits lifetime: the bit is cleared whatever was stored.
        if (transfer.IsStoredVersionAtMost(1))
            properties &= ~kSubEmitterInheritLifetime;
    }
}

SubModule::SubModule(MemLabelId label) : subEmitters(label)
{
    Reset();
}

void SubModule::Reset()
{
    enabled = false;
    subEmitters.clear();
}

int32_t SubModule::MaxSubEmitterCount() const
{
    // A single entry without a system is the placeholder that Transfer adds to an empty list, so
    // it counts as none. Longer lists are not checked for missing systems, which makes the result
    // an upper limit.
    if (subEmitters.size() == 1 && static_cast<ParticleSystem*>(subEmitters[0].emitter) == nullptr)
        return 0;
    return GetSubEmitterCount();
}

// `systems`, and `properties` when given, need room for as many values as there are entries.
// Entries (type 1, id 10), (0, 20), (0, 10), (0, 20) give the ids 10, 20, 10, with counts[0] = 2,
// counts[1] = 1 and a return value of 3.
int32_t SubModule::CollectSubEmitters(ParticleSystem** systems, int32_t* properties, int32_t counts[kSubEmitterTypeCount]) const
{
    // Cleared before the enabled check, so a disabled module also leaves valid counts.
    std::fill(counts, counts + kSubEmitterTypeCount, 0);
    if (!enabled)
        return 0;
    const SubEmitterData* onStack[kStackSubEmitters];
    dynamic_array<const SubEmitterData*> onHeap(kMemTempAlloc);
    const SubEmitterData** usable = onStack;
    if (subEmitters.size() > kStackSubEmitters)
    {
        // The slots need no initial value: only the first usableCount are written, and only those
        // are read.
        onHeap.resize_uninitialized(subEmitters.size());
        usable = onHeap.data();
    }
    size_t usableCount = 0;
    for (const SubEmitterData& entry : subEmitters)
    {
        if (IsUsable(entry))
            usable[usableCount++] = &entry;
    }
    std::sort(usable, usable + usableCount, CollectsBefore);
    int32_t kept = 0;
    for (size_t index = 0; index < usableCount; ++index)
    {
        const SubEmitterData& entry = *usable[index];
        // Comparing with the sorted neighbour is enough for longer runs too: of three equal
        // entries, the second and third each match the one before. The same system under another
        // type is kept.
        if (index > 0 && usable[index - 1]->type == entry.type && usable[index - 1]->emitter == entry.emitter)
            continue;
        if (properties != nullptr)
            properties[kept] = entry.properties;
        systems[kept++] = entry.emitter;
        ++counts[entry.type];
    }
    return kept;
}

// Covers the particles [first, end) in groups of four; lane n of each group uses stepTimes[n].
void SubModule::UpdateBirthEmission(const ParticleSystemUpdateJobData& job, ParticleArrays& particles, size_t first, size_t end, Float4 stepTimes) const
{
    const dynamic_array<ParticleSubEmitterEntry>& births = job.subEmittersByType[kSubEmitterBirth];
    if (first == end || births.empty())
        return;
    for (size_t birth = 0; birth < births.size(); ++birth)
    {
        ParticleSystem& child = *births[birth].system;
        ParticleSystemMainSettings& settings = child.GetMainSettings();
        const EmissionModule& emission = child.GetModules().emission;
        // A looping child has no end, so its window always passes the duration test while it is
        // finite.
        const float duration = settings.looping ? FLT_MAX : settings.lengthInSec;
        const bool storedCarry = birth < kStoredCarries && birth < particles.emitAccumulatorCount;
        for (size_t group = first; group < end; group += 4)
        {
            // The last group can be shorter; lanes past the end are neither filled nor read.
            const size_t lanes = std::min<size_t>(end - group, 4);
            float norm[4], windowEnd[4], windowStart[4];
            bool anyActive = false;
            for (size_t lane = 0; lane < lanes; ++lane)
            {
                const size_t index = group + lane;
                const float delay = EvaluateMinMaxCurve(settings.startDelay, 0.0f, ParticleSeedRandom(particles.seed[index], kStartDelaySalt));
                const float age = particles.agePercent[index];
                const float inverse = particles.invStartLifetime[index];
                // The share of the particle's lifetime passed since the child's delay ran out.
                // With a lifetime of 4 s (inverse 0.25), age 50 and a delay of 1 s it is 0.5 -
                // 0.25 = 0.25, and dividing by the inverse gives a window end of 1 s.
                norm[lane] = age * 0.01f - inverse * delay;
                windowEnd[lane] = norm[lane] / inverse;
                // The same sum with the age one step earlier: a step of 0.1 s takes age 50 back to
                // 47.5, which gives 0.9 s. It is negative in the step where the delay runs out.
                windowStart[lane] = ((age - stepTimes[lane] * 100.0f * inverse) * 0.01f - inverse * delay) / inverse;
                anyActive = anyActive || (norm[lane] >= 0.0f && norm[lane] < 1.0f && windowEnd[lane] < duration);
            }
            if (!anyActive)
                continue;
            for (size_t lane = 0; lane < lanes; ++lane)
            {
                // The same condition as in the loop above; the two must stay alike. Written as a
                // negation, it also skips NaN, which an inverse of 0 can produce.
                if (!(norm[lane] >= 0.0f && norm[lane] < 1.0f && windowEnd[lane] < duration))
                    continue;
                const size_t index = group + lane;
                EmissionAccumulator accumulator;
                // The particle's seed is part of the sum, so particles with different seeds start
                // from different random states within a step.
                accumulator.Reset(job.state->m_Random.x + particles.seed[index]);
                if (storedCarry)
                {
                    accumulator.carry = particles.emitAccumulator[birth][index];
                }
                else
                {
                    // Later birth sub-emitters keep nothing per particle: the fraction follows from the time.
                    const Vector3f velocity(particles.velocity[0][index] + particles.animatedVelocity[0][index],
                        particles.velocity[1][index] + particles.animatedVelocity[1][index],
                        particles.velocity[2][index] + particles.animatedVelocity[2][index]);
                    // Treats the present speed as if it had held since the window began. At 10 per
                    // second with no rate over distance, 0.25 s gives 2.5, so the carry is 0.5.
                    const float amount = windowEnd[lane] * (emission.rateOverTime.scalar + Magnitude(velocity) * emission.rateOverDistance.scalar);
                    accumulator.carry = amount - std::floor(amount);
                }
                TriggerSubEmitter(accumulator, job, particles, kSubEmitterBirth, birth, index, windowStart[lane], windowEnd[lane], norm[lane], duration);
                // Saves what remains after the trigger, so slow rates add up over several steps
                // instead of losing their fractions.
                if (storedCarry)
                    particles.emitAccumulator[birth][index] = accumulator.carry;
            }
        }
    }
}

template<class TransferFunction>
void SubModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TransferEnabled(transfer);
    transfer.Transfer(subEmitters, "subEmitters");
    transfer.Align();
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (!transfer.IsStoredVersionAtMost(1))
            return;
        // Version 1 kept its systems in separate named fields, so the list is rebuilt from those
        // alone.
        subEmitters.clear();
        const char* const names[] = { "subEmitterBirth", "subEmitterBirth1", "subEmitterCollision", "subEmitterCollision1", "subEmitterDeath", "subEmitterDeath1" };
        // Matched to `names` by index, so both arrays must keep the same order.
        const int32_t kinds[] = { kSubEmitterBirth, kSubEmitterBirth, kSubEmitterCollision, kSubEmitterCollision, kSubEmitterDeath, kSubEmitterDeath };
        for (int field = 0; field < 6; ++field)
        {
            PPtr<ParticleSystem> emitter;
            transfer.Transfer(emitter, names[field]);
            // An ID of 0 marks an unused field and adds no entry. The others start with no
            // inherited properties.
            if (emitter.GetInstanceID() != InstanceID(0))
                subEmitters.push_back({ emitter, kinds[field], 0 });
        }
        // Leaves an upgraded module with at least one entry, an empty birth one, which
        // MaxSubEmitterCount reports as 0.
        if (subEmitters.empty())
            subEmitters.push_back({ PPtr<ParticleSystem>(), kSubEmitterBirth, 0 });
    }
}

// The template bodies are defined only in this source file, so the versions other files link to
// have to be generated here.
VOREL_INSTANTIATE_TRANSFERS(SubModule);
// Tests and stored-form readers transfer a single entry too.
VOREL_INSTANTIATE_TRANSFERS(SubEmitterData);
