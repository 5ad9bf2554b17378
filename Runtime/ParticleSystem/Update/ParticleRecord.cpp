/*
 * Reads one particle out of the per-axis arrays into a record and works out its current colour and
 * size. The two evaluations start from the record's stored start values and pass them through the
 * enabled modules, so neither the record nor the arrays change.
 */
#include "Runtime/ParticleSystem/Update/ParticleRecord.h"

#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

namespace
{
Vector3f ParticleVector(const ParticleFloats* axes, size_t index)
{
    return Vector3f(axes[0][index], axes[1][index], axes[2][index]);
}
}

ParticleRecord CopyParticleRecord(const ParticleArrays& particles, size_t index)
{
    ParticleRecord record;
    record.position = ParticleVector(particles.position, index);
    record.velocity = ParticleVector(particles.velocity, index);
    record.animatedVelocity = ParticleVector(particles.animatedVelocity, index);
    // Without per-axis sizes the x array alone is read, and its value serves for y and z.
    const float x = particles.startSize[0][index];
    record.startSize = particles.usesSize3D ? ParticleVector(particles.startSize, index) : Vector3f(x, x, x);
    record.color = particles.color[index];
    record.seed = particles.seed[index];
    record.startLifetime = 1.0f / particles.invStartLifetime[index];
    // At 20 percent of a 5 s lifetime 4 s remain. A dead particle that is still stored, past 100
    // percent, gives a negative value.
    record.remainingLifetime = record.startLifetime * (1.0f - particles.agePercent[index] * 0.01f);
    return record;
}

uint32_t EvaluateCurrentColor(ParticleSystemModules& modules, const ParticleRecord& particle)
{
    uint32_t color = particle.color;
    if (modules.color.enabled)
        modules.color.EvaluateParticle(particle, color);
    if (modules.colorBySpeed.enabled)
        modules.colorBySpeed.EvaluateParticle(particle, color);
    return color;
}

Vector3f EvaluateCurrentSize(ParticleSystemModules& modules, const ParticleRecord& particle, bool perAxisSizes)
{
    Vector3f size = particle.startSize;
    if (modules.size.enabled)
        modules.size.EvaluateParticle(particle, true, size);
    if (modules.sizeBySpeed.enabled)
        modules.sizeBySpeed.EvaluateParticle(particle, true, size);
    // The modules work on three axes in either case; here the y and z results are discarded for a
    // system with a single size.
    return perAxisSizes ? size : Vector3f(size.x, size.x, size.x);
}
