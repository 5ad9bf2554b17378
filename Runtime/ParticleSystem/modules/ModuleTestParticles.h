#pragma once

#include <gtest/gtest.h>

#include <cstddef>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"

// Test particles for module kernels: `count` of them at the origin and at rest, age 0, a lifetime
// of 1 s, seeds 1, 2, ..., opaque white, start sizes 1, no spin; the lanes up to the next group
// of four as well, so kernels see no stale values there. Sets switched on afterwards are not
// filled.
inline void MakeTestParticles(ParticleArrays& particles, size_t count)
{
    particles.Reserve((count + 31) / 32 * 32);
    particles.Resize(count);
    const size_t padded = (count + 3) / 4 * 4;
    auto fill = [padded](auto& values, auto value) {
        if (values.capacity() < padded)
            return;  // a set not switched on
        for (size_t index = 0; index < padded; ++index)
            values.data()[index] = value;
    };
    for (int axis = 0; axis < 3; ++axis)
    {
        fill(particles.position[axis], 0.0f);
        fill(particles.velocity[axis], 0.0f);
        fill(particles.animatedVelocity[axis], 0.0f);
        fill(particles.rotation[axis], 0.0f);
        fill(particles.angularVelocity[axis], 0.0f);
        fill(particles.startSize[axis], 1.0f);
        fill(particles.animatedSize[axis], 1.0f);
    }
    fill(particles.agePercent, 0.0f);
    fill(particles.invStartLifetime, 1.0f);
    fill(particles.color, 0xFFFFFFFFu);
    for (size_t index = 0; index < padded; ++index)
        particles.seed.data()[index] = uint32_t(index + 1);
}

// Particle `index` moving along x at `speed`.
inline void SetTestSpeed(ParticleArrays& particles, size_t index, float speed)
{
    particles.velocity[0][index] = speed;
    particles.velocity[1][index] = 0.0f;
    particles.velocity[2][index] = 0.0f;
}

// A particle system on a game object of its own, and a binding list to animate it by name.
class ParticleModuleBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Owner = CreateGameObject("Emitter", "Transform", nullptr);
        m_System = static_cast<ParticleSystem*>(AddComponentUnchecked(*m_Owner, &ParticleSystem::s_TypeRecord));
    }
    void TearDown() override { DestroyObjectImmediate(m_Owner); }

    ParticleSystemPropertyBinding m_Binding;
    GameObject* m_Owner = nullptr;
    ParticleSystem* m_System = nullptr;
};

// A curve of two constants: low and high.
inline void SetTwoConstants(MinMaxCurve& curve, float low, float high)
{
    curve.Reset(kMinMaxCurveTwoScalars, high);
    curve.minScalar = low;
}
