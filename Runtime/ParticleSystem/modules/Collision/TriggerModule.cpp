/*
 * Sorts particles each step into inside, outside, just entered and just left with respect to a set
 * of colliders, then kills or reports them as four action settings ask. CollectColliders turns the
 * serialized references into instance ids, and Update tests against the id list that the job data
 * carries. Update packs the particles' paths into blocks of four, has the physics query fill in
 * the inside flags, and compares these with the bits stored by the step before. Enter and exit
 * depend on those stored bits, so they must be evaluated before the bits are overwritten.
 */
#include "Runtime/ParticleSystem/modules/Collision/TriggerModule.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Dynamics/Colliders/Collider.h"
#include "Runtime/Dynamics/Queries/IRaycast.h"
#include "Runtime/ParticleSystem/Parameters/ClampedFieldTransfer.h"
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
// The last number of each row matches the index that GetTriggerProperty and SetTriggerProperty
// branch on, so a new row needs a branch in both.
const ModulePropertyRow kTriggerRows[] = {
    { "TriggerModule.enabled", &PlainTypes::Bool, 0 },
    { "TriggerModule.radiusScale", &PlainTypes::Float, 1 },
};
constexpr float kKilledAgePercent = 100.0f;

// Only marks the particle by its age and removes nothing, so particle indices stay valid for the
// rest of the step.
void Kill(ParticleArrays& particles, size_t index)
{
    particles.agePercent[index] = kKilledAgePercent;
}
}

TriggerModule::TriggerModule(MemLabelId label)
{
    (void)label;
    Reset();
}

// Repeats the member initializers of the class, so a changed default has to be changed in both
// places.
void TriggerModule::Reset()
{
    enabled = false;
    inside = kTriggerActionKill;
    outside = kTriggerActionNone;
    enter = kTriggerActionNone;
    exit = kTriggerActionNone;
    radiusScale = 1.0f;
}

void TriggerModule::ClampToRanges()
{
    // Brings stored numbers back into the TriggerAction range: 5 becomes 2 (report) and -1 becomes
    // 0 (none).
    for (int32_t* action : { &inside, &outside, &enter, &exit })
        *action = std::clamp(*action, 0, 2);
    radiusScale = ClampToRange(radiusScale, kClampMinimum);
}

template<class TransferFunction>
void TriggerModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    static const char* const kNames[kTriggerColliderCount] = { "collisionShape0", "collisionShape1", "collisionShape2", "collisionShape3",
        "collisionShape4", "collisionShape5" };
    for (int index = 0; index < kTriggerColliderCount; ++index)
        transfer.Transfer(collisionShapes[index], kNames[index]);
    transfer.Transfer(inside, "inside");
    transfer.Transfer(outside, "outside");
    transfer.Transfer(enter, "enter");
    transfer.Transfer(exit, "exit");
    transfer.Transfer(radiusScale, "radiusScale");
    // Comes after the fields are transferred, so values just read are clamped before Update can
    // use them.
    ClampToRanges();
}

VOREL_INSTANTIATE_TRANSFERS(TriggerModule);

void TriggerModule::CollectColliders(dynamic_array<int32_t>& colliders) const
{
    colliders.clear();
    for (const PPtr<Component>& reference : collisionShapes)
    {
        // The reference may name any component, since only its game object is used to look for the
        // collider. Unset references are skipped, and two references to the same object add its id
        // twice.
        const Component* component = reference;
        const GameObject* owner = component != nullptr ? component->GetGameObjectPtr() : nullptr;
        if (owner == nullptr)
            continue;
        if (const Component* collider = owner->QueryComponentByType(&Collider::s_TypeRecord))
            colliders.push_back(int32_t(collider->GetInstanceID()));
    }
}

