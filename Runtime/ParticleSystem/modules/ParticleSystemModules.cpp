/*
 * Builds the module block under one label, carries an old inherit-velocity value over to its
 * module, and ends the shared life of the block and the particle storage.
 */
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"

ParticleSystemModules::ParticleSystemModules(MemLabelId label)
    : initial(label), shape(label), emission(label), size(label), rotation(label), color(label), uv(label),
      velocity(label), inheritVelocity(label), force(label), externalForces(label), clampVelocity(label),
      noise(label), sizeBySpeed(label), rotationBySpeed(label), colorBySpeed(label), collision(label),
      trail(label), trigger(label), sub(label), lights(label), customData(label)
{
}

void ParticleSystemModules::ApplyOldInheritVelocity()
{
    // Written as a negated test so that NaN returns here too, along with zero and negative values.
    if (!(initial.oldInheritVelocity > 0.0f))
        return;
    inheritVelocity.enabled = true;
    inheritVelocity.m_Curve.Reset(kMinMaxCurveScalar, initial.oldInheritVelocity);
}

void ReleaseSharedParticleBlocks(ParticleArrays*& particles, ParticleSystemModules*& modules, MemLabelId label)
{
    ParticleArrays* storage = particles;
    ParticleSystemModules* block = modules;
    particles = nullptr;
    modules = nullptr;
    // fetch_sub returns the count before the decrement, so 1 means this was the last owner. The
    // acquire-release order makes the other owners' earlier writes visible before the destructors
    // run.
    if (storage == nullptr || storage->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    storage->~ParticleArrays();
    FreeWithLabel(storage, label);
    if (block == nullptr)
        return;
    block->~ParticleSystemModules();
    FreeWithLabel(block, label);
}