// Kills pass a null list: they fire the sub-emitters but leave no entry in a situation list.
void TriggerModule::ReportParticle(dynamic_array<uint32_t>* list, size_t index, const ParticleSystemUpdateJobData& job, ParticleArrays& particles)
{
    if (list != nullptr)
        list->push_back(uint32_t(index));
    if (job.subEmittersByType[kSubEmitterTrigger].empty())
        return;
    // The age in seconds is the normalized age divided by the inverse lifetime: at 50 percent with
    // an inverse lifetime of 0.2, 0.5 / 0.2 = 2.5 seconds. A particle that was just killed gives 1
    // and so its full lifetime.
    const float normalizedAge = std::clamp(particles.agePercent[index] * 0.01f, 0.0f, 1.0f);
    EmitEventSubEmitters(job, particles, kSubEmitterTrigger, index, normalizedAge / particles.invStartLifetime[index], normalizedAge);
}

void TriggerModule::Update(const ParticleSystemUpdateJobData& job, ParticleArrays& particles, size_t first, Float4 deltaTime)
{
    // Emptied even when no action is set, so these two lists describe one step only. The enter and
    // exit lists are not cleared here and keep growing from step to step.
    particles.triggerInside.clear();
    particles.triggerOutside.clear();
    const size_t count = particles.Count();
    // The subtraction is unsigned and would wrap around if first were past count.
    const size_t n = count > first ? count - first : 0;
    if (n == 0 || (inside == 0 && outside == 0 && enter == 0 && exit == 0))
        return;
    particles.SetTriggerBits(UsesWasInsideBits());

    const dynamic_array<int32_t>& colliders = job.triggerColliders;
    if (colliders.empty())
    {
        // Nothing to be inside of: whoever was inside has left.
        if (particles.usesTriggerBits)
        {
            for (size_t index = 0; index < count; ++index)
            {
                if (!particles.triggerInsideBits.Get(index))
                    continue;
                if (exit == kTriggerActionReport)
                    particles.triggerExit.push_back(uint32_t(index));
                else if (exit == kTriggerActionKill)
                    Kill(particles, index);
            }
            std::fill(particles.triggerInsideBits.words.begin(), particles.triggerInsideBits.words.end(), 0u);
        }
        return;
    }

    float step[4];
    StoreFloat4(step, deltaTime);
    // Rounded up to whole blocks: 5 particles need (5 + 3) / 4 = 2 blocks, the second with three
    // padding lanes.
    const size_t blockCount = (n + 3) / 4;
    dynamic_array<ParticleTriggerPacket> blocks(kMemTempAlloc);
    blocks.resize_uninitialized(blockCount);
    const bool worldSpace = job.mainSettings->moveWithTransform == kSimulationSpaceWorld;
    const Matrix4x4f& toWorld = job.state->m_EmitterMatrix;
    for (size_t b = 0; b < blockCount; ++b)
    {
        ParticleTriggerPacket& block = blocks[b];
        for (int lane = 0; lane < 4; ++lane)
        {
            size_t index = first + b * 4 + size_t(lane);
            const bool padding = index >= count;
            // A padding lane carries count, which is no valid particle index, while its geometry
            // copies lane 0 so that no lane holds uninitialized floats.
            block.index[lane] = int32_t(padding ? count : index);
            block.inside[lane] = 0;
            if (padding)
                index = first + b * 4;  // lane 0's particle
            Vector3f to(particles.position[0][index], particles.position[1][index], particles.position[2][index]);
            Vector3f motion(particles.velocity[0][index] + particles.animatedVelocity[0][index], particles.velocity[1][index] + particles.animatedVelocity[1][index],
                particles.velocity[2][index] + particles.animatedVelocity[2][index]);
            // Positions are already those after the move, so the start is found by going back: x =
            // 4.8 at speed 10 with a step of 0.1 started at 3.8. Lane 0 of deltaTime serves all
            // particles.
            Vector3f from = to - motion * step[0];
            if (!worldSpace)
            {
                // The query takes its path in world space, so both ends of a locally simulated
                // path are converted.
                from = MultiplyPoint3(toWorld, from);
                to = MultiplyPoint3(toWorld, to);
            }
            block.startX[lane] = from.x;
            block.startY[lane] = from.y;
            block.startZ[lane] = from.z;
            block.endX[lane] = to.x;
            block.endY[lane] = to.y;
            block.endZ[lane] = to.z;
            block.radius[lane] = ParticleCollisionSize(particles, index) * radiusScale * 0.5f;
        }
    }
    // Without a query interface the inside flags keep their 0, and all particles count as outside.
    if (IRaycast* raycast = GetIRaycast())
        raycast->ParticleTriggerTest(blocks.data(), uint32_t(blockCount), uint32_t(count), colliders.data(), uint32_t(colliders.size()));

    // item = index * 2 + in-bit, cut to the real particles.
    dynamic_array<uint32_t> items(kMemTempAlloc);
    // Particle 3 inside gives 3 * 2 + 1 = 7; item & 1 returns the flag and item >> 1 the index.
    // Sized by n, so padding lanes are never read back.
    items.resize_uninitialized(n);
    for (size_t k = 0; k < n; ++k)
    {
        const ParticleTriggerPacket& block = blocks[k / 4];
        items[k] = uint32_t(first + k) * 2u + (block.inside[k % 4] != 0 ? 1u : 0u);
    }
    auto isIn = [](uint32_t item) { return (item & 1u) != 0; };
    // The state of the previous step, valid only until the bits are rewritten further down.
    auto wasIn = [&](uint32_t item) { return particles.usesTriggerBits && particles.triggerInsideBits.Get(item >> 1); };
    auto forEach = [&](auto&& wanted, auto&& action) {
        for (uint32_t item : items)
            if (wanted(item))
                action(size_t(item >> 1));
    };

    if (inside == kTriggerActionReport)
        forEach(isIn, [&](size_t index) { ReportParticle(&particles.triggerInside, index, job, particles); });
    if (outside == kTriggerActionReport)
        forEach([&](uint32_t item) { return !isIn(item); }, [&](size_t index) { ReportParticle(&particles.triggerOutside, index, job, particles); });
    if (enter == kTriggerActionReport)
        forEach([&](uint32_t item) { return isIn(item) && !wasIn(item); }, [&](size_t index) { ReportParticle(&particles.triggerEnter, index, job, particles); });
    if (exit == kTriggerActionReport)
        forEach([&](uint32_t item) { return !isIn(item) && wasIn(item); }, [&](size_t index) { ReportParticle(&particles.triggerExit, index, job, particles); });
    // Killing before reporting makes the sub-emitters see the particle at its full age.
    if (exit == kTriggerActionKill)
        forEach([&](uint32_t item) { return !isIn(item) && wasIn(item); }, [&](size_t index) {
            Kill(particles, index);
            ReportParticle(nullptr, index, job, particles);
        });
    // Must follow the enter and exit passes, which still need the old bits, and stores this step's
    // result for the next one.
    if (UsesWasInsideBits())
    {
        for (uint32_t item : items)
            particles.triggerInsideBits.Set(item >> 1, isIn(item));
    }
    // An enter kill needs no stored bits, because it takes whatever is inside, whether it entered
    // now or earlier.
    if (inside == kTriggerActionKill || enter == kTriggerActionKill)
        forEach(isIn, [&](size_t index) {
            Kill(particles, index);
            ReportParticle(nullptr, index, job, particles);
        });
    if (outside == kTriggerActionKill)
        forEach([&](uint32_t item) { return !isIn(item); }, [&](size_t index) {
            Kill(particles, index);
            ReportParticle(nullptr, index, job, particles);
        });
}

namespace
{
float GetTriggerProperty(ParticleSystem&, TriggerModule& module, int32_t index)
{
    if (index == 0)
        return PropertyBoolToValue(module.enabled);
    return index == 1 ? module.radiusScale : 0.0f;
}

// Any index other than 0 writes radiusScale, with the same minimum that ClampToRanges applies.
void SetTriggerProperty(ParticleSystem&, TriggerModule& module, int32_t index, float value)
{
    if (index == 0)
        module.enabled = PropertyValueToBool(value);
    else
        module.radiusScale = ClampToRange(value, kClampMinimum);
}
}

// The row count is computed from kTriggerRows and follows when a row is added.
const ModulePropertyTable<TriggerModule> kTriggerProperties = {
    &ParticleSystemModules::trigger, kTriggerRows, int32_t(sizeof(kTriggerRows) / sizeof(kTriggerRows[0])), 0, GetTriggerProperty, SetTriggerProperty,
};
